/*
 * Writes the list of a tape as comma-separated rows, one for each frame or one for each shot, to a
 * file or to standard output. RunListing opens the input, passes the rows through CListWriter and
 * gathers damage in a tally on the way. DumpRow builds the row of one frame and carries the
 * recording clock from frame to frame in previous, so it must be called in frame order. A list
 * file is written under a temporary name and committed only after a complete, uninterrupted write;
 * warnings, statistics and the report follow.
 */
#include "tools/stamp/run/RecordingDump.h"

#include <cstdio>

#include "plugin/shared/Timecode.h"
#include "tools/stamp/dv/DvDamage.h"
#include "tools/stamp/dv/FrameFacts.h"
#include "tools/stamp/util/Console.h"
#include "tools/stamp/input/InputCheck.h"
#include "tools/stamp/util/ExitCodes.h"
#include "tools/stamp/util/Interruption.h"
#include "tools/stamp/plan/RunPlan.h"
#include "tools/stamp/run/RunContext.h"
#include "tools/stamp/util/Paths.h"
#include "tools/stamp/util/ProgressLine.h"
#include "tools/stamp/dv/RecordingClock.h"
#include "tools/stamp/dv/ShotList.h"
#include "tools/stamp/run/ReportRun.h"
#include "tools/stamp/util/ScopedHandle.h"
#include "tools/stamp/util/StreamIo.h"
#include "tools/stamp/output/TempOutput.h"
#include "tools/stamp/util/SystemMessage.h"
#include "tools/stamp/util/TextConvert.h"

namespace {

// No clock to compare with: at the start of the list and after an unreadable or undated frame.
constexpr ULONGLONG kNoTime = 0;
constexpr size_t kFlushBytes = 1u << 16;
constexpr uint32_t kProgressStep = 1024;

// Collects rows and writes them in large pieces.
class CListWriter {
public:
    // An invalid handle makes the list start as failed, so nothing is written and Flush returns
    // false.
    explicit CListWriter(HANDLE stream) : stream_(stream), ok_(stream != INVALID_HANDLE_VALUE) {}
    void Put(const std::string& row) {
        text_ += row;
        if (text_.size() >= kFlushBytes) Flush();
    }
    bool Flush() {
        // After one failed write no other is tried, so the output never goes on behind a gap. The
        // text is dropped all the same, which keeps the buffer from growing.
        ok_ = ok_ && WriteFully(stream_, text_.data(), text_.size());
        text_.clear();
        return ok_;
    }

private:
    HANDLE stream_;
    bool ok_;
    std::string text_;
};

// The camera, damage and mark fields of a frame's row, each empty where the
// frame carries none.
std::string FactFields(const FrameFacts& facts) {
    // Eight camera fields, five counts and one mark, each led by its comma: 14 commas alone stand
    // for a frame not read whole and keep the columns in line.
    constexpr size_t kFields = 14;
    if (!facts.whole) return std::string(kFields, ',');
    std::string fields;
    char text[kCameraTextSize];
    using Format = void (*)(const DvCameraSettings&, char (&)[kCameraTextSize]);
    static const Format kCamera[] = {FormatIris,         FormatShutter, FormatGain, FormatExposureMode,
                                     FormatWhiteBalance, FormatFocus,   FormatZoom, FormatStabiliser};
    for (Format format : kCamera) {
        format(facts.cameraSettings, text);
        fields += ",";
        fields += text;
    }
    const DvFrameDamage& damage = facts.damage;
    for (uint32_t count : {damage.concealed[0], damage.concealed[1], damage.Uncorrected(), damage.audioErrorSamples,
                           damage.sequencesWithoutAudioSource}) {
        fields += "," + std::to_string(count);
    }
    const bool end = facts.marks.audioEnd;
    // Both marks share one field, which holds start, end, start end or nothing.
    fields += facts.marks.Start() ? (end ? ",start end" : ",start") : end ? ",end" : ",";
    return fields;
}

// The row of a last frame cut short: nothing of it is read, since what the
// reader would find there belongs to no frame.
std::string IncompleteRow(uint32_t frame, const DvAviInput& input) {
    // The number is one past the last whole frame: after 250 whole frames, 0 to 249, this row is
    // number 250.
    return std::to_string(frame) + ",,,,incomplete frame: " + std::to_string(input.incompleteBytes) + " of " +
           std::to_string(input.frameBytes) + " bytes" + FactFields(FrameFacts()) + "\n";
}

}  // namespace

