// The plug-in loaded into the tool's host and set up for one clip as a filter
// newly dropped onto it in the editor, then the --settings block and the caption
// options applied in the order given.
#pragma once

#include <string>

#include "tools/stamp/options/StampOptions.h"

class CProcessLauncher;
class CStampHost;
struct DvAviInput;
struct FilterSettings;
struct FrameRange;

// Puts the pictures of the caption options into the stored format lists, before
// any plug-in reads them.
bool PrepareSettingsEdits(const StampOptions& options, std::string* error);

// The clip is the input's frames [range.first, range.first + range.count), all of
// them from range.first when count is 0. On success host->Settings() holds the
// settings the caption is drawn with.
bool SetUpPlugin(const StampOptions& options, const DvAviInput& input, const FrameRange& range, CStampHost* host,
                 std::string* error);

// Saves the block with --save-settings; nothing without it.
bool SaveSettingsBlock(const StampOptions& options, CProcessLauncher& launcher, const FilterSettings& settings,
                       std::string* error);
