// The loop of the fuzz targets that run under Wine: each case is a byte string
// that decides every value, drawn at random from a seed or replayed from a
// folder of kept cases, so that a finding is kept as a file and replays exactly.
// A case that does not return within the hang bound ends the run with the case
// kept.
//
//   NAME --cases N | --seconds S  [--seed X] [--findings DIR] [--replay DIR]
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Reads the values of one case from its bytes; zeros once they run out.
class CaseBytes {
public:
    explicit CaseBytes(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    template <typename T>
    T Take() {
        T value{};
        uint8_t* out = reinterpret_cast<uint8_t*>(&value);
        for (size_t i = 0; i < sizeof(T); ++i) out[i] = at_ < bytes_.size() ? bytes_[at_++] : 0;
        return value;
    }
    uint32_t Below(uint32_t count) { return count == 0 ? 0 : Take<uint32_t>() % count; }
    bool Chance(uint32_t percent) { return Below(100) < percent; }
    template <typename T, size_t N>
    T Pick(const T (&values)[N]) {
        return values[Below(N)];
    }

private:
    const std::vector<uint8_t>& bytes_;
    size_t at_ = 0;
};

// One case: the fault it found, empty when none.
using CaseFunction = std::function<std::string(const std::vector<uint8_t>& bytes)>;

struct CaseTarget {
    const char* name;     // in messages and in the usage line
    size_t caseBytes;     // of each random case
    CaseFunction run;
    // Figures of the whole run for the closing line, after the driver's own.
    std::function<std::string(double seconds)> summary;
};

// Parses the command line, runs the kept cases and then the random ones, and
// returns the exit status: 0 without findings, 1 with, 2 for a wrong command line.
int RunCases(int argc, char** argv, const CaseTarget& target);

// A target kept in an object with Run(bytes), which gives the fault, and Summary().
template <typename Case>
int RunCaseObject(int argc, char** argv, const char* name, size_t caseBytes, Case& run) {
    const CaseTarget target{name, caseBytes, [&](const std::vector<uint8_t>& bytes) { return run.Run(bytes); },
                            [&](double) { return run.Summary(); }};
    return RunCases(argc, argv, target);
}

// A private folder for one run's files (in the temporary folder), removed with
// what is left in it when the owner goes.
class CaseFolder {
public:
    explicit CaseFolder(const std::string& purpose);
    ~CaseFolder();
    CaseFolder(const CaseFolder&) = delete;
    CaseFolder& operator=(const CaseFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};
