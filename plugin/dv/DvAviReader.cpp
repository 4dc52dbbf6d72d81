#include "plugin/dv/DvAviReader.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kNotFound = SIZE_MAX;
constexpr uint32_t kMainHeaderTotalFrames = 16;  // in "avih" data
constexpr uint32_t kStreamHeaderType = 4;        // in the copy that starts at the "strh" size field
constexpr uint32_t kStreamHeaderHandler = 8;
constexpr uint32_t kStreamHeaderLength = 36;
constexpr uint32_t kFormatCompression = 16;  // BITMAPINFOHEADER biCompression
constexpr uint32_t kIdx1EntrySize = 16;
constexpr uint32_t kSuperIndexHeaderSize = 24;  // "indx" data before its entries
constexpr uint32_t kSuperIndexEntrySize = 16;
constexpr uint32_t kStdIndexHeaderSize = 32;  // standard index chunk from its FourCC to its entries
// Standard index entries are read in batches of at most this many bytes.
constexpr uint32_t kStdIndexBatchSize = 4096;
// A header list holds a few KB, a few MB at most; one that claims more is damaged,
// and its claim must not cost a block or a read of that size.
constexpr uint32_t kMaxHeaderListSize = 4 * 1024 * 1024;
// A legacy index of this size lists a million chunks, far more than a file with
// 32-bit chunk offsets holds; a larger claim is damaged and is not read through.
constexpr uint32_t kMaxLegacyIndexSize = 16 * 1024 * 1024;
// A first RIFF part holds a handful of top-level chunks; a file with more is not walked.
constexpr int kMaxTopLevelChunks = 4096;
// The legacy index is read in batches of this many bytes (a multiple of the entry size).
constexpr DWORD kIndexBatchSize = 64 * 1024;
constexpr uint64_t kMaxFilePosition = INT64_MAX;

uint32_t U32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint64_t U64(const uint8_t* p) {
    return U32(p) | (static_cast<uint64_t>(U32(p + 4)) << 32);
}

bool FourccIs(const uint8_t* p, const char* fourcc) {
    return memcmp(p, fourcc, 4) == 0;
}

bool IsDvHandler(const uint8_t* fourcc) {
    static const char* const kHandlers[] = {"dvsd", "dsvd", "dvhd", "dvsl", "CDVC"};
    for (const char* handler : kHandlers) {
        if (FourccIs(fourcc, handler)) return true;
    }
    return false;
}

// First position in [from, end) where the FourCC lies wholly inside the range, testing
// every byte position (the header list is searched, not walked). Only positions that
// hold the first character are compared whole, so a search of a large list stays cheap.
size_t FindFourcc(const uint8_t* block, size_t from, size_t end, const char* fourcc) {
    if (end < 4) return kNotFound;
    for (size_t pos = from; pos <= end - 4; ++pos) {
        const void* hit = memchr(block + pos, fourcc[0], end - 3 - pos);
        if (hit == nullptr) return kNotFound;
        pos = static_cast<size_t>(static_cast<const uint8_t*>(hit) - block);
        if (FourccIs(block + pos, fourcc)) return pos;
    }
    return kNotFound;
}

// Copies up to the destination's size from block[pos...]; what lies beyond the block
// stays zero.
void CopyClamped(uint8_t* dest, size_t destSize, const uint8_t* block, size_t blockSize, uint64_t pos) {
    memset(dest, 0, destSize);
    if (pos >= blockSize) return;
    const size_t available = blockSize - static_cast<size_t>(pos);
    memcpy(dest, block + pos, available < destSize ? available : destSize);
}

// Frees a malloc'd block on every return path of the function that owns it.
class ScopedBlock {
public:
    explicit ScopedBlock(size_t bytes) : data(static_cast<uint8_t*>(malloc(bytes))) {}
    ~ScopedBlock() { free(data); }
    ScopedBlock(const ScopedBlock&) = delete;
    ScopedBlock& operator=(const ScopedBlock&) = delete;
    uint8_t* data;
};

}  // namespace

CDvAviReader::CDvAviReader(const char* filePath) {
    Open(filePath);
}

CDvAviReader::~CDvAviReader() {
    Close();
}

