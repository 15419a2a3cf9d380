// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <string>

#include "core/curve.h"
#include "core/curve_params.h"
#include "core/parameter_texts.h"
#include "processing/statistics.h"
#include "reports/report_blocks.h"

namespace quorvel {

namespace {

// Decides how many pages a report kind has and which blocks go on them. The standard report is a
// single page with description, parameters and calibration; the other kinds start with the
// parameter block, and the full one continues with pages of the point table. ReportPageCount and
// DrawTablePage must agree on the points per page, since one sets the number of pages and the
// other the point each page starts with.
constexpr int kTableRows = 52;
constexpr int kTableGroups = 3;
constexpr int kPointsPerPage = kTableRows * kTableGroups;  // 156

}  // namespace

int ReportPageCount(int kind, const Curve& curve) {
    if (kind != report_kind::Full) return 1;
    const int n = std::max(0, curve.GetParam(slot::PointCount));
    // One page for the parameters and at least one for the table: 100 points give 2 pages, 300
    // give 3. An exact multiple such as 156 also gives 3, the last with headers only.
    return n / kPointsPerPage + 2;
}

void DrawTablePage(ReportPainter& painter, const ReportPage& page, const Curve& curve,
                   int xAxisMode, int p) {
    const int L = page.L;
    const int m = page.margin;
    TextRow(painter, m, m, page.W - m, L, TextAlign::Centre,
            "Nazwa pliku : " + Utf8Lower(curve.GetFileName()) + std::string(22, ' ') +
                "Nazwa krzywej : " + Utf8Upper(curve.GetName()));
    const int n = curve.GetParam(slot::PointCount);
    const double ep = curve.GetParam(slot::StartPotential);
    const double ek = curve.GetParam(slot::EndPotential);
    // From -100 to 900 mV with 200 points, mode 0 steps by 5 mV and the last point is at 895;
    // other modes divide by 199, so the last point falls on 900.
    const int divisor = xAxisMode == 0 ? n : n - 1;
    const double step = divisor > 0 ? (ek - ep) / divisor : 0.0;
    const int group = (page.W - 210) / 3;
    const int column = (page.W - 210) / 9;
    const int inset = column / 4;
    const int headerTop = m + 2 * L;
    static const char* const kHeaders[3] = {"nr punktu", "E / mV", "i / nA"};
    // The table begins on page 2, so p = 2 starts at point 0 and p = 3 at point 156.
    const int first = (p - 2) * kPointsPerPage;
    // The curve may hold fewer points than its parameter says; reading stops at the smaller
    // number.
    const int last = std::min(n, curve.GetCount());
    // Every group carries its headers, also on a last page without points.
    for (int g = 0; g < kTableGroups; ++g)
        for (int c = 0; c < 3; ++c) {
            const int x = 105 + g * group + c * column;
            TextRow(painter, x, headerTop, x + column, L, TextAlign::Centre, kHeaders[c]);
        }
    for (int k = 0; k < kPointsPerPage && first + k < last; ++k) {
        const int i = first + k;
        // Points fill a group downwards before the next begins: k = 60 is in the second group,
        // ninth row below the headers.
        const int x = 105 + (k / kTableRows) * group;
        const int top = headerTop + (k % kTableRows + 1) * L;
        auto cell = [&](int c, const std::string& text) {
            TextRow(painter, x + c * column, top, x + (c + 1) * column - inset, L, TextAlign::Right,
                    text);
        };
        cell(0, ReportPrintf("%4d.", i));
        cell(1, FormatFixedField(ep + i * step, 5, 2));
        cell(2, FormatFixedField(curve.GetCurrent(i) * 1000.0, 10, 2));
    }
}

void DrawReport(int kind, ReportPainter& painter, const ReportPage& page, const ReportData& data) {
    const Curve& curve = *data.curve;
    const int pages = ReportPageCount(kind, curve);
    const int L = page.L;
    DrawReportFrame(painter, page, 1, pages, data.clock);
    if (kind != report_kind::Standard) {
        // The upper half of the first page stays empty.
        DrawParameterBlock(painter, page, curve, L + 100, page.H / 2);
        for (int p = 2; p <= pages; ++p) {
            painter.NewPage();
            DrawReportFrame(painter, page, p, pages, data.clock);
            DrawTablePage(painter, page, curve, data.xAxisMode, p);
        }
        return;
    }
    DrawDescriptionBlock(painter, page, data);
    if (curve.GetParam(slot::Technique) == technique::LinearSweep)
        DrawParameterBlock(painter, page, curve, page.W / 2 + L / 2, 6 * L);
    else
        DrawParameterBlock(painter, page, curve, page.W / 2, static_cast<int>(6.2 * L));
    // The result is computed on a copy because data is const. This must come before the three
    // calibration blocks, which read the results it leaves in cal.
    Calibration cal = data.calibration;
    const ReportResult result = ComputeReportResult(cal, data);
    DrawCalibrationGraph(painter, page, cal);
    DrawCalibrationCoefficients(painter, page, cal, data.calibrationFileExists);
    DrawDeterminationResult(painter, page, cal, result);
}

}  // namespace quorvel
