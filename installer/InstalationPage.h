// The page that installs the chosen target's files, one step per timer tick,
// and then moves the wizard to the success or the failure page.
#pragma once

#include <string>

#include "installer/PayloadArchive.h"
#include "installer/SetupWizard.h"
#include "installer/framework/Collections.h"
#include "installer/framework/PropertySheet.h"

class CInstalationPage : public CPropertyPage {
public:
    explicit CInstalationPage(const CSetupWizard& wizard);

    // What a step left to do.
    enum StepResult { kStepFailed, kStepNext, kStepDone };

    // The chosen target's folders and files; false when no target is chosen.
    BOOL PrepareFileList();
    // Step 0 loads the archive and creates the Kronex folder, steps 1 to n
    // install one file each, step n + 1 the preview image of a target that
    // takes one. A failed step has shown its errors and is not advanced.
    StepResult InstallStep();
    BOOL LoadPayload();
    BOOL CreateTargetFolder();
    BOOL ExtractEntry(const std::wstring& path, DWORD entry);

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

    const CSetupWizard& m_wizard;
    std::wstring m_strDescription;
    CProgressCtrl m_progress;
    std::wstring m_strDestFolder;
    // Empty for a target that takes no preview image.
    std::wstring m_strPreviewPath;
    CDWordArray m_entries;
    CStringArray m_names;
    int m_nStep = 0;
    UINT_PTR m_nTimerId = 1;
    CArchiveBlock m_archive;
};
