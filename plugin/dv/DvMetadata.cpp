/*
 * Turns the raw bytes of one DIF sequence into a checked recording date, time and tape timecode.
 * The reader-based calls fetch the sequence through ReadPackBlocks and hand its pointer to the
 * decoders, which work on bytes alone and keep no state between calls. Date and time come from
 * fixed VAUX positions first, and whichever fails its range check is looked for in the subcode
 * packs. The two pack finders search by header byte instead.
 */
#include "plugin/dv/DvMetadata.h"

#include <cstring>

#include "plugin/dv/DvAviReader.h"
#include "plugin/shared/MilliTime.h"
#include "plugin/shared/Timecode.h"

namespace {

// VAUX block 5 (sequence byte 400): its 12th and 13th packs, at block bytes 58 and 63,
// are the recording date and time. Their header bytes are not checked.
constexpr size_t kVauxDatePack = 400 + 58;
constexpr size_t kVauxTimePack = 400 + 63;
// Subcode block 1 (sequence byte 80): six sync blocks of 8 bytes from block byte 3,
// each carrying one pack from its byte 3.
constexpr size_t kSubcodeFirstPack = 80 + 6;
constexpr size_t kSubcodePackStride = 8;
constexpr int kSubcodePacks = 6;
static_assert(kVauxTimePack + 5 <= kPackBlocksSize, "the VAUX packs lie in the pack blocks");
static_assert(kSubcodeFirstPack + kSubcodePacks * kSubcodePackStride <= kPackBlocksSize,
              "the subcode packs lie in the pack blocks");

constexpr uint8_t kPackTimecode = 0x13;
constexpr uint8_t kPackRecordingDate = 0x62;
constexpr uint8_t kPackRecordingTime = 0x63;

struct RecordedDate {
    int day;
    int month;
    int year;
};

struct RecordedTime {
    int hours;
    int minutes;
    int seconds;
};

// pack points at the pack header byte PC0; the data bytes follow it.
bool DecodeDatePack(const uint8_t* pack, RecordedDate* date) {
    // The mask drops flag bits but does not prove a digit is present. An unrecorded byte 0xFF
    // gives 3 * 10 + 15 = 45 here, which the range check below then refuses.
    date->day = DecodeBcd(pack[2], 0x3);
    date->month = DecodeBcd(pack[3], 0x1);
    const int yy = DecodeBcd(pack[4], 0xF);
    // Two-digit years pivot at 70: 69 becomes 2069 and 70 becomes 1970, the earliest year
    // IsValidDate accepts.
    date->year = yy < 70 ? 2000 + yy : 1900 + yy;
    return IsValidDate(date->day, date->month, date->year);
}

// The fields are written even when the result is false, so a caller may use them only after true.
bool DecodeTimePack(const uint8_t* pack, RecordedTime* time) {
    time->seconds = DecodeBcd(pack[2], 0x7);
    time->minutes = DecodeBcd(pack[3], 0x7);
    time->hours = DecodeBcd(pack[4], 0x3);
    return IsValidTime(time->hours, time->minutes, time->seconds);
}

bool DecodeTimecodePack(const uint8_t* pack, CTimecode* tape) {
    return tape->SetHMSF(DecodeBcd(pack[4], 0x3), DecodeBcd(pack[3], 0x7), DecodeBcd(pack[2], 0x7),
                         DecodeBcd(pack[1], 0x3));
}

// The VAUX blocks (sequence blocks 3 to 5) and their 15 packs of 5 bytes.
constexpr size_t kFirstVauxBlock = 3 * kDvBlockSize;
constexpr int kVauxBlocks = 3;
constexpr int kPacksPerVauxBlock = 15;
constexpr size_t kPackSize = 5;
static_assert(kFirstVauxBlock + kVauxBlocks * kDvBlockSize <= kPackBlocksSize, "the VAUX lies in the pack blocks");

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

}  // namespace

const uint8_t* ReadPackBlocks(CDvAviReader& reader, uint32_t frame) {
    if (!reader.IsOpen() || frame >= reader.framecount) return nullptr;
    return reader.ReadSequence(frame, kMetadataSequence);
}

const uint8_t* FindVauxPack(const uint8_t* blocks, uint8_t header) {
    for (int b = 0; b < kVauxBlocks; ++b) {
        // Skips the 3 bytes ahead of the packs; 3 + 15 * 5 = 78, so the scan stays inside the
        // 80-byte block.
        const uint8_t* pack = blocks + kFirstVauxBlock + b * kDvBlockSize + 3;
        for (int k = 0; k < kPacksPerVauxBlock; ++k, pack += kPackSize) {
            if (pack[0] == header) return pack;
        }
    }
    return nullptr;
}

