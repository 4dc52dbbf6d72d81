#include "plugin/dv/DvAviReader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "plugin/dv/DvMetadata.h"

#include "tests/support/DvAviWriter.h"
#include "tests/support/DvFrameBuilder.h"
#include "tests/support/TempFile.h"

namespace {

// Frames told apart by their recorded seconds (frame i records second i % 60).
std::vector<DvFrameBuilder> CountedFrames(uint32_t count, bool pal = true) {
    std::vector<DvFrameBuilder> frames;
    for (uint32_t i = 0; i < count; ++i) {
        frames.emplace_back(pal);
        frames.back().SetRecording(2002, 5, 7, 9, 3, static_cast<int>(i % 60));
    }
    return frames;
}

uint8_t RecordedSecond(const uint8_t* sequence) {
    return sequence[kVauxTimePackOffset + 2];
}

struct Written {
    TempFile file;
    DvAviLayout layout;
};

void Write(Written* out, const DvAviOptions& options, uint32_t frameCount, bool pal = true) {
    ASSERT_TRUE(WriteDvAvi(out->file.path(), options, CountedFrames(frameCount, pal), frameCount, &out->layout));
}

// Every frame is found where the writer put it, and its sequence 6 is that frame's.
void ExpectEveryFrameWhereWritten(CDvAviReader& reader, const Written& written, uint32_t frameCount) {
    for (uint32_t f = 0; f < frameCount; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(reader.FrameOffset(f), static_cast<int64_t>(written.layout.frameOffsets[f]));
        const uint8_t* sequence = reader.ReadSequence(f, 6);
        ASSERT_NE(sequence, nullptr);
        EXPECT_EQ(RecordedSecond(sequence), ToBcd(static_cast<int>(f)));
    }
}

void ExpectReset(const CDvAviReader& reader) {
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(reader.opened, 0);
    EXPECT_EQ(reader.dvtype, 0);
    EXPECT_EQ(reader.framecount, 0u);
    EXPECT_EQ(reader.ispal, -1);
}

struct ClassCase {
    const char* name;
    std::vector<DvStreamSpec> streams;
    bool padding;
    int dvtype;  // expected; 0: Open fails
    int32_t code;
};

TEST(DvAviReaderTest, ClassifiesStreams) {
    const DvStreamSpec audio{"auds", "", true, ""};
    const DvStreamSpec text{"txts", "", false, ""};
    const ClassCase cases[] = {
        {"video then audio", {{"vids", "dvsd", true, "dvsd"}, audio}, false, 2, 0},
        {"audio then video", {audio, {"vids", "dvsd", true, "dvsd"}}, false, 2, 0},
        {"vids handler is not looked at", {{"vids", "MJPG", true, "dvsd"}}, false, 2, 0},
        {"dsvd", {{"vids", "", true, "dsvd"}}, false, 2, 0},
        {"dvhd", {{"vids", "", true, "dvhd"}}, false, 2, 0},
        {"dvsl", {{"vids", "", true, "dvsl"}}, false, 2, 0},
        {"CDVC", {{"vids", "", true, "CDVC"}}, false, 2, 0},
        {"iavs", {{"iavs", "dvsd", true, "dvsd"}}, false, 1, 0},
        {"iavs without strf", {{"iavs", "dvsd", false, ""}}, false, 1, 0},
        {"iavs whose strf says MJPG", {{"iavs", "CDVC", true, "MJPG"}}, false, 1, 0},
        {"iavs of another handler, DV strf", {{"iavs", "MJPG", true, "dvsd"}}, false, 2, 0},
        {"iavs of another handler, no strf", {{"iavs", "MJPG", false, ""}}, false, 0, kDvErrorStreamHeader},
        {"Motion-JPEG", {{"vids", "MJPG", true, "MJPG"}, audio}, false, 0, kDvErrorNotDv},
        {"upper-case DVSD", {{"vids", "DVSD", true, "DVSD"}}, false, 0, kDvErrorNotDv},
        {"vids without strf", {{"vids", "dvsd", false, ""}, audio}, false, 0, kDvErrorStreamHeader},
        {"audio and text only", {audio, text}, false, 0, kDvErrorStreamHeader},
        {"padding before hdrl", {{"vids", "dvsd", true, "dvsd"}, audio}, true, 0, kDvErrorHeader},
    };
    for (const ClassCase& c : cases) {
        SCOPED_TRACE(c.name);
        DvAviOptions options;
        options.streams = c.streams;
        options.paddingBeforeHeaderList = c.padding;
        Written written;
        Write(&written, options, 3);
        CDvAviReader reader;
        EXPECT_EQ(reader.Open(written.file.path()), c.dvtype != 0);
        EXPECT_EQ(reader.dvtype, c.dvtype);
        EXPECT_EQ(reader.lasterror, c.code);
        if (c.dvtype == 0) {
            ExpectReset(reader);
        } else {
            EXPECT_EQ(reader.opened, 1);
            EXPECT_EQ(reader.framecount, 3u);
            EXPECT_EQ(reader.FrameOffset(2), static_cast<int64_t>(written.layout.frameOffsets[2]));
        }
    }
}

TEST(DvAviReaderTest, RefusesFilesThatAreNotRiffAvi) {
    Written written;
    Write(&written, DvAviOptions(), 2);
    const std::vector<uint8_t> good = ReadFileBytes(written.file.path());
    struct {
        const char* name;
        size_t at;
        const char* bytes;
        int32_t code;
    } cases[] = {
        {"RIFX", 0, "RIFX", kDvErrorNotRiffAvi},
        {"AVIX form", 8, "AVIX", kDvErrorNotRiffAvi},
        {"WAVE form", 8, "WAVE", kDvErrorNotRiffAvi},
        {"no LIST", 12, "JUNK", kDvErrorHeader},
        {"not hdrl", 20, "movi", kDvErrorHeader},
    };
    CDvAviReader reader;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        memcpy(&bytes[c.at], c.bytes, 4);
        ASSERT_TRUE(WriteFileBytes(written.file.path(), bytes));
        EXPECT_FALSE(reader.Open(written.file.path()));
        EXPECT_EQ(reader.lasterror, c.code);
        ExpectReset(reader);
    }
    ASSERT_TRUE(WriteFileBytes(written.file.path(), std::vector<uint8_t>(good.begin(), good.begin() + 11)));
    EXPECT_FALSE(reader.Open(written.file.path()));
    EXPECT_EQ(reader.lasterror, kDvErrorHeader);

