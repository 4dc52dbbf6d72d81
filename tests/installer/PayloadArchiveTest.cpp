// Extraction of payload entries: the built archive entry by entry, stored
// times and attributes, the error codes, and the temporary-name replacement
// that keeps an earlier file when a new one cannot be written whole.
#include "installer/PayloadArchive.h"

#include <gtest/gtest.h>

#include "tests/installer/support/SetupTestFiles.h"
#include "tests/installer/support/ZipBuilder.h"
#include "tests/support/ImportPatch.h"
#include "tools/stamp/output/WholeFile.h"
#include "unzip.h"

namespace {

FILETIME FromDos(uint32_t dosDateTime) {
    FILETIME time = {};
    DosDateTimeToFileTime(HIWORD(dosDateTime), LOWORD(dosDateTime), &time);
    return time;
}

// Wine reports the archive bit on every file, so "normal" is checked as none
// of the bits that would get in a later installation's way.
bool HasNormalAttributes(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0;
}

// Rewrites the sizes that the local and the central header of a one-entry
// archive named "01" declare.
void SetDeclaredSizes(BuiltZip& zip, uint32_t compressed, uint32_t uncompressed) {
    const size_t central = zip.bytes.size() - 22 - 46 - 2;
    for (size_t at : {size_t{18}, central + 20}) {
        for (int i = 0; i < 4; ++i) {
            zip.bytes[at + i] = static_cast<uint8_t>(compressed >> (8 * i));
            zip.bytes[at + 4 + i] = static_cast<uint8_t>(uncompressed >> (8 * i));
        }
    }
}

uint32_t DeclaredSize(const BuiltZip& zip, size_t at) {
    return zip.bytes[at] | zip.bytes[at + 1] << 8 | zip.bytes[at + 2] << 16 | static_cast<uint32_t>(zip.bytes[at + 3]) << 24;
}

bool SameTime(const FILETIME& a, const FILETIME& b) {
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

void SetAllTimes(const std::wstring& path, const FILETIME& time) {
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    EXPECT_TRUE(SetFileTime(file, &time, &time, &time));
    CloseHandle(file);
}

// Read before the file's data is: reading may move the last-access time.
testing::AssertionResult HasAllTimes(const std::wstring& path, const FILETIME& expected) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return testing::AssertionFailure() << "no file";
    const std::pair<const char*, FILETIME> times[] = {
        {"creation", data.ftCreationTime}, {"last access", data.ftLastAccessTime}, {"last write", data.ftLastWriteTime}};
    std::string differing;
    for (const auto& time : times) {
        if (!SameTime(expected, time.second)) differing += std::string(" ") + time.first;
    }
    if (differing.empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "times that differ:" << differing;
}

SetupError Extract(const std::vector<uint8_t>& archive, const std::wstring& path, DWORD entry) {
    return ExtractPayloadEntry(archive.data(), static_cast<DWORD>(archive.size()), path, entry);
}

TEST(BuiltPayloadTest, HoldsEighteenEntriesDeflatedButThePreviewImage) {
    const std::vector<uint8_t> archive = BuiltPayload();
    ASSERT_FALSE(archive.empty());
    // Read with minizip's own file reader, independently of the installer's memory reader.
    TempFolder folder;
    const std::wstring zipPath = folder / L"payload.zip";
    ASSERT_TRUE(WriteWholeFile(zipPath, archive));
    const std::string narrow(zipPath.begin(), zipPath.end());
    unzFile zip = unzOpen64(narrow.c_str());
    ASSERT_NE(nullptr, zip);
    unz_global_info64 global = {};
    ASSERT_EQ(UNZ_OK, unzGetGlobalInfo64(zip, &global));
    EXPECT_EQ(18u, global.number_entry);
    int index = 0;
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        ++index;
        char name[16] = {};
        unz_file_info64 info = {};
        ASSERT_EQ(UNZ_OK, unzGetCurrentFileInfo64(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0));
        char expected[16];
        std::snprintf(expected, sizeof(expected), "%02d", index);
        EXPECT_STREQ(expected, name);
        EXPECT_EQ(index == 17 ? 0u : static_cast<uLong>(Z_DEFLATED), info.compression_method) << name;
        EXPECT_NE(0u, info.dosDate) << name;
    }
    EXPECT_EQ(18, index);
    unzClose(zip);
}

TEST(BuiltPayloadTest, EveryEntryExtractsToItsSourceBytesWithTheStoredTimes) {
    const std::vector<uint8_t> archive = BuiltPayload();
    const std::vector<PayloadSource> sources = BuiltPayloadListing();
    ASSERT_EQ(18u, sources.size());
    TempFolder folder;
    for (const PayloadSource& source : sources) {
        SCOPED_TRACE(source.entry);
        const std::wstring path = folder / (L"entry" + std::to_wstring(source.entry));
        ASSERT_EQ(kSetupOk, Extract(archive, path, static_cast<DWORD>(source.entry)));
        EXPECT_TRUE(HasAllTimes(path, FromDos(source.dosDateTime)));
        const std::vector<uint8_t> expected = ReadWholeFile(source.path);
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(expected == ReadWholeFile(path));
        EXPECT_TRUE(HasNormalAttributes(path));
    }
    // Nothing but the extracted files is left in the folder.
    EXPECT_EQ(18u, FolderNames(folder.path()).size());
}

TEST(ExtractEntryTest, ReplacesAReadOnlyFileAndLeavesNormalAttributes) {
    const std::vector<uint8_t> data = SampleBytes(70000, 1);
    ZipEntry entry{"01", data};
    entry.externalAttributes = 0x21;  // the archive asks for read-only
    const BuiltZip zip = BuildZip({entry});
    TempFolder folder;
    const std::wstring path = folder / L"fl-Kronex.prm";
    ASSERT_TRUE(WriteWholeFile(path, {'o', 'l', 'd'}));
    // An earlier installation's file with times of its own.
    SetAllTimes(path, FromDos(0x2C210000));
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));

    ASSERT_EQ(kSetupOk, Extract(zip.bytes, path, 1));
    EXPECT_TRUE(HasAllTimes(path, FromDos(entry.dosDateTime)));
    EXPECT_TRUE(data == ReadWholeFile(path));
    EXPECT_TRUE(HasNormalAttributes(path));
    EXPECT_EQ(std::vector<std::wstring>{L"fl-Kronex.prm"}, FolderNames(folder.path()));
}

