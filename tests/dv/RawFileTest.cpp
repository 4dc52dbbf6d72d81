/*
 * Exercises CRawFile's open, size, seek, exact-length read and close against temporary files on
 * disk. The small files hold bytes equal to their own offsets, so a value that was read also shows
 * the position it came from. One helper spells out how a closed object must answer, and it is
 * applied to a new object and again after each kind of refused open. The last test builds a file
 * of just over 5 GiB to check positions that do not fit in 32 bits.
 */
#include "plugin/dv/RawFile.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TempFile.h"

namespace {

std::vector<uint8_t> Counting(size_t count) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i);
    return bytes;
}

// Closed means more than IsOpen being false: size is 0, a seek gives -1 even when it would move
// nowhere, and a read fails.
void ExpectClosed(CRawFile& file) {
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetSize(), 0u);
    EXPECT_EQ(file.Seek(0, FILE_BEGIN), -1);
    EXPECT_EQ(file.Seek(0, FILE_CURRENT), -1);
    uint8_t byte;
    EXPECT_FALSE(file.Read(&byte, 1));
}

TEST(RawFileTest, ClosedObjectFailsEverything) {
    CRawFile file;
    ExpectClosed(file);
    EXPECT_FALSE(file.Open(nullptr));
    ExpectClosed(file);
    EXPECT_FALSE(file.Open(""));
    ExpectClosed(file);
    file.Close();
    ExpectClosed(file);
}

TEST(RawFileTest, ReadsExactBlocksAndRefusesShortReads) {
    TempFile temp(".bin");
    ASSERT_TRUE(WriteFileBytes(temp.path(), Counting(100)));
    CRawFile file;
    ASSERT_TRUE(file.Open(temp.path()));
    EXPECT_EQ(file.GetSize(), 100u);

    uint8_t buffer[12] = {};
    EXPECT_EQ(file.Seek(10, FILE_BEGIN), 10);
    EXPECT_TRUE(file.Read(buffer, 4));
    EXPECT_EQ(buffer[0], 10);
    EXPECT_EQ(buffer[3], 13);
    // Moving by 0 from the current place only reports it: 10 plus the 4 bytes read gives 14.
    EXPECT_EQ(file.Seek(0, FILE_CURRENT), 14);
    EXPECT_EQ(file.Seek(-4, FILE_CURRENT), 10);

    // 12 bytes starting 6 before the end: the read stops at the end and fails.
    EXPECT_EQ(file.Seek(94, FILE_BEGIN), 94);
    EXPECT_FALSE(file.Read(buffer, 12));
    EXPECT_TRUE(file.IsOpen());
    // Seeks from the start again, so the check does not depend on where the short read left the
    // position. 88 + 12 is exactly 100, so a read that ends at the last byte must still succeed.
    EXPECT_EQ(file.Seek(88, FILE_BEGIN), 88);
    EXPECT_TRUE(file.Read(buffer, 12));
    EXPECT_EQ(buffer[11], 99);

    EXPECT_EQ(file.Seek(-1, FILE_BEGIN), -1);  // before the start
}

TEST(RawFileTest, OpenClosesThePreviousFileEvenWhenItFails) {
    TempFile first(".bin");
    TempFile second(".bin");
    ASSERT_TRUE(WriteFileBytes(first.path(), Counting(10)));
    ASSERT_TRUE(WriteFileBytes(second.path(), Counting(20)));
    CRawFile file;
    ASSERT_TRUE(file.Open(first.path()));
    ASSERT_TRUE(file.Open(second.path()));
    EXPECT_EQ(file.GetSize(), 20u);

    // Nothing is written under this name, so the open must fail, and the second file must not stay
    // open behind it.
    TempFile missing(".bin");
    EXPECT_FALSE(file.Open(missing.path()));
    ExpectClosed(file);
}

