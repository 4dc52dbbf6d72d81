/*
 * Connects page objects to the system's property sheet. AddPage collects the pages, DoModal passes
 * copies of their m_psp to PropertySheetW, and PageProc receives the messages of the dialogs made
 * from them and turns these into virtual calls. The sheet's own window becomes known when a page's
 * dialog is initialised, and until then SetActivePage fails. Neither sheet nor page owns the
 * other, so both must outlive DoModal.
 */
#include "installer/framework/PropertySheet.h"

#include "installer/framework/WinApp.h"

void DDX_Text(CDataExchange* pDX, int nIDC, std::wstring& value) {
    HWND control = GetDlgItem(pDX->m_hDlg, nIDC);
    if (!pDX->m_bSaveAndValidate) {
        SetWindowTextW(control, value.c_str());
        return;
    }
    const int length = GetWindowTextLengthW(control);
    // One extra place for the terminator, cut off again by the resize: a text of 4 characters
    // needs a buffer of 5, and copied is 4.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(control, &text[0], length + 1);
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    value = text;
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& control) {
    // Exchanges run repeatedly and in both directions; the binding is made on the first and kept.
    if (!control.m_hWnd) control.m_hWnd = GetDlgItem(pDX->m_hDlg, nIDC);
}

CPropertyPage::CPropertyPage(UINT nIDTemplate) : m_psp() {
    m_psp.dwSize = sizeof(m_psp);
    m_psp.dwFlags = PSP_DEFAULT;
    m_psp.hInstance = AfxGetResourceHandle();
    m_psp.pszTemplate = MAKEINTRESOURCEW(nIDTemplate);
    m_psp.pfnDlgProc = PageProc;
    // The system holds this address while the sheet runs, so a page must stay where it was built.
    m_psp.lParam = reinterpret_cast<LPARAM>(this);
}

BOOL CPropertyPage::UpdateData(BOOL save) {
    // There are no controls to exchange with before WM_INITDIALOG or after WM_DESTROY.
    if (!m_hWnd) return FALSE;
    CDataExchange dx{m_hWnd, save};
    DoDataExchange(&dx);
    return TRUE;
}

void CPropertyPage::DoDataExchange(CDataExchange*) {}

BOOL CPropertyPage::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

const CPropertyPage* CPropertyPage::OnSetActive() {
    // On the first visit OnInitDialog has just filled the controls, so a second push is skipped.
    if (m_bFirstSetActive) {
        m_bFirstSetActive = false;
    } else {
        UpdateData(FALSE);
    }
    return this;
}

BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CPropertyPage::OnCommand(int, int) { return FALSE; }

void CPropertyPage::OnTimer(UINT_PTR) {}

HBRUSH CPropertyPage::OnCtlColor(HDC, HWND, UINT) { return nullptr; }

void CPropertyPage::OnDestroy() {}

INT_PTR CPropertyPage::OnNotify(const NMHDR* header) {
    switch (header->code) {
    case PSN_SETACTIVE:
        return SetActiveResult(OnSetActive());
    case PSN_KILLACTIVE:
        return OnKillActive() ? FALSE : TRUE;  // TRUE keeps the page current
    default:
        return 0;  // the system's handling of every other notification
    }
}

// PSN_SETACTIVE takes 0 to accept, or a page's template id to show that page
// instead. Its -1 would move on in the direction the user went, so a refusal
// names the page to stay on.
INT_PTR CPropertyPage::SetActiveResult(const CPropertyPage* shown) {
    if (shown == this) {
        // Recorded on acceptance alone: a page shown instead gets its own PSN_SETACTIVE and
        // records itself then.
        m_pSheet->m_pCurrentPage = this;
        return 0;
    }
    if (!shown) shown = m_pSheet->m_pCurrentPage;
    // Before any page was shown there is none to stay on: the system moves on.
    if (!shown) return -1;
    // pszTemplate was made by MAKEINTRESOURCEW, so the pointer's value is the template id itself.
    return reinterpret_cast<INT_PTR>(shown->m_psp.pszTemplate);
}

