// Measures one repaint of the settings dialog's preview for a 720 x 576 clip, as
// every keystroke on a page causes it: the host's fetch of the first frame at
// 360 x 288, the caption composed and drawn with the filter's renderer, the
// stretch onto the 360 x 266 control and the guides. The host simulator plays
// the editor; the target is a 32-bit memory surface like the display's.
//
// Usage: PreviewBench [repaints]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plugin/host/PluginModule.h"
#include "plugin/render/GdiplusSession.h"
#include "plugin/render/MemBm.h"
#include "plugin/settings/FormatPictures.h"
#include "plugin/settings/SettingsPreview.h"
#include "plugin/settings/SettingsState.h"
#include "tools/hostsim/HostSim.h"

namespace {

constexpr int32_t kWidth = 720;
constexpr int32_t kHeight = 576;
constexpr RECT kControlClient = {0, 0, 360, 266};

double Now() {
    LARGE_INTEGER frequency;
    LARGE_INTEGER counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::vector<uint32_t> Picture() {
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) pixels[static_cast<size_t>(y) * kWidth + x] = 0xFF000000 | (x << 8) | y;
    }
    return pixels;
}

}  // namespace

int main(int argc, char** argv) {
    const int repaints = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    PluginAttach(GetModuleHandleA(nullptr));
    StartGdiplus();
    HostSim host;
    host.UseEntry(xFilter);
    host.SetProject(kWidth, kHeight, 25, 1);
    const std::vector<uint32_t> picture = Picture();
    host.SetFirstFrame(kWidth, kHeight, picture.data());
    if (host.Call(kSelectorSetup) != 0 || !host.Settings()) {
        std::fprintf(stderr, "no settings block\n");
        return 1;
    }
    // The dialog's state as an open dialog holds it; its window is not needed.
    CSettingsState dialog;
    std::memcpy(&dialog.workingSettings, host.Settings(), sizeof(dialog.workingSettings));
    dialog.workingSettings.bkground = 1;  // every part of the caption is drawn
    dialog.sampleTime = FixedSampleTime();
    dialog.hostRecordRef = host.Record();

    CMemBm display;
    if (!display.Create(nullptr, kControlClient.right, kControlClient.bottom, 1, 32, nullptr)) return 1;
    DrawPreview(dialog, display.dc(), kControlClient);  // fonts and caches warm
    std::vector<double> times;
    for (int i = 0; i < repaints; ++i) {
        const double start = Now();
        DrawPreview(dialog, display.dc(), kControlClient);
        times.push_back((Now() - start) * 1000.0);
    }
    std::sort(times.begin(), times.end());
    double total = 0;
    for (double t : times) total += t;
    std::printf("preview repaint of a %dx%d clip, %d repaints: mean %.2f ms, median %.2f ms, max %.2f ms\n", kWidth,
                kHeight, repaints, total / repaints, times[times.size() / 2], times.back());
    std::printf("host fetches %d, buffers made %d, given back %d\n", host.Counters().framesFetched,
                host.Counters().buffersCreated, host.Counters().buffersDisposed);
    return 0;
}
