// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/curve.h"

namespace quorvel {

struct PointBlockPages;

// Point columns for the curves of one large file read, carved one after another out of large
// blocks (see large_block.h), so that the new curves' memory costs few page faults. A block is
// returned once all curves in it are gone. A small read, and the tail of a large one that would
// fill only part of a block, gets nothing: its curves take memory of their own.
class PointMemoryPool {
  public:
    // expectedBytes: the bytes of columns the read is expected to need, about the size of the
    // file's point data (three doubles a point on disk as in memory).
    explicit PointMemoryPool(uint64_t expectedBytes) : expected_(expectedBytes) {}

    // Memory for three columns of capacity doubles; no keeper when the curve is to use its own.
    PointMemory Take(size_t capacity);

  private:
    uint64_t expected_;
    uint64_t handedOut_ = 0;
    std::shared_ptr<PointBlockPages> block_;
    uint8_t* base_ = nullptr;
    size_t used_ = 0;
    size_t blockSize_ = 0;
};

}  // namespace quorvel
