// Measures what the host waits for per rendered 720 x 576 frame: the plain copy
// past the caption's duration, and the execute path with the default caption on a
// ten-second DV file and on sparse one-hour files (OpenDML and idx1-only). The
// plug-in DLL is driven through xFilter by the host simulator, as an editor drives it.
// The compositing is also timed without the outline, the shadow, or both. Each
// figure is given in wall time, the median of seven rounds, and in the process's
// CPU time, the mean over them (the process clock ticks in steps of 10 ms or
// more, too coarse for one round): on a machine that other work shares, the
// wall time grows with the load while the CPU time holds.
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

// User and kernel time of this process, in seconds.
double CpuNow() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0.0;
    const auto ticks = [](const FILETIME& t) {
        return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
    };
    return (ticks(kernel) + ticks(user)) * 1e-7;
}

// Microseconds per frame, of wall time and of CPU time.
struct PerFrame {
    double wall;
    double cpu;
};

// Times a stretch of frames from its construction.
class FrameTimer {
public:
    FrameTimer() : wall_(Now()), cpu_(CpuNow()) {}

    PerFrame PerFrameOf(size_t frames) const {
        const double n = static_cast<double>(frames);
        return {(Now() - wall_) * 1e6 / n, (CpuNow() - cpu_) * 1e6 / n};
    }

private:
    double wall_;
    double cpu_;
};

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
        return host_.Call(kSelectorSetup) == 0 && host_.Settings() != nullptr;
    }

    HostSim& host() { return host_; }

    // Time per xFilter call over the given clip frames.
    PerFrame Render(const std::vector<int32_t>& frames, int* failures) {
        const FrameTimer timer;
        for (int32_t frame : frames) {
            host_.Host().frameTime = frame;
            if (host_.Call(kSelectorExecute) != 0) ++*failures;
        }
        return timer.PerFrameOf(frames.size());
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

// The median wall time and the mean CPU time over rounds of as many frames each.
PerFrame OverRounds(const std::vector<PerFrame>& rounds) {
    std::vector<double> wall;
    double cpu = 0.0;
    for (const PerFrame& round : rounds) {
        wall.push_back(round.wall);
        cpu += round.cpu;
    }
    return {Median(wall), cpu / static_cast<double>(rounds.size())};
}

template <typename Measure>
PerFrame MeasureRounds(Measure measure) {
    std::vector<PerFrame> rounds;
    for (int i = 0; i < kRounds; ++i) rounds.push_back(measure());
    return OverRounds(rounds);
}

// One line: the figure, and against the copy in wall time and in CPU time.
void PrintRow(const char* name, const PerFrame& time, const PerFrame& copy) {
    printf("%-42s %12.1f %10.2f %12.1f %10.2f\n", name, time.wall, time.wall / copy.wall, time.cpu,
           time.cpu / copy.cpu);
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
    printf("%-42s %12s %10s %12s %10s\n", "720 x 576 frame", "us / frame", "x copy", "CPU us", "CPU x copy");

    // The plain copy alone, then through xFilter once the caption's time is over.
    // Both are cheap: ten times the frames, so that their CPU time spans many ticks.
    const int cheapCount = count * 10;
    HostSim bare;
    bare.SetFrames(bare.NewFrame(kWidth, kHeight), bare.NewFrame(kWidth, kHeight));
    const PerFrame copy = MeasureRounds([&] {
        const FrameTimer timer;
        for (int i = 0; i < cheapCount; ++i) PassThroughCopy(bare.Record());
        return timer.PerFrameOf(cheapCount);
    });
    PrintRow("pass-through copy", copy, copy);

    TempFile tenSeconds;
    DvAviLayout layout;
    if (!WriteSparseDvFile(tenSeconds.path(), kOpenDmlType2, kTenSecondFrames, &layout)) return 2;
    {
        BenchHost bench;
        if (!bench.Start(tenSeconds.path())) return 2;
        bench.host().Settings()->showduration = 1;
        const PerFrame passThrough =
            MeasureRounds([&] { return bench.Render(std::vector<int32_t>(cheapCount, 100), &failures); });
        PrintRow("xFilter past showduration (copy)", passThrough, copy);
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
            const FrameTimer timer;
            for (int i = 0; i < count; ++i) {
                failures += DrawCaptionOnFrame(bench.host().Record(), kDefaultCaption) != 0;
            }
            return timer.PerFrameOf(count);
        };
        PrintRow("caption compositing alone", MeasureRounds(drawTime), copy);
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
            PrintRow(look.name, MeasureRounds(drawTime), copy);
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
    std::vector<PerFrame> rounds[3];
    for (int round = 0; round < kRounds; ++round) {
        for (size_t i = 0; i < 3; ++i) {
            benches[i].Render({frameLists[i].front()}, &failures);
            rounds[i].push_back(benches[i].Render(frameLists[i], &failures));
        }
    }
    PerFrame executeTimes[3] = {};
    for (size_t i = 0; i < 3; ++i) {
        executeTimes[i] = OverRounds(rounds[i]);
        PrintRow(files[i].name, executeTimes[i], copy);
    }
    // What a long file costs per frame against a short one.
    const auto against = [&](const char* name, const PerFrame& other) {
        printf("%-42s %23.2f %23.2f\n", name, other.wall / executeTimes[0].wall, other.cpu / executeTimes[0].cpu);
    };
    against("1 h idx1-only against 10 s (x)", executeTimes[2]);
    against("1 h OpenDML against 10 s (x)", executeTimes[1]);
    if (failures != 0) fprintf(stderr, "%d calls failed\n", failures);
    return failures == 0 ? 0 : 1;
}
