// A failed system call in the tool's words: the system's own text, and the
// failures to write a file that a user meets most (a full disk, a folder that may
// not be written) named plainly.
#pragma once

#include <string>

// The system's text for an error code, without the trailing line break.
std::string SystemMessage(unsigned long code);
// "cannot write NAME: REASON", in the tool's own words for a full disk and for
// a folder that may not be written.
std::string WriteFailure(const std::string& shownName, unsigned long code);
// Why a child failed to write a file (fullPath, shown as shownName): a full disk
// when the disk that holds it has (next to) no space left, otherwise what the
// caller says, "ffmpeg could not write ...".
std::string ChildWriteFailure(const std::wstring& fullPath, const std::string& shownName,
                              const std::string& otherwise);
