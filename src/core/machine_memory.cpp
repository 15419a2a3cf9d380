// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/machine_memory.h"

#if defined(_WIN32)
#include <windows.h>
#elif defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

namespace quorvel {

// Asks the operating system for the physical memory, with 0 for a failed query, and derives the
// undo limit from it.
size_t MachineMemoryBytes() {
#if defined(_WIN32)
    MEMORYSTATUSEX status{};
    // Windows requires the size to be set before the call.
    status.dwLength = sizeof(status);
    if (GlobalMemoryStatusEx(&status) == 0) return 0;
    return static_cast<size_t>(status.ullTotalPhys);
#elif defined(_SC_PHYS_PAGES) && defined(_SC_PAGESIZE)
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<size_t>(pages) * static_cast<size_t>(pageSize);
#else
    return 0;
#endif
}

size_t DefaultUndoByteLimit() {
    constexpr size_t kFallbackMemory = size_t{2} << 30;
    const size_t memory = MachineMemoryBytes();
    // With 16 GiB the limit is 4 GiB; with the fallback it is 512 MiB.
    return (memory > 0 ? memory : kFallbackMemory) / 4;
}

}  // namespace quorvel
