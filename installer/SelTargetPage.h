// The page on which the user picks the host; the folder shown is always the
// detected one.
#pragma once

#include <string>

#include "installer/InstallTargets.h"
#include "installer/framework/PropertySheet.h"

class CKronexSetupApp;

class CSelTargetPage : public CPropertyPage {
public:
    // The page fills the application's target list when it is first shown.
    explicit CSelTargetPage(CKronexSetupApp& app);

    // The record of the selected line; null when none is selected.
    const CAppList* GetSelectedTarget() const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    const CPropertyPage* OnSetActive() override;
    BOOL OnCommand(int nID, int nCode) override;

private:
    void FillTargetCombo();
    void PreselectFoundTarget();
    void OnSelectionChange();
    void UpdateNextButton();

    CKronexSetupApp& m_app;
    CComboBox m_combo;
    std::wstring m_strFolderText;
    std::wstring m_strNotFound;
};
