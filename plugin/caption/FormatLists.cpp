/*
 * Holds the picture lists and bounds indices into them.
 */
#include "plugin/caption/FormatLists.h"

char dateFormats[kFormatSlots][kFormatSize];
char timeFormats[kFormatSlots][kFormatSize];
uint32_t dateFormatCount = 0;
uint32_t timeFormatCount = 0;

uint32_t ClampFormatIndex(uint32_t index, uint32_t count) {
    // Count 9 gives last 6; count 0 gives 0 without wrapping.
    const uint32_t last = count == 0 ? 0 : (count < kFormatSlots ? count : kFormatSlots) - 1;
    return index < last ? index : last;
}
