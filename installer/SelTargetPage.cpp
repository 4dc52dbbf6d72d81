/*
 * Keeps three things in step: the line selected in the combo box, the folder shown for it and the
 * Next button. A line's index in the box is used as its index in the application's m_appList, so
 * the list has to be built before the box is filled and keep its order afterwards.
 */
#include "installer/SelTargetPage.h"

#include "installer/KronexSetupApp.h"
#include "installer/resources/resource.h"

CSelTargetPage::CSelTargetPage() : CPropertyPage(IDD_SEL_TARGET) {}

void CSelTargetPage::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_TARGET_COMBO, m_combo);
    DDX_Text(pDX, IDC_FOLDER, m_strFolderText);
}

BOOL CSelTargetPage::OnInitDialog() {
    m_strNotFound = LoadResourceString(IDS_HOST_NOT_FOUND);
    // Set before the base call, which pushes it into the folder field.
    m_strFolderText = m_strNotFound;
    CPropertyPage::OnInitDialog();
    GetSetupApp()->BuildTargetList();
    FillTargetCombo();
    PreselectFoundTarget();
    UpdateNextButton();
    return TRUE;
}

const CPropertyPage* CSelTargetPage::OnSetActive() {
    const CPropertyPage* shown = CPropertyPage::OnSetActive();
    UpdateNextButton();
    return shown;
}

BOOL CSelTargetPage::OnCommand(int nID, int nCode) {
    if (nID == IDC_TARGET_COMBO && nCode == CBN_SELCHANGE) {
        OnSelectionChange();
        return TRUE;
    }
    if (nID == IDC_FOLDER && nCode == EN_CHANGE && m_combo.m_hWnd) {
        UpdateNextButton();
        return TRUE;
    }
    return FALSE;
}

void CSelTargetPage::FillTargetCombo() {
    m_combo.ResetContent();
    const auto& targets = GetSetupApp()->m_appList;
    for (int i = 0; i < targets.GetSize(); ++i) m_combo.AddString(targets[i]->m_strName);
}

// From the last target to the first: the first one found is selected. Several
// targets share a key, so the last of them in the list wins.
void CSelTargetPage::PreselectFoundTarget() {
    const auto& targets = GetSetupApp()->m_appList;
    for (int i = targets.GetSize() - 1; i >= 0; --i) {
        CAppList* target = targets[i];
        if (target->m_bProbed) continue;
        if (target->Detect()) {
            m_combo.SetCurSel(i);
            // CB_SETCURSEL sends no CBN_SELCHANGE, so the folder and the button are updated by
            // hand.
            OnSelectionChange();
            return;
        }
    }
}

void CSelTargetPage::OnSelectionChange() {
    const int selected = m_combo.GetCurSel();
    if (selected < 0) {
        m_strFolderText = m_strNotFound;
    } else {
        CAppList* target = GetSetupApp()->m_appList[selected];
        // The preselection stops at its first find, so lines above it may still be unprobed when
        // the user picks them.
        if (!target->m_bProbed) target->Detect();
        m_strFolderText = target->m_bFound ? target->m_strFolder : m_strNotFound;
    }
    // The new text must reach the field first: UpdateNextButton reads the field back into
    // m_strFolderText and would otherwise bring back the old text.
    UpdateData(FALSE);
    UpdateNextButton();
}

void CSelTargetPage::UpdateNextButton() {
    UpdateData(TRUE);
    // GetCurSel gives -1 while no line is selected, which leaves just the Back button enabled.
    const bool usable = m_combo.GetCurSel() >= 0 && m_strFolderText != m_strNotFound;
    GetParentSheet()->SetWizardButtons(usable ? PSWIZB_BACK | PSWIZB_NEXT : PSWIZB_BACK);
}
