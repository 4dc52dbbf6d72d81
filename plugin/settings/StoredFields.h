// The settings fields whose defaults the registry keeps ("Save as default"): each
// value's name, its field in the block, how it is stored, and what a new block
// gets while the value is missing. SaveDefaults writes these values and a new
// instance's block is read from them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin/shared/FilterSettings.h"

enum class StoredType {
    Dword,     // a 4-byte field as REG_DWORD, bit for bit; a packed field as its whole value
    Fraction,  // a double as REG_BINARY
    Font,      // the LOGFONTA as REG_BINARY; missing: 24-point Arial at the screen's resolution
    Text,      // the title as REG_SZ; missing: empty
};

// The bytes a stored value fills in the block.
constexpr size_t StoredSize(StoredType type) {
    switch (type) {
        case StoredType::Dword:
            return sizeof(int32_t);
        case StoredType::Fraction:
            return sizeof(double);
        case StoredType::Font:
            return sizeof(LOGFONTA);
        case StoredType::Text:
            return kTitleSize;
    }
    return 0;
}

struct StoredField {
    const char* name;  // the registry value
    StoredType type;
    size_t offset;     // of the field in the block
    int32_t dwordDefault = 0;
    double fractionDefault = 0.0;
};

constexpr int32_t kDefaultTextColor = 0x00E0E0E0;
constexpr double kDefaultAnchorX = 0.08;
constexpr double kDefaultAnchorY = 0.75;
constexpr int32_t kDefaultTimecodeMode = kTimecodeTimeline | kTimecodeClip | kTimecodeTape;
constexpr int32_t kDefaultFlags = kFlagShowFrames | kFlagShowHours | kFlagShowPrefix;

inline constexpr StoredField kStoredFields[] = {
    {"mode", StoredType::Dword, offsetof(FilterSettings, mode), kModeDateTime},
    {"font", StoredType::Font, offsetof(FilterSettings, font)},
    {"color", StoredType::Dword, offsetof(FilterSettings, color), kDefaultTextColor},
    {"align", StoredType::Dword, offsetof(FilterSettings, align), 0},
    {"outlinecolor", StoredType::Dword, offsetof(FilterSettings, outlinecolor), 0},
    {"drawoutline", StoredType::Dword, offsetof(FilterSettings, drawoutline), 1},
    {"drawshadow", StoredType::Dword, offsetof(FilterSettings, drawshadow), 1},
    {"colorshadow", StoredType::Dword, offsetof(FilterSettings, colorshadow), 0},
    {"x", StoredType::Fraction, offsetof(FilterSettings, x), 0, kDefaultAnchorX},
    {"y", StoredType::Fraction, offsetof(FilterSettings, y), 0, kDefaultAnchorY},
    // A new block brings both format indexes within their lists and lines to 1 or 2.
    {"timeformat", StoredType::Dword, offsetof(FilterSettings, timeformat), 1},
    {"dateformat", StoredType::Dword, offsetof(FilterSettings, dateformat), 1},
    {"timeup", StoredType::Dword, offsetof(FilterSettings, timeup), 1},
    {"lines", StoredType::Dword, offsetof(FilterSettings, lines), 2},
    {"transp", StoredType::Dword, offsetof(FilterSettings, transp), 0},
    {"bkground", StoredType::Dword, offsetof(FilterSettings, bkground), 0},
    {"colorbkground", StoredType::Dword, offsetof(FilterSettings, colorbkground), 0},
    {"timecodemode", StoredType::Dword, offsetof(FilterSettings, timecodemode), kDefaultTimecodeMode},
    {"timecodestart", StoredType::Dword, offsetof(FilterSettings, timecodestart), 0},
    // Saved trimmed of leading and trailing blanks.
    {"title", StoredType::Text, offsetof(FilterSettings, title)},
    {"angle", StoredType::Dword, offsetof(FilterSettings, angle), 0},
    {"showduration", StoredType::Dword, offsetof(FilterSettings, showduration), 0},
    {"flags", StoredType::Dword, offsetof(FilterSettings, flags), kDefaultFlags},
    {"timeadjust", StoredType::Dword, offsetof(FilterSettings, timeadjust), 0},
    {"dateadjust", StoredType::Dword, offsetof(FilterSettings, dateadjust), 0},
};

constexpr bool StoredFieldsFitTheBlock() {
    for (const StoredField& field : kStoredFields) {
        if (field.offset > kFilterSettingsSize || StoredSize(field.type) > kFilterSettingsSize - field.offset) {
            return false;
        }
    }
    return true;
}
static_assert(StoredFieldsFitTheBlock());

// The stored field's bytes in a block.
inline char* StoredPlace(FilterSettings& block, const StoredField& field) {
    return reinterpret_cast<char*>(&block) + field.offset;
}
inline const char* StoredPlace(const FilterSettings& block, const StoredField& field) {
    return reinterpret_cast<const char*>(&block) + field.offset;
}