INT_PTR CALLBACK CPropertyPage::PageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // lParam is comctl32's copy of the PROPSHEETPAGE, whose lParam is the page.
        auto* page = reinterpret_cast<CPropertyPage*>(reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(page));
        page->m_hWnd = dialog;
        // Must precede OnInitDialog, where a page may already call SetWizardButtons, which posts
        // to this window.
        page->m_pSheet->m_hWnd = GetParent(dialog);
        return page->OnInitDialog();
    }
    auto* page = reinterpret_cast<CPropertyPage*>(GetWindowLongPtrW(dialog, DWLP_USER));
    // Some messages, such as WM_SETFONT, arrive before WM_INITDIALOG, when DWLP_USER is still
    // zero.
    if (!page) return FALSE;
    switch (message) {
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // Notifications from the page's own controls are left to default handling; OnNotify sees
        // those of the sheet.
        if (header->hwndFrom != GetParent(dialog)) return FALSE;
        // A dialog procedure's return value just says whether the message was handled; the answer
        // itself travels in DWLP_MSGRESULT.
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, page->OnNotify(header));
        return TRUE;
    }
    case WM_COMMAND:
        // lParam is the control's window and is zero for menus and accelerators, which are not
        // passed on.
        return lParam ? page->OnCommand(LOWORD(wParam), HIWORD(wParam)) : FALSE;
    case WM_TIMER:
        page->OnTimer(wParam);
        return FALSE;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        // For the colour messages the brush is returned directly, not through DWLP_MSGRESULT; null
        // keeps the default colours.
        return reinterpret_cast<INT_PTR>(
            page->OnCtlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), message));
    case WM_DESTROY:
        page->OnDestroy();
        // Cleared after OnDestroy, so that the handler can still use the window.
        page->m_hWnd = nullptr;
        return FALSE;
    default:
        return FALSE;
    }
}

CPropertySheet::CPropertySheet(UINT nIDCaption, HWND parent, UINT iSelectPage)
    : m_psh(), m_strCaption(LoadResourceString(nIDCaption)) {
    m_psh.dwSize = sizeof(m_psh);
    m_psh.dwFlags = PSH_PROPSHEETPAGE;
    m_psh.hwndParent = parent;
    m_psh.hInstance = AfxGetResourceHandle();
    // Points into m_strCaption, which must not change while the sheet uses it.
    m_psh.pszCaption = m_strCaption.c_str();
    m_psh.nStartPage = iSelectPage;
}

void CPropertySheet::AddPage(CPropertyPage* page) {
    page->m_pSheet = this;
    m_pages.push_back(page);
}

INT_PTR CPropertySheet::DoModal() {
    std::vector<PROPSHEETPAGEW> pages;
    for (CPropertyPage* page : m_pages) pages.push_back(page->m_psp);
    m_psh.nPages = static_cast<UINT>(pages.size());
    m_psh.ppsp = pages.data();
    // Forgets the page of an earlier run, so a refusal cannot name it before a page has been
    // accepted.
    m_pCurrentPage = nullptr;
    const INT_PTR result = PropertySheetW(&m_psh);
    // The array ends with this call, so the header must not keep pointing at it.
    m_psh.ppsp = nullptr;
    m_hWnd = nullptr;
    return result;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const {
    for (size_t i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i] == page) return static_cast<int>(i);
    }
    return -1;
}

BOOL CPropertySheet::SetActivePage(const CPropertyPage* page) {
    const int index = GetPageIndex(page);
    // Fails for a page that was not added and while no sheet window is known.
    if (index < 0 || !m_hWnd) return FALSE;
    return static_cast<BOOL>(SendMessageW(m_hWnd, PSM_SETCURSEL, static_cast<WPARAM>(index), 0));
}

void CPropertySheet::SetWizardButtons(DWORD flags) const {
    PostMessageW(m_hWnd, PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags));
}
