/*
 * Finds the address slot of one imported function by walking a loaded module's PE headers, and
 * swaps in another pointer until destruction. Without a match slot_ and original_ stay null and
 * the destructor does nothing. Patches of the same slot must end in reverse order, since each puts
 * back the value it found.
 */
#include "tests/support/ImportPatch.h"

#include <cstring>

namespace {

// Import slots may lie in read-only pages, so the page is made writable just for the store; if
// that fails, the slot is left alone.
void WriteSlot(void** slot, void* value) {
    DWORD protection = 0;
    if (!VirtualProtect(slot, sizeof(*slot), PAGE_READWRITE, &protection)) return;
    *slot = value;
    VirtualProtect(slot, sizeof(*slot), protection, &protection);
}

}  // namespace

ImportPatch::ImportPatch(const char* dll, const char* function, void* standIn)
    : ImportPatch(GetModuleHandleW(nullptr), dll, function, standIn) {}

ImportPatch::ImportPatch(HMODULE module, const char* dll, const char* function, void* standIn) {
    if (!module) return;
    auto* base = reinterpret_cast<BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    // Offsets in the headers count from the module's load address, so each is added to base.
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress) return;
    for (auto* descriptor = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         descriptor->Name; ++descriptor) {
        // The lookup table keeps the names; the address table beside it is what calls go through.
        if (lstrcmpiA(reinterpret_cast<const char*>(base + descriptor->Name), dll) != 0 ||
            !descriptor->OriginalFirstThunk) {
            continue;
        }
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + descriptor->OriginalFirstThunk);
        auto* addresses = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->FirstThunk);
        // Entry n of one table belongs to entry n of the other, so both pointers advance together,
        // also past skipped entries.
        for (; names->u1.AddressOfData; ++names, ++addresses) {
            // An import by ordinal has no name to point to, so its value must not be followed as
            // an address.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
            slot_ = reinterpret_cast<void**>(&addresses->u1.Function);
            original_ = *slot_;
            WriteSlot(slot_, standIn);
            return;
        }
    }
}

ImportPatch::~ImportPatch() {
    if (slot_) WriteSlot(slot_, original_);
}
