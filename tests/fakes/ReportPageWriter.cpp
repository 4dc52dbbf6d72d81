// Writes the report page of the generated sample tape and an index page that
// lists it, for the browser test to load: pictures from the files named (the
// recordings' first and middle frames in turn).
// usage: ReportPageWriter.exe PAGE.html INDEX.html FRAMES NAME [PICTURE...]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/SampleTapeReport.h"
#include "tools/stamp/report/TapeIndex.h"

namespace {

bool ReadWhole(const char* path, std::string* bytes) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes->append(buffer, got);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

bool WriteWhole(const char* path, const std::string& text) {
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && ok;
}

// The file name after the last separator.
std::string FileName(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: ReportPageWriter PAGE.html INDEX.html FRAMES NAME [PICTURE...]\n");
        return 2;
    }
    std::vector<std::string> pictures;
    for (int i = 5; i < argc; ++i) {
        std::string bytes;
        if (!ReadWhole(argv[i], &bytes)) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        pictures.push_back(bytes);
    }
    const TapeReport tape = SampleTapeReport(static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)), argv[4], pictures);
    const std::vector<TapeIndexEntry> index = {IndexEntryOf(tape, FileName(argv[1]))};
    if (!WriteWhole(argv[1], RenderTapeReport(tape)) || !WriteWhole(argv[2], RenderTapeIndex("Shelf", index))) {
        std::fprintf(stderr, "cannot write the pages\n");
        return 1;
    }
    return 0;
}
