// Measures what the host waits for per rendered 720 x 576 frame: the plain copy
// past the caption's duration, and the execute path with the default caption on a
// ten-second DV file and on sparse one-hour files (OpenDML and idx1-only). The
// plug-in DLL is driven through xFilter by the host simulator, as an editor drives it.
//
// Usage: FrameBench [frames per measurement]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plugin/host/PluginModule.h"
#include "plugin/render/FrameCompositing.h"
#include "tests/support/SparseDvFiles.h"
#include "tests/support/TempFile.h"
#include "tools/hostsim/HostSim.h"

namespace {

constexpr int32_t kWidth = 720;
constexpr int32_t kHeight = 576;
constexpr int32_t kInstance = 1;
constexpr const char* kDefaultCaption = "09:03:07\n07.05.02";

double Now() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / frequency;
}

// A host with the plug-in loaded and one clip of the file at the start of its timeline.
class BenchHost {
public:
    bool Start(const char* path) {
        if (!host_.LoadPlugin("fl-Kronex.prm")) return false;
        host_.Host().instanceId = kInstance;
        FrameBufferHandle source = host_.NewFrame(kWidth, kHeight);
        uint8_t* pixels = host_.Pixels(source);
        for (size_t i = 0; i < static_cast<size_t>(kWidth) * kHeight * 4; ++i) pixels[i] = static_cast<uint8_t>(i);
        host_.SetFrames(source, host_.NewFrame(kWidth, kHeight));
        host_.PlaceClip(path, 0);
        return host_.Call(1) == 0 && host_.Settings() != nullptr;
    }

    HostSim& host() { return host_; }

    // Microseconds per xFilter call over the given clip frames.
    double Render(const std::vector<int32_t>& frames, int* failures) {
        const double start = Now();
        for (int32_t frame : frames) {
            host_.Host().frameTime = frame;
            if (host_.Call(0) != 0) ++*failures;
        }
        return (Now() - start) * 1e6 / static_cast<double>(frames.size());
    }

private:
    HostSim host_;
};

std::vector<int32_t> SparseFrames(int count, uint32_t frameCount) {
    std::vector<int32_t> frames;
    for (int i = 0; i < count; ++i) frames.push_back(static_cast<int32_t>(SparseFrame(i, frameCount)));
    return frames;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    int failures = 0;
    printf("%-42s %12s %10s\n", "720 x 576 frame", "us / frame", "x copy");

    // The plain copy alone, then through xFilter once the caption's time is over.
    HostSim bare;
    bare.SetFrames(bare.NewFrame(kWidth, kHeight), bare.NewFrame(kWidth, kHeight));
    const double copyStart = Now();
    for (int i = 0; i < count; ++i) PassThroughCopy(bare.Record());
    const double copy = (Now() - copyStart) * 1e6 / count;
    printf("%-42s %12.1f %10.2f\n", "pass-through copy", copy, 1.0);

    TempFile tenSeconds;
    DvAviLayout layout;
    if (!WriteSparseDvFile(tenSeconds.path(), kOpenDmlType2, kTenSecondFrames, &layout)) return 2;
    {
        BenchHost bench;
        if (!bench.Start(tenSeconds.path())) return 2;
        bench.host().Settings()->showduration = 1;
        const double passThrough = bench.Render(std::vector<int32_t>(count, 100), &failures);
        printf("%-42s %12.1f %10.2f\n", "xFilter past showduration (copy)", passThrough, passThrough / copy);
    }

    const struct {
        const char* name;
        const SparseDvKind* kind;
        uint32_t frames;
    } files[] = {
        {"execute, 10 s OpenDML type-2", &kOpenDmlType2, kTenSecondFrames},
        {"execute, 1 h OpenDML type-2", &kOpenDmlType2, kHourFrames},
        {"execute, 1 h idx1-only type-2", &kIdx1OnlyType2, kHourFrames},
    };
    {
        // The drawing alone: the default caption composited by the code linked in here.
        PluginAttach(GetModuleHandleA(nullptr));
        BenchHost bench;
        if (!bench.Start(tenSeconds.path())) return 2;
        const double drawStart = Now();
        for (int i = 0; i < count; ++i) failures += DrawCaptionOnFrame(bench.host().Record(), kDefaultCaption) != 0;
        const double draw = (Now() - drawStart) * 1e6 / count;
        printf("%-42s %12.1f %10.2f\n", "caption compositing alone", draw, draw / copy);
        PluginDetach(false);
    }
    for (const auto& file : files) {
        TempFile path;
        if (!WriteSparseDvFile(path.path(), *file.kind, file.frames, &layout)) return 2;
        BenchHost bench;
        if (!bench.Start(path.path())) return 2;
        const double execute = bench.Render(SparseFrames(count, file.frames), &failures);
        printf("%-42s %12.1f %10.2f\n", file.name, execute, execute / copy);
    }
    if (failures != 0) fprintf(stderr, "%d calls failed\n", failures);
    return failures == 0 ? 0 : 1;
}