bool CDvAviReader::Open(const char* filePath) {
    Close();
    lasterror = 0;
    if (filePath == nullptr || filePath[0] == 0) return false;
    if (!CRawFile::Open(filePath)) return false;
    if (!ParseHeaders()) {
        Close();
        return false;
    }
    opened = 1;
    return true;
}

void CDvAviReader::Close() {
    CRawFile::Close();
    ReleaseLegacyIndexTable(legacyindex);
    legacyindex = nullptr;
    free(superindex);
    superindex = nullptr;
    superindexsize = 0;
    memset(mainheader, 0, sizeof(mainheader));
    memset(streamheader, 0, sizeof(streamheader));
    memset(formatheader, 0, sizeof(formatheader));
    opened = 0;
    dvtype = 0;
    indexkind = 0;
    framecount = 0;
    ispal = -1;
    cachedframe = -1;
    cachedsequence = -1;
}

bool CDvAviReader::TraceError(int32_t code) {
    lasterror = code;
    return false;
}

bool CDvAviReader::ReadAt(uint64_t position, void* buffer, DWORD count) {
    if (position > kMaxFilePosition) return false;
    const int64_t target = static_cast<int64_t>(position);
    return Seek(target, FILE_BEGIN) == target && Read(buffer, count);
}

bool CDvAviReader::ParseHeaders() {
    uint8_t head[12];
    if (!ReadAt(0, head, sizeof(head))) return TraceError(kDvErrorHeader);
    if (!FourccIs(head, "RIFF") || !FourccIs(head + 8, "AVI ")) return TraceError(kDvErrorNotRiffAvi);
    // The header list must be the first chunk of the file.
    if (!ReadAt(12, head, sizeof(head)) || !FourccIs(head, "LIST") || !FourccIs(head + 8, "hdrl")) {
        return TraceError(kDvErrorHeader);
    }
    // The block holds the list after its type plus the 4 bytes that follow the list,
    // so all of it must lie inside the file.
    const uint32_t listSize = U32(head + 4);
    if (listSize == 0 || listSize > kMaxHeaderListSize || size < 24 || listSize > size - 24) {
        return TraceError(kDvErrorHeader);
    }
    {
        ScopedBlock block(listSize);
        if (block.data == nullptr) return TraceError(kDvErrorMemory);
        if (!Read(block.data, listSize)) return TraceError(kDvErrorHeader);
        if (!ParseHeaderList(block.data, listSize)) return false;
    }
    if (indexkind == 0 && !LoadLegacyIndex()) return false;
    return ProbeVideoSystem();
}

bool CDvAviReader::ParseHeaderList(const uint8_t* block, uint32_t blockSize) {
    const size_t avih = FindFourcc(block, 0, blockSize, "avih");
    if (avih == kNotFound) return TraceError(kDvErrorHeader);
    CopyClamped(mainheader, sizeof(mainheader), block, blockSize, avih + 8);

    // The first stream header of a DV-capable type; audio and text streams are passed over.
    size_t strh = FindFourcc(block, 0, blockSize, "strh");
    while (strh != kNotFound) {
        if (strh + 12 <= blockSize && (FourccIs(block + strh + 8, "iavs") || FourccIs(block + strh + 8, "vids"))) break;
        strh = FindFourcc(block, strh + 1, blockSize, "strh");
    }
    if (strh == kNotFound) return TraceError(kDvErrorStreamHeader);
    CopyClamped(streamheader, sizeof(streamheader), block, blockSize, strh + 4);

    // Classify. A type-1 stream names DV in its handler and needs no format chunk.
    if (FourccIs(streamheader + kStreamHeaderType, "iavs") && IsDvHandler(streamheader + kStreamHeaderHandler)) {
        dvtype = 1;
    } else {
        // The format chunk directly follows the stream header chunk.
        const uint64_t strf = static_cast<uint64_t>(strh) + 8 + U32(block + strh + 4);
        if (strf + 4 > blockSize || !FourccIs(block + strf, "strf")) return TraceError(kDvErrorStreamHeader);
        CopyClamped(formatheader, sizeof(formatheader), block, blockSize, strf + 8);
        if (!IsDvHandler(formatheader + kFormatCompression)) return TraceError(kDvErrorNotDv);
        dvtype = 2;
    }

    // The OpenDML extended header counts the frames of all RIFF parts. Writers that
    // reserve room for it in a "JUNK" chunk (ffmpeg does, until a file outgrows its first
    // part) leave a zero count there, which counts as no extended header.
    const size_t odml = FindFourcc(block, 0, blockSize, "odml");
    if (odml != kNotFound && odml + 16 <= blockSize && FourccIs(block + odml + 4, "dmlh")) {
        framecount = U32(block + odml + 12);
    }
    if (framecount == 0) framecount = U32(streamheader + kStreamHeaderLength);
    if (framecount == 0) framecount = U32(mainheader + kMainHeaderTotalFrames);

    // An OpenDML super index inside the chosen stream's list, searched no further than
    // the list's declared size and the block.
    if (strh < 12) return true;
    const size_t list = strh - 12;
    const uint64_t listEnd = static_cast<uint64_t>(list) + U32(block + list + 4);
    const size_t searchEnd = listEnd < blockSize ? static_cast<size_t>(listEnd) : blockSize;
    const size_t indx = FindFourcc(block, list, searchEnd, "indx");
    if (indx == kNotFound) return true;

    indexkind = 2;
    // A chunk size beyond the block is cut at the block's end.
    const size_t data = indx + 8;
    const uint32_t declared = data <= blockSize ? U32(block + indx + 4) : 0;
    const size_t available = data <= blockSize ? blockSize - data : 0;
    superindexsize = static_cast<uint32_t>(declared < available ? declared : available);
    if (superindexsize == 0) return true;
    superindex = static_cast<uint8_t*>(malloc(superindexsize));
    if (superindex == nullptr) return TraceError(kDvErrorMemory);
    memcpy(superindex, block + data, superindexsize);
    return true;
}

