/*
 * Turns text, file names and picture bytes into strings that can stand inside HTML. Each function
 * works byte by byte on a std::string and keeps no state between calls. A picture is recognised by
 * its leading bytes before it is encoded, so unrecognised data never reaches the Base64 step.
 */
#include "tools/stamp/report/HtmlText.h"

#include <cstdint>
#include <cstring>

namespace {

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(const std::string& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; bytes.size() - i >= 3; i += 3) {
        // The casts matter where char is signed: a byte of 0x80 or more would otherwise extend its
        // sign over the higher bits and index outside the table.
        const uint32_t v = static_cast<uint8_t>(bytes[i]) << 16 | static_cast<uint8_t>(bytes[i + 1]) << 8 |
                           static_cast<uint8_t>(bytes[i + 2]);
        out += kBase64[v >> 18];
        out += kBase64[v >> 12 & 63];
        out += kBase64[v >> 6 & 63];
        out += kBase64[v & 63];
    }
    const size_t left = bytes.size() - i;
    if (left > 0) {
        // One or two bytes remain and are padded with zero bits: the single byte 0x4D gives
        // 0x4D0000, whose top two groups are 19 and 16, hence "TQ==".
        uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
        if (left == 2) v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        out += kBase64[v >> 18];
        out += kBase64[v >> 12 & 63];
        out += left == 2 ? kBase64[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

bool StartsWith(const std::string& bytes, const char* magic, size_t size) {
    return bytes.size() >= size && std::memcmp(bytes.data(), magic, size) == 0;
}

}  // namespace

std::string HtmlEscaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        // Compared as unsigned so that UTF-8 bytes from 0x80 up pass unchanged; tabs and line
        // breaks become spaces too.
        default: out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c; break;
        }
    }
    return out;
}

// Takes one name, not a path, since a slash becomes %2F; a UTF-8 letter of two bytes gives two
// escapes.
std::string UrlPathEscaped(const std::string& name) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : name) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '.' || byte == '_' || byte == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

std::string PictureDataUri(const std::string& bytes) {
    const char* type = StartsWith(bytes, "\xFF\xD8\xFF", 3)              ? "image/jpeg"
                       : StartsWith(bytes, "\x89PNG\r\n\x1A\n", 8) ? "image/png"
                                                                       : nullptr;
    if (type == nullptr) return std::string();
    return std::string("data:") + type + ";base64," + Base64(bytes);
}
