// The process-wide date and time picture lists. Slot 0 is the empty entry (" ",
// no date or no time), slot 1 is built in, slots 2 to count - 1 are the user's
// pictures stored as df02..df06 and tf02..tf06.
#pragma once

#include <cstdint>

constexpr int kFormatSlots = 7;
constexpr int kFormatSize = 30;  // a picture of at most 29 characters and its zero
constexpr int kFirstUserSlot = 2;

extern char dateFormats[kFormatSlots][kFormatSize];
extern char timeFormats[kFormatSlots][kFormatSize];
extern uint32_t dateFormatCount;  // 2 to 7
extern uint32_t timeFormatCount;  // 2 to 7

// An index into a list of count entries, kept at or below the last entry. Index 0
// (no element) stays valid even for a list that was never loaded.
uint32_t ClampFormatIndex(uint32_t index, uint32_t count);
