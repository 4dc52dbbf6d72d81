/*
 * Runs a filter plug-in outside an editor by playing the host. The constructor fills the service
 * tables with static slot functions and hangs them on the host record; LoadPlugin or UseEntry must
 * then supply the entry before Call passes it a selector and that record. While the plug-in runs,
 * its service calls go through the slots, most of them by way of the thread's current simulator,
 * into methods that hand out memory, frame buffers, timeline segments and suites. Those methods
 * count calls and keep guarded blocks, so a test can check afterwards how the plug-in behaved.
 */
#include "tools/hostsim/HostSim.h"

#include <algorithm>
#include <cstring>

#include "plugin/host/ClipLocator.h"

namespace {

// The service slots carry no context, so they reach the simulator of the
// thread that calls the plug-in: hosts on different threads stay apart.
thread_local HostSim* current = nullptr;

constexpr const char* kTimeSuiteName = "Premiere Time Suite";
constexpr int32_t kBitsPerPixel = 32;

// The service slots: cdecl functions that forward to the active simulator.
void* KRONEX_CDECL SlotAllocPtr(int32_t size) { return HostSim::Current()->AllocPtr(size); }
void KRONEX_CDECL SlotFreePtr(void* block) { HostSim::Current()->FreePtr(block); }
MemoryHandle KRONEX_CDECL SlotAllocHandle(int32_t size) { return HostSim::Current()->AllocHandle(size); }
HWND KRONEX_CDECL SlotMainWindow() { return HostSim::Current()->MainWindow(); }
// Only declared here, because the bodies of SlotPixels and SlotBounds need the full SimBuffer,
// which is defined further down.
void* KRONEX_CDECL SlotPixels(FrameBufferHandle fb);
void KRONEX_CDECL SlotBounds(FrameBufferHandle fb, RECT* bounds);
int32_t KRONEX_CDECL SlotRowBytes(FrameBufferHandle fb) { return (*fb)->rowBytes; }
FrameBufferHandle KRONEX_CDECL SlotNewBuffer(const RECT* bounds) { return HostSim::Current()->NewBuffer(bounds); }
void KRONEX_CDECL SlotDisposeBuffer(FrameBufferHandle fb) { HostSim::Current()->DisposeBuffer(fb); }
void KRONEX_CDECL SlotPrepareBuffer(FrameBufferHandle fb) { HostSim::Current()->BufferNotice(fb, true); }
void KRONEX_CDECL SlotReleaseBuffer(FrameBufferHandle fb) { HostSim::Current()->BufferNotice(fb, false); }
int32_t KRONEX_CDECL SlotProjectSetting(int32_t which) { return HostSim::Current()->ProjectSetting(which); }
SuiteAccess* KRONEX_CDECL SlotSuiteAccess();
int32_t KRONEX_CDECL SlotAcquire(const char* name, int32_t version, void** suite) {
    return HostSim::Current()->Acquire(name, version, suite);
}
int32_t KRONEX_CDECL SlotRelease(const char* name, int32_t version) {
    return HostSim::Current()->Release(name, version);
}
int32_t KRONEX_CDECL SlotTicksPerFrame(int32_t rateClass, int64_t* ticks) {
    return HostSim::Current()->TicksPerFrame(rateClass, ticks);
}
TimelineSegment* KRONEX_CDECL SlotSegmentAt(int32_t time, void*, int32_t) {
    return HostSim::Current()->SegmentAt(time);
}
void KRONEX_CDECL SlotReleaseSegment(TimelineSegment* segment) { HostSim::Current()->ReleaseSegment(segment); }
void KRONEX_CDECL SlotFrameRate(void*, uint32_t* scale, int32_t* sampleSize) {
    HostSim::Current()->FrameRate(scale, sampleSize);
}
int32_t KRONEX_CDECL SlotFetchFrame(int32_t, FrameBufferHandle fb, const RECT*, void*) {
    return HostSim::Current()->FetchFrame(fb);
}

}  // namespace

// The handle given out is the address of master, and master holds the address of block in the same
// object. A SimBuffer must therefore stay where it was created: in a copy, master would still
// point into the old object.
struct HostSim::SimBuffer {
    FrameBufferBlock block{};
    RECT bounds{};
    GuardedBlock pixels;
    FrameBufferBlock* master = &block;
};

