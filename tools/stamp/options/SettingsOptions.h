// The command-line options that edit the filter's settings block, one table
// entry each. Every option parses its value the same way whether it only checks
// it (no block yet) or writes it into a block.
#pragma once

#include <cstddef>
#include <string>

struct FilterSettings;

struct SettingsOption {
    const char* name;       // without the leading "--"
    const char* valueHint;  // shown in the help text
    const char* help;
    // settings null: check the value only. False with a message in *error.
    bool (*apply)(const std::string& value, FilterSettings* settings, std::string* error);
    // Runs before the plug-in is loaded, for values that must be in the registry
    // when the plug-in reads it (the format pictures); may be null.
    bool (*prepare)(const std::string& value, std::string* error);
};

const SettingsOption* FindSettingsOption(const std::string& name);
const SettingsOption* SettingsOptions(size_t* count);
