// Points this program's import of one function at a stand-in for as long as
// the object lives: a way to make a system call fail that cannot be made to
// fail under Wine. Code linked into the program calls through the program's
// import table, so the stand-in sees its every call; the system's own DLLs
// keep calling the real function. The import of a loaded DLL can be patched the
// same way, to see what that DLL hands to the system.
#pragma once

#include <windows.h>

class ImportPatch {
public:
    ImportPatch(const char* dll, const char* function, void* standIn);
    ImportPatch(HMODULE module, const char* dll, const char* function, void* standIn);
    ~ImportPatch();
    ImportPatch(const ImportPatch&) = delete;
    ImportPatch& operator=(const ImportPatch&) = delete;

    // The imported function, for the stand-in to pass calls on to; null when
    // the program does not import it by that name.
    void* Original() const { return original_; }

private:
    void** slot_ = nullptr;
    void* original_ = nullptr;
};
