// A host of our own for the filter interface: it owns a HostRecord with its
// five service tables, frame buffers, a timeline of segments and node trees,
// and the time suite, and calls xFilter as the editor does. Service slots are
// plain functions without a context argument, so one simulator is active at a
// time (the most recently constructed).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "plugin/host/FilterSettings.h"
#include "plugin/host/HostInterface.h"
#include "tools/hostsim/GuardedBlock.h"

// What a test needs to see of the plug-in's use of the host.
struct HostSimCounters {
    int suiteAcquisitions = 0;
    int suiteReleases = 0;
    int ticksQueries = 0;
    int segmentsHandedOut = 0;
    int segmentsReleased = 0;
    int unknownSegmentReleases = 0;  // a release of something not handed out, or twice
    int unknownPointerFrees = 0;     // the same for pointers from allocPtr
    int guardFaults = 0;             // blocks freed or disposed with a guard byte changed
    int pointerAllocations = 0;
    int pointerFrees = 0;
    int handleAllocations = 0;
    int buffersCreated = 0;
    int buffersDisposed = 0;
    int buffersPrepared = 0;   // slot 5 calls
    int buffersReleased = 0;   // slot 6 calls
    int framesFetched = 0;
    int frameRateQueries = 0;
};

// Ticks per second of the host's time suite.
constexpr int64_t kHostTicksPerSecond = 254016000000LL;

class HostSim {
public:
    HostSim();
    ~HostSim();
    HostSim(const HostSim&) = delete;
    HostSim& operator=(const HostSim&) = delete;

    // The plug-in: a DLL loaded as the host does, or an entry linked in directly.
    bool LoadPlugin(const char* path);
    void UseEntry(XFilterFn entry) { entry_ = entry; }
    int32_t Call(int16_t selector);

    HostRecordHandle Record() { return &recordPointer_; }
    HostRecord& Host() { return record_; }
    FilterSettings* Settings();
    HostSimCounters& Counters() { return counters_; }

    // Project size and rate: project settings 1, 2, 11, 12, the record's time
    // base and the timeline's frame rate all follow.
    void SetProject(int32_t width, int32_t height, uint32_t scale, int32_t sampleSize);
    void SetInterfaceVersion(int32_t version) { services_.interfaceVersion = version; }
    // Ticks per frame the time suite answers for a rate class (absent: the query fails).
    void SetTicksForClass(int32_t rateClass, int64_t ticks);
    void SetTimeSuiteAvailable(bool available) { timeSuiteAvailable_ = available; }
    void SetMainWindow(HWND window) { mainWindow_ = window; }
    // A top-level window of the calling thread, as the editor's main window that
    // owns the plug-in's dialogs; destroyed with the simulator. Null without a display.
    HWND CreateMainWindow(const char* title, bool visible = true);
    // The clip's first frame as the host renders it for the preview: width x height
    // 32-bit pixels, lowest line first. fetchFrame scales it to the buffer it fills;
    // without one it copies the record's source frame.
    void SetFirstFrame(int32_t width, int32_t height, const uint32_t* pixels);
    // The bits per pixel that frame buffers made through the service report
    // (32 unless set); their rows stay 32-bit pixels.
    void SetNewBufferBitsPerPixel(int32_t bits) { newBufferBitsPerPixel_ = bits; }
    // Fails the next allocations of pointers from the memory service.
    void FailPointerAllocations(bool fail) { failPointerAllocations_ = fail; }
    // Moves every handle's block, as a host may, on each call of allocPtr, segmentAt,
    // frameRate, projectSetting, newBuffer and the suite's acquire; the old block is kept filled with 0xDD, so a
    // pointer kept across such a call reads garbage and its writes are lost.
    void SetMoveBlocksOnCalls(bool move) { moveBlocksOnCalls_ = move; }

    // Every block handed out (frame pixels, handle and pointer blocks, blocks moved
    // away) has guard bytes on both sides: false when a write reached one.
    bool GuardsIntact() const;