// Builds one row and moves previous on for the next call. Five columns stand before those of
// FactFields: frame number, date, time, tape time code and note; rows without a date leave theirs
// empty. damage may be null, and then nothing is tallied.
std::string DumpRow(CDvPackReader& reader, uint32_t frame, ULONGLONG* previous, CDamageTally* damage) {
    FrameFacts facts;
    ReadFrameFacts(reader, frame, &facts);
    const FrameClock& clock = facts.clock;
    const CTimecode& tape = facts.tape;
    const std::string number = std::to_string(frame);
    if (clock.state == FrameState::kUnreadable) {
        *previous = kNoTime;
        return number + ",,,,unreadable frame" + FactFields(facts) + "\n";
    }
    if (damage && facts.whole) damage->Add(frame, facts.damage);
    const std::string fields = FactFields(facts) + "\n";
    // A frame without a time code pack lists none: the zero that the caption
    // shows for it is no time on the tape.
    char timecode[32] = "";
    if (clock.timecode) tape.Format(timecode, sizeof timecode, kTimecodeSmpte);
    const std::string noTimecode = clock.timecode ? "" : "no time code";
    if (clock.state == FrameState::kUndated) {
        *previous = kNoTime;
        return number + ",,," + timecode + ",no recording date" + (clock.timecode ? "" : "; " + noTimecode) + fields;
    }
    // The clock is expected to have moved on by one frame. Without an earlier clock there is no
    // jump, so the first dated frame has none.
    const bool jump = *previous != kNoTime && !ClockContinues(*previous, clock.stamp, 1);
    *previous = clock.stamp;
    // A jump on a frame without a time code gives "clock jump; no time code"; a frame with a time
    // code and no jump gets an empty note.
    const std::string note = jump && !clock.timecode ? "clock jump; " + noTimecode : jump ? "clock jump" : noTimecode;
    return number + "," + DateTimeCsv(clock.time) + "," + timecode + "," + note + fields;
}

int RunListing(const RunContext& run, const StampJob& job) {
    const StampOptions& options = run.options;
    std::string error;
    const std::wstring& outputPath = job.outputPath;
    const std::string& shownOutput = job.shownOutput;
    // A list on standard output has no folder of its own for an AVI copy.
    const std::wstring wrapFolder = TemporaryCopyFolder(
        options.tempFolder, outputPath.empty() ? run.launcher.TemporaryFolder() : FolderOf(outputPath));
    OpenedInput opened;
    DvAviInput& input = opened.input;
    CDvPackReader& reader = opened.reader;
    input.progress = !options.quiet && ErrIsTerminal();
    if (!OpenPackInput(run.launcher, job.input, wrapFolder, &opened, &error)) return ReportFailure(error);
    ReportStretches(input, std::string());
    CTempOutput output;
    HANDLE stream = GetStdHandle(STD_OUTPUT_HANDLE);
    CScopedHandle file;
    if (!outputPath.empty()) {
        if (!output.Begin(outputPath, shownOutput, &error, &run.launcher)) return ReportFailure(error);
        file.Reset(CreateFileW(output.TempPath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
        // The standard output handle is never put into file, so the Reset below closes only a list
        // file.
        stream = file.Get();
    }
    CListWriter list(stream);
    const CStopwatch stopwatch;
    CDamageTally damage;
    {
        // The progress line has a block of its own, so that it has ended before the messages below
        // are written.
        CProgressLine progress(input.frameCount, !options.quiet && ErrIsTerminal());
        if (options.action == ToolAction::kShots) {
            list.Put(kShotListHeader);
            const std::vector<Shot> shots = ReadShots(reader, input.frameCount, &progress, &damage);
            for (size_t i = 0; i < shots.size(); ++i) {
                list.Put(ShotRow(i + 1, shots[i], input.media.rateNumerator, input.media.rateDenominator));
            }
        } else {
            list.Put(kDumpHeader);
            ULONGLONG previous = kNoTime;
            // An interruption only ends the loop here; the check after the flush makes it a
            // failure, before the list file could be committed.
            for (uint32_t frame = 0; frame < input.frameCount && !Interrupted(); ++frame) {
                if (frame % kProgressStep == 0) progress.Update(frame);
                list.Put(DumpRow(reader, frame, &previous, &damage));
            }
            if (input.incompleteLastFrame) list.Put(IncompleteRow(input.frameCount, input));
        }
    }
    const bool ok = list.Flush();
    // Taken before the file is closed, since closing may replace the error code.
    const DWORD code = GetLastError();
    // The file was opened without sharing, so it must be closed before Commit can give it its
    // final name.
    file.Reset();
    if (Interrupted()) return ReportFailure("interrupted");
    // When the program reading the pipe has stopped early, the run ends with an exit code of its
    // own and no error message.
    if (!ok && outputPath.empty() && ReaderGone(code)) return kExitReaderGone;
    if (!ok) {
        return ReportFailure(outputPath.empty() ? "cannot write the list to standard output: " + SystemMessage(code)
                                                : WriteFailure(shownOutput, code));
    }
    if (!outputPath.empty() && !output.Commit(&error)) return ReportFailure(error);
    const std::string note = DamageNote(damage, input.shownName);
    if (!note.empty()) ReportWarning(note);
    if (options.stats) ReportFrameRate(input.frameCount, stopwatch.Seconds(), "the recording packs of every frame");
    // The list is already in place by now, so a report that cannot be written fails the job but
    // leaves the list.
    if (!WriteJobReport(run, job, input, reader, std::string(), nullptr, &error)) return ReportFailure(error);
    return kExitDone;
}
