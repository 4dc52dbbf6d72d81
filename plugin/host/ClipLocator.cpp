#include "plugin/host/ClipLocator.h"

#include <cstring>

#include "plugin/dv/DvAviReader.h"
#include "plugin/host/PluginModule.h"
#include "plugin/host/ProcessLock.h"

namespace {

constexpr const char* kTimeSuiteName = "Premiere Time Suite";
constexpr int32_t kTimeSuiteVersion = 1;
constexpr int32_t kScanLimitSeconds = 360000;  // 100 hours of timeline
// A tree from the host is walked no deeper than this, so a cycle cannot exhaust the stack,
constexpr int kMaxTreeDepth = 512;
// and visits no more nodes than this in one walk, so that nodes whose children lead
// back into the tree cannot make the walk take exponential time. Real timelines
// have a few hundred nodes under one segment.
constexpr int kMaxNodesPerWalk = 100000;

struct WalkBudget {
    int nodesLeft = kMaxNodesPerWalk;
};

int64_t cachedTicksPerFrame = 0;
int32_t cachedRateClass = kRateClassOther;

int32_t SampleSize(const HostRecord& host) { return host.timeBase ? host.timeBase->sampleSize : 0; }

// Host times wrap as the host's 32-bit arithmetic does instead of overflowing.
int32_t WrappedSum(int32_t a, int64_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint64_t>(b)); }

// Copies a timeline name into the location: as it stands for older hosts, from
// UTF-8 to the system code page on interface-8 hosts. A name that does not
// convert leaves an empty path; a long one is cut to the path field.
void CopyMediaName(const char* name, char (&sourcepath)[MAX_PATH]) {
    const size_t length = strnlen(name, kMediaNameSize);
    std::memset(sourcepath, 0, sizeof(sourcepath));
    if (hostVersion != 8) {
        std::memcpy(sourcepath, name, length < MAX_PATH - 1 ? length : MAX_PATH - 1);
        return;
    }
    wchar_t wide[kMediaNameSize + 1];
    const int wideLength =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, static_cast<int>(length), wide, kMediaNameSize);
    if (wideLength <= 0) return;
    // A name with characters the code page lacks would name another file.
    char converted[kMediaNameSize * 4];
    BOOL usedDefault = FALSE;
    const int convertedLength = WideCharToMultiByte(codePage, 0, wide, wideLength, converted, sizeof(converted),
                                                    nullptr, codePage == CP_UTF8 ? nullptr : &usedDefault);
    if (convertedLength <= 0 || usedDefault) return;
    std::memcpy(sourcepath, converted, convertedLength < MAX_PATH - 1 ? convertedLength : MAX_PATH - 1);
}

// The reader's verdict on the clip's file (its DV type, 0 for none), asked on
// every frame. The verdict on the file asked about last is kept with the file's
// size and times: while they stay the same, a frame costs one look at the file's
// attributes instead of opening and parsing it. A file that cannot be looked at
// is opened as before.
struct DvTypeVerdict {
    char path[MAX_PATH];
    WIN32_FILE_ATTRIBUTE_DATA attributes;
    int32_t dvtype;
};

CProcessLock verdictLock;
DvTypeVerdict lastVerdict = {};
bool hasLastVerdict = false;

bool SameFileState(const WIN32_FILE_ATTRIBUTE_DATA& a, const WIN32_FILE_ATTRIBUTE_DATA& b) {
    return a.nFileSizeHigh == b.nFileSizeHigh && a.nFileSizeLow == b.nFileSizeLow &&
           CompareFileTime(&a.ftCreationTime, &b.ftCreationTime) == 0 &&
           CompareFileTime(&a.ftLastWriteTime, &b.ftLastWriteTime) == 0 &&
           a.dwFileAttributes == b.dwFileAttributes;
}

