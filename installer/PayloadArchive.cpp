#include "installer/PayloadArchive.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "unzip.h"

namespace {

constexpr uLong kChunkBytes = 16384;

// minizip's file functions over a block of memory: the "file name" handed to
// unzOpen2_64 is the block itself.
struct MemoryStream {
    const BYTE* data;
    ZPOS64_T size;
    ZPOS64_T position;
};

voidpf ZCALLBACK MemoryOpen(voidpf, const void* stream, int) {
    auto* memory = static_cast<MemoryStream*>(const_cast<void*>(stream));
    memory->position = 0;
    return memory;
}

uLong ZCALLBACK MemoryRead(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* memory = static_cast<MemoryStream*>(stream);
    const ZPOS64_T left = memory->size - memory->position;
    const uLong count = left < size ? static_cast<uLong>(left) : size;
    std::memcpy(buffer, memory->data + memory->position, count);
    memory->position += count;
    return count;
}

uLong ZCALLBACK MemoryWrite(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK MemoryTell(voidpf, voidpf stream) { return static_cast<MemoryStream*>(stream)->position; }

long ZCALLBACK MemorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* memory = static_cast<MemoryStream*>(stream);
    ZPOS64_T base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        base = 0;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        base = memory->position;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        base = memory->size;
        break;
    default:
        return -1;
    }
    if (offset > memory->size - base) return -1;
    memory->position = base + offset;
    return 0;
}

int ZCALLBACK MemoryClose(voidpf, voidpf) { return 0; }

int ZCALLBACK MemoryError(voidpf, voidpf) { return 0; }

class MemoryZip {
public:
    MemoryZip(const BYTE* data, DWORD size) : stream_{data, size, 0} {
        zlib_filefunc64_def functions = {MemoryOpen, MemoryRead, MemoryWrite, MemoryTell,
                                         MemorySeek, MemoryClose, MemoryError, nullptr};
        zip_ = unzOpen2_64(&stream_, &functions);
    }
    ~MemoryZip() {
        if (zip_) unzClose(zip_);
    }
    MemoryZip(const MemoryZip&) = delete;
    MemoryZip& operator=(const MemoryZip&) = delete;

    unzFile Get() const { return zip_; }

private:
    MemoryStream stream_;
    unzFile zip_ = nullptr;
};

class FileHandle {
public:
    explicit FileHandle(HANDLE file) : file_(file) {}
    ~FileHandle() { Close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    HANDLE Get() const { return file_; }
    void Close() {
        if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE file_;
};

// Attributes an entry made on a FAT or NTFS system stores in the low byte of
// its external attributes; other systems store their own bits there.
DWORD AttributesOf(const unz_file_info64& info) {
    constexpr DWORD kKept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                            FILE_ATTRIBUTE_ARCHIVE;
    const unsigned madeBy = static_cast<unsigned>(info.version >> 8);
    const bool windowsAttributes = madeBy == 0 || madeBy == 11 || madeBy == 14;
    const DWORD kept = windowsAttributes ? static_cast<DWORD>(info.external_fa) & kKept : 0;
    return kept ? kept : FILE_ATTRIBUTE_NORMAL;
}

// Decompresses the current entry into `file`; false on a read, decompression,
// checksum or write error, or when the data ends before the stored size.
bool CopyCurrentEntry(unzFile zip, const unz_file_info64& info, HANDLE file) {
    if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
    std::vector<BYTE> chunk(kChunkBytes);
    ZPOS64_T total = 0;
    bool ok = true;
    for (;;) {
        const int count = unzReadCurrentFile(zip, chunk.data(), kChunkBytes);
        if (count == 0) break;
        DWORD written = 0;
        if (count < 0 || !WriteFile(file, chunk.data(), static_cast<DWORD>(count), &written, nullptr) ||
            written != static_cast<DWORD>(count)) {
            ok = false;
            break;
        }
        total += static_cast<ZPOS64_T>(count);
    }
    // minizip compares the checksum only once the stored size was reached, so
    // data that stops short is caught by its length.
    const int closed = unzCloseCurrentFile(zip);
    return ok && closed == UNZ_OK && total == info.uncompressed_size;
}

// Moves the complete file `from` over `path`; then, when `times` is given,
// sets the creation, last-access and last-write times of `path` to it. They
// are set under the final name: NTFS and FAT give a file renamed into a name
// freed less than 15 s before the old file's creation time ("tunnelling").
bool MoveIntoPlace(const std::wstring& from, const std::wstring& path, const FILETIME* times) {
    if (!MoveFileExW(from.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return false;
    if (!times) return true;
    // Times that cannot be set leave the complete file installed.
    FileHandle file(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr));
    if (file.Get() != INVALID_HANDLE_VALUE) SetFileTime(file.Get(), times, times, times);
    return true;
}

bool WriteEntryFile(unzFile zip, const std::wstring& path) {
    unz_file_info64 info = {};
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;

    const size_t slash = path.rfind(L'\\');
    const std::wstring folder = slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
    wchar_t tempPath[MAX_PATH] = {};
    // Creates a new, uniquely named empty file in the destination folder.
    if (!GetTempFileNameW(folder.c_str(), L"krx", 0, tempPath)) return false;

    FileHandle file(CreateFileW(tempPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, AttributesOf(info), nullptr));
    bool ok = file.Get() != INVALID_HANDLE_VALUE && CopyCurrentEntry(zip, info, file.Get());
    // The stored local time becomes the file time as it is.
    FILETIME stored = {};
    const bool timed = ok && GetFileType(file.Get()) == FILE_TYPE_DISK &&
                       DosDateTimeToFileTime(HIWORD(info.dosDate), LOWORD(info.dosDate), &stored);
    file.Close();
    if (ok) ok = MoveIntoPlace(tempPath, path, timed ? &stored : nullptr);
    if (!ok) {
        SetFileAttributesW(tempPath, FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(tempPath);
    }
    return ok;
}

}  // namespace

ExtractResult ExtractPayloadEntry(const BYTE* archive, DWORD archiveSize, const std::wstring& path, DWORD entry) {
    char name[16];
    std::snprintf(name, sizeof(name), "%02u", static_cast<unsigned>(entry));
    if (!archive) return kExtractNoArchive;
    MemoryZip zip(archive, archiveSize);
    if (!zip.Get()) return kExtractOpenFailed;
    if (unzLocateFile(zip.Get(), name, 1) != UNZ_OK) return kExtractEntryMissing;
    // An earlier read-only copy must not stop the replacement; there may be no file yet.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!WriteEntryFile(zip.Get(), path)) return kExtractWriteFailed;
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return kExtractOk;
}