    TempFile missing;
    EXPECT_FALSE(reader.Open(missing.path()));
    EXPECT_FALSE(reader.Open(nullptr));
    EXPECT_FALSE(reader.Open(""));
    ExpectReset(reader);
}

TEST(DvAviReaderTest, FrameCount) {
    struct {
        const char* name;
        bool openDml;
        int64_t dmlhFrames;
        int64_t streamLength;
        int64_t totalFrames;
        uint32_t expected;
    } cases[] = {
        {"dmlh over a smaller dwLength", true, -1, 2, -1, 5},
        {"dmlh over a zero dwLength", true, -1, 0, -1, 5},
        {"dmlh over dwTotalFrames", true, -1, -1, 1, 5},
        {"dwLength without dmlh", false, -1, 4, -1, 4},
        {"dwTotalFrames when dwLength is zero", false, -1, 0, 5, 5},
        {"zero dmlh, as in a reserved header, gives way to dwLength", true, 0, 4, -1, 4},
        {"zero dmlh and dwLength give way to dwTotalFrames", true, 0, 0, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DvAviOptions options;
        options.openDml = c.openDml;
        options.dmlhFrames = c.dmlhFrames;
        options.streamLength = c.streamLength;
        options.totalFrames = c.totalFrames;
        Written written;
        Write(&written, options, 5);
        CDvAviReader reader;
        ASSERT_TRUE(reader.Open(written.file.path()));
        EXPECT_EQ(reader.framecount, c.expected);
        EXPECT_EQ(reader.FrameOffset(c.expected), -1);
    }
}

struct IndexCase {
    const char* name;
    int dvtype;
    bool legacy;
    bool openDml;
    bool fieldIndex;
    std::vector<uint32_t> parts;
};

// Every frame is found where the writer put it and its sequence 6 is that frame's,
// whichever index serves: idx1 (audio entries skipped), OpenDML (frame and field
// indexes, several RIFF parts), or both (the OpenDML index wins).
TEST(DvAviReaderTest, FindsEveryFrameThroughEachIndex) {
    const IndexCase cases[] = {
        {"type-2 idx1", 2, true, false, false, {}},
        {"type-1 idx1", 1, true, false, false, {}},
        {"type-2 OpenDML", 2, false, true, false, {3, 2, 2}},
        {"type-1 OpenDML field index", 1, false, true, true, {4, 3}},
        {"type-2 both indexes", 2, true, true, false, {2, 5}},
    };
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.name);
        DvAviOptions options;
        options.dvtype = c.dvtype;
        options.legacyIndex = c.legacy;
        options.openDml = c.openDml;
        options.fieldIndex = c.fieldIndex;
        options.partFrames = c.parts;
        Written written;
        Write(&written, options, 7);
        CDvAviReader reader;
        ASSERT_TRUE(reader.Open(written.file.path()));
        EXPECT_EQ(reader.dvtype, c.dvtype);
        EXPECT_EQ(reader.framecount, 7u);
        EXPECT_EQ(reader.ispal, 1);
        ExpectEveryFrameWhereWritten(reader, written, 7);
        EXPECT_EQ(reader.FrameOffset(7), -1);
        EXPECT_EQ(reader.ReadSequence(7, 6), nullptr);
        EXPECT_EQ(reader.FrameOffset(UINT32_MAX), -1);
        EXPECT_EQ(reader.lasterror, 0);
    }
}

