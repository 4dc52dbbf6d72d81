/*
 * Prepares what a run needs around the plug-in: a file for each worker to load, the checks of the
 * settings files, and the settings block that the caption is drawn with. SetUpPlugin builds that
 * block in layers, each over the one before: the settings present once the clip is placed, a
 * settings file, then the caption options. The block's texts are converted to the process's ANSI
 * code page on the way in, and SaveSettingsBlock converts them back. The first step to fail ends
 * the work and leaves its message in error.
 */
#include "tools/stamp/run/PluginSetup.h"

#include <windows.h>

#include <cstring>

#include "plugin/shared/FilterSettings.h"
#include "plugin/shared/ModuleState.h"
#include "tools/stamp/dv/FrameRange.h"
#include "tools/stamp/ffmpeg/FfmpegCommands.h"
#include "tools/stamp/input/InputCheck.h"
#include "tools/stamp/output/OutputRules.h"
#include "tools/stamp/options/SettingsOptions.h"
#include "tools/stamp/host/StampHost.h"
#include "tools/stamp/output/WholeFile.h"
#include "tools/stamp/util/ScopedHandle.h"
#include "tools/stamp/util/Paths.h"
#include "tools/stamp/util/StreamIo.h"
#include "tools/stamp/util/SystemMessage.h"
#include "tools/stamp/util/TextConvert.h"

namespace {

std::wstring DefaultPluginPath() {
    wchar_t module[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH * 4);
    // A length equal to the buffer's size means that the path was cut short; it is then dropped,
    // not used in part.
    std::wstring path(module, length < MAX_PATH * 4 ? length : 0);
    const size_t separator = path.find_last_of(L"\\/");
    path.resize(separator == std::wstring::npos ? 0 : separator + 1);
    return path + L"fl-Kronex.prm";
}

// Lays a settings file over the settings already there. The fields of the clip are kept from
// those, so PlaceClip must have run before; on failure the settings are left as they were.
bool LoadSettingsBlock(const std::wstring& path, FilterSettings* settings, std::string* error) {
    CScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.Valid()) {
        *error = "cannot read the settings file " + Utf8FromWide(path) + ": " + SystemMessage(GetLastError());
        return false;
    }
    // One byte more than a block, so that a longer file is noticed: 507 bytes read are reported as
    // more than 506.
    uint8_t block[kFilterSettingsSize + 1];
    const size_t got = ReadFully(file.Get(), block, sizeof block);
    file.Reset();
    if (got != kFilterSettingsSize) {
        const std::string size = got > kFilterSettingsSize ? std::string("more") : std::to_string(got);
        *error = Utf8FromWide(path) + " is not a settings block: it has " + size + " bytes instead of 506";
        return false;
    }
    // The block is taken whole; the fields that describe the project follow
    // this clip, as they would in the editor's project.
    const RECT frame = settings->framerect;
    const int32_t scale = settings->ratescale;
    const int32_t sampleSize = settings->ratesamplesize;
    std::memcpy(settings, block, kFilterSettingsSize);
    settings->framerect = frame;
    settings->ratescale = scale;
    settings->ratesamplesize = sampleSize;
    return true;
}

// The texts of a settings block, as the editor stores them (its defaults, a
// --settings file), are in the system locale's code page; where the tool's
// ANSI code page is UTF-8, the plug-in in its process reads them as UTF-8.
struct BlockText {
    const char* name;
    char* field;
    size_t size;
};

// The entries point into settings and are valid only as long as it is. Their sizes count the
// terminating zero, so a field of 32 bytes has room for 31 bytes of text.
void ListBlockTexts(FilterSettings* settings, BlockText (&texts)[2]) {
    texts[0] = {"title", settings->title, sizeof settings->title};
    texts[1] = {"font face", settings->font.lfFaceName, sizeof settings->font.lfFaceName};
}

// Converts the texts in place, one after the other. When the font face fails, the title has been
// converted already, so the block must not be used after a false result.
bool BlockTextsFromLegacy(const std::string& source, FilterSettings* settings, std::string* error) {
    BlockText texts[2];
    ListBlockTexts(settings, texts);
    for (const BlockText& text : texts) {
        if (!RecodeField(LegacyCodePage(), GetACP(), text.field, text.size)) {
            *error = "the " + std::string(text.name) + " of " + source + " does not convert from code page " +
                     std::to_string(LegacyCodePage()) + " into the block's " + std::to_string(text.size - 1) +
                     " bytes of UTF-8; give it anew with --" +
                     (text.field == settings->title ? "title" : "font");
            return false;
        }
    }
    return true;
}

}  // namespace

CPluginCopies::~CPluginCopies() {
    // Windows does not delete a file that is still loaded as a module, so this object must outlive
    // the hosts that loaded the copies for the deletion to work here.
    for (const std::wstring& copy : copies_) DeleteFileW(copy.c_str());
}

