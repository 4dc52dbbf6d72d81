#include "fuzz/cases/DvFileCase.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "tests/support/DvAviWriter.h"
#include "tools/stamp/dv/DvPackReader.h"
#include "tools/stamp/util/TextConvert.h"
#include "tests/support/DvFrameBuilder.h"

namespace {

constexpr uint32_t kDifBlock = 80;
// A frame is found by its header block and the ID of the subcode block after it.
constexpr uint32_t kFrameStartBytes = 2 * kDifBlock;
constexpr uint32_t kMaxSegments = 12;
constexpr uint32_t kMaxForeignBytes = 200000;
// Byte 1 of a DIF block ID: the sequence number's high nibble and FSC, the
// channel bit of two-channel systems.
constexpr uint8_t kSecondChannel = 0x08;
// The source pack's byte of the VAUX block in sequence 0 that names 50 Mb/s
// (STYPE), and the header's APT bits of DVCPRO tapes.
constexpr uint32_t kSourceTypeByte = 5 * kDifBlock + 48 + 3;
constexpr uint8_t kFiftyMegabits = 0x04;

// Counts and sizes where readers break: zero, one, the top of 31 and 32 bits
// and just below them, as a file from anywhere may hold.
const uint64_t kEdgeValues[] = {0, 1, 2, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFD, 0xFFFFFFFE, 0xFFFFFFFF,
                                0x100000000ULL, 144000, 120000, 0xFFFFFFFFFFFFFFFFULL};

// A clock that runs on from frame to frame, stands, or jumps.
struct Clock {
    int year, month, day, hours, minutes, seconds;
    void Step(CaseBytes& in) {
        const uint32_t step = in.Below(10);
        if (step < 3) return;
        if (step == 9) {
            hours = static_cast<int>(in.Below(26));
            day = static_cast<int>(in.Below(33));
            return;
        }
        if (++seconds < 60) return;
        seconds = 0;
        if (++minutes < 60) return;
        minutes = 0;
        hours = (hours + 1) % 24;
    }
};

DvFrameBuilder BuildFrame(CaseBytes& in, bool pal, Clock& clock, MadeFrame* made) {
    DvFrameBuilder frame(pal);
    if (in.Chance(85)) {
        clock.Step(in);
        frame.SetRecording(clock.year, clock.month, clock.day, clock.hours, clock.minutes, clock.seconds);
    }
    if (in.Chance(70)) {
        made->timecode = true;
        int fields[4] = {static_cast<int>(in.Below(24)), static_cast<int>(in.Below(60)),
                         static_cast<int>(in.Below(60)), static_cast<int>(in.Below(pal ? 25 : 30))};
        // 525/60 time codes count drop-frame: a camera never writes frames 0
        // and 1 of a minute that is not a tenth, which the count skips.
        if (!pal && fields[2] == 0 && fields[1] % 10 != 0 && fields[3] < 2) fields[3] = 2;
        for (int i = 0; i < 4; ++i) made->timecodeFields[i] = fields[i];
        frame.SetTimecode(0, fields[0], fields[1], fields[2], fields[3]);
    }
    return frame;
}

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes, size_t count) {
    out.insert(out.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

// The frames a reader of the tape's system finds, from the places where a
// header block was written (starts: whole frames, frames cut short and first
// channels, of either system, in file order). A frame is taken where its bytes
// end with the file, where another header block begins, or before the next
// one; the reader goes on after it. A frame cut short whose bytes run on for a
// frame's length without a header block is taken, as no reader can tell it
// from a whole frame whose follower lost its header block. Nor is a frame that
// ends where another begins looked into: a tape's frames are found by reading
// a few blocks of each. Frames of the other system are passed over.
std::vector<MadeFrame> FramesFound(const std::vector<MadeFrame>& starts, uint64_t fileSize, bool pal) {
    std::vector<MadeFrame> found;
    uint64_t position = 0;
    for (size_t i = 0; i < starts.size(); ++i) {
        const MadeFrame& start = starts[i];
        if (start.offset < position) continue;
        const uint64_t end = start.offset + start.size;
        const uint64_t next = i + 1 < starts.size() ? starts[i + 1].offset : fileSize;
        const bool startAtEnd = std::any_of(starts.begin() + static_cast<std::ptrdiff_t>(i) + 1, starts.end(),
                                            [end](const MadeFrame& other) { return other.offset == end; });
        if (end > fileSize || (end != fileSize && !startAtEnd && next < end)) continue;
        position = end;
        if (start.pal == pal) found.push_back(start);
    }
    return found;
}

DvFileCase MakeRaw(CaseBytes& in) {
    DvFileCase made;
    const bool pal = in.Chance(50);
    Clock clock{2000 + static_cast<int>(in.Below(30)), 1 + static_cast<int>(in.Below(12)),
                1 + static_cast<int>(in.Below(28)), static_cast<int>(in.Below(24)), static_cast<int>(in.Below(60)),
                static_cast<int>(in.Below(60))};
    std::vector<MadeFrame> starts;
    const uint32_t segments = 1 + in.Below(kMaxSegments);
    for (uint32_t segment = 0; segment < segments; ++segment) {
        const uint32_t kind = segment == 0 ? 0 : in.Below(10);
        MadeFrame frame;
        frame.offset = made.bytes.size();
        frame.pal = kind == 6 ? !pal : pal;
        const DvFrameBuilder built = BuildFrame(in, frame.pal, clock, &frame);
        std::vector<uint8_t> bytes = built.Bytes();
        frame.size = frame.written = static_cast<uint32_t>(bytes.size());
        if (kind <= 6) {
            Append(made.bytes, bytes, bytes.size());
            starts.push_back(frame);
        } else if (kind == 7) {
            // A frame cut short, at a DIF block or anywhere after its header
            // block and the subcode block's ID: bytes cut before them make no
            // header block, and with what follows they might make one.
            uint32_t kept = in.Below(frame.size);
            if (in.Chance(50)) kept -= kept % kDifBlock;
            frame.written = std::max(kept, kFrameStartBytes);
            Append(made.bytes, bytes, frame.written);
            starts.push_back(frame);
        } else if (kind == 8) {
            // Bytes of no frame: a run of one value or a pattern.
            const uint32_t count = in.Below(kMaxForeignBytes);
            const uint8_t value = in.Take<uint8_t>();
            for (uint32_t i = 0; i < count; ++i) made.bytes.push_back(static_cast<uint8_t>(value + (i & 0x55)));
        } else {
            // Two channels of one frame, the second with its channel bit.
            bytes[kSourceTypeByte] = kFiftyMegabits;
            std::vector<uint8_t> second = bytes;
            second[1] |= kSecondChannel;
            second[kDifBlock + 1] |= kSecondChannel;
            Append(made.bytes, bytes, bytes.size());
            Append(made.bytes, second, second.size());
            starts.push_back(frame);
        }
    }
    // A tape that stopped inside its last frame.
    if (in.Chance(20)) {
        const std::vector<uint8_t> tail = DvFrameBuilder(pal).Bytes();
        MadeFrame frame;
        frame.offset = made.bytes.size();
        frame.size = static_cast<uint32_t>(tail.size());
        frame.pal = pal;
        frame.written = in.Below(frame.size);
        Append(made.bytes, tail, frame.written);
        if (frame.written >= kFrameStartBytes) starts.push_back(frame);
    }
    made.frames = FramesFound(starts, made.bytes.size(), pal);
    return made;
}

DvFileCase MakeAvi(CaseBytes& in, const std::string& scratch) {
    DvFileCase made;
    made.avi = true;
    DvAviOptions options;
    options.dvtype = in.Chance(50) ? 1 : 2;
    options.legacyIndex = in.Chance(70);
    options.absoluteLegacyOffsets = in.Chance(20);
    options.openDml = !options.legacyIndex || in.Chance(30);
    options.fieldIndex = options.openDml && in.Chance(20);
    options.audioFirst = in.Chance(20);
    const uint32_t frameCount = 1 + in.Below(6);
    if (options.openDml && in.Chance(50)) options.partFrames = {1, frameCount};
    if (in.Chance(30)) {
        // Many index entries in a small file: the frame data of a few only.
        options.frameBytes = 16;
        options.payloadEvery = 1 + in.Below(8);
    }
    if (in.Chance(25)) options.streamLength = static_cast<int64_t>(in.Pick(kEdgeValues) & 0xFFFFFFFF);
    if (in.Chance(15)) options.totalFrames = static_cast<int64_t>(in.Pick(kEdgeValues) & 0xFFFFFFFF);
    if (options.openDml && in.Chance(15)) options.dmlhFrames = static_cast<int64_t>(in.Pick(kEdgeValues) & 0xFFFFFFFF);
    const bool pal = in.Chance(50);
    Clock clock{2002, 5, 7, 9, 3, 7};
    std::vector<DvFrameBuilder> frames;
    for (uint32_t i = 0; i < 1 + in.Below(3); ++i) {
        MadeFrame unused;
        frames.push_back(BuildFrame(in, pal, clock, &unused));
    }
    DvAviLayout layout;
    if (!WriteDvAvi(scratch.c_str(), options, frames, frameCount, &layout)) return made;
    FILE* file = std::fopen(scratch.c_str(), "rb");
    if (!file) return made;
    made.bytes.resize(static_cast<size_t>(layout.fileSize));
    made.bytes.resize(std::fread(made.bytes.data(), 1, made.bytes.size(), file));
    std::fclose(file);
    // One field set to an edge value, or a few bytes anywhere.
    for (uint32_t patches = in.Below(3); patches > 0 && !layout.fields.empty(); --patches) {
        const DvAviLayout::Field& field = layout.fields[in.Below(static_cast<uint32_t>(layout.fields.size()))];
        const uint64_t value = in.Chance(70) ? in.Pick(kEdgeValues) : in.Take<uint32_t>();
        for (int i = 0; i < field.width && field.position + i < made.bytes.size(); ++i) {
            made.bytes[static_cast<size_t>(field.position) + i] = static_cast<uint8_t>(value >> (8 * i));
        }
    }
    if (in.Chance(20) && !made.bytes.empty()) {
        made.bytes.resize(made.bytes.size() - in.Below(static_cast<uint32_t>(made.bytes.size())));
    }
    return made;
}

}  // namespace

DvFileCase MakeDvFileCase(CaseBytes& in, const std::string& scratch) {
    return in.Chance(60) ? MakeRaw(in) : MakeAvi(in, scratch);
}

bool WriteCaseFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

bool OpenDvFileCase(CaseBytes& in, const std::string& folder, DvFileCase* made, std::string* path,
                    CDvPackReader* reader) {
    *made = MakeDvFileCase(in, folder + "\\scratch.avi");
    *path = folder + (made->avi ? "\\case.avi" : "\\case.dv");
    return made->bytes.size() >= 160 && WriteCaseFile(*path, made->bytes) && reader->Open(WideFromUtf8(*path));
}