int32_t DvTypeOf(const char* path) {
    WIN32_FILE_ATTRIBUTE_DATA attributes;
    const bool known = GetFileAttributesExA(path, GetFileExInfoStandard, &attributes) != 0;
    // Without the lock no verdict is kept and every frame opens the file.
    if (known && verdictLock.Enter()) {
        const bool same = hasLastVerdict && strcmp(lastVerdict.path, path) == 0 &&
                          SameFileState(lastVerdict.attributes, attributes);
        const int32_t dvtype = lastVerdict.dvtype;
        verdictLock.Leave();
        if (same) return dvtype;
    }
    CDvAviReader reader;
    reader.Open(path);
    if (known && verdictLock.Enter()) {
        lstrcpynA(lastVerdict.path, path, sizeof(lastVerdict.path));
        lastVerdict.attributes = attributes;
        lastVerdict.dvtype = reader.dvtype;
        hasLastVerdict = true;
        verdictLock.Leave();
    }
    return reader.dvtype;
}

// Kept out of the recursive walk: the reader's sequence buffer would otherwise
// sit in every level's stack frame.
__attribute__((noinline)) int32_t TakeMedia(const MediaNodeBody& media, HostRecordHandle record,
                                            SourceLocation* location) {
    const int64_t ticks = ticksPerFrame(record);
    if (ticks <= 0) return 0;
    CopyMediaName(media.name, location->sourcepath);
    location->sourcestart = WrappedSum(location->clipstart, (media.ticksA - media.ticksB) / ticks);
    const int32_t dvtype = DvTypeOf(location->sourcepath);
    if (FilterSettings* settings = SettingsOf(record)) settings->sourceisdv = dvtype != 0 ? 1 : 0;
    return 1;
}

int32_t WalkNodeAt(TimelineSegment* segment, TimelineNode* node, HostRecordHandle record, SourceLocation* location,
                   int32_t matched, int depth, WalkBudget& budget) {
    if (!node || depth > kMaxTreeDepth || budget.nodesLeft <= 0) return 0;
    --budget.nodesLeft;
    switch (node->kind) {
        case kNodeMedia:
            return matched ? TakeMedia(node->media, record, location) : 0;
        case kNodeEffect: {
            const EffectNodeBody& effect = node->effect;
            if (strncmp(effect.name, kEffectMatchName, kEffectNameSize) == 0 &&
                effect.instance == (*record)->instanceId) {
                const int64_t ticks = ticksPerFrame(record);
                if (ticks <= 0) return 0;
                location->clipstart = static_cast<int32_t>(effect.startTicks / ticks);
                return WalkNodeAt(segment, effect.child, record, location, 1, depth + 1, budget);
            }
            return WalkNodeAt(segment, effect.child, record, location, matched, depth + 1, budget);
        }
        case kNodeBranch:
            return WalkNodeAt(segment, node->branch.first, record, location, matched, depth + 1, budget) ||
                   WalkNodeAt(segment, node->branch.second, record, location, matched, depth + 1, budget);
        case kNodePair:
            return WalkNodeAt(segment, node->pair.first, record, location, matched, depth + 1, budget) ||
                   WalkNodeAt(segment, node->pair.second, record, location, matched, depth + 1, budget);
        default:
            return 0;
    }
}

// Walks the segment's tree and releases the segment; 1 when the clip was found.
int32_t WalkAndRelease(const TimelineServices& timeline, TimelineSegment* segment, HostRecordHandle record,
                       SourceLocation* location) {
    const int32_t found = segment->root ? walkNode(segment, segment->root, record, location, 0) : 0;
    timeline.releaseSegment(segment);
    return found;
}

}  // namespace

int32_t frameRateClass(const HostTimeBase* timeBase) {
    if (!timeBase || timeBase->sampleSize == 0) return kRateClassOther;
    const double fps = static_cast<double>(timeBase->scale) / static_cast<double>(timeBase->sampleSize);
    if (fps > 24.99 && fps < 25.01) return kRateClass25;
    if (fps > 29.96 && fps < 29.98) return kRateClass2997;
    if (fps > 29.99 && fps < 30.01) return kRateClass30;
    return kRateClassOther;
}