// NTFS and FAT give a file renamed into a name freed less than 15 s before
// the old file's creation time ("tunnelling"), so times set before the
// replacing move do not survive it. Wine has no tunnelling, so the test turns
// the program's rename into one that has it. Wine cannot set a creation time
// of its own either (it reports the last-write time as the creation time), so
// the stand-in gives the old creation time as both.
void* realMoveFileEx = nullptr;

BOOL WINAPI TunnellingMoveFileEx(LPCWSTR from, LPCWSTR to, DWORD flags) {
    WIN32_FILE_ATTRIBUTE_DATA old = {};
    const bool replacing = GetFileAttributesExW(to, GetFileExInfoStandard, &old) != FALSE;
    if (!reinterpret_cast<decltype(&MoveFileExW)>(realMoveFileEx)(from, to, flags)) return FALSE;
    if (replacing) SetAllTimes(to, old.ftCreationTime);
    return TRUE;
}

TEST(ExtractEntryTest, StoredTimesOutlastTunnelling) {
    ImportPatch rename("kernel32.dll", "MoveFileExW", reinterpret_cast<void*>(&TunnellingMoveFileEx));
    ASSERT_NE(nullptr, rename.Original());
    realMoveFileEx = rename.Original();
    ZipEntry entry{"03", SampleBytes(20000, 5)};
    const BuiltZip zip = BuildZip({entry});
    TempFolder folder;
    const std::wstring path = folder / L"Kronex.chm";
    ASSERT_TRUE(WriteWholeFile(path, {'o', 'l', 'd'}));
    SetAllTimes(path, FromDos(0x2C210000));

    ASSERT_EQ(kSetupOk, Extract(zip.bytes, path, 3));
    EXPECT_TRUE(HasAllTimes(path, FromDos(entry.dosDateTime)));
    EXPECT_TRUE(entry.data == ReadWholeFile(path));
    EXPECT_EQ(std::vector<std::wstring>{L"Kronex.chm"}, FolderNames(folder.path()));
}

TEST(ExtractEntryTest, StoredAndDeflatedEntriesOfAnySize) {
    for (size_t size : {size_t{0}, size_t{1}, size_t{16384}, size_t{16385}, size_t{200000}}) {
        for (bool deflate : {false, true}) {
            SCOPED_TRACE(testing::Message() << size << (deflate ? " deflated" : " stored"));
            ZipEntry entry{"07", SampleBytes(size, static_cast<uint8_t>(size))};
            entry.deflate = deflate;
            const BuiltZip zip = BuildZip({ZipEntry{"01", {1, 2, 3}}, entry});
            TempFolder folder;
            ASSERT_EQ(kSetupOk, Extract(zip.bytes, folder / L"Kronex.prm", 7));
            EXPECT_TRUE(entry.data == ReadWholeFile(folder / L"Kronex.prm"));
        }
    }
}

