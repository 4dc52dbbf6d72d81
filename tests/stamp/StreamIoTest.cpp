/*
 * Checks positioned file reads, little-endian decoding and the closing of an owned handle. The
 * file holds bytes equal to their own offsets, so a read from the wrong place shows in the values.
 * ReadUpTo may come back short and still succeed, while ReadAt holds only for a full read.
 */
#include "tools/stamp/util/StreamIo.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/TempFile.h"
#include "tools/stamp/util/ScopedHandle.h"

namespace {

// Bytes 0, 1, ..., 9.
std::vector<uint8_t> TenBytes() {
    std::vector<uint8_t> bytes;
    for (uint8_t i = 0; i < 10; ++i) bytes.push_back(i);
    return bytes;
}

HANDLE OpenForReading(const char* path) {
    return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
}

}  // namespace

TEST(StreamIoTest, ReadsAtAnOffsetOnlyWhatTheFileHolds) {
    const TempFile temp(".bin");
    ASSERT_TRUE(WriteFileBytes(temp.path(), TenBytes()));
    const CScopedHandle file(OpenForReading(temp.path()));
    ASSERT_TRUE(file.Valid());
    // The read at 8 gets bytes 8 and 9, and the one at 10 starts right at the end and still
    // succeeds with none. The low 32 bits of 0x100000000 are zero, so an offset cut to 32 bits
    // would read from 0.
    const struct {
        uint64_t position;
        size_t size;
        size_t got;  // what ReadUpTo gives; ReadAt holds only when it is size
    } kCases[] = {
        {0, 4, 4}, {6, 4, 4}, {8, 4, 2}, {10, 4, 0}, {0x100000000ull, 4, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "position " << c.position << ", " << c.size << " bytes");
        // 0xEE occurs nowhere in the file, so untouched bytes stand out. ReadAt reuses the buffer
        // and so comes last.
        uint8_t buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        size_t got = 99;
        ASSERT_TRUE(ReadUpTo(file.Get(), c.position, buffer, c.size, &got));
        EXPECT_EQ(c.got, got);
        for (size_t i = 0; i < got; ++i) EXPECT_EQ(c.position + i, buffer[i]);
        for (size_t i = got; i < sizeof buffer; ++i) EXPECT_EQ(0xEE, buffer[i]);  // nothing past the file
        EXPECT_EQ(c.got == c.size, ReadAt(file.Get(), c.position, buffer, c.size));
    }
}

TEST(StreamIoTest, ReadingFromNoFileFails) {
    uint8_t buffer[4];
    size_t got = 99;
    EXPECT_FALSE(ReadUpTo(INVALID_HANDLE_VALUE, 0, buffer, sizeof buffer, &got));
    // A failed read still sets the count, replacing the 99.
    EXPECT_EQ(0u, got);
    EXPECT_FALSE(ReadAt(INVALID_HANDLE_VALUE, 0, buffer, sizeof buffer));
}

TEST(StreamIoTest, LittleEndianFieldsReadLowByteFirst) {
    const uint8_t bytes[] = {0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(0x12345678u, LittleEndian32(bytes));
    EXPECT_EQ(0xFFFFFFFFu, LittleEndian32(bytes + 4));  // no sign from the top byte
}

TEST(StreamIoTest, AnOwnedHandleClosesOnceAndSaysWhetherItClosed) {
    const TempFile temp(".bin");
    ASSERT_TRUE(WriteFileBytes(temp.path(), TenBytes()));
    CScopedHandle file(OpenForReading(temp.path()));
    ASSERT_TRUE(file.Valid());
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.Valid());
    EXPECT_FALSE(file.Close());  // nothing left to close
    // Closed, the file can be opened for writing without sharing.
    const CScopedHandle again(CreateFileA(temp.path(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    // A share mode of 0 conflicts with a handle still open for reading, so this fails if Close()
    // merely forgot the first one.
    EXPECT_TRUE(again.Valid());
}
