/*
 * Builds a zip archive in memory in one pass over the entries. Each entry appends its local
 * header, name and data to the archive, and a matching record to a separate central buffer. That
 * buffer follows the last entry, and the end record after it says where it starts.
 */
#include "tests/installer/support/ZipBuilder.h"

#include <zlib.h>

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// Low half first, so values come out little-endian: 0x04034B50 becomes 50 4B 03 04.
void Put32(std::vector<uint8_t>& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

std::vector<uint8_t> RawDeflate(const std::vector<uint8_t>& data) {
    z_stream stream = {};
    // Negative window bits give a bare deflate stream without zlib's header and checksum, as zip
    // method 8 requires.
    deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // Sized for the worst case, so the single Z_FINISH call below can complete; total_out then
    // trims the excess.
    std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(data.size())) + 16);
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

}  // namespace

BuiltZip BuildZip(const std::vector<ZipEntry>& entries) {
    BuiltZip zip;
    std::vector<uint8_t> central;
    for (const ZipEntry& entry : entries) {
        const std::vector<uint8_t> packed = entry.deflate ? RawDeflate(entry.data) : entry.data;
        // Taken over the unpacked data, whichever method stores it.
        const uint32_t crc = static_cast<uint32_t>(crc32(0, entry.data.data(), static_cast<uInt>(entry.data.size())));
        const uint32_t method = entry.deflate ? 8 : 0;
        // Must be read before the header is appended, since the central record points at the
        // header's first byte.
        const uint32_t localOffset = static_cast<uint32_t>(zip.bytes.size());
        Put32(zip.bytes, 0x04034B50);
        Put16(zip.bytes, 20);
        Put16(zip.bytes, 0);
        Put16(zip.bytes, method);
        // One write yields time, then date: 0x34A74861 stores 0x4861 (09:03:02) before 0x34A7
        // (2006-05-07).
        Put32(zip.bytes, entry.dosDateTime);
        Put32(zip.bytes, crc);
        Put32(zip.bytes, static_cast<uint32_t>(packed.size()));
        Put32(zip.bytes, static_cast<uint32_t>(entry.data.size()));
        Put16(zip.bytes, static_cast<uint32_t>(entry.name.size()));
        Put16(zip.bytes, 0);
        zip.bytes.insert(zip.bytes.end(), entry.name.begin(), entry.name.end());
        zip.dataOffsets.push_back(zip.bytes.size());
        zip.bytes.insert(zip.bytes.end(), packed.begin(), packed.end());

        Put32(central, 0x02014B50);
        Put16(central, 20);  // made by MS-DOS, version 2.0
        Put16(central, 20);
        Put16(central, 0);
        Put16(central, method);
        Put32(central, entry.dosDateTime);
        Put32(central, crc);
        Put32(central, static_cast<uint32_t>(packed.size()));
        Put32(central, static_cast<uint32_t>(entry.data.size()));
        Put16(central, static_cast<uint32_t>(entry.name.size()));
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, entry.externalAttributes);
        Put32(central, localOffset);
        central.insert(central.end(), entry.name.begin(), entry.name.end());
    }
    // Taken before the central records are appended, while the size still equals their starting
    // position.
    const uint32_t centralOffset = static_cast<uint32_t>(zip.bytes.size());
    zip.bytes.insert(zip.bytes.end(), central.begin(), central.end());
    Put32(zip.bytes, 0x06054B50);
    Put16(zip.bytes, 0);
    Put16(zip.bytes, 0);
    Put16(zip.bytes, static_cast<uint32_t>(entries.size()));
    Put16(zip.bytes, static_cast<uint32_t>(entries.size()));
    Put32(zip.bytes, static_cast<uint32_t>(central.size()));
    Put32(zip.bytes, centralOffset);
    Put16(zip.bytes, 0);
    return zip;
}

// The same size and seed give the same bytes. Indexes 0 to 63 take noise, 64 to 127 their own
// index, and so on in alternating runs of 64.
std::vector<uint8_t> SampleBytes(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    uint32_t state = 0x9E3779B9u ^ seed;
    for (size_t i = 0; i < size; ++i) {
        // Unsigned wraparound is the generator's modulus. Its low bits repeat quickly, so the top
        // byte is used.
        state = state * 1664525u + 1013904223u;
        // Half predictable, half noise, so deflate has work to do either way.
        bytes[i] = (i & 64) ? static_cast<uint8_t>(i) : static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}
