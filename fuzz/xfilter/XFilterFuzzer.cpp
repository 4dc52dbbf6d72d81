// The plug-in DLL through xFilter as a host drives it, on random hosts: settings
// blocks, host records and project settings, timeline trees with cycles, shared
// children and deep chains, frame geometry, DV files good and damaged. Each case
// is a byte string that decides every value, so a finding is kept as a file and
// replays exactly. After every call: it returned within the time bound, every
// block the host handed out has its guard bytes, the padding of the destination
// rows and the whole source frame are untouched, and every segment, suite and
// pointer taken was given back. The loop and its options are CaseDriver's.
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/cases/CaseDriver.h"
#include "plugin/host/ClipLocator.h"
#include "plugin/shared/FilterSettings.h"
#include "tests/support/DvAviWriter.h"
#include "tests/support/MessageBoxWatcher.h"
#include "tools/hostsim/HostSim.h"

namespace {

constexpr size_t kCaseBytes = 4096;
// A call that takes longer is a finding (drawing a frame takes milliseconds; the
// bound leaves room for a machine busy with other work).
constexpr double kCallTimeBoundSeconds = 5.0;
// Call fills the row padding with this value before entering the plug-in and looks for any other
// value afterwards.
constexpr uint8_t kPaddingByte = 0xA5;
constexpr int16_t kSelectorExecute = 0;
// Run makes this call once per case, ahead of all others, because the settings block it mutates
// comes from there.
constexpr int16_t kSelectorSetup = 1;

// DV files the timeline's media nodes and the blocks' paths name.
std::vector<std::string> WriteDvFixtures(const std::string& folder) {
    struct Fixture {
        const char* name;
        bool pal;
        DvAviOptions options;
    };
    std::vector<Fixture> fixtures(6);
    fixtures[0] = {"pal-idx1.avi", true, {}};
    fixtures[1] = {"ntsc-type1.avi", false, {}};
    fixtures[1].options.dvtype = 1;
    fixtures[2] = {"pal-opendml.avi", true, {}};
    fixtures[2].options.openDml = true;
    fixtures[2].options.legacyIndex = false;
    fixtures[2].options.partFrames = {2, 2};
    fixtures[3] = {"pal-idx1-absolute.avi", true, {}};
    fixtures[3].options.absoluteLegacyOffsets = true;
    fixtures[4] = {"mjpeg.avi", true, {}};
    fixtures[4].options.streams = {{"vids", "mjpg", true, "MJPG"}};
    fixtures[5] = {"ntsc-no-recording.avi", false, {}};
    std::vector<std::string> paths;
    for (const Fixture& fixture : fixtures) {
        std::vector<DvFrameBuilder> frames;
        frames.push_back(DvFrameBuilder(fixture.pal).SetRecording(2002, 5, 7, 9, 3, 7).SetTimecode(0, 10, 20, 30, 12));
        frames.push_back(DvFrameBuilder(fixture.pal).SetRecording(2004, 2, 29, 23, 59, 59).SetTimecode(2, 1, 2, 3, 4));
        // This fixture is recognized by its name: its frames are replaced by a single one with
        // neither recording date nor timecode. Renaming it in the table alone would give it dated
        // frames.
        if (std::strcmp(fixture.name, "ntsc-no-recording.avi") == 0) frames = {DvFrameBuilder(false)};
        const std::string path = folder + "\\" + fixture.name;
        DvAviLayout layout;
        // A file that could not be written is left out of the list and the run goes on without it.
        if (WriteDvAvi(path.c_str(), fixture.options, frames, 4, &layout)) paths.push_back(path);
    }
    // A path with no file and an empty path are always added, so the list is never empty and
    // MediaPath has something to choose from.
    paths.push_back(folder + "\\missing.avi");
    paths.push_back("");
    return paths;
}

// A text of the field's whole size without a terminator, or a short one.
void FillName(CaseBytes& in, char* field, size_t size) {
    // Neither branch writes a terminator; after a short text the field's earlier contents follow.
    // The short branch does not look at size, so the field must have room for 23 characters.
    const size_t length = in.Chance(20) ? size : in.Below(24);
    // Values run from 1 to 255, so no zero ends the text early.
    for (size_t i = 0; i < length; ++i) field[i] = static_cast<char>(1 + in.Below(255));
}

// The pointer belongs to the string in the list, so the list must stay unchanged while a host may
// use it. In main it outlives all cases.
const char* MediaPath(CaseBytes& in, const std::vector<std::string>& paths) {
    return paths[in.Below(static_cast<uint32_t>(paths.size()))].c_str();
}

// A random forest over a few nodes, linked at random so that cycles and shared
// children arise, sometimes with a long chain of effects in front.
TimelineNode* BuildTree(CaseBytes& in, HostSim& host, const std::vector<std::string>& paths, int64_t ticks) {
    // Nodes are created first and linked in a second pass, so a link can lead to any node, itself
    // and earlier ones included. Linking during creation would reach earlier nodes alone and could
    // form no cycle.
    std::vector<TimelineNode*> nodes;
    const uint32_t count = 1 + in.Below(10);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t kind = in.Below(5);
        // Usually a whole number of frames from 0 to 499 in ticks, otherwise any 64-bit value.
        const int64_t start = in.Chance(70) ? static_cast<int64_t>(in.Below(500)) * ticks : in.Take<int64_t>();
        switch (kind) {
            case kNodeMedia: {
                TimelineNode* media = host.AddMedia(MediaPath(in, paths), in.Chance(70) ? 0 : in.Take<int64_t>(),
                                                    in.Chance(70) ? start : in.Take<int64_t>());
                if (in.Chance(10)) FillName(in, media->media.name, sizeof media->media.name);
                nodes.push_back(media);
                break;
            }
            case kNodeEffect: {
                // Reads the instance id from the host record, so Run has to fill the record before
                // it builds the timeline. Most effects carry that id and the plug-in's match name;
                // the rest have a foreign id, a foreign name or both.
                const int32_t instance = in.Chance(70) ? host.Host().instanceId : in.Take<int32_t>();
                TimelineNode* effect =
                    host.AddEffect(in.Chance(70) ? kEffectMatchName : "PR.Other", instance, start, nullptr);
                if (in.Chance(10)) FillName(in, effect->effect.name, sizeof effect->effect.name);
                nodes.push_back(effect);
                break;
            }
            case kNodeBranch:
                nodes.push_back(host.AddBranch(nullptr, nullptr));
                break;
            case kNodePair:
                nodes.push_back(host.AddPair(nullptr, nullptr));
                break;
            default:
                // A draw that fits no case above makes a node with a random kind number, mostly
                // one that the code under test does not know.
                nodes.push_back(host.AddNodeOfKind(in.Take<int32_t>()));
                break;
        }
    }
    auto pick = [&]() -> TimelineNode* {
        // One choice more than there are nodes stands for an empty link: with three nodes, 0 to 2
        // pick a node and 3 gives null.
        const uint32_t choice = in.Below(static_cast<uint32_t>(nodes.size()) + 1);
        return choice == nodes.size() ? nullptr : nodes[choice];
    };
    // Links are set according to the node's kind, since each kind keeps its children in its own
    // member. Other kinds get no children.
    for (TimelineNode* node : nodes) {
        if (node->kind == kNodeEffect) node->effect.child = pick();
        if (node->kind == kNodeBranch) {
            node->branch.first = pick();
            node->branch.second = pick();
        }
        if (node->kind == kNodePair) {
            node->pair.first = pick();
            node->pair.second = pick();
        }
    }
    // The root may be null or any node, so some of the nodes may not be reachable from it.
    TimelineNode* root = pick();
    if (in.Chance(10)) {
        // A deep chain: a tree far deeper than any editor builds.
        const uint32_t depth = 100 + in.Below(5000);
        for (uint32_t i = 0; i < depth; ++i) {
            // Each step wraps the tree built so far, 100 to 5099 levels in all. A pair with the
            // same child on both sides doubles the paths below it: ten such levels make 1024 ways
            // to the bottom, so a walk that does not remember visited nodes grows exponentially
            // and runs into the time bound.
            root = in.Chance(50) ? host.AddEffect("PR.Other", 0, 0, root) : host.AddPair(root, in.Chance(10) ? root : nullptr);
        }
    }
    return root;
}

