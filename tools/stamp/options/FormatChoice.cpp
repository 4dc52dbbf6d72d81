#include "tools/stamp/options/FormatChoice.h"

#include <windows.h>

#include <cstring>

#include "plugin/caption/DateTimeCaption.h"
#include "plugin/caption/FormatLists.h"
#include "plugin/settings/FormatListStore.h"
#include "tools/stamp/util/TextConvert.h"

namespace {

// The registry store reads a picture into a buffer one byte short of a slot.
constexpr size_t kMaxPictureLength = kFormatSize - 2;

struct ListView {
    char (*slots)[kFormatSize];
    uint32_t* count;
};

ListView ListOf(PictureKind kind) {
    if (kind == PictureKind::kDate) return {dateFormats, &dateFormatCount};
    return {timeFormats, &timeFormatCount};
}

void EnsureListsLoaded() {
    static bool loaded = false;
    if (!loaded) LoadFormatLists();
    loaded = true;
}

}  // namespace

bool CheckPicture(PictureKind kind, const std::string& utf8Picture, std::string* error) {
    std::string picture;
    if (utf8Picture.empty() || !AnsiFromUtf8(utf8Picture, &picture)) {
        *error = "the picture \"" + utf8Picture + "\" is empty or has characters outside the system code page";
        return false;
    }
    if (picture.size() > kMaxPictureLength) {
        *error = "the picture \"" + utf8Picture + "\" is longer than 28 characters";
        return false;
    }
    SYSTEMTIME sample{};
    sample.wYear = 2002;
    sample.wMonth = 5;
    sample.wDay = 7;
    sample.wHour = 9;
    sample.wMinute = 3;
    sample.wSecond = 7;
    char text[64];
    int written;
    if (kind == PictureKind::kDate) {
        written = GetDateFormatA(LOCALE_USER_DEFAULT, 0, &sample, picture.c_str(), text, sizeof text);
    } else {
        char expanded[kFormatSize + 24];
        ExpandMinuteCount(picture.c_str(), expanded, sizeof expanded, sample);
        written = GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &sample, expanded, text, sizeof text);
    }
    if (written == 0) {
        *error = std::string("the system does not accept \"") + utf8Picture + "\" as a " +
                 (kind == PictureKind::kDate ? "date" : "time") + " picture";
        return false;
    }
    return true;
}

int32_t PictureIndex(PictureKind kind, const std::string& utf8Picture) {
    EnsureListsLoaded();
    std::string picture;
    if (!AnsiFromUtf8(utf8Picture, &picture)) return -1;
    const ListView list = ListOf(kind);
    for (uint32_t slot = 1; slot < *list.count && slot < kFormatSlots; ++slot) {
        if (picture == list.slots[slot]) return static_cast<int32_t>(slot);
    }
    return -1;
}

bool StorePicture(PictureKind kind, const std::string& utf8Picture, std::string* error) {
    if (!CheckPicture(kind, utf8Picture, error)) return false;
    if (PictureIndex(kind, utf8Picture) >= 0) return true;
    const ListView list = ListOf(kind);
    if (*list.count >= kFormatSlots) {
        *error = std::string("the ") + (kind == PictureKind::kDate ? "date" : "time") +
                 " format list already holds five pictures of your own; remove one in the editor's format list "
                 "or pick one of: ";
        for (uint32_t slot = 1; slot < kFormatSlots; ++slot) {
            *error += (slot > 1 ? ", \"" : "\"") + Utf8FromAnsi(list.slots[slot]) + "\"";
        }
        return false;
    }
    std::string picture;
    AnsiFromUtf8(utf8Picture, &picture);
    std::strcpy(list.slots[*list.count], picture.c_str());
    ++*list.count;
    SaveFormatLists();
    return true;
}
