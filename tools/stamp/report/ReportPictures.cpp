/*
 * Draws still pictures by passing the wanted DV frames through ffmpeg in one batch.
 * DrawReportPictures collects pointers to the pictures to fill, writes the readable frames to a
 * temporary file, reads the child's output into memory and has SplitJpegStream cut it up by
 * walking the JPEG markers. Position is the one link between the two sides: the n-th JPEG belongs
 * to the n-th frame written.
 */
#include "tools/stamp/report/ReportPictures.h"

#include <cstdint>
#include <memory>

#include "tools/stamp/dv/DvPackReader.h"
#include "tools/stamp/ffmpeg/FfmpegCommands.h"
#include "tools/stamp/ffmpeg/ProcessLauncher.h"
#include "tools/stamp/output/TemporaryText.h"
#include "tools/stamp/util/Interruption.h"
#include "tools/stamp/util/StreamIo.h"

namespace {

// JPEG markers (ITU T.81).
constexpr uint8_t kMarker = 0xFF;
constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kFirstRestart = 0xD0;
constexpr uint8_t kLastRestart = 0xD7;
constexpr uint8_t kTemporary = 0x01;
// A 320x240 picture at ffmpeg's -q:v 4 takes some 20 KB; far more from one
// frame is no picture of ours.
constexpr size_t kMaxPictureBytes = 1u << 20;
constexpr size_t kReadChunk = 1u << 16;

bool StandsAlone(uint8_t marker) {
    return marker == kTemporary || (marker >= kFirstRestart && marker <= kLastRestart);
}

// The end of the JPEG file that starts at `at`, or 0 when there is none whole.
// Marker segments carry their length; entropy-coded data after a start of scan
// runs to the next marker that is neither a stuffed 0xFF nor a restart.
size_t JpegEnd(const uint8_t* data, size_t size, size_t at) {
    // Needs at <= size: the subtraction is unsigned and would wrap.
    if (size - at < 2 || data[at] != kMarker || data[at + 1] != kStartOfImage) return 0;
    size_t p = at + 2;
    while (size - p >= 2) {
        if (data[p] != kMarker) return 0;
        const uint8_t marker = data[p + 1];
        if (marker == kMarker) {  // fill byte before a marker
            ++p;
            continue;
        }
        if (marker == kEndOfImage) return p + 2;
        if (StandsAlone(marker)) {
            p += 2;
            continue;
        }
        if (size - p < 4) return 0;
        // The length is big-endian and counts its own two bytes but not the marker, so bytes 00 10
        // give 16 and p moves on by 18. Jumping whole segments also keeps the end marker of an
        // embedded thumbnail from ending the picture.
        const size_t length = static_cast<size_t>(data[p + 2]) << 8 | data[p + 3];
        if (length < 2 || length > size - p - 2) return 0;
        p += 2 + length;
        if (marker != kStartOfScan) continue;
        // Stops with p on the 0xFF of the next marker, so that the outer loop reads it; a file
        // with several scans comes through here once for each.
        while (size - p >= 2 && !(data[p] == kMarker && data[p + 1] != 0 &&
                                  !(data[p + 1] >= kFirstRestart && data[p + 1] <= kLastRestart))) {
            p += data[p] == kMarker ? 2 : 1;
        }
    }
    return 0;
}

}  // namespace

// Empty input gives true and no pictures, so the caller has to compare the count too. On false,
// the files found before the bad spot stay in pictures, and the error text below counts them.
bool SplitJpegStream(const std::string& bytes, std::vector<std::string>* pictures) {
    pictures->clear();
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    for (size_t at = 0; at < bytes.size();) {
        const size_t end = JpegEnd(data, bytes.size(), at);
        if (end == 0) return false;
        pictures->push_back(bytes.substr(at, end - at));
        at = end;
    }
    return true;
}

bool DrawReportPictures(CProcessLauncher& launcher, CDvPackReader& reader, const std::string& shownName,
                        TapeReport* tape, std::string* error) {
    std::vector<ReportPicture*> wanted;
    for (ReportRecording& recording : tape->recordings) {
        wanted.push_back(&recording.firstPicture);
        if (recording.middlePicture.frame != recording.firstPicture.frame) wanted.push_back(&recording.middlePicture);
    }
    const uint32_t frameBytes = DvFrameBytes(reader.Pal());
    std::string frames;
    std::vector<ReportPicture*> drawn;
    for (ReportPicture* picture : wanted) {
        const uint8_t* frame = reader.Frame(picture->frame);
        // A skipped frame enters neither frames nor drawn, which keeps the two in step.
        if (frame == nullptr) continue;
        frames.append(reinterpret_cast<const char*>(frame), frameBytes);
        drawn.push_back(picture);
    }
    if (drawn.empty()) return true;
    CTemporaryText source;
    std::string sourceForChild;
    if (!source.Write(launcher, frames, L".dv", "the pictures", error)) return false;
    if (!launcher.ChildPath(source.Path(), &sourceForChild)) {
        *error = "cannot name the pictures' frames for ffmpeg";
        return false;
    }
    std::unique_ptr<CChildProcess> decoder =
        launcher.Start(PictureArguments(sourceForChild), ChildStream::kReadOutput, error);
    if (!decoder) return false;
    std::string jpegs;
    const size_t limit = drawn.size() * kMaxPictureBytes;
    size_t got = 0;
    do {
        const size_t at = jpegs.size();
        jpegs.resize(at + kReadChunk);
        got = ReadFully(decoder->Stream(), reinterpret_cast<uint8_t*>(&jpegs[at]), kReadChunk);
        jpegs.resize(at + got);
    } while (got == kReadChunk && jpegs.size() < limit && !Interrupted());
    // A full last chunk means the loop stopped at the limit or on an interruption, perhaps with
    // output still to come. A child blocked on a full pipe would not exit, and Wait would hang.
    if (got == kReadChunk) decoder->Kill();
    const int32_t code = decoder->Wait();
    // Tested before the exit code, so that a killed run is reported as interrupted and not as a
    // decoding failure.
    if (Interrupted()) {
        *error = "interrupted";
        return false;
    }
    std::vector<std::string> pictures;
    if (code != 0 || !SplitJpegStream(jpegs, &pictures) || pictures.size() != drawn.size()) {
        *error = "ffmpeg could not decode the pictures of " + shownName +
                 (code != 0 ? " (exit code " + std::to_string(code) + ")"
                            : " (" + std::to_string(pictures.size()) + " of " + std::to_string(drawn.size()) +
                                  " frames came out as JPEG files)");
        return false;
    }
    // Reached only when the counts agree; on failure the tape's pictures are left as they were.
    for (size_t i = 0; i < drawn.size(); ++i) drawn[i]->bytes = pictures[i];
    return true;
}
