// The format list editor (template IDD_FORMAT_EDITOR): adds, changes and removes
// the user's pictures of one list on a copy; OK puts the copy in place and saves
// both lists to the registry, Cancel drops it.
#pragma once

#include <windows.h>

#include "plugin/settings/FormatPictures.h"

// Runs the editor modally, owned by owner. Returns 1 for OK, 2 for Cancel.
INT_PTR RunFormatListEditor(HWND owner, PictureList list);