TEST(DvAviReaderTest, ReadsFramesBeyondFourGigabytes) {
    // Three RIFF parts with 2.5 GB of padding after each of the first two: the third
    // part's frames lie beyond 5 GB.
    DvAviOptions options;
    options.legacyIndex = true;
    options.openDml = true;
    options.partFrames = {2, 2, 2};
    options.partPadding = 2500000000ull;
    Written written;
    Write(&written, options, 6);
    EXPECT_GT(written.layout.fileSize, 5000000000ull);
    EXPECT_GT(written.layout.frameOffsets[4], 0x100000000ull);
    const uint64_t onDisk = AllocatedSize(written.file.path());
    EXPECT_GT(onDisk, 0u);
    EXPECT_LT(onDisk, 16u << 20);

    CDvAviReader reader;
    ASSERT_TRUE(reader.Open(written.file.path()));
    EXPECT_EQ(reader.framecount, 6u);
    ExpectEveryFrameWhereWritten(reader, written, 6);
}

// Frame data placed right around 2 and 4 GiB, where signed or 32-bit position arithmetic
// breaks. A legacy file's movie list cannot reach past 4 GiB (its size is 32-bit), so
// the legacy index is tried below that.
TEST(DvAviReaderTest, FramesAroundTwoAndFourGigabytes) {
    struct {
        bool openDml;
        uint64_t firstFrame;
    } cases[] = {
        {false, 0x80000000ull - 6 * kDvSequenceBytes - 100},  // sequence 6 straddles 2 GiB
        {false, 0xFFF00000ull},
        {true, 0xFFFFFFFFull - 6 * kDvSequenceBytes - 100},  // sequence 6 straddles 4 GiB
        {true, 0xFFFFFFFFull},
        {true, 0x100000000ull},
        {true, 0x100000008ull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.openDml ? "OpenDML " : "idx1 ") << std::hex << c.firstFrame);
        DvAviOptions options;
        options.legacyIndex = !c.openDml;
        options.openDml = c.openDml;
        Written plain;
        Write(&plain, options, 2);
        options.moviPadding = c.firstFrame - plain.layout.frameOffsets[0] - 8;
        Written written;
        Write(&written, options, 2);
        ASSERT_EQ(written.layout.frameOffsets[0], c.firstFrame);

        CDvAviReader reader;
        ASSERT_TRUE(reader.Open(written.file.path()));
        EXPECT_EQ(reader.ispal, 1);
        for (uint32_t f = 0; f < 2; ++f) {
            EXPECT_EQ(reader.FrameOffset(f), static_cast<int64_t>(written.layout.frameOffsets[f]));
            const uint8_t* sequence = reader.ReadSequence(f, 6);
            ASSERT_NE(sequence, nullptr);
            EXPECT_EQ(RecordedSecond(sequence), ToBcd(static_cast<int>(f)));
        }
    }
}

