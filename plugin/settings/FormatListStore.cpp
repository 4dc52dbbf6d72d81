/*
 * Rebuilds the date and time picture lists in memory from two fixed slots plus the registry, and
 * writes the user's slots back. Both lists share the same routines and differ only in name prefix
 * and second built-in. Load and save derive the value names from the slot index, so the two always
 * agree on them.
 */
#include "plugin/settings/FormatListStore.h"

#include <cstdio>
#include <cstring>

#include "plugin/caption/FormatLists.h"
#include "plugin/settings/RegistryStore.h"

namespace {

// Registry value names of the stored slots ("df02".."df06", "tf02".."tf06").
constexpr int kStoredNameSize = 8;
void StoredName(char prefix, int slot, char (&name)[kStoredNameSize]) {
    std::snprintf(name, sizeof(name), "%cf%02d", prefix, slot);
}

void LoadList(char (&list)[kFormatSlots][kFormatSize], uint32_t& count, const char* builtIn, char prefix) {
    std::memset(list, 0, sizeof(list));
    std::strcpy(list[0], " ");
    std::strcpy(list[1], builtIn);
    count = kFirstUserSlot;
    for (int slot = kFirstUserSlot; slot < kFormatSlots; ++slot) {
        char name[kStoredNameSize];
        StoredName(prefix, slot, name);
        char picture[kFormatSize - 1];
        ReadString(name, picture, sizeof(picture), "");
        // With only df04 stored, its picture lands in slot 2 and the count becomes 3, so the next
        // save writes it as df02.
        if (picture[0] != '\0') std::strcpy(list[count++], picture);
    }
}

void SaveList(const char (&list)[kFormatSlots][kFormatSize], uint32_t count, char prefix) {
    for (uint32_t slot = kFirstUserSlot; slot < count && slot < kFormatSlots; ++slot) {
        char name[kStoredNameSize];
        StoredName(prefix, static_cast<int>(slot), name);
        WriteString(name, list[slot]);
    }
}

}  // namespace

void LoadFormatLists() {
    LoadList(dateFormats, dateFormatCount, "dd.MM.yy", 'd');
    LoadList(timeFormats, timeFormatCount, "HH':'mm':'ss", 't');
}

void SaveFormatLists() {
    // SaveList writes only slots below the count, so without this clearing a removed picture would
    // come back at the next load.
    for (int slot = kFirstUserSlot; slot < kFormatSlots; ++slot) {
        char name[kStoredNameSize];
        StoredName('d', slot, name);
        DeleteValue(name);
        StoredName('t', slot, name);
        DeleteValue(name);
    }
    SaveList(dateFormats, dateFormatCount, 'd');
    SaveList(timeFormats, timeFormatCount, 't');
}
