// The wizard's sheet as it is set up before it shows, the language default,
// and the licence texts the program carries.
#include "installer/SetupPropertySheet.h"

#include <gtest/gtest.h>

#include <string>

#include "installer/KronexSetupApp.h"
#include "installer/resources/resource.h"

namespace {

TEST(SetupSheetTest, Wizard97HeaderWithBitmapIconAndATitleOnEveryPage) {
    CKronexSetupApp app;
    for (BOOL legacy : {FALSE, TRUE}) {
        SCOPED_TRACE(legacy);
        // The sheet is built after this flag is set, because the expected sheet flags differ:
        // 0x0118000A for legacy Windows, 0x1118000A otherwise.
        g_bLegacyWindows = legacy;
        CSetupPropertySheet sheet(app);
        const DWORD expected = 0x0118000A | (legacy ? 0 : 0x10000000);
        EXPECT_EQ(expected, sheet.m_psh.dwFlags);
        EXPECT_EQ(std::wstring(L"Kronex Setup"), sheet.m_psh.pszCaption);
        EXPECT_NE(nullptr, sheet.m_psh.hbmHeader);
        EXPECT_NE(nullptr, sheet.m_psh.hIcon);
        BITMAP header = {};
        ASSERT_TRUE(GetObjectW(sheet.m_psh.hbmHeader, sizeof(header), &header));
        EXPECT_EQ(49, header.bmWidth);
        EXPECT_EQ(49, header.bmHeight);

        const wchar_t* titles[] = {
            L"Welcome to the Kronex Setup Wizard", L"Select the language for th plug-in", L"License Agreement",
            L"Select Installation Folder",          L"Confirm Installation",               L"Installing Kronex",
            L"Installation Complete",               L"Installation Incomplete",
        };
        // A wrong count stops the test here, since the loop uses one index for both the titles and
        // the pages.
        ASSERT_EQ(8, sheet.GetPageCount());
        for (int i = 0; i < 8; ++i) {
            const PROPSHEETPAGEW& page = sheet.GetPage(i)->m_psp;
            // Masking with both bits checks two things at once: the header title is on and the
            // help button is off.
            EXPECT_EQ(static_cast<DWORD>(PSP_USEHEADERTITLE), page.dwFlags & (PSP_USEHEADERTITLE | PSP_HASHELP));
            EXPECT_EQ(0u, page.dwFlags & PSP_USEHEADERSUBTITLE);
            EXPECT_EQ(std::wstring(titles[i]), page.pszHeaderTitle);
            // The template ids must stay consecutive and in page order: page 3 is expected on
            // IDD_WELCOME + 3.
            EXPECT_EQ(MAKEINTRESOURCEW(IDD_WELCOME + i), page.pszTemplate);
        }
    }
    // The flag is global and outlives this test, so later tests in the same process find it FALSE
    // again.
    g_bLegacyWindows = FALSE;
}

TEST(SelLanguageTest, RussianReadingLanguagesPreselectRussian) {
    // The whole identifier decides, not its low bits: 0x42C is accepted while 0x82C is not, and
    // 0x10419 is rejected although its low word is 0x419.
    const std::pair<unsigned, bool> cases[] = {
        {0x419, true},  {0x422, true},  {0x423, true},  {0x42C, true},  {0x43F, true},  {0x440, true},
        {0x444, true},  {0x843, true},  {0x409, false}, {0x407, false}, {0x819, false}, {0x82C, false},
        {0x415, false}, {0x0, false},   {0x10419, false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.second, IsRussianReadingLanguage(c.first)) << std::hex << c.first;
}

TEST(SelLanguageTest, SystemLocaleOfTheTestIsNotRussian) {
    // Wine's default system locale here is English (United States).
    const int length = GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTLANGUAGE, nullptr, 0);
    // Without a buffer the call returns the length it needs in characters, terminator included; 0
    // would mean that the query failed.
    ASSERT_GT(length, 0);
    EXPECT_FALSE(IsRussianLocale(length));
    // A length of 0, as a failed query gives, must not count as Russian.
    EXPECT_FALSE(IsRussianLocale(0));
}

TEST(LicenceResourceTest, EnglishAsciiAndRussianCp1251EndingInAZeroByte) {
    struct LicenceCase {
        UINT id;
        UINT codePage;
        const wchar_t* start;
    };
    const LicenceCase cases[] = {
        {IDR_LICENSE_EN, 20127, L"KRONEX END-USER LICENSE AGREEMENT\r\n"},
        {IDR_LICENSE_RU, 1251, L"ЛИЦЕНЗИОННОЕ СОГЛАШЕНИЕ С КОНЕЧНЫМ ПОЛЬЗОВАТЕЛЕМ KRONEX\r\n"},
    };
    for (const LicenceCase& c : cases) {
        SCOPED_TRACE(c.id);
        HMODULE module = GetModuleHandleW(nullptr);
        HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(c.id), L"TXT");
        ASSERT_NE(nullptr, resource);
        const DWORD size = SizeofResource(module, resource);
        const char* text = static_cast<const char*>(LockResource(LoadResource(module, resource)));
        ASSERT_GT(size, 1000u);
        EXPECT_EQ('\0', text[size - 1]);
        // Equal lengths mean that the first zero byte is also the last byte, so no stray zero cuts
        // the text short.
        EXPECT_EQ(size - 1, std::char_traits<char>::length(text));
        // This call only measures. The flag makes it return 0 on bytes that are invalid in the
        // code page, and size - 1 keeps the terminator out of the count.
        const int wide = MultiByteToWideChar(c.codePage, MB_ERR_INVALID_CHARS, text, static_cast<int>(size - 1), nullptr, 0);
        ASSERT_GT(wide, 0);
        std::wstring decoded(static_cast<size_t>(wide), L'\0');
        MultiByteToWideChar(c.codePage, 0, text, static_cast<int>(size - 1), &decoded[0], wide);
        EXPECT_EQ(0u, decoded.find(c.start));
        // Every line feed follows a carriage return.
        for (size_t i = 0; i < decoded.size(); ++i) {
            if (decoded[i] == L'\n') {
                EXPECT_TRUE(i > 0 && decoded[i - 1] == L'\r') << i;
            }
        }
    }
}

}  // namespace
