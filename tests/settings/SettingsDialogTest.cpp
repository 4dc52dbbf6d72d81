// ctest: registry
// The settings dialog driven as a user would, through the host's setup call: OK and
// Cancel on the host's block, the mode and tabs, the show-duration field, the
// preview's pixels and clicks, the about box and help.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "plugin/host/PluginModule.h"
#include "plugin/resources/resource.h"
#include "plugin/settings/SettingsDialog.h"
#include "tests/support/DialogDriver.h"
#include "plugin/render/MemBm.h"
#include "tests/support/DvAviWriter.h"
#include "tests/support/FakeHelpRuntime.h"
#include "tests/support/ImportPatch.h"
#include "tests/support/SampleClips.h"
#include "tests/support/SettingsDialogFixture.h"
#include "tests/support/TempFile.h"

namespace {

constexpr int kPreviewClientWidth = 360;
constexpr int kPreviewClientHeight = 266;  // a 270-pixel window less its 2-pixel edges
constexpr uint32_t kGuideBlue = 0x000000FF;
// Controls that only one of the real pages has.
constexpr int kTimeFormatCombo = 1016;
constexpr int kTimecodeTimelineBox = 1053;
constexpr int kFontButton = 1015;
constexpr int kPositionXEdit = 1008;

// Which page a tab shows: the real pages by a control only they have, the empty
// stand-ins by their captions.
std::string PageName(HWND page) {
    if (!page) return "none";
    if (GetDlgItem(page, kTimeFormatCombo)) return "Date and time page";
    if (GetDlgItem(page, kTimecodeTimelineBox)) return "Timecode page";
    if (GetDlgItem(page, kFontButton)) return "Format page";
    if (GetDlgItem(page, kPositionXEdit)) return "Position page";
    return TextOf(page);
}

int SelectedTab(HWND dialog) {
    return static_cast<int>(SendDlgItemMessageA(dialog, IDC_PAGE_TABS, TCM_GETCURSEL, 0, 0));
}

// A click with the mouse at a point of the preview's window (screen pixels from
// its top left corner, edges included).
void ClickPreviewAt(HWND dialog, int x, int y) {
    HWND preview = GetDlgItem(dialog, IDC_PREVIEW);
    RECT window{};
    GetWindowRect(preview, &window);
    MoveCursor(dialog, window.left + x, window.top + y);
    SendMessageA(preview, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x - 2, y - 2));
    SendMessageA(preview, WM_LBUTTONUP, 0, MAKELPARAM(x - 2, y - 2));
}

// A 32-bit surface's pixels, top line first, alpha cleared.
PixelImage ReadSurface(const CMemBm& surface) {
    std::vector<uint32_t> bits(static_cast<size_t>(surface.width()) * surface.height());
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = surface.width();
    info.bmiHeader.biHeight = surface.height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    GetDIBits(surface.dc(), surface.bitmap(), 0, surface.height(), bits.data(), &info, DIB_RGB_COLORS);
    PixelImage image = PixelImage::FromBottomUp(reinterpret_cast<const uint8_t*>(bits.data()), surface.width(),
                                                surface.height(), surface.width() * 4);
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) image.At(x, y) &= 0x00FFFFFF;
    }
    return image;
}

// What the preview control draws, asked to paint into a 32-bit surface of ours
// (the shared screen may hold other windows on top of it).
PixelImage PreviewPicture(HWND dialog) {
    HWND preview = GetDlgItem(dialog, IDC_PREVIEW);
    RECT client{};
    GetClientRect(preview, &client);
    CMemBm surface;
    EXPECT_TRUE(surface.Create(nullptr, client.right, client.bottom, 1, 32, nullptr));
    SendMessageA(preview, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.dc()), PRF_CLIENT);
    return ReadSurface(surface);
}

// A picture with detail in both directions, lowest line first.
std::vector<uint32_t> TestPicture(int32_t width, int32_t height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t red = static_cast<uint32_t>(x * 255 / width);
            const uint32_t blue = static_cast<uint32_t>(y * 255 / height);
            const uint32_t green = ((x / 16 + y / 16) % 2) ? 0x60 : 0x20;
            pixels[static_cast<size_t>(y) * width + x] = 0xFF000000 | red << 16 | green << 8 | blue;
        }
    }
    return pixels;
}

