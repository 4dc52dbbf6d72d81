/*
 * Runs the clip locator against a simulated host. Each fixture test puts segments on a timeline,
 * hangs a tree of effect, media, branch or pair nodes below them, calls the locator, and then
 * reads the location record, the settings or the host's counters. The locator first probes the
 * place remembered in the location record, then scans forward segment by segment, walking each
 * tree for this effect instance and the media below it. The module-wide host version and code page
 * steer how names are converted, so the fixture sets them before every test.
 */
#include "plugin/host/ClipLocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plugin/shared/ModuleState.h"
#include "tests/support/DvAviWriter.h"
#include "tests/support/TempFile.h"
#include "tools/hostsim/HostSim.h"

namespace {

// Ticks in one frame at 25 frames per second. Tests that set no project rate rely on the simulated
// host starting at this rate, so n * kTicks25 stands for frame n.
constexpr int64_t kTicks25 = kHostTicksPerSecond / 25;
// The id the locator must match; kInstance + 1 serves as a different instance of the same effect.
constexpr int32_t kInstance = 7;

class ClipLocatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostVersion = 8;
        codePage = 1252;
        host.Host().instanceId = kInstance;
        std::memset(&location, 0, sizeof(location));
        std::memset(&settings, 0, sizeof(settings));
        // The host hands out settings through a pointer to a pointer, so the locator's writes to
        // sourceisdv land in this fixture's settings.
        settingsPointer = reinterpret_cast<char*>(&settings);
        host.Host().settingsHandle = &settingsPointer;
    }

    // Runs after every fixture test, so lookups that fail or give up half way are held to the same
    // balance as those that succeed.
    void TearDown() override {
        // Every segment handed out is released exactly once.
        EXPECT_EQ(host.Counters().segmentsReleased, host.Counters().segmentsHandedOut);
        EXPECT_EQ(host.Counters().unknownSegmentReleases, 0);
    }

    // Builds an effect node that the locator should accept. Its start ticks, divided by the ticks
    // per frame, become clipstart.
    TimelineNode* ThisEffect(TimelineNode* child, int64_t startTicks = 0) {
        return host.AddEffect(kEffectMatchName, kInstance, startTicks, child);
    }

    // The location is input as well as output: the clipstart it holds on entry decides where the
    // first probe goes.
    int32_t Locate() { return locateClip(host.Record(), &location); }

    HostSim host;
    SourceLocation location;
    FilterSettings settings;
    char* settingsPointer;
};

// The rate is scale / sampleSize. 2997/100 and 30000/1001 both count as 29.97 and share class 4,
// while 29.985, half way between 29.97 and 30, belongs to no class. A zero or negative sampleSize
// must also give -1, without a division by zero.
TEST(FrameRateClass, ClassifiesTheThreeHostRates) {
    const struct {
        uint32_t scale;
        int32_t sampleSize;
        int32_t rateClass;
    } cases[] = {
        {25, 1, 3}, {2997, 100, 4}, {30000, 1001, 4}, {30, 1, 5},
        {24, 1, -1}, {50, 1, -1}, {29985, 1000, -1}, {25, 0, -1}, {0xFFFFFFFF, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << "/" << c.sampleSize);
        HostTimeBase timeBase{};
        timeBase.scale = c.scale;
        timeBase.sampleSize = c.sampleSize;
        EXPECT_EQ(frameRateClass(&timeBase), c.rateClass);
    }
}

TEST_F(ClipLocatorTest, TicksAreFetchedOncePerRateClass) {
    host.SetProject(720, 480, 30, 1);
    EXPECT_EQ(ticksPerFrame(host.Record()), kHostTicksPerSecond / 30);
    const int acquisitions = host.Counters().suiteAcquisitions;
    host.SetProject(720, 576, 25, 1);
    EXPECT_EQ(ticksPerFrame(host.Record()), kTicks25);
    EXPECT_EQ(ticksPerFrame(host.Record()), kTicks25);
    // Two calls at the new rate cost one acquisition, so the second is answered from the value
    // already fetched.
    EXPECT_EQ(host.Counters().suiteAcquisitions, acquisitions + 1);
    EXPECT_EQ(host.Counters().suiteReleases, host.Counters().suiteAcquisitions);
}

