// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/parameter_texts.h"
#include "core/text_codec.h"
#include "processing/statistics.h"
#include "reports/report_blocks.h"

namespace quorvel {

namespace {

// Draws the calibration part of a report page: a graph in the left half and a column of
// coefficient text in the right half, in units of 0.1 mm with y growing downwards. Both drawing
// functions only read a Calibration whose results are already computed, and draw nothing when they
// are not or when n is below 2. The graph reduces the rows to the used points, takes axis ranges
// and current unit from them, then maps points and fitted line through the same two lambdas.
constexpr size_t kCoefficientNameChars = 22;

struct UsedPoint {
    double concentration;
    double height;
};

std::vector<UsedPoint> UsedPoints(const Calibration& cal) {
    std::vector<UsedPoint> points;
    for (const CalibrationRow& row : cal.rows)
        if (row.used != 0) points.push_back({row.concentration, row.height});
    return points;
}

// Names of 22 characters or more become "..." and their last 22 characters.
std::string CoefficientFileName(const std::string& name) {
    const size_t length = Utf8Length(name);
    // Below 22 characters the name stays as it is; from 22 to 25 it gets "..." in front of the
    // whole name, so 24 characters print as 27. From 26 on ShortenTail is called with a limit of
    // 25.
    if (length < kCoefficientNameChars) return name;
    return length > kCoefficientNameChars + 3 ? ShortenTail(name, kCoefficientNameChars + 3)
                                              : "..." + name;
}

// Drops the last digit, so 612 gives 610; the ten axis ticks then fall on whole units, 61 apart.
int FloorTen(int value) {
    return value / 10 * 10;
}

// "%-8.4lg"-like fields that keep '.' whatever the locale.
std::string G(double value, int width, int precision) {
    return FormatGeneralField(value, width, precision, true);
}

}  // namespace

void DrawCalibrationGraph(ReportPainter& painter, const ReportPage& page, const Calibration& cal) {
    if (!cal.results.computed || cal.results.n < 2) return;
    const int L = page.L;
    const int y1 = page.H / 2 + 7 * L / 2;
    const int y2 = 8 * page.H / 10 + 2 * L;
    const int ox = 100 + 3 * L;
    const int oy = y2 - 3 * L;
    const int xLength = FloorTen(page.W / 2 - ox - 100);
    const int yLength = FloorTen(y2 - 3 * L - y1 - 20);

    painter.SetPen(kReportBlue, 1);
    painter.Line({ox, oy}, {ox + xLength, oy});
    painter.Line({ox, oy}, {ox, oy - yLength});
    for (int k = 1; k <= 10; ++k) {
        const int x = ox + k * xLength / 10;
        const int y = oy - k * yLength / 10;
        painter.Line({x, oy}, {x, oy + L / 4});
        painter.Line({ox - L / 4, y}, {ox, y});
    }

    const std::vector<UsedPoint> points = UsedPoints(cal);
    // maxC and minH start at 0, so the height axis begins at 0 or at the lowest negative height.
    // maxH starts at the first point instead, so heights that are all negative keep a negative
    // maximum.
    double maxC = 0.0;
    double minH = 0.0;
    double maxH = points.empty() ? 0.0 : points.front().height;
    for (const UsedPoint& point : points) {
        maxC = std::max(maxC, point.concentration);
        minH = std::min(minH, point.height);
        maxH = std::max(maxH, point.height);
    }
    // The heights are shown in the unit that keeps the largest one readable.
    char prefix = 'u';
    double scale = 1.0;
    // 250 µA becomes 0.25 mA and 0.05 µA becomes 50 nA; a maximum of 0 also ends in nA.
    if (std::fabs(maxH) > 99.9) {
        prefix = 'm';
        scale = 1.0 / 1000.0;
    } else if (std::fabs(maxH) < 0.1) {
        prefix = 'n';
        scale = 1000.0;
    }
    const double low = minH * scale;
    const double high = maxH * scale;

    const int textLeft = 100;
    const int textRight = ox - L / 2;
    TextRow(painter, ox, oy + L / 2, ox + xLength, L, TextAlign::Centre, "Stężenie");
    TextRow(painter, ox, oy + L / 4, ox + xLength, L, TextAlign::Left,
            FormatFixedField(0.0, 6, 4, true));
    TextRow(painter, ox, oy + L / 4, ox + xLength, L, TextAlign::Right,
            FormatFixedField(maxC, 6, 4) + " [" + ConcentrationUnitName(cal.unit) + "] ");
    const int top = oy - yLength;
    TextRow(painter, textLeft, top, textRight, L, TextAlign::Right, FormatFixedField(high, 6, 2));
    // 'u' only marks the µ case: µ takes two bytes in UTF-8 and cannot go through %c.
    TextRow(painter, textLeft, top + L, textRight, L, TextAlign::Right,
            prefix == 'u' ? std::string("[µA]") : ReportPrintf("[%1cA]", prefix));
    TextRow(painter, textLeft, oy - yLength / 2 - L / 2, textRight, L, TextAlign::Right, "ip ");
    TextRow(painter, textLeft, oy - L, textRight, L, TextAlign::Right, FormatFixedField(low, 6, 2));

    // Page position of a concentration and a height in µA; a range of zero width puts every
    // value at the start of its axis rather than dividing by zero.
    auto X = [&](double c) {
        return maxC > 0.0 ? ox + static_cast<int>(std::lround(c / maxC * xLength)) : ox;
    };
    // h comes in µA and is scaled here, because low and high already carry the display unit. With
    // low 0, high 0.25 mA and yLength 600, a height of 100 µA lands 240 units above oy.
    auto Y = [&](double h) {
        const double span = high - low;
        return span > 0.0 ? oy - static_cast<int>(std::lround((h * scale - low) / span * yLength))
                          : oy;
    };
    const CalibrationResults& r = cal.results;
    // A NaN or infinite coefficient has no place on the page and lround gives no usable result for
    // it, so the line is left out while the points are still drawn.
    if (std::isfinite(r.a) && std::isfinite(r.b))
        painter.Line({X(0.0), Y(r.a)}, {X(maxC), Y(r.a + r.b * maxC)});
    painter.SetPen(kReportRed, 3);
    const int radius = L / 5;
    auto circle = [&](double c, double h) {
        const int x = X(c);
        const int y = Y(h);
        painter.Ellipse({x - radius, y - radius, x + radius, y + radius});
    };
    for (const UsedPoint& point : points) circle(point.concentration, point.height);
    if (cal.method == calibration_method::Comparison) circle(0.0, 0.0);
    painter.SetPen(kReportBlue, 1);
}

void DrawCalibrationCoefficients(ReportPainter& painter, const ReportPage& page,
                                 const Calibration& cal, bool fileExists) {
    const CalibrationResults& r = cal.results;
    if (!r.computed || r.n < 2) return;
    const int L = page.L;
    const int x0 = page.W / 2 + L / 2;
    const int right = page.W - page.margin;
    int y = page.H / 2 + 4 * L;
    // y is captured by reference and moves only when a row is written, so without the file name
    // the coefficients move up by L and leave no gap.
    auto next = [&](TextAlign align, const std::string& text) {
        TextRow(painter, x0, y, right, L, align, text);
        y += L;
    };
    next(TextAlign::Centre, "KALIBRACJA");
    next(TextAlign::Left, cal.comment);
    if (!cal.fileName.empty() && fileExists)
        next(TextAlign::Left, "Kalibracja " + CoefficientFileName(cal.fileName));
    const std::string unit = ConcentrationUnitName(cal.unit);
    // Any choice other than kThroughZeroNo prints the Final values, and there a has no ± term.
    if (cal.throughZeroChoice == kThroughZeroNo) {
        next(TextAlign::Left, "a = " + G(r.a, 8, 4) + " ± " + G(r.ciA, 7, 2) + " µA");
        next(TextAlign::Left, "b = " + G(r.b, 8, 4) + " ± " + G(r.ciB, 7, 2) + " µA/" + unit);
        next(TextAlign::Left, "r = " + G(r.r, 8, 5));
    } else {
        next(TextAlign::Left, "a = " + G(r.aFinal, 8, 4) + " µA");
        next(TextAlign::Left,
             "b = " + G(r.bFinal, 8, 4) + " ± " + G(r.ciBFinal, 7, 2) + " µA/" + unit);
        next(TextAlign::Left, "r = " + G(r.rFinal, 8, 5));
    }
    next(TextAlign::Left, "l. punktów" + ReportPrintf(" = %-d  ", r.m));
}

}  // namespace quorvel