bool CDvAviReader::LoadLegacyIndex() {
    // Walk the top level of the first RIFF part to the movie list.
    const uint64_t fileSize = GetSize();
    uint64_t pos = 12;
    uint64_t moviPos = 0;
    for (int chunk = 0;; ++chunk) {
        if (chunk == kMaxTopLevelChunks) return TraceError(kDvErrorIndex);
        uint8_t head[12];
        if (!ReadAt(pos, head, sizeof(head))) return TraceError(kDvErrorHeader);
        const uint32_t chunkSize = U32(head + 4);
        // pos >= 12, so the subtraction cannot wrap.
        if (pos + chunkSize - 4 >= fileSize) return TraceError(kDvErrorIndex);
        const uint64_t chunkPos = pos;
        pos += 8 + static_cast<uint64_t>(chunkSize);
        if (FourccIs(head, "LIST") && FourccIs(head + 8, "movi")) {
            moviPos = chunkPos;
            break;
        }
    }

    uint8_t head[8];
    if (!ReadAt(pos, head, sizeof(head)) || !FourccIs(head, "idx1")) return TraceError(kDvErrorIndex);
    if (U32(head + 4) > kMaxLegacyIndexSize) return TraceError(kDvErrorIndex);
    indexkind = 1;
    const uint32_t totalFrames = U32(mainheader + kMainHeaderTotalFrames);
    if (totalFrames == 0) return true;

    // Entries past the end of the file cannot be read: the table never needs more rows
    // than the readable entries, nor more than the frames it is asked to find.
    const uint64_t entriesPos = pos + 8;
    const uint64_t inFile = fileSize > entriesPos ? fileSize - entriesPos : 0;
    const uint64_t readable = U32(head + 4) < inFile ? U32(head + 4) : inFile;
    const uint64_t entries = readable / kIdx1EntrySize;
    if (entries == 0) return TraceError(kDvErrorIndex);
    const uint64_t rows = entries < totalFrames ? entries : totalFrames;

    // A table built from this very file before serves again; the file cannot have
    // changed in between without its size or last-write time changing.
    LegacyIndexKey key;
    const bool keyed = MakeLegacyIndexKey(handle, path, moviPos, U32(head + 4), totalFrames, &key);
    if (keyed) {
        legacyindex = FindLegacyIndexTable(key);
        if (legacyindex != nullptr) return true;
    }
    LegacyIndexTable* table = NewLegacyIndexTable(static_cast<uint32_t>(rows));
    if (table == nullptr) return TraceError(kDvErrorMemory);
    if (!ReadLegacyIndex(moviPos, entriesPos, entries, totalFrames, table)) {
        ReleaseLegacyIndexTable(table);
        return false;
    }
    legacyindex = table;
    if (keyed) {
        table->key = key;
        KeepLegacyIndexTable(table);
    }
    return true;
}

