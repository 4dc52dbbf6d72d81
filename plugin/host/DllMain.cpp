// Module entry of fl-Kronex.prm. The C run-time is set up before this runs and
// torn down after it.
#include <windows.h>

#include "plugin/host/PluginModule.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            PluginAttach(instance);
            break;
        case DLL_PROCESS_DETACH:
            PluginDetach(reserved != nullptr);  // non-null: the process is terminating
            break;
        default:
            break;
    }
    return TRUE;
}
