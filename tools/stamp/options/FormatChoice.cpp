/*
 * Checks date and time pictures against the system code page, the slot size and the plug-in's
 * formatter, and finds or adds them in the format lists. Text arrives as UTF-8 but is compared and
 * stored as ANSI. StorePicture checks first, then looks the picture up, and appends and saves only
 * a picture that is new; the lookup also loads the lists, so it must run before any direct access
 * to them.
 */
#include "tools/stamp/options/FormatChoice.h"

#include <windows.h>

#include <cstring>

#include "plugin/caption/DateTimeCaption.h"
#include "plugin/caption/FormatLists.h"
#include "plugin/settings/FormatListStore.h"
#include "plugin/settings/FormatPictures.h"
#include "tools/stamp/util/TextConvert.h"

namespace {

// The registry store reads a picture into a buffer one byte short of a slot.
constexpr size_t kMaxPictureLength = kFormatSize - 2;

void EnsureListsLoaded() {
    static bool loaded = false;
    if (!loaded) LoadFormatLists();
    loaded = true;
}

}  // namespace

bool CheckPicture(PictureList list, const std::string& utf8Picture, std::string* error) {
    std::string picture;
    if (utf8Picture.empty() || !AnsiFromUtf8(utf8Picture, &picture)) {
        *error = "the picture \"" + utf8Picture + "\" is empty or has characters outside the system code page";
        return false;
    }
    if (picture.size() > kMaxPictureLength) {
        *error = "the picture \"" + utf8Picture + "\" is longer than 28 characters";
        return false;
    }
    char text[kFormattedSize];
    if (!FormatWithPicture(list, picture.c_str(), FixedSampleTime(), text)) {
        *error = std::string("the system does not accept \"") + utf8Picture + "\" as a " +
                 (list == PictureList::Date ? "date" : "time") + " picture";
        return false;
    }
    return true;
}

int32_t PictureIndex(PictureList list, const std::string& utf8Picture) {
    EnsureListsLoaded();
    std::string picture;
    if (!AnsiFromUtf8(utf8Picture, &picture)) return -1;
    const PictureListRef pictures = ListOf(list);
    // Starts at 1 because index 0 is what "off" stores; the count includes slot 0, so a count of 3
    // means slots 1 and 2 are searched.
    for (uint32_t slot = 1; slot < *pictures.count && slot < kFormatSlots; ++slot) {
        if (picture == pictures.slots[slot]) return static_cast<int32_t>(slot);
    }
    return -1;
}

bool StorePicture(PictureList list, const std::string& utf8Picture, std::string* error) {
    if (!CheckPicture(list, utf8Picture, error)) return false;
    if (PictureIndex(list, utf8Picture) >= 0) return true;
    const PictureListRef pictures = ListOf(list);
    if (*pictures.count >= kFormatSlots) {
        *error = std::string("the ") + (list == PictureList::Date ? "date" : "time") +
                 " format list already holds five pictures of your own; remove one in the editor's format list "
                 "or pick one of: ";
        for (uint32_t slot = 1; slot < kFormatSlots; ++slot) {
            *error += (slot > 1 ? ", \"" : "\"") + Utf8FromAnsi(pictures.slots[slot]) + "\"";
        }
        return false;
    }
    std::string picture;
    AnsiFromUtf8(utf8Picture, &picture);
    // The count is also the next free slot: at 3 the picture goes into slot 3 and the count
    // becomes 4. CheckPicture has already limited the length, so the copy and its terminator fit.
    std::strcpy(pictures.slots[*pictures.count], picture.c_str());
    ++*pictures.count;
    SaveFormatLists();
    return true;
}
