// Outputs named by when they were recorded: a name pattern filled in from a
// recording's date and time (--name), and names that clash with nothing.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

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
