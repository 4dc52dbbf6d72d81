// A host with the plug-in DLL, one clip of the filter instance on its timeline
// and a settings block, ready to open the settings dialog; registry key clean.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "plugin/shared/FilterSettings.h"
#include "tests/support/RegistryFixture.h"
#include "tools/hostsim/HostSim.h"

// Loads the plug-in into host, places a clip of sourcePath, creates the block and
// lets the host locate the clip once.
void StartPluginHost(HostSim& host, const std::string& sourcePath);
// Runs the dialog with a script (see RunSettingsDialog); the setup call must succeed.
void OpenDialogOf(HostSim& host, const std::function<void(HWND dialog)>& script);
FilterSettings BlockOf(HostSim& host);

// A clip whose file does not exist: not DV, so the mode combo stays disabled.
extern const char* const kMissingClip;

// "offset: expected xx, got yy" for every byte where the two blocks differ.
std::string Differences(const FilterSettings& expected, const FilterSettings& actual);

// The block after an OK that changed something: expected with changecount bumped.
FilterSettings AfterOk(FilterSettings expected);

// A control of the page shown in the dialog.
HWND PageItem(HWND dialog, int id);

class SettingsDialogTest : public CleanSettingsKeyTest {
protected:
    // Tests that need registry values at load time write them first.
    void StartHost(const std::string& sourcePath) { StartPluginHost(host, sourcePath); }
    void OpenDialog(const std::function<void(HWND dialog)>& script) { OpenDialogOf(host, script); }
    FilterSettings Block() { return BlockOf(host); }
    // The host's block after an OK that changed something: expected, byte for
    // byte, with changecount bumped.
    void ExpectStoredByOk(const FilterSettings& expected) { EXPECT_EQ(Differences(AfterOk(expected), Block()), ""); }

    HostSim host;
};