TEST(RawFileTest, SharesReadingOnly) {
    TempFile temp(".bin");
    ASSERT_TRUE(WriteFileBytes(temp.path(), Counting(10)));

    // Other readers at the same time are fine.
    CRawFile one;
    CRawFile two;
    ASSERT_TRUE(one.Open(temp.path()));
    EXPECT_TRUE(two.Open(temp.path()));
    // Both readers have to go first: their share mode would make the write open below fail.
    two.Close();
    one.Close();

    // A file that someone is writing does not open.
    HANDLE writer = CreateFileA(temp.path(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    // The writer's handle shares both reading and writing, so the refusal can only come from the
    // share mode that CRawFile itself asks for.
    EXPECT_FALSE(one.Open(temp.path()));
    ExpectClosed(one);
    CloseHandle(writer);
    EXPECT_TRUE(one.Open(temp.path()));
}

TEST(RawFileTest, PathsOfTheAnsiLimitOrLongerAreRefused) {
    TempFile temp(".bin");
    ASSERT_TRUE(WriteFileBytes(temp.path(), Counting(10)));
    CRawFile file;
    // The same file named through a path of 259 characters opens; 260 and more do not.
    for (size_t length : {259u, 260u, 300u, 5000u}) {
        SCOPED_TRACE(length);
        std::string path = temp.path();
        const size_t slash = path.rfind('\\');
        ASSERT_NE(slash, std::string::npos);
        // The folder part is lengthened with "\." components, which name the same folder, so only
        // the length of the path changes.
        std::string padded = path.substr(0, slash);
        while (padded.size() + path.size() - slash + 2 <= length) padded += "\\.";
        // Each component adds two characters, so an odd gap leaves one over, filled by doubling
        // the backslash. With a folder of 20 and a tail of 12 characters, 259 needs 227 more: 113
        // components and one backslash.
        if (padded.size() + path.size() - slash + 1 == length) padded += "\\";
        padded += path.substr(slash);
        ASSERT_EQ(padded.size(), length);
        // MAX_PATH is 260 and counts the terminating null, so 259 characters are the most that
        // fit.
        EXPECT_EQ(file.Open(padded.c_str()), length < MAX_PATH);
        EXPECT_EQ(file.IsOpen(), length < MAX_PATH);
    }
}

TEST(RawFileTest, PositionsAndSizesBeyondFourGigabytes) {
    TempFile temp(".bin");
    const uint64_t size = 0x140000010ull;
    const uint64_t marks[] = {0xFFFFFFFEull, 0x100000000ull, 0x13FFFFFFFull};
    {
        HANDLE out = CreateFileA(temp.path(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(out, INVALID_HANDLE_VALUE);
        for (uint64_t mark : marks) {
            LARGE_INTEGER at;
            at.QuadPart = static_cast<LONGLONG>(mark);
            // Mixes the mark's high and low bytes: 0xFFFFFFFE gives 0xFF ^ 0xFE = 0x01, and
            // 0x13FFFFFFF gives 0x3F ^ 0xFF = 0xC0.
            const uint8_t value = static_cast<uint8_t>(mark >> 24) ^ static_cast<uint8_t>(mark);
            DWORD done = 0;
            ASSERT_TRUE(SetFilePointerEx(out, at, nullptr, FILE_BEGIN));
            ASSERT_TRUE(WriteFile(out, &value, 1, &done, nullptr));
        }
        LARGE_INTEGER end;
        end.QuadPart = static_cast<LONGLONG>(size);
        ASSERT_TRUE(SetFilePointerEx(out, end, nullptr, FILE_BEGIN));
        ASSERT_TRUE(SetEndOfFile(out));
        // This handle shares nothing, so the file cannot be opened for reading until it is closed.
        CloseHandle(out);
    }
    EXPECT_LT(AllocatedSize(temp.path()), 1u << 20);  // sparse

    CRawFile file;
    ASSERT_TRUE(file.Open(temp.path()));
    EXPECT_EQ(file.GetSize(), size);
    for (uint64_t mark : marks) {
        SCOPED_TRACE(mark);
        EXPECT_EQ(file.Seek(static_cast<int64_t>(mark), FILE_BEGIN), static_cast<int64_t>(mark));
        uint8_t value = 0;
        ASSERT_TRUE(file.Read(&value, 1));
        EXPECT_EQ(value, static_cast<uint8_t>(mark >> 24) ^ static_cast<uint8_t>(mark));
        // After the first mark this is 0xFFFFFFFF, the same low 32 bits that SetFilePointer
        // returns on failure. Seek must still report it as a position and not as -1.
        EXPECT_EQ(file.Seek(0, FILE_CURRENT), static_cast<int64_t>(mark + 1));
    }
    EXPECT_EQ(file.Seek(0x100000000ll, FILE_BEGIN), 0x100000000ll);
    // The relative step goes back over the 4 GiB line, so the upper half of the position has to
    // change too.
    EXPECT_EQ(file.Seek(-2, FILE_CURRENT), 0xFFFFFFFEll);
}

}  // namespace
