// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/point_memory_pool.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "files/large_block.h"

namespace quorvel {

// The pages of a block's curves that went and have not yet been given back. They go back a
// few curves at a time, adjacent ones in one call, so that a few curves kept from a large file
// do not hold the memory of all the others while clearing a whole store stays cheap.
struct PointBlockPages {
    std::shared_ptr<void> memory;
    std::mutex lock;  // curves may go on any thread
    std::vector<std::pair<uint8_t*, size_t>> gone;
    size_t goneBytes = 0;

    void Gone(uint8_t* begin, size_t bytes, bool blockStays) {
        const std::lock_guard<std::mutex> hold(lock);
        if (!blockStays) return;  // the whole block is about to be returned
        try {
            gone.emplace_back(begin, bytes);
        } catch (const std::bad_alloc&) {
            return;  // these pages stay until the block goes
        }
        goneBytes += bytes;
        if (goneBytes < kLargeBlockAlign / 4) return;
        std::sort(gone.begin(), gone.end());
        for (size_t k = 0; k < gone.size();) {
            uint8_t* start = gone[k].first;
            uint8_t* end = start + gone[k].second;
            for (++k; k < gone.size() && gone[k].first == end; ++k) end += gone[k].second;
            ReleaseBlockPages(start, static_cast<size_t>(end - start));
        }
        gone.clear();
        goneBytes = 0;
    }
};

namespace {

// Each curve's columns start on a cache line of their own.
constexpr size_t kPieceAlign = 64;

size_t RoundUp(size_t value, size_t step) {
    return (value + step - 1) / step * step;
}

// One curve's part of a block.
struct Piece {
    std::shared_ptr<PointBlockPages> block;
    uint8_t* begin;
    size_t bytes;
    Piece(std::shared_ptr<PointBlockPages> b, uint8_t* p, size_t n)
        : block(std::move(b)), begin(p), bytes(n) {}
    Piece(const Piece&) = delete;
    Piece& operator=(const Piece&) = delete;
    ~Piece() { block->Gone(begin, bytes, block.use_count() > 1); }
};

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
        std::shared_ptr<void> memory = AllocateLargeBlock(size);
        if (!memory) return {};
        base_ = static_cast<uint8_t*>(memory.get());
        block_ = std::make_shared<PointBlockPages>();
        block_->memory = std::move(memory);
        blockSize_ = size;
        used_ = 0;
    }
    uint8_t* base = base_ + used_;
    used_ += need;
    handedOut_ += need;
    std::shared_ptr<void> piece = std::make_shared<Piece>(block_, base, need);
    return {std::move(piece), reinterpret_cast<double*>(base),
            reinterpret_cast<double*>(base + column), reinterpret_cast<double*>(base + 2 * column)};
}

}  // namespace quorvel
