// SPDX-License-Identifier: GPL-3.0-or-later
#include "calibration/calibration_texts.h"

#include <algorithm>
#include <cmath>

#include "core/text_codec.h"
#include "processing/statistics.h"

namespace quorvel {

namespace {

// Turns numbers, names and stored results into what the calibration dialogs display. The graph
// function does no fitting: it uses the intercept and slope already held in the results, so its
// line and residuals belong to the current rows only if a calculation followed their last change.
constexpr size_t kShownFileChars = 24;

}  // namespace

std::string FormatHeightAuto(double microamps) {
    const double magnitude = std::fabs(microamps);
    double value = microamps;
    const char* prefix = "µ";
    // 150 µA becomes 0.1500 mA and 0.05 µA becomes 50.0000 nA; zero also falls into the nA branch.
    if (magnitude > 99.9) {
        value = microamps / 1000.0;
        prefix = "m";
    } else if (magnitude < 0.1) {
        value = microamps * 1000.0;
        prefix = "n";
    }
    return FormatFixedField(value, 8, 4) + " " + prefix + "A";
}

std::string FormatCalibrationValue(double value) {
    return FormatFixedField(value, 8, 4);
}

std::string ShortFileName(const std::string& name) {
    return ShortenTail(name, kShownFileChars) + " ";
}

std::string PointCountText(int n) {
    return "n = " + std::to_string(n);
}

CalibrationGraph CalibrationGraphData(const Calibration& cal) {
    CalibrationGraph g;
    const CalibrationResults& r = cal.results;
    for (const CalibrationRow& row : cal.rows) {
        if (row.used == 0) continue;
        g.x.push_back(row.concentration);
        g.y.push_back(row.height);
        g.residuals.push_back(row.height - (r.a + r.b * row.concentration));
    }
    // With no points minmax_element would return end iterators, which must not be dereferenced.
    if (g.x.empty()) return g;
    const auto [lo, hi] = std::minmax_element(g.x.begin(), g.x.end());
    const double range = *hi - *lo;
    // Points from 0 to 10 give a line from -1 to 11; a single point gives a line of no length.
    g.lineX0 = *lo - 0.1 * range;
    g.lineX1 = *hi + 0.1 * range;
    g.lineY0 = r.a + r.b * g.lineX0;
    g.lineY1 = r.a + r.b * g.lineX1;
    return g;
}

}  // namespace quorvel
