// Registry calls over one in-memory key. Queries behave as the system's: the
// stored bytes exactly as written (a string need not end in a zero), the stored
// size back in *size, and ERROR_MORE_DATA when the buffer is too small.
#include "fuzz/posix/PosixRegistry.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct StoredValue {
    DWORD type;
    std::vector<BYTE> bytes;
};

// One map for the whole process, built on first use. Its values outlast any key handle and stay
// until they are deleted or ClearRegistryValues runs.
std::map<std::string, StoredValue>& Values() {
    static std::map<std::string, StoredValue> values;
    return values;
}

// A fixed token that is not null. The calls here ignore the handle they are given, so it is not
// looked up or dereferenced.
HKEY TheKey() { return reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x4B524F4E)); }

}  // namespace

void ClearRegistryValues() { Values().clear(); }

// Copies the bytes and replaces any earlier value of that name, type included.
void SetRegistryValue(const char* name, DWORD type, const void* data, DWORD size) {
    const BYTE* bytes = static_cast<const BYTE*>(data);
    Values()[name] = StoredValue{type, std::vector<BYTE>(bytes, bytes + size)};
}

LSTATUS RegOpenKeyExA(HKEY, const char*, DWORD, REGSAM, HKEY* key) {
    *key = TheKey();
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExA(HKEY, const char*, DWORD, char*, DWORD, REGSAM, void*, HKEY* key, DWORD*) {
    *key = TheKey();
    return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY) { return ERROR_SUCCESS; }

LSTATUS RegQueryValueExA(HKEY, const char* name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
    const auto found = Values().find(name != nullptr ? name : "");
    if (found == Values().end()) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    const std::vector<BYTE>& bytes = found->second.bytes;
    // Written before the size is checked, so the caller learns the type even when the answer is
    // ERROR_MORE_DATA.
    if (type != nullptr) *type = found->second.type;
    if (size == nullptr) return data == nullptr ? ERROR_SUCCESS : static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
    // *size carries the capacity in and the stored size out, so it must be read before it is
    // overwritten. Five stored bytes and a capacity of 4 set *size to 5 and leave data untouched.
    const DWORD capacity = *size;
    *size = static_cast<DWORD>(bytes.size());
    if (data == nullptr) return ERROR_SUCCESS;
    if (capacity < bytes.size()) return ERROR_MORE_DATA;
    if (!bytes.empty()) memcpy(data, bytes.data(), bytes.size());
    return ERROR_SUCCESS;
}

LSTATUS RegSetValueExA(HKEY, const char* name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    SetRegistryValue(name != nullptr ? name : "", type, data, size);
    return ERROR_SUCCESS;
}

LSTATUS RegDeleteValueA(HKEY, const char* name) {
    // erase returns how many entries it removed, so 0 means the name was not stored.
    return Values().erase(name != nullptr ? name : "") != 0 ? ERROR_SUCCESS : static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
}
