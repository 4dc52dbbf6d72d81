// The host's side of the legacy video-filter interface: the record passed to
// xFilter, the service slot tables and the timeline objects. Every structure is
// packed; the 32-bit build checks the host's byte offsets below. The 64-bit build
// uses the same declarations with 8-byte pointers, so its offsets differ, and the
// host simulator is built from this header too.
//
// Calling contract shared by the plug-in and every host: xFilter and every slot
// are plain cdecl C functions; records, settings, frame buffers and what
// allocHandle/newBuffer return are handles (a pointer to a pointer to the block).
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#define KRONEX_CDECL __cdecl

struct FrameBufferBlock;
struct TimelineNode;
struct TimelineSegment;
struct HostRecord;

using FrameBufferHandle = FrameBufferBlock**;
using HostRecordHandle = HostRecord**;
using MemoryHandle = char**;

#pragma pack(push, 1)

// A frame buffer's block: the host keeps more, the plug-in reads these two.
struct FrameBufferBlock {
    uint8_t reserved0[16];
    int32_t rowBytes;      // 16: row stride in bytes
    int32_t bitsPerPixel;  // 20
};

struct HostTimeBase {
    uint8_t reserved0[4];
    uint32_t scale;       // 4
    int32_t sampleSize;   // 8: frames per second = scale / sampleSize
};

using AllocPtrFn = void*(KRONEX_CDECL*)(int32_t size);
using FreePtrFn = void(KRONEX_CDECL*)(void* block);
using AllocHandleFn = MemoryHandle(KRONEX_CDECL*)(int32_t size);

struct MemoryServices {
    AllocPtrFn allocPtr;        // slot 0
    void* slot1;
    void* slot2;
    FreePtrFn freePtr;          // slot 3
    AllocHandleFn allocHandle;  // slot 4
};

using MainWindowFn = HWND(KRONEX_CDECL*)();

struct WindowServices {
    void* slot0;
    MainWindowFn mainWindow;  // slot 1
};

using PixelsFn = void*(KRONEX_CDECL*)(FrameBufferHandle fb);
using BoundsFn = void(KRONEX_CDECL*)(FrameBufferHandle fb, RECT* bounds);
using RowBytesFn = int32_t(KRONEX_CDECL*)(FrameBufferHandle fb);
using NewBufferFn = FrameBufferHandle(KRONEX_CDECL*)(const RECT* bounds);
using BufferNoticeFn = void(KRONEX_CDECL*)(FrameBufferHandle fb);

struct FrameBufferServices {
    PixelsFn pixels;                // slot 0
    BoundsFn bounds;                // slot 1
    RowBytesFn rowBytes;            // slot 2: low 16 bits used
    NewBufferFn newBuffer;          // slot 3
    BufferNoticeFn disposeBuffer;   // slot 4
    BufferNoticeFn prepareBuffer;   // slot 5: on a new buffer before filling
    BufferNoticeFn releaseBuffer;   // slot 6: before disposal
};

// "Premiere Time Suite" version 1.
using TicksPerFrameFn = int32_t(KRONEX_CDECL*)(int32_t frameRateClass, int64_t* ticks);

struct TimeSuite {
    void* slot0;
    TicksPerFrameFn ticksPerFrame;  // slot 1
};

using AcquireSuiteFn = int32_t(KRONEX_CDECL*)(const char* name, int32_t version, void** suite);
using ReleaseSuiteFn = int32_t(KRONEX_CDECL*)(const char* name, int32_t version);

struct SuiteAccess {
    AcquireSuiteFn acquire;  // slot 0
    ReleaseSuiteFn release;  // slot 1
};

using ProjectSettingFn = int32_t(KRONEX_CDECL*)(int32_t which);
using SuiteAccessFn = SuiteAccess*(KRONEX_CDECL*)();

enum ProjectSetting : int32_t {
    kProjectFrameWidth = 1,
    kProjectFrameHeight = 2,
    kProjectRateDenominator = 11,
    kProjectRateNumerator = 12,
};

struct UtilityServices {
    ProjectSettingFn projectSetting;  // slot 0
    void* slot1to6[6];
    SuiteAccessFn suiteAccess;        // slot 7
};