// A caller that walks a file takes the offsets a run at a time: as many frames as
// one OpenDML standard index holds from the first one asked for, or every frame
// asked for from a legacy index; walking the runs finds every frame.
TEST(DvAviReaderTest, FrameOffsetsComeInRunsOfOneIndex) {
    const struct {
        bool openDml;
        uint32_t first;
        uint32_t count;
        uint32_t run;  // expected
    } cases[] = {
        {true, 0, 100, 3}, {true, 1, 100, 2}, {true, 3, 2, 2}, {true, 4, 100, 3}, {true, 8, 100, 1},
        {true, 9, 100, 0}, {false, 0, 100, 9}, {false, 2, 3, 3}, {false, 8, 100, 1}, {false, 9, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.openDml ? "OpenDML " : "idx1 ") << c.first << "+" << c.count);
        DvAviOptions options;
        options.openDml = c.openDml;
        options.legacyIndex = !c.openDml;
        // OpenDML: three RIFF parts, each with its standard index; idx1: one part.
        if (c.openDml) options.partFrames = {3, 4, 2};
        Written written;
        Write(&written, options, 9);
        CDvAviReader reader;
        ASSERT_TRUE(reader.Open(written.file.path()));
        int64_t offsets[100];
        ASSERT_EQ(reader.FrameOffsets(c.first, c.count, offsets), c.run);
        for (uint32_t k = 0; k < c.run; ++k) {
            EXPECT_EQ(offsets[k], static_cast<int64_t>(written.layout.frameOffsets[c.first + k])) << k;
        }
        uint32_t walked = 0;
        for (uint32_t run = 0; walked < 9; walked += run) {
            run = reader.FrameOffsets(walked, 100, offsets);
            ASSERT_NE(run, 0u);
            EXPECT_EQ(offsets[0], static_cast<int64_t>(written.layout.frameOffsets[walked]));
        }
    }
}

TEST(DvAviReaderTest, LegacyIndexMustHoldEveryFrame) {
    // dwTotalFrames asks for one frame more than the idx1 holds.
    DvAviOptions options;
    options.totalFrames = 4;
    Written written;
    Write(&written, options, 3);
    CDvAviReader reader;
    EXPECT_FALSE(reader.Open(written.file.path()));
    EXPECT_EQ(reader.lasterror, kDvErrorIndex);

    // Without a legacy index and without an OpenDML one there is nothing to read.
    options.totalFrames = -1;
    options.legacyIndex = false;
    Written bare;
    Write(&bare, options, 3);
    EXPECT_FALSE(reader.Open(bare.file.path()));
    EXPECT_EQ(reader.lasterror, kDvErrorIndex);
}