int64_t ticksPerFrame(HostRecordHandle record) {
    const HostRecord& host = **record;
    const int32_t rateClass = frameRateClass(host.timeBase);
    if (cachedTicksPerFrame != 0 && cachedRateClass == rateClass) return cachedTicksPerFrame;
    cachedRateClass = rateClass;
    // A count for another class must not survive a failed query.
    cachedTicksPerFrame = 0;
    SuiteAccessFn suiteAccess = host.services && host.services->utility ? host.services->utility->suiteAccess : nullptr;
    SuiteAccess* access = suiteAccess ? suiteAccess() : nullptr;
    if (!access) return 0;
    void* suite = nullptr;
    access->acquire(kTimeSuiteName, kTimeSuiteVersion, &suite);
    if (suite) {
        static_cast<TimeSuite*>(suite)->ticksPerFrame(rateClass, &cachedTicksPerFrame);
        access->release(kTimeSuiteName, kTimeSuiteVersion);
    }
    return cachedTicksPerFrame;
}

int32_t walkNode(TimelineSegment* segment, TimelineNode* node, HostRecordHandle record, SourceLocation* location,
                 int32_t matched) {
    WalkBudget budget;
    return WalkNodeAt(segment, node, record, location, matched, 0, budget);
}

int32_t locateClip(HostRecordHandle record, SourceLocation* location) {
    if (!record || !*record) return 0;
    const HostRecord& host = **record;
    const TimelineServices* timeline = host.services ? host.services->timeline : nullptr;
    if (!timeline || !timeline->segmentAt || !timeline->releaseSegment) return 0;

    const int32_t sampleSize = SampleSize(host);
    const int32_t clipTime = host.frameTime / FieldFactor(host.fieldFlags);

    // First probe: where the clip was found last time.
    const int32_t knownPlace = WrappedSum(clipTime, static_cast<int64_t>(sampleSize) * location->clipstart);
    if (TimelineSegment* segment = timeline->segmentAt(knownPlace, host.timelineRef, 0)) {
        if (WalkAndRelease(*timeline, segment, record, location)) return 1;
    }

    // Scan segment by segment, at most 100 hours of timeline.
    const int32_t scanLimit = MulDiv(kScanLimitSeconds, static_cast<int>(host.timeBase ? host.timeBase->scale : 0),
                                     sampleSize);
    int32_t previousStep = 0;
    TimelineSegment* segment = timeline->segmentAt(clipTime, host.timelineRef, 0);
    while (segment) {
        if (segment->root && walkNode(segment, segment->root, record, location, 0)) {
            timeline->releaseSegment(segment);
            return 1;
        }
        const int64_t ticks = ticksPerFrame(record);
        const int32_t step = ticks > 0 ? static_cast<int32_t>(segment->tickPosition / ticks + 1) : 0;
        timeline->releaseSegment(segment);
        // A step that does not move forward would ask for the same segment forever.
        if (ticks <= 0 || step >= scanLimit || step <= previousStep) return 0;
        previousStep = step;
        segment = timeline->segmentAt(WrappedSum(clipTime, static_cast<int64_t>(sampleSize) * step),
                                      host.timelineRef, 0);
    }
    return 0;
}

bool RefreshSourceLocation(HostRecordHandle record) {
    const FilterSettings* before = SettingsOf(record);
    if (!before) return false;
    SourceLocation location = before->location;
    if (hostVersion > 8) {
        ShowHostVersionWarning();
    } else if (!locateClip(record, &location)) {
        return false;
    }
    // The timeline and suite calls may have moved the block: reach it again.
    FilterSettings* settings = SettingsOf(record);
    if (!settings) return false;
    settings->location = location;
    return true;
}
