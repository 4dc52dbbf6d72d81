#include "tests/support/SettingsDialogFixture.h"

#include <cstdio>
#include <cstring>

#include "tests/support/DialogDriver.h"

const char* const kMissingClip = "C:\\no\\such\\Tape 12.avi";

void StartPluginHost(HostSim& host, const std::string& sourcePath) {
    ASSERT_TRUE(host.LoadPlugin("fl-Kronex.prm"));
    host.PlaceClip(sourcePath.c_str(), 0);
    ASSERT_EQ(host.Call(1), 0);  // the first setup call creates the block
    ASSERT_NE(host.Settings(), nullptr);
    // Every later setup call locates the clip before the dialog opens; one
    // cancelled opening puts the source fields in place, so that tests compare
    // only what the dialog itself changes.
    ASSERT_EQ(RunSettingsDialog(host, [](HWND) {}), 0);
}

void OpenDialogOf(HostSim& host, const std::function<void(HWND dialog)>& script) {
    ASSERT_EQ(RunSettingsDialog(host, script), 0);
}

FilterSettings BlockOf(HostSim& host) {
    FilterSettings copy;
    std::memcpy(&copy, host.Settings(), sizeof(copy));
    return copy;
}

std::string Differences(const FilterSettings& expected, const FilterSettings& actual) {
    const auto* a = reinterpret_cast<const unsigned char*>(&expected);
    const auto* b = reinterpret_cast<const unsigned char*>(&actual);
    std::string text;
    for (size_t i = 0; i < sizeof(FilterSettings); ++i) {
        if (a[i] == b[i]) continue;
        char line[64];
        std::snprintf(line, sizeof(line), "%zu: expected %02X, got %02X\n", i, a[i], b[i]);
        text += line;
    }
    return text;
}

FilterSettings AfterOk(FilterSettings expected) {
    expected.changecount = static_cast<uint16_t>(expected.changecount + 1);
    return expected;
}

HWND PageItem(HWND dialog, int id) {
    return GetDlgItem(CurrentPage(dialog), id);
}
