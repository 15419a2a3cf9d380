// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/large_block.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace quorvel {

std::shared_ptr<void> AllocateLargeBlock(size_t bytes) {
    if (bytes == 0 || bytes % kLargeBlockAlign != 0) return nullptr;
    // The mapping is made one step larger and trimmed to the aligned part, since only aligned
    // 2 MiB ranges can be given large pages.
    const size_t mapped = bytes + kLargeBlockAlign;
    void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kLargeBlockAlign - 1) & ~(uintptr_t{kLargeBlockAlign} - 1);
    const size_t head = aligned - start;
    if (head > 0) ::munmap(raw, head);
    if (mapped - head > bytes)
        ::munmap(reinterpret_cast<void*>(aligned + bytes), mapped - head - bytes);
    void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    (void)::madvise(block, bytes, MADV_HUGEPAGE);  // only advice: small pages serve as well
#endif
    try {
        return std::shared_ptr<void>(block, [bytes](void* p) { ::munmap(p, bytes); });
    } catch (...) {
        ::munmap(block, bytes);
        throw;
    }
}

void ReleaseBlockPages(void* begin, size_t bytes) {
    static const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    if (page == 0 || (page & (page - 1)) != 0) return;
    const auto start = reinterpret_cast<uintptr_t>(begin);
    const uintptr_t first = (start + page - 1) & ~(page - 1);
    const uintptr_t end = (start + bytes) & ~(page - 1);
    if (end > first) (void)::madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

}  // namespace quorvel
