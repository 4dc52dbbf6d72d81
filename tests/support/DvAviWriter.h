// Writes DV AVI files for tests and benchmarks: type-1 or type-2, with a legacy "idx1"
// index, OpenDML indexes ("indx" super index, "ix00" standard index chunks, "dmlh"),
// or both, in one or several RIFF parts. Only the bytes a reader looks at are written;
// the rest of the file is left to the file system as zeros, so files beyond 4 GB stay
// small on disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/DvFrameBuilder.h"

struct DvStreamSpec {
    std::string type;         // strh fccType: "vids", "iavs", "auds", "txts"
    std::string handler;      // strh fccHandler
    bool strf = true;         // write a "strf" chunk after "strh"
    std::string compression;  // biCompression of a video "strf"
};

struct DvAviOptions {
    int dvtype = 2;             // 1: one "iavs" stream; 2: "vids" plus "auds"
    bool legacyIndex = true;    // "idx1" after the first movie list
    bool absoluteLegacyOffsets = false;  // "idx1" offsets from the file's start, as some writers store them
    bool openDml = false;       // "indx", "ix00" per part, "odml"/"dmlh"
    bool fieldIndex = false;    // standard index entries of 12 bytes (subtype 1)
    bool audioFirst = false;    // type-2: the audio stream precedes the video stream
    bool paddingBeforeHeaderList = false;  // a "JUNK" chunk between "RIFF" and "hdrl"
    std::vector<DvStreamSpec> streams;     // replaces the streams of dvtype when not empty
    std::vector<uint32_t> partFrames;      // frames of each RIFF part; empty: one part
    uint64_t partPadding = 0;   // a "JUNK" chunk of this size after the frames of each part but the last
    uint64_t moviPadding = 0;   // a "JUNK" chunk of this size before the first frame (places frames near 4 GB)
    int64_t streamLength = -1;  // strh dwLength; -1: every frame
    int64_t totalFrames = -1;   // avih dwTotalFrames; -1: frames of the first part
    int64_t dmlhFrames = -1;    // dmlh dwTotalFrames; -1: every frame
    // Declared size and spacing of the video chunks; 0: the frame's own size. A smaller
    // size packs many index entries into a small file; the frame data then run on into
    // the following chunks (the reader never looks at chunk headers in the movie list).
    uint32_t frameBytes = 0;
    uint32_t payloadEvery = 1;  // write the frame data of every n-th frame only
    bool chunkHeaders = true;   // false: leave the movie list's chunk headers unwritten
};

struct DvAviLayout {
    struct Field {
        uint64_t position;
        int width;  // 4 or 8 bytes
    };
    uint64_t fileSize = 0;
    std::vector<uint64_t> frameOffsets;  // file offset of every frame's data
    std::vector<uint64_t> boundaries;    // where every chunk and list begins and ends
    std::vector<Field> fields;           // every size, count, duration and offset field
};

// Frame i is frames[i % frames.size()]; frameCount frames in all. Returns false when the
// file cannot be written.
bool WriteDvAvi(const char* path, const DvAviOptions& options, const std::vector<DvFrameBuilder>& frames,
                uint32_t frameCount, DvAviLayout* layout);
// The same with the padding after the first part chosen so that frame `frame`, the
// first of the second part, starts at position (for example right at 4 GiB).
bool WriteDvAviFrameAt(const char* path, DvAviOptions options, const std::vector<DvFrameBuilder>& frames,
                       uint32_t frameCount, uint32_t frame, uint64_t position, DvAviLayout* layout);