using SegmentAtFn = TimelineSegment*(KRONEX_CDECL*)(int32_t time, void* timelineRef, int32_t flags);
using ReleaseSegmentFn = void(KRONEX_CDECL*)(TimelineSegment* segment);
using FrameRateFn = void(KRONEX_CDECL*)(void* timelineRef, uint32_t* scale, int32_t* sampleSize);

struct TimelineServices {
    SegmentAtFn segmentAt;             // slot 0
    ReleaseSegmentFn releaseSegment;   // slot 1
    void* slot2to9[8];
    FrameRateFn frameRate;             // slot 10
};

struct HostServices {
    int32_t interfaceVersion;
    MemoryServices* memory;
    WindowServices* window;
    FrameBufferServices* frameBuffers;
    UtilityServices* utility;
    TimelineServices* timeline;
};

using FetchFrameFn = int32_t(KRONEX_CDECL*)(int32_t frame, FrameBufferHandle fb, const RECT* bounds,
                                             void* cookie);

struct HostRecord {
    MemoryHandle settingsHandle;   // 0
    FrameBufferHandle sourceFrame; // 4
    FrameBufferHandle destFrame;   // 8
    int32_t frameTime;             // 12: time-base units from the clip start; fields when fields are on
    int32_t spanLength;            // 16
    uint8_t reserved20[1];
    void* fetchCookie;             // 21
    FetchFrameFn fetchFrame;       // 25
    uint8_t reserved29[6];
    uint16_t fieldFlags;           // 35
    uint8_t reserved37[4];
    HostTimeBase* timeBase;        // 41
    uint8_t reserved45[4];
    HostServices* services;        // 49
    void* timelineRef;             // 53
    uint8_t reserved57[32];
    uint32_t pixelFormatOut;       // 89
    int32_t pixelFormatIndex;      // 93
    int32_t instanceId;            // 97
    int32_t startValue;            // 101
    uint8_t reserved105[4];
    int32_t startDivisor;          // 109
};

struct TimelineSegment {
    uint8_t reserved0[16];
    int64_t tickPosition;  // 16: the scan steps past it to reach the next segment
    TimelineNode* root;    // 24
};

enum TimelineNodeKind : int32_t {
    kNodeMedia = 0,
    kNodeEffect = 1,
    kNodeBranch = 2,
    kNodePair = 3,
};

constexpr size_t kMediaNameSize = 272;   // from 20 up to the ticks at 292
constexpr size_t kEffectNameSize = 256;  // from 20 up to the instance at 276

struct MediaNodeBody {
    char name[kMediaNameSize];  // 20: the media file's path
    int64_t ticksA;             // 292
    int64_t ticksB;             // 300
};

struct EffectNodeBody {
    char name[kEffectNameSize];  // 20: match name
    int32_t instance;            // 276
    uint8_t reserved280[4];
    TimelineNode* child;         // 284
    uint8_t reserved288[8];
    int64_t startTicks;          // 296
};

struct BranchNodeBody {
    uint8_t reserved20[260];
    TimelineNode* second;  // 280
    TimelineNode* first;   // 284
};

struct PairNodeBody {
    TimelineNode* first;   // 20
    TimelineNode* second;  // 24
};

struct TimelineNode {
    uint8_t reserved0[8];
    int32_t kind;  // 8
    uint8_t reserved12[8];
    union {        // 20
        MediaNodeBody media;
        EffectNodeBody effect;
        BranchNodeBody branch;
        PairNodeBody pair;
    };
};

#pragma pack(pop)

// fieldFlags: 0x100 or 0x200 means one field per call; 0x200 with 0x1000 gives the order.
constexpr uint16_t kFieldUpper = 0x100;
constexpr uint16_t kFieldLower = 0x200;
constexpr uint16_t kFieldOrderSwap = 0x1000;

// 2 when the host hands one field per call (its times then count fields), else 1.
inline int32_t FieldFactor(uint16_t fieldFlags) { return (fieldFlags & (kFieldUpper | kFieldLower)) != 0 ? 2 : 1; }