TEST_F(ClipLocatorTest, NoTimeSuiteMeansNoLocation) {
    host.SetProject(720, 480, 2997, 100);
    host.SetTimeSuiteAvailable(false);
    EXPECT_EQ(ticksPerFrame(host.Record()), 0);
    // This segment holds a matching effect with media, so the missing tick length alone makes the
    // lookup fail.
    host.AddSegment(0, 100, 0, ThisEffect(host.AddMedia("clip.avi", 0, 0)));
    EXPECT_EQ(Locate(), 0);
    EXPECT_STREQ(location.sourcepath, "");
}

TEST_F(ClipLocatorTest, FindsTheMediaBelowThisInstance) {
    // sourcestart = (ticksA - ticksB) / ticks per frame + clipstart; clipstart from the effect's start.
    TimelineNode* media = host.AddMedia("D:\\Tapes\\Tape 12.avi", 60 * kTicks25, 10 * kTicks25);
    host.AddSegment(0, 1000, 0, ThisEffect(media, 100 * kTicks25));
    ASSERT_EQ(Locate(), 1);
    EXPECT_STREQ(location.sourcepath, "D:\\Tapes\\Tape 12.avi");
    EXPECT_EQ(location.clipstart, 100);
    // (60 - 10) frames between the two media tick values, plus the clipstart of 100, gives 150.
    EXPECT_EQ(location.sourcestart, 150);
    EXPECT_EQ(settings.sourceisdv, 0);  // no such file
}

