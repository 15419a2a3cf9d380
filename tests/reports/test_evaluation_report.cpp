// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>

#include "recording_painter.h"
#include "reports/evaluation_report.h"

namespace quorvel {
namespace {

// Draws the automatic evaluation table through a RecordingPainter and counts texts to check how
// rows spread over pages. Rows makes the input, DrawEvaluationReport turns it into recorded text
// calls, and Count compares whole strings, so "krzywa 1" is not also found in "krzywa 10". The
// page capacity is measured through EvaluationReportPageCount first, and the row counts around
// that limit are then drawn.
int Count(const test::RecordingPainter& painter, const std::string& text) {
    return int(std::count_if(painter.texts.begin(), painter.texts.end(),
                             [&](const auto& call) { return call.text == text; }));
}

std::vector<EvaluationRow> Rows(int n) {
    std::vector<EvaluationRow> rows;
    for (int k = 0; k < n; ++k) {
        EvaluationRow row{"krzywa " + std::to_string(k), "Pb", {}};
        // Even indices are detected, so 3 rows give 2 detected and 1 undetected. The potential is
        // set on both kinds, which lets the count of "-400.2" show that undetected rows do not
        // print it.
        row.result.detected = k % 2 == 0;
        row.result.peakPotential = -400.25;
        row.result.height = 1.5;
        rows.push_back(row);
    }
    return rows;
}

TEST(EvaluationReport, RowsRunOverAsManyFramedPagesAsTheyNeed) {
    const ReportPage page = ReportPage::FromMillimetres(287, 200);
    // Probes for the largest row count that still gives one page, so the test does not depend on
    // the row height.
    const int perPage = [&] {
        int n = 1;
        while (EvaluationReportPageCount(page, size_t(n + 1)) == 1) ++n;
        return n;
    }();
    ASSERT_GT(perPage, 10);
    // Zero rows must still give one framed page, and perPage + 1 is the smallest count that needs
    // a second.
    for (const int rows : {0, 3, perPage, perPage + 1}) {
        SCOPED_TRACE(rows);
        test::RecordingPainter painter;
        DrawEvaluationReport(painter, page, Rows(rows), "/lab/tabela.qvsub", {});
        const int pages = rows <= perPage ? 1 : 2;
        EXPECT_EQ(painter.page, pages);
        EXPECT_NE(painter.FindPrefix("Strona 1/" + std::to_string(pages)), nullptr);
        EXPECT_EQ(Count(painter, "Ocena automatyczna"), pages);
        EXPECT_EQ(Count(painter, "Tabela substancji: /lab/tabela.qvsub"), pages);
        EXPECT_EQ(Count(painter, "Krzywa"), pages);  // the column captions on every page
        for (int k = 0; k < rows; ++k)
            EXPECT_EQ(Count(painter, "krzywa " + std::to_string(k)), 1) << k;
        EXPECT_EQ(Count(painter, "-400.2"), (rows + 1) / 2);  // "%.1f" of the detected rows
        EXPECT_EQ(Count(painter, "nie wykryto"), rows / 2);
        // Every row lies inside the frame, above the page number.
        for (const auto& call : painter.texts) {
            if (call.text.rfind("krzywa ", 0) == 0) {
                EXPECT_LT(call.box.top + page.L, page.H - page.margin);
            }
        }
    }
}

}  // namespace
}  // namespace quorvel
