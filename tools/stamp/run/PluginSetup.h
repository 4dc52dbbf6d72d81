// The plug-in loaded into the tool's host and set up for one clip as a filter
// newly dropped onto it in the editor, then the --settings block and the caption
// options applied in the order given.
#pragma once

#include <string>
#include <vector>

#include "tools/stamp/options/StampOptions.h"

class COutputRules;
class CProcessLauncher;
class CStampHost;
struct DvAviInput;
struct FilterSettings;
struct FrameRange;

// The settings files the command line names: --settings and --plugin become
// inputs of the run, and --save-settings is checked as an output before any work.
bool CheckSettingsFiles(const StampOptions& options, COutputRules* rules, std::string* error);

// Puts the pictures of the caption options into the stored format lists, before
// any plug-in reads them.
bool PrepareSettingsEdits(const StampOptions& options, std::string* error);

// The clip is the input's frames [range.first, range.first + range.count), all of
// them from range.first when count is 0. On success host->Settings() holds the
// settings the caption is drawn with.
bool SetUpPlugin(const StampOptions& options, const DvAviInput& input, const FrameRange& range, CStampHost* host,
                 std::string* error);

// The plug-in keeps process-wide state without locks (module globals, format
// lists, caches), and LoadLibrary gives one module for one file. So jobs that
// run side by side each load a file of their own: worker 0 the plug-in itself,
// every other worker a copy in the launcher's temporary folder, registered as a
// temporary (removed when the run ends, however it ends) and deleted with this.
class CPluginCopies {
public:
    CPluginCopies() = default;
    ~CPluginCopies();
    CPluginCopies(const CPluginCopies&) = delete;
    CPluginCopies& operator=(const CPluginCopies&) = delete;

    bool Make(const StampOptions& options, CProcessLauncher& launcher, unsigned workers, std::string* error);
    // The options of a worker: the run's, with its own plug-in file.
    StampOptions OptionsFor(const StampOptions& options, unsigned worker) const;

private:
    std::vector<std::wstring> copies_;  // workers 1, 2, ...
};

// Saves the block with --save-settings; nothing without it.
bool SaveSettingsBlock(const StampOptions& options, CProcessLauncher& launcher, const FilterSettings& settings,
                       std::string* error);
