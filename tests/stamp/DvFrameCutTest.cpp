/*
 * Cuts ranges of frames out of raw DV and AVI sources and compares the pieces with the source
 * bytes. Each test writes a source file from built frames, describes it with InputAt and passes it
 * to Cut, which opens a reader, runs CutDvFrames into a temporary file and returns either the
 * frame count or the error as text. The tests cover plain ranges in several containers, raw
 * streams with broken stretches between the frames, and sources whose frames are short or absent.
 */
#include "tools/stamp/input/DvFrameCut.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/DvAviWriter.h"
#include "tests/support/DvFrameBuilder.h"
#include "tests/support/TempFile.h"
#include "tools/stamp/dv/DvPackReader.h"
#include "tools/stamp/util/TextConvert.h"

namespace {

// Four frames told apart by their recording second.
std::vector<DvFrameBuilder> Frames(bool pal) {
    std::vector<DvFrameBuilder> frames;
    for (int i = 0; i < 4; ++i) frames.push_back(DvFrameBuilder(pal).SetRecording(2002, 5, 7, 9, 3, i));
    return frames;
}

// Takes the frames from first up to but not including end, so Joined(frames, 2, 4) is frames 2 and
// 3.
std::vector<uint8_t> Joined(const std::vector<DvFrameBuilder>& frames, size_t first, size_t end) {
    std::vector<uint8_t> bytes;
    for (size_t i = first; i < end; ++i) {
        const std::vector<uint8_t> frame = frames[i].Bytes();
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    return bytes;
}

// The frames as the source file holds them at the offsets given.
std::vector<uint8_t> FramesAt(const char* path, const std::vector<uint64_t>& offsets, size_t first, size_t end,
                              uint32_t frameSize) {
    // A failed open, seek or read returns what was gathered so far instead of an error, so the
    // caller has to check the size of the result.
    std::vector<uint8_t> bytes;
    FILE* file = fopen(path, "rb");
    if (file == nullptr) return bytes;
    std::vector<uint8_t> frame(frameSize);
    for (size_t i = first; i < end; ++i) {
        // The offsets need a 64-bit seek: the padded OpenDML source puts frames beyond the reach
        // of the 32-bit long that fseek takes on Windows.
        if (_fseeki64(file, static_cast<int64_t>(offsets[i]), SEEK_SET) != 0 ||
            fread(frame.data(), 1, frameSize, file) != frameSize) {
            break;
        }
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    fclose(file);
    return bytes;
}

// The frame count is stated here, not read from the file. A source with another number of whole
// frames needs it set afterwards, unless the mismatch is what the test is about.
DvAviInput InputAt(const TempFile& file, bool pal) {
    DvAviInput input;
    input.shownName = "tape";
    input.readerPath = WideFromUtf8(file.path());
    input.frameCount = 4;
    input.pal = pal;
    return input;
}

// Cuts the range into a file; its bytes, or the error after "error: ".
std::string Cut(const DvAviInput& input, bool raw, uint32_t first, uint32_t count, std::vector<uint8_t>* bytes,
                bool keepStretches = false) {
    TempFile piece(".dv");
    HANDLE out = CreateFileA(piece.path(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return "error: cannot make the piece";
    FrameRange range;
    range.first = first;
    range.count = count;
    CProgressLine progress(count, false);
    uint32_t frames = 0;
    std::string error;
    CDvPackReader reader;
    // Comparing IsRaw with the caller's expectation keeps a case from passing through the wrong
    // kind of reader, such as an AVI taken for a raw stream.
    if (!reader.Open(input.readerPath) || reader.IsRaw() != raw) {
        CloseHandle(out);
        return "error: the reader cannot open the source";
    }
    const bool ok = CutDvFrames(input, reader, range, keepStretches, out, "piece.dv", progress, &frames, &error);
    // The piece was opened with share mode 0, so it cannot be opened again for reading until this
    // handle is closed.
    CloseHandle(out);
    if (!ok) return "error: " + error;
    *bytes = ReadFileBytes(piece.path());
    return std::to_string(frames) + " frames";
}

TEST(DvFrameCutTest, PiecesAreTheSourceFrames) {
    DvAviOptions type1;
    type1.dvtype = 1;
    DvAviOptions openDml;
    // Without the legacy index, the frames of this file have to be found by way of the OpenDML
    // structures.
    openDml.legacyIndex = false;
    openDml.openDml = true;
    openDml.moviPadding = 0xFFFFFFFFull - 200000;  // the second frame starts past 4 GB
    const struct {
        const char* what;
        bool pal;
        bool avi;
        DvAviOptions options;
        uint32_t first;
        uint32_t count;  // 0: to the end
    } cases[] = {
        {"raw PAL, middle frames", true, false, {}, 1, 2},
        {"raw NTSC, to the end", false, false, {}, 2, 0},
        {"type-2 AVI", true, true, {}, 1, 3},
        {"type-1 AVI, NTSC", false, true, type1, 0, 4},
        {"OpenDML AVI beyond 4 GB", true, true, openDml, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<DvFrameBuilder> frames = Frames(c.pal);
        TempFile source(c.avi ? ".avi" : ".dv");
        DvAviLayout layout;
        ASSERT_TRUE(c.avi ? WriteDvAvi(source.path(), c.options, frames, 4, &layout)
                          : WriteFileBytes(source.path(), Joined(frames, 0, 4)));
        // A count of 0 means up to frame 4: the NTSC row starting at 2 gives end 4 and expects "2
        // frames".
        const uint32_t end = c.count ? c.first + c.count : 4;
        std::vector<uint8_t> piece;
        EXPECT_EQ(Cut(InputAt(source, c.pal), !c.avi, c.first, c.count, &piece),
                  std::to_string(end - c.first) + " frames");
        // The frames' bytes where the file holds them, each telling its own recording second.
        if (!c.avi) layout.frameOffsets = {0, frames[0].size(), 2ull * frames[0].size(), 3ull * frames[0].size()};
        // The expected bytes come from the source file at the offsets recorded in the layout, so
        // the comparison covers the frames as the AVI writer stored them.
        const std::vector<uint8_t> expected = FramesAt(source.path(), layout.frameOffsets, c.first, end,
                                                       frames[0].size());
        // This catches a short read in FramesAt; without it, an empty expectation would equal an
        // empty piece.
        EXPECT_EQ(expected.size(), (end - c.first) * frames[0].size());
        EXPECT_TRUE(piece == expected);
        for (uint32_t i = c.first; i < end; ++i) {
            // The recording second in sequence 6 ties each frame to its number, independently of
            // the layout's offsets. Positions count from the start of the piece: in a PAL piece
            // starting at frame 1, frame 2 is looked for at 144000 + kMetadataSequenceOffset.
            const std::vector<uint8_t>& sequence6 = frames[i].sequence6();
            EXPECT_TRUE(std::equal(sequence6.begin(), sequence6.end(),
                                   piece.begin() + (i - c.first) * frames[0].size() + kMetadataSequenceOffset));
        }
    }
}

TEST(DvFrameCutTest, RawStretchesAreLeftOutOrKeptSoThatPiecesJoin) {
    // A capture that broke off inside frame 1 and went on, then bytes of no frame.
    const std::vector<DvFrameBuilder> frames = Frames(true);
    std::vector<uint8_t> cut = frames[1].Bytes();
    // Half of a PAL frame of 144000 bytes, or six of its twelve sequences.
    cut.resize(72000);
    // The source becomes frame 0, the 72000-byte half of frame 1, frame 2, 3000 bytes of 'x',
    // frame 3 and a 500-byte tail: 507500 bytes in all. The stretches shift what follows, so frame
    // 2 starts at 216000 and frame 3 at 363000, neither a multiple of the frame size.
    std::vector<uint8_t> source = Joined(frames, 0, 1);
    source.insert(source.end(), cut.begin(), cut.end());
    const std::vector<uint8_t> rest = Joined(frames, 2, 4);
    source.insert(source.end(), rest.begin(), rest.begin() + frames[0].size());
    source.insert(source.end(), 3000, 'x');
    source.insert(source.end(), rest.begin() + frames[0].size(), rest.end());
    source.insert(source.end(), cut.begin(), cut.begin() + 500);  // and cut off at the end
    TempFile file(".dv");
    ASSERT_TRUE(WriteFileBytes(file.path(), source));
    DvAviInput input = InputAt(file, true);
    // Only whole frames count, so the half frame and the tail are not among the three.
    input.frameCount = 3;

    // Whole frames only: frames 0, 2 and 3 of the tape, one after another.
    std::vector<uint8_t> whole;
    EXPECT_EQ(Cut(input, true, 0, 0, &whole), "3 frames");
    std::vector<uint8_t> expected = Joined(frames, 0, 1);
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_TRUE(whole == expected);

    // Kept: the pieces of every split, joined, are the source byte for byte, and
    // each piece after the first starts with its own first frame.
    const std::vector<std::vector<uint32_t>> splits = {{0, 3}, {0, 1, 3}, {0, 2, 3}, {0, 1, 2, 3}};
    for (const std::vector<uint32_t>& split : splits) {
        SCOPED_TRACE(std::to_string(split.size() - 1) + " pieces");
        std::vector<uint8_t> joined;
        // Neighbouring entries bound one piece: {0, 1, 3} gives whole frame 0, then whole frames 1
        // and 2. A stretch goes with the frame before it, so these pieces hold 216000 and 291500
        // bytes.
        for (size_t i = 0; i + 1 < split.size(); ++i) {
            std::vector<uint8_t> piece;
            EXPECT_EQ(Cut(input, true, split[i], split[i + 1] - split[i], &piece, true),
                      std::to_string(split[i + 1] - split[i]) + " frames");
            if (i > 0) {
                // The broken frame 1 has no number in the cut, so from there on a number is one
                // lower than the index in frames: whole frame 1 is frames[2].
                const std::vector<uint8_t> first = frames[split[i] + 1].Bytes();
                EXPECT_TRUE(piece.size() >= first.size() && std::equal(first.begin(), first.end(), piece.begin()));
            }
            joined.insert(joined.end(), piece.begin(), piece.end());
        }
        EXPECT_TRUE(joined == source);
    }
}

TEST(DvFrameCutTest, RefusesWhatIsNoWholeFrame) {
    const std::vector<DvFrameBuilder> frames = Frames(true);
    TempFile shortRaw(".dv");
    std::vector<uint8_t> bytes = Joined(frames, 0, 4);
    // The last frame keeps 143000 of its 144000 bytes, while InputAt still announces four frames.
    // Cutting from frame 2 therefore gets one good frame before it fails at frame 3.
    bytes.resize(bytes.size() - 1000);
    ASSERT_TRUE(WriteFileBytes(shortRaw.path(), bytes));
    DvAviOptions smallChunks;
    smallChunks.frameBytes = 100000;  // chunks that declare less than a PAL frame
    TempFile smallAvi(".avi");
    DvAviLayout layout;
    ASSERT_TRUE(WriteDvAvi(smallAvi.path(), smallChunks, frames, 4, &layout));
    const struct {
        const char* what;
        const TempFile& file;
        bool raw;
        uint32_t first;
        const char* error;
    } cases[] = {
        {"raw stream that ends inside its last frame", shortRaw, true, 2, "error: tape has no frame 3"},
        {"AVI chunks smaller than a frame", smallAvi, false, 1,
         "error: frame 1 of tape holds 100000 bytes, not a DV frame of 144000"},
        {"past the last frame", shortRaw, true, 5, "error: tape has no frame 5"},
    };
    // Each cut asks for two frames, and the error names the first one that cannot be had: the
    // second of the range in the short stream, the first in the other two rows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> piece;
        EXPECT_EQ(Cut(InputAt(c.file, true), c.raw, c.first, 2, &piece), c.error);
    }
}

}  // namespace
