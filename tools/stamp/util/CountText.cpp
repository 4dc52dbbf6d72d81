#include "tools/stamp/util/CountText.h"

std::string CountOf(uint32_t count, const char* thing) {
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}
