/*
 * Joins a count to its noun; zero takes the plural, as in "0 frames".
 */
#include "tools/stamp/util/CountText.h"

std::string CountText(uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string CountOf(uint32_t count, const char* thing) {
    return CountText(count, thing, (std::string(thing) + "s").c_str());
}