namespace {

// Dereferencing the handle gives the address of block, which equals the address of the whole
// SimBuffer only while block stays the first member. The handle must come from NewFrame and still
// be alive.
HostSim::SimBuffer* BufferOf(FrameBufferHandle fb) { return reinterpret_cast<HostSim::SimBuffer*>(*fb); }

void* KRONEX_CDECL SlotPixels(FrameBufferHandle fb) { return BufferOf(fb)->pixels.data(); }
void KRONEX_CDECL SlotBounds(FrameBufferHandle fb, RECT* bounds) { *bounds = BufferOf(fb)->bounds; }
SuiteAccess* KRONEX_CDECL SlotSuiteAccess() { return HostSim::Current()->SuiteAccessObject(); }

}  // namespace

// Remembers the simulator that was active on this thread and takes its place, so nested simulators
// must be destroyed in reverse order of construction. The record and services point at members of
// this object, so later setters are seen by the plug-in without wiring anything again.
HostSim::HostSim() : previous_(current) {
    current = this;
    memory_.allocPtr = SlotAllocPtr;
    memory_.freePtr = SlotFreePtr;
    memory_.allocHandle = SlotAllocHandle;
    window_.mainWindow = SlotMainWindow;
    frameBuffers_.pixels = SlotPixels;
    frameBuffers_.bounds = SlotBounds;
    frameBuffers_.rowBytes = SlotRowBytes;
    frameBuffers_.newBuffer = SlotNewBuffer;
    frameBuffers_.disposeBuffer = SlotDisposeBuffer;
    frameBuffers_.prepareBuffer = SlotPrepareBuffer;
    frameBuffers_.releaseBuffer = SlotReleaseBuffer;
    utility_.projectSetting = SlotProjectSetting;
    utility_.suiteAccess = SlotSuiteAccess;
    timeline_.segmentAt = SlotSegmentAt;
    timeline_.releaseSegment = SlotReleaseSegment;
    timeline_.frameRate = SlotFrameRate;
    suiteAccess_.acquire = SlotAcquire;
    suiteAccess_.release = SlotRelease;
    timeSuite_.ticksPerFrame = SlotTicksPerFrame;

    services_.interfaceVersion = 8;
    services_.memory = &memory_;
    services_.window = &window_;
    services_.frameBuffers = &frameBuffers_;
    services_.utility = &utility_;
    services_.timeline = &timeline_;

    record_.services = &services_;
    record_.timeBase = &timeBase_;
    record_.spanLength = 1;
    record_.startDivisor = 1;
    record_.fetchFrame = SlotFetchFrame;
    SetProject(720, 576, 25, 1);
    SetTicksForClass(3, kHostTicksPerSecond / 25);
    // Multiplies before dividing to keep the precision of 29.97: 254016000000 * 100 / 2997 gives
    // 8475675675, with the remainder cut off.
    SetTicksForClass(4, kHostTicksPerSecond * 100 / 2997);
    SetTicksForClass(5, kHostTicksPerSecond / 30);
}

HostSim::~HostSim() {
    // The window goes before the library, since destroying it also destroys the dialogs it owns,
    // whose window procedures may lie in the DLL. DestroyWindow works only on the thread that
    // created the window. The current simulator is restored last, so service calls made while the
    // DLL unloads still reach this one.
    if (ownMainWindow_) DestroyWindow(ownMainWindow_);
    if (plugin_) FreeLibrary(plugin_);
    current = previous_;
}

HostSim* HostSim::Current() { return current; }

bool HostSim::LoadPlugin(const char* path) {
    plugin_ = LoadLibraryA(path);
    if (!plugin_) return false;
    // When the export is missing the method fails but plugin_ stays set, so the destructor still
    // unloads the DLL.
    entry_ = reinterpret_cast<XFilterFn>(reinterpret_cast<void*>(GetProcAddress(plugin_, "xFilter")));
    return entry_ != nullptr;
}

int32_t HostSim::Call(int16_t selector) { return entry_(selector, Record()); }

