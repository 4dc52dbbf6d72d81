// The about box: the plug-in's version, read from the version resource of the
// plug-in file, beside the product picture.
#pragma once

#include <windows.h>

#include <cstddef>

// The ProductVersion of "<plug-in folder>\fl-Kronex.prm" (US English, Unicode
// block), at most 29 characters; empty when there is none.
void ReadProductVersion(char* version, size_t capacity);

// Runs the about box modally, owned by owner; returns when the user presses OK.
void AboutBox(HWND owner);