// Needs the whole sequence, not just the pack blocks: the last audio block is 6 + 8 * 16 = 134,
// which starts at byte 10720.
const uint8_t* FindAudioPack(const uint8_t* sequence, uint8_t header) {
    for (int k = 0; k < kAudioBlocksPerSequence; ++k) {
        const uint8_t* pack = AudioBlock(sequence, k) + kAudioPackOffset;
        if (pack[0] == header) return pack;
    }
    return nullptr;
}

int DecodeBcd(uint8_t value, uint8_t mask) {
    // With mask 0x7, 0xD9 gives 5 * 10 + 9 = 59.
    return ((value >> 4) & mask) * 10 + (value & 0x0F);
}

bool IsValidDate(int day, int month, int year) {
    // Must come before the table lookup, since month - 1 is used as its index.
    if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1970 || year > 2222) return false;
    static const int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int days = kDaysInMonth[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
    return day <= days;
}

bool IsValidTime(int hours, int minutes, int seconds) {
    // The casts turn a negative value into a huge one, so a single comparison checks both ends.
    return static_cast<unsigned>(hours) <= 23 && static_cast<unsigned>(minutes) <= 59 &&
           static_cast<unsigned>(seconds) <= 59;
}

bool DecodeTapeTimecode(const uint8_t* blocks, bool pal, CTimecode* tape) {
    // Until a time code pack is found the tape shows zero at the source's rate.
    tape->SetStandard(pal ? 25.0 : 29.97);
    tape->SetSeconds(0.0);
    for (int k = 0; k < kSubcodePacks; ++k) {
        const uint8_t* pack = blocks + kSubcodeFirstPack + k * kSubcodePackStride;
        // A pack with the right header but a refused value does not end the search; a later one
        // may still hold a usable timecode.
        if (pack[0] == kPackTimecode && DecodeTimecodePack(pack, tape)) return true;
    }
    return false;
}

bool DecodeRecordingTm(const uint8_t* blocks, bool pal, tm* out, CTimecode* tape) {
    // The result is ignored on purpose: the timecode is independent of the date and time, and tape
    // is filled even when those are missing.
    if (tape != nullptr) DecodeTapeTimecode(blocks, pal, tape);
    RecordedDate date;
    RecordedTime time;
    bool dateok = DecodeDatePack(blocks + kVauxDatePack, &date);
    bool timeok = DecodeTimePack(blocks + kVauxTimePack, &time);

    // Each half falls back separately, so a VAUX date can be paired with a subcode time. The loop
    // is skipped when both VAUX packs are valid.
    for (int k = 0; k < kSubcodePacks && !(dateok && timeok); ++k) {
        const uint8_t* pack = blocks + kSubcodeFirstPack + k * kSubcodePackStride;
        switch (pack[0]) {
        case kPackRecordingDate:
            // The guard keeps a date already accepted from being overwritten by a subcode pack.
            if (!dateok) dateok = DecodeDatePack(pack, &date);
            break;
        case kPackRecordingTime:
            if (!timeok) timeok = DecodeTimePack(pack, &time);
            break;
        default:
            break;
        }
    }

    // Cleared before the test so that a failed decode leaves zeros, not the caller's old values.
    memset(out, 0, sizeof(*out));
    if (!dateok || !timeok) return false;
    out->tm_sec = time.seconds;
    out->tm_min = time.minutes;
    out->tm_hour = time.hours;
    out->tm_mday = date.day;
    // tm counts months from 0 and years from 1900: March 2004 is stored as 2 and 104.
    out->tm_mon = date.month - 1;
    out->tm_year = date.year - 1900;
    // Zeros left here would read as Sunday, 1 January and no daylight saving; -1 marks all three
    // as unknown.
    out->tm_wday = -1;
    out->tm_yday = -1;
    out->tm_isdst = -1;
    return true;
}

bool DecodeRecordingTime(const uint8_t* blocks, bool pal, SYSTEMTIME* out, CTimecode* tape) {
    // Decoding into a local keeps out untouched on failure, though tape may already have been set.
    tm recorded;
    if (!DecodeRecordingTm(blocks, pal, &recorded, tape)) return false;
    *out = SystemTimeFromTm(recorded, 0);
    return true;
}

bool ReadRecordingTm(CDvAviReader& reader, uint32_t frame, tm* out, CTimecode* tape) {
    const uint8_t* blocks = ReadPackBlocks(reader, frame);
    // When the blocks cannot be had, the decoder is not run and tape keeps its old value too.
    return blocks != nullptr && DecodeRecordingTm(blocks, reader.ispal == 1, out, tape);
}

bool ReadRecordingTime(CDvAviReader& reader, uint32_t frame, SYSTEMTIME* out, CTimecode* tape) {
    const uint8_t* blocks = ReadPackBlocks(reader, frame);
    return blocks != nullptr && DecodeRecordingTime(blocks, reader.ispal == 1, out, tape);
}