void BuildTimeline(CaseBytes& in, HostSim& host, const std::vector<std::string>& paths, int64_t ticks) {
    if (in.Chance(40)) {
        host.PlaceClip(MediaPath(in, paths), static_cast<int32_t>(in.Below(200)));
        // Otherwise the random segments below are added to the placed clip.
        if (in.Chance(70)) return;
    }
    // From 0 to 4 segments; 0 with no placed clip leaves the timeline empty.
    const uint32_t segments = in.Below(5);
    for (uint32_t i = 0; i < segments; ++i) {
        const int32_t start = in.Chance(70) ? static_cast<int32_t>(in.Below(400)) : in.Take<int32_t>();
        const int32_t length = in.Chance(70) ? static_cast<int32_t>(1 + in.Below(400)) : in.Take<int32_t>();
        // Mostly the tick of the segment's last frame: start 100 and length 50 give frame 149.
        const int64_t tickPosition = in.Chance(60) ? (static_cast<int64_t>(start) + length - 1) * ticks : in.Take<int64_t>();
        // The end is added up unsigned, because start and length may be any 32-bit values and
        // signed overflow is undefined. A start of 2147483647 with length 1 wraps to a negative
        // end.
        host.AddSegment(start, static_cast<int32_t>(static_cast<uint32_t>(start) + static_cast<uint32_t>(length)),
                        tickPosition, BuildTree(in, host, paths, ticks));
    }
}

