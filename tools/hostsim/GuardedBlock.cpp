/*
 * Surrounds a block with two runs of a fixed guard byte and later checks that both runs still hold
 * it.
 */
#include "tools/hostsim/GuardedBlock.h"

#include <cstring>

GuardedBlock::GuardedBlock(size_t size, Contents contents)
    : storage_(new uint8_t[size + 2 * kGuardBytes]), size_(size) {
    std::memset(storage_.get(), kGuardByte, kGuardBytes);
    if (contents == Contents::kZeroed) std::memset(storage_.get() + kGuardBytes, 0, size);
    std::memset(storage_.get() + kGuardBytes + size, kGuardByte, kGuardBytes);
}

bool GuardedBlock::Intact() const {
    // A default-constructed or moved-from block has no storage and counts as intact.
    if (!storage_) return true;
    for (size_t i = 0; i < kGuardBytes; ++i) {
        if (storage_[i] != kGuardByte || storage_[kGuardBytes + size_ + i] != kGuardByte) return false;
    }
    return true;
}