TEST(ExtractEntryTest, ErrorCodes) {
    const BuiltZip good = BuildZip({ZipEntry{"01", SampleBytes(5000, 2)}, ZipEntry{"17", SampleBytes(300, 3), false}});
    std::vector<uint8_t> noEndRecord(good.bytes.begin(), good.bytes.end() - 22);
    std::vector<uint8_t> foreignNames = BuildZip({ZipEntry{"1", {1}}, ZipEntry{"..\\01", {2}}, ZipEntry{"001", {3}}}).bytes;
    TempFolder folder;
    struct ErrorCase {
        const char* what;
        const std::vector<uint8_t>* archive;  // null: no archive in memory
        std::wstring path;
        DWORD entry;
        SetupError expected;
    };
    const std::vector<uint8_t> garbage(4096, 0x5A);
    const std::vector<uint8_t> empty(1, 0);
    const ErrorCase cases[] = {
        {"no archive", nullptr, folder / L"a", 1, kNoArchive},
        {"not a zip", &garbage, folder / L"a", 1, kArchiveUnreadable},
        {"empty block", &empty, folder / L"a", 1, kArchiveUnreadable},
        {"end record cut off", &noEndRecord, folder / L"a", 1, kArchiveUnreadable},
        {"entry not in the archive", &good.bytes, folder / L"a", 5, kEntryMissing},
        {"only look-alike names", &foreignNames, folder / L"a", 1, kEntryMissing},
        {"destination folder missing", &good.bytes, folder / L"missing\\a", 1, kWriteFailed},
        {"stored entry, folder missing", &good.bytes, folder / L"missing\\PR.Kronex.png", 17, kWriteFailed},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The empty block is a real pointer with a size of zero.
        const DWORD size = c.archive == &empty ? 0 : c.archive ? static_cast<DWORD>(c.archive->size()) : 0;
        const SetupError result = ExtractPayloadEntry(c.archive ? c.archive->data() : nullptr, size, c.path, c.entry);
        EXPECT_EQ(c.expected, result);
        EXPECT_TRUE(FolderNames(folder.path()).empty());
    }
}

// A damaged entry never replaces the file an earlier installation left, and
// its temporary file is removed.
TEST(ExtractEntryTest, DamagedEntryKeepsTheEarlierFile) {
    const std::vector<uint8_t> earlier = {'w', 'o', 'r', 'k', 'i', 'n', 'g'};
    struct DamageCase {
        const char* what;
        bool deflate;
        void (*damage)(BuiltZip& zip);
    };
    const DamageCase cases[] = {
        {"deflated data altered", true, [](BuiltZip& zip) { zip.bytes[zip.dataOffsets[0] + 100] ^= 0xFF; }},
        {"stored data altered", false, [](BuiltZip& zip) { zip.bytes[zip.dataOffsets[0] + 100] ^= 0x01; }},
        {"compressed size cut short", true,
         [](BuiltZip& zip) { SetDeclaredSizes(zip, DeclaredSize(zip, 18) - 1000, DeclaredSize(zip, 22)); }},
        {"stored size cut short", false,
         [](BuiltZip& zip) { SetDeclaredSizes(zip, DeclaredSize(zip, 18) - 1000, DeclaredSize(zip, 22) - 1000); }},
        {"uncompressed size too small", true,
         [](BuiltZip& zip) { SetDeclaredSizes(zip, DeclaredSize(zip, 18), 100); }},
        {"uncompressed size too large", true,
         [](BuiltZip& zip) { SetDeclaredSizes(zip, DeclaredSize(zip, 18), 0x7FFFFFFF); }},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.what);
        ZipEntry entry{"01", SampleBytes(60000, 9)};
        entry.deflate = c.deflate;
        BuiltZip zip = BuildZip({entry});
        c.damage(zip);
        TempFolder folder;
        const std::wstring path = folder / L"fl-Kronex.prm";
        ASSERT_TRUE(WriteWholeFile(path, earlier));
        EXPECT_EQ(kWriteFailed, Extract(zip.bytes, path, 1));
        EXPECT_TRUE(earlier == ReadWholeFile(path));
        EXPECT_EQ(std::vector<std::wstring>{L"fl-Kronex.prm"}, FolderNames(folder.path()));
    }
}

TEST(ExtractEntryTest, FileInUseStaysAsItWas) {
    const BuiltZip zip = BuildZip({ZipEntry{"01", SampleBytes(3000, 4)}});
    TempFolder folder;
    const std::wstring path = folder / L"fl-Kronex.prm";
    const std::vector<uint8_t> earlier = {'l', 'o', 'a', 'd', 'e', 'd'};
    ASSERT_TRUE(WriteWholeFile(path, earlier));
    // A host that has the plug-in loaded holds it open without delete sharing.
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    EXPECT_EQ(kWriteFailed, Extract(zip.bytes, path, 1));
    CloseHandle(held);
    EXPECT_TRUE(earlier == ReadWholeFile(path));
    EXPECT_EQ(std::vector<std::wstring>{L"fl-Kronex.prm"}, FolderNames(folder.path()));
}

}  // namespace
