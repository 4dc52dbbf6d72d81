#include "fuzz/SparseImage.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr size_t kExtentHeaderSize = 6;
constexpr size_t kMaxExtentData = 0xFFFF;
// Shorter runs of zeros stay data: an extent header costs six bytes.
constexpr size_t kMinHole = 64;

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
        if (length > size - at) length = size - at;
        if (skip > kMaxImageFileSize - position || length > kMaxImageFileSize - position - skip) break;
        position += skip;
        ok = length == 0 || pwrite(fd, data + at, length, static_cast<off_t>(position)) == static_cast<ssize_t>(length);
        position += length;
        at += length;
    }
    ok = ok && ftruncate(fd, static_cast<off_t>(position)) == 0;
    return close(fd) == 0 && ok;
}

std::vector<uint8_t> EncodeSparseImage(const std::vector<uint8_t>& contents) {
    std::vector<uint8_t> image;
    size_t at = 0;
    uint64_t hole = 0;
    while (at < contents.size()) {
        size_t zeros = 0;
        while (at + zeros < contents.size() && contents[at + zeros] == 0) ++zeros;
        if (zeros >= kMinHole || at + zeros == contents.size()) {
            hole += zeros;
            at += zeros;
            continue;
        }
        // Data up to the next long run of zeros.
        size_t end = at;
        for (size_t run = 0; end < contents.size() && end - at < kMaxExtentData; ++end) {
            run = contents[end] == 0 ? run + 1 : 0;
            if (run == kMinHole) {
                end -= kMinHole - 1;
                break;
            }
        }
        while (hole > UINT32_MAX) {
            PutExtent(image, UINT32_MAX, nullptr, 0);
            hole -= UINT32_MAX;
        }
        PutExtent(image, static_cast<uint32_t>(hole), contents.data() + at, end - at);
        hole = 0;
        at = end;
    }
    // Trailing zeros keep the file's size.
    if (hole > 0) PutExtent(image, static_cast<uint32_t>(hole), nullptr, 0);
    return image;
}

ScratchPath::ScratchPath() {
    const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    path = std::string(folder) + "/kronex-fuzz-" + std::to_string(getpid()) + ".avi";
}

ScratchPath::~ScratchPath() { unlink(path.c_str()); }