    // Frame buffers of 32-bit pixels, lowest line first. rowBytes 0 means width x 4.
    FrameBufferHandle NewFrame(int32_t width, int32_t height, int32_t rowBytes = 0);
    uint8_t* Pixels(FrameBufferHandle frame);
    void SetFrames(FrameBufferHandle source, FrameBufferHandle destination);

    // Timeline trees. Nodes live as long as the simulator.
    TimelineNode* AddMedia(const char* path, int64_t ticksA, int64_t ticksB);
    TimelineNode* AddEffect(const char* matchName, int32_t instance, int64_t startTicks, TimelineNode* child);
    TimelineNode* AddBranch(TimelineNode* first, TimelineNode* second);
    TimelineNode* AddPair(TimelineNode* first, TimelineNode* second);
    TimelineNode* AddNodeOfKind(int32_t kind);
    // segmentAt(time) answers for start <= time < end; each answer is a fresh
    // copy that must be released once.
    void AddSegment(int32_t start, int32_t end, int64_t tickPosition, TimelineNode* root);
    // One clip of the record's filter instance that starts at timeline frame
    // clipStart and shows the file from its first frame, as an editor lays it
    // out: an empty segment before it leads the plug-in's scan there.
    void PlaceClip(const char* path, int32_t clipStart);
    void ClearTimeline();

    // Called from the static service slots.
    static HostSim* Current();
    void* AllocPtr(int32_t size);
    void FreePtr(void* block);
    MemoryHandle AllocHandle(int32_t size);
    TimelineSegment* SegmentAt(int32_t time);
    void ReleaseSegment(TimelineSegment* segment);
    void FrameRate(uint32_t* scale, int32_t* sampleSize);
    int32_t ProjectSetting(int32_t which);
    SuiteAccess* SuiteAccessObject();
    int32_t Acquire(const char* name, int32_t version, void** suite);
    int32_t Release(const char* name, int32_t version);
    int32_t TicksPerFrame(int32_t rateClass, int64_t* ticks);
    HWND MainWindow() const { return mainWindow_; }
    FrameBufferHandle NewBuffer(const RECT* bounds);
    void DisposeBuffer(FrameBufferHandle frame);
    int32_t FetchFrame(FrameBufferHandle frame);
    void BufferNotice(FrameBufferHandle frame, bool prepare);

    // A frame buffer: the block the plug-in reads comes first, so a handle's
    // target is also the start of this record.
    struct SimBuffer;

private:
    struct SimSegment {
        int32_t start;
        int32_t end;
        TimelineSegment segment;
    };
    struct ClassTicks {
        int32_t rateClass;
        int64_t ticks;
    };

    HostRecord record_{};
    HostRecord* recordPointer_ = &record_;
    HostServices services_{};
    MemoryServices memory_{};
    WindowServices window_{};
    FrameBufferServices frameBuffers_{};
    UtilityServices utility_{};
    TimelineServices timeline_{};
    SuiteAccess suiteAccess_{};
    TimeSuite timeSuite_{};
    HostTimeBase timeBase_{};

    XFilterFn entry_ = nullptr;
    HMODULE plugin_ = nullptr;
    HostSimCounters counters_;
    int32_t width_ = 720;
    int32_t height_ = 576;
    bool timeSuiteAvailable_ = true;
    bool failPointerAllocations_ = false;
    bool moveBlocksOnCalls_ = false;
    int32_t newBufferBitsPerPixel_ = 32;
    HWND mainWindow_ = nullptr;
    HWND ownMainWindow_ = nullptr;
    int32_t firstFrameWidth_ = 0;
    int32_t firstFrameHeight_ = 0;
    std::vector<uint32_t> firstFrame_;

    std::vector<std::unique_ptr<SimBuffer>> buffers_;
    void MoveHandleBlocks();

    std::vector<GuardedBlock> handleBlocks_;
    std::vector<GuardedBlock> movedAwayBlocks_;
    std::vector<GuardedBlock> pointerBlocks_;
    std::vector<std::unique_ptr<char*>> handles_;
    std::vector<std::unique_ptr<TimelineNode>> nodes_;
    std::vector<SimSegment> segments_;
    std::vector<TimelineSegment*> outstandingSegments_;
    std::vector<ClassTicks> ticks_;
    HostSim* previous_;
};