// A frame the legacy index keeps no row for (beyond dwTotalFrames, while the stream
// counts more) has no offset: it is never read at 4 GiB - 1, the "none" of a 32-bit
// offset, where a file past 4 GiB holds another frame's data.
TEST(DvAviReaderTest, FramesWithoutALegacyRowHaveNoOffset) {
    struct {
        const char* name;
        int64_t totalFrames;
        std::vector<uint32_t> parts;  // frames after the first part lie beyond the legacy index
        bool frameAtFourGiB;          // place frame 1 at 0xFFFFFFFF
        uint32_t keptRows;
    } cases[] = {
        {"dwTotalFrames 0", 0, {}, false, 0},
        {"dwTotalFrames 0, file past 4 GiB", 0, {1, 2}, true, 0},
        {"rows for the first part, frames past 4 GiB", -1, {1, 2}, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DvAviOptions options;
        options.totalFrames = c.totalFrames;
        options.partFrames = c.parts;
        Written written;
        if (c.frameAtFourGiB) {
            ASSERT_TRUE(WriteDvAviFrameAt(written.file.path(), options, CountedFrames(3), 3, 1, 0xFFFFFFFFull,
                                          &written.layout));
        } else {
            Write(&written, options, 3);
        }

        CDvAviReader reader;
        const bool opened = reader.Open(written.file.path());
        EXPECT_TRUE(opened) << "code " << reader.lasterror;
        if (!opened) continue;
        EXPECT_EQ(reader.framecount, 3u);
        EXPECT_EQ(reader.ispal, c.keptRows > 0 ? 1 : 0);
        for (uint32_t f = 0; f < 3; ++f) {
            SCOPED_TRACE(f);
            SYSTEMTIME recorded;
            if (f < c.keptRows) {
                EXPECT_EQ(reader.FrameOffset(f), static_cast<int64_t>(written.layout.frameOffsets[f]));
                ASSERT_TRUE(ReadRecordingTime(reader, f, &recorded, nullptr));
                EXPECT_EQ(recorded.wSecond, f);
                continue;
            }
            EXPECT_EQ(reader.FrameOffset(f), -1);
            EXPECT_EQ(reader.ReadSequence(f, 6), nullptr);
            EXPECT_EQ(reader.lasterror, kDvErrorFramePosition);
            EXPECT_FALSE(ReadRecordingTime(reader, f, &recorded, nullptr));
        }
    }
}

// The table built from a legacy index serves later readers of the same file, and
// only of that file as it is now: readers open at the same time share it, and a
// file written anew under the same name is read anew.
TEST(DvAviReaderTest, LegacyIndexTableFollowsTheFile) {
    Written first;
    Write(&first, DvAviOptions{}, 6);
    DvAviOptions other;
    other.audioFirst = true;
    other.moviPadding = 4096;
    Written second;
    Write(&second, other, 6);
    ASSERT_NE(first.layout.frameOffsets[3], second.layout.frameOffsets[3]);

    auto expectOffsets = [](CDvAviReader& reader, const DvAviLayout& layout) {
        for (uint32_t f = 0; f < 6; ++f) {
            SCOPED_TRACE(f);
            EXPECT_EQ(reader.FrameOffset(f), static_cast<int64_t>(layout.frameOffsets[f]));
        }
    };
    CDvAviReader a;
    CDvAviReader b;
    ASSERT_TRUE(a.Open(first.file.path()));
    ASSERT_TRUE(b.Open(first.file.path()));
    expectOffsets(a, first.layout);
    expectOffsets(b, first.layout);
    // Another file's table takes the kept place while a still reads the first.
    ASSERT_TRUE(b.Open(second.file.path()));
    expectOffsets(b, second.layout);
    expectOffsets(a, first.layout);
    a.Close();
    b.Close();

    // The second file's bytes under the first one's name.
    ASSERT_TRUE(CopyFileA(second.file.path(), first.file.path(), FALSE));
    ASSERT_TRUE(a.Open(first.file.path()));
    expectOffsets(a, second.layout);
}

TEST(DvAviReaderTest, LegacyIndexKeepsOnlyVideoEntries) {
    // Audio first: entries alternate "01dc" and "00wb"; the wb entries are not frames.
    DvAviOptions options;
    options.audioFirst = true;
    Written written;
    Write(&written, options, 4);
    CDvAviReader reader;
    ASSERT_TRUE(reader.Open(written.file.path()));
    for (uint32_t f = 0; f < 4; ++f) {
        EXPECT_EQ(reader.FrameOffset(f), static_cast<int64_t>(written.layout.frameOffsets[f]));
    }
}

// Some writers count "idx1" offsets from the start of the file: both countings must
// lead to the same frames, whichever stream comes first.
TEST(DvAviReaderTest, LegacyIndexOffsetsFromTheFileStart) {
    const struct {
        const char* name;
        int dvtype;
        bool audioFirst;
        bool absolute;
    } cases[] = {
        {"type-2 absolute", 2, false, true},
        {"type-2 absolute, audio first", 2, true, true},
        {"type-1 absolute", 1, false, true},
        {"type-2 relative", 2, false, false},
        {"type-1 relative", 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DvAviOptions options;
        options.dvtype = c.dvtype;
        options.audioFirst = c.audioFirst;
        options.absoluteLegacyOffsets = c.absolute;
        Written written;
        Write(&written, options, 5);
        CDvAviReader reader;
        ASSERT_TRUE(reader.Open(written.file.path()));
        EXPECT_EQ(reader.ispal, 1);
        ExpectEveryFrameWhereWritten(reader, written, 5);
    }
}

// Without chunk headers in the movie list neither counting can be confirmed: the
// offsets are taken from the "movi" FourCC, as for every file before.
TEST(DvAviReaderTest, UnconfirmedLegacyOffsetsCountFromTheMovieList) {
    for (const bool absolute : {false, true}) {
        SCOPED_TRACE(absolute);
        DvAviOptions options;
        options.chunkHeaders = false;
        options.absoluteLegacyOffsets = absolute;
        Written written;
        Write(&written, options, 3);
        CDvAviReader reader;
        ASSERT_TRUE(reader.Open(written.file.path()));
        // An absolute offset read from the movie list lands past the frame by the list's position.
        EXPECT_EQ(reader.FrameOffset(0) == static_cast<int64_t>(written.layout.frameOffsets[0]), !absolute);
        EXPECT_EQ(reader.FrameOffset(2) - reader.FrameOffset(0),
                  static_cast<int64_t>(written.layout.frameOffsets[2] - written.layout.frameOffsets[0]));
    }
}

TEST(DvAviReaderTest, ProbesTheVideoSystemFromFrameZero) {
    struct {
        uint8_t header;
        bool pal;
        int32_t ispal;
    } cases[] = {{0xBF, true, 1}, {0x3F, false, 0}, {0xBE, true, 0}, {0xFF, true, 0}, {0x00, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.header));
        std::vector<DvFrameBuilder> frames = CountedFrames(2, c.pal);
        frames[0].SetHeaderByte(c.header);
        frames[1].SetHeaderByte(c.pal ? 0x3F : 0xBF);  // only frame 0 counts
        Written written;
        ASSERT_TRUE(WriteDvAvi(written.file.path(), DvAviOptions(), frames, 2, &written.layout));
        CDvAviReader reader;
        ASSERT_TRUE(reader.Open(written.file.path()));
        EXPECT_EQ(reader.ispal, c.ispal);
    }
}

TEST(DvAviReaderTest, EmptyStreamOpensWithoutProbing) {
    DvAviOptions options;
    options.openDml = true;
    options.legacyIndex = false;
    Written written;
    ASSERT_TRUE(WriteDvAvi(written.file.path(), options, CountedFrames(1), 0, &written.layout));
    CDvAviReader reader;
    ASSERT_TRUE(reader.Open(written.file.path()));
    EXPECT_EQ(reader.framecount, 0u);
    EXPECT_EQ(reader.ispal, 0);
    EXPECT_EQ(reader.ReadSequence(0, 6), nullptr);
}

TEST(DvAviReaderTest, RepeatedSequenceIsServedWithoutReading) {
    Written written;
    Write(&written, DvAviOptions(), 3);
    CDvAviReader reader;
    ASSERT_TRUE(reader.Open(written.file.path()));
    const uint8_t* first = reader.ReadSequence(1, 6);
    ASSERT_NE(first, nullptr);
    const uint8_t recorded = RecordedSecond(first);

    // Mark the buffer: a second request for the same sequence must return it as it is,
    // a request for another sequence must read the file again.
    uint8_t* buffer = const_cast<uint8_t*>(first);
    buffer[kVauxTimePackOffset + 2] = 0xEE;
    EXPECT_EQ(reader.ReadSequence(1, 6), first);
    EXPECT_EQ(RecordedSecond(first), 0xEE);
    const uint8_t* other = reader.ReadSequence(1, 5);
    ASSERT_EQ(other, first);  // one buffer
    EXPECT_NE(RecordedSecond(other), 0xEE);
    EXPECT_EQ(RecordedSecond(reader.ReadSequence(1, 6)), recorded);

    // A sequence refused for its position reads nothing and keeps the cached one.
    buffer[kVauxTimePackOffset + 2] = 0xEE;
    EXPECT_EQ(reader.ReadSequence(2, 200), nullptr);
    EXPECT_EQ(reader.lasterror, kDvErrorFramePosition);
    EXPECT_EQ(RecordedSecond(reader.ReadSequence(1, 6)), 0xEE);

    reader.Close();
    EXPECT_EQ(reader.ReadSequence(1, 6), nullptr);
    EXPECT_EQ(reader.FrameOffset(1), -1);
    ExpectReset(reader);
}

TEST(DvAviReaderTest, SequenceMustEndBeforeTheEndOfTheFile) {
    // OpenDML-only type-1: the file ends with the last frame's data.
    DvAviOptions options;
    options.dvtype = 1;
    options.legacyIndex = false;
    options.openDml = true;
    Written written;
    Write(&written, options, 2);
    const std::vector<uint8_t> bytes = ReadFileBytes(written.file.path());
    const uint64_t sequenceEnd = written.layout.frameOffsets[1] + 7 * kDvSequenceBytes;

    struct {
        uint64_t size;
        bool readable;
    } cases[] = {{sequenceEnd - 1, false}, {sequenceEnd, false}, {sequenceEnd + 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        ASSERT_TRUE(WriteFileBytes(written.file.path(), std::vector<uint8_t>(bytes.begin(), bytes.begin() + c.size)));
        CDvAviReader reader;
        ASSERT_TRUE(reader.Open(written.file.path()));
        EXPECT_EQ(reader.ReadSequence(1, 6) != nullptr, c.readable);
        EXPECT_EQ(reader.lasterror, c.readable ? 0 : kDvErrorFramePosition);
        EXPECT_NE(reader.ReadSequence(0, 6), nullptr);  // a failed frame leaves the reader usable
    }
}

TEST(DvAviReaderTest, TinyFileRefusesEverySequence) {
    // Chunks of 100 bytes: the whole file is smaller than one DIF sequence.
    DvAviOptions options;
    options.frameBytes = 100;
    options.payloadEvery = 1000;
    Written written;
    Write(&written, options, 3);
    ASSERT_LE(written.layout.fileSize, kDvSequenceBytes);
    CDvAviReader reader;
    ASSERT_TRUE(reader.Open(written.file.path()));
    for (uint32_t f = 0; f < 3; ++f) {
        EXPECT_EQ(reader.ReadSequence(f, 0), nullptr);
        EXPECT_EQ(reader.lasterror, kDvErrorFramePosition);
    }
}

TEST(DvAviReaderTest, ReopeningReplacesTheFirstFile) {
    Written pal;
    Write(&pal, DvAviOptions(), 3, true);
    DvAviOptions ntscOptions;
    ntscOptions.dvtype = 1;
    ntscOptions.openDml = true;
    Written ntsc;
    Write(&ntsc, ntscOptions, 5, false);

    CDvAviReader reader(pal.file.path());
    EXPECT_EQ(reader.opened, 1);
    EXPECT_EQ(reader.ispal, 1);
    ASSERT_NE(reader.ReadSequence(2, 6), nullptr);
    ASSERT_TRUE(reader.Open(ntsc.file.path()));
    EXPECT_EQ(reader.dvtype, 1);
    EXPECT_EQ(reader.framecount, 5u);
    EXPECT_EQ(reader.ispal, 0);
    const uint8_t* sequence = reader.ReadSequence(2, 6);
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(RecordedSecond(sequence), ToBcd(2));
    EXPECT_EQ(reader.FrameOffset(2), static_cast<int64_t>(ntsc.layout.frameOffsets[2]));
}

}  // namespace