// Media counts only when it lies below this instance's effect, and where two media qualify, the
// path found shows which child is walked first.
TEST_F(ClipLocatorTest, WalkOrderAndMatching) {
    const struct {
        const char* name;
        int32_t expected;
        const char* path;
    } cases[] = {
        {"other instance only", 0, ""},
        {"other instance inside this one", 1, "inner.avi"},
        {"this instance without media", 0, ""},
        {"branch: child at 284 before 280", 1, "first.avi"},
        {"pair: child at 20 before 24", 1, "first.avi"},
        {"unknown kind ends the branch", 0, ""},
        {"media outside the effect", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostSim& h = host;
        // Both are cleared for every case, because a lookup that finds nothing is expected to show
        // an empty path and must not inherit the previous one.
        h.ClearTimeline();
        std::memset(&location, 0, sizeof(location));
        TimelineNode* root = nullptr;
        const std::string name = c.name;
        if (name == "other instance only") {
            root = h.AddEffect(kEffectMatchName, kInstance + 1, 0, h.AddMedia("other.avi", 0, 0));
        } else if (name == "other instance inside this one") {
            // Once this instance has been passed, another instance's effect further down does not
            // end the search.
            root = ThisEffect(h.AddEffect(kEffectMatchName, kInstance + 1, 0, h.AddMedia("inner.avi", 0, 0)));
        } else if (name == "this instance without media") {
            // The stray media is a sibling of the effect, not below it. Having visited the effect
            // must not make the rest of the branch count.
            root = h.AddBranch(ThisEffect(h.AddNodeOfKind(9)), h.AddMedia("stray.avi", 0, 0));
        } else if (name == "branch: child at 284 before 280") {
            root = ThisEffect(h.AddBranch(h.AddMedia("first.avi", 0, 0), h.AddMedia("second.avi", 0, 0)));
        } else if (name == "pair: child at 20 before 24") {
            root = ThisEffect(h.AddPair(h.AddMedia("first.avi", 0, 0), h.AddMedia("second.avi", 0, 0)));
        } else if (name == "unknown kind ends the branch") {
            TimelineNode* odd = h.AddNodeOfKind(4);
            root = ThisEffect(odd);
        } else {
            // The last case falls through to here, and so would a table name that matches none of
            // the comparisons above. Names in the table and in the chain must be changed together.
            root = h.AddPair(h.AddMedia("outside.avi", 0, 0), ThisEffect(nullptr));
        }
        h.AddSegment(0, 1000, 0, root);
        EXPECT_EQ(Locate(), c.expected);
        EXPECT_STREQ(location.sourcepath, c.path);
    }
}

TEST_F(ClipLocatorTest, MatchNameIsCaseSensitive) {
    // The instance id is the right one, so only the spelling of the match name can cause the
    // refusal.
    host.AddSegment(0, 1000, 0, host.AddEffect("pr.kronex", kInstance, 0, host.AddMedia("clip.avi", 0, 0)));
    EXPECT_EQ(Locate(), 0);
}

TEST_F(ClipLocatorTest, KnownPlaceNeedsNoScan) {
    // frameTime 40 within the clip, clip at timeline frame 500: the first probe asks for 540.
    host.Host().frameTime = 40;
    location.clipstart = 500;
    host.AddSegment(0, 500, 0, host.AddMedia("elsewhere.avi", 0, 0));
    host.AddSegment(500, 1000, 0, ThisEffect(host.AddMedia("clip.avi", 0, 0), 500 * kTicks25));
    ASSERT_EQ(Locate(), 1);
    // One segment handed out means that the probe at 40 + 500 = 540 hit at once. A scan would have
    // begun at frame 40 and met elsewhere.avi first.
    EXPECT_EQ(host.Counters().segmentsHandedOut, 1);
    EXPECT_EQ(location.clipstart, 500);
}

TEST_F(ClipLocatorTest, ScanStepsPastEachSegment) {
    // Nothing at the known place; the scan starts at frameTime and steps to each
    // segment's tick position / ticks per frame + 1.
    host.Host().frameTime = 0;
    location.clipstart = 100000;
    host.AddSegment(0, 1, 0, host.AddMedia("a.avi", 0, 0));
    host.AddSegment(1, 5, 4 * kTicks25, nullptr);
    host.AddSegment(5, 10, 9 * kTicks25, ThisEffect(host.AddMedia("found.avi", 0, 0), 5 * kTicks25));
    ASSERT_EQ(Locate(), 1);
    EXPECT_STREQ(location.sourcepath, "found.avi");
    EXPECT_EQ(location.clipstart, 5);
    // The probe at frame 100000 meets no segment. The scan then takes frame 0, steps to 0 + 1 = 1,
    // then to 4 + 1 = 5, where the clip is. The segment without a tree is simply stepped over.
    EXPECT_EQ(host.Counters().segmentsHandedOut, 3);
}

TEST_F(ClipLocatorTest, ScanStopsAfterOneHundredHours) {
    // At 25 frames per second the scan gives up when the next step reaches 9,000,000 frames.
    host.AddSegment(0, 9000000, (9000000 - 2) * kTicks25, host.AddMedia("a.avi", 0, 0));
    // The tick position makes the next step exactly 9,000,000, which is 100 hours * 3600 seconds *
    // 25 frames.
    host.AddSegment(8999999, 9000001, (9000000 - 1) * kTicks25, host.AddMedia("b.avi", 0, 0));
    // With frameTime 1 this puts the first probe at frame 0, apart from the scan, which starts at
    // frame 1.
    location.clipstart = -1;
    host.Host().frameTime = 1;
    EXPECT_EQ(Locate(), 0);
    // Probe at 0, scan at 1 (step 8,999,999), then 9,000,000: the limit.
    EXPECT_EQ(host.Counters().segmentsHandedOut, 3);
}

TEST_F(ClipLocatorTest, HostTreesThatNeverEndFailCleanly) {
    // A segment that never moves the scan forward, and a tree that contains itself.
    host.AddSegment(0, 1000000, 0, nullptr);
    // The segment's tick position is 0, so the next step is always frame 1. The scan must notice
    // that it no longer advances and stop.
    EXPECT_EQ(Locate(), 0);
    host.ClearTimeline();
    TimelineNode* loop = host.AddBranch(nullptr, nullptr);
    // The branch is its own first child, so following first children alone would never reach an
    // end.
    loop->branch.first = loop;
    host.AddSegment(0, 1000000, 5 * kTicks25, loop);
    EXPECT_EQ(Locate(), 0);
}

TEST_F(ClipLocatorTest, NodesWhoseChildrenBothLeadBackEndQuickly) {
    // Both children of every node lead back into the tree: without a bound on the
    // nodes visited, the walk would take about 2^512 steps.
    for (const int32_t kind : {kNodeBranch, kNodePair}) {
        SCOPED_TRACE(kind);
        host.ClearTimeline();
        TimelineNode* root = host.AddNodeOfKind(kind);
        TimelineNode* inner = host.AddNodeOfKind(kind);
        // Neither the name nor the instance matches, so no path through the tree can end the walk
        // early with a find.
        TimelineNode* effect = host.AddEffect("PR.Other", kInstance + 1, 0, root);
        auto link = [](TimelineNode* node, TimelineNode* first, TimelineNode* second) {
            if (node->kind == kNodeBranch) {
                node->branch.first = first;
                node->branch.second = second;
            } else {
                node->pair.first = first;
                node->pair.second = second;
            }
        };
        // The root leads to inner and to the effect, whose child is the root again; inner leads to
        // the root and to itself.
        link(root, inner, effect);
        link(inner, root, inner);
        host.AddSegment(0, 1000000, 5 * kTicks25, root);
        const DWORD start = GetTickCount();
        // The walk is called directly first, then through Locate, so both a single walk and a
        // whole lookup have to end in time.
        EXPECT_EQ(walkNode(nullptr, root, host.Record(), &location, 0), 0);
        EXPECT_EQ(Locate(), 0);
        EXPECT_LT(GetTickCount() - start, 5000u);
    }
}

TEST_F(ClipLocatorTest, NamesOfInterface8HostsAreUtf8) {
    // "C:\Видео\Кассета.avi" in UTF-8 becomes the code-page 1251 path.
    const char utf8[] =
        "C:\\\xD0\x92\xD0\xB8\xD0\xB4\xD0\xB5\xD0\xBE\\\xD0\x9A\xD0\xB0\xD1\x81\xD1\x81\xD0\xB5\xD1\x82\xD0\xB0.avi";
    const char cp1251[] = "C:\\\xC2\xE8\xE4\xE5\xEE\\\xCA\xE0\xF1\xF1\xE5\xF2\xE0.avi";
    host.AddSegment(0, 1000, 0, ThisEffect(host.AddMedia(utf8, 0, 0)));
    // The conversion uses the code page in force at the time of the lookup. Each two-byte Cyrillic
    // letter becomes one byte, such as D0 92 to C2.
    codePage = 1251;
    ASSERT_EQ(Locate(), 1);
    EXPECT_STREQ(location.sourcepath, cp1251);

    // The timeline stays as it was; only the version changes, and the same bytes must now arrive
    // unconverted.
    hostVersion = 7;  // older hosts pass ANSI names through
    ASSERT_EQ(Locate(), 1);
    EXPECT_STREQ(location.sourcepath, utf8);
}

TEST_F(ClipLocatorTest, LongNamesAreCutToThePathField) {
    // The longest name that fits a media node with its terminating null.
    const std::string longName(kMediaNameSize - 1, 'n');
    host.AddSegment(0, 1000, 0, ThisEffect(host.AddMedia(longName.c_str(), 0, 0)));
    for (int32_t version : {7, 8}) {
        SCOPED_TRACE(version);
        hostVersion = version;
        // Filling the field beforehand exposes a missing terminator, since the string would then
        // run on past the 259 characters allowed. The name is plain ASCII, so both versions must
        // cut it at the same place.
        std::memset(location.sourcepath, 'x', sizeof(location.sourcepath));
        ASSERT_EQ(Locate(), 1);
        EXPECT_EQ(std::string(location.sourcepath), longName.substr(0, MAX_PATH - 1));
    }
    // A name that is not UTF-8 leaves the path empty on an interface-8 host.
    host.ClearTimeline();
    // The loop above ended with hostVersion 8, which this case needs. The bytes FF and FE cannot
    // occur in UTF-8, so the conversion fails, yet the clip itself still counts as found.
    host.AddSegment(0, 1000, 0, ThisEffect(host.AddMedia("bad\xFF\xFE.avi", 0, 0)));
    ASSERT_EQ(Locate(), 1);
    EXPECT_STREQ(location.sourcepath, "");
}

TEST_F(ClipLocatorTest, SourceIsDvFollowsTheReaderProbe) {
    TempFile dv;
    DvAviLayout layout;
    ASSERT_TRUE(WriteDvAvi(dv.path(), DvAviOptions(), {DvFrameBuilder(true)}, 3, &layout));
    TempFile text(".txt");
    ASSERT_TRUE(WriteFileBytes(text.path(), std::vector<uint8_t>(64, 'x')));
    const struct {
        const char* path;
        int32_t sourceisdv;
    } cases[] = {{dv.path(), 1}, {text.path(), 0}, {"Z:\\no\\such.avi", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        host.ClearTimeline();
        host.AddSegment(0, 1000, 0, ThisEffect(host.AddMedia(c.path, 0, 0)));
        // Starts from the opposite value, so the check passes only if the locator really writes
        // the field, for 0 as well as for 1.
        settings.sourceisdv = 1 - c.sourceisdv;
        ASSERT_EQ(Locate(), 1);
        EXPECT_EQ(settings.sourceisdv, c.sourceisdv);
    }
}

// The verdict is kept between frames: a file written anew under the clip's name
// between two frames is judged anew.
TEST_F(ClipLocatorTest, SourceIsDvFollowsTheFileAsItChanges) {
    TempFile clip;
    std::vector<uint8_t> dvBytes;
    {
        // The DV file is made under another name and kept as bytes, so that it can be put back
        // under the clip's name at will.
        TempFile dv;
        DvAviLayout layout;
        ASSERT_TRUE(WriteDvAvi(dv.path(), DvAviOptions(), {DvFrameBuilder(true)}, 3, &layout));
        dvBytes = ReadFileBytes(dv.path());
        ASSERT_FALSE(dvBytes.empty());
    }
    std::vector<uint8_t> damaged = dvBytes;
    // Replaces the four-byte RIFF tag at the start and keeps the length, so the file's size cannot
    // give the change away.
    std::memcpy(damaged.data(), "JUNK", 4);
    const std::vector<uint8_t> text(64, 'x');
    // The timeline is built once; from here on only the file behind the path changes between
    // lookups.
    host.AddSegment(0, 1000, 0, ThisEffect(host.AddMedia(clip.path(), 0, 0)));
    const struct {
        const char* step;
        const std::vector<uint8_t>* contents;  // null: the file is deleted
        int32_t sourceisdv;
    } steps[] = {
        {"DV file", &dvBytes, 1},
        {"same file again", &dvBytes, 1},
        {"text under the same name", &text, 0},
        {"DV file back", &dvBytes, 1},
        {"file deleted", nullptr, 0},
        {"DV file once more", &dvBytes, 1},
        {"same size, no RIFF header", &damaged, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        if (step.contents) {
            // A rewrite within the file system's clock tick would keep the time.
            if (step.contents == &damaged) Sleep(50);
            // Rewriting the same bytes must leave the verdict at 1. The damaged copy follows a DV
            // file of equal size, so its write time has to differ for the change to be noticed.
            ASSERT_TRUE(WriteFileBytes(clip.path(), *step.contents));
        } else {
            DeleteFileA(clip.path());
        }
        settings.sourceisdv = 1 - step.sourceisdv;
        // The clip is found in every step, even with its file deleted; only the DV verdict depends
        // on the file.
        ASSERT_EQ(Locate(), 1);
        EXPECT_EQ(settings.sourceisdv, step.sourceisdv);
    }
}

}  // namespace
