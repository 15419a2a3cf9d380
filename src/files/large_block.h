// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <memory>

namespace quorvel {

// Alignment and size step of the memory blocks below: one large page of the processor.
inline constexpr size_t kLargeBlockAlign = size_t{2} << 20;

// A block of bytes (a multiple of kLargeBlockAlign) aligned to kLargeBlockAlign and marked for
// large pages, so that filling it costs a page fault per 2 MiB instead of one per 4 KiB; where
// the system gives no large pages the block works the same with small ones. Its memory is
// returned when the last holder lets go. nullptr when no such block can be had.
std::shared_ptr<void> AllocateLargeBlock(size_t bytes);

// Gives the whole pages inside [begin, begin + bytes) of a large block back to the system while
// the rest of the block stays in use; they read as zero if touched again.
void ReleaseBlockPages(void* begin, size_t bytes);

}  // namespace quorvel
