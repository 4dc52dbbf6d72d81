/*
 * Checks how a run of frame clocks is cut into shots and how a shot is printed as a
 * comma-separated row. Tape() turns a short string into frames, MarkedTape() lays start markers
 * and damage over them, and FindShots() gets the result at 4 frames a second. Describe() and
 * Reasons() turn the shots back into text, so a table row can hold input and outcome side by side.
 * Frame numbers count from 0 and leave out the bars, and a shot's last frame belongs to it.
 */
#include "tools/stamp/dv/ShotList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A tape written as one letter a frame:
//   '0'..'9'  dated, that many seconds after the recording's own start
//   'a'..'e'  dated, in a second recording an hour later (a = its start)
//   '-'       no recording date     'x'  unreadable
// and '|' between frames just for reading.
std::vector<ShotFrame> Tape(const std::string& frames) {
    std::vector<ShotFrame> clocks;
    for (char c : frames) {
        if (c == '|') continue;
        FrameClock clock;
        if (c == '-') {
            clock.state = FrameState::kUndated;
        } else if (c == 'x') {
            clock.state = FrameState::kUnreadable;
        } else {
            // A letter lands an hour on: 'b' is 3600 + 1 = 3601 seconds, which the next statement
            // splits into hour 9 + 1, minute 60 % 60 = 0 and second 1, so 10:00:01.
            const uint32_t second = c >= 'a' ? 3600 + static_cast<uint32_t>(c - 'a') : static_cast<uint32_t>(c - '0');
            // SystemTimeToFileTime ignores the day of the week, so that field can hold 0xFFFF.
            SYSTEMTIME time{2002, 5, 0xFFFF, 7, static_cast<WORD>(9 + second / 3600),
                            static_cast<WORD>(second / 60 % 60), static_cast<WORD>(second % 60), 0};
            FILETIME file;
            SystemTimeToFileTime(&time, &file);
            clock.state = FrameState::kDated;
            clock.time = time;
            // The stamp counts units of 100 ns, so neighbouring digits lie 10,000,000 apart.
            clock.stamp = (static_cast<ULONGLONG>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
        }
        ShotFrame frame;
        frame.clock = clock;
        clocks.push_back(frame);
    }
    return clocks;
}

// "first-last" per shot, with '?' after an undated one.
std::string Describe(const std::vector<Shot>& shots) {
    std::string text;
    for (const Shot& shot : shots) {
        if (!text.empty()) text += ' ';
        text += std::to_string(shot.first) + "-" + std::to_string(shot.last) + (shot.dated ? "" : "?");
    }
    return text;
}

struct ShotCase {
    const char* what;
    const char* tape;  // at 4 frames a second, to keep the strings short
    const char* shots;
};

TEST(ShotListTest, SplitsWhereTheClockJumpsOrTheDateGoes) {
    // One frame more than kMaxDisturbanceFrames, so the row follows the constant if it changes.
    // For a gap of 10 the expected text would be "0-3 4-13? 14-17".
    const std::string longGap(kMaxDisturbanceFrames + 1, '-');
    const std::string longGapTape = "0000|" + longGap + "|4444";
    const std::string longGapShots = "0-3 4-" + std::to_string(3 + longGap.size()) + "? " +
                                     std::to_string(4 + longGap.size()) + "-" + std::to_string(7 + longGap.size());
    // A short gap is absorbed when the clock agrees on both sides: 1--1 stays in one shot, while
    // 1--a has second 1 before it and 3600 after, so the gap becomes shot 5-6. Two pointers in the
    // table come from c_str(), so longGapTape and longGapShots must outlive it unchanged.
    const ShotCase cases[] = {
        {"no frames", "", ""},
        {"one recording, clock running", "0000|1111|2222", "0-11"},
        {"clock jumps to another recording", "0000|1111|aaaa|bbbb", "0-7 8-15"},
        {"clock runs backwards", "3333|4444|0000", "0-7 8-11"},
        {"clock jumps forward within the day", "0000|5555", "0-3 4-7"},
        {"a few frames without date inside a recording", "0000|1--1|2222", "0-11"},
        {"unreadable frames inside a recording", "0000|1xx1|2222", "0-11"},
        {"one frame with a damaged date", "0000|1a11|2222", "0-11"},
        {"a damaged date next to missing ones", "0000|1a-x|2222", "0-11"},
        {"missing dates at a recording break", "0000|1--a|bbbb", "0-4 5-6? 7-11"},
        {"undated start of the tape", "----|0000", "0-3? 4-7"},
        {"undated end of the tape", "0000|--", "0-3 4-5?"},
        {"a tape without dates", "------", "0-5?"},
        {"a long stretch without date", longGapTape.c_str(), longGapShots.c_str()},
        {"the same recording after a long undated stretch still splits", "00|------------------|00", "0-1 2-19? 20-21"},
    };
    for (const ShotCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Describe(FindShots(Tape(c.tape), 4)), c.shots);
    }
}

