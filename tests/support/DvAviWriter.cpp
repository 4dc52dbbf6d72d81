/*
 * Builds an AVI file from frame builders and options, and records in a DvAviLayout where its
 * pieces landed. Headers and indexes are assembled in memory as Blocks that know their file
 * position, and a FileSink writes them there. WriteDvAvi first builds the header block, whose
 * length fixes where the first movie list begins, then lays out and writes each RIFF part. Only
 * after that can it fill in the sizes and index positions the headers left open and write them.
 * WriteDvAviFrameAt runs it twice to bring one frame to a chosen position.
 */
#include "tests/support/DvAviWriter.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

// 16 bytes are four sample frames of 16-bit stereo.
constexpr uint32_t kAudioChunkBytes = 16;
constexpr uint32_t kDmlhBytes = 248;

// Bytes of one piece of the file, built in order at a known file position, recording
// the layout of what it holds.
class Block {
public:
    Block(uint64_t base, DvAviLayout* layout) : base_(base), layout_(layout) {}

    uint64_t base() const { return base_; }
    uint64_t end() const { return base_ + bytes_.size(); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

    // Short codes are padded with spaces and longer ones cut to four characters. An empty string
    // gives four spaces, not zeros.
    void Fourcc(const std::string& code) {
        char padded[4] = {' ', ' ', ' ', ' '};
        memcpy(padded, code.data(), code.size() < 4 ? code.size() : 4);
        bytes_.insert(bytes_.end(), padded, padded + 4);
    }
    void U8(uint8_t value) { bytes_.push_back(value); }
    void U16(uint16_t value) {
        U8(static_cast<uint8_t>(value));
        U8(static_cast<uint8_t>(value >> 8));
    }
    void U32(uint32_t value) {
        U16(static_cast<uint16_t>(value));
        U16(static_cast<uint16_t>(value >> 16));
    }
    void U64(uint64_t value) {
        U32(static_cast<uint32_t>(value));
        U32(static_cast<uint32_t>(value >> 32));
    }
    void Zeros(size_t count) { bytes_.insert(bytes_.end(), count, 0); }
    void Append(const std::vector<uint8_t>& data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }

    // A field that a damaged file might carry wrong: its position goes into the layout.
    size_t Field32(uint32_t value) {
        const size_t at = bytes_.size();
        layout_->fields.push_back({base_ + at, 4});
        U32(value);
        return at;
    }
    size_t Field64(uint64_t value) {
        const size_t at = bytes_.size();
        layout_->fields.push_back({base_ + at, 8});
        U64(value);
        return at;
    }
    void Patch32(size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    void Patch64(size_t at, uint64_t value) {
        Patch32(at, static_cast<uint32_t>(value));
        Patch32(at + 4, static_cast<uint32_t>(value >> 32));
    }

    // Chunk header with its size left open; EndChunk fills it in.
    size_t BeginChunk(const std::string& id) {
        layout_->boundaries.push_back(end());
        Fourcc(id);
        return Field32(0);
    }
    size_t BeginList(const std::string& type) {
        const size_t at = BeginChunk("LIST");
        Fourcc(type);
        return at;
    }
    void EndChunk(size_t sizeAt) {
        // The size counts what follows the size field. A chunk whose size field is at 16 and whose
        // block now ends at 24 gets 24 - 16 - 4 = 4.
        Patch32(sizeAt, static_cast<uint32_t>(bytes_.size() - sizeAt - 4));
        layout_->boundaries.push_back(end());
    }

private:
    uint64_t base_;
    DvAviLayout* layout_;
    std::vector<uint8_t> bytes_;
};

// Writes pieces at file positions; everything between them stays a hole.
class FileSink {
public:
    explicit FileSink(const char* path)
        : handle_(CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr)) {}
    ~FileSink() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    bool ok() const { return handle_ != INVALID_HANDLE_VALUE && ok_; }

    // After the first failure each later write returns at once, so the caller needs to test ok()
    // only at the end.
    void WriteAt(uint64_t position, const void* data, size_t count) {
        if (!ok()) return;
        LARGE_INTEGER target;
        target.QuadPart = static_cast<LONGLONG>(position);
        DWORD done = 0;
        ok_ = SetFilePointerEx(handle_, target, nullptr, FILE_BEGIN) &&
              WriteFile(handle_, data, static_cast<DWORD>(count), &done, nullptr) && done == count;
    }
    void WriteAt(const Block& block) { WriteAt(block.base(), block.bytes().data(), block.bytes().size()); }
    // Sets the exact length. Most of the last frame's data is never written, so the last write
    // need not end where the file should; a frame larger than its declared size may even have run
    // past that point.
    void Finish(uint64_t size) {
        if (!ok()) return;
        LARGE_INTEGER target;
        target.QuadPart = static_cast<LONGLONG>(size);
        ok_ = SetFilePointerEx(handle_, target, nullptr, FILE_BEGIN) && SetEndOfFile(handle_);
    }

private:
    HANDLE handle_;
    bool ok_ = true;
};

bool IsVideoType(const std::string& type) {
    return type == "vids" || type == "iavs";
}

std::vector<DvStreamSpec> DefaultStreams(const DvAviOptions& options) {
    if (options.dvtype == 1) return {{"iavs", "dvsd", true, "dvsd"}};
    const DvStreamSpec video{"vids", "dvsd", true, "dvsd"};
    const DvStreamSpec audio{"auds", "", true, ""};
    if (options.audioFirst) return {audio, video};
    return {video, audio};
}

// Stream 0 with "dc" gives "00dc", and stream 1 with "wb" gives "01wb". A missing stream (-1) is
// numbered 0, and % 100 keeps the number to two digits.
std::string ChunkId(int stream, const char* kind) {
    char id[8];
    snprintf(id, sizeof(id), "%02d%s", stream < 0 ? 0 : stream % 100, kind);
    return id;
}

struct PartLayout {
    uint64_t riffPos;
    uint64_t moviPos;
    uint64_t indexPos;  // "ix00" chunk
    uint32_t indexBytes;
    uint32_t firstFrame;
    uint32_t frames;
};

}  // namespace

