#include "installer/SetupPropertySheet.h"

#include "installer/KronexSetupApp.h"
#include "installer/resources/resource.h"

CSetupPropertySheet::CSetupPropertySheet()
    : CPropertySheet(IDS_SETUP_CAPTION, nullptr, 0),
      m_headerBitmap(static_cast<HBITMAP>(
          LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDB_HEADER), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR))),
      m_icon(static_cast<HICON>(
          LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDI_SETUP), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE))) {
    m_psh.dwFlags |= PSH_WIZARD97 | PSH_HEADER | PSH_USEHBMHEADER | PSH_USEHICON;
    if (!g_bLegacyWindows) m_psh.dwFlags |= PSH_NOMARGIN;
    m_psh.dwFlags &= ~static_cast<DWORD>(PSH_HASHELP);
    m_psh.hbmHeader = m_headerBitmap;
    m_psh.hIcon = m_icon;

    struct PageTitle {
        CPropertyPage* page;
        const wchar_t* title;
    };
    const PageTitle pages[] = {
        {&m_welcomePage, L"Welcome to the Kronex Setup Wizard"},
        {&m_languagePage, L"Select the language for th plug-in"},
        {&m_licensePage, L"License Agreement"},
        {&m_selTargetPage, L"Select Installation Folder"},
        {&m_confirmPage, L"Confirm Installation"},
        {&m_instalationPage, L"Installing Kronex"},
        {&m_finishSuccPage, L"Installation Complete"},
        {&m_finishFailPage, L"Installation Incomplete"},
    };
    for (const PageTitle& entry : pages) {
        entry.page->m_psp.dwFlags |= PSP_USEHEADERTITLE;
        entry.page->m_psp.dwFlags &= ~static_cast<DWORD>(PSP_HASHELP);
        entry.page->m_psp.pszHeaderTitle = entry.title;
        AddPage(entry.page);
    }
}

CSetupPropertySheet::~CSetupPropertySheet() {
    if (m_headerBitmap) DeleteObject(m_headerBitmap);
    if (m_icon) DestroyIcon(m_icon);
}