// Changes the block createSettings made: a few fields, many bytes, or all of it.
void MutateSettings(CaseBytes& in, FilterSettings* settings, const std::vector<std::string>& paths) {
    uint8_t* bytes = reinterpret_cast<uint8_t*>(settings);
    switch (in.Below(4)) {
        // The block stays as the setup call left it.
        case 0:
            break;
        case 1: {
            const uint32_t changes = 1 + in.Below(8);
            for (uint32_t i = 0; i < changes; ++i) bytes[in.Below(kFilterSettingsSize)] = in.Take<uint8_t>();
            break;
        }
        case 2: {
            // Byte offsets into the settings block, each overwritten with four random bytes. They
            // are tied to the layout of FilterSettings: when a field moves, the list must follow,
            // and no offset may lie closer than four bytes to the block's end.
            static const uint32_t kFieldOffsets[] = {302, 370, 378, 386, 390, 402, 418, 422, 426, 430,
                                                     434, 438, 446, 478, 482, 486, 490, 494, 278, 282};
            const uint32_t changes = 1 + in.Below(6);
            for (uint32_t i = 0; i < changes; ++i) {
                const uint32_t at = in.Pick(kFieldOffsets);
                const uint32_t value = in.Take<uint32_t>();
                // Copied bytewise, since offsets such as 302 are not multiples of four.
                std::memcpy(bytes + at, &value, sizeof value);
            }
            break;
        }
        default:
            for (size_t i = 0; i < kFilterSettingsSize; ++i) bytes[i] = in.Take<uint8_t>();
            break;
    }
    // These come after the random bytes so that they survive them: even a fully random block often
    // names a fixture and has a mode from 0 to 2. lstrcpynA cuts the path to the field and
    // terminates it.
    if (in.Chance(30)) lstrcpynA(settings->location.sourcepath, MediaPath(in, paths), MAX_PATH);
    if (in.Chance(30)) settings->sourceisdv = in.Below(2);
    if (in.Chance(30)) settings->mode = static_cast<int32_t>(in.Below(3));
}

