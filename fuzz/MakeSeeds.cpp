// Writes the starting corpus of the native fuzz targets into <folder>/<target>/:
// sparse images of DV AVI files of every layout the fixture writer knows (a few
// frames each) and settings blocks as createSettings makes them, followed by host
// values. With --encode-dv it turns a DV AVI file from another writer into an
// image, keeping of each frame only the DIF blocks the reader looks at.
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "fuzz/NativeHost.h"
#include "fuzz/SparseImage.h"
#include "fuzz/posix/PosixRegistry.h"
#include "plugin/caption/FormatLists.h"
#include "plugin/dv/DvAviReader.h"
#include "tests/support/DvAviWriter.h"

namespace {

// One AVI file to write: the name becomes the file name, the options shape the container, and pal
// selects the kind of frame built.
struct AviSeed {
    const char* name;
    DvAviOptions options;
    bool pal;
    uint32_t frames;
    bool frameAtFourGiB = false;  // the second part's first frame at 0xFFFFFFFF
};

// Each entry starts from default options and changes only what its layout needs. The adjust
// parameter is auto because every lambda has a type of its own.
std::vector<AviSeed> AviSeeds() {
    std::vector<AviSeed> seeds;
    auto add = [&](const char* name, bool pal, uint32_t frames, auto adjust, bool frameAtFourGiB = false) {
        AviSeed seed{name, DvAviOptions{}, pal, frames, frameAtFourGiB};
        adjust(seed.options);
        seeds.push_back(seed);
    };
    add("type2-idx1-pal", true, 3, [](DvAviOptions&) {});
    add("type2-idx1-ntsc", false, 2, [](DvAviOptions&) {});
    add("type2-idx1-absolute", true, 3, [](DvAviOptions& o) { o.absoluteLegacyOffsets = true; });
    add("type1-idx1-absolute", false, 2, [](DvAviOptions& o) {
        o.dvtype = 1;
        o.absoluteLegacyOffsets = true;
    });
    add("type1-idx1", true, 2, [](DvAviOptions& o) { o.dvtype = 1; });
    add("type2-audio-first", true, 2, [](DvAviOptions& o) { o.audioFirst = true; });
    add("type2-opendml-parts", true, 3, [](DvAviOptions& o) {
        o.openDml = true;
        o.legacyIndex = false;
        // The part sizes add up to the seed's frame count, here 2 + 1 = 3; keep the two in step
        // when changing either.
        o.partFrames = {2, 1};
    });
    add("type1-opendml-field-index", true, 2, [](DvAviOptions& o) {
        o.dvtype = 1;
        o.openDml = true;
        o.fieldIndex = true;
        o.partFrames = {1, 1};
    });
    add("type2-opendml-and-idx1", false, 2, [](DvAviOptions& o) { o.openDml = true; });
    add("type2-idx1-packed-entries", true, 64, [](DvAviOptions& o) {
        // 64 frames of 16 bytes are 1024 bytes of frame data, so there are many index entries in a
        // very small file.
        o.frameBytes = 16;
        o.payloadEvery = 64;
    });
    add("type2-dmlh-count", true, 2, [](DvAviOptions& o) {
        o.openDml = true;
        // With a stream length of zero, the count of 2 has to come from elsewhere, here from
        // dmlhFrames.
        o.streamLength = 0;
        o.dmlhFrames = 2;
    });
    add("padding-before-header-list", true, 1, [](DvAviOptions& o) { o.paddingBeforeHeaderList = true; });
    add("audio-and-text-only", true, 1, [](DvAviOptions& o) {
        // Neither stream is of type vids, so a search for video finds none.
        o.streams = {{"auds", "", true, ""}, {"txts", "", true, ""}};
    });
    add("mjpeg-video", true, 1, [](DvAviOptions& o) { o.streams = {{"vids", "mjpg", true, "MJPG"}}; });
    // Legacy indexes with fewer rows than the stream has frames, in files past 4 GiB
    // whose byte 0xFFFFFFFF (-1 cut to 32 bits) starts a frame.
    add("type2-idx1-no-total-frames-past-4gib", true, 3, [](DvAviOptions& o) {
        o.totalFrames = 0;
        o.partFrames = {1, 2};
    }, true);
    add("type2-idx1-first-part-rows-past-4gib", true, 3, [](DvAviOptions& o) { o.partFrames = {1, 2}; }, true);
    return seeds;
}

// The file is closed even after a short write, and the result of fclose counts because buffered
// bytes may fail only then.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && ok;
}

// Appends to the vector, so the caller passes an empty one to get just the file.
bool ReadBytes(const std::string& path, std::vector<uint8_t>* bytes) {
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    uint8_t chunk[65536];
    for (size_t got; (got = fread(chunk, 1, sizeof chunk, file)) > 0;) bytes->insert(bytes->end(), chunk, chunk + got);
    return fclose(file) == 0;
}

// The AVI file is only a step towards the image. It is removed once the image is written; after an
// earlier failure it stays on disk.
bool WriteImage(const std::string& filePath, const std::string& imagePath) {
    std::vector<uint8_t> image;
    return EncodeSparseFile(filePath.c_str(), &image) && WriteBytes(imagePath, image) && remove(filePath.c_str()) == 0;
}