bool CDvAviReader::ReadLegacyIndex(uint64_t moviPos, uint64_t entriesPos, uint64_t entries, uint32_t totalFrames,
                                   LegacyIndexTable* table) {
    ScopedBlock batch(kIndexBatchSize);
    if (batch.data == nullptr) return TraceError(kDvErrorMemory);
    uint32_t base = 0;
    bool baseKnown = false;
    uint64_t done = 0;
    while (table->count < totalFrames) {
        // Running out of entries before every frame is found fails the index.
        if (done == entries) return TraceError(kDvErrorIndex);
        const uint64_t left = (entries - done) * kIdx1EntrySize;
        const DWORD bytes = left < kIndexBatchSize ? static_cast<DWORD>(left) : kIndexBatchSize;
        if (!ReadAt(entriesPos + done * kIdx1EntrySize, batch.data, bytes)) return TraceError(kDvErrorIndex);
        for (DWORD at = 0; at < bytes && table->count < totalFrames; at += kIdx1EntrySize) {
            // Video chunks ("00dc", "00db") have a 'd' as third character; audio ("01wb") not.
            const uint8_t* entry = batch.data + at;
            if (entry[2] != 'd') continue;
            if (!baseKnown) {
                base = LegacyIndexBase(moviPos, entry);
                baseKnown = true;
            }
            table->offsets[table->count++] = U32(entry + 8) + base;
        }
        done += bytes / kIdx1EntrySize;
    }
    return true;
}

uint32_t CDvAviReader::LegacyIndexBase(uint64_t moviPos, const uint8_t* firstVideoEntry) {
    // An "idx1" offset points at a chunk header and normally counts from the "movi"
    // FourCC; some writers count from the start of the file instead. The first video
    // entry's chunk id tells which: it must stand at the offset. A file where neither
    // matches keeps the usual reading.
    const uint64_t moviFourcc = moviPos + 8;
    const uint32_t relativeBase = static_cast<uint32_t>(moviFourcc + 8);
    const uint32_t offset = U32(firstVideoEntry + 8);
    uint8_t id[4];
    if (ReadAt(moviFourcc + offset, id, sizeof(id)) && memcmp(id, firstVideoEntry, sizeof(id)) == 0) {
        return relativeBase;
    }
    if (ReadAt(offset, id, sizeof(id)) && memcmp(id, firstVideoEntry, sizeof(id)) == 0) return 8;
    return relativeBase;
}

bool CDvAviReader::ProbeVideoSystem() {
    // Byte 3 of a DV frame is in the header DIF block; 0xBF marks 625/50 DV.
    ispal = 0;
    const int64_t frame = FrameOffset(0);
    if (frame == -1) return true;
    uint8_t header = 0;
    if (!ReadAt(static_cast<uint64_t>(frame) + 3, &header, 1)) return TraceError(kDvErrorHeader);
    ispal = header == 0xBF ? 1 : 0;
    return true;
}

int64_t CDvAviReader::FrameOffset(uint32_t frame) {
    if (!IsOpen() || indexkind == 0 || frame >= framecount) return -1;
    if (indexkind == 2) return StandardIndexOffset(frame);
    // A frame the legacy index keeps no row for has no offset.
    if (legacyindex == nullptr || frame >= legacyindex->count) return -1;
    return legacyindex->offsets[frame];
}

uint32_t CDvAviReader::FrameOffsets(uint32_t first, uint32_t count, int64_t* offsets) {
    if (!IsOpen() || indexkind == 0 || first >= framecount || count == 0) return 0;
    const uint32_t wanted = count < framecount - first ? count : framecount - first;
    if (indexkind == 2) return StandardIndexOffsets(first, wanted, offsets);
    for (uint32_t i = 0; i < wanted; ++i) offsets[i] = FrameOffset(first + i);
    return wanted;
}

int64_t CDvAviReader::StandardIndexOffset(uint32_t frame) {
    int64_t offset = -1;
    StandardIndexOffsets(frame, 1, &offset);
    return offset;
}

