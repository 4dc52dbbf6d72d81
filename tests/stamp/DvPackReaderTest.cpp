/*
 * Builds small synthetic DV captures, writes them to temporary files and checks what CDvPackReader
 * makes of them. Frames come from a builder that gives each its own second and frame number, so a
 * frame's text tells which one was read. They are joined into a raw stream or wrapped in an AVI,
 * sometimes damaged on purpose, and then opened. The results are compared as strings: one for the
 * frames that decode, one for the stretches of bytes the reader passed over. Files that should be
 * refused are made by changing a few bytes of a good stream, so that one property at a time is put
 * to the test.
 */
#include "tools/stamp/dv/DvPackReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/shared/Timecode.h"
#include "tests/support/DvAviWriter.h"
#include "tests/support/DvFrameBuilder.h"
#include "tests/support/TempFile.h"
#include "tools/stamp/util/TextConvert.h"

namespace {

// Frame i recorded at 09:03:i with tape time code 10:20:30:i.
std::vector<DvFrameBuilder> Frames(bool pal, int count) {
    std::vector<DvFrameBuilder> frames;
    for (int i = 0; i < count; ++i) {
        DvFrameBuilder frame(pal);
        // The index serves as both the second and the frame number, so count has to stay within a
        // second's frames: at most 25 for PAL and 30 for NTSC.
        frame.SetRecording(2002, 5, 7, 9, 3, i).SetTimecode(0, 10, 20, 30, i);
        frames.push_back(frame);
    }
    return frames;
}

// Raw DV has no container: the frames stand end to end, so frame n of an undamaged PAL stream
// starts at byte n * 144000.
std::vector<uint8_t> RawStream(const std::vector<DvFrameBuilder>& frames) {
    std::vector<uint8_t> bytes;
    for (const DvFrameBuilder& frame : frames) {
        const std::vector<uint8_t> data = frame.Bytes();
        bytes.insert(bytes.end(), data.begin(), data.end());
    }
    return bytes;
}

// "09:03:02 10:20:30:02" for each frame the reader can read, "-" for the others.
std::string Describe(CDvPackReader& reader, uint32_t frames) {
    std::string text;
    for (uint32_t frame = 0; frame < frames; ++frame) {
        // The blocks have to be tested for null before they are decoded, because callers ask for
        // one frame more than the reader counts.
        const uint8_t* blocks = reader.PackBlocks(frame);
        SYSTEMTIME time = {};
        CTimecode tape;
        char timecode[20] = "";
        if (blocks == nullptr || !DecodeRecordingTime(blocks, reader.Pal(), &time, &tape)) {
            text += "- ";
            continue;
        }
        tape.Format(timecode, sizeof timecode, kTimecodeSmpte);
        char line[64];
        snprintf(line, sizeof line, "%02u:%02u:%02u %s ", time.wHour, time.wMinute, time.wSecond, timecode);
        text += line;
    }
    return text;
}

// Each expected string ends in "-", which comes from asking for FrameCount() + 1 frames. That pins
// the count from both sides: a frame too few loses a time, and a frame too many gives a second
// dash.
TEST(DvPackReaderTest, ReadsRawStreamsAndAviFiles) {
    const struct {
        const char* what;
        bool pal;
        bool avi;
        size_t tail;  // bytes of a frame cut off at the end
        const char* frames;
    } cases[] = {
        {"raw PAL cut off inside its fourth frame", true, false, 1000,
         "09:03:00 10:20:30:00 09:03:01 10:20:30:01 09:03:02 10:20:30:02 - "},
        {"raw NTSC", false, false, 0, "09:03:00 10;20;30;00 09:03:01 10;20;30;01 - "},
        {"AVI", true, true, 0, "09:03:00 10:20:30:00 09:03:01 10:20:30:01 - "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFile file(c.avi ? ".avi" : ".dv");
        // Only the PAL stream gets four frames, since its last one is cut and three whole ones
        // should remain.
        const std::vector<DvFrameBuilder> frames = Frames(c.pal, c.avi ? 2 : c.pal ? 4 : 2);
        if (c.avi) {
            DvAviLayout layout;
            ASSERT_TRUE(WriteDvAvi(file.path(), DvAviOptions(), frames, 2, &layout));
        } else {
            std::vector<uint8_t> bytes = RawStream(frames);
            // The tail is what stays of the last frame, so the rest of that frame is taken off: 4
            // * 144000 - (144000 - 1000) leaves 433000 bytes, which is three frames and 1000
            // bytes.
            bytes.resize(bytes.size() - (c.tail ? frames.back().size() - c.tail : 0));
            ASSERT_TRUE(WriteFileBytes(file.path(), bytes));
        }
        CDvPackReader reader;
        ASSERT_TRUE(reader.Open(WideFromUtf8(file.path())));
        EXPECT_EQ(reader.IsRaw(), !c.avi);
        EXPECT_EQ(reader.Pal(), c.pal);
        EXPECT_EQ(reader.IncompleteTailBytes(), c.tail);
        // One frame past the last whole one reads as nothing.
        EXPECT_EQ(Describe(reader, reader.FrameCount() + 1), c.frames);
    }
}

// Each file is wrong in one way, and Open has to say no to all of them. A reader whose Open failed
// must still answer PackBlocks with null.
TEST(DvPackReaderTest, RefusesWhatIsNoDvFile) {
    std::vector<uint8_t> notHeader = RawStream(Frames(true, 1));
    notHeader[0] = 0x3F;  // a subcode block where the header block belongs
    std::vector<uint8_t> noSubcode = RawStream(Frames(true, 1));
    // A DV stream is made of 80-byte blocks, so byte 80 is the first ID byte of the second block.
    noSubcode[80] = 0x1F;  // a second header block where the first subcode block belongs
    // A QuickTime file: its first box's size has three zero bytes in front, as the
    // header block's ID has.
    std::vector<uint8_t> quickTime = RawStream(Frames(true, 2));
    // The literal is split after \x14 because the f of "ftyp" is a hex digit and would be taken
    // into the escape. The 28 bytes are a box of 0x14 = 20 bytes and an empty "wide" box of 8.
    memcpy(quickTime.data(), "\0\0\0\x14" "ftypqt  \0\0\x02\0qt  \0\0\0\x08wide", 28);
    std::vector<uint8_t> shortFrame = RawStream(Frames(true, 1));
    // One byte short of a PAL frame, with intact blocks at the start, so the length alone is the
    // reason to refuse it.
    shortFrame.resize(kPalFrameSize - 1);
    // The VAUX source pack's video type: 50 Mbit/s, and 1080-line HD.
    std::vector<uint8_t> dvcpro50 = RawStream(Frames(true, 2));
    // Block 5 is the last of the sequence's three VAUX blocks. After its 3 ID bytes come packs of
    // 5 bytes, so byte 48 = 3 + 9 * 5 is the ID of its tenth pack, and byte 51 is that pack's
    // fourth byte.
    dvcpro50[5 * 80 + 48] = 0x60;
    dvcpro50[5 * 80 + 51] = 0x04;
    std::vector<uint8_t> dvcproHd = RawStream(Frames(false, 2));
    dvcproHd[5 * 80 + 48] = 0x60;
    dvcproHd[5 * 80 + 51] = 0x14;
    std::vector<uint8_t> notDvAvi(64, 0);
    // A well-formed RIFF start whose size, 0x38 = 56, fits the 64 bytes of the file less the 8 of
    // the RIFF header. Nothing but zeros follows the LIST tag.
    memcpy(notDvAvi.data(), "RIFF\x38\0\0\0AVI LIST", 16);
    // The text is 200000 bytes, more than a PAL frame's 144000, so it can't be refused for its
    // length.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"text", std::vector<uint8_t>(200000, 'x')},
        {"no header block first", notHeader},
        {"no subcode block after the header block", noSubcode},
        {"QuickTime", quickTime},
        {"less than a frame", shortFrame},
        {"an AVI file the plug-in's reader refuses", notDvAvi},
        {"DVCPRO50", dvcpro50},
        {"DVCPRO HD", dvcproHd},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The name ends in .dv for every case, the AVI one too, so the content has to decide.
        TempFile file(".dv");
        ASSERT_TRUE(WriteFileBytes(file.path(), c.bytes));
        CDvPackReader reader;
        EXPECT_FALSE(reader.Open(WideFromUtf8(file.path())));
        EXPECT_EQ(reader.PackBlocks(0), nullptr);
    }
    CDvPackReader missing;
    EXPECT_FALSE(missing.Open(L"Z:\\no\\such\\tape.dv"));
}

// DvVariantProblem looks at one frame in memory, without a file or a reader. An empty answer means
// that it has no objection, which is also what it gives for types it doesn't know, such as 0x1F.
TEST(DvPackReaderTest, NamesTheKindOfDvThatItRefuses) {
    std::vector<uint8_t> frame = RawStream(Frames(true, 1));
    EXPECT_EQ(DvVariantProblem(frame.data()), "");
    const struct {
        uint8_t type;
        const char* kind;
    } cases[] = {{0x00, ""}, {0x04, "DVCPRO50"}, {0x14, "DVCPRO HD"}, {0x18, "DVCPRO HD"}, {0x1F, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The ID is set again in each round because the round before left 0x61 there.
        frame[5 * 80 + 48] = 0x60;
        frame[5 * 80 + 51] = c.type;
        EXPECT_EQ(DvVariantProblem(frame.data()), c.kind);
        frame[5 * 80 + 48] = 0x61;  // another pack in the source pack's place tells nothing
        EXPECT_EQ(DvVariantProblem(frame.data()), "");
    }
}

// The stretches as "offset+bytes@frame", with "cut" or "other N" after them.
std::string DescribeStretches(const CDvPackReader& reader) {
    std::string text;
    for (const DvStretch& stretch : reader.Stretches()) {
        text += std::to_string(stretch.offset) + "+" + std::to_string(stretch.bytes) + "@" +
                std::to_string(stretch.beforeFrame) + (stretch.cutFrame ? " cut" : "") +
                (stretch.otherSystemFrames ? " other " + std::to_string(stretch.otherSystemFrames) : "") + "; ";
    }
    return text;
}

// Frames are numbered by what was found whole, not by their place in the file: after a break,
// frame 2 is the one recorded at second 3. What lies between has to show up as a stretch.
TEST(DvPackReaderTest, FindsRawFramesByTheirHeaderBlocksAndReadsOnInStep) {
    const std::vector<DvFrameBuilder> pal = Frames(true, 5);
    const std::vector<DvFrameBuilder> ntsc = Frames(false, 3);
    const auto bytesOf = [](const DvFrameBuilder& frame, size_t keep) {
        std::vector<uint8_t> bytes = frame.Bytes();
        // A keep of 0 stands for the whole frame, otherwise the frame's first keep bytes remain.
        bytes.resize(keep ? keep : bytes.size());
        return bytes;
    };
    std::vector<uint8_t> lostHeader = pal[1].Bytes();
    lostHeader[0] = 0xFF;  // a dropout where the frame's header block was
    // The offsets follow from 144000 bytes for a PAL frame and 120000 for an NTSC one, so three
    // NTSC frames make 360000. 50001 is no multiple of 80, so the search for the next header can't
    // go in steps of whole blocks. The tail counts only a cut frame at the very end of the file:
    // the 72000 bytes in the middle give 0.
    const struct {
        const char* what;
        std::vector<std::vector<uint8_t>> parts;
        const char* frames;
        const char* stretches;
        uint32_t tail;
    } cases[] = {
        {"a capture that broke off and went on",
         {bytesOf(pal[0], 0), bytesOf(pal[1], 0), bytesOf(pal[2], 72000), bytesOf(pal[3], 0), bytesOf(pal[4], 0)},
         "09:03:00 10:20:30:00 09:03:01 10:20:30:01 09:03:03 10:20:30:03 09:03:04 10:20:30:04 - ", "288000+72000@2 cut; ", 0},
        {"PAL followed by NTSC",
         {bytesOf(pal[0], 0), bytesOf(pal[1], 0), bytesOf(ntsc[0], 0), bytesOf(ntsc[1], 0), bytesOf(ntsc[2], 0)},
         "09:03:00 10:20:30:00 09:03:01 10:20:30:01 - ", "288000+360000@2 other 3; ", 0},
        {"bytes of no frame between two", {bytesOf(pal[0], 0), std::vector<uint8_t>(5000, 'x'), bytesOf(pal[1], 0)},
         "09:03:00 10:20:30:00 09:03:01 10:20:30:01 - ", "144000+5000@1; ", 0},
        {"a frame whose header block was lost", {bytesOf(pal[0], 0), lostHeader, bytesOf(pal[2], 0)},
         "09:03:00 10:20:30:00 09:03:02 10:20:30:02 - ", "144000+144000@1; ", 0},
        {"a cut frame first, not on a block boundary", {bytesOf(pal[0], 50001), bytesOf(pal[1], 0)},
         "09:03:01 10:20:30:01 - ", "0+50001@0 cut; ", 0},
        {"cut off inside the last frame", {bytesOf(pal[0], 0), bytesOf(pal[1], 0), bytesOf(pal[2], 1000)},
         "09:03:00 10:20:30:00 09:03:01 10:20:30:01 - ", "288000+1000@2 cut; ", 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes;
        for (const std::vector<uint8_t>& part : c.parts) bytes.insert(bytes.end(), part.begin(), part.end());
        TempFile file(".dv");
        ASSERT_TRUE(WriteFileBytes(file.path(), bytes));
        CDvPackReader reader;
        ASSERT_TRUE(reader.Open(WideFromUtf8(file.path())));
        // The first whole frame settles the system: NTSC frames that follow PAL ones are counted
        // in a stretch and not read as frames.
        EXPECT_TRUE(reader.Pal());
        EXPECT_EQ(Describe(reader, reader.FrameCount() + 1), c.frames);
        EXPECT_EQ(DescribeStretches(reader), c.stretches);
        EXPECT_EQ(reader.IncompleteTailBytes(), c.tail);
    }
}

TEST(DvPackReaderTest, AviFrameCountsAreBoundedByTheFileAndReopeningLetsGo) {
    // A header that claims four billion frames for a file of two.
    DvAviOptions claims;
    // 4294967293 is 2^32 - 3, close to the top of 32 bits. All three counts in the headers agree
    // on it, so only the file's size can show that it is wrong.
    claims.totalFrames = 4294967293ll;
    claims.streamLength = 4294967293ll;
    claims.dmlhFrames = 4294967293ll;
    claims.openDml = true;
    TempFile file(".avi");
    DvAviLayout layout;
    ASSERT_TRUE(WriteDvAvi(file.path(), claims, Frames(true, 2), 2, &layout));
    CDvPackReader reader;
    ASSERT_TRUE(reader.Open(WideFromUtf8(file.path())));
    EXPECT_LE(reader.FrameCount(), 3u);  // the two, and room for one cut short
    // Opened again on another file, the reader no longer holds the first: it
    // can be deleted at once.
    TempFile raw(".dv");
    ASSERT_TRUE(WriteFileBytes(raw.path(), RawStream(Frames(true, 2))));
    // Open is called again without a close in between, so it has to give up the AVI itself. The
    // delete below fails if a handle that doesn't share deletion is still open.
    ASSERT_TRUE(reader.Open(WideFromUtf8(raw.path())));
    EXPECT_EQ(reader.FrameCount(), 2u);
    EXPECT_TRUE(DeleteFileA(file.path()));
    EXPECT_TRUE(DeleteFileA(raw.path()));  // read without keeping others from deleting it
}

}  // namespace
