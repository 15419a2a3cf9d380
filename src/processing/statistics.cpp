// SPDX-License-Identifier: GPL-3.0-or-later
#include "processing/statistics.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "core/text_codec.h"

namespace quorvel {

// Sample values become summary statistics here, and those become dialog text. PeakStatisticsFields
// calls SampleStatistics, which takes its t factor from StudentT, then picks one current unit from
// the mean and formats the figures in it. Both number formats share NumberField, which ends in
// PadField. Undefined statistics travel as NaN and turn into "-" only when they are formatted.
double StudentT(int nu) {
    static constexpr double kFirstRows[] = {0.0, 12.706, 4.303, 3.182};
    if (nu < 0) return std::numeric_limits<double>::quiet_NaN();
    if (nu < 4) return kFirstRows[nu];
    return std::exp(2.378 / nu) + 0.96;
}

// The values 1 and 3 give mean 2, ss 2, sd 1.414, ci 12.706 * sqrt(2 / 2) = 12.706 and cv 70.7.
SampleStats SampleStatistics(std::span<const double> values) {
    SampleStats s;
    s.n = static_cast<int>(values.size());
    if (s.n == 0) {
        s.mean = s.sd = s.ci = s.cv = std::numeric_limits<double>::quiet_NaN();
        return s;
    }
    double sum = 0.0;
    for (double v : values) sum += v;
    s.mean = sum / s.n;
    for (double v : values) s.ss += (v - s.mean) * (v - s.mean);
    // One value has no spread to estimate, and n - 1 would be a zero divisor; mean and ss stay
    // valid.
    if (s.n < 2) {
        s.sd = s.ci = s.cv = std::numeric_limits<double>::quiet_NaN();
        return s;
    }
    // As a double, n * (n - 1) cannot overflow the int range.
    const double n = s.n;
    s.sd = std::sqrt(s.ss / (n - 1.0));
    s.ci = StudentT(s.n - 1) * std::sqrt(s.ss / (n * (n - 1.0)));
    // A zero mean makes this non-finite, which prints as "-"; a negative mean gives a negative cv.
    s.cv = s.sd / s.mean * 100.0;
    return s;
}

namespace {

std::string NumberField(double value, int width, int precision, bool leftAlign,
                        std::chars_format format) {
    if (!std::isfinite(value)) return PadField("-", width, leftAlign);
    // The largest double has 309 digits before the point, which leaves room for about 200
    // decimals. A longer result makes to_chars report an error and prints as "-".
    char buf[512];
    const auto result = std::to_chars(buf, buf + sizeof buf, value, format, precision);
    if (result.ec != std::errc()) return PadField("-", width, leftAlign);
    // to_chars writes no terminating zero, so result.ptr marks the end of the text.
    return PadField(std::string(buf, result.ptr), width, leftAlign);
}

// Current prefix for a mean height in µA and the factor that brings the values into it.
struct CurrentPrefix {
    double factor;
    const char* prefix;
};
// A mean of 1500 becomes 1.5 with "m" and 0.05 becomes 50 with "n". Exactly 999.9 or 0.1 stays in
// µ, zero takes "n", and NaN fails both comparisons and takes µ.
CurrentPrefix PrefixFor(double meanMicroamps) {
    const double magnitude = std::fabs(meanMicroamps);
    if (magnitude > 999.9) return {1e-3, "m"};
    if (magnitude < 0.1) return {1e3, "n"};
    return {1.0, "µ"};
}

}  // namespace

std::string PadField(const std::string& text, int width, bool leftAlign) {
    const size_t length = Utf8Length(text);
    // Text that is too long is returned whole, never cut. The width test comes first because a
    // negative width would turn huge in the cast.
    if (width <= 0 || length >= static_cast<size_t>(width)) return text;
    const std::string fill(static_cast<size_t>(width) - length, ' ');
    return leftAlign ? text + fill : fill + text;
}

std::string FormatFixedField(double value, int width, int decimals, bool leftAlign) {
    return NumberField(value, width, decimals, leftAlign, std::chars_format::fixed);
}

std::string FormatGeneralField(double value, int width, int precision, bool leftAlign) {
    // %g treats a precision of 0 as 1; to_chars follows the same rule.
    return NumberField(value, width, precision, leftAlign, std::chars_format::general);
}

StatisticsFields PeakStatisticsFields(std::span<const double> heightsMicroamps) {
    StatisticsFields fields;
    const SampleStats s = SampleStatistics(heightsMicroamps);
    fields.count = std::to_string(s.n);
    if (s.n == 0) {
        fields.mean = "-";
        fields.deviation = "-";
        fields.variation = "-\n";
        return fields;
    }
    // The mean alone picks the unit for all three currents, so they stay comparable: a mean of
    // 0.05 with a deviation of 0.2 prints as 50 and 200 nA.
    const CurrentPrefix unit = PrefixFor(s.mean);
    const std::string ampere = std::string(unit.prefix) + "A\n";
    if (s.n == 1) {
        fields.mean = FormatFixedField(s.mean * unit.factor, 8, 4, true) + " " + ampere;
        fields.deviation = "-";
        fields.variation = "-\n";
        return fields;
    }
    fields.mean = FormatFixedField(s.mean * unit.factor, 8, 4, true) + " ± " +
                  FormatFixedField(s.ci * unit.factor, 8, 4, true) + " " + ampere;
    fields.deviation = FormatFixedField(s.sd * unit.factor, 10, 4, true) + " " + ampere;
    fields.variation = FormatFixedField(s.cv, 6, 4, true) + " %\n";
    return fields;
}

}  // namespace quorvel
