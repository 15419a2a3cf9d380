// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "reports/recording_painter.h"
#include "reports/report_blocks.h"
#include "reports/report_fixtures.h"

namespace quorvel {
namespace {

using test::RecordingPainter;

// Checks the page geometry, the frame and the page sequence of the reports, then the point tables
// of the full report. Most tests build a curve with PulseCurve, draw into a RecordingPainter and
// compare the recorded texts and boxes with positions derived from the ReportPage fields. The
// expected page counts, frames and table contents depend on each other: a table page holds 156
// points in three groups of 52, and the number of points decides how many framed pages follow the
// parameter page.
TEST(ReportPage, GeometryFromThePrintableArea) {
    // Lengths are in tenths of a millimetre and the fraction is cut off: 271.46 mm is 2714.6 units
    // and gives 2714, where rounding would give 2715.
    const ReportPage page = ReportPage::FromMillimetres(203.2, 271.46);
    EXPECT_EQ(page.W, 2032);
    EXPECT_EQ(page.H, 2714);
    EXPECT_EQ(page.L, 45);  // H / 60, truncated
    EXPECT_EQ(page.margin, 100);
}

TEST(ReportFrame, BorderHeaderAndPageNumber) {
    const ReportPage page = test::TestPage();
    RecordingPainter painter;
    // The clock is passed in, which keeps the date and time of the stamp fixed.
    DrawReportFrame(painter, page, 3, 12, test::kTestClock);
    // The size has to be asserted before element 0 is used.
    ASSERT_EQ(painter.rectangles.size(), 1u);
    const auto& border = painter.rectangles[0];
    EXPECT_EQ(border.rect.left, 100);
    EXPECT_EQ(border.rect.top, 100);
    EXPECT_EQ(border.rect.right, page.W - 100);
    EXPECT_EQ(border.rect.bottom, page.H - 100);
    EXPECT_EQ(border.color, kReportBlue);
    EXPECT_EQ(border.width, 1);

    const auto* left = painter.Find("Quorvel 1.1");
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->box.top, 40);  // 4 mm below the top edge
    EXPECT_EQ(left->box.left, 100);
    EXPECT_EQ(left->align, TextAlign::Left);
    // The day is padded with a blank to two places, hence the two spaces after "dn.", while month
    // and time are padded with zeros.
    const auto* stamp = painter.Find("Raport z dn.  5/03/2026 godz.07:08:09");
    ASSERT_NE(stamp, nullptr);
    EXPECT_EQ(stamp->align, TextAlign::Right);
    EXPECT_EQ(stamp->box.right, page.W - 100);
    const auto* footer = painter.Find("Strona 3/12");
    ASSERT_NE(footer, nullptr);
    // 2870 - 58 = 2812 lies below the border's bottom edge at 2770, so the page number stands
    // outside the frame, as the header does at the top.
    EXPECT_EQ(footer->box.top, page.H - 58);
    EXPECT_EQ(footer->align, TextAlign::Centre);
    EXPECT_EQ(footer->height, kReportTextHeight);
}

// Compares the predicted page count with the pages actually drawn, which must agree because the
// footer prints the total. For the full report the expected count is 2 + N / 156 in integer
// division: 155 points give 2, 156 give 3 and 312 give 4.
TEST(ReportKinds, PageCountAndPageNumbers) {
    struct Case {
        int kind;
        int points;
        int pages;
    };
    // The full report has the parameter page and one table page per started 156 points, plus
    // a last page with only its headers when N is an exact multiple of 156.
    const Case cases[] = {{report_kind::CurveAndParameters, 500, 1},
                          {report_kind::Standard, 500, 1},
                          {report_kind::Full, 0, 2},
                          {report_kind::Full, 155, 2},
                          {report_kind::Full, 156, 3},
                          {report_kind::Full, 157, 3},
                          {report_kind::Full, 312, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", " << c.points << " points");
        // For 0 points the fixture passes 1 to the Curve constructor but adds no point and stores
        // a PointCount of 0.
        auto curve = test::PulseCurve(c.points);
        EXPECT_EQ(ReportPageCount(c.kind, *curve), c.pages);
        ReportData data;
        data.curve = curve.get();
        RecordingPainter painter;
        DrawReport(c.kind, painter, test::TestPage(), data);
        EXPECT_EQ(painter.page, c.pages);
        // One rectangle per page: the frame is drawn on each page, and nothing else in these
        // reports uses a rectangle.
        EXPECT_EQ(painter.rectangles.size(), static_cast<size_t>(c.pages));
        // A total below ten is followed by a blank, which keeps the field two characters wide, as
        // in "Strona 2/2 " against "Strona 3/12".
        const std::string last = "Strona " + std::to_string(c.pages) + "/" +
                                 std::to_string(c.pages) + (c.pages < 10 ? " " : "");
        const auto* footer = painter.Find(last);
        ASSERT_NE(footer, nullptr);
        EXPECT_EQ(footer->page, c.pages);
    }
}

TEST(ReportKinds, CurveReportLeavesTheUpperHalfEmpty) {
    const ReportPage page = test::TestPage();
    auto curve = test::PulseCurve();
    ReportData data;
    data.curve = curve.get();
    RecordingPainter painter;
    DrawReport(report_kind::CurveAndParameters, painter, page, data);
    for (const auto& call : painter.texts) {
        // The header at 40 has to be exempted, since it lies above the middle of the page at 1435.
        // The footer is recognised by its own top edge.
        const bool frame = call.box.top == 40 || call.box.top == page.H - 58;
        if (!frame) {
            EXPECT_GE(call.box.top, page.H / 2) << call.text;
        }
    }
    EXPECT_TRUE(painter.ellipses.empty());
}

// Texts of one table page that are point numbers ("%4d."), in drawing order.
std::vector<const RecordingPainter::TextCall*> Numbers(const RecordingPainter& painter, int page) {
    std::vector<const RecordingPainter::TextCall*> out;
    for (const auto* call : painter.OnPage(page))
        if (call->text.size() >= 2 && call->text.back() == '.' && call->align == TextAlign::Right)
            out.push_back(call);
    return out;
}

// Draws exactly one full table page, which also forces the empty page after it. Page 1 holds the
// parameters, so the points are expected on page 2.
TEST(TablePages, PointsContinueFromPageToPage) {
    const ReportPage page = test::TestPage();
    const int L = page.L;
    auto curve = test::PulseCurve(156);
    // The fixture's end potential of -195 would give a step of 705 / 156, about 4.52; here 780 /
    // 156 is exactly 5, so the last point falls on -125.
    curve->SetParam(slot::EndPotential, -120);  // step (Ek - Ep) / N = 5 in potential mode
    ReportData data;
    data.curve = curve.get();
    RecordingPainter painter;
    DrawReport(report_kind::Full, painter, page, data);

    const auto title = painter.Find("Nazwa pliku : /dane/pomiary.volt" + std::string(22, ' ') +
                                    "Nazwa krzywej : PRÓBKA");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->page, 2);
    EXPECT_EQ(title->box.top, page.margin);
    EXPECT_EQ(title->align, TextAlign::Centre);