// Follows the handle anew on each call, and gives null while the record has no settings handle.
// Don't keep the result across service calls: with block moving on, it would point at the old,
// overwritten block.
FilterSettings* HostSim::Settings() {
    return record_.settingsHandle ? reinterpret_cast<FilterSettings*>(*record_.settingsHandle) : nullptr;
}

// The rate is scale / sampleSize, so 30000 and 1001 mean 29.97 frames per second. PlaceClip reads
// the rate when it is called, so set the project first. The ticks per rate class are separate and
// stay as they are.
void HostSim::SetProject(int32_t width, int32_t height, uint32_t scale, int32_t sampleSize) {
    width_ = width;
    height_ = height;
    timeBase_.scale = scale;
    timeBase_.sampleSize = sampleSize;
}

void HostSim::SetTicksForClass(int32_t rateClass, int64_t ticks) {
    // Replaces the value of a known class, so the list keeps one entry per class and the lookup in
    // TicksPerFrame has no duplicates to choose from.
    for (ClassTicks& entry : ticks_) {
        if (entry.rateClass == rateClass) {
            entry.ticks = ticks;
            return;
        }
    }
    ticks_.push_back({rateClass, ticks});
}

FrameBufferHandle HostSim::NewFrame(int32_t width, int32_t height, int32_t rowBytes) {
    auto buffer = std::make_unique<SimBuffer>();
    buffer->bounds = {0, 0, width, height};
    buffer->block.rowBytes = rowBytes > 0 ? rowBytes : width * 4;
    buffer->block.bitsPerPixel = kBitsPerPixel;
    // The size follows the row stride, not the width: 720 x 576 with default rows gives 2880 * 576
    // = 1658880 bytes. With no rows the block still gets one byte, so the buffer has a real
    // address.
    const size_t size = static_cast<size_t>(buffer->block.rowBytes) * static_cast<size_t>(height > 0 ? height : 0);
    buffer->pixels = GuardedBlock(size > 0 ? size : 1);
    // The handle stays valid after the move below, because moving the unique_ptr leaves the
    // SimBuffer itself in place.
    FrameBufferHandle handle = &buffer->master;
    buffers_.push_back(std::move(buffer));
    // Frames a test makes directly through NewFrame count here too, not just those the plug-in
    // asks for.
    ++counters_.buffersCreated;
    return handle;
}

uint8_t* HostSim::Pixels(FrameBufferHandle frame) { return BufferOf(frame)->pixels.data(); }

void HostSim::SetFrames(FrameBufferHandle source, FrameBufferHandle destination) {
    record_.sourceFrame = source;
    record_.destFrame = destination;
}

TimelineNode* HostSim::AddNodeOfKind(int32_t kind) {
    auto node = std::make_unique<TimelineNode>();
    // Starts with every byte zero, so names are empty and child pointers null until the caller
    // fills in the part that belongs to the kind.
    std::memset(node.get(), 0, sizeof(TimelineNode));
    node->kind = kind;
    nodes_.push_back(std::move(node));
    return nodes_.back().get();
}

TimelineNode* HostSim::AddMedia(const char* path, int64_t ticksA, int64_t ticksB) {
    TimelineNode* node = AddNodeOfKind(kNodeMedia);
    // Cuts a path that is too long for the field and still ends it with a null character.
    lstrcpynA(node->media.name, path, sizeof(node->media.name));
    node->media.ticksA = ticksA;
    node->media.ticksB = ticksB;
    return node;
}

TimelineNode* HostSim::AddEffect(const char* matchName, int32_t instance, int64_t startTicks, TimelineNode* child) {
    TimelineNode* node = AddNodeOfKind(kNodeEffect);
    lstrcpynA(node->effect.name, matchName, sizeof(node->effect.name));
    node->effect.instance = instance;
    node->effect.startTicks = startTicks;
    node->effect.child = child;
    return node;
}

TimelineNode* HostSim::AddBranch(TimelineNode* first, TimelineNode* second) {
    TimelineNode* node = AddNodeOfKind(kNodeBranch);
    node->branch.first = first;
    node->branch.second = second;
    return node;
}

TimelineNode* HostSim::AddPair(TimelineNode* first, TimelineNode* second) {
    TimelineNode* node = AddNodeOfKind(kNodePair);
    node->pair.first = first;
    node->pair.second = second;
    return node;
}

