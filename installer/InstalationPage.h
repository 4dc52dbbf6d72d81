// The page that installs the chosen target's files, one step per timer tick,
// and then moves the wizard to the success or the failure page.
#pragma once

#include <string>

#include "installer/framework/Collections.h"
#include "installer/framework/PropertySheet.h"

// One error box captioned "Setup", without owner: string `id` of the string
// table, formatted with `argument` as its "%s" when one is given.
void ShowSetupError(UINT id, const wchar_t* argument = nullptr);

class CInstalationPage : public CPropertyPage {
public:
    CInstalationPage();
    ~CInstalationPage() override;

    BOOL PrepareFileList();
    BOOL InstallStep();
    BOOL LoadPayload();
    BOOL CreateTargetFolder();
    BOOL ExtractEntry(const std::wstring& path, DWORD entry);

    std::wstring m_strDescription;
    CProgressCtrl m_progress;
    int m_nTarget = -1;
    std::wstring m_strDestFolder;
    std::wstring m_strPreviewPath;
    CDWordArray m_entries;
    CStringArray m_names;
    int m_nStep = 0;
    UINT_PTR m_nTimerId = 1;
    BYTE* m_pArchive = nullptr;
    DWORD m_cbArchive = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    const CPropertyPage* OnSetActive() override;
    BOOL OnKillActive() override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnDestroy() override;

private:
    // Starts the step timer, or restarts it; false when it cannot run.
    BOOL StartTimer(UINT milliseconds);
    void ShowDescription(const std::wstring& text);
    void FreeArchive();
};