    const auto numbers = Numbers(painter, 2);
    ASSERT_EQ(numbers.size(), 156u);
    // The column width c is 1790 / 9 = 198 and the group width g is 1790 / 3 = 596. They are
    // truncated separately, so g is not 3 * c (594) and group positions have to use g.
    const int c = (page.W - 210) / 9;
    const int g = (page.W - 210) / 3;
    struct Cell {
        int index;
        int group;
        int row;
    };
    // Rows below the headers (third row); 52 to a column group.
    for (const Cell cell : {Cell{0, 0, 0}, Cell{51, 0, 51}, Cell{52, 1, 0}, Cell{155, 2, 51}}) {
        SCOPED_TRACE(cell.index);
        const auto* number = numbers[static_cast<size_t>(cell.index)];
        EXPECT_EQ(number->text, ReportPrintf("%4d.", cell.index));
        EXPECT_EQ(number->box.top, page.margin + (3 + cell.row) * L);
        EXPECT_EQ(number->box.left, 105 + cell.group * g);
        // The number leaves a quarter of its column free on the right: 198 - 49 = 149 units are
        // used.
        EXPECT_EQ(number->box.right, 105 + cell.group * g + c - c / 4);
    }
    EXPECT_NE(painter.Find("-900.00"), nullptr);     // "%5.2lf" of Ep
    EXPECT_NE(painter.Find("-125.00"), nullptr);     // Ep + 155 * 5
    EXPECT_NE(painter.Find("    155.00"), nullptr);  // 0.155 µA as nA, "%10.2lf"

    // N a multiple of 156: the last page carries the frame and the headers only.
    EXPECT_TRUE(Numbers(painter, 3).empty());
    int headers = 0;
    for (const auto* call : painter.OnPage(3))
        if (call->text == "nr punktu" || call->text == "E / mV" || call->text == "i / nA") {
            ++headers;
            EXPECT_EQ(call->box.top, page.margin + 2 * L);
        }
    // Three captions for each of the three column groups.
    EXPECT_EQ(headers, 9);
}

// The last of 11 points has index 10. In mode 0 it lies at -900 + 10 * 5 / 11 = -895.45, one step
// short of Ek; in the other modes 10 * 5 / 10 reaches Ek exactly.
TEST(TablePages, PotentialStepByAxisMode) {
    struct Case {
        int axisMode;
        const char* lastPotential;
    };
    // Ep -900, Ek -895, N 11: step 5/11 over the potential axis, 5/10 otherwise.
    const Case cases[] = {{0, "-895.45"}, {1, "-895.00"}, {2, "-895.00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axisMode);
        auto curve = test::PulseCurve(11);
        curve->SetParam(slot::EndPotential, -895);
        RecordingPainter painter;
        DrawTablePage(painter, test::TestPage(), *curve, c.axisMode, 2);
        EXPECT_NE(painter.Find(c.lastPotential), nullptr);
    }
}

}  // namespace
}  // namespace quorvel