void HostSim::AddSegment(int32_t start, int32_t end, int64_t tickPosition, TimelineNode* root) {
    SimSegment segment{start, end, {}};
    segment.segment.tickPosition = tickPosition;
    segment.segment.root = root;
    segments_.push_back(segment);
}

// At 25 frames per second a frame is 10160640000 ticks. A clip at 300 gets an empty segment for 0
// to 299, positioned at 299 frames of ticks, and a clip segment from 300 up to but not including
// 1000300. The instance id is read from the record now, so it must be set before. Segments are
// added to those already there; call ClearTimeline before placing a clip anew.
void HostSim::PlaceClip(const char* path, int32_t clipStart) {
    constexpr int32_t kClipFrames = 1000000;
    const int64_t ticks = timeBase_.scale != 0
                              ? kHostTicksPerSecond * timeBase_.sampleSize / static_cast<int64_t>(timeBase_.scale)
                              : 0;
    if (clipStart > 0) AddSegment(0, clipStart, (clipStart - 1) * ticks, nullptr);
    // The source start is (ticks at 292 - ticks at 300) / ticks per frame + the clip start.
    TimelineNode* media = AddMedia(path, 0, clipStart * ticks);
    AddSegment(clipStart, clipStart + kClipFrames, 0,
               AddEffect(kEffectMatchName, record_.instanceId, clipStart * ticks, media));
}

// Drops the segments only. Nodes stay alive, so segment copies the plug-in still holds keep valid
// trees.
void HostSim::ClearTimeline() { segments_.clear(); }

void HostSim::MoveHandleBlocks() {
    if (!moveBlocksOnCalls_) return;
    // handleBlocks_ and handles_ run in parallel: index i of both belongs to the same handle. The
    // handle keeps its address and only the pointer in it changes, so code that dereferences it
    // again finds the new block.
    for (size_t i = 0; i < handleBlocks_.size(); ++i) {
        GuardedBlock moved(handleBlocks_[i].size());
        std::memcpy(moved.data(), handleBlocks_[i].data(), moved.size());
        // Must follow the copy, which needs the old contents, and precede the move below, which
        // takes the old block out of this slot. Old blocks are kept until the simulator ends, so
        // memory grows with each call while moving is on.
        std::memset(handleBlocks_[i].data(), 0xDD, moved.size());
        movedAwayBlocks_.push_back(std::move(handleBlocks_[i]));
        handleBlocks_[i] = std::move(moved);
        *handles_[i] = reinterpret_cast<char*>(handleBlocks_[i].data());
    }
}

void* HostSim::AllocPtr(int32_t size) {
    // Blocks move even when the allocation then fails, so a caller must follow its handles again
    // in either case.
    MoveHandleBlocks();
    if (failPointerAllocations_ || size < 0) return nullptr;
    ++counters_.pointerAllocations;
    // Size 0 still gets a one-byte block and thus a non-null pointer. The vector may relocate its
    // elements as it grows, so a GuardedBlock must keep its data address when moved; FreePtr finds
    // the block by that address.
    pointerBlocks_.emplace_back(size > 0 ? static_cast<size_t>(size) : 1, GuardedBlock::Contents::kUninitialized);
    return pointerBlocks_.back().data();
}

void HostSim::FreePtr(void* block) {
    // Counts each call, including those with null or an unknown pointer, so this number can exceed
    // the blocks really freed.
    ++counters_.pointerFrees;
    if (block == nullptr) return;
    auto it = std::find_if(pointerBlocks_.begin(), pointerBlocks_.end(),
                           [block](const GuardedBlock& owned) { return owned.data() == block; });
    if (it == pointerBlocks_.end()) {
        ++counters_.unknownPointerFrees;
        return;
    }
    // The guards have to be checked before the erase, as GuardsIntact can no longer see the block
    // afterwards; the counter carries the result on.
    if (!it->Intact()) ++counters_.guardFaults;
    pointerBlocks_.erase(it);
}

