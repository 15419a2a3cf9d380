// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>

#include "core/formatting.h"

namespace quorvel {
namespace {

TEST(Formatting, CurrentByUnitCode) {
    struct Case {
        int code;
        double value;
        const char* text;
        const char* number;
    };
    // The last three cases are where value ÷ 1000 and value × 0.001 round the printed digit apart.
    const Case cases[] = {
        {0, 1234.6, "1.23 mA", "1235"},
        {1, 1234.6, "1.235 mA", "1235"},
        {2, 1234.56, "1.2346 mA", "1234.6"},
        {3, 1.234567, "1.23 µA", "1.23"},
        {4, 1.234567, "1.235 µA", "1.235"},
        {5, 1.234567, "1.2346 µA", "1.2346"},
        {6, 0.5, "500.00 nA", "0.50000"},
        {7, 1.234567, "1.235 µA", "1.235"},
        {8, 0.0123, "12.30 nA", "0.01230"},
        {9, 0.0123, "12.300 nA", "0.012300"},
        {10, 0.0123, "12.3000 nA", "0.0123000"},
        {11, 1.5, "1.5000 µA", "1.5000"},
        {-1, 1.5, "1.5000 µA", "1.5000"},
        {0, 99975.0, "99.97 mA", "99975"},
        {1, 4.5, "0.004 mA", "4"},
        {2, 0.45, "0.0004 mA", "0.5"},
    };
    // Values are in µA and the code picks the unit and decimals of the text: 0.0123 under code 9
    // is 12.300 nA. The bare number stays in µA, so under the same code it needs three more
    // decimals, 0.012300. Codes -1 and 11 print as µA with four decimals.
    for (const Case& c : cases) {
        EXPECT_EQ(FormatCurrent(c.value, c.code), c.text) << c.code;
        EXPECT_EQ(FormatCurrentNumber(c.value, c.code), c.number) << c.code;
    }
}

TEST(Formatting, PotentialsTimesAndIntegers) {
    EXPECT_EQ(FormatPotentialInt(-800), "-800.0 mV");
    EXPECT_EQ(FormatPotential(12.345), "12.3 mV");
    // A potential that is not a number prints as 0.0, while currents and times show "nan". Code
    // reading these texts back cannot tell such a potential from a real zero.
    EXPECT_EQ(FormatPotential(std::nan("")), "0.0 mV");
    EXPECT_EQ(FormatPotentialNumber(std::nan("")), "0.0");
    EXPECT_EQ(FormatCurrentNumber(std::nan(""), 5), "nan");
    EXPECT_EQ(FormatCurrent(std::nan(""), 6), "nan nA");
    EXPECT_EQ(FormatTime(std::nan("")), "nan");
    EXPECT_EQ(FormatInt(0), "0");
    EXPECT_EQ(FormatInt(-17), "-17");
    EXPECT_EQ(FormatTwoDigits(7), "07");
    // Milliseconds are cut towards zero and not rounded, so 12.9 gives 12 and -12.9 gives -12.
    EXPECT_EQ(FormatMilliseconds(12.9), "12 ms");
    EXPECT_EQ(FormatMilliseconds(-12.9), "-12 ms");
    // A value beyond the int range is held at the largest int, since converting it directly would
    // be undefined.
    EXPECT_EQ(FormatMilliseconds(1e300), "2147483647 ms");
    EXPECT_EQ(FormatTime(1.005e3), "1005.00");
}

}  // namespace
}  // namespace quorvel
