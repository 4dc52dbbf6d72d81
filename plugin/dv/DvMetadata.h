// The recording date, time and tape timecode that a DV camcorder writes into every
// frame (IEC 61834 packs in the VAUX and subcode DIF blocks).
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <ctime>

class CDvAviReader;
class CTimecode;

// DIF sequence 6 carries the packs that are read; it exists in both 525/60 and
// 625/50 frames. Its header, two subcode and three VAUX blocks hold every pack
// read: kPackBlocksSize bytes from the sequence's start.
constexpr uint32_t kMetadataSequence = 6;
constexpr size_t kPackBlocksSize = 6 * 80;

// Decodes the packs of one frame's blocks (kPackBlocksSize bytes from the start of
// DIF sequence 6); pal tells the source's rate for the tape timecode. The results as
// ReadRecordingTm and ReadRecordingTime give them for a frame that can be read.
bool DecodeRecordingTm(const uint8_t* blocks, bool pal, tm* out, CTimecode* tape);
// The tape timecode of the same blocks at the source's rate: the first subcode time
// code pack that holds one. False, with tape at zero, when there is none.
bool DecodeTapeTimecode(const uint8_t* blocks, bool pal, CTimecode* tape);
bool DecodeRecordingTime(const uint8_t* blocks, bool pal, SYSTEMTIME* out, CTimecode* tape);

// Reads DIF sequence 6 of the frame; the VAUX date and time packs are used first, the
// subcode's as the fallback. tape (may be null) receives the subcode time code at the
// source's rate, or zero when there is none. False with out zeroed when no valid date
// or time is recorded; false with out untouched when the frame cannot be read.
// tm_wday, tm_yday and tm_isdst are -1.
bool ReadRecordingTm(CDvAviReader& reader, uint32_t frame, tm* out, CTimecode* tape);
// The same as a SYSTEMTIME (wDayOfWeek 0xFFFF, wMilliseconds 0); untouched on failure.
bool ReadRecordingTime(CDvAviReader& reader, uint32_t frame, SYSTEMTIME* out, CTimecode* tape);

// A binary-coded decimal pack byte; mask keeps the tens digit from the flag bits above it.
int DecodeBcd(uint8_t value, uint8_t mask);
// Exactly the dates of the Gregorian calendar from 1970-01-01 to 2222-12-31.
bool IsValidDate(int day, int month, int year);
bool IsValidTime(int hours, int minutes, int seconds);
