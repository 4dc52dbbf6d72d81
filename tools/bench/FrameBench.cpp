// Measures what the host waits for per rendered 720 x 576 frame: the plain copy
// past the caption's duration, and the execute path with the default caption on a
// ten-second DV file and on sparse one-hour files (OpenDML and idx1-only). The
// plug-in DLL is driven through xFilter by the host simulator, as an editor drives it.
// The compositing is also timed without the outline, the shadow, or both. Each
// figure is the median of seven rounds.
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
#include "plugin/shared/FilterSettings.h"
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

// Each figure is the median of this many rounds: the machine's speed drifts from
// one second to the next, and a single round can fall on a slow second.
constexpr int kRounds = 7;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename Measure>
double MedianOfRounds(Measure measure) {
    std::vector<double> rounds;
    for (int i = 0; i < kRounds; ++i) rounds.push_back(measure());
    return Median(rounds);
}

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
    const double copy = MedianOfRounds([&] {
        const double copyStart = Now();
        for (int i = 0; i < count; ++i) PassThroughCopy(bare.Record());
        return (Now() - copyStart) * 1e6 / count;
    });
    printf("%-42s %12.1f %10.2f\n", "pass-through copy", copy, 1.0);

    TempFile tenSeconds;
    DvAviLayout layout;
    if (!WriteSparseDvFile(tenSeconds.path(), kOpenDmlType2, kTenSecondFrames, &layout)) return 2;
    {
        BenchHost bench;
        if (!bench.Start(tenSeconds.path())) return 2;
        bench.host().Settings()->showduration = 1;
        const double passThrough =
            MedianOfRounds([&] { return bench.Render(std::vector<int32_t>(count, 100), &failures); });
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
        const auto drawTime = [&] {
            const double drawStart = Now();
            for (int i = 0; i < count; ++i) {
                failures += DrawCaptionOnFrame(bench.host().Record(), kDefaultCaption) != 0;
            }
            return (Now() - drawStart) * 1e6 / count;
        };
        const double draw = MedianOfRounds(drawTime);
        printf("%-42s %12.1f %10.2f\n", "caption compositing alone", draw, draw / copy);
        // Where the compositing goes: the same caption without its outline, without
        // its shadow, and without both (the glyphs' fill alone).
        FilterSettings& settings = *bench.host().Settings();
        const struct {
            const char* name;
            int32_t outline;
            int32_t shadow;
        } looks[] = {{"  without the outline", 0, 1}, {"  without the shadow", 1, 0}, {"  the fill alone", 0, 0}};
        for (const auto& look : looks) {
            settings.drawoutline = look.outline;
            settings.drawshadow = look.shadow;
            const double part = MedianOfRounds(drawTime);
            printf("%-42s %12.1f %10.2f\n", look.name, part, part / copy);
        }
        PluginDetach(false);
    }
    // The three files take turns within each round, so that a slow second falls on
    // all of them alike. The plug-in keeps what it learnt of the file it read last
    // (its DV type, an idx1 index), as for an editor rendering one clip after
    // another: each turn starts with one frame that is not timed.
    TempFile paths[3];
    BenchHost benches[3];
    std::vector<int32_t> frameLists[3];
    for (size_t i = 0; i < 3; ++i) {
        if (!WriteSparseDvFile(paths[i].path(), *files[i].kind, files[i].frames, &layout)) return 2;
        if (!benches[i].Start(paths[i].path())) return 2;
        frameLists[i] = SparseFrames(count, files[i].frames);
    }
    std::vector<double> rounds[3];
    for (int round = 0; round < kRounds; ++round) {
        for (size_t i = 0; i < 3; ++i) {
            benches[i].Render({frameLists[i].front()}, &failures);
            rounds[i].push_back(benches[i].Render(frameLists[i], &failures));
        }
    }
    double executeTimes[3] = {};
    for (size_t i = 0; i < 3; ++i) {
        executeTimes[i] = Median(rounds[i]);
        printf("%-42s %12.1f %10.2f\n", files[i].name, executeTimes[i], executeTimes[i] / copy);
    }
    // What a long file costs per frame against a short one.
    printf("%-42s %23.2f\n", "1 h idx1-only against 10 s (x)", executeTimes[2] / executeTimes[0]);
    printf("%-42s %23.2f\n", "1 h OpenDML against 10 s (x)", executeTimes[1] / executeTimes[0]);
    if (failures != 0) fprintf(stderr, "%d calls failed\n", failures);
    return failures == 0 ? 0 : 1;
}
