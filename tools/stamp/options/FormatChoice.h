// Date and time pictures chosen on the command line. The plug-in takes pictures
// only as indices into the user's format lists (registry values df02..df06 and
// tf02..tf06), so a picture that is not in its list yet is added to it, as the
// editor's format list editor would; the plug-in reads the lists when it loads.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/caption/DateTimeCaption.h"

// Checks the picture the way the plug-in will use it (length, code page, and the
// plug-in's own formatting of its sample time).
bool CheckPicture(PictureList list, const std::string& utf8Picture, std::string* error);
// Makes sure the picture is in its stored list; false when the list is full.
bool StorePicture(PictureList list, const std::string& utf8Picture, std::string* error);
// The index of a stored picture in its list, or -1.
int32_t PictureIndex(PictureList list, const std::string& utf8Picture);
