// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/file_window.h"

#include <algorithm>
#include <cstring>

namespace quorvel {

// Serves ranges of an open file from one buffer that holds filled_ bytes starting at file offset
// start_. Get clips a range to the size given here, answers from the buffer when the range lies
// wholly inside it, and otherwise refills the buffer. Only a reference to the file is kept, so the
// file must outlive the window.
FileWindow::FileWindow(const ReadOnlyFile& file, int64_t size, size_t blockBytes)
    : file_(file),
      size_(std::max<int64_t>(size, 0)),
      blockBytes_(std::max<size_t>(blockBytes, 1)) {}

std::span<const uint8_t> FileWindow::Get(int64_t pos, size_t n) {
    if (pos < 0 || pos >= size_) return {};
    const auto left = static_cast<uint64_t>(size_ - pos);
    if (n > left) n = static_cast<size_t>(left);
    const int64_t bufferedEnd = start_ + static_cast<int64_t>(filled_);
    if (pos >= start_ && pos + static_cast<int64_t>(n) <= bufferedEnd)
        return {buffer_.get() + (pos - start_), n};

    // Keep what is buffered from pos on, then read on from its end.
    size_t kept = 0;
    // With blocks of 100 bytes and 0-99 buffered, Get(90, 20) keeps 10 bytes, moves them to the
    // front and reads 90 more from offset 100.
    if (pos >= start_ && pos < bufferedEnd) kept = static_cast<size_t>(bufferedEnd - pos);
    const size_t want = static_cast<size_t>(std::min<uint64_t>(std::max(n, blockBytes_), left));
    if (want > capacity_) {
        auto bigger = std::make_unique_for_overwrite<uint8_t[]>(want);
        if (kept > 0) std::memcpy(bigger.get(), buffer_.get() + (pos - start_), kept);
        buffer_ = std::move(bigger);
        capacity_ = want;
    } else if (kept > 0) {
        std::memmove(buffer_.get(), buffer_.get() + (pos - start_), kept);
    }
    start_ = pos;
    filled_ =
        kept + file_.ReadUpTo(pos + static_cast<int64_t>(kept), buffer_.get() + kept, want - kept);
    return {buffer_.get(), std::min(n, filled_)};
}

}  // namespace quorvel
