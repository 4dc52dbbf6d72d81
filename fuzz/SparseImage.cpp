/*
 * Turns sparse images into files and files into images. WriteSparseImage walks the extents and
 * writes only their data, leaving the gaps as holes. In the other direction the encoder adds up
 * pending zeros and puts the sum into the header of the next extent, so Data and Hole must be
 * called in file order and Finish last. EncodeSparseFile feeds it from the file system's own map
 * of data and holes.
 */
#include "fuzz/SparseImage.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace {

constexpr size_t kExtentHeaderSize = 6;
constexpr size_t kMaxExtentData = 0xFFFF;
// Shorter runs of zeros stay data: an extent header costs six bytes.
constexpr size_t kMinHole = 64;

// The top byte is widened before the shift, since 128 or more shifted by 24 does not fit a signed
// int.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

void PutExtent(std::vector<uint8_t>& image, uint32_t skip, const uint8_t* data, size_t length) {
    const uint8_t header[kExtentHeaderSize] = {static_cast<uint8_t>(skip),       static_cast<uint8_t>(skip >> 8),
                                               static_cast<uint8_t>(skip >> 16), static_cast<uint8_t>(skip >> 24),
                                               static_cast<uint8_t>(length),     static_cast<uint8_t>(length >> 8)};
    image.insert(image.end(), header, header + kExtentHeaderSize);
    image.insert(image.end(), data, data + length);
}

}  // namespace

bool WriteSparseImage(const char* path, const uint8_t* data, size_t size) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = true;
    uint64_t position = 0;
    size_t at = 0;
    while (ok && size - at >= kExtentHeaderSize) {
        const uint64_t skip = U32(data + at);
        size_t length = data[at + 4] | (data[at + 5] << 8);
        at += kExtentHeaderSize;
        // An extent cut off by the end of the input keeps the bytes that are there.
        if (length > size - at) length = size - at;
        // The limits are tested by subtraction, which cannot wrap because position never exceeds
        // the maximum. The first extent past it ends the file.
        if (skip > kMaxImageFileSize - position || length > kMaxImageFileSize - position - skip) break;
        position += skip;
        ok = length == 0 || pwrite(fd, data + at, length, static_cast<off_t>(position)) == static_cast<ssize_t>(length);
        position += length;
        at += length;
    }
    // Sets the size explicitly, as a final skip without data writes nothing.
    ok = ok && ftruncate(fd, static_cast<off_t>(position)) == 0;
    return close(fd) == 0 && ok;
}

void CSparseImageEncoder::Data(const uint8_t* data, size_t size) {
    size_t at = 0;
    while (at < size) {
        size_t zeros = 0;
        while (at + zeros < size && data[at + zeros] == 0) ++zeros;
        // A run that reaches the end of this piece is held back even when short, because the next
        // call may continue it.
        if (zeros >= kMinHole || at + zeros == size) {
            hole += zeros;
            at += zeros;
            continue;
        }
        // Data up to the next long run of zeros.
        size_t end = at;
        for (size_t run = 0; end < size && end - at < kMaxExtentData; ++end) {
            run = data[end] == 0 ? run + 1 : 0;
            if (run == kMinHole) {
                // Steps back to the first zero of the run: with zeros from 100 on, the 64th is at
                // 163, and 163 - 63 = 100.
                end -= kMinHole - 1;
                break;
            }
        }
        // A skip has 32 bits, so a longer hole is spread over extents without data.
        while (hole > UINT32_MAX) {
            PutExtent(image, UINT32_MAX, nullptr, 0);
            hole -= UINT32_MAX;
        }
        PutExtent(image, static_cast<uint32_t>(hole), data + at, end - at);
        hole = 0;
        at = end;
    }
}

std::vector<uint8_t> CSparseImageEncoder::Finish() {
    // Trailing zeros keep the file's size.
    while (hole > 0) {
        const uint64_t step = hole < UINT32_MAX ? hole : UINT32_MAX;
        PutExtent(image, static_cast<uint32_t>(step), nullptr, 0);
        hole -= step;
    }
    return std::move(image);
}

std::vector<uint8_t> EncodeSparseImage(const std::vector<uint8_t>& contents) {
    CSparseImageEncoder encoder;
    encoder.Data(contents.data(), contents.size());
    return encoder.Finish();
}

bool EncodeSparseFile(const char* path, std::vector<uint8_t>* image) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    CSparseImageEncoder encoder;
    const off_t size = lseek(fd, 0, SEEK_END);
    bool ok = size >= 0;
    off_t position = 0;
    std::vector<uint8_t> extent;
    while (ok && position < size) {
        // Past the last extent of data lies only the hole up to the end.
        const off_t data = lseek(fd, position, SEEK_DATA);
        // SEEK_HOLE finds the end of the file when no hole follows, so the last extent is bounded
        // too.
        const off_t hole = data < 0 ? size : lseek(fd, data, SEEK_HOLE);
        ok = hole >= 0;
        if (!ok) break;
        encoder.Hole(static_cast<uint64_t>((data < 0 ? size : data) - position));
        if (data < 0) break;
        extent.resize(static_cast<size_t>(hole - data));
        ok = pread(fd, extent.data(), extent.size(), data) == static_cast<ssize_t>(extent.size());
        encoder.Data(extent.data(), extent.size());
        position = hole;
    }
    if (ok) *image = encoder.Finish();
    return close(fd) == 0 && ok;
}

ScratchPath::ScratchPath() {
    const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    // The process id keeps fuzzers running side by side from sharing a file.
    path = std::string(folder) + "/kronex-fuzz-" + std::to_string(getpid()) + ".avi";
}

ScratchPath::~ScratchPath() { unlink(path.c_str()); }
