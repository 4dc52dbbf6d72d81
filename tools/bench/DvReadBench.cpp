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
#include "tests/support/SparseDvFiles.h"
#include "tests/support/TempFile.h"

namespace {

const SparseDvKind* const kKinds[] = {&kOpenDmlType2, &kIdx1OnlyType2, &kOpenDmlType1};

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
        const uint32_t frame = SparseFrame(i, frames);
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

    printf("%-30s %-7s %9s %10s %12s %12s %10s %10s %10s\n", "file", "length", "frames", "size MB", "on disk KB",
           "open us", "frame us", "median us", "max us");
    int failures = 0;
    for (const SparseDvKind* kind : kKinds) {
        for (uint32_t frameCount : {kHourFrames, kTenSecondFrames}) {
            TempFile file;
            DvAviLayout layout;
            if (!WriteSparseDvFile(file.path(), *kind, frameCount, &layout)) {
                fprintf(stderr, "cannot write %s\n", file.path());
                return 2;
            }
            const Figures figures = Measure(file.path(), frameCount, iterations);
            failures += figures.failures;
            printf("%-30s %-7s %9u %10.1f %12.1f %12.1f %10.1f %10.1f %10.1f\n", kind->name,
                   frameCount == kHourFrames ? "1 h" : "10 s", frameCount, layout.fileSize / 1e6,
                   AllocatedSize(file.path()) / 1e3, figures.openMicros, figures.frameMicros, figures.medianMicros,
                   figures.maxMicros);
        }
    }
    if (failures != 0) fprintf(stderr, "%d frames could not be read\n", failures);
    return failures == 0 ? 0 : 1;
}
