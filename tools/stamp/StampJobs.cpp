/*
 * Turns the command line's inputs into a list of jobs and reports at the end how each one went.
 * ListJobs either pairs the single input with the named output or, with an output folder, expands
 * folders through DvFilesIn and derives each output's name from its input. An input that cannot
 * run stays in the list with its problem set, so that the summary can still account for it.
 * PrintSummary relies on jobs and results having the same order and length.
 */
#include "tools/stamp/StampJobs.h"

#include <windows.h>

#include <algorithm>
#include <set>

#include "tools/stamp/Console.h"
#include "tools/stamp/FfmpegCommands.h"
#include "tools/stamp/InputCheck.h"
#include "tools/stamp/MediaProbe.h"
#include "tools/stamp/TextConvert.h"

namespace {

// A name inside a folder. Slashes where the folder's name has them or where the
// user is on Linux (the process bridge), so that messages show names as typed.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name, bool onLinux) {
    // The folder's name must not be empty, since back() needs a last character.
    if (folder.back() == L'\\' || folder.back() == L'/') return folder + name;
    // On Windows "D:/tapes" and "a.avi" give "D:/tapes/a.avi", while "tapes" and "a.avi" give
    // "tapes\a.avi".
    return folder + (onLinux || folder.find(L'/') != std::wstring::npos ? L"/" : L"\\") + name;
}

// The files of a folder that hold DV video, by name; nothing from below it.
std::vector<std::wstring> DvFilesIn(CProcessLauncher& launcher, const std::wstring& folder, bool onLinux) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((FullPathOf(folder) + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        // Outputs of an interrupted run are no inputs.
        const bool partial = name.size() > 8 && name.compare(name.size() - 8, 8, L".partial") == 0;
        // The subfolders go here too, including the entries "." and ".." that the search returns.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !partial) names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    // The order is by character code, so "10.avi" comes before "2.avi"; it makes the job order
    // independent of the file system.
    std::sort(names.begin(), names.end());
    std::vector<std::wstring> files;
    for (const std::wstring& name : names) {
        std::string childPath;
        std::string ignored;
        MediaInfo media;
        const std::wstring path = JoinPath(folder, name, onLinux);
        // The tests run from left to right and each needs the one before: a path the child can
        // open, then a successful probe, then no objection to the format. A file that fails one is
        // passed over silently, as a folder may hold other things.
        if (launcher.ChildPath(FullPathOf(path), &childPath) &&
            ProbeMedia(launcher, childPath, Utf8FromWide(path), &media, &ignored) &&
            DescribeIfNotDv(media, std::string()).empty()) {
            files.push_back(path);
        }
    }
    return files;
}

std::wstring StemOf(const std::wstring& path) {
    const std::wstring name = FileNameOf(path);
    const size_t dot = name.find_last_of(L'.');
    // "tape.1.avi" gives "tape.1"; a name whose only dot comes first, such as ".avi", is kept
    // whole.
    return dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool MakeFolders(const std::wstring& fullPath) {
    // Ends the recursion at the first folder that exists.
    if (IsFolder(fullPath)) return true;
    const std::wstring parent = FolderOf(fullPath);
    // A drive's root ends the climb: it is there or nothing can be made.
    if (parent.size() < fullPath.size() && parent.size() > 2 && !MakeFolders(parent)) return false;
    // Another process may have made the folder since the test above, which is no failure.
    return CreateDirectoryW(fullPath.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

// The inputs with their outputs; with -o, folders become the DV files in them.
std::vector<StampJob> ListJobs(const StampOptions& options, CProcessLauncher& launcher) {
    std::vector<StampJob> jobs;
    // Without an output folder there is one job from the first input, so inputs must not be empty
    // here.
    if (options.outputFolder.empty()) {
        StampJob job;
        job.input = options.inputs[0];
        job.outputPath = FullPathOf(options.output);
        job.shownOutput = Utf8FromWide(options.output);
        jobs.push_back(job);
        return jobs;
    }
    const bool onLinux = !options.bridgeDir.empty();
    // Holds the output paths in lower case, because Windows treats names that differ only in case
    // as the same file.
    std::set<std::wstring> taken;
    for (const std::wstring& given : options.inputs) {
        std::vector<std::wstring> files = {given};
        if (IsFolder(given)) {
            files = DvFilesIn(launcher, given, onLinux);
            // An empty folder becomes a failed job instead of vanishing from the run.
            if (files.empty()) {
                StampJob job;
                job.input = given;
                job.problem = "the folder " + Utf8FromWide(given) + " holds no DV files";
                jobs.push_back(job);
                continue;
            }
        }
        for (const std::wstring& file : files) {
            StampJob job;
            job.input = file;
            // The format is needed only on this path, where it must be set: the output's name has
            // no extension of its own to go by.
            const std::wstring name = StemOf(file) + WideFromUtf8(options.format->extension);
            const std::wstring output = JoinPath(options.outputFolder, name, onLinux);
            job.outputPath = FullPathOf(output);
            job.shownOutput = Utf8FromWide(output);
            // Names from the recordings come later and make way for each other.
            if (options.namePattern.empty() && !taken.insert(LowerCase(job.outputPath)).second) {
                // With "a/clip.avi" and "b/clip.avi" the first keeps the output "clip.mp4" and the
                // second gets this problem. Its job is still listed.
                job.problem = "its output " + job.shownOutput + " is that of an earlier input; rename one of them";
            }
            jobs.push_back(job);
        }
    }
    return jobs;
}

// Most messages name the input already.
std::string AboutInput(const std::wstring& input, const std::string& message) {
    const std::string name = Utf8FromWide(input);
    return message.find(name) != std::string::npos ? message : name + ": " + message;
}

void PrintSummary(const std::vector<StampJob>& jobs, const std::vector<JobResult>& results, const std::string& done) {
    size_t failed = 0;
    std::string lines;
    for (size_t i = 0; i < jobs.size(); ++i) {
        // Results are matched to jobs by index alone.
        const JobResult& result = results[i];
        const std::string input = Utf8FromWide(jobs[i].input);
        if (!result.ok) {
            ++failed;
            lines += "  FAILED   " + AboutInput(jobs[i].input, result.message) + "\n";
            continue;
        }
        // A successful result must name at least one output.
        std::string outputs = result.outputs.front();
        if (result.outputs.size() > 1) {
            outputs += " .. " + result.outputs.back() + " (" + std::to_string(result.outputs.size()) + " shots)";
        }
        std::string head = "  " + done;
        // Pads to the width of "  FAILED   ", 11 characters, so that the names line up; a done of
        // more than nine letters would be cut.
        head.resize(11, ' ');
        lines += head + input + " -> " + outputs + ", " + std::to_string(result.frames) + " frames\n";
    }
    const std::string head = "summary: " + std::to_string(jobs.size() - failed) + " of " + std::to_string(jobs.size()) +
                             " inputs " + done + (failed ? ", " + std::to_string(failed) + " failed" : "") + "\n";
    WriteErr(head + lines);
}
