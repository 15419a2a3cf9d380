// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "files/point_memory_pool.h"

namespace quorvel {
namespace {

// Resident pages among the whole pages inside [p, p + bytes).
size_t ResidentPages(const void* p, size_t bytes) {
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t first = (reinterpret_cast<uintptr_t>(p) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(page - 1);
    std::vector<unsigned char> pages((end - first) / page);
    if (::mincore(reinterpret_cast<void*>(first), end - first, pages.data()) != 0) return SIZE_MAX;
    size_t resident = 0;
    for (unsigned char bit : pages) resident += bit & 1U;
    return resident;
}

void Fill(const PointMemory& m, size_t capacity, double value) {
    for (double* column : {m.time, m.potential, m.current})
        for (size_t k = 0; k < capacity; ++k) column[k] = value;
}

// A large read gets separate, aligned pieces of shared blocks; the pages of a curve that goes
// return to the system while its neighbours keep theirs, and a small read or the tail of a
// large one gets no piece at all.
TEST(PointMemoryPool, HandsOutPiecesAndTakesBackThePagesOfCurvesThatGo) {
    constexpr size_t kCapacity = 4010;  // 96 KiB of columns a curve
    PointMemoryPool pool(size_t{6} << 20);
    std::vector<PointMemory> pieces;
    for (int k = 0; k < 30; ++k) pieces.push_back(pool.Take(kCapacity));
    for (size_t k = 0; k < pieces.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_NE(pieces[k].keeper, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pieces[k].time) % 64, 0U);
        EXPECT_GE(pieces[k].potential, pieces[k].time + kCapacity);
        EXPECT_GE(pieces[k].current, pieces[k].potential + kCapacity);
        Fill(pieces[k], kCapacity, double(k));
    }
    // Curves going one after another give their pages back a few at a time.
    const size_t bytes = 3 * kCapacity * sizeof(double);
    const double* gone = pieces[1].time;
    EXPECT_EQ(ResidentPages(gone, 6 * bytes), 6 * bytes / size_t(::sysconf(_SC_PAGESIZE)));
    for (size_t k = 1; k <= 6; ++k) pieces[k] = {};
    EXPECT_EQ(ResidentPages(gone, 6 * bytes), 0U);
    EXPECT_EQ(pieces[0].current[kCapacity - 1], 0.0);  // the neighbours keep their values
    EXPECT_EQ(pieces[7].time[0], 7.0);

    // Past the expected bytes, what is left of the read takes memory of its own.
    PointMemory tail;
    for (int k = 0; k < 40 && (tail = pool.Take(kCapacity)).keeper != nullptr; ++k) {
    }
    EXPECT_EQ(tail.keeper, nullptr);
    EXPECT_EQ(PointMemoryPool(size_t{1} << 20).Take(kCapacity).keeper, nullptr);
}

}  // namespace
}  // namespace quorvel
