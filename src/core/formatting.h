// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace quorvel {

// Display texts of values, independent of the process locale (always '.' as decimal point).
// Potentials in mV, currents in µA, times in ms; unitCode is the current-unit code 0-10.

// Fixed-point text of a value with the given number of decimals; not-a-number prints as "nan".
std::string FormatFixed(double value, int decimals);

std::string FormatPotentialInt(int32_t mv);    // "%.1f mV"
std::string FormatPotential(double mv);        // "%.1f mV", NaN as 0.0
std::string FormatPotentialNumber(double mv);  // "%.1f", NaN as 0.0
std::string FormatCurrent(double microamps, int unitCode);
std::string FormatCurrentNumber(double microamps, int unitCode);  // always µA
std::string FormatInt(int32_t value);                             // "0" or "%d"
std::string FormatTwoDigits(int32_t value);                       // "%02d"
std::string FormatMilliseconds(double ms);                        // "%d ms", truncated toward zero
std::string FormatTime(double ms);                                // "%.2f"

}  // namespace quorvel
