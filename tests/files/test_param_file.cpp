// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "files/file_builder.h"
#include "files/param_file.h"

namespace quorvel {
namespace {

// Compares the saved file with bytes assembled independently, then reads it back, so an error made
// alike in writing and reading would still show. The layout is a 16-bit marker and 62 32-bit
// values: 2 + 62 * 4 = 250 bytes.
TEST(ParamFile, SavedFileHoldsTheMarkerAndSlotsZeroToSixtyOne) {
    test::TempDir dir;
    CurveParams saved{};
    // Signs alternate and sizes grow: slot 0 holds 1000, slot 1 holds -2000 and slot 61 holds
    // -62000. A swapped slot, a lost sign or a value cut to 16 bits therefore changes the result.
    for (int s = 0; s < kSlotCount; ++s) saved[size_t(s)] = (s + 1) * (s % 2 ? -1 : 1) * 1000;
    const std::string path = (dir / "p.cfg").string();
    ASSERT_EQ(SaveParamFile(path, 2016, saved), ParamFileStatus::Ok);

    test::Bytes expected;
    expected.I16(2016);
    for (int s = 0; s < 62; ++s) expected.I32(saved[size_t(s)]);
    EXPECT_EQ(test::ReadFile(path), expected.data);

    CurveParams read{};
    // Nonzero values, so that a reader clearing the whole set before filling it would be noticed.
    read[62] = 62;
    read[63] = 63;
    int16_t marker = 0;
    ASSERT_EQ(ReadParamFile(path, marker, read), ParamFileStatus::Ok);
    EXPECT_EQ(marker, 2016);
    for (int s = 0; s < 62; ++s) EXPECT_EQ(read[size_t(s)], saved[size_t(s)]) << s;
    EXPECT_EQ(read[62], 62);  // never in the file
    EXPECT_EQ(read[63], 63);
}

TEST(ParamFile, ShortOrMissingFilesLeaveTheSetAsItWas) {
    test::TempDir dir;
    test::Bytes longer;
    longer.I16(7);
    for (int s = 0; s < 62; ++s) longer.I32(s);
    longer.I32(99);  // beyond the 250 bytes: ignored
    test::WriteFile(dir / "long.cfg", longer.data);
    // 249 bytes is one short of a complete file, the closest a short file can come to being
    // accepted.
    test::WriteFile(dir / "short.cfg",
                    std::vector<uint8_t>(longer.data.begin(), longer.data.begin() + 249));
    struct Case {
        const char* file;
        ParamFileStatus status;
        int16_t marker;
        int32_t slot61;
    } cases[] = {
        {"long.cfg", ParamFileStatus::Ok, 7, 61},
        {"short.cfg", ParamFileStatus::TooShort, -1, -1},
        {"missing.cfg", ParamFileStatus::CannotOpen, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CurveParams set;
        // With -1 everywhere, a partly applied short file shows in slot 61, and a 99 taken from
        // the long file's extra value would show in slot 62.
        set.fill(-1);
        int16_t marker = -1;
        EXPECT_EQ(ReadParamFile((dir / c.file).string(), marker, set), c.status);
        EXPECT_EQ(marker, c.marker);
        EXPECT_EQ(set[61], c.slot61);
        EXPECT_EQ(set[62], -1);
    }
    CurveParams set{};
    EXPECT_EQ(SaveParamFile((dir / "no" / "p.cfg").string(), 1, set),
              ParamFileStatus::CannotCreate);
}

// Only a complete ".cfg" ending counts, dot included: "cfg" has no dot and becomes "cfg.cfg",
// while "a.cfgx" merely contains it. An empty name still gets the extension, and an existing
// ending keeps its case.
TEST(ParamFile, CfgIsAddedUnlessTheNameEndsWithItInAnyCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"Param.CFG", "Param.CFG"}, {"param", "param.cfg"}, {"a.cfg", "a.cfg"},
        {"a.cfgx", "a.cfgx.cfg"},   {"cfg", "cfg.cfg"},     {"", ".cfg"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(WithCfgExtension(in), out) << in;
}

}  // namespace
}  // namespace quorvel
