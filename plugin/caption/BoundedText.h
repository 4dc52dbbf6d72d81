// Zero-terminated ANSI text in a buffer whose capacity the caller passes: every
// write is bounded, and what does not fit before the last byte is dropped.
#pragma once

#include <cstddef>

class CBoundedText {
public:
    // Continues the zero-terminated text already in target.
    CBoundedText(char* target, size_t size);
    // Empties target and starts a new text in it.
    static CBoundedText Start(char* target, size_t size);

    void Put(char c);
    void Put(const char* piece);
    bool Empty() const { return length == 0; }

private:
    char* buffer;
    size_t capacity;
    size_t length;
};
