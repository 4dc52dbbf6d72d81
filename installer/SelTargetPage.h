// The page on which the user picks the host; the folder shown is always the
// detected one.
#pragma once

#include <string>

#include "installer/framework/PropertySheet.h"

class CSelTargetPage : public CPropertyPage {
public:
    CSelTargetPage();

    // The selected line of the target list, -1 when none.
    int GetSelectedTarget() const { return m_combo.GetCurSel(); }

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

    CComboBox m_combo;
    std::wstring m_strFolderText;
    std::wstring m_strNotFound;
};
