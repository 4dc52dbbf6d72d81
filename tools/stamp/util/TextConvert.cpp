#include "tools/stamp/util/TextConvert.h"

#include <windows.h>

#include <cstring>
#include <cwctype>

std::string Utf8FromWide(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    if (size <= 0) return std::string();
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
    return out;
}

std::wstring WideFromUtf8(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0) return std::wstring();
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size);
    return out;
}

namespace {

// The text in code page `to`; false when a character has no exact form there.
// UTF-8 holds every character and takes neither flags nor a default character.
bool EncodeExactly(UINT to, const std::wstring& wide, std::string* out) {
    const DWORD flags = to == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL lossy = FALSE;
    BOOL* reportLoss = to == CP_UTF8 ? nullptr : &lossy;
    const int size = WideCharToMultiByte(to, flags, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                         reportLoss);
    if (size <= 0 || lossy) return false;
    out->assign(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(to, flags, wide.data(), static_cast<int>(wide.size()), &(*out)[0], size, nullptr, reportLoss);
    return !lossy;
}

}  // namespace

bool AnsiFromUtf8(const std::string& text, std::string* ansi) {
    ansi->clear();
    if (text.empty()) return true;
    const std::wstring wide = WideFromUtf8(text);
    return !wide.empty() && EncodeExactly(GetACP(), wide, ansi);
}

std::string Utf8FromAnsi(const char* text) {
    const int size = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (size <= 1) return std::string();
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], size);
    wide.resize(static_cast<size_t>(size - 1));
    return Utf8FromWide(wide);
}

bool RecodeField(unsigned from, unsigned to, char* field, size_t size) {
    const size_t length = strnlen(field, size);
    if (from == to || length == 0) return true;
    std::wstring wide(length, L'\0');
    const int units = MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, field, static_cast<int>(length), &wide[0],
                                          static_cast<int>(length));
    if (units <= 0) return false;
    wide.resize(static_cast<size_t>(units));
    std::string recoded;
    if (!EncodeExactly(to, wide, &recoded) || recoded.size() >= size) return false;
    std::memset(field, 0, size);
    std::memcpy(field, recoded.data(), recoded.size());
    return true;
}

std::wstring LowerCase(std::wstring text) {
    if (!text.empty()) CharLowerBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

bool IsBlank(const std::wstring& text) {
    for (wchar_t c : text) {
        if (!std::iswspace(c) && c != kCaptionNoBreakSpace) return false;
    }
    return true;
}
