// How every output of the tool is named, in one place.
// - One input: the OUTPUT operand or -o OUTPUT as the user typed it; so are a
//   list's OUTPUT, --subtitles FILE and --save-settings FILE.
// - -o FOLDER: each input's stem with the output type's extension, in that
//   folder (OutputInFolder).
// - --split-shots: the recordings of an input as NAME-001.ext, NAME-002.ext, ...
//   in tape order (ShotName).
// - --name PATTERN: a dated recording (or a whole dated input) named from its
//   first date and time (ExpandNamePattern); a name that is taken gets -2, -3, ...
//   (FreeName), and recordings that the pattern names alike share a row of
//   suffixes of one width (FreeNameRow). An undated recording keeps the name
//   it would have without a pattern.
// - While it is written, an output is a temporary beside its final name
//   (TempOutput), renamed when it is whole.
// Whether a name may be written is decided by COutputRules; the plan calls
// both, before any work for the output.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

struct Shot;

// False with a message for an empty pattern, an unknown %-field and characters
// that a file name cannot hold.
bool CheckNamePattern(const std::wstring& pattern, std::string* error);
// The pattern with %Y %y %m %d %H %M %S filled in from the time, %% as %.
std::wstring ExpandNamePattern(const std::wstring& pattern, const SYSTEMTIME& time);

// path itself or, when taken says it is, path with -2, -3, ... before its
// extension: the first name that is free. Empty when none of them is.
std::wstring FreeName(const std::wstring& path, const std::function<bool(const std::wstring&)>& taken);

// The names of `count` outputs that would all be path, in tape order: path with
// -N before its extension, N running over `count` numbers in a row, all written
// as wide as the last (a-08, a-09, a-10), so that a listing by name keeps them
// in that order; the first such row of which taken says none is taken. Empty
// when there is none up to the largest suffix.
std::vector<std::wstring> FreeNameRow(const std::wstring& path, size_t count,
                                      const std::function<bool(const std::wstring&)>& taken);

// The output of one input of -o FOLDER: its stem with extension (the output
// type's, dot included), as shown to the user.
std::wstring OutputInFolder(const std::wstring& folder, const std::wstring& input, const std::wstring& extension,
                            bool onLinux);

// NAME.mp4 -> NAME-003.mp4
std::wstring ShotName(const std::wstring& path, size_t number);

// What names the pieces of one input.
struct PieceNaming {
    std::wstring outputPath;  // the whole input's output, a full path
    std::string shownOutput;  // the same as the user typed it
    bool splitShots = false;  // a piece for each recording
    std::wstring pattern;     // --name; empty without one
    // Whether a name is another output's or a file the rules keep.
    std::function<bool(const std::wstring&)> taken;
};

struct PieceName {
    std::wstring path;  // full path
    std::string shown;  // in the folder as the user typed it
};

// The names of the pieces, one for each of shots (the input's recordings, or
// a single one for the whole input), in tape order. False with the message
// when the pattern's names and all their suffixes are taken.
bool NamePieces(const PieceNaming& naming, const std::vector<Shot>& shots, std::vector<PieceName>* names,
                std::string* error);
