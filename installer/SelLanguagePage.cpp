/*
 * Offers the two interface languages and preselects one from the system's default locale.
 * IsRussianLocale turns the locale's text into a number and IsRussianReadingLanguage decides on
 * it. From then on the choice lives in the two buttons, not in a member.
 */
#include "installer/SelLanguagePage.h"

#include <cwchar>
#include <vector>

#include "installer/resources/resource.h"

bool IsRussianReadingLanguage(unsigned language) {
    switch (language) {
    case 0x419:  // Russian
    case 0x422:  // Ukrainian
    case 0x423:  // Belarusian
    case 0x42C:  // Azerbaijani (Latin)
    case 0x43F:  // Kazakh
    case 0x440:  // Kyrgyz
    case 0x444:  // Tatar
    case 0x843:  // Uzbek (Cyrillic)
        return true;
    default:
        return false;
    }
}

BOOL IsRussianLocale(int length) {
    if (length <= 0) return FALSE;
    std::vector<wchar_t> text(static_cast<size_t>(length) + 1, L'\0');
    if (!GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTLANGUAGE, text.data(), length)) return FALSE;
    // The text is hexadecimal without a prefix, hence base 16: "0422" gives 0x422 and the answer
    // is TRUE, "0409" gives FALSE.
    const unsigned long language = std::wcstoul(text.data(), nullptr, 16);
    return IsRussianReadingLanguage(static_cast<unsigned>(language));
}

CSelLanguagePage::CSelLanguagePage() : CPropertyPage(IDD_SEL_LANGUAGE) {}

void CSelLanguagePage::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_ENGLISH, m_english);
    DDX_Control(pDX, IDC_RUSSIAN, m_russian);
}

BOOL CSelLanguagePage::OnInitDialog() {
    // The base call binds both buttons through DoDataExchange; before it SetCheck would have no
    // window to send to.
    CPropertyPage::OnInitDialog();
    // Without a buffer the call returns the length needed, terminator included; 0 means it failed,
    // and English is checked.
    const int length = GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTLANGUAGE, nullptr, 0);
    const bool russian = length != 0 && IsRussianLocale(length);
    m_russian.SetCheck(russian ? BST_CHECKED : BST_UNCHECKED);
    m_english.SetCheck(russian ? BST_UNCHECKED : BST_CHECKED);
    return TRUE;
}

const CPropertyPage* CSelLanguagePage::OnSetActive() {
    GetParentSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return CPropertyPage::OnSetActive();
}
