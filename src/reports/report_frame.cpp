// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "reports/report_blocks.h"

namespace quorvel {

ReportPage ReportPage::FromMillimetres(double widthMm, double heightMm) {
    ReportPage page;
    page.W = static_cast<int>(std::floor(widthMm * 10.0));
    page.H = static_cast<int>(std::floor(heightMm * 10.0));
    page.L = page.H / 60;
    return page;
}

std::string ReportPrintf(const char* format, ...) {
    // Whole numbers and texts only: the desktop's locale may change the decimal point of the C
    // library, so fractions go through FormatFixedField and FormatGeneralField.
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

void TextRow(ReportPainter& painter, int left, int top, int right, int L, TextAlign align,
             const std::string& text) {
    painter.Text({left, top, right, top + L}, align, text, kReportTextHeight);
}

void DrawReportFrame(ReportPainter& painter, const ReportPage& page, int p, int n,
                     const ReportClock& clock) {
    const int m = page.margin;
    painter.SetPen(kReportBlue, 1);
    painter.Rectangle({m, m, page.W - m, page.H - m});
    // The header band runs from 4 mm to 14 mm below the top edge.
    const ReportRect band{m, 40, page.W - m, 140};
    painter.Text(band, TextAlign::Left, "Quorvel 1.1", kReportTextHeight);
    painter.Text(band, TextAlign::Centre, "   ", kReportTextHeight);
    const std::string stamp =
        "Raport z dn. " + ReportPrintf("%2d/%02d/%4d ", clock.day, clock.month, clock.year) +
        "godz." + ReportPrintf("%02d:%02d:%02d", clock.hour, clock.minute, clock.second);
    painter.Text(band, TextAlign::Right, stamp, kReportTextHeight);
    painter.Text({m, page.H - 58, page.W - m, page.H - 58 + page.L}, TextAlign::Centre,
                 "Strona" + ReportPrintf(" %1d/%-2d", p, n), kReportTextHeight);
}

}  // namespace quorvel
