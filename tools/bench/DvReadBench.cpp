// Measures what the frame pipeline pays per rendered frame for DV metadata: open a
// reader on the source file, read DIF sequence 6 of the frame, decode the recording
// time, close. The files are made here, sparse (only the bytes the reader looks at are
// written), as one-hour and ten-second DV AVI files of each kind, and deleted at the end.
//
// Usage: DvReadBench [iterations]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "plugin/dv/DvAviReader.h"
#include "plugin/dv/DvMetadata.h"
#include "tests/support/DvAviWriter.h"
#include "tests/support/DvFrameBuilder.h"
#include "tests/support/TempFile.h"

namespace {

constexpr uint32_t kHourFrames = 90000;  // 625/50 DV at 25 frames per second
constexpr uint32_t kTenSecondFrames = 250;
constexpr uint32_t kPayloadEvery = 500;  // frames that carry data; the benchmark reads only these
constexpr uint32_t kFramesPerPart = 7000;  // about 1 GB per RIFF part, as OpenDML writers split

struct Kind {
    const char* name;
    int dvtype;
    bool legacy;
    bool openDml;
    uint32_t frameBytes;  // 0: real 144,000-byte frames
};

const Kind kKinds[] = {
    {"OpenDML type-2 (indx + idx1)", 2, true, true, 0},
    // A legacy index cannot address 4 GB: an hour of idx1 entries needs compact chunks.
    {"idx1-only type-2", 2, true, false, 40000},
    {"OpenDML type-1 (indx + idx1)", 1, true, true, 0},
};

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct Figures {
    double openMicros;   // mean of Open alone
    double frameMicros;  // mean of open + sequence 6 + recording time + close
    double medianMicros;
    double maxMicros;
    int failures;
};

Figures Measure(const char* path, uint32_t frames, int iterations) {
    Figures figures{};
    std::vector<double> perFrame;
    double openTotal = 0;
    for (int i = 0; i < iterations; ++i) {
        const uint32_t frame = static_cast<uint32_t>((static_cast<uint64_t>(i) * 7 * kPayloadEvery) % frames);
        LARGE_INTEGER start, opened, done;
        QueryPerformanceCounter(&start);
        CDvAviReader reader;
        const bool ok = reader.Open(path);
        QueryPerformanceCounter(&opened);
        SYSTEMTIME recorded;
        const bool read = ok && reader.ReadSequence(frame, 6) != nullptr &&
                          ReadRecordingTime(reader, frame, &recorded, nullptr) && recorded.wYear == 2002;
        reader.Close();
        QueryPerformanceCounter(&done);
        if (!read) ++figures.failures;
        openTotal += Seconds(start, opened);
        perFrame.push_back(Seconds(start, done) * 1e6);
    }
    double total = 0;
    for (double value : perFrame) total += value;
    std::sort(perFrame.begin(), perFrame.end());
    figures.openMicros = openTotal * 1e6 / iterations;
    figures.frameMicros = total / iterations;
    figures.medianMicros = perFrame[perFrame.size() / 2];
    figures.maxMicros = perFrame.back();
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    const int iterations = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    std::vector<DvFrameBuilder> frames(1, DvFrameBuilder(true));
    frames[0].SetRecording(2002, 5, 7, 9, 3, 7).SetTimecode(0, 10, 20, 30, 12);

    printf("%-30s %-7s %9s %10s %12s %12s %10s %10s %10s\n", "file", "length", "frames", "size MB", "on disk KB",
           "open us", "frame us", "median us", "max us");
    int failures = 0;
    for (const Kind& kind : kKinds) {
        for (uint32_t frameCount : {kHourFrames, kTenSecondFrames}) {
            DvAviOptions options;
            options.dvtype = kind.dvtype;
            options.legacyIndex = kind.legacy;
            options.openDml = kind.openDml;
            options.frameBytes = kind.frameBytes;
            options.payloadEvery = kPayloadEvery;
            options.chunkHeaders = false;
            if (kind.openDml) {
                for (uint32_t left = frameCount; left > 0; left -= std::min(left, kFramesPerPart)) {
                    options.partFrames.push_back(std::min(left, kFramesPerPart));
                }
            }
            TempFile file;
            DvAviLayout layout;
            if (!WriteDvAvi(file.path(), options, frames, frameCount, &layout)) {
                fprintf(stderr, "cannot write %s\n", file.path());
                return 2;
            }
            const Figures figures = Measure(file.path(), frameCount, iterations);
            failures += figures.failures;
            printf("%-30s %-7s %9u %10.1f %12.1f %12.1f %10.1f %10.1f %10.1f\n", kind.name,
                   frameCount == kHourFrames ? "1 h" : "10 s", frameCount, layout.fileSize / 1e6,
                   AllocatedSize(file.path()) / 1e3, figures.openMicros, figures.frameMicros, figures.medianMicros,
                   figures.maxMicros);
        }
    }
    if (failures != 0) fprintf(stderr, "%d frames could not be read\n", failures);
    return failures == 0 ? 0 : 1;
}