uint32_t CDvAviReader::StandardIndexOffsets(uint32_t frame, uint32_t count, int64_t* offsets) {
    // Find the super index entry whose standard index chunk covers the frame. Entries in
    // use beyond the copied chunk data do not exist.
    if (superindexsize < kSuperIndexHeaderSize) return 0;
    const uint32_t inChunk = (superindexsize - kSuperIndexHeaderSize) / kSuperIndexEntrySize;
    const uint32_t inUse = U32(superindex + 4);
    const uint32_t entryCount = inUse < inChunk ? inUse : inChunk;
    const uint8_t* entry = superindex + kSuperIndexHeaderSize;
    uint32_t remaining = frame;
    uint32_t i = 0;
    for (; i < entryCount; ++i, entry += kSuperIndexEntrySize) {
        const uint32_t duration = U32(entry + 12);
        if (remaining < duration) break;
        remaining -= duration;
    }
    if (i == entryCount) return 0;

    // The standard index chunk must lie wholly inside the file; only its header and the
    // entries wanted are read.
    const uint64_t chunkPos = U64(entry);
    const uint64_t fileSize = GetSize();
    uint8_t head[kStdIndexHeaderSize];
    if (chunkPos > fileSize || fileSize - chunkPos < kStdIndexHeaderSize || !ReadAt(chunkPos, head, sizeof(head))) {
        TraceError(kDvErrorIndex);
        return 0;
    }
    const uint64_t chunkBytes = 8 + static_cast<uint64_t>(U32(head + 4));
    if (chunkBytes < kStdIndexHeaderSize || chunkBytes > fileSize - chunkPos || head[11] != 1) {
        TraceError(kDvErrorIndex);
        return 0;
    }
    // Subtype 1 is a field index: each entry carries the second field's offset as well.
    const uint32_t entrySize = head[10] == 1 ? 12 : 8;
    const uint64_t chunkEntries = (chunkBytes - kStdIndexHeaderSize) / entrySize;
    const uint32_t entriesInUse = U32(head + 12);
    if (remaining >= entriesInUse || remaining >= chunkEntries) return 0;

    // The frames that this chunk's entries give from the wanted one on, as many as one
    // batch holds; the last entry's second field is not read.
    uint64_t run = U32(entry + 12) - remaining;
    if (entriesInUse - remaining < run) run = entriesInUse - remaining;
    if (chunkEntries - remaining < run) run = chunkEntries - remaining;
    if (count < run) run = count;
    uint8_t batch[kStdIndexBatchSize];
    if (sizeof(batch) / entrySize < run) run = sizeof(batch) / entrySize;
    const DWORD bytes = static_cast<DWORD>((run - 1) * entrySize + 4);
    if (!ReadAt(chunkPos + kStdIndexHeaderSize + static_cast<uint64_t>(remaining) * entrySize, batch, bytes)) {
        TraceError(kDvErrorIndex);
        return 0;
    }
    const uint64_t baseOffset = U64(head + 20);
    for (uint32_t k = 0; k < run; ++k) {
        const uint32_t relative = U32(batch + k * entrySize);
        offsets[k] = baseOffset > kMaxFilePosition - relative ? -1 : static_cast<int64_t>(baseOffset + relative);
    }
    return static_cast<uint32_t>(run);
}

const uint8_t* CDvAviReader::ReadSequence(uint32_t frame, uint32_t sequenceNumber) {
    if (!IsOpen() || frame >= framecount) return nullptr;
    if (static_cast<int32_t>(frame) == cachedframe && static_cast<int32_t>(sequenceNumber) == cachedsequence) {
        return sequence;
    }
    const int64_t frameStart = FrameOffset(frame);
    const int64_t into = static_cast<int64_t>(sequenceNumber) * kDifSequenceSize;
    if (frameStart == -1 || frameStart > INT64_MAX - into) {
        TraceError(kDvErrorFramePosition);
        return nullptr;
    }
    // The sequence must end at least one byte before the end of the file.
    const int64_t start = frameStart + into;
    if (!(start < static_cast<int64_t>(GetSize()) - static_cast<int64_t>(kDifSequenceSize))) {
        TraceError(kDvErrorFramePosition);
        return nullptr;
    }
    if (!ReadAt(static_cast<uint64_t>(start), sequence, kDifSequenceSize)) {
        TraceError(kDvErrorFrameRead);
        cachedframe = -1;
        cachedsequence = -1;
        return nullptr;
    }
    cachedframe = static_cast<int32_t>(frame);
    cachedsequence = static_cast<int32_t>(sequenceNumber);
    return sequence;
}
