// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "files/file_io.h"

namespace quorvel {

// Reads an open file front to back through one reused buffer, a block at a time, so that a
// large file never needs memory of its size and the bytes at hand stay in the processor's
// cache. The buffer grows only for a range longer than a block.
class FileWindow {
  public:
    static constexpr size_t kBlockBytes = size_t{256} << 10;

    // size: the file's length when opened; nothing past it is read.
    FileWindow(const ReadOnlyFile& file, int64_t size, size_t blockBytes = kBlockBytes);

    // The bytes [pos, pos + n) of the file; fewer when the file ends (or shrank, or failed)
    // before. Valid until the next call. Ranges may go forward or stay, the bytes of a later
    // range that are still buffered are not read again.
    std::span<const uint8_t> Get(int64_t pos, size_t n);

  private:
    const ReadOnlyFile& file_;
    int64_t size_;
    size_t blockBytes_;
    std::unique_ptr<uint8_t[]> buffer_;
    size_t capacity_ = 0;
    int64_t start_ = 0;  // file offset of buffer_[0]
    size_t filled_ = 0;  // bytes of the file in the buffer
};

}  // namespace quorvel