// Summed over all cases, since main hands the same object to the one CaseRun and prints it through
// the figures callback.
struct Totals {
    uint64_t calls = 0;
    uint64_t drawn = 0;  // execute calls whose destination differs from the source
    double slowest = 0;
};

// One object runs all cases. Run sets the geometry, the frame handles and the source copy anew
// each time, while the host lives for a single case, so nothing but the totals carries over. The
// path list and the totals are held by reference and must outlive it.
class CaseRun {
public:
    CaseRun(XFilterFn entry, const std::vector<std::string>& paths, Totals& totals)
        : entry_(entry), paths_(paths), totals_(totals) {}

    // Empty when every call held every rule; otherwise what broke.
    std::string Run(const std::vector<uint8_t>& bytes) {
        // Values are drawn from the bytes in program order. Adding, removing or moving a draw
        // changes the meaning of all later bytes, so case files kept from before would replay as
        // something else.
        CaseBytes in(bytes);
        HostSim host;
        host.UseEntry(entry_);
        // Repeated entries are weights: version 8 comes up in four picks of seven. The same holds
        // for the zeros in the field flags below.
        static const int32_t kVersions[] = {8, 8, 8, 8, 7, 6, 9};
        host.SetInterfaceVersion(in.Chance(95) ? in.Pick(kVersions) : in.Take<int32_t>());

        struct Rate {
            uint32_t scale;
            int32_t sampleSize;
        };
        // The last entry is a project without a rate; its scale of 0 is caught where the ticks per
        // frame are computed.
        static const Rate kRates[] = {{25, 1}, {30000, 1001}, {2997, 100}, {30, 1}, {24, 1}, {50, 1}, {0, 0}};
        const Rate rate = in.Chance(90) ? in.Pick(kRates) : Rate{in.Take<uint32_t>(), in.Take<int32_t>()};
        // The less common branch reaches from -50 to 1049, so zero and negative sizes occur as
        // well.
        width_ = in.Chance(80) ? static_cast<int32_t>(1 + in.Below(400)) : static_cast<int32_t>(in.Below(1100)) - 50;
        height_ = in.Chance(80) ? static_cast<int32_t>(1 + in.Below(300)) : static_cast<int32_t>(in.Below(700)) - 50;
        // A width of zero or less still gets a row of one pixel, which keeps the stride positive.
        const int32_t wanted = width_ > 0 ? width_ * 4 : 4;
        // Rows of 32-bit pixels: any stride the host likes, in whole pixels.
        rowBytes_ = in.Chance(60) ? wanted : (in.Chance(70) ? wanted + 4 * static_cast<int32_t>(in.Below(40))
                                                            : 4 * static_cast<int32_t>(1 + in.Below(1100)));
        // The project size normally equals the frame size, but may be unrelated to it.
        host.SetProject(in.Chance(90) ? width_ : in.Take<int32_t>(), in.Chance(90) ? height_ : in.Take<int32_t>(),
                        rate.scale, rate.sampleSize);
        if (in.Chance(10)) host.SetTicksForClass(static_cast<int32_t>(in.Below(6)), in.Take<int64_t>());
        host.SetTimeSuiteAvailable(in.Chance(95));
        HostRecord& record = host.Host();
        record.instanceId = in.Chance(80) ? static_cast<int32_t>(in.Below(4)) : in.Take<int32_t>();
        record.spanLength = in.Chance(95) ? 1 + static_cast<int32_t>(in.Below(1000)) : in.Take<int32_t>();
        record.startValue = in.Chance(80) ? static_cast<int32_t>(in.Below(5000)) : in.Take<int32_t>();
        record.startDivisor = in.Chance(80) ? 1 + static_cast<int32_t>(in.Below(4)) : in.Take<int32_t>();
        static const uint16_t kFieldFlags[] = {0, 0, 0, kFieldUpper, kFieldLower, kFieldLower | kFieldOrderSwap};
        record.fieldFlags = in.Chance(90) ? in.Pick(kFieldFlags) : in.Take<uint16_t>();

        source_ = host.NewFrame(width_, height_, rowBytes_);
        destination_ = host.NewFrame(width_, height_, rowBytes_);
        // A negative height must count as no rows; converted to size_t it would become enormous.
        frameBytes_ = static_cast<size_t>(rowBytes_) * static_cast<size_t>(height_ > 0 ? height_ : 0);
        uint8_t* pixels = host.Pixels(source_);
        // Neighbouring bytes differ, and the pattern repeats after 256 bytes.
        for (size_t i = 0; i < frameBytes_; ++i) pixels[i] = static_cast<uint8_t>(i * 7 + 3);
        // Taken once before the first call, so each later check compares with the untouched
        // picture.
        sourceCopy_.assign(pixels, pixels + frameBytes_);
        host.SetFrames(source_, destination_);

        // Ticks per frame: at 25/1 a twenty-fifth of the ticks in a second. Multiplying first
        // keeps the precision for rates such as 30000/1001. Without a rate it is 0.
        const int64_t ticks = rate.scale != 0 ? kHostTicksPerSecond * rate.sampleSize / static_cast<int64_t>(rate.scale) : 0;
        BuildTimeline(in, host, paths_, ticks);
        host.SetMoveBlocksOnCalls(in.Chance(20));

        // Setup has to come first, because the settings changed next are the ones it leaves
        // behind. If there is no block, the calls below run without one.
        std::string fault = Call(host, kSelectorSetup);
        if (!fault.empty()) return fault;
        if (FilterSettings* settings = host.Settings()) MutateSettings(in, settings, paths_);
        // Switched on after setup, so that the failures concern the later calls alone.
        host.FailPointerAllocations(in.Chance(5));

        const uint32_t calls = 1 + in.Below(4);
        // One to four calls share the host, the timeline and the settings, so state kept between
        // calls is tested too. The first fault ends the case.
        for (uint32_t i = 0; i < calls && fault.empty(); ++i) {
            record.frameTime = in.Chance(80) ? static_cast<int32_t>(in.Below(600)) : in.Take<int32_t>();
            if (in.Chance(10)) {
                static const int16_t kOthers[] = {4, 6, 8, 2, 3, 5, 7, -1, 9, 1000};
                record.pixelFormatIndex = static_cast<int32_t>(in.Below(3));
                fault = Call(host, in.Pick(kOthers));
            } else {
                fault = Call(host, kSelectorExecute);
            }
        }
        return fault;
    }

private:
    std::string Call(HostSim& host, int16_t selector) {
        uint8_t* destination = host.Pixels(destination_);
        const size_t usedBytes = static_cast<size_t>(width_ > 0 ? width_ : 0) * 4;
        // With a stride shorter than the row there is no padding; the unsigned subtraction would
        // wrap to a huge count.
        const size_t paddingBytes = static_cast<size_t>(rowBytes_) > usedBytes ? rowBytes_ - usedBytes : 0;
        for (int32_t row = 0; row < height_; ++row) {
            std::memset(destination + static_cast<size_t>(row) * rowBytes_ + usedBytes, kPaddingByte, paddingBytes);
        }
        // A copy, because the counters go on changing during the call; the reference taken
        // afterwards shows the new values.
        const HostSimCounters before = host.Counters();

        const auto start = std::chrono::steady_clock::now();
        host.Call(selector);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++totals_.calls;
        if (seconds > totals_.slowest) totals_.slowest = seconds;

        // Later checks overwrite the text of earlier ones, so a slow call that also leaks is
        // reported as a leak. The time is measured after the return: a slow call is reported, not
        // interrupted.
        char fault[160] = "";
        const HostSimCounters& after = host.Counters();
        if (seconds > kCallTimeBoundSeconds) snprintf(fault, sizeof fault, "selector %d took %.2f s", selector, seconds);
        if (!host.GuardsIntact()) snprintf(fault, sizeof fault, "selector %d wrote outside a host block", selector);
        // Skipped when a fault is already noted, and it stops at the first damaged row.
        for (int32_t row = 0; row < height_ && fault[0] == 0; ++row) {
            const uint8_t* padding = destination + static_cast<size_t>(row) * rowBytes_ + usedBytes;
            for (size_t i = 0; i < paddingBytes; ++i) {
                if (padding[i] != kPaddingByte) {
                    snprintf(fault, sizeof fault, "selector %d wrote the padding of row %d", selector, row);
                    break;
                }
            }
        }
        if (std::memcmp(host.Pixels(source_), sourceCopy_.data(), frameBytes_) != 0) {
            snprintf(fault, sizeof fault, "selector %d changed the source frame", selector);
        }
        // Each call must balance by itself, so the differences since its start are compared. The
        // counts of unknown releases are tested against zero, as the host is new for each case and
        // a single one is a fault.
        if (after.segmentsHandedOut - before.segmentsHandedOut != after.segmentsReleased - before.segmentsReleased ||
            after.unknownSegmentReleases != 0 || after.unknownPointerFrees != 0 ||
            after.pointerAllocations - before.pointerAllocations != after.pointerFrees - before.pointerFrees ||
            after.suiteAcquisitions - before.suiteAcquisitions != after.suiteReleases - before.suiteReleases) {
            snprintf(fault, sizeof fault, "selector %d did not give back what it took from the host", selector);
        }
        if (selector == kSelectorExecute && std::memcmp(destination, host.Pixels(source_), frameBytes_) != 0) {
            ++totals_.drawn;
        }
        return fault;
    }

