/*
 * Checks the text a progress line writes to the error stream, by sending that stream into a temp
 * file and reading the bytes back. CErrorsToFile swaps the process's error handle for its own
 * lifetime, so the file is read only after the inner scope has ended and the handle is closed.
 * Real Sleep calls make an update due, so the results depend on the clock.
 */
#include "tools/stamp/util/ProgressLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TempFile.h"

namespace {

// The error stream goes into a file while the progress line is drawn.
class CErrorsToFile {
public:
    explicit CErrorsToFile(const char* path)
        : saved_(GetStdHandle(STD_ERROR_HANDLE)),
          file_(CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr)) {
        SetStdHandle(STD_ERROR_HANDLE, file_);
    }
    ~CErrorsToFile() {
        // The old handle goes back first, so the error stream never names a handle that is already
        // closed. saved_ is only borrowed and stays open.
        SetStdHandle(STD_ERROR_HANDLE, saved_);
        if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    }
    CErrorsToFile(const CErrorsToFile&) = delete;
    CErrorsToFile& operator=(const CErrorsToFile&) = delete;

private:
    HANDLE saved_;
    HANDLE file_;
};

TEST(ProgressLineTest, WhatFollowsItTakesTheLine) {
    struct Case {
        const char* what;
        bool enabled;
        DWORD milliseconds;  // before the update; lines are drawn a quarter second apart
        bool drawn;
    } const cases[] = {
        {"drawn", true, 300, true},
        {"finished before a line was due", true, 0, false},
        {"not on a terminal", false, 300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFile log(".txt");
        {
            CErrorsToFile errors(log.path());
            CProgressLine progress(50, c.enabled, "file 1 of 2: ");
            Sleep(c.milliseconds);
            progress.Update(10);
            progress.Finish();
        }
        const std::vector<uint8_t> bytes = ReadFileBytes(log.path());
        const std::string text(bytes.begin(), bytes.end());
        if (!c.drawn) {
            EXPECT_EQ(text, "");
            continue;
        }
        // "\r<line>\r<as many blanks>\r": the cursor ends at the start of a blank line.
        ASSERT_GE(text.size(), 3u);
        EXPECT_EQ(text.find('\n'), std::string::npos);
        EXPECT_EQ(text.back(), '\r');
        // Skips the last \r to find the one before the blanks. With a line of 30 characters the
        // text has 63: blanks is 31, and 63 - 31 - 2 leaves 30 spaces to compare.
        const size_t blanks = text.rfind('\r', text.size() - 2);
        const std::string line = text.substr(1, blanks - 1);
        EXPECT_EQ(line.rfind("file 1 of 2: frame 10 of 50", 0), 0u) << line;
        EXPECT_EQ(text.substr(blanks + 1, text.size() - blanks - 2), std::string(line.size(), ' '));
    }
}

TEST(ProgressLineTest, PiecesCountOnFromTheFramesBefore) {
    TempFile log(".txt");
    {
        CErrorsToFile errors(log.path());
        CProgressLine progress(900, true, "the shots: ");
        for (uint32_t piece = 0; piece < 3; ++piece) {
            progress.StartPiece(piece * 300);
            Sleep(300);
            // 120 counts within the piece: after StartPiece(300) the line shows 300 + 120 = 420.
            // The wait is longer than a quarter second, so each of the three updates is drawn.
            progress.Update(120);
        }
    }
    const std::vector<uint8_t> bytes = ReadFileBytes(log.path());
    const std::string text(bytes.begin(), bytes.end());
    for (const char* shown : {"\rthe shots: frame 120 of 900", "\rthe shots: frame 420 of 900",
                              "\rthe shots: frame 720 of 900"}) {
        EXPECT_NE(text.find(shown), std::string::npos) << shown << " in " << text;
    }
}

}  // namespace
