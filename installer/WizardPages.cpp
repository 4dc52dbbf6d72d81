#include "installer/WizardPages.h"

#include "installer/KronexSetupApp.h"
#include "installer/resources/resource.h"

CWelcomePage::CWelcomePage() : CPropertyPage(IDD_WELCOME) {}

const CPropertyPage* CWelcomePage::OnSetActive() {
    GetParentSheet()->SetWizardButtons(PSWIZB_NEXT);
    return CPropertyPage::OnSetActive();
}

CConfirmPage::CConfirmPage() : CPropertyPage(IDD_CONFIRM) {}

CFinishSuccPage::CFinishSuccPage() : CPropertyPage(IDD_FINISH_SUCC) {}

const CPropertyPage* CFinishSuccPage::OnSetActive() {
    GetParentSheet()->SetWizardButtons(PSWIZB_FINISH);
    return CPropertyPage::OnSetActive();
}

CFinishFailPage::CFinishFailPage() : CPropertyPage(IDD_FINISH_FAIL) {}

const CPropertyPage* CFinishFailPage::OnSetActive() {
    // Windows XP and older keep Cancel as it is; later versions enable it
    // explicitly, so the user can leave.
    GetParentSheet()->SetWizardButtons(g_bLegacyWindows ? PSWIZB_DISABLEDFINISH
                                                        : PSWIZB_DISABLEDFINISH | PSWIZB_CANCEL);
    return CPropertyPage::OnSetActive();
}