// What the preview must show: the filter's own rendering of the clip's first
// frame, fetched from the host at the preview's size, with the dialog's block,
// stretched onto the preview's client area as the dialog does.
PixelImage FilterRendering(HostSim& host, int32_t imageHeight) {
    FrameBufferHandle source = host.NewFrame(kPreviewClientWidth, imageHeight);
    FrameBufferHandle destination = host.NewFrame(kPreviewClientWidth, imageHeight);
    host.FetchFrame(source);
    host.SetFrames(source, destination);
    host.Host().frameTime = 0;
    EXPECT_EQ(host.Call(0), 0);

    CMemBm rendered;
    EXPECT_TRUE(rendered.Create(nullptr, kPreviewClientWidth, imageHeight, 1, 32, nullptr));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = kPreviewClientWidth;
    info.bmiHeader.biHeight = imageHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    SetDIBits(rendered.dc(), rendered.bitmap(), 0, imageHeight, host.Pixels(destination), &info, DIB_RGB_COLORS);
    CMemBm stretched;
    EXPECT_TRUE(stretched.Create(nullptr, kPreviewClientWidth, kPreviewClientHeight, 1, 32, nullptr));
    rendered.StretchDraw(stretched.dc(), 0, 0, kPreviewClientWidth, kPreviewClientHeight, SRCCOPY, COLORONCOLOR);
    return ReadSurface(stretched);
}

// 0 off the guides, else 1 for the outer (5 %) and 2 for the inner (10 %) outline.
int GuideAt(int x, int y, int width, int height) {
    const double fractions[] = {0.05, 0.1};
    for (int guide = 0; guide < 2; ++guide) {
        const int a = static_cast<int>(width * fractions[guide]);
        const int b = static_cast<int>(height * fractions[guide]);
        const int c = static_cast<int>(width * (1 - fractions[guide]));
        const int d = static_cast<int>(height * (1 - fractions[guide]));
        if (((x == a || x == c) && y >= b && y <= d) || ((y == b || y == d) && x >= a && x <= c)) return guide + 1;
    }
    return 0;
}

TEST_F(SettingsDialogTest, OkAndCancelOnTheHostsBlock) {
    struct Case {
        const char* name;
        const char* duration;  // typed into the show-duration edit; null: untouched
        bool saveAsDefault;
        int button;
        bool changed;  // the block is the edited one with changecount + 1
    };
    const Case cases[] = {
        {"CancelAfterAnEdit", "5", true, IDCANCEL, false},
        {"OkWithoutEdits", nullptr, true, IDOK, false},
        {"OkWithAnEdit", "7", true, IDOK, true},
        {"OkWithoutSavingDefaults", "8", false, IDOK, true},
    };
    StartHost(kMissingClip);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Zelt\\Kronex\\3.0");
        const FilterSettings before = Block();
        OpenDialog([&](HWND dialog) {
            if (c.duration) TypeText(GetDlgItem(dialog, IDC_SHOW_DURATION), c.duration);
            if (!c.saveAsDefault) Click(GetDlgItem(dialog, IDC_SAVE_AS_DEFAULT));
            Click(GetDlgItem(dialog, c.button));
        });
        FilterSettings expected = before;
        if (c.changed) {
            expected.showduration = std::atoi(c.duration);
            expected = AfterOk(expected);
        }
        EXPECT_EQ(Differences(expected, Block()), "");
        if (c.button == IDCANCEL) {
            EXPECT_FALSE(ValueExists("sad"));
        } else {
            EXPECT_EQ(DwordValue("sad"), c.saveAsDefault ? 1u : 0u);
            EXPECT_EQ(ValueExists("showduration"), c.saveAsDefault);
        }
    }
}

TEST_F(SettingsDialogTest, ChangeCountWrapsAt16Bits) {
    StartHost(kMissingClip);
    host.Settings()->changecount = 65535;
    OpenDialog([](HWND dialog) {
        TypeText(GetDlgItem(dialog, IDC_SHOW_DURATION), "3");
        Click(GetDlgItem(dialog, IDOK));
    });
    EXPECT_EQ(Block().changecount, 0);
    EXPECT_EQ(Block().showduration, 3);
}

