/*
 * Writes one CSV row for each frame of a DV clip, to standard output or to a named file. RunDump
 * checks the input, opens it in the plug-in's reader and collects the rows of DumpRow in a buffer
 * that it flushes in large pieces. The previous recording time travels from row to row through a
 * variable of RunDump, so the frames must be asked for in order. A named file is written under a
 * temporary path and committed only after the last write succeeded.
 */
#include "tools/stamp/RecordingDump.h"

#include <cstdio>

#include "plugin/caption/Timecode.h"
#include "plugin/dv/DvAviReader.h"
#include "plugin/dv/DvMetadata.h"
#include "tools/stamp/Console.h"
#include "tools/stamp/InputCheck.h"
#include "tools/stamp/StreamIo.h"
#include "tools/stamp/TempOutput.h"
#include "tools/stamp/TextConvert.h"

namespace {

// Stands for having nothing to compare with; a date that cannot be converted gives it too.
constexpr ULONGLONG kNoTime = 0;
constexpr ULONGLONG kFileTimeSecond = 10000000;
constexpr size_t kFlushBytes = 1u << 16;

ULONGLONG FileTimeOf(const SYSTEMTIME& time) {
    FILETIME file;
    if (!SystemTimeToFileTime(&time, &file)) return kNoTime;
    return (static_cast<ULONGLONG>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
}

}  // namespace

std::string DumpRow(CDvAviReader& reader, uint32_t frame, ULONGLONG* previous) {
    SYSTEMTIME recorded{};
    recorded.wYear = 0xFFFF;  // stays when the frame cannot be read at all
    CTimecode tape;
    const bool dated = ReadRecordingTime(reader, frame, &recorded, &tape);
    char row[128];
    if (!dated && recorded.wYear == 0xFFFF) {
        // Rows without a date clear previous, so the next dated frame is not compared across the
        // gap.
        std::snprintf(row, sizeof row, "%u,,,,unreadable frame\n", frame);
        *previous = kNoTime;
        return row;
    }
    char timecode[32];
    tape.Format(timecode, sizeof timecode, kTimecodeSmpte);
    if (!dated) {
        std::snprintf(row, sizeof row, "%u,,,%s,no recording date\n", frame, timecode);
        *previous = kNoTime;
        return row;
    }
    // Within a shot the clock stands or moves on by one second from frame to frame.
    const ULONGLONG now = FileTimeOf(recorded);
    // After 12:00:05, a frame at 12:00:05 or 12:00:06 passes, while 12:00:04 or 12:00:07 is marked
    // as a jump.
    const bool jump = *previous != kNoTime && (now < *previous || now - *previous > kFileTimeSecond);
    *previous = now;
    std::snprintf(row, sizeof row, "%u,%04u-%02u-%02u,%02u:%02u:%02u,%s,%s\n", frame, recorded.wYear,
                  recorded.wMonth, recorded.wDay, recorded.wHour, recorded.wMinute, recorded.wSecond, timecode,
                  jump ? "clock jump" : "");
    return row;
}

int RunDump(const StampOptions& options) {
    std::string error;
    std::unique_ptr<CProcessLauncher> launcher = MakeLauncher(options.bridgeDir, &error);
    DvAviInput input;
    // The launcher is tested first because the check dereferences it; either failure has filled
    // error.
    if (!launcher || !CheckDvAviInput(*launcher, options.input, &input, &error)) {
        ReportError(error);
        return 1;
    }
    CDvAviReader reader;
    if (!reader.Open(input.ansiPath.c_str())) {
        ReportError("the plug-in's DV reader cannot read " + Utf8FromWide(options.input));
        return 1;
    }
    CTempOutput output;
    HANDLE stream = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE file = INVALID_HANDLE_VALUE;
    if (!options.output.empty()) {
        if (!output.Begin(FullPathOf(options.output), Utf8FromWide(options.output), &error)) {
            ReportError(error);
            return 1;
        }
        file = CreateFileW(output.TempPath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
        stream = file;
    }
    std::string text = kDumpHeader;
    ULONGLONG previous = kNoTime;
    bool ok = stream != INVALID_HANDLE_VALUE;
    for (uint32_t frame = 0; ok && frame < reader.framecount; ++frame) {
        text += DumpRow(reader, frame, &previous);
        // Bounds the buffer at 64 KiB plus one row, however long the clip is.
        if (text.size() >= kFlushBytes) {
            ok = WriteFully(stream, text.data(), text.size());
            text.clear();
        }
    }
    ok = ok && WriteFully(stream, text.data(), text.size());
    // Taken before CloseHandle, which could replace the error of the failed write.
    const DWORD code = GetLastError();
    // The file was opened without sharing, so it has to be closed before Commit works on it.
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (!ok) {
        ReportError("cannot write the list: " + SystemMessage(code));
        return 1;
    }
    if (!options.output.empty() && !output.Commit(&error)) {
        ReportError(error);
        return 1;
    }
    return 0;
}
