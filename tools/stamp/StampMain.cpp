// kronex-stamp: runs the Kronex plug-in over DV footage outside an editor.
#include <windows.h>

#include "tools/stamp/Console.h"
#include "tools/stamp/Interruption.h"
#include "tools/stamp/RecordingDump.h"
#include "tools/stamp/StampOptions.h"
#include "tools/stamp/StampRun.h"
#include "tools/stamp/SubtitleRun.h"
#include "tools/stamp/TempOutput.h"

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
        return 0;
    }
    switch (options.action) {
        case ToolAction::kStamp: return RunStamp(options);
        case ToolAction::kSubtitles: return RunSubtitles(options);
        default: return RunListing(options);
    }
}
