/*
 * Turns a name pattern and recording times into output paths that do not collide. A pattern is
 * expected to pass CheckNamePattern before ExpandNamePattern fills it in, since the expansion
 * reports no errors. NamePieces ties the rest together: it counts how many recordings expand to
 * one name, gives a lone one to FreeName and a group to FreeNameRow, and remembers in lower case
 * what it has handed out. Whether a name is taken comes from the caller's callback, and an empty
 * result means that the suffixes ran out.
 */
#include "tools/stamp/output/OutputNames.h"

#include <cwchar>
#include <map>
#include <set>

#include "tools/stamp/dv/ShotList.h"
#include "tools/stamp/util/Paths.h"
#include "tools/stamp/util/TextConvert.h"

namespace {

// The message in NamePieces spells this limit out as -9999, so change both together.
constexpr unsigned kMaxSuffix = 9999;

// The value of a field letter, or -1 for a letter that is no field.
int FieldValue(wchar_t letter, const SYSTEMTIME& time, int* digits) {
    *digits = 2;
    switch (letter) {
        case L'Y': *digits = 4; return time.wYear;
        case L'y': return time.wYear % 100;
        case L'm': return time.wMonth;
        case L'd': return time.wDay;
        case L'H': return time.wHour;
        case L'M': return time.wMinute;
        case L'S': return time.wSecond;
        default: return -1;
    }
}

}  // namespace

bool CheckNamePattern(const std::wstring& pattern, std::string* error) {
    if (pattern.empty()) {
        *error = "the pattern is empty";
        return false;
    }
    for (size_t i = 0; i < pattern.size(); ++i) {
        const wchar_t c = pattern[i];
        if (c < 32 || std::wcschr(L"\\/:*?\"<>|", c)) {
            *error = "a file name cannot hold the character '" + std::string(1, c < 32 ? '?' : static_cast<char>(c)) +
                     "'";
            return false;
        }
        if (c != L'%') continue;
        int digits = 0;
        const wchar_t letter = i + 1 < pattern.size() ? pattern[i + 1] : L'\0';
        // A zeroed time is enough here: known letters give 0 and unknown ones -1. A % at the very
        // end arrives as L'\0' and is refused too.
        if (letter != L'%' && FieldValue(letter, SYSTEMTIME{}, &digits) < 0) {
            *error = "%" + std::string(letter > 32 && letter < 127 ? 1 : 0, static_cast<char>(letter)) +
                     " is no field; the fields are %Y %y %m %d %H %M %S, and %% is a %";
            return false;
        }
        // Steps over the letter, so that in "%%Y" the second % does not start a field and the
        // pattern means a literal %Y.
        ++i;
    }
    // Windows drops a name's trailing dots and spaces, so that two outputs
    // would meet under one name.
    if (pattern.back() == L'.' || pattern.back() == L' ') {
        *error = "a file name cannot end in a dot or a space";
        return false;
    }
    return true;
}

std::wstring ExpandNamePattern(const std::wstring& pattern, const SYSTEMTIME& time) {
    std::wstring name;
    for (size_t i = 0; i < pattern.size(); ++i) {
        // A lone % at the end is kept as it is, which also keeps the read of the next character in
        // range.
        if (pattern[i] != L'%' || i + 1 >= pattern.size()) {
            name += pattern[i];
            continue;
        }
        const wchar_t letter = pattern[++i];
        int digits = 0;
        const int value = FieldValue(letter, time, &digits);
        // "%%" comes through here and yields a single %.
        if (value < 0) {
            name += letter;
            continue;
        }
        wchar_t text[8];
        // The width is a minimum that pads with zeros: for 2003, %y gives 3 and is written "03".
        swprintf(text, 8, L"%0*d", digits, value);
        name += text;
    }
    return name;
}

std::wstring FreeName(const std::wstring& path, const std::function<bool(const std::wstring&)>& taken) {
    if (!taken(path)) return path;
    const size_t stemEnd = path.size() - ExtensionOf(path).size();
    for (unsigned suffix = 2; suffix <= kMaxSuffix; ++suffix) {
        const std::wstring candidate = path.substr(0, stemEnd) + L"-" + std::to_wstring(suffix) + path.substr(stemEnd);
        if (!taken(candidate)) return candidate;
    }
    return std::wstring();
}

