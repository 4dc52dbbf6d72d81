// Topics of the help file Kronex.chm that is installed beside the plug-in.
#pragma once

#include <windows.h>

#include <cstddef>

// Builds "<plug-in folder>\Kronex.chm::/<topic>" into path (capacity bytes).
// False when the folder is unknown or the result does not fit.
bool HelpTopicPath(const char* topic, char* path, size_t capacity);

// Opens the topic in the HTML Help viewer, owned by owner. The viewer is bound on
// first use; without it, or without a plug-in folder, nothing happens.
void ShowHelpTopic(HWND owner, const char* topic);