bool CPluginCopies::Make(const StampOptions& options, CProcessLauncher& launcher, unsigned workers,
                         std::string* error) {
    const std::wstring source = options.pluginPath.empty() ? DefaultPluginPath() : FullPathOf(options.pluginPath);
    const std::wstring folder = launcher.TemporaryFolder();
    // Starts at 1, since worker 0 loads the source itself; with one worker nothing is copied.
    for (unsigned worker = 1; worker < workers; ++worker) {
        // A base name of its own too, so that no loader takes one copy for another.
        const std::wstring copy = folder + L"\\kronex-" + std::to_wstring(GetCurrentProcessId()) + L"-worker" +
                                  std::to_wstring(worker) + L".prm";
        // Registered first, so that the launcher already knows of the file if the run ends in the
        // middle of the copy. TRUE makes CopyFileW fail when a file of that name exists, not
        // overwrite it.
        if (!launcher.RegisterTemporary(copy, TemporaryKind::kFile) || !CopyFileW(source.c_str(), copy.c_str(), TRUE)) {
            *error = "cannot copy the plug-in " + Utf8FromWide(source) + " for the inputs worked on at a time (-j): " +
                     SystemMessage(GetLastError());
            return false;
        }
        copies_.push_back(copy);
    }
    return true;
}

StampOptions CPluginCopies::OptionsFor(const StampOptions& options, unsigned worker) const {
    StampOptions own = options;
    // copies_[0] belongs to worker 1. Worker 0, and a worker number beyond the copies, keep the
    // run's own path.
    if (worker >= 1 && worker <= copies_.size()) own.pluginPath = copies_[worker - 1];
    return own;
}

bool CheckSettingsFiles(const StampOptions& options, COutputRules* rules, std::string* error) {
    // The inputs are added before the output is checked, so that the rules know of them when they
    // judge the --save-settings path.
    if (!options.settingsIn.empty()) rules->AddInput(options.settingsIn);
    if (!options.pluginPath.empty()) rules->AddInput(options.pluginPath);
    return options.settingsOut.empty() ||
           rules->Check(FullPathOf(options.settingsOut), Utf8FromWide(options.settingsOut), error) == OutputCheck::kFree;
}

bool PrepareSettingsEdits(const StampOptions& options, std::string* error) {
    for (const SettingsEdit& edit : options.edits) {
        // An option with nothing to prepare has no such function and is passed over; its value is
        // first looked at in SetUpPlugin.
        if (edit.option->prepare && !edit.option->prepare(edit.value, error)) {
            *error = std::string("--") + edit.option->name + ": " + *error;
            return false;
        }
    }
    return true;
}

bool SetUpPlugin(const StampOptions& options, const DvAviInput& input, const FrameRange& range, CStampHost* host,
                 std::string* error) {
    if (!host->LoadPlugin(options.pluginPath.empty() ? DefaultPluginPath() : options.pluginPath, error)) return false;
    ClipGeometry clip;
    clip.width = input.media.width;
    clip.height = input.media.height;
    clip.rateNumerator = input.media.rateNumerator;
    clip.rateDenominator = input.media.rateDenominator;
    clip.firstFrame = range.first;
    clip.frameCount = FramesOf(range, input.frameCount);
    if (!host->PlaceClip(clip, Utf8FromWide(input.readerPath), error)) return false;
    FilterSettings* settings = host->Settings();
    if (!options.settingsIn.empty() && !LoadSettingsBlock(options.settingsIn, settings, error)) return false;
    // Comes after the settings file and before the options, so that whichever block is in use has
    // its texts converted once, and a text given as an option is applied to it afterwards.
    if (!BlockTextsFromLegacy(options.settingsIn.empty() ? std::string("the stored default settings")
                                                         : Utf8FromWide(options.settingsIn),
                              settings, error)) {
        return false;
    }
    for (const SettingsEdit& edit : options.edits) {
        if (!edit.option->apply(edit.value, settings, error)) {
            *error = std::string("--") + edit.option->name + ": " + *error;
            return false;
        }
    }
    return true;
}

bool SaveSettingsBlock(const StampOptions& options, CProcessLauncher& launcher, const FilterSettings& settings,
                       std::string* error) {
    if (options.settingsOut.empty()) return true;
    // The conversion is done on a copy, because the caller's settings must keep their texts in the
    // code page that the plug-in reads.
    FilterSettings stored = settings;
    BlockText texts[2];
    ListBlockTexts(&stored, texts);
    for (const BlockText& text : texts) {
        // The opposite direction to BlockTextsFromLegacy. A text that does not convert ends the
        // save before the output file is written.
        if (!RecodeField(GetACP(), LegacyCodePage(), text.field, text.size)) {
            *error = "cannot save the " + std::string(text.name) + " \"" + Utf8FromAnsi(text.field) + "\" in " +
                     Utf8FromWide(options.settingsOut) + ": the editor reads it in code page " +
                     std::to_string(LegacyCodePage()) + ", which has no form for every character of it";
            return false;
        }
    }
    return WriteWholeFile(FullPathOf(options.settingsOut), Utf8FromWide(options.settingsOut), &stored,
                          kFilterSettingsSize, error, &launcher);
}
