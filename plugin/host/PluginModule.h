// The plug-in module's load and unload duties, and the warning on an unknown host.
#pragma once

#include <windows.h>

// Load duties, in order: keep the module handle, read codePage, load the format
// lists. DllMain calls these; tests that link the code directly may too.
void PluginAttach(HMODULE module);
// Unload duty: shuts GDI+ down when the module is unloaded while the process goes
// on; nothing when the process is terminating.
void PluginDetach(bool processTerminating);

// Shows string 18 once per process, the first time it is called.
void ShowHostVersionWarning();
