// The Russian build of the plug-in: compiled with KRONEX_RUSSIAN_UI, the code
// takes every dialog and shown string by its Russian twin's id, and each of
// those ids names a resource of the plug-in's resource script.
#define KRONEX_RUSSIAN_UI
#include "plugin/resources/resource.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

struct Twin {
    const char* name;
    int selected;  // the id the Russian build's code uses
    int english;
    int russian;
    bool dialog;
};

const Twin kTwins[] = {
    {"IDD_SETTINGS", IDD_SETTINGS, 101, 116, true},
    {"IDD_ABOUT", IDD_ABOUT, 109, 114, true},
    {"IDD_DATETIME_PAGE", IDD_DATETIME_PAGE, 118, 115, true},
    {"IDD_TIMECODE_PAGE", IDD_TIMECODE_PAGE, 122, 119, true},
    {"IDD_FORMAT_PAGE", IDD_FORMAT_PAGE, 123, 120, true},
    {"IDD_POSITION_PAGE", IDD_POSITION_PAGE, 124, 121, true},
    {"IDD_FORMAT_EDITOR", IDD_FORMAT_EDITOR, 112, 117, true},
    {"IDS_HOST_VERSION_WARNING", IDS_HOST_VERSION_WARNING, 18, 118, false},
};

TEST(RussianBuildTest, CodeSelectsTheRussianTwins) {
    for (const Twin& twin : kTwins) EXPECT_EQ(twin.russian, twin.selected) << twin.name;
}

TEST(RussianBuildTest, EveryDialogTwinIsInTheResourceScript) {
    HMODULE module = LoadLibraryExA("fl-Kronex.prm", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, module);
    for (const Twin& twin : kTwins) {
        if (!twin.dialog) continue;
        SCOPED_TRACE(twin.name);
        EXPECT_NE(nullptr, FindResourceA(module, MAKEINTRESOURCEA(twin.english), MAKEINTRESOURCEA(5)));
        EXPECT_NE(nullptr, FindResourceA(module, MAKEINTRESOURCEA(twin.selected), MAKEINTRESOURCEA(5)));
    }
    FreeLibrary(module);
}

TEST(RussianBuildTest, EveryStringTwinIsInTheResourceScript) {
    HMODULE module = LoadLibraryExA("fl-Kronex.prm", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, module);
    for (const Twin& twin : kTwins) {
        if (twin.dialog) continue;
        SCOPED_TRACE(twin.name);
        wchar_t english[512] = {};
        wchar_t russian[512] = {};
        EXPECT_GT(LoadStringW(module, static_cast<UINT>(twin.english), english, 512), 0);
        EXPECT_GT(LoadStringW(module, static_cast<UINT>(twin.selected), russian, 512), 0);
        // Cyrillic text, not a copy of the English one.
        EXPECT_NE(std::wstring(english), std::wstring(russian));
        EXPECT_GE(russian[0], 0x0400);
    }
    FreeLibrary(module);
}

}  // namespace
