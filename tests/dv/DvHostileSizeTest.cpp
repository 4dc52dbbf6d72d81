// Files of 8 GiB (sparse, made by scripts/make-hostile-avi.py) whose header list or
// legacy index claims gigabytes: an open fails as for a damaged file, and fast,
// since the plug-in opens the source file twice for every frame it draws.
#include <gtest/gtest.h>

#include <windows.h>

#include "plugin/dv/DvAviReader.h"
#include "tests/support/SampleClips.h"

namespace {

struct HostileFile {
    const char* name;
    int32_t code;
};

// Far above what a header list and an index of real files cost to read.
constexpr double kOpenBoundSeconds = 0.5;

TEST(DvHostileSize, ClaimsOfGigabytesFailQuicklyAsDamaged) {
    const HostileFile files[] = {
        {"huge-header-list.avi", kDvErrorHeader},
        {"huge-legacy-index.avi", kDvErrorIndex},
    };
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    for (const HostileFile& file : files) {
        SCOPED_TRACE(file.name);
        const std::string path = SamplePath(file.name);
        CDvAviReader reader;
        ASSERT_TRUE(reader.CRawFile::Open(path.c_str()));
        ASSERT_EQ(reader.GetSize(), 8ULL << 30);
        reader.CRawFile::Close();

        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        EXPECT_FALSE(reader.Open(path.c_str()));
        QueryPerformanceCounter(&end);
        EXPECT_EQ(reader.lasterror, file.code);
        EXPECT_LT(static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart, kOpenBoundSeconds);
    }
}

}  // namespace
