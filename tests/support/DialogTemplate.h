// Reads an extended dialog template (DLGTEMPLATEEX) out of a module's resources,
// so tests can compare templates with what they should hold.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct DialogItem {
    uint32_t id = 0;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::wstring className;  // predefined classes by name: Button, Edit, Static, ListBox, ScrollBar, ComboBox
    std::wstring text;
};

struct DialogTemplate {
    uint32_t style = 0;
    int16_t cx = 0, cy = 0;
    std::wstring caption;
    uint16_t pointSize = 0;
    std::wstring face;
    std::vector<DialogItem> items;

    // The first item with that id, or null.
    const DialogItem* Item(uint32_t id) const;
    // The first item showing that text, or null.
    const DialogItem* ItemWithText(const std::wstring& text) const;
};

// False when the template is missing, not extended, or runs past its resource.
bool ReadDialogTemplate(HMODULE module, int id, DialogTemplate* result);