    XFilterFn entry_;
    const std::vector<std::string>& paths_;
    Totals& totals_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t rowBytes_ = 0;
    size_t frameBytes_ = 0;
    FrameBufferHandle source_ = nullptr;
    FrameBufferHandle destination_ = nullptr;
    std::vector<uint8_t> sourceCopy_;
};

}  // namespace

int main(int argc, char** argv) {
    HMODULE plugin = LoadLibraryA("fl-Kronex.prm");
    // If loading fails the entry stays null as well, so one test covers a missing module and a
    // missing export.
    XFilterFn entry = plugin ? reinterpret_cast<XFilterFn>(reinterpret_cast<void*>(GetProcAddress(plugin, "xFilter")))
                             : nullptr;
    if (!entry) {
        std::fprintf(stderr, "xfilter_fuzzer: cannot load fl-Kronex.prm\n");
        return 2;
    }
    const CaseFolder fixtures("xfilter");
    // The files are written once and shared by all cases.
    const std::vector<std::string> paths = WriteDvFixtures(fixtures.Path());
    MessageBoxWatcher boxes;  // hosts above interface 8 get a warning box

    Totals totals;
    CaseRun run(entry, paths, totals);
    // The callbacks hold the run and the totals by reference; both are locals of main and live
    // until RunCases has returned.
    CaseTarget target{"xfilter_fuzzer", kCaseBytes, [&](const std::vector<uint8_t>& bytes) { return run.Run(bytes); },
                      [&](double seconds) {
                          char figures[160];
                          std::snprintf(figures, sizeof figures,
                                        "%llu xFilter calls (%.0f calls/s), %llu frames drawn, slowest call %.3f s",
                                        static_cast<unsigned long long>(totals.calls),
                                        seconds > 0 ? totals.calls / seconds : 0.0,
                                        static_cast<unsigned long long>(totals.drawn), totals.slowest);
                          return std::string(figures);
                      }};
    return RunCases(argc, argv, target);
}
