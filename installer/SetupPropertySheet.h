// The installer's wizard: eight pages in order, each with its header title.
#pragma once

#include <windows.h>

#include "installer/InstalationPage.h"
#include "installer/LicensePage.h"
#include "installer/SelLanguagePage.h"
#include "installer/SelTargetPage.h"
#include "installer/WizardPages.h"
#include "installer/framework/PropertySheet.h"

class CSetupPropertySheet : public CPropertySheet {
public:
    CSetupPropertySheet();
    ~CSetupPropertySheet() override;

    CWelcomePage m_welcomePage;
    CSelLanguagePage m_languagePage;
    CLicensePage m_licensePage;
    CSelTargetPage m_selTargetPage;
    CConfirmPage m_confirmPage;
    CInstalationPage m_instalationPage;
    CFinishSuccPage m_finishSuccPage;
    CFinishFailPage m_finishFailPage;

private:
    HBITMAP m_headerBitmap;
    HICON m_icon;
};
