// The filter's persisted settings: a 506-byte packed little-endian block that the
// host stores inside the user's project. Its layout is a file format; no field may
// move, widen or change order.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "plugin/shared/HostInterface.h"

#pragma pack(push, 1)

// The unit the clip locator works on, copied out of and back into the block whole.
struct SourceLocation {
    char sourcepath[MAX_PATH];  // ANSI, NUL-terminated
    int32_t sourcestart;        // source frame shown at the clip's first frame
    int32_t clipstart;          // timeline frame at which the clip begins
};

// timecodemode bits
constexpr uint32_t kTimecodeTimeline = 0x01;
constexpr uint32_t kTimecodeClip = 0x02;
constexpr uint32_t kTimecodeFile = 0x04;
constexpr uint32_t kTimecodeTape = 0x08;
constexpr uint32_t kTimecodeFormMask = 0x30;
constexpr uint32_t kTimecodeFormSmpte = 0x00;
constexpr uint32_t kTimecodeFormTime = 0x10;
constexpr uint32_t kTimecodeFormFrames = 0x20;

// flags bits
constexpr uint32_t kFlagShowFrames = 0x01;
constexpr uint32_t kFlagShowHours = 0x02;
constexpr uint32_t kFlagShowPrefix = 0x04;

// mode values
constexpr int32_t kModeDateTime = 0;
constexpr int32_t kModeTimecode = 1;

constexpr size_t kTitleSize = 32;

struct FilterSettings {
    uint16_t changecount;        // 0
    COLORREF color;              // 2
    COLORREF outlinecolor;       // 6
    COLORREF colorshadow;        // 10
    uint32_t transp;             // 14: percent
    SourceLocation location;     // 18: sourcepath, sourcestart, clipstart
    RECT framerect;              // 286
    int32_t mode;                // 302
    LOGFONTA font;               // 306
    int32_t align;               // 366: 0 left, 1 center, 2 right
    double x;                    // 370: anchor as a fraction of the width
    double y;                    // 378
    uint32_t timeformat;         // 386
    uint32_t dateformat;         // 390
    int32_t timeup;              // 394
    int32_t drawoutline;         // 398
    int32_t lines;               // 402: 1 or 2
    int32_t drawshadow;          // 406
    int32_t bkground;            // 410
    COLORREF colorbkground;      // 414
    uint32_t timecodemode;       // 418
    int8_t timecodestart[4];     // 422: frames, seconds, minutes, hours
    int32_t sourceisdv;          // 426
    int32_t ratescale;           // 430
    int32_t ratesamplesize;      // 434
    uint32_t fontrefheight;      // 438
    uint8_t reserved442[4];
    char title[kTitleSize];      // 446
    int32_t angle;               // 478
    int32_t showduration;        // 482
    uint32_t flags;              // 486
    int8_t timeadjust[4];        // 490: seconds, minutes, hours, unused
    int8_t dateadjust[4];        // 494: days, months, years as i16 at 496
    uint8_t reserved498[8];
};

#pragma pack(pop)

constexpr size_t kFilterSettingsSize = 506;
constexpr size_t kSourceLocationOffset = 18;

static_assert(sizeof(FilterSettings) == kFilterSettingsSize);
static_assert(sizeof(SourceLocation) == 268);
static_assert(offsetof(FilterSettings, location) == kSourceLocationOffset);
static_assert(offsetof(FilterSettings, location.sourcestart) == 278);
static_assert(offsetof(FilterSettings, location.clipstart) == 282);
static_assert(offsetof(FilterSettings, color) == 2);
static_assert(offsetof(FilterSettings, outlinecolor) == 6);
static_assert(offsetof(FilterSettings, colorshadow) == 10);
static_assert(offsetof(FilterSettings, transp) == 14);
static_assert(offsetof(FilterSettings, framerect) == 286);
static_assert(offsetof(FilterSettings, mode) == 302);
static_assert(offsetof(FilterSettings, font) == 306);
static_assert(offsetof(FilterSettings, font.lfFaceName) == 334);
static_assert(offsetof(FilterSettings, align) == 366);
static_assert(offsetof(FilterSettings, x) == 370);
static_assert(offsetof(FilterSettings, y) == 378);
static_assert(offsetof(FilterSettings, timeformat) == 386);
static_assert(offsetof(FilterSettings, dateformat) == 390);
static_assert(offsetof(FilterSettings, timeup) == 394);
static_assert(offsetof(FilterSettings, drawoutline) == 398);
static_assert(offsetof(FilterSettings, lines) == 402);
static_assert(offsetof(FilterSettings, drawshadow) == 406);
static_assert(offsetof(FilterSettings, bkground) == 410);
static_assert(offsetof(FilterSettings, colorbkground) == 414);
static_assert(offsetof(FilterSettings, timecodemode) == 418);
static_assert(offsetof(FilterSettings, timecodestart) == 422);
static_assert(offsetof(FilterSettings, sourceisdv) == 426);
static_assert(offsetof(FilterSettings, ratescale) == 430);
static_assert(offsetof(FilterSettings, ratesamplesize) == 434);
static_assert(offsetof(FilterSettings, fontrefheight) == 438);
static_assert(offsetof(FilterSettings, title) == 446);
static_assert(offsetof(FilterSettings, angle) == 478);
static_assert(offsetof(FilterSettings, showduration) == 482);
static_assert(offsetof(FilterSettings, flags) == 486);
static_assert(offsetof(FilterSettings, timeadjust) == 490);
static_assert(offsetof(FilterSettings, dateadjust) == 494);
static_assert(offsetof(FilterSettings, reserved498) == 498);

// The block behind the record's settings handle, or null when there is none.
FilterSettings* SettingsOf(HostRecordHandle record);

// A packed field as one 32-bit value, as the registry stores it.
int32_t PackedValue(const int8_t bytes[4]);

// The packed fields part by part, the one place that knows where each part lies.
// A field is copied out whole and stored back whole, so that a change of one part
// keeps the others as they were.

// timecodestart: frames, seconds, minutes, hours, one signed byte each.
struct TimecodeStart {
    int8_t hours;
    int8_t minutes;
    int8_t seconds;
    int8_t frames;

    static TimecodeStart Of(const FilterSettings& settings);
    void StoreIn(FilterSettings& settings) const;
};

// timeadjust: seconds, minutes, hours, one signed byte each, then a byte that
// nothing reads on its own but that counts in the whole value.
struct TimeAdjustment {
    int8_t hours;
    int8_t minutes;
    int8_t seconds;
    int8_t unused;

    static TimeAdjustment Of(const FilterSettings& settings);
    void StoreIn(FilterSettings& settings) const;
};

// dateadjust: days and months, one signed byte each, then years, signed 16 bits.
struct DateAdjustment {
    int16_t years;
    int8_t months;
    int8_t days;

    static DateAdjustment Of(const FilterSettings& settings);
    void StoreIn(FilterSettings& settings) const;
};
