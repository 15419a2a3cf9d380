// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>
#include <vector>

#include "files/file_builder.h"
#include "files/file_window.h"

namespace quorvel {
namespace {

// Ranges that straddle the blocks of a small window, stay, skip ahead, outgrow the block and run
// past the end each give exactly the file's bytes there.
TEST(FileWindow, GivesTheFileBytesOfEveryRangeInOrder) {
    test::TempDir dir;
    std::vector<uint8_t> bytes(100);
    std::iota(bytes.begin(), bytes.end(), uint8_t{0});
    test::WriteFile(dir / "f.bin", bytes);
    const ReadOnlyFile file((dir / "f.bin").string());
    ASSERT_TRUE(file.IsOpen());
    FileWindow window(file, file.Size(), 16);
    const struct {
        int64_t pos;
        size_t n;
    } ranges[] = {{0, 4},  {0, 10},  {4, 14}, {12, 3},  {15, 40}, {20, 2},
                  {60, 8}, {66, 16}, {66, 0}, {90, 30}, {99, 1},  {100, 4}};
    for (const auto& r : ranges) {
        SCOPED_TRACE(std::to_string(r.pos) + "+" + std::to_string(r.n));
        const std::span<const uint8_t> got = window.Get(r.pos, r.n);
        const auto end = std::min<size_t>(bytes.size(), static_cast<size_t>(r.pos) + r.n);
        const auto begin = std::min<size_t>(bytes.size(), static_cast<size_t>(r.pos));
        EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.end()),
                  std::vector<uint8_t>(bytes.begin() + long(begin), bytes.begin() + long(end)));
    }
}

// A file cut short while it is read gives what is still there, never bytes from before the cut.
TEST(FileWindow, AFileThatShrankGivesWhatIsLeft) {
    test::TempDir dir;
    test::WriteFile(dir / "f.bin", std::vector<uint8_t>(100, 7));
    const ReadOnlyFile file((dir / "f.bin").string());
    FileWindow window(file, file.Size(), 16);
    EXPECT_EQ(window.Get(0, 8).size(), 8U);
    std::filesystem::resize_file(dir / "f.bin", 50);
    EXPECT_EQ(window.Get(40, 20).size(), 10U);
    EXPECT_TRUE(window.Get(70, 4).empty());
}

}  // namespace
}  // namespace quorvel