MemoryHandle HostSim::AllocHandle(int32_t size) {
    if (size < 0) return nullptr;
    ++counters_.handleAllocations;
    handleBlocks_.emplace_back(size > 0 ? static_cast<size_t>(size) : 1);
    // Each handle is a pointer cell of its own on the heap, so its address holds while the vectors
    // grow. The two vectors must be extended together to keep their indexes matched.
    handles_.push_back(std::make_unique<char*>(reinterpret_cast<char*>(handleBlocks_.back().data())));
    return handles_.back().get();
}

TimelineSegment* HostSim::SegmentAt(int32_t time) {
    MoveHandleBlocks();
    // The first segment in order of adding wins where ranges overlap. After PlaceClip at 300, time
    // 299 finds the empty segment, 300 the clip, and 1000300 nothing, which gives null.
    for (const SimSegment& candidate : segments_) {
        if (time >= candidate.start && time < candidate.end) {
            // The copy is shallow: its root points at the shared nodes, so releasing a segment
            // leaves the tree alone.
            auto* copy = new TimelineSegment(candidate.segment);
            outstandingSegments_.push_back(copy);
            ++counters_.segmentsHandedOut;
            return copy;
        }
    }
    return nullptr;
}

void HostSim::ReleaseSegment(TimelineSegment* segment) {
    // Looks the pointer up by value before touching it, so a second release is counted rather than
    // deleted again.
    auto it = std::find(outstandingSegments_.begin(), outstandingSegments_.end(), segment);
    if (it == outstandingSegments_.end()) {
        ++counters_.unknownSegmentReleases;
        return;
    }
    outstandingSegments_.erase(it);
    ++counters_.segmentsReleased;
    delete segment;
}

void HostSim::FrameRate(uint32_t* scale, int32_t* sampleSize) {
    MoveHandleBlocks();
    ++counters_.frameRateQueries;
    *scale = timeBase_.scale;
    *sampleSize = timeBase_.sampleSize;
}

int32_t HostSim::ProjectSetting(int32_t which) {
    MoveHandleBlocks();
    switch (which) {
        case kProjectFrameWidth:
            return width_;
        case kProjectFrameHeight:
            return height_;
        case kProjectRateDenominator:
            return timeBase_.sampleSize;
        case kProjectRateNumerator:
            return static_cast<int32_t>(timeBase_.scale);
        default:
            return 0;
    }
}

SuiteAccess* HostSim::SuiteAccessObject() { return &suiteAccess_; }

int32_t HostSim::Acquire(const char* name, int32_t version, void** suite) {
    MoveHandleBlocks();
    // Only the exact name with version 1 succeeds. A refusal clears the caller's pointer and is
    // not counted as an acquisition.
    if (!timeSuiteAvailable_ || std::strcmp(name, kTimeSuiteName) != 0 || version != 1) {
        *suite = nullptr;
        return -1;
    }
    ++counters_.suiteAcquisitions;
    *suite = &timeSuite_;
    return 0;
}

int32_t HostSim::Release(const char*, int32_t) {
    // Counts every release whatever the name or version, so a test can compare the total with the
    // successful acquisitions.
    ++counters_.suiteReleases;
    return 0;
}

int32_t HostSim::TicksPerFrame(int32_t rateClass, int64_t* ticks) {
    // Counts failed queries too. For an unknown class the caller's ticks value is left untouched,
    // so the return code must be checked.
    ++counters_.ticksQueries;
    for (const ClassTicks& entry : ticks_) {
        if (entry.rateClass == rateClass) {
            *ticks = entry.ticks;
            return 0;
        }
    }
    return -1;
}

FrameBufferHandle HostSim::NewBuffer(const RECT* bounds) {
    // Blocks move before the rectangle is read, so one that lies in a handle's block would be read
    // as 0xDD bytes when moving is on.
    MoveHandleBlocks();
    // Only the size of the rectangle survives: 10, 20, 110, 70 gives a 100 x 50 buffer whose own
    // bounds start at 0, 0.
    FrameBufferHandle frame = NewFrame(bounds->right - bounds->left, bounds->bottom - bounds->top);
    (*frame)->bitsPerPixel = newBufferBitsPerPixel_;
    return frame;
}

