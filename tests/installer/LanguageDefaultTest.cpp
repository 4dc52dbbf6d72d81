// ctest: locale=uk_UA.UTF-8
// With a Ukrainian system locale the language page starts on Russian, and the
// licence that follows is the Russian one.
#include <windows.h>

#include <gtest/gtest.h>

#include "installer/KronexSetupApp.h"
#include "installer/SelLanguagePage.h"
#include "installer/resources/resource.h"
#include "tests/installer/support/WizardRun.h"

namespace {

TEST(LanguageDefaultTest, UkrainianSystemLocalePreselectsRussian) {
    const int length = GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTLANGUAGE, nullptr, 0);
    ASSERT_GT(length, 0);
    EXPECT_TRUE(IsRussianLocale(length));

    CKronexSetupApp app;
    RunWizard(app, [](WizardDriver& wizard) {
        wizard.Press(PSBTN_NEXT);
        ASSERT_TRUE(wizard.WaitForPage(1));
        EXPECT_TRUE(wizard.IsChecked(IDC_RUSSIAN));
        EXPECT_FALSE(wizard.IsChecked(IDC_ENGLISH));
        wizard.Press(PSBTN_NEXT);
        ASSERT_TRUE(wizard.WaitForPage(2));
        EXPECT_EQ(0u, wizard.Text(IDC_LICENSE_TEXT).find(L"ЛИЦЕНЗИОННОЕ СОГЛАШЕНИЕ"));
    });
}

}  // namespace
