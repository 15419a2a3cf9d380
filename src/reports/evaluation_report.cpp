// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/evaluation_report.h"

#include <algorithm>

#include "evaluation/evaluation_table.h"
#include "reports/report_blocks.h"

namespace quorvel {

namespace {

// The table starts below the header band and the title rows and ends above the page number.
constexpr int kTableTop = 320;
constexpr int kBottomReserve = 120;
// Relative widths of the nine columns.
constexpr int kColumnWeights[] = {12, 11, 11, 10, 15, 13, 10, 10, 8};

// The final - 1 leaves room for the column headings. With H = 2770, margin = 100 and L = 46 there
// are 2230 units, which hold 48 lines, so 47 data rows. Both max calls keep divisors above zero: L
// here, and the result in the page count.
int RowsPerPage(const ReportPage& page) {
    const int L = std::max(page.L, 1);
    return std::max(1, (page.H - page.margin - kBottomReserve - kTableTop) / L - 1);
}

// Headings and data rows both pass through here, which keeps their columns aligned. The weights
// are shares of their sum, 100, so a width of 1660 gives the first column 199 units, 10 of them a
// gap. Cells beyond the ninth are dropped.
void DrawRow(ReportPainter& painter, const ReportPage& page, int top,
             const std::vector<std::string>& cells) {
    const int left = page.margin + 20;
    const int width = page.W - 2 * page.margin - 40;
    int total = 0;
    for (const int w : kColumnWeights) total += w;
    int x = left;
    for (size_t k = 0; k < cells.size() && k < std::size(kColumnWeights); ++k) {
        const int w = width * kColumnWeights[k] / total;
        TextRow(painter, x, top, x + w - 10, page.L, k < 2 ? TextAlign::Left : TextAlign::Right,
                cells[k]);
        x += w;
    }
}

}  // namespace

// Rounds up: 95 rows at 47 per page need 3 pages. An empty table still gets one page with title
// and headings.
int EvaluationReportPageCount(const ReportPage& page, size_t rowCount) {
    const int per = RowsPerPage(page);
    return std::max(1, int((rowCount + size_t(per) - 1) / size_t(per)));
}

void DrawEvaluationReport(ReportPainter& painter, const ReportPage& page,
                          const std::vector<EvaluationRow>& rows, const std::string& tableFile,
                          const ReportClock& clock) {
    const int n = EvaluationReportPageCount(page, rows.size());
    const int per = RowsPerPage(page);
    for (int p = 1; p <= n; ++p) {
        if (p > 1) painter.NewPage();
        DrawReportFrame(painter, page, p, n, clock);
        painter.SetPen(kReportBlue, 1);
        TextRow(painter, page.margin + 20, 170, page.W - page.margin - 20, page.L,
                TextAlign::Centre, "Ocena automatyczna");
        TextRow(painter, page.margin + 20, 170 + page.L, page.W - page.margin - 20, page.L,
                TextAlign::Left, "Tabela substancji: " + (tableFile.empty() ? "–" : tableFile));
        DrawRow(painter, page, kTableTop, EvaluationColumns());
        const int lineY = kTableTop + page.L;
        painter.Line({page.margin + 20, lineY}, {page.W - page.margin - 20, lineY});
        // Page 1 starts at row 0 and, with 47 rows per page, page 2 at row 47.
        const size_t first = size_t(p - 1) * size_t(per);
        for (size_t k = first; k < rows.size() && k < first + size_t(per); ++k)
            DrawRow(painter, page, lineY + 5 + int(k - first) * page.L, EvaluationCells(rows[k]));
    }
}

}  // namespace quorvel
