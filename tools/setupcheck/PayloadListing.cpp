/*
 * Turns the payload listing into entries and reads files whole; a failed open or read shows only
 * as missing bytes.
 */
#include "tools/setupcheck/PayloadListing.h"

#include <cstdlib>
#include <sstream>

std::vector<PayloadSource> ReadPayloadListing(const std::wstring& listing) {
    std::vector<PayloadSource> sources;
    const std::vector<uint8_t> bytes = ReadWholeFile(listing);
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream fields(line);
        PayloadSource source = {};
        std::string stamp, path;
        // Skips blank lines and lines that do not start with a number and a stamp.
        if (!(fields >> source.entry >> stamp)) continue;
        // Takes the rest of the line, so a path may contain spaces.
        std::getline(fields >> std::ws, path);
        source.dosDateTime = static_cast<uint32_t>(std::strtoul(stamp.c_str(), nullptr, 16));
        // The build's paths are ASCII.
        source.path.assign(path.begin(), path.end());
        sources.push_back(source);
    }
    return sources;
}

std::vector<uint8_t> ReadWholeFile(const std::wstring& path) {
    std::vector<uint8_t> bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    std::vector<uint8_t> chunk(65536);
    DWORD read = 0;
    // Ends at the end of the file and on a read error alike, which leaves the bytes read so far.
    while (ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &read, nullptr) && read > 0) {
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + read);
    }
    CloseHandle(file);
    return bytes;
}
