/*
 * Runs a target first on the files of a replay folder and then on random cases from a seeded
 * generator, passing both through one function that times the case, counts its fault and keeps its
 * bytes. A detached watchdog thread shares the start time and a pointer to the current bytes with
 * that function. When a case overruns, the watchdog saves those bytes and ends the whole process
 * with status 3, since the stuck thread cannot be made to return.
 */
#include "fuzz/cases/CaseDriver.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

namespace {

// A case that takes longer has hung: the watchdog keeps it and ends the run.
constexpr int kHangSeconds = 30;

// Zero means that no case is running. It is stored after runningCase is set, so a watchdog that
// sees a start time also sees the pointer belonging to it.
std::atomic<int64_t> caseStartedMs{0};
const std::vector<uint8_t>* runningCase = nullptr;
std::string findingsFolder;
const char* targetName = "";

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void KeepCase(const std::vector<uint8_t>& bytes, const std::string& name) {
    if (findingsFolder.empty()) return;
    const std::string path = findingsFolder + "\\" + name + ".bin";
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        std::fprintf(stderr, "  kept as %s\n", path.c_str());
    }
}

bool ReadCase(const std::string& path, std::vector<uint8_t>* bytes) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    uint8_t chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes->insert(bytes->end(), chunk, chunk + got);
    std::fclose(file);
    return true;
}

// Directories are left out, which also drops the "." and ".." entries that "*" matches. The order
// is whatever the file system gives.
std::vector<std::string> FilesIn(const std::string& folder, const char* pattern) {
    std::vector<std::string> files;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\" + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return files;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(folder + "\\" + found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return files;
}

void Watchdog() {
    for (;;) {
        Sleep(1000);
        // Read once, so the test for zero and the subtraction use the same value even if the case
        // ends between them.
        const int64_t started = caseStartedMs;
        if (started != 0 && NowMs() - started > kHangSeconds * 1000) {
            std::fprintf(stderr, "%s: a case has not returned after %d s\n", targetName, kHangSeconds);
            if (runningCase) KeepCase(*runningCase, "hang-" + std::to_string(NowMs()));
            std::fflush(stderr);
            ExitProcess(3);
        }
    }
}

}  // namespace

int RunCases(int argc, char** argv, const CaseTarget& target) {
    targetName = target.name;
    uint64_t cases = 0;
    double seconds = 0;
    uint64_t seed = 1;
    std::string replay;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--cases") cases = std::strtoull(argv[i + 1], nullptr, 10);
        if (option == "--seconds") seconds = std::atof(argv[i + 1]);
        if (option == "--seed") seed = std::strtoull(argv[i + 1], nullptr, 10);
        if (option == "--findings") findingsFolder = argv[i + 1];
        if (option == "--replay") replay = argv[i + 1];
    }
    if (cases == 0 && seconds <= 0 && replay.empty()) {
        std::fprintf(stderr, "usage: %s --cases N | --seconds S [--seed X] [--findings DIR] [--replay DIR]\n",
                     target.name);
        return 2;
    }
    if (!findingsFolder.empty()) CreateDirectoryA(findingsFolder.c_str(), nullptr);
    // Started only after the options are parsed, because the thread reads findingsFolder without a
    // lock. It is detached because its loop never returns.
    std::thread(Watchdog).detach();

    uint64_t ran = 0;
    uint64_t findings = 0;
    auto runCase = [&](const std::vector<uint8_t>& bytes, const std::string& name) {
        runningCase = &bytes;
        caseStartedMs = NowMs();
        const std::string fault = target.run(bytes);
        caseStartedMs = 0;
        ++ran;
        if (!fault.empty()) {
            ++findings;
            std::fprintf(stderr, "%s: case %s: %s\n", target.name, name.c_str(), fault.c_str());
            KeepCase(bytes, "finding-" + name);
        }
    };
    if (!replay.empty()) {
        for (const std::string& file : FilesIn(replay, "*.bin")) {
            std::vector<uint8_t> bytes;
            if (ReadCase(file, &bytes)) runCase(bytes, file.substr(file.rfind('\\') + 1));
        }
    }
    std::mt19937_64 random(seed);
    // The clock starts after the replay, so a limit in seconds covers the random cases only.
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    std::vector<uint8_t> bytes(target.caseBytes);
    // A case count takes precedence over a time limit. With --replay alone both are zero,
    // elapsed() < 0 is false at once, and no random case runs.
    for (uint64_t index = 0; cases != 0 ? index < cases : elapsed() < seconds; ++index) {
        for (size_t i = 0; i < bytes.size(); i += 8) {
            const uint64_t value = random();
            // The last copy is cut to what is left: a case of 20 bytes takes 8, 8 and 4. Each byte
            // is overwritten, so nothing of the previous case remains.
            std::memcpy(bytes.data() + i, &value, bytes.size() - i < 8 ? bytes.size() - i : 8);
        }
        runCase(bytes, std::to_string(seed) + "-" + std::to_string(index));
    }
    const double total = elapsed();
    // The temporary string behind c_str() lives until the end of the full expression, so printf
    // can still read it.
    std::printf("%s: %llu cases in %.0f s, %s%llu findings\n", target.name, static_cast<unsigned long long>(ran), total,
                target.summary ? (target.summary(total) + ", ").c_str() : "",
                static_cast<unsigned long long>(findings));
    return findings == 0 ? 0 : 1;
}

CaseFolder::CaseFolder(const std::string& purpose) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    path_ = std::string(temp) + "kronex-" + purpose + "-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(path_.c_str(), nullptr);
}

CaseFolder::~CaseFolder() {
    // RemoveDirectoryA takes only an empty folder, so the files go first.
    for (const std::string& file : FilesIn(path_, "*")) DeleteFileA(file.c_str());
    RemoveDirectoryA(path_.c_str());
}
