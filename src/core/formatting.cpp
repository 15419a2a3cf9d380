// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/formatting.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace quorvel {

std::string FormatFixed(double value, int decimals) {
    // A current or time that is not a number stays visible as "nan", as the C formats print it;
    // writing 0 would put a false value into exports.
    if (std::isnan(value)) return "nan";
    char buf[400];
    const auto result =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return "0";
    return std::string(buf, result.ptr);
}

std::string FormatPotentialInt(int32_t mv) {
    return FormatFixed(mv, 1) + " mV";
}

std::string FormatPotential(double mv) {
    return FormatPotentialNumber(mv) + " mV";
}

std::string FormatPotentialNumber(double mv) {
    return FormatFixed(std::isnan(mv) ? 0.0 : mv, 1);
}

namespace {

struct CurrentFormat {
    double scale;
    int decimals;
    const char* unit;
    int numberDecimals;
};

CurrentFormat FormatFor(int unitCode) {
    static constexpr CurrentFormat kFormats[] = {
        {1e-3, 2, " mA", 0}, {1e-3, 3, " mA", 0}, {1e-3, 4, " mA", 1}, {1.0, 2, " µA", 2},
        {1.0, 3, " µA", 3},  {1.0, 4, " µA", 4},  {1e3, 2, " nA", 5},  {1.0, 3, " µA", 3},
        {1e3, 2, " nA", 5},  {1e3, 3, " nA", 6},  {1e3, 4, " nA", 7},
    };
    if (unitCode < 0 || unitCode >= static_cast<int>(std::size(kFormats)))
        return {1.0, 4, " µA", 4};
    return kFormats[unitCode];
}

}  // namespace

std::string FormatCurrent(double microamps, int unitCode) {
    const CurrentFormat f = FormatFor(unitCode);
    // Milliamperes are a division by 1000: multiplying by 0.001 rounds differently and can
    // change the last printed digit (99975 µA must print as 99.97 mA).
    const double value = f.scale < 1.0 ? microamps / 1000.0 : microamps * f.scale;
    return FormatFixed(value, f.decimals) + f.unit;
}

std::string FormatCurrentNumber(double microamps, int unitCode) {
    return FormatFixed(microamps, FormatFor(unitCode).numberDecimals);
}

std::string FormatInt(int32_t value) {
    return value == 0 ? "0" : std::to_string(value);
}

std::string FormatTwoDigits(int32_t value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", static_cast<int>(value));
    return buf;
}

std::string FormatMilliseconds(double ms) {
    double t = std::isnan(ms) ? 0.0 : std::trunc(ms);
    t = std::fmax(std::fmin(t, std::numeric_limits<int32_t>::max()),
                  std::numeric_limits<int32_t>::min());
    return std::to_string(static_cast<int32_t>(t)) + " ms";
}

std::string FormatTime(double ms) {
    return FormatFixed(ms, 2);
}

}  // namespace quorvel
