// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// Point columns read from a text or CSV file: two columns are potential (mV) and current (µA),
// three are time (ms), potential and current.
struct TextImportResult {
    enum class Status {
        Ok,
        NoPoints,  // nothing but a header and empty lines
        BadLine,   // line `line` is not a pair (or triple) of numbers
        TooLarge,  // more points than a curve can hold
    };
    Status status = Status::Ok;
    int line = 0;  // 1-based line of the fault
    bool hasTime = false;
    std::vector<double> time, potential, current;
    std::string header;  // the header line, when the file has one
};

inline constexpr int kMaxImportedPoints = 1000000;

// Reads the column layout: an optional header line (the first line that is not numbers),
// fields separated by ';', a tab, ',' or runs of spaces (the first data line decides), the
// decimal separator '.' or, unless ',' separates fields, ','. Every data line must have the
// same number of fields as the first, two or three. Empty lines are skipped; a UTF-8 byte order
// mark and CR before LF are accepted.
TextImportResult ParseCurveText(std::string_view text);

}  // namespace quorvel