void HostSim::DisposeBuffer(FrameBufferHandle frame) {
    ++counters_.buffersDisposed;
    SimBuffer* buffer = BufferOf(frame);
    auto it = std::find_if(buffers_.begin(), buffers_.end(),
                           [buffer](const std::unique_ptr<SimBuffer>& owned) { return owned.get() == buffer; });
    if (it == buffers_.end()) return;
    // Checked before the erase for the same reason as in FreePtr.
    if (!(*it)->pixels.Intact()) ++counters_.guardFaults;
    buffers_.erase(it);
}

bool HostSim::GuardsIntact() const {
    // Covers blocks that are already gone; the loops below can only check those still held.
    if (counters_.guardFaults != 0) return false;
    for (const auto& buffer : buffers_) {
        if (!buffer->pixels.Intact()) return false;
    }
    for (const auto* blocks : {&handleBlocks_, &movedAwayBlocks_, &pointerBlocks_}) {
        for (const GuardedBlock& block : *blocks) {
            if (!block.Intact()) return false;
        }
    }
    return true;
}

void HostSim::BufferNotice(FrameBufferHandle, bool prepare) {
    ++(prepare ? counters_.buffersPrepared : counters_.buffersReleased);
}

HWND HostSim::CreateMainWindow(const char* title, bool visible) {
    static const char* const kClassName = "KronexHostSimMain";
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kClassName;
    // A system colour passed as a class brush needs 1 added, because 0 would mean no brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    RegisterClassA(&windowClass);  // already registered by an earlier simulator: fine
    ownMainWindow_ = CreateWindowA(kClassName, title, WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0), 0, 0, 1000, 740, nullptr,
                                   nullptr, windowClass.hInstance, nullptr);
    // Kept apart from ownMainWindow_, so a window given through SetMainWindow is reported to the
    // plug-in but not destroyed by the simulator.
    mainWindow_ = ownMainWindow_;
    return ownMainWindow_;
}

void HostSim::SetFirstFrame(int32_t width, int32_t height, const uint32_t* pixels) {
    firstFrameWidth_ = width;
    firstFrameHeight_ = height;
    // Takes a copy, so the caller's pixels may go away afterwards. A width or height of 0 leaves
    // the frame empty, and FetchFrame then copies the source frame again.
    firstFrame_.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
}

// Fills a buffer with the clip's first frame, scaled to the buffer, or else with
// the record's source frame row by row within both sizes.
int32_t HostSim::FetchFrame(FrameBufferHandle frame) {
    ++counters_.framesFetched;
    SimBuffer* target = BufferOf(frame);
    if (!firstFrame_.empty()) {
        const int32_t width = target->bounds.right - target->bounds.left;
        const int32_t height = target->bounds.bottom - target->bounds.top;
        for (int32_t row = 0; row < height; ++row) {
            // Steps by the buffer's own row stride, so any padding behind the pixels stays
            // unwritten.
            auto* out = reinterpret_cast<uint32_t*>(target->pixels.data() + static_cast<size_t>(row) * target->block.rowBytes);
            const int32_t sourceRow = static_cast<int32_t>(static_cast<int64_t>(row) * firstFrameHeight_ / height);
            const uint32_t* in = &firstFrame_[static_cast<size_t>(sourceRow) * firstFrameWidth_];
            for (int32_t column = 0; column < width; ++column) {
                out[column] = in[static_cast<int64_t>(column) * firstFrameWidth_ / width];
            }
        }
        return 0;
    }
    if (!record_.sourceFrame) return -1;
    const SimBuffer* source = BufferOf(record_.sourceFrame);
    // The bottom edge serves as the height because NewFrame starts all bounds at 0.
    const int32_t rows = std::min(source->bounds.bottom, target->bounds.bottom);
    // The smaller stride keeps each copy within both rows. Nothing is scaled here: from rows of
    // 2880 bytes into rows of 1440, only the left 360 pixels arrive.
    const int32_t bytes = std::min(source->block.rowBytes, target->block.rowBytes);
    for (int32_t row = 0; row < rows; ++row) {
        std::memcpy(target->pixels.data() + static_cast<size_t>(row) * target->block.rowBytes,
                    source->pixels.data() + static_cast<size_t>(row) * source->block.rowBytes, bytes);
    }
    return 0;
}