TEST(ShotListTest, ShotsCarryTheirFirstAndLastRecordingTimes) {
    const std::vector<Shot> shots = FindShots(Tape("0000|1111|2--2|aaaa|----"), 4);
    ASSERT_EQ(shots.size(), 3u);
    // The length comes from frame numbers, not from the clock: 12 frames at 4 a second are 3.00 s,
    // though the recording times lie only 2 s apart.
    EXPECT_EQ(ShotRow(1, shots[0], 4, 1), "1,0,11,2002-05-07,09:00:00,2002-05-07,09:00:02,0:00:03.00,file start,0\n");
    EXPECT_EQ(ShotRow(2, shots[1], 4, 1), "2,12,15,2002-05-07,10:00:00,2002-05-07,10:00:00,0:00:01.00,clock jump,0\n");
    EXPECT_EQ(ShotRow(3, shots[2], 4, 1), "3,16,19,,,,,0:00:01.00,no date,0\n");
    // NTSC: 30000/1001 frames a second.
    Shot ntsc = shots[2];
    // The undated shot keeps the date fields empty, so only the length is at stake: 30 * 1001 /
    // 30000 = 1.001 s prints as 1.00, and further down 108000 frames give 3603.6 s, or 1:00:03.60.
    ntsc.first = 0;
    ntsc.last = 29;
    EXPECT_EQ(ShotRow(1, ntsc, 30000, 1001), "1,0,29,,,,,0:00:01.00,no date,0\n");
    ntsc.last = 30 * 3600 - 1;
    EXPECT_EQ(ShotRow(1, ntsc, 30000, 1001), "1,0,107999,,,,,1:00:03.60,no date,0\n");
}

// Tape() with a second row of one letter a frame: 's' the camcorder's start
// marker, 'd' a damaged frame, 'b' both, '.' neither ('|' as in the first row).
std::vector<ShotFrame> MarkedTape(const std::string& frames, const std::string& marks) {
    std::vector<ShotFrame> tape = Tape(frames);
    size_t frame = 0;
    for (char c : marks) {
        if (c == '|') continue;
        if (frame < tape.size()) {
            tape[frame].startMarker = c == 's' || c == 'b';
            tape[frame].damaged = c == 'd' || c == 'b';
        }
        ++frame;
    }
    return tape;
}

// "first-last:reason:damaged" per shot.
std::string Reasons(const std::vector<Shot>& shots) {
    std::string text;
    for (const Shot& shot : shots) {
        if (!text.empty()) text += ' ';
        text += std::to_string(shot.first) + "-" + std::to_string(shot.last) + ":" + ShotStartText(shot.start) + ":" +
                std::to_string(shot.damagedFrames);
    }
    return text;
}

// The first shot says file start even without a date, and a marker outranks a clock jump on the
// same frame. In the disturbance row the marker sits on frame 7, so 1--1, which is bridged without
// it, breaks up into 0-4, 5-6 and 7-11. In d..d|....|b.dd frames 0 and 3 count for the first shot,
// and 8, 10 and 11 for the second.
TEST(ShotListTest, StartMarkersSplitAndEveryShotSaysWhyItStarts) {
    const struct {
        const char* what;
        const char* tape;
        const char* marks;
        const char* shots;
    } cases[] = {
        {"a start marker inside a running clock", "0000|1111", "s...|s...",
         "0-3:file start:0 4-7:start marker:0"},
        {"a marker on several frames splits once", "0000|1111", "....|sss.", "0-3:file start:0 4-7:start marker:0"},
        {"a marker with a clock jump", "0000|aaaa", "....|s...", "0-3:file start:0 4-7:start marker:0"},
        {"a jump without a marker", "0000|aaaa", "........", "0-3:file start:0 4-7:clock jump:0"},
        {"no date, then the clock", "--00|1111", "........", "0-1:file start:0 2-7:clock jump:0"},
        {"a marker behind a short disturbance is not bridged", "0000|1--1|2222", "....|...s|....",
         "0-4:file start:0 5-6:no date:0 7-11:start marker:0"},
        {"damaged frames counted in their shot", "0000|1111|aaaa", "d..d|....|b.dd",
         "0-7:file start:2 8-11:start marker:3"},
        {"an undated shot's damage", "0000|----------------", "....|d...............",
         "0-3:file start:0 4-19:no date:1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Reasons(FindShots(MarkedTape(c.tape, c.marks), 4)), c.shots);
    }
}

}  // namespace
