// Text between the forms the tool meets: UTF-16 from the Windows command line,
// UTF-8 for messages and child processes, the ANSI code page of the settings block.
#pragma once

#include <string>

std::string Utf8FromWide(const std::wstring& text);
std::wstring WideFromUtf8(const std::string& text);
// False when a character has no exact form in the system's ANSI code page.
bool AnsiFromUtf8(const std::string& text, std::string* ansi);
std::string Utf8FromAnsi(const char* text);
// Recodes the zero-terminated text of a fixed field in place, from one code page
// to another. False, and the field as it was, when a character has no exact form
// in `to` or the text would not fit the field with its terminator.
bool RecodeField(unsigned from, unsigned to, char* field, size_t size);
// For comparing Windows file names, which ignore case.
std::wstring LowerCase(std::wstring text);
// The no-break space, which a caption line holding nothing else shows as blank.
constexpr wchar_t kCaptionNoBreakSpace = 0x00A0;
// Nothing but white space and no-break spaces: a line that shows nothing.
bool IsBlank(const std::wstring& text);
