/*
 * Shows the licence in the language chosen on the language page and ties the Next button to the
 * agree button. The controls and font are set up once in OnInitDialog, with disagreement
 * preselected, while each activation refreshes the wizard buttons and reloads the text. Clicks on
 * either choice go through OnCommand to UpdateAgreeButtons.
 */
#include "installer/LicensePage.h"

#include <vector>

#include "installer/SetupPropertySheet.h"
#include "installer/framework/WinApp.h"
#include "installer/resources/resource.h"

CLicensePage::CLicensePage() : CPropertyPage(IDD_LICENSE), m_whiteBrush(CreateSolidBrush(RGB(255, 255, 255))) {}

CLicensePage::~CLicensePage() {
    if (m_font) DeleteObject(m_font);
    DeleteObject(m_whiteBrush);
}

void CLicensePage::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_LICENSE_TEXT, m_license);
    DDX_Control(pDX, IDC_DISAGREE, m_disagree);
    DDX_Control(pDX, IDC_AGREE, m_agree);
    DDX_Text(pDX, IDC_LICENSE_TEXT, m_strLicense);
}

BOOL CLicensePage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    HDC dc = GetDC(m_hWnd);
    // Nine points in pixels: at 96 dpi, 9 * 96 / 72 gives 12. The negative sign asks for character
    // height rather than cell height.
    const int height = -MulDiv(9, GetDeviceCaps(dc, LOGPIXELSY), 72);
    ReleaseDC(m_hWnd, dc);
    m_font = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, RUSSIAN_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Courier New");
    m_license.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font), TRUE);
    m_disagree.SetCheck(BST_CHECKED);
    m_agree.SetCheck(BST_UNCHECKED);
    UpdateAgreeButtons();
    return TRUE;
}

const CPropertyPage* CLicensePage::OnSetActive() {
    UpdateAgreeButtons();
    // Reloaded on each activation, since the user may have gone back and changed the language.
    LoadLicenseText();
    return CPropertyPage::OnSetActive();
}

BOOL CLicensePage::OnCommand(int nID, int nCode) {
    if ((nID == IDC_DISAGREE || nID == IDC_AGREE) && nCode == BN_CLICKED) {
        UpdateAgreeButtons();
        return TRUE;
    }
    return FALSE;
}

void CLicensePage::UpdateAgreeButtons() {
    GetParentSheet()->SetWizardButtons(m_agree.GetCheck() == BST_CHECKED ? PSWIZB_BACK | PSWIZB_NEXT : PSWIZB_BACK);
}

void CLicensePage::LoadLicenseText() {
    auto* sheet = static_cast<CSetupPropertySheet*>(GetParentSheet());
    const UINT id = sheet->m_languagePage.IsRussianChecked() ? IDR_LICENSE_RU : IDR_LICENSE_EN;
    HINSTANCE module = AfxGetResourceHandle();
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), L"TXT");
    HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
    const char* text = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    // On failure the text shown before stays in place.
    if (!text) return;
    // The text is zero-terminated; the resource's size still bounds the scan.
    const DWORD size = SizeofResource(module, resource);
    DWORD length = 0;
    while (length < size && text[length] != '\0') ++length;
    // The Russian text is Windows-1251 whatever the system's ANSI code page.
    const UINT codePage = id == IDR_LICENSE_RU ? 1251 : CP_THREAD_ACP;
    m_strLicense.clear();
    // The first call only measures. The length is passed explicitly, so no terminator is counted
    // or stored; an empty text gives 0 and clears the control.
    const int wide = MultiByteToWideChar(codePage, 0, text, static_cast<int>(length), nullptr, 0);
    if (wide > 0) {
        std::vector<wchar_t> converted(static_cast<size_t>(wide));
        MultiByteToWideChar(codePage, 0, text, static_cast<int>(length), converted.data(), wide);
        m_strLicense.assign(converted.data(), converted.size());
    }
    m_license.SetWindowText(m_strLicense);
    // Posted rather than sent, so it removes the selection after the messages already being
    // handled, such as a focus change that selects the whole text.
    PostMessageW(m_license.m_hWnd, EM_SETSEL, static_cast<WPARAM>(-1), 0);
}

HBRUSH CLicensePage::OnCtlColor(HDC hdc, HWND control, UINT) {
    if (control != m_license.m_hWnd) return nullptr;
    SetBkColor(hdc, RGB(255, 255, 255));
    // The page keeps ownership, as the system does not free a brush returned here.
    return m_whiteBrush;
}
