// The page on which the user chooses the plug-in's interface language.
#pragma once

#include "installer/framework/PropertySheet.h"

// Whether the system default locale's language is one whose users read
// Russian; length is that of the locale's LOCALE_IDEFAULTLANGUAGE text.
BOOL IsRussianLocale(int length);

// The same decision from a language number (LOCALE_IDEFAULTLANGUAGE parsed).
bool IsRussianReadingLanguage(unsigned language);

class CSelLanguagePage : public CPropertyPage {
public:
    CSelLanguagePage();

    // The licence and installation pages follow this choice.
    bool IsRussianChecked() const { return m_russian.GetCheck() == BST_CHECKED; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    const CPropertyPage* OnSetActive() override;

private:
    CButton m_english;
    CButton m_russian;
};
