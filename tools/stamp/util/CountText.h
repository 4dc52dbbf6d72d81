// A count in words, as messages and summaries give it.
#pragma once

#include <cstdint>
#include <string>

// "1 tape", "12 tapes": one for a count of 1, many otherwise.
std::string CountText(uint64_t count, const char* one, const char* many);
// "1 frame", "2 frames": a thing whose many is its one with an s.
std::string CountOf(uint32_t count, const char* thing);