// Keeps the header DIF block and the first six blocks of sequence 6 (header,
// subcode, VAUX) of every frame; the compressed video in between goes.
bool EncodeDvFile(const std::string& filePath, const std::string& imagePath) {
    // The blanking is done on this copy in memory, so the source file is not changed.
    std::vector<uint8_t> contents;
    if (!ReadBytes(filePath, &contents)) return false;
    CDvAviReader reader;
    if (!reader.Open(filePath.c_str())) return false;
    const uint64_t frameSize = reader.ispal == 1 ? kPalFrameSize : kNtscFrameSize;
    for (uint32_t frame = 0; frame < reader.framecount; ++frame) {
        const int64_t start = reader.FrameOffset(frame);
        // Leaves alone a frame that has no offset or runs past the end of the file. The sign is
        // tested first, since a negative offset would become a huge number in the cast.
        if (start < 0 || static_cast<uint64_t>(start) + frameSize > contents.size()) continue;
        uint8_t* data = contents.data() + start;
        // A DIF block has 80 bytes, so the first block stays and zeros run up to the metadata
        // sequence.
        memset(data + 80, 0, kMetadataSequenceOffset - 80);
        // 480 bytes are the six blocks of 80 that are kept. The zeroed ranges turn into holes when
        // the image is encoded.
        memset(data + kMetadataSequenceOffset + 480, 0, frameSize - kMetadataSequenceOffset - 480);
    }
    return WriteBytes(imagePath, EncodeSparseImage(contents));
}

bool WriteAviSeeds(const std::string& folder) {
    for (const AviSeed& seed : AviSeeds()) {
        std::vector<DvFrameBuilder> frames;
        frames.push_back(DvFrameBuilder(seed.pal).SetRecording(2002, 5, 7, 9, 3, 7).SetTimecode(0, 10, 20, 30, 12));
        // The recording time is the last second before summer time begins in central Europe in
        // 2021, and frame 24 is the highest number at 25 frames a second.
        frames.push_back(DvFrameBuilder(seed.pal).SetRecording(2021, 3, 28, 1, 59, 59).SetTimecode(1, 23, 59, 59, 24));
        DvAviLayout layout;
        const std::string path = folder + "/" + seed.name + ".avi";
        // Index 1 is the second part's first frame because the seeds that set this flag put one
        // frame into the first part.
        const bool written = seed.frameAtFourGiB ? WriteDvAviFrameAt(path.c_str(), seed.options, frames, seed.frames,
                                                                     1, 0xFFFFFFFFull, &layout)
                                                 : WriteDvAvi(path.c_str(), seed.options, frames, seed.frames, &layout);
        if (!written ||
            !WriteImage(path, folder + "/" + seed.name + ".image")) {
            fprintf(stderr, "cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

// Host values after the block, in the order the caption target takes them from
// the end of its input: a standard PAL project.
std::vector<uint8_t> HostTail(int32_t width, int32_t height, int32_t numerator) {
    // The 96 bytes are 24 integers: width at offsets 0, 8, 16 and so on, height at those between,
    // and the numerator over the last one. FuzzedDataProvider takes integers from the end, so the
    // numerator's bytes are drawn first.
    std::vector<uint8_t> tail(96, 0);
    for (size_t i = 0; i < tail.size(); i += 4) memcpy(&tail[i], i % 8 == 0 ? &width : &height, 4);
    memcpy(&tail[tail.size() - 4], &numerator, 4);
    return tail;
}

bool WriteCaptionSeeds(const std::string& folder) {
    // With the registry empty, the lists and the blocks made from them do not depend on stored
    // values.
    ClearRegistryValues();
    LoadFormatLists();
    // The title with a doubled backslash puts a backslash and an n into the block, not a line
    // feed, as text for the line break expansion.
    struct Variant {
        const char* name;
        int32_t mode;
        const char* title;
        uint32_t timecodemode;
    } variants[] = {
        {"datetime", kModeDateTime, "", 0},
        {"datetime-title", kModeDateTime, "Tape %f\\nday", 0},
        {"timecode-all", kModeTimecode, "TC", kTimecodeTimeline | kTimecodeClip | kTimecodeFile | kTimecodeTape},
        {"timecode-frames", kModeTimecode, "", kTimecodeClip | kTimecodeFormFrames},
    };
    for (const Variant& variant : variants) {
        NativeHost host(NativeProject{});
        if (createSettings(host.Record()) != 0) return false;
        FilterSettings& block = *host.Settings();
        block.mode = variant.mode;
        // strncpy fills the rest of the field with zeros, so nothing from an earlier, longer text
        // remains in the seed.
        strncpy(block.title, variant.title, sizeof block.title);
        strncpy(block.location.sourcepath, "C:\\clips\\tape 1.avi", sizeof block.location.sourcepath);
        block.timecodemode = variant.timecodemode;
        // The block belongs to the host, which frees it at the end of this turn, so its bytes are
        // copied out first.
        std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(&block), reinterpret_cast<uint8_t*>(&block) + sizeof block);
        const std::vector<uint8_t> tail = HostTail(720, 576, 25);
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        if (!WriteBytes(folder + "/" + variant.name + ".bin", bytes)) return false;
    }
    return true;
}

}  // namespace

// Exits with 0 on success, 1 when a file could not be read or written, and 2 on wrong usage.
int main(int argc, char** argv) {
    if (argc == 4 && strcmp(argv[1], "--encode-dv") == 0) return EncodeDvFile(argv[2], argv[3]) ? 0 : 1;
    if (argc != 2) {
        fprintf(stderr, "usage: make_fuzz_seeds <folder> | --encode-dv <file.avi> <image>\n");
        return 2;
    }
    const std::string root = argv[1];
    const std::string avi = root + "/dv_reader_fuzzer";
    const std::string caption = root + "/caption_fuzzer";
    // The root comes first because the other two lie inside it. The result is not looked at: a
    // folder that exists is fine, and one that could not be made shows when the first seed is
    // written.
    for (const std::string& folder : {root, avi, caption}) mkdir(folder.c_str(), 0755);
    return WriteAviSeeds(avi) && WriteCaptionSeeds(caption) ? 0 : 1;
}