std::vector<std::wstring> FreeNameRow(const std::wstring& path, size_t count,
                                      const std::function<bool(const std::wstring&)>& taken) {
    const size_t stemEnd = path.size() - ExtensionOf(path).size();
    std::vector<std::wstring> row;
    size_t first = 1;
    // The limit on count is tested before the subtraction, which would wrap around for a larger
    // unsigned count.
    while (count > 0 && count <= kMaxSuffix && first <= kMaxSuffix - count + 1) {
        const size_t last = first + count - 1;
        const int width = static_cast<int>(std::to_string(last).size());
        row.clear();
        for (size_t number = first; number <= last; ++number) {
            wchar_t suffix[16];
            swprintf(suffix, 16, L"-%0*u", width, static_cast<unsigned>(number));
            const std::wstring candidate = path.substr(0, stemEnd) + suffix + path.substr(stemEnd);
            if (taken(candidate)) break;
            row.push_back(candidate);
        }
        // A short row stopped at a taken name, so the search resumes just past it. With count 3
        // and only a-2 taken, the row holds a-1 alone, first becomes 3 and the result is a-3, a-4,
        // a-5.
        if (row.size() == count) return row;
        // No row that holds the taken number is free either.
        first += row.size() + 1;
    }
    return std::vector<std::wstring>();
}

std::wstring OutputInFolder(const std::wstring& folder, const std::wstring& input, const std::wstring& extension,
                            bool onLinux) {
    return JoinPath(folder, StemOf(input) + extension, onLinux);
}

std::wstring ShotName(const std::wstring& path, size_t number) {
    const size_t dot = path.size() - ExtensionOf(path).size();
    wchar_t suffix[16];
    // Three digits are a minimum: recording 1000 becomes -1000.
    swprintf(suffix, 16, L"-%03u", static_cast<unsigned>(number));
    return path.substr(0, dot) + suffix + path.substr(dot);
}

bool NamePieces(const PieceNaming& naming, const std::vector<Shot>& shots, std::vector<PieceName>* names,
                std::string* error) {
    const std::wstring folder = FolderOf(naming.outputPath);
    const std::wstring extension = ExtensionOf(naming.outputPath);
    // Without a separator find_last_of gives npos, and adding 1 wraps it to 0, so the shown folder
    // is empty.
    const std::string shownFolder = naming.shownOutput.substr(0, naming.shownOutput.find_last_of("\\/") + 1);
    std::set<std::wstring> named;  // in lower case
    const auto isTaken = [&naming, &named](const std::wstring& path) {
        return named.count(LowerCase(path)) > 0 || naming.taken(path);
    };
    // Recordings that the pattern gives one name share a row of suffixes, which
    // is handed out in tape order when the group's first piece is named.
    struct Group {
        size_t pieces = 0;
        std::vector<std::wstring> row;
        size_t next = 0;
    };
    std::map<std::wstring, Group> groups;  // by the name in lower case
    const auto patternName = [&](const Shot& shot) {
        return folder + L"\\" + ExpandNamePattern(naming.pattern, shot.firstTime) + extension;
    };
    // Counted in a pass of its own, because the first recording of a group must already know
    // whether others share its name: alone it stays 1430, while three become 1430-1, 1430-2 and
    // 1430-3.
    if (!naming.pattern.empty()) {
        for (const Shot& shot : shots) {
            if (shot.dated) ++groups[LowerCase(patternName(shot))].pieces;
        }
    }
    names->clear();
    for (size_t i = 0; i < shots.size(); ++i) {
        const Shot& shot = shots[i];
        PieceName name;
        name.path = naming.splitShots ? ShotName(naming.outputPath, i + 1) : naming.outputPath;
        if (!naming.pattern.empty()) {
            Group* group = shot.dated ? &groups[LowerCase(patternName(shot))] : nullptr;
            if (group && group->pieces > 1) {
                if (group->row.empty()) {
                    group->row = FreeNameRow(patternName(shot), group->pieces, isTaken);
                    // The whole row is reserved at once, so that a piece named between two members
                    // of the group cannot take a later member's name.
                    for (const std::wstring& path : group->row) named.insert(LowerCase(path));
                }
                name.path = group->next < group->row.size() ? group->row[group->next++] : std::wstring();
            } else {
                // Undated pieces are checked as well: if a dated one already took NAME-002, the
                // undated one becomes NAME-002-2.
                name.path = FreeName(group ? patternName(shot) : name.path, isTaken);
            }
            if (name.path.empty()) {
                *error = "every name from " + Utf8FromWide(naming.pattern) + " with a suffix up to -9999 is taken in " +
                         shownFolder;
                return false;
            }
        }
        name.shown = shownFolder + Utf8FromWide(FileNameOf(name.path));
        named.insert(LowerCase(name.path));
        names->push_back(name);
    }
    return true;
}
