// A small file written whole, under a temporary name until it is complete.
#pragma once

#include <cstddef>
#include <string>

class CProcessLauncher;

// Writes a whole small file through a temporary name registered with the launcher.
bool WriteWholeFile(const std::wstring& path, const std::string& shownName, const void* data, size_t size,
                    std::string* error, CProcessLauncher* launcher);
