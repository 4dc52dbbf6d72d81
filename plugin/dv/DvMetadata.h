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

// A DIF sequence: 150 blocks of 80 bytes. Blocks 0 to 5 are the header, two
// subcode and three VAUX blocks; from block 6 each run of 16 starts with an audio
// block followed by 15 video blocks.
constexpr size_t kDvBlockSize = 80;
constexpr int kBlocksPerSequence = 150;
constexpr int kAudioBlocksPerSequence = 9;
constexpr int kFirstAudioBlock = 6;
constexpr int kAudioBlockStride = 16;
// An audio block's AAUX pack and its samples: the pack from block byte 3, the
// samples from byte 8 to the block's end.
constexpr size_t kAudioPackOffset = 3;
constexpr size_t kAudioDataOffset = 8;

// The first pack with this header among the VAUX packs of the pack blocks (15 a
// block, from block byte 3), or null.
const uint8_t* FindVauxPack(const uint8_t* blocks, uint8_t header);
// The same among the AAUX packs of the nine audio blocks of one DIF sequence
// (kDifSequenceSize bytes).
const uint8_t* FindAudioPack(const uint8_t* sequence, uint8_t header);
// Audio block k (0 to 8) of a DIF sequence.
inline const uint8_t* AudioBlock(const uint8_t* sequence, int k) {
    return sequence + (kFirstAudioBlock + k * kAudioBlockStride) * kDvBlockSize;
}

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

// DIF sequence 6 of the frame as the reader holds it (the pack blocks first), or
// null when the frame cannot be read.
const uint8_t* ReadPackBlocks(CDvAviReader& reader, uint32_t frame);

// A binary-coded decimal pack byte; mask keeps the tens digit from the flag bits above it.
int DecodeBcd(uint8_t value, uint8_t mask);
// Exactly the dates of the Gregorian calendar from 1970-01-01 to 2222-12-31.
bool IsValidDate(int day, int month, int year);
bool IsValidTime(int hours, int minutes, int seconds);
