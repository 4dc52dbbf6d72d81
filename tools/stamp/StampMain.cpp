// kronex-stamp: runs the Kronex plug-in over DV footage outside an editor.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "tools/stamp/util/Console.h"
#include "tools/stamp/util/ExitCodes.h"
#include "tools/stamp/util/Interruption.h"
#include "tools/stamp/util/Paths.h"
#include "tools/stamp/util/TextConvert.h"
#include "tools/stamp/options/StampOptions.h"
#include "tools/stamp/run/ToolRun.h"
#include "tools/stamp/output/TempOutput.h"

namespace {

// Under the Linux wrapper the names of the command line are Linux names, in
// which \ is no separator: such a name cannot reach the Windows side, and the
// first one is the run's failure (empty when there is none).
std::string LinuxNameProblem(const StampOptions& options) {
    std::vector<std::pair<const std::wstring*, const char*>> names;
    for (const std::wstring& input : options.inputs) names.emplace_back(&input, "cannot read ");
    names.emplace_back(&options.settingsIn, "cannot read ");
    for (const std::wstring* output : {&options.output, &options.outputFolder, &options.subtitles, &options.report,
                                       &options.settingsOut, &options.tempFolder}) {
        names.emplace_back(output, "cannot write ");
    }
    for (const auto& [name, what] : names) {
        const std::string note = UnnameableLinuxNote(*name);
        if (!note.empty()) return what + Utf8FromWide(*name) + ": " + note;
    }
    return std::string();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    CatchInterrupts();
    StampOptions options;
    std::string error;
    if (!ParseCommandLine(argc, argv, &options, &error)) {
        ReportError(error);
        return kExitUsage;
    }
    AllowReplacingOutputs(options.overwrite);
    if (!options.bridgeDir.empty()) {
        const std::string problem = LinuxNameProblem(options);
        if (!problem.empty()) {
            ReportError(problem);
            return kExitFailed;
        }
    }
    if (options.help) {
        WriteOut(UsageText());
        return kExitDone;
    }
    return RunRequest(options);
}
