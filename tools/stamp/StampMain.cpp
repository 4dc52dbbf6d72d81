// kronex-stamp: runs the Kronex plug-in over DV footage outside an editor.
#include <windows.h>

#include "tools/stamp/util/Console.h"
#include "tools/stamp/util/ExitCodes.h"
#include "tools/stamp/util/Interruption.h"
#include "tools/stamp/run/RecordingDump.h"
#include "tools/stamp/options/StampOptions.h"
#include "tools/stamp/run/StampRun.h"
#include "tools/stamp/run/SubtitleRun.h"
#include "tools/stamp/output/TempOutput.h"

int wmain(int argc, wchar_t** argv) {
    CatchInterrupts();
    StampOptions options;
    std::string error;
    if (!ParseCommandLine(argc, argv, &options, &error)) {
        ReportError(error);
        return kExitUsage;
    }
    AllowReplacingOutputs(options.overwrite);
    if (options.help) {
        WriteOut(UsageText());
        return kExitDone;
    }
    switch (options.action) {
        case ToolAction::kStamp: return RunStamp(options);
        case ToolAction::kSubtitles: return RunSubtitles(options);
        default: return RunListing(options);
    }
}
