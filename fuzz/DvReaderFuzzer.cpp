// The DV reader over any file, given as a sparse image: open, index lookups,
// sequence reads and the recording metadata of a few frames. Holes let declared
// sizes and offsets of gigabytes point inside the file; the sanitizer's
// allocation limit and the per-input time limit then hold the cost of an open down.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "fuzz/SparseImage.h"
#include "plugin/caption/DateTimeCaption.h"
#include "plugin/dv/DvAviReader.h"
#include "plugin/dv/DvCameraSettings.h"
#include "plugin/dv/DvMetadata.h"
#include "plugin/dv/DvRecordingMarks.h"
#include "plugin/shared/Timecode.h"

namespace {

// Frames visited per input: the first few, the middle and the last.
constexpr uint32_t kLeadingFrames = 3;

void Check(bool condition) {
    if (!condition) abort();
}

// 0xFFFFFFFF is -1 cut to 32 bits: a legacy index's offsets are 32-bit, and only an
// OpenDML index, whose "indx" the input then holds, may place a frame there.
constexpr int64_t kNoneCutShort = 0xFFFFFFFF;
// Frames asked for a run at a time, as a caller walking the file asks.
constexpr uint32_t kRun = 64;

void VisitFrame(CDvAviReader& reader, uint32_t frame, bool openDml) {
    const int64_t offset = reader.FrameOffset(frame);
    Check(offset >= -1 && (openDml || offset != kNoneCutShort));
    // A run gives the offsets that frame by frame lookups give.
    int64_t run[kRun];
    const uint32_t got = reader.FrameOffsets(frame, kRun, run);
    Check(got <= kRun && (got == 0 || run[0] == offset) && (got != 0 || offset == -1));
    for (uint32_t k = 1; k < got; ++k) Check(run[k] == reader.FrameOffset(frame + k));
    tm recorded;
    CTimecode tape;
    if (ReadRecordingTm(reader, frame, &recorded, &tape)) {
        Check(recorded.tm_mon >= 0 && recorded.tm_mon <= 11 && recorded.tm_mday >= 1 && recorded.tm_mday <= 31);
    }
    char label[32];
    tape.Format(label, sizeof label, kTimecodeSmpte);
    // Every camera code of any pack values, into a buffer that holds them all.
    DvCameraSettings camera;
    ReadCameraSettings(reader, frame, &camera);
    char fields[8 * kCameraTextSize];
    ExpandCameraCodes("%a%s%g%e%w%o%z%i", fields, sizeof fields, &camera);
    Check(strlen(fields) < sizeof fields);
    const uint8_t* sequence = ReadPackBlocks(reader, frame);
    DvRecordingMarks marks;
    if (sequence != nullptr) Check(DecodeRecordingMarks(sequence, &marks) == (marks.videoControl || marks.audioControl));
    // A sequence past the frame's end and a repeat of the cached one.
    reader.ReadSequence(frame, 11);
    reader.ReadSequence(frame, 11);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScratchPath file;
    if (!WriteSparseImage(file.Path(), data, size)) return 0;

    CDvAviReader reader;
    if (!reader.Open(file.Path())) {
        // A failed open leaves every field reset.
        Check(reader.opened == 0 && reader.dvtype == 0 && reader.framecount == 0 && !reader.IsOpen());
        Check(reader.ReadSequence(0, 6) == nullptr && reader.FrameOffset(0) == -1);
        return 0;
    }
    Check(reader.opened == 1 && (reader.dvtype == 1 || reader.dvtype == 2) && (reader.ispal == 0 || reader.ispal == 1));
    const bool openDml = memmem(data, size, "indx", 4) != nullptr;
    const uint32_t count = reader.framecount;
    for (uint32_t frame = 0; frame < count && frame < kLeadingFrames; ++frame) VisitFrame(reader, frame, openDml);
    if (count > kLeadingFrames) {
        VisitFrame(reader, count / 2, openDml);
        VisitFrame(reader, count - 1, openDml);
    }
    Check(reader.FrameOffset(count) == -1 && reader.ReadSequence(count, 6) == nullptr);
    return 0;
}
