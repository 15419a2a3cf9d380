// SPDX-License-Identifier: GPL-3.0-or-later
#include "processing/statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace quorvel {
namespace {

// Checks the statistics behind the calibration: Student's t, mean and spread of a sample, and the
// padded number fields made from them. The t values enter the confidence intervals, and these
// enter the texts, so a change in StudentT also shows in the later tests.
TEST(StudentT, TableAndCurve) {
    EXPECT_EQ(StudentT(0), 0.0);
    EXPECT_EQ(StudentT(1), 12.706);
    EXPECT_EQ(StudentT(2), 4.303);
    EXPECT_EQ(StudentT(3), 3.182);
    EXPECT_NEAR(StudentT(4), 2.776, 0.01);  // close to the exact two-sided value
    EXPECT_NEAR(StudentT(44), std::exp(2.378 / 44) + 0.96, 1e-15);
    EXPECT_NEAR(StudentT(1000), 1.962, 0.001);
    EXPECT_TRUE(std::isnan(StudentT(-1)));
}

// For these values sd = sqrt(0.02 / 2) = 0.1 and the variation is 10 %. The interval uses t(2) =
// 4.303 and the standard error sqrt(0.02 / 6).
TEST(SampleStatistics, Definitions) {
    const std::vector<double> v = {1.0, 1.1, 0.9};
    const SampleStats s = SampleStatistics(v);
    EXPECT_EQ(s.n, 3);
    EXPECT_NEAR(s.mean, 1.0, 1e-15);
    EXPECT_NEAR(s.ss, 0.02, 1e-15);
    EXPECT_NEAR(s.sd, 0.1, 1e-15);
    EXPECT_NEAR(s.ci, 4.303 * std::sqrt(0.02 / 6), 1e-15);
    EXPECT_NEAR(s.cv, 10.0, 1e-12);
    const SampleStats one = SampleStatistics(std::vector<double>{2.5});
    EXPECT_EQ(one.mean, 2.5);
    // One value has a mean but no degree of freedom; the undefined items are NaN, which the fields
    // later show as "-".
    EXPECT_TRUE(std::isnan(one.sd) && std::isnan(one.ci) && std::isnan(one.cv));
}

// The unit follows the mean and is then used for the deviation too. The limits differ from
// FormatHeightAuto: 150 stays in µA here.
TEST(PeakStatisticsFields, UnitsAndCounts) {
    struct Case {
        const char* name;
        std::vector<double> heights;
        const char *mean, *deviation, *variation, *count;
    };
    const Case cases[] = {
        {"microamps",
         {1.0, 1.1, 0.9},
         "1.0000   ± 0.2484   µA\n",
         "0.1000     µA\n",
         "10.0000 %\n",
         "3"},
        {"nanoamps",
         {0.05, 0.06, 0.04},
         "50.0000  ± 24.8434  nA\n",
         "10.0000    nA\n",
         "20.0000 %\n",
         "3"},
        {"milliamps",
         {2000, 2100, 1900},
         "2.0000   ± 0.2484   mA\n",
         "0.1000     mA\n",
         "5.0000 %\n",
         "3"},
        {"one curve", {150.0}, "150.0000 µA\n", "-", "-\n", "1"},
        {"one small curve", {0.05}, "50.0000  nA\n", "-", "-\n", "1"},
        // A mean of zero leaves the variation undefined; it is never shown as inf or nan.
        {"zero mean",
         {1.0, -1.0},
         "0.0000   ± 12706.0000 nA\n",
         "1414.2136  nA\n",
         "-      %\n",
         "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StatisticsFields f = PeakStatisticsFields(c.heights);
        EXPECT_EQ(f.mean, c.mean);
        EXPECT_EQ(f.deviation, c.deviation);
        EXPECT_EQ(f.variation, c.variation);
        EXPECT_EQ(f.count, c.count);
    }
}

// The width is a minimum, so -12345.6780 and 1.234e-05 run past 8 characters instead of being cut.
// NaN and infinity become "-", padded to the same width and side as a number.
TEST(NumberFields, PrintfWidths) {
    EXPECT_EQ(FormatFixedField(1.5, 8, 4), "  1.5000");
    EXPECT_EQ(FormatFixedField(1.5, 8, 4, true), "1.5000  ");
    EXPECT_EQ(FormatFixedField(-12345.678, 8, 4), "-12345.6780");
    EXPECT_EQ(FormatGeneralField(0.000012345, 8, 4, true), "1.234e-05");
    EXPECT_EQ(FormatGeneralField(1234567.0, 8, 4, true), "1.235e+06");
    EXPECT_EQ(FormatGeneralField(0.1, 7, 2, true), "0.1    ");
    EXPECT_EQ(FormatFixedField(std::nan(""), 6, 2, true), "-     ");
    EXPECT_EQ(FormatFixedField(INFINITY, 3, 2), "  -");
}

}  // namespace
}  // namespace quorvel