TEST_F(SettingsDialogTest, ShowDurationParsesWhatIsTyped) {
    struct Case {
        const char* typed;
        int32_t stored;
    };
    const Case cases[] = {{"-5", -5}, {"12abc", 12}, {"", 0}, {"  42", 42}, {"+8", 8}, {"x9", 0},
                          {"123456789", 12345678}};
    StartHost(kMissingClip);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        host.Settings()->showduration = 99;
        OpenDialog([&](HWND dialog) {
            HWND edit = GetDlgItem(dialog, IDC_SHOW_DURATION);
            EXPECT_EQ(TextOf(edit), "99");
            TypeText(edit, c.typed);
            Click(GetDlgItem(dialog, IDOK));
        });
        EXPECT_EQ(Block().showduration, c.stored);
    }
}

TEST_F(SettingsDialogTest, OwnedByTheHostsMainWindowWithItsControls) {
    StartHost(kMissingClip);
    HWND main = host.CreateMainWindow("Editor");
    OpenDialog([&](HWND dialog) {
        EXPECT_EQ(GetWindow(dialog, GW_OWNER), main);
        HWND tabs = GetDlgItem(dialog, IDC_PAGE_TABS);
        ASSERT_EQ(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), 3);
        const char* const names[] = {"Content", "Format", "Position"};
        for (int i = 0; i < 3; ++i) {
            char text[32] = "";
            TCITEMA item{};
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = sizeof(text);
            SendMessageA(tabs, TCM_GETITEMA, i, reinterpret_cast<LPARAM>(&item));
            EXPECT_STREQ(text, names[i]);
        }
        HWND mode = GetDlgItem(dialog, IDC_MODE);
        EXPECT_EQ(ItemText(mode, 0), "Date and Time of shooting");
        EXPECT_EQ(ItemText(mode, 1), "Timecode");
        EXPECT_EQ(TextOf(GetDlgItem(dialog, IDC_SAVE_AS_DEFAULT)), "Save as default");
        EXPECT_TRUE(Checked(GetDlgItem(dialog, IDC_SAVE_AS_DEFAULT)));  // no "sad" yet
        // The page fills the tab control's display area, two pixels further left.
        RECT area{};
        GetClientRect(tabs, &area);
        SendMessageA(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
        MapWindowPoints(tabs, dialog, reinterpret_cast<POINT*>(&area), 2);
        RECT page{};
        GetWindowRect(CurrentPage(dialog), &page);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&page), 2);
        EXPECT_EQ(page.left, area.left - 2);
        EXPECT_EQ(page.top, area.top);
        EXPECT_EQ(page.right, area.right);
        EXPECT_EQ(page.bottom, area.bottom);
        SaveShot(dialog, "settings-dialog-empty-pages");
    });
}

TEST_F(SettingsDialogTest, SaveAsDefaultBoxShowsTheStoredState) {
    PutDwordValue("sad", 0);
    StartHost(kMissingClip);
    OpenDialog([](HWND dialog) { EXPECT_FALSE(Checked(GetDlgItem(dialog, IDC_SAVE_AS_DEFAULT))); });
}

