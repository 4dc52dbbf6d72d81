// Drives the plug-in's settings dialog as a user would: the host's setup call
// runs the modal dialog on the test's thread while a script on a second thread
// finds its windows and sends them what mouse and keyboard would.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "tests/support/PixelImage.h"

class HostSim;

// Calls the setup selector on this thread and runs script on a second thread once
// the dialog captioned "Kronex Settings" is up. The script ends the dialog; one it
// leaves open is cancelled. Returns the setup selector's result.
int32_t RunSettingsDialog(HostSim& host, const std::function<void(HWND dialog)>& script);

// A visible top-level window of this process with that caption; null after a
// few seconds without one.
HWND WaitForWindow(const char* caption);
// Waits until window is gone; false when it stays.
bool WaitUntilClosed(HWND window);
// Returns once the thread of window is back in its message loop, so that what it
// does after a modal window closes has been done.
void WaitForIdle(HWND window);

// The page shown inside the dialog's tab control.
HWND CurrentPage(HWND dialog);
// Puts the mouse pointer at a screen point, as the thread of window sees it:
// pointer events of an earlier move that reach that thread late would put it
// back where it was.
void MoveCursor(HWND window, int x, int y);
// Clicks tab index (0 content, 1 format, 2 position) of the tab control.
void SelectTab(HWND dialog, int index);
// Chooses item index of a drop-down list or list box, as a click in its list does.
void ChooseItem(HWND control, int index);
// Replaces the text of an edit keystroke by keystroke (select all, then type).
void TypeText(HWND edit, const char* text);
// Replaces the whole text at once, as pasting over a selection does.
void PasteText(HWND edit, const char* text);
// Clicks a button and returns once the click has been handled. False when the
// button is disabled, as a user's click would then do nothing.
bool Click(HWND button);
// Clicks without waiting, for controls that open a modal window.
void PostClick(HWND control);

std::string TextOf(HWND control);
std::string ItemText(HWND combo, int index);
bool Checked(HWND button);
bool Enabled(HWND control);

// What the window's client area shows on the screen now.
PixelImage CaptureClient(HWND window);
// Writes the window with its frame, as the screen shows it, to <folder>/<name>.png
// when the environment variable KRONEX_SHOTS names a folder; nothing otherwise.
void SaveShot(HWND window, const char* name);

// Pixels that differ between two images of one size (all of them when the sizes differ).
int DifferingPixels(const PixelImage& a, const PixelImage& b);
