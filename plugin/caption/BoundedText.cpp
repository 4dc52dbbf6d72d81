#include "plugin/caption/BoundedText.h"

#include <cstring>

CBoundedText::CBoundedText(char* target, size_t size)
    : buffer(target), capacity(size), length(size == 0 ? 0 : strnlen(target, size - 1)) {
    // A text that filled the whole buffer without a zero is cut to fit.
    if (capacity != 0) buffer[length] = '\0';
}

CBoundedText CBoundedText::Start(char* target, size_t size) {
    if (size != 0) target[0] = '\0';
    return CBoundedText(target, size);
}

void CBoundedText::Put(char c) {
    if (length + 1 >= capacity) return;
    buffer[length++] = c;
    buffer[length] = '\0';
}

void CBoundedText::Put(const char* piece) {
    while (*piece != '\0' && length + 1 < capacity) Put(*piece++);
}
