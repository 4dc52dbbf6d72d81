#include "tools/stamp/plan/StampJobs.h"

#include <windows.h>

#include <algorithm>
#include <set>

#include "tools/stamp/util/Console.h"
#include "tools/stamp/ffmpeg/FfmpegCommands.h"
#include "tools/stamp/util/CountText.h"
#include "tools/stamp/util/Paths.h"
#include "tools/stamp/util/ScopedHandle.h"
#include "tools/stamp/util/Interruption.h"
#include "tools/stamp/ffmpeg/MediaProbe.h"
#include "tools/stamp/util/TextConvert.h"

namespace {

// A name inside a folder. Slashes where the folder's name has them or where the
// user is on Linux (the process bridge), so that messages show names as typed.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name, bool onLinux) {
    if (folder.back() == L'\\' || folder.back() == L'/') return folder + name;
    return folder + (onLinux || folder.find(L'/') != std::wstring::npos ? L"/" : L"\\") + name;
}

bool EndsWith(const std::wstring& text, const std::wstring& end) {
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The files of a folder that hold DV video, by name; nothing from below it. The
// other files go to leftOut with the reason.
std::vector<std::wstring> DvFilesIn(CProcessLauncher& launcher, const std::wstring& folder, bool onLinux,
                                    std::vector<LeftOutFile>* leftOut) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    {
        CScopedFind search(FullPathOf(folder) + L"\\*", &found);
        if (!search.Valid()) return names;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
        } while (search.Next(&found));
    }
    std::sort(names.begin(), names.end());
    std::vector<std::wstring> files;
    for (const std::wstring& name : names) {
        if (Interrupted()) break;  // what is left would be judged by probes that were ended
        const std::wstring path = JoinPath(folder, name, onLinux);
        const std::string shown = Utf8FromWide(path);
        std::string reason;
        std::string childPath;
        MediaInfo media;
        if (EndsWith(name, L".partial")) {
            reason = shown + " is the unfinished output of an interrupted run";
        } else if (!launcher.ChildPath(FullPathOf(path), &childPath)) {
            reason = "cannot name " + shown + " for ffprobe";
        } else if (ProbeMedia(launcher, childPath, shown, &media, &reason)) {
            reason = DescribeIfNotDv(media, shown);
        }
        if (reason.empty()) {
            files.push_back(path);
        } else {
            leftOut->push_back({path, reason});
        }
    }
    return files;
}

}  // namespace

// The inputs with their outputs; with -o, folders become the DV files in them.
std::vector<StampJob> ListJobs(const StampOptions& options, CProcessLauncher& launcher,
                               std::vector<LeftOutFile>* leftOut) {
    std::vector<StampJob> jobs;
    if (options.outputFolder.empty()) {
        StampJob job;
        job.input = options.inputs[0];
        job.outputPath = FullPathOf(options.output);
        job.shownOutput = Utf8FromWide(options.output);
        jobs.push_back(job);
        return jobs;
    }
    const bool onLinux = !options.bridgeDir.empty();
    std::set<std::wstring> taken;
    for (const std::wstring& given : options.inputs) {
        std::vector<std::wstring> files = {given};
        if (IsFolder(given)) {
            files = DvFilesIn(launcher, given, onLinux, leftOut);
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
            const std::wstring name = StemOf(file) + WideFromUtf8(options.format->extension);
            const std::wstring output = JoinPath(options.outputFolder, name, onLinux);
            job.outputPath = FullPathOf(output);
            job.shownOutput = Utf8FromWide(output);
            // Names from the recordings come later and make way for each other,
            // so there an input given twice is told by its own name.
            if (options.namePattern.empty() && !taken.insert(LowerCase(job.outputPath)).second) {
                job.problem = "its output " + job.shownOutput + " is that of an earlier input; rename one of them";
            } else if (!options.namePattern.empty() && !taken.insert(LowerCase(FullPathOf(file))).second) {
                job.problem = "it is an earlier input again; each input is copied once";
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