bool WriteDvAvi(const char* path, const DvAviOptions& options, const std::vector<DvFrameBuilder>& frames,
                uint32_t frameCount, DvAviLayout* layout) {
    // At least one builder is needed: frames[0] supplies the format and size, and frames are later
    // picked modulo frames.size().
    if (frames.empty()) return false;
    *layout = DvAviLayout();
    std::vector<uint32_t> partFrames = options.partFrames;
    if (partFrames.empty()) partFrames.push_back(frameCount);
    // Summed in 64 bits so that large part counts cannot wrap round to a matching total. Parts of
    // 3 and 2 frames need a frameCount of 5.
    uint64_t framesInParts = 0;
    for (uint32_t n : partFrames) framesInParts += n;
    if (framesInParts != frameCount) return false;

    const std::vector<DvStreamSpec> streams = options.streams.empty() ? DefaultStreams(options) : options.streams;
    int videoStream = -1;
    int audioStream = -1;
    // Only the first video and the first audio stream get data in the movie lists; further streams
    // get headers alone.
    for (size_t s = 0; s < streams.size(); ++s) {
        if (videoStream < 0 && IsVideoType(streams[s].type)) videoStream = static_cast<int>(s);
        if (audioStream < 0 && streams[s].type == "auds") audioStream = static_cast<int>(s);
    }
    const std::string videoId = ChunkId(videoStream, "dc");
    const std::string audioId = ChunkId(audioStream, "wb");
    const bool pal = frames[0].pal();
    const uint32_t frameBytes = options.frameBytes != 0 ? options.frameBytes : frames[0].size();
    // Distance from one video chunk to the next without audio: an 8-byte header plus the data
    // rounded up to an even length, as RIFF requires. For 101 bytes it is 8 + 102 = 110, while the
    // declared size stays 101.
    const uint64_t frameStride = 8 + ((static_cast<uint64_t>(frameBytes) + 1) & ~1ull);
    const uint64_t audioStride = audioStream >= 0 ? 8 + kAudioChunkBytes : 0;
    const uint32_t indexEntryBytes = options.fieldIndex ? 12 : 8;
    const uint32_t firstPartFrames = partFrames[0];
    const uint32_t payloadEvery = options.payloadEvery != 0 ? options.payloadEvery : 1;

    // The first RIFF part's headers.
    Block head(0, layout);
    const size_t riffSize = head.BeginChunk("RIFF");
    head.Fourcc("AVI ");
    if (options.paddingBeforeHeaderList) {
        const size_t junk = head.BeginChunk("JUNK");
        head.Zeros(4);
        head.EndChunk(junk);
    }
    const size_t hdrl = head.BeginList("hdrl");
    const size_t avih = head.BeginChunk("avih");
    // At 25 frames per second a frame lasts 40000 microseconds; at 30000/1001 it lasts 33366.7,
    // rounded up.
    head.U32(pal ? 40000 : 33367);  // dwMicroSecPerFrame
    head.U32(3600000);              // dwMaxBytesPerSec
    head.U32(0);                    // dwPaddingGranularity
    head.U32(0x10);                 // AVIF_HASINDEX
    head.Field32(options.totalFrames >= 0 ? static_cast<uint32_t>(options.totalFrames) : firstPartFrames);
    head.U32(0);  // dwInitialFrames
    head.U32(static_cast<uint32_t>(streams.size()));
    head.U32(frameBytes);  // dwSuggestedBufferSize
    head.U32(720);
    head.U32(pal ? 576 : 480);
    head.Zeros(16);
    head.EndChunk(avih);

    size_t superIndexEntries = 0;
    for (size_t s = 0; s < streams.size(); ++s) {
        const DvStreamSpec& stream = streams[s];
        const bool video = IsVideoType(stream.type);
        const size_t strl = head.BeginList("strl");
        const size_t strh = head.BeginChunk("strh");
        head.Fourcc(stream.type);
        // No handler is stored as a zero field; Fourcc would write spaces for the empty string.
        if (stream.handler.empty()) {
            head.U32(0);
        } else {
            head.Fourcc(stream.handler);
        }
        head.U32(0);  // dwFlags
        head.U32(0);  // wPriority, wLanguage
        head.U32(0);  // dwInitialFrames
        // Rate divided by scale is the number of units per second: 25 or 30000/1001 video frames,
        // or 48000 audio sample frames of 4 bytes each.
        head.U32(video ? (pal ? 1 : 1001) : 1);        // dwScale
        head.U32(video ? (pal ? 25 : 30000) : 48000);  // dwRate
        head.U32(0);                                   // dwStart
        head.Field32(options.streamLength >= 0 ? static_cast<uint32_t>(options.streamLength) : frameCount);
        head.U32(video ? frameBytes : kAudioChunkBytes);  // dwSuggestedBufferSize
        head.U32(0xFFFFFFFF);                             // dwQuality
        head.U32(video ? 0 : 4);                          // dwSampleSize
        head.Zeros(8);                                    // rcFrame
        head.EndChunk(strh);
        if (stream.strf) {
            const size_t strf = head.BeginChunk("strf");
            if (video) {
                head.U32(40);
                head.U32(720);
                head.U32(pal ? 576 : 480);
                head.U16(1);
                head.U16(24);
                head.Fourcc(stream.compression);
                head.U32(frameBytes);
                head.Zeros(16);
            } else if (stream.type == "auds") {
                head.U16(1);      // PCM
                head.U16(2);      // channels
                head.U32(48000);  // samples per second
                // Bytes per second: 48000 sample frames of 4 bytes, which is 2 channels of 2
                // bytes.
                head.U32(192000);
                head.U16(4);
                head.U16(16);
                head.U16(0);
            } else {
                head.Zeros(4);
            }
            head.EndChunk(strf);
        }
        if (static_cast<int>(s) == videoStream && options.openDml) {
            const size_t indx = head.BeginChunk("indx");
            head.U16(4);  // longs per entry
            head.U8(0);   // subtype
            head.U8(0);   // AVI_INDEX_OF_INDEXES
            head.Field32(static_cast<uint32_t>(partFrames.size()));
            head.Fourcc(videoId);
            head.Zeros(12);
            // Remembers where the entries start. Each takes 16 bytes: an 8-byte offset, a 4-byte
            // size and a 4-byte duration. The first two are known only once the parts are laid
            // out.
            superIndexEntries = head.bytes().size();
            for (size_t p = 0; p < partFrames.size(); ++p) {
                head.Field64(0);  // qwOffset, filled in below
                head.Field32(0);  // dwSize
                head.Field32(partFrames[p]);
            }
            head.EndChunk(indx);
        }
        head.EndChunk(strl);
    }
    if (options.openDml) {
        const size_t odml = head.BeginList("odml");
        const size_t dmlh = head.BeginChunk("dmlh");
        head.Field32(options.dmlhFrames >= 0 ? static_cast<uint32_t>(options.dmlhFrames) : frameCount);
        head.Zeros(kDmlhBytes - 4);
        head.EndChunk(dmlh);
        head.EndChunk(odml);
    }
    head.EndChunk(hdrl);

    FileSink sink(path);
    uint64_t pos = head.end();
    std::vector<PartLayout> parts;
    uint32_t firstFrame = 0;
    for (size_t p = 0; p < partFrames.size(); ++p) {
        PartLayout part{};
        part.firstFrame = firstFrame;
        part.frames = partFrames[p];
        firstFrame += part.frames;
        // The first part's RIFF header lies in head at position 0. For that part the riff block
        // below holds only the movie list's 12-byte header; later parts put their own "RIFF" and
        // "AVIX" in front of it.
        part.riffPos = p == 0 ? 0 : pos;
        Block riff(pos, layout);
        size_t partRiffSize = 0;
        if (p != 0) {
            partRiffSize = riff.BeginChunk("RIFF");
            riff.Fourcc("AVIX");
        }
        part.moviPos = riff.end();
        const size_t moviSize = riff.BeginList("movi");
        // Offsets count from the "movi" FourCC, or from the file's start for writers that do so.
        const uint64_t moviBase = options.absoluteLegacyOffsets ? 0 : part.moviPos + 8;
        uint64_t cur = riff.end();

        if (options.openDml) {
            part.indexPos = cur;
            // 32 is the chunk header of 8 bytes plus the 24 bytes of fixed fields before the
            // entries. It must match what is appended below, since indexBase is computed from it
            // before the entries exist.
            part.indexBytes = 32 + part.frames * indexEntryBytes;
            Block index(cur, layout);
            const size_t ix = index.BeginChunk("ix00");
            index.U16(options.fieldIndex ? 3 : 2);  // longs per entry
            index.U8(options.fieldIndex ? 1 : 0);   // subtype: 1 = field index
            index.U8(1);                            // AVI_INDEX_OF_CHUNKS
            index.Field32(part.frames);
            index.Fourcc(videoId);
            // Entry offsets are 32-bit: count them from the part's first frame chunk, which
            // lies within 4 GB of every frame of the part even behind padding.
            const uint64_t junk = p == 0 && options.moviPadding != 0 ? 8 + options.moviPadding : 0;
            const uint64_t indexBase = cur + part.indexBytes + junk;
            index.Field64(indexBase);
            index.U32(0);
            for (uint32_t i = 0; i < part.frames; ++i) {
                // Repeats the spacing of the frame loop below, so the two must change together.
                // The + 8 makes the entry point at the data, not at the chunk header. With frames
                // of 100 bytes and audio, the step is 108 + 24 = 132, so the entries hold 8, 140,
                // 272.
                const uint64_t data = indexBase + i * (frameStride + audioStride) + 8;
                index.Field32(static_cast<uint32_t>(data - indexBase));
                index.U32(frameBytes);
                // The second field is taken to start halfway through the frame.
                if (options.fieldIndex) index.U32(static_cast<uint32_t>(data - indexBase + frameBytes / 2));
            }
            index.EndChunk(ix);
            sink.WriteAt(index);
            cur = index.end();
        }

        if (p == 0 && options.moviPadding != 0) {
            Block junk(cur, layout);
            junk.Fourcc("JUNK");
            // Only the padding's header is written; cur then steps over its content. The same
            // total was added to indexBase above.
            junk.U32(static_cast<uint32_t>(options.moviPadding));
            sink.WriteAt(junk);
            cur += 8 + options.moviPadding;
        }

        std::vector<uint64_t> videoChunks;
        std::vector<uint64_t> audioChunks;
        for (uint32_t i = 0; i < part.frames; ++i) {
            // Numbered across the whole file, so the cycle of builders and the payloadEvery rhythm
            // carry on from one part to the next.
            const uint32_t frame = part.firstFrame + i;
            const DvFrameBuilder& source = frames[frame % frames.size()];
            // Recorded for every frame, also for those whose data payloadEvery leaves out.
            layout->frameOffsets.push_back(cur + 8);
            if (p == 0) videoChunks.push_back(cur);
            if (options.chunkHeaders) {
                layout->boundaries.push_back(cur);
                // Headers go out in file order, before their own frame's data. Where a small
                // frameBytes makes the previous frame run on into this chunk, this later write
                // wins.
                Block chunk(cur, layout);
                chunk.Fourcc(videoId);
                chunk.U32(frameBytes);
                sink.WriteAt(chunk);
            }
            if (frame % payloadEvery == 0) {
                // Just two pieces of the frame are written, its header and the sequence at
                // kMetadataSequenceOffset; the bytes between and after them are skipped.
                sink.WriteAt(cur + 8, source.header().data(), source.header().size());
                sink.WriteAt(cur + 8 + kMetadataSequenceOffset, source.sequence6().data(), source.sequence6().size());
            }
            cur += frameStride;
            if (audioStream >= 0) {
                if (p == 0) audioChunks.push_back(cur);
                if (options.chunkHeaders) {
                    layout->boundaries.push_back(cur);
                    Block chunk(cur, layout);
                    chunk.Fourcc(audioId);
                    chunk.U32(kAudioChunkBytes);
                    sink.WriteAt(chunk);
                }
                cur += audioStride;
            }
        }
        // Comes before the movie list's size is set, so the padding counts as part of the list. It
        // moves every part that follows.
        if (options.partPadding != 0 && p + 1 != partFrames.size()) {
            Block junk(cur, layout);
            junk.Fourcc("JUNK");
            junk.U32(static_cast<uint32_t>(options.partPadding));
            sink.WriteAt(junk);
            cur += 8 + options.partPadding;
        }
        // EndChunk cannot be used here: the list's content went straight to the sink, and the
        // block holds only the header. The size runs from the "movi" code to cur.
        riff.Patch32(moviSize, static_cast<uint32_t>(cur - part.moviPos - 8));
        layout->boundaries.push_back(cur);

        if (p == 0 && options.legacyIndex) {
            Block idx1(cur, layout);
            const size_t idx1Size = idx1.BeginChunk("idx1");
            // Entries follow file order, each video chunk and then its audio chunk. Without an
            // audio stream audioChunks is empty and only video entries are written. Frames of
            // later parts are not listed.
            for (size_t i = 0; i < videoChunks.size(); ++i) {
                idx1.Fourcc(videoId);
                idx1.U32(0x10);  // AVIIF_KEYFRAME
                idx1.Field32(static_cast<uint32_t>(videoChunks[i] - moviBase));
                idx1.U32(frameBytes);
                if (i < audioChunks.size()) {
                    idx1.Fourcc(audioId);
                    idx1.U32(0);
                    idx1.Field32(static_cast<uint32_t>(audioChunks[i] - moviBase));
                    idx1.U32(kAudioChunkBytes);
                }
            }
            idx1.EndChunk(idx1Size);
            sink.WriteAt(idx1);
            cur = idx1.end();
        }
        if (p == 0) {
            // The first RIFF ends here, behind "idx1" when there is one; its size leaves out its
            // own 8-byte header.
            head.Patch32(riffSize, static_cast<uint32_t>(cur - 8));
        } else {
            riff.Patch32(partRiffSize, static_cast<uint32_t>(cur - part.riffPos - 8));
        }
        // Written only now, because its sizes were not known until the part's end.
        sink.WriteAt(riff);
        parts.push_back(part);
        pos = cur;
    }

    for (size_t p = 0; p < parts.size() && options.openDml; ++p) {
        // Entry 1, for example, has its offset 16 bytes and its size 24 bytes after the start of
        // the entries. The duration was already stored when the entry was made.
        head.Patch64(superIndexEntries + 16 * p, parts[p].indexPos);
        head.Patch32(superIndexEntries + 16 * p + 8, parts[p].indexBytes);
    }
    sink.WriteAt(head);
    sink.Finish(pos);
    layout->fileSize = pos;
    return sink.ok();
}

// The first run measures where the frame lands with 4096 bytes of padding; the second adds the
// missing distance. A frame found at 1000000 and wanted at 4294967296 gets 4293967296 bytes more.
// Padding can only push a frame back, so one already beyond position fails. The final comparison
// also rejects frames that did not move by exactly that distance, such as one in the first part,
// which no padding precedes, or in the third, which moves twice as far.
bool WriteDvAviFrameAt(const char* path, DvAviOptions options, const std::vector<DvFrameBuilder>& frames,
                       uint32_t frameCount, uint32_t frame, uint64_t position, DvAviLayout* layout) {
    // The frame moves with the padding byte for byte: one write shows where it lands.
    options.partPadding = 4096;
    // WriteDvAvi has to come first in this condition, since it fills the frameOffsets that the
    // other two tests read.
    if (!WriteDvAvi(path, options, frames, frameCount, layout) || frame >= layout->frameOffsets.size() ||
        layout->frameOffsets[frame] > position) {
        return false;
    }
    options.partPadding += position - layout->frameOffsets[frame];
    return WriteDvAvi(path, options, frames, frameCount, layout) && layout->frameOffsets[frame] == position;
}
