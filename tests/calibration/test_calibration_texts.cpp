// SPDX-License-Identifier: GPL-3.0-or-later
#include "calibration/calibration_texts.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvel {
namespace {

// Checks the texts and graph data made for display: heights with a fitting unit, shortened file
// names, values, point counts and the line with its residuals. The text functions are called with
// plain values, while the graph tests first run ComputeCalibration on a small calibration and then
// pass it on.
TEST(CalibrationTexts, HeightChangesUnitAtItsLimits) {
    struct Case {
        double microamps;
        const char* shown;
    };
    // The magnitude decides: below 0.1 the height is shown in nA, above 99.9 in mA, and both
    // limits themselves stay in µA. Zero therefore appears in nA.
    const Case cases[] = {
        {0.05, " 50.0000 nA"},   {150.0, "  0.1500 mA"},  {1.5, "  1.5000 µA"},
        {99.9, " 99.9000 µA"},   {99.91, "  0.0999 mA"},  {0.1, "  0.1000 µA"},
        {0.0999, " 99.9000 nA"}, {-150.0, " -0.1500 mA"}, {-0.02, "-20.0000 nA"},
        {0.0, "  0.0000 nA"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatHeightAuto(c.microamps), c.shown) << c.microamps;
}

// Up to 24 characters are shown whole. A longer name becomes "..." and its last 21 characters,
// again 24 in all, and a space follows in each case.
TEST(CalibrationTexts, LongFileNamesKeepTheirEnd) {
    struct Case {
        const char* name;
        const char* shown;
    };
    const Case cases[] = {
        {"", " "},
        {"krotki.volt", "krotki.volt "},
        {"abcdefghijklmnopqrstuvwx", "abcdefghijklmnopqrstuvwx "},  // exactly 24
        {"Xabcdefghijklmnopqrstuvwx", "...defghijklmnopqrstuvwx "},
        {"/home/lab/pomiary/2026/olow_kadm_wzorzec3.volt", "...ow_kadm_wzorzec3.volt "},
        // Characters, not bytes, are counted: ł and ó are two bytes each.
        {"/dane/próbka_ołów_ścieki_wzorzec.volt", "...w_ścieki_wzorzec.volt "},
    };
    for (const Case& c : cases) EXPECT_EQ(ShortFileName(c.name), c.shown) << c.name;
}

TEST(CalibrationTexts, ValuesAndPointCount) {
    EXPECT_EQ(FormatCalibrationValue(0.00990099), "  0.0099");
    EXPECT_EQ(FormatCalibrationValue(12.5), " 12.5000");
    EXPECT_EQ(PointCountText(7), "n = 7");
}

TEST(CalibrationTexts, GraphLineSpansTheUsedRowsWithMargins) {
    // The default method does not add the origin, so the three used rows give a count of 3.
    Calibration cal;
    cal.rows[0] = {1, 2.1, 1.0, 0.0};
    cal.rows[3] = {1, 6.0, 3.0, 0.0};
    cal.rows[5] = {1, 3.9, 2.0, 0.0};
    cal.rows[7] = {0, 99.0, 50.0, 0.0};  // not used: neither drawn nor in the range
    ASSERT_EQ(ComputeCalibration(cal), 3);
    const CalibrationGraph g = CalibrationGraphData(cal);
    ASSERT_EQ(g.x.size(), 3u);
    // Points keep the order of their rows and are not sorted by concentration.
    EXPECT_EQ(g.x, (std::vector<double>{1.0, 3.0, 2.0}));
    EXPECT_EQ(g.y, (std::vector<double>{2.1, 6.0, 3.9}));
    // The margin is a tenth of the range on each side: the used concentrations run from 1 to 3, so
    // the line runs from 0.8 to 3.2.
    EXPECT_NEAR(g.lineX0, 0.8, 1e-12);
    EXPECT_NEAR(g.lineX1, 3.2, 1e-12);
    // The intercept line a = 0.1, b = 1.95, even though the final model passes through zero.
    EXPECT_NEAR(g.lineY0, 0.1 + 1.95 * 0.8, 1e-9);
    EXPECT_NEAR(g.lineY1, 0.1 + 1.95 * 3.2, 1e-9);
    ASSERT_EQ(g.residuals.size(), 3u);
    EXPECT_NEAR(g.residuals[0], 2.1 - 2.05, 1e-9);
    EXPECT_NEAR(g.residuals[1], 6.0 - 5.95, 1e-9);
    EXPECT_NEAR(g.residuals[2], 3.9 - 4.0, 1e-9);
}

// The origin takes part in the fit, which gives n = 2 and b = 2, but not in the range drawn. With
// one concentration the range and its margin are 0, and both ends of the line fall on x = 2.
TEST(CalibrationTexts, GraphOfASingleConcentrationHasAPointLine) {
    Calibration cal;
    cal.method = calibration_method::Comparison;
    cal.rows[0] = {1, 4.0, 2.0, 0.0};
    ASSERT_EQ(ComputeCalibration(cal), 2);
    const CalibrationGraph g = CalibrationGraphData(cal);
    EXPECT_EQ(g.lineX0, 2.0);
    EXPECT_EQ(g.lineX1, 2.0);
    EXPECT_NEAR(g.lineY0, 4.0, 1e-12);
    EXPECT_NEAR(g.residuals.at(0), 0.0, 1e-12);
}

}  // namespace
}  // namespace quorvel