TEST_F(SettingsDialogTest, ModeAndTabsChooseThePages) {
    StartHost(SamplePath("pal.avi"));
    ASSERT_EQ(Block().sourceisdv, 1);
    ASSERT_EQ(Block().mode, 0);
    const FilterSettings before = Block();
    OpenDialog([](HWND dialog) {
        HWND mode = GetDlgItem(dialog, IDC_MODE);
        EXPECT_TRUE(Enabled(mode));
        EXPECT_EQ(SendMessageA(mode, CB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(PageName(CurrentPage(dialog)), "Date and time page");
        SelectTab(dialog, 1);
        EXPECT_EQ(PageName(CurrentPage(dialog)), "Format page");
        // A new mode keeps the Format tab; the content tab then shows the other page.
        ChooseItem(mode, 1);
        EXPECT_EQ(SelectedTab(dialog), 1);
        EXPECT_EQ(PageName(CurrentPage(dialog)), "Format page");
        SelectTab(dialog, 0);
        EXPECT_EQ(PageName(CurrentPage(dialog)), "Timecode page");
        SelectTab(dialog, 2);
        EXPECT_EQ(PageName(CurrentPage(dialog)), "Position page");
        ChooseItem(mode, 0);
        SelectTab(dialog, 0);
        EXPECT_EQ(PageName(CurrentPage(dialog)), "Date and time page");
        ChooseItem(mode, 1);
        Click(GetDlgItem(dialog, IDOK));
    });
    FilterSettings expected = before;
    expected.mode = 1;
    EXPECT_EQ(Differences(AfterOk(expected), Block()), "");
}

TEST_F(SettingsDialogTest, SourcesThatAreNotDvStillOpenTheDialog) {
    TempFile notDv(".avi");
    ASSERT_TRUE(WriteFileBytes(notDv.path(), {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}));
    TempFile undated(".avi");
    DvAviLayout layout;
    ASSERT_TRUE(WriteDvAvi(undated.path(), DvAviOptions{}, {DvFrameBuilder(true)}, 3, &layout));
    struct Case {
        const char* name;
        std::string path;
        bool dv;
    };
    const Case cases[] = {
        {"MissingFile", kMissingClip, false},
        {"NotDv", notDv.path(), false},
        {"DvWithoutRecordingDate", undated.path(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostSim caseHost;
        StartPluginHost(caseHost, c.path);
        ASSERT_EQ(caseHost.Settings()->sourceisdv, c.dv ? 1 : 0);
        const FilterSettings before = BlockOf(caseHost);
        OpenDialogOf(caseHost, [&](HWND dialog) {
            EXPECT_EQ(Enabled(GetDlgItem(dialog, IDC_MODE)), c.dv);
            EXPECT_NE(CurrentPage(dialog), nullptr);
            // The preview shows the sample time's caption on the black frame.
            const PixelImage shown = PreviewPicture(dialog);
            EXPECT_GT(shown.MaxChannel(RedOf), 200);
            Click(GetDlgItem(dialog, IDOK));
        });
        EXPECT_EQ(Differences(before, BlockOf(caseHost)), "");
    }
}

// The preview against the filter's own rendering of the same block on the same picture.
TEST_F(SettingsDialogTest, PreviewShowsTheFrameAndCaptionAsTheFilterDraws) {
    struct Case {
        const char* name;
        const char* clip;
        int32_t frameWidth, frameHeight;
        int32_t imageHeight;
    };
    const Case cases[] = {
        {"Pal", "pal.avi", 720, 576, 288},
        {"Ntsc", "ntsc.avi", 720, 480, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostSim caseHost;
        caseHost.SetProject(c.frameWidth, c.frameHeight, 25, 1);
        const std::vector<uint32_t> picture = TestPicture(c.frameWidth, c.frameHeight);
        caseHost.SetFirstFrame(c.frameWidth, c.frameHeight, picture.data());
        StartPluginHost(caseHost, SamplePath(c.clip));
        caseHost.Settings()->bkground = 1;
        caseHost.Settings()->colorbkground = RGB(0, 128, 0);
        PixelImage shown;
        RECT client{};
        OpenDialogOf(caseHost, [&](HWND dialog) {
            HWND preview = GetDlgItem(dialog, IDC_PREVIEW);
            GetClientRect(preview, &client);
            RECT window{};
            GetWindowRect(preview, &window);
            EXPECT_EQ(window.bottom - window.top, 270);
            shown = PreviewPicture(dialog);
            SaveShot(dialog, c.name[0] == 'P' ? "settings-dialog" : "settings-dialog-ntsc");
        });
        ASSERT_EQ(client.right, kPreviewClientWidth);
        ASSERT_EQ(client.bottom, kPreviewClientHeight);

        const PixelImage expected = FilterRendering(caseHost, c.imageHeight);
        int differing = 0;
        int guidePixels[3] = {};
        for (int y = 0; y < expected.Height(); ++y) {
            for (int x = 0; x < expected.Width(); ++x) {
                const int guide = GuideAt(x, y, kPreviewClientWidth, kPreviewClientHeight);
                if (guide != 0) {
                    guidePixels[guide] += shown.At(x, y) == kGuideBlue;
                } else {
                    differing += shown.At(x, y) != expected.At(x, y);
                }
            }
        }
        EXPECT_EQ(differing, 0);
        // Dotted outlines: a good part of each is blue, not all of it.
        EXPECT_GT(guidePixels[1], 300);
        EXPECT_LT(guidePixels[1], 1000);
        EXPECT_GT(guidePixels[2], 250);
        EXPECT_LT(guidePixels[2], 900);
        // The caption's box is there, left of the anchor at 8 % of the width.
        const PixelBox box = shown.BoundsWhere([](uint32_t p) { return p == 0x00008000; });
        ASSERT_FALSE(box.Empty());
        EXPECT_NEAR(box.left, 0.08 * kPreviewClientWidth, 6);
    }
}

TEST_F(SettingsDialogTest, ClickInThePreviewPlacesTheCaption) {
    struct Case {
        const char* name;
        int x, y;  // from the preview window's top left corner
        double expectedX, expectedY;
    };
    // The window is 364 x 270 with a 2-pixel edge: its picture is 360 x 266.
    const Case cases[] = {
        {"Centre", 182, 135, 0.5, 0.5},
        {"FirstPicturePixel", 2, 2, 0.0, 0.0},
        {"LastPicturePixel", 361, 267, 359.0 / 360.0, 265.0 / 266.0},
        {"InnerEdgePixel", 362, 268, 1.0, 1.0},
        {"OuterEdgeLeft", 1, 100, 0.08, 0.75},
        {"OuterEdgeRight", 363, 100, 0.08, 0.75},
        {"OuterEdgeBottom", 100, 269, 0.08, 0.75},
    };
    StartHost(kMissingClip);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.Settings()->x = 0.08;
        host.Settings()->y = 0.75;
        const int fetches = host.Counters().framesFetched;
        OpenDialog([&](HWND dialog) {
            SelectTab(dialog, 1);
            ClickPreviewAt(dialog, c.x, c.y);
            Click(GetDlgItem(dialog, IDOK));
        });
        EXPECT_DOUBLE_EQ(Block().x, c.expectedX);
        EXPECT_DOUBLE_EQ(Block().y, c.expectedY);
        // A click that moved the caption repainted the preview at once.
        if (c.expectedX != 0.08) {
            EXPECT_GE(host.Counters().framesFetched - fetches, 1);
        }
    }
}

// Every repaint fetches the host's frame and draws the caption: building a page
// (its filled edits each report a change), a new mode and a click that fills
// the position page each repaint the preview once.
TEST_F(SettingsDialogTest, FillingAPageOrClickingRepaintsThePreviewOnce) {
    StartHost(SamplePath("pal.avi"));
    OpenDialog([this](HWND dialog) {
        const struct {
            const char* name;
            std::function<void()> act;
        } steps[] = {
            {"Format page", [&] { SelectTab(dialog, 1); }},
            {"Position page", [&] { SelectTab(dialog, 2); }},
            {"Click on the position page", [&] { ClickPreviewAt(dialog, 100, 100); }},
            {"Date and time page", [&] { SelectTab(dialog, 0); }},
            {"Timecode page of the new mode", [&] { ChooseItem(GetDlgItem(dialog, IDC_MODE), 1); }},
            {"Format page again", [&] { SelectTab(dialog, 1); }},
            {"Click on the format page", [&] { ClickPreviewAt(dialog, 200, 150); }},
            {"Timecode page", [&] { SelectTab(dialog, 0); }},
        };
        HWND preview = GetDlgItem(dialog, IDC_PREVIEW);
        for (const auto& step : steps) {
            SCOPED_TRACE(step.name);
            const int before = host.Counters().framesFetched;
            step.act();
            // Paints still pending count too.
            RedrawWindow(preview, nullptr, nullptr, RDW_UPDATENOW);
            WaitForIdle(dialog);
            EXPECT_EQ(host.Counters().framesFetched - before, 1);
        }
        EXPECT_EQ(PageName(CurrentPage(dialog)), "Timecode page");
    });
}

// Buffers of 8 bits per pixel or fewer make GDI read a colour table behind the
// bitmap header: the preview's is there, all black, whatever the bit count.
struct ColorTableUse {
    void* setDibits = nullptr;
    int calls = 0;
    int coloredTables = 0;  // calls whose table holds an entry that is not black
};
ColorTableUse colorTableUse;

int WINAPI RecordColorTable(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
                            const BITMAPINFO* info, UINT usage) {
    const WORD bitCount = info->bmiHeader.biBitCount;
    if (bitCount <= 8) {
        ++colorTableUse.calls;
        for (int i = 0; i < (1 << bitCount); ++i) {
            const RGBQUAD color = info->bmiColors[i];
            if (color.rgbRed != 0 || color.rgbGreen != 0 || color.rgbBlue != 0) {
                ++colorTableUse.coloredTables;
                break;
            }
        }
    }
    using SetDibitsFn = int(WINAPI*)(HDC, HBITMAP, UINT, UINT, const void*, const BITMAPINFO*, UINT);
    return reinterpret_cast<SetDibitsFn>(colorTableUse.setDibits)(dc, bitmap, start, lines, bits, info, usage);
}

TEST_F(SettingsDialogTest, HostBuffersOfFewBitsGetAColorTable) {
    StartHost(kMissingClip);
    ImportPatch patch(GetModuleHandleA("fl-Kronex.prm"), "gdi32.dll", "SetDIBits",
                      reinterpret_cast<void*>(RecordColorTable));
    ASSERT_NE(patch.Original(), nullptr);
    colorTableUse.setDibits = patch.Original();
    for (const int32_t bits : {1, 4, 8}) {
        SCOPED_TRACE(bits);
        colorTableUse.calls = 0;
        colorTableUse.coloredTables = 0;
        host.SetNewBufferBitsPerPixel(bits);
        OpenDialog([](HWND dialog) {
            RedrawWindow(GetDlgItem(dialog, IDC_PREVIEW), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        });
        EXPECT_GE(colorTableUse.calls, 1);
        EXPECT_EQ(colorTableUse.coloredTables, 0);
    }
    EXPECT_TRUE(host.GuardsIntact());
}

// The cursor over the preview and the format page's swatches is the module's
// shared cursor 111: the same handle at every opening, never one of its own.
HCURSOR CursorShownOver(HWND window, HWND control) {
    const DWORD windowThread = GetWindowThreadProcessId(window, nullptr);
    // With the dialog's input state shared, this thread sees the cursor it sets.
    AttachThreadInput(GetCurrentThreadId(), windowThread, TRUE);
    SetCursor(nullptr);
    SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(control), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    const HCURSOR shown = GetCursor();
    AttachThreadInput(GetCurrentThreadId(), windowThread, FALSE);
    return shown;
}

TEST_F(SettingsDialogTest, PreviewCursorIsTheModulesSharedCursor) {
    StartHost(kMissingClip);
    const HCURSOR shared = LoadCursorA(GetModuleHandleA("fl-Kronex.prm"), MAKEINTRESOURCEA(IDC_PREVIEW_CURSOR));
    ASSERT_NE(shared, nullptr);
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        OpenDialog([&](HWND dialog) {
            EXPECT_EQ(CursorShownOver(dialog, GetDlgItem(dialog, IDC_PREVIEW)), shared);
            SelectTab(dialog, 1);
            EXPECT_EQ(CursorShownOver(CurrentPage(dialog), PageItem(dialog, IDC_SWATCH_TEXT)), shared);
        });
    }
}

// A record without a settings block has nothing to edit: no dialog, -1.
TEST_F(SettingsDialogTest, RecordWithoutBlockOpensNoDialog) {
    // This program's copy of the dialog, with the DLL's templates.
    HMODULE resources = LoadLibraryExA("fl-Kronex.prm", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(resources, nullptr);
    PluginAttach(resources);
    HostSim empty;
    EXPECT_EQ(RunSettingsDialog(nullptr, empty.Record()), -1);
    EXPECT_EQ(RunSettingsDialog(nullptr, nullptr), -1);
    PluginAttach(nullptr);
    FreeLibrary(resources);
}

TEST_F(SettingsDialogTest, PreviewGivesBackEveryHostBuffer) {
    StartHost(kMissingClip);
    OpenDialog([](HWND dialog) {
        for (int i = 0; i < 5; ++i) RedrawWindow(GetDlgItem(dialog, IDC_PREVIEW), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    });
    const HostSimCounters& counters = host.Counters();
    EXPECT_GE(counters.framesFetched, 5);
    EXPECT_EQ(counters.buffersPrepared, counters.framesFetched);
    EXPECT_EQ(counters.buffersReleased, counters.buffersPrepared);
    EXPECT_EQ(counters.buffersDisposed, counters.buffersReleased);
}

TEST_F(SettingsDialogTest, OkWritesTheBlockWhereTheHostMovedIt) {
    StartHost(kMissingClip);
    host.SetMoveBlocksOnCalls(true);  // every preview buffer moves the block
    OpenDialog([](HWND dialog) {
        TypeText(GetDlgItem(dialog, IDC_SHOW_DURATION), "9");
        RedrawWindow(GetDlgItem(dialog, IDC_PREVIEW), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        Click(GetDlgItem(dialog, IDOK));
    });
    host.SetMoveBlocksOnCalls(false);
    EXPECT_EQ(Block().showduration, 9);
    EXPECT_EQ(Block().changecount, 1);
}

TEST_F(SettingsDialogTest, AboutBoxShowsTheVersionAndClosesOnlyWithOk) {
    StartHost(kMissingClip);
    OpenDialog([](HWND dialog) {
        PostClick(GetDlgItem(dialog, IDC_ABOUT_BUTTON));
        HWND about = WaitForWindow("About Kronex");
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(GetWindow(about, GW_OWNER), dialog);
        EXPECT_EQ(TextOf(GetDlgItem(about, IDC_VERSION_LINE)), "Kronex Video Filter Version 3.11.1.67");
        EXPECT_EQ(GetWindowLongA(about, GWL_STYLE) & WS_SYSMENU, 0);
        SaveShot(about, "about-box");
        SendMessageA(about, WM_COMMAND, IDCANCEL, 0);  // Escape
        EXPECT_TRUE(IsWindowVisible(about));
        Click(GetDlgItem(about, IDOK));
        EXPECT_TRUE(WaitUntilClosed(about));
        Click(GetDlgItem(dialog, IDCANCEL));
    });
}

TEST_F(SettingsDialogTest, HelpAsksForTheTopicBesideThePlugin) {
    FakeHelpRuntime help;
    ASSERT_TRUE(help.Installed());
    StartHost(kMissingClip);
    HWND shownDialog = nullptr;
    OpenDialog([&](HWND dialog) {
        shownDialog = dialog;
        Click(GetDlgItem(dialog, IDC_HELP_BUTTON));
        Click(GetDlgItem(dialog, IDC_HELP_BUTTON));
    });
    char plugin[MAX_PATH] = "";
    GetModuleFileNameA(GetModuleHandleA("fl-Kronex.prm"), plugin, MAX_PATH);
    std::string folder = plugin;
    folder.resize(folder.rfind('\\'));
    const std::vector<HelpRequest> requests = help.Requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const HelpRequest& request : requests) {
        EXPECT_EQ(request.path, folder + "\\Kronex.chm::/Kronex.htm");
        EXPECT_EQ(request.command, 0u);  // display topic
        EXPECT_EQ(request.data, 0u);
        EXPECT_EQ(request.owner, shownDialog);
    }
}

// Without a registered runtime, help binds the one in the system folder, never a
// same-named file beside the program that a load by bare name would take.
TEST_F(SettingsDialogTest, HelpWithoutARegisteredRuntimeTakesTheSystemFolders) {
    FakeHelpRuntime decoy(FakeHelpPlace::kBesideProgram);
    ASSERT_TRUE(decoy.Installed());
    ASSERT_EQ(GetModuleHandleA("hhctrl.ocx"), nullptr);
    StartHost(kMissingClip);
    OpenDialog([](HWND dialog) {
        Click(GetDlgItem(dialog, IDC_HELP_BUTTON));
        Click(GetDlgItem(dialog, IDCANCEL));
    });
    char system[MAX_PATH] = "";
    ASSERT_GT(GetSystemDirectoryA(system, MAX_PATH), 0u);
    char loaded[MAX_PATH] = "";
    GetModuleFileNameA(GetModuleHandleA("hhctrl.ocx"), loaded, MAX_PATH);
    EXPECT_EQ(lstrcmpiA(loaded, (std::string(system) + "\\hhctrl.ocx").c_str()), 0) << loaded;
    // The system's viewer opened on this thread; it goes with the test.
    if (HWND viewer = FindWindowA("HH Parent", nullptr)) DestroyWindow(viewer);
}

}  // namespace