// What the host asks of xFilter; every other selector is not handled.
enum Selector : int16_t {
    kSelectorExecute = 0,       // render the current frame
    kSelectorSetup = 1,         // create the settings block, or locate the clip and run the dialog
    kSelectorCapabilities = 4,  // the capability flags
    kSelectorPixelFormat = 6,   // the pixel format at the record's index
    kSelectorAcknowledge = 8,
};

// xFilter's results. The host knows a single failure value; each name says which
// failure a path reports with it.
constexpr int32_t kFilterOk = 0;
constexpr int32_t kFilterUnsupported = -100;    // selector not handled, or no record
constexpr int32_t kFilterNoSettings = -100;     // no settings block, or none could be created
constexpr int32_t kFilterNoWorkBuffer = -100;   // the host gave no memory for the frame
constexpr int32_t kFilterClipNotFound = -100;   // setup: the clip was not found on the timeline

// The single export, undecorated.
extern "C" __declspec(dllexport) int32_t KRONEX_CDECL xFilter(int16_t selector, HostRecordHandle record);

using XFilterFn = int32_t(KRONEX_CDECL*)(int16_t selector, HostRecordHandle record);

#ifndef _WIN64
static_assert(offsetof(HostRecord, settingsHandle) == 0);
static_assert(offsetof(HostRecord, sourceFrame) == 4);
static_assert(offsetof(HostRecord, destFrame) == 8);
static_assert(offsetof(HostRecord, frameTime) == 12);
static_assert(offsetof(HostRecord, spanLength) == 16);
static_assert(offsetof(HostRecord, fetchCookie) == 21);
static_assert(offsetof(HostRecord, fetchFrame) == 25);
static_assert(offsetof(HostRecord, fieldFlags) == 35);
static_assert(offsetof(HostRecord, timeBase) == 41);
static_assert(offsetof(HostRecord, services) == 49);
static_assert(offsetof(HostRecord, timelineRef) == 53);
static_assert(offsetof(HostRecord, pixelFormatOut) == 89);
static_assert(offsetof(HostRecord, pixelFormatIndex) == 93);
static_assert(offsetof(HostRecord, instanceId) == 97);
static_assert(offsetof(HostRecord, startValue) == 101);
static_assert(offsetof(HostRecord, startDivisor) == 109);
static_assert(offsetof(HostServices, memory) == 4);
static_assert(offsetof(HostServices, timeline) == 20);
static_assert(offsetof(MemoryServices, freePtr) == 12);
static_assert(offsetof(MemoryServices, allocHandle) == 16);
static_assert(offsetof(WindowServices, mainWindow) == 4);
static_assert(offsetof(FrameBufferServices, releaseBuffer) == 24);
static_assert(offsetof(UtilityServices, suiteAccess) == 28);
static_assert(offsetof(TimelineServices, frameRate) == 40);
static_assert(offsetof(TimeSuite, ticksPerFrame) == 4);
static_assert(offsetof(SuiteAccess, release) == 4);
static_assert(offsetof(TimelineSegment, root) == 24);
static_assert(offsetof(TimelineNode, kind) == 8);
static_assert(offsetof(TimelineNode, media.name) == 20);
static_assert(offsetof(TimelineNode, media.ticksA) == 292);
static_assert(offsetof(TimelineNode, media.ticksB) == 300);
static_assert(offsetof(TimelineNode, effect.instance) == 276);
static_assert(offsetof(TimelineNode, effect.child) == 284);
static_assert(offsetof(TimelineNode, effect.startTicks) == 296);
static_assert(offsetof(TimelineNode, branch.second) == 280);
static_assert(offsetof(TimelineNode, branch.first) == 284);
static_assert(offsetof(TimelineNode, pair.first) == 20);
static_assert(offsetof(TimelineNode, pair.second) == 24);
#endif
static_assert(offsetof(FrameBufferBlock, rowBytes) == 16);
static_assert(offsetof(FrameBufferBlock, bitsPerPixel) == 20);
static_assert(offsetof(HostTimeBase, scale) == 4);
static_assert(offsetof(HostTimeBase, sampleSize) == 8);
static_assert(offsetof(TimelineSegment, tickPosition) == 16);
