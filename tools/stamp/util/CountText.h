// A count in words, as messages and summaries give it.
#pragma once

#include <cstdint>
#include <string>

// "1 frame", "2 frames".
std::string CountOf(uint32_t count, const char* thing);
