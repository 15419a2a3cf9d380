// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/point_memory_pool.h"

#include "files/large_block.h"

namespace quorvel {

namespace {

// Each curve's columns start on a cache line of their own.
constexpr size_t kPieceAlign = 64;

size_t RoundUp(size_t value, size_t step) {
    return (value + step - 1) / step * step;
}

}  // namespace

PointMemory PointMemoryPool::Take(size_t capacity) {
    const size_t column = RoundUp(capacity * sizeof(double), kPieceAlign);
    const size_t need = 3 * column;
    if (capacity == 0) return {};
    if (!block_ || blockSize_ - used_ < need) {
        // A new block only when the curves still to come fill most of it.
        const uint64_t ahead = expected_ > handedOut_ ? expected_ - handedOut_ : 0;
        const size_t size = RoundUp(need, kLargeBlockAlign);
        if (ahead < size) return {};
        block_ = AllocateLargeBlock(size);
        if (!block_) return {};
        blockSize_ = size;
        used_ = 0;
    }
    auto* base = static_cast<uint8_t*>(block_.get()) + used_;
    used_ += need;
    handedOut_ += need;
    return {block_, reinterpret_cast<double*>(base), reinterpret_cast<double*>(base + column),
            reinterpret_cast<double*>(base + 2 * column)};
}

}  // namespace quorvel
