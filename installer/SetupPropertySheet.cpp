/*
 * Assembles the wizard and answers the questions its pages ask through CSetupWizard. The
 * constructor completes the sheet header and adds the pages, which are members and so live as long
 * as the sheet. Answers come from the pages themselves when asked; no copy of a choice is kept
 * here.
 */
#include "installer/SetupPropertySheet.h"

#include "installer/KronexSetupApp.h"
#include "installer/resources/resource.h"

// The licence and installation pages receive *this while the sheet is still being built. Their
// constructors must not call through it, since members declared after them do not exist yet.
CSetupPropertySheet::CSetupPropertySheet(CKronexSetupApp& app)
    : CPropertySheet(IDS_SETUP_CAPTION, nullptr, 0),
      m_licensePage(*this),
      m_selTargetPage(app),
      m_instalationPage(*this),
      m_headerBitmap(static_cast<HBITMAP>(
          LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDB_HEADER), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR))),
      m_icon(static_cast<HICON>(
          LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDI_SETUP), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE))) {
    // PSH_USEHBMHEADER and PSH_USEHICON make the system read hbmHeader and hIcon as handles
    // instead of resource names.
    m_psh.dwFlags |= PSH_WIZARD97 | PSH_HEADER | PSH_USEHBMHEADER | PSH_USEHICON;
    if (!g_bLegacyWindows) m_psh.dwFlags |= PSH_NOMARGIN;
    m_psh.dwFlags &= ~static_cast<DWORD>(PSH_HASHELP);
    m_psh.hbmHeader = m_headerBitmap;
    m_psh.hIcon = m_icon;

    struct PageTitle {
        CPropertyPage* page;
        UINT title;
    };
    // The table's order is the order in which the wizard shows the pages.
    const PageTitle pages[] = {
        {&m_welcomePage, IDS_TITLE_WELCOME},       {&m_languagePage, IDS_TITLE_SEL_LANGUAGE},
        {&m_licensePage, IDS_TITLE_LICENSE},       {&m_selTargetPage, IDS_TITLE_SEL_TARGET},
        {&m_confirmPage, IDS_TITLE_CONFIRM},       {&m_instalationPage, IDS_TITLE_INSTALATION},
        {&m_finishSuccPage, IDS_TITLE_FINISH_SUCC}, {&m_finishFailPage, IDS_TITLE_FINISH_FAIL},
    };
    for (const PageTitle& entry : pages) {
        entry.page->SetHeaderTitle(entry.title);
        // Changes to m_psp belong before DoModal, which hands the system copies of it.
        entry.page->m_psp.dwFlags &= ~static_cast<DWORD>(PSP_HASHELP);
        AddPage(entry.page);
    }
}

CSetupPropertySheet::~CSetupPropertySheet() {
    // Loaded without LR_SHARED, so both handles are the sheet's to free; either is null if its
    // load failed.
    if (m_headerBitmap) DeleteObject(m_headerBitmap);
    if (m_icon) DestroyIcon(m_icon);
}

bool CSetupPropertySheet::IsRussianChosen() const { return m_languagePage.IsRussianChecked(); }

const CAppList* CSetupPropertySheet::GetChosenTarget() const { return m_selTargetPage.GetSelectedTarget(); }

const CPropertyPage* CSetupPropertySheet::GetFinishPage(bool succeeded) const {
    if (succeeded) return &m_finishSuccPage;
    return &m_finishFailPage;
}
