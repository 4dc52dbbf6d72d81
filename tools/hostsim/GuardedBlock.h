// A block the host simulator hands out, with guard bytes on both sides: a write
// just before or after the block changes them, and Intact tells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class GuardedBlock {
public:
    // What lies between the guards at first: zeros, or whatever the allocator
    // leaves, as a host's allocator hands out memory (and without the cost of
    // touching every page of a large block).
    enum class Contents { kZeroed, kUninitialized };

    GuardedBlock() = default;
    explicit GuardedBlock(size_t size, Contents contents = Contents::kZeroed);

    uint8_t* data() const { return storage_ ? storage_.get() + kGuardBytes : nullptr; }
    size_t size() const { return size_; }
    bool Intact() const;

private:
    static constexpr size_t kGuardBytes = 64;
    static constexpr uint8_t kGuardByte = 0xFD;
    std::unique_ptr<uint8_t[]> storage_;
    size_t size_ = 0;
};
