/*
 * Writes DV sources of generated frames, raw or in an AVI file, and checks what CDvPackReader
 * finds in them. Open decides whether the file is DV at all; after that PackBlocks gives the
 * blocks of one frame, from which DecodeRecordingTime takes the recording time and the tape's time
 * code. Describe turns this into one line of text, so that a case can state its frames as a
 * string. The second test alters a valid stream in single places, or supplies other kinds of file,
 * and expects Open to fail.
 */
#include "tools/stamp/DvPackReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/shared/Timecode.h"
#include "tests/support/DvAviWriter.h"
#include "tests/support/DvFrameBuilder.h"
#include "tests/support/TempFile.h"
#include "tools/stamp/TextConvert.h"

namespace {

// Frame i recorded at 09:03:i with tape time code 10:20:30:i.
std::vector<DvFrameBuilder> Frames(bool pal, int count) {
    std::vector<DvFrameBuilder> frames;
    for (int i = 0; i < count; ++i) {
        DvFrameBuilder frame(pal);
        // The index appears both as the recording second and as the time code's frame number, so a
        // frame read from the wrong place shows up in both halves of the text.
        frame.SetRecording(2002, 5, 7, 9, 3, i).SetTimecode(0, 10, 20, 30, i);
        frames.push_back(frame);
    }
    return frames;
}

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
        const uint8_t* blocks = reader.PackBlocks(frame);
        SYSTEMTIME time = {};
        CTimecode tape;
        char timecode[20] = "";
        // The null test must stay first: short-circuiting keeps a missing frame's null pointer
        // from reaching the decoder. Both failures print as a dash.
        if (blocks == nullptr || !DecodeRecordingTime(blocks, reader.Pal(), &time, &tape)) {
            text += "- ";
            continue;
        }
        // The separator comes with the decoded value, which is why the NTSC case expects
        // semicolons and the PAL cases colons.
        tape.Format(timecode, sizeof timecode, kTimecodeSmpte);
        char line[64];
        // The trailing space is why the expected strings end in a space too.
        snprintf(line, sizeof line, "%02u:%02u:%02u %s ", time.wHour, time.wMinute, time.wSecond, timecode);
        text += line;
    }
    return text;
}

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
        const std::vector<DvFrameBuilder> frames = Frames(c.pal, c.avi ? 2 : c.pal ? 4 : 2);
        if (c.avi) {
            DvAviLayout layout;
            ASSERT_TRUE(WriteDvAvi(file.path(), DvAviOptions(), frames, 2, &layout));
        } else {
            std::vector<uint8_t> bytes = RawStream(frames);
            // A tail is the number of bytes that remain of the last frame, not the number removed.
            // For the PAL case 576000 - (144000 - 1000) = 433000 bytes are left: three whole
            // frames and 1000 bytes.
            bytes.resize(bytes.size() - (c.tail ? frames.back().size() - c.tail : 0));
            ASSERT_TRUE(WriteFileBytes(file.path(), bytes));
        }
        CDvPackReader reader;
        ASSERT_TRUE(reader.Open(WideFromUtf8(file.path())));
        EXPECT_EQ(reader.IsRaw(), !c.avi);
        EXPECT_EQ(reader.Pal(), c.pal);
        // The partial frame is reported here and is left out of FrameCount.
        EXPECT_EQ(reader.IncompleteTailBytes(), c.tail);
        // One frame past the last whole one reads as nothing.
        EXPECT_EQ(Describe(reader, reader.FrameCount() + 1), c.frames);
    }
}

TEST(DvPackReaderTest, RefusesWhatIsNoDvFile) {
    std::vector<uint8_t> notHeader = RawStream(Frames(true, 1));
    // The top three bits of a block's first byte give its type: 0x3F has 001 there, where a header
    // block has 000.
    notHeader[0] = 0x3F;  // a subcode block where the header block belongs
    std::vector<uint8_t> noSubcode = RawStream(Frames(true, 1));
    // Blocks are 80 bytes long, so byte 80 opens the second one.
    noSubcode[80] = 0x1F;  // a second header block where the first subcode block belongs
    // A QuickTime file: its first box's size has three zero bytes in front, as the
    // header block's ID has.
    std::vector<uint8_t> quickTime = RawStream(Frames(true, 2));
    // The literal is split after \x14 because the f of ftyp is a hexadecimal digit and would be
    // read as part of the escape. The length is given as 28 because the zeros inside would end a
    // string copy early.
    memcpy(quickTime.data(), "\0\0\0\x14" "ftypqt  \0\0\x02\0qt  \0\0\0\x08wide", 28);
    std::vector<uint8_t> shortFrame = RawStream(Frames(true, 1));
    shortFrame.resize(kPalFrameSize - 1);
    std::vector<uint8_t> notDvAvi(64, 0);
    // 0x38 is 56, the file's 64 bytes less the 8 of the RIFF header, so the size field agrees with
    // the file and zeros fill the rest.
    memcpy(notDvAvi.data(), "RIFF\x38\0\0\0AVI LIST", 16);
    // The text runs to 200000 bytes, more than a PAL frame, so its length is no reason to refuse
    // it.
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
        {"empty", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFile file(".dv");
        ASSERT_TRUE(WriteFileBytes(file.path(), c.bytes));
        CDvPackReader reader;
        EXPECT_FALSE(reader.Open(WideFromUtf8(file.path())));
        // After a failed Open the reader must still answer, with null for frame 0.
        EXPECT_EQ(reader.PackBlocks(0), nullptr);
    }
    CDvPackReader missing;
    EXPECT_FALSE(missing.Open(L"Z:\\no\\such\\tape.dv"));
}

}  // namespace
