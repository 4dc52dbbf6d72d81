// The installer's wizard: eight pages in order, each with its header title.
#pragma once

#include <windows.h>

#include "installer/InstalationPage.h"
#include "installer/LicensePage.h"
#include "installer/SelLanguagePage.h"
#include "installer/SelTargetPage.h"
#include "installer/SetupWizard.h"
#include "installer/WizardPages.h"
#include "installer/framework/PropertySheet.h"

class CKronexSetupApp;

class CSetupPropertySheet : public CPropertySheet, private CSetupWizard {
public:
    // The target page fills and reads the application's target list.
    explicit CSetupPropertySheet(CKronexSetupApp& app);
    ~CSetupPropertySheet() override;

private:
    bool IsRussianChosen() const override;
    const CAppList* GetChosenTarget() const override;
    const CPropertyPage* GetFinishPage(bool succeeded) const override;

    CWelcomePage m_welcomePage;
    CSelLanguagePage m_languagePage;
    CLicensePage m_licensePage;
    CSelTargetPage m_selTargetPage;
    CConfirmPage m_confirmPage;
    CInstalationPage m_instalationPage;
    CFinishSuccPage m_finishSuccPage;
    CFinishFailPage m_finishFailPage;

    HBITMAP m_headerBitmap;
    HICON m_icon;
};
