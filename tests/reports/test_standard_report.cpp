// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "reports/recording_painter.h"
#include "reports/report_fixtures.h"

namespace quorvel {
namespace {

using test::RecordingPainter;

// Draws the standard report into a RecordingPainter and checks its calibration results, block
// positions and calibration graph. MakeCalibration turns a list of points into a Calibration, the
// tests put it into the fixture's data together with the measured heights, and Draw attaches the
// curve and records the output. The data must be complete before Draw, and a test that draws again
// replaces the painter first, because the records of both drawings would otherwise mix. The last
// test skips the drawing and asks ComputeReportResult for its status.
constexpr const char* kCalFile = "/lab/kal/olow.cal";

// Concentrations are in mM and heights in µA, the units in which the report prints them.
struct Point {
    double concentration;
    double height;
};

// Each point becomes a row marked as used by its leading 1. The row takes the height before the
// concentration, the reverse of the order in Point. Rows are written by index, so the points must
// fit into those the Calibration already has.
Calibration MakeCalibration(int method, int throughZero, const std::vector<Point>& points) {
    Calibration cal;
    cal.method = method;
    cal.throughZeroChoice = throughZero;
    cal.comment = "Ołów w wodzie";
    cal.fileName = kCalFile;
    for (size_t i = 0; i < points.size(); ++i)
        cal.rows[i] = {1, points[i].height, points[i].concentration, 0.0};
    return cal;
}

// The noisy line of the calibration tests: a = 0.1, b = 1.95, s2 = 0.015.
const std::vector<Point> kLine = {{1, 2.1}, {2, 3.9}, {3, 6.0}};

// The framework builds a new fixture for each test, so changes to the curve, data or painter do
// not reach the next one.
class StandardReport : public testing::Test {
  protected:
    // Sets the curve pointer on each call, so a test may alter the curve and draw again. It does
    // not clear the painter.
    RecordingPainter& Draw() {
        data.curve = curve.get();
        DrawReport(report_kind::Standard, painter, page, data);
        return painter;
    }

    ReportPage page = test::TestPage();
    std::unique_ptr<Curve> curve = test::PulseCurve();
    ReportData data;
    RecordingPainter painter;
};

// Runs each method with the settings that change its wording. A case lists complete texts that
// must appear and prefixes that must not, so a wrong variant is caught as well as a missing one.
TEST_F(StandardReport, ResultAndCoefficientsOfEveryVariant) {
    struct Case {
        const char* name;
        int method;
        int throughZero;
        std::vector<Point> points;
        std::vector<double> heights;
        // Selects the summary over all heights instead of the result for a single curve.
        bool allCurves;
        int curveShape;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    };
    // kLine gives a slope of (6.0 - 2.1) / 2 = 1.95 and an intercept of 4.0 - 2 * 1.95 = 0.1, so
    // height 3.0 yields 2.9 / 1.95 = 1.48718. Through zero the slope is 27.9 / 14 = 1.993 and the
    // result 1.50538. Heights 3, 4 and 5 average to 2.0 with a deviation of 1 / 1.95 = 0.512821,
    // and 1.2740 is 4.303 * 0.512821 / sqrt(3). Standard addition gives intercept over slope, 2.05
    // / 1.95 = 1.05128, whatever the measured heights are.
    const std::vector<Case> cases = {
        {"calibration curve, intercept model",
         calibration_method::CalibrationCurve,
         kThroughZeroNo,
         kLine,
         {3.0},
         false,
         0,
         {"Metoda: krzywa kalibracyjna", "KALIBRACJA", "Ołów w wodzie", "a = 0.1      ± 2.4     µA",
          "b = 1.95     ± 1.1     µA/mM", "r = 0.99902 ", "l. punktów = 3  ",
          "Wynik oznaczenia otrzymany dla krzywej PRÓBKA",
          "na podstwie kalibracji /lab/kal/olow.cal wynosi 1.48718 # 0.965857 mM."},
         {"Odchylenie", "Liczba wyników"}},
        {"calibration curve, line through zero",
         calibration_method::CalibrationCurve,
         kThroughZeroYes,
         kLine,
         {3.0},
         false,
         0,
         {"a = 0        µA", "b = 1.993    ± 0.11    µA/mM",
          "na podstwie kalibracji /lab/kal/olow.cal wynosi 1.50538 # 0.311754 mM."},
         {"a = 0.1"}},
        {"comparison with a standard",
         calibration_method::Comparison,
         kThroughZeroNo,
         {{2, 4}, {4, 8.2}},
         {3.0},
         false,
         0,
         {"Metoda: porównanie ze wzorcem", "l. punktów = 2  "},
         {}},
        {"standard addition names the sample curve",
         calibration_method::StandardAddition,
         kThroughZeroNo,
         {{1, 3.9}, {0, 2.1}, {2, 6.0}},
         {3.0},
         false,
         0,
         {"Metoda: dodatek wzorca", "Wynik oznaczenia otrzymany dla krzywej SAMPLE",
          "metoda dodatku wzorca wynosi 1.05128 # 0 mM."},
         {}},
        {"all curves active",
         calibration_method::CalibrationCurve,
         kThroughZeroNo,
         kLine,
         {3.0, 4.0, 5.0},
         true,
         0,
         {"Wynik oznaczenia otrzymano na podstawie kalibracji /lab/kal/olow.cal",
          "Stężenie średnie=   2.0000 ± 1.2740   mM", "Odchylenie standardowe = 0.512821   mM",
          "Współczynnik zmienności= 25.6410 %", "Liczba wyników = 3"},
         {"Wynik oznaczenia otrzymany"}},
        {"all curves active, LSV shape prints no mean value",
         calibration_method::CalibrationCurve,
         kThroughZeroNo,
         kLine,
         {3.0, 4.0, 5.0},
         true,
         2,
         {"Stężenie średnie", "Liczba wyników = 3"},
         {"Stężenie średnie="}},
        {"all curves active, standard addition has no statistics",
         calibration_method::StandardAddition,
         kThroughZeroNo,
         {{1, 3.9}, {0, 2.1}, {2, 6.0}},
         {3.0, 4.0, 5.0},
         true,
         0,
         {"Stężenie średnie=   1.0513 ± 0.0000   mM"},
         {"Odchylenie", "Współczynnik", "Liczba wyników"}},
        {"one standard is too few for a line",
         calibration_method::CalibrationCurve,
         kThroughZeroNo,
         {{1, 2.1}},
         {3.0},
         false,
         0,
         {"Metoda: krzywa kalibracyjna", "Plik kalibracji: /lab/kal/olow.cal"},
         {"KALIBRACJA", "Wynik oznaczenia", "Stężenie", "a = ", "l. punktów"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with empty records; texts left from the previous case would satisfy or break the
        // checks of this one.
        painter = RecordingPainter();
        // Replaces the whole calibration, so the curve shape set on the next line does not carry
        // over between cases.
        data.calibration = MakeCalibration(c.method, c.throughZero, c.points);
        data.calibration.curveShape = c.curveShape;
        data.calibrationFileExists = true;
        data.heights = c.heights;
        data.allCurvesActive = c.allCurves;
        // The names run parallel to the calibration rows. In the standard addition cases the
        // second row has concentration 0, so the second name is the sample and is printed as
        // SAMPLE.
        data.curveNames = {"dod1", "sample", "dod2"};
        Draw();
        for (const char* text : c.present) EXPECT_NE(painter.Find(text), nullptr) << text;
        for (const char* prefix : c.absent)
            EXPECT_EQ(painter.FindPrefix(prefix), nullptr) << prefix;
        // The axis label "ip " stands for the graph as a whole. It is expected from two standards
        // on, or with the comparison method, and the single-standard case must not have it.
        const bool graph = c.points.size() >= 2 || c.method == calibration_method::Comparison;
        EXPECT_EQ(painter.Find("ip ") != nullptr, graph);
    }
}

// Positions are worked out from the margin m, the centre C and the three-quarter line Q. On the
// test page these are 100, 1000 and 1450, and most texts are indented by L / 2 = 23.
TEST_F(StandardReport, BlocksSitWhereTheKindPutsThem) {
    data.calibration = MakeCalibration(calibration_method::CalibrationCurve, kThroughZeroNo, kLine);
    data.heights = {3.0};
    data.settings = {"Woda z kranu", "P-17", "J. Nowak", "zatwierdzono", report_kind::Standard};
    Draw();
    const int L = page.L;
    const int m = page.margin;
    const int C = m + (page.W - 2 * m) / 2;
    const int Q = m + 3 * (page.W - 2 * m) / 4;
    struct Place {
        const char* text;
        int left;
        int top;
    };
    // The pulse block starts at row 6.2, which is truncated from 291.4 to 291 units. The result
    // line starts at 2296 + 131.6, truncated to 2427.
    const Place places[] = {
        {"Opis: Woda z kranu", m + L / 2, m},
        {"Próbka: P-17", m + L / 2, m + L},
        {"Plik: /dane/pomiary.volt", C + L / 2, m + L},
        {" Krzywa: PRÓBKA", Q + L / 2, m + L},
        {"Metoda: krzywa kalibracyjna", m + L / 2, m + 2 * L},
        {"Plik kalibracji: /lab/kal/olow.cal", C + L / 2, m + 2 * L},
        {"Operator: J. Nowak", m + L / 2, m + 3 * L},
        {"Walidacja: zatwierdzono", C + L / 2, m + 3 * L},
        {"PARAMETRY POMIARU", page.W / 2, static_cast<int>(6.2 * L)},  // pulse technique
        {"KALIBRACJA", page.W / 2 + L / 2, page.H / 2 + 4 * L},
        {"Wynik oznaczenia otrzymany dla krzywej PRÓBKA", 100 + L / 2,
         static_cast<int>(0.8 * page.H + 2.8 * L)},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.text);
        const auto* call = painter.Find(place.text);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->box.left, place.left);
        EXPECT_EQ(call->box.top, place.top);
    }
    // Five rules across the frame and the divider of rows 2 to 4.
    int rules = 0;
    // Only horizontal lines running from margin to margin are counted, which keeps the divider,
    // the graph's axes and its ticks out.
    for (const auto& line : painter.lines)
        if (line.rect.left == m && line.rect.right == page.W - m &&
            line.rect.top == line.rect.bottom)
            ++rules;
    EXPECT_EQ(rules, 5);

    // Without a new painter the search below could return the heading of the first drawing.
    painter = RecordingPainter();
    // The linear technique's block is anchored differently: at 1023, 282 instead of 1000, 291.
    curve->SetParam(slot::Technique, technique::LinearSweep);
    Draw();
    const auto* linear = painter.Find("PARAMETRY POMIARU");
    ASSERT_NE(linear, nullptr);
    EXPECT_EQ(linear->box.left, page.W / 2 + L / 2);
    EXPECT_EQ(linear->box.top, 6 * L);
}

// The file name can appear in three places, and only the line among the coefficients depends on
// whether the file exists. The header and the result sentence keep the name in both runs.
TEST_F(StandardReport, MissingCalibrationFileIsLeftOutOfTheCoefficientsOnly) {
    for (bool exists : {true, false}) {
        SCOPED_TRACE(exists);
        painter = RecordingPainter();
        data.calibration =
            MakeCalibration(calibration_method::CalibrationCurve, kThroughZeroNo, kLine);
        data.calibrationFileExists = exists;
        data.heights = {3.0};
        Draw();
        EXPECT_EQ(painter.Find("Kalibracja /lab/kal/olow.cal") != nullptr, exists);
        EXPECT_NE(painter.Find("Plik kalibracji: /lab/kal/olow.cal"), nullptr);
        EXPECT_NE(painter.FindPrefix("na podstwie kalibracji /lab/kal/olow.cal wynosi"), nullptr);
        // The rows below move up when the file row is left out.
        const auto* a = painter.FindPrefix("a = ");
        ASSERT_NE(a, nullptr);
        // With the file row the intercept starts at 1435 + 188 + 3 * 47 = 1764, without it one row
        // higher at 1717.
        EXPECT_EQ(a->box.top, page.H / 2 + 4 * page.L + (exists ? 3 : 2) * page.L);
    }
}

// Repeats the graph's geometry in integers and looks for marks at the exact positions. On the test
// page the origin is at (241, 2249), with the axes 650 and 630 units long.
TEST_F(StandardReport, GraphScalesAxesAndMarksThePoints) {
    data.calibration = MakeCalibration(calibration_method::Comparison, kThroughZeroNo, kLine);
    data.heights = {3.0};
    Draw();
    const int L = page.L;
    const int ox = 100 + 3 * L;
    const int oy = static_cast<int>(0.8 * page.H) + 2 * L - 3 * L;
    // Rounding down to a multiple of 10 lets ten ticks fall on whole units: 659 becomes 650, a
    // tick every 65 units.
    const int xLength = (page.W / 2 - ox - 100) / 10 * 10;
    const int y1 = page.H / 2 + 7 * L / 2;
    const int yLength = (oy - y1 - 20) / 10 * 10;

    // Three used points and the origin of the comparison method, red and 3 units wide.
    ASSERT_EQ(painter.ellipses.size(), 4u);
    // Recovers the centre from the bounding box and also requires the size and pen, so another
    // ellipse at the same place would not count. The diameter is 2 * (47 / 5) = 18.
    auto centred = [&](int x, int y) {
        for (const auto& e : painter.ellipses)
            if ((e.rect.left + e.rect.right) / 2 == x && (e.rect.top + e.rect.bottom) / 2 == y &&
                e.rect.right - e.rect.left == 2 * (L / 5) && e.color == kReportRed && e.width == 3)
                return true;
        return false;
    };
    // Both axes are scaled to the largest standard, which therefore lies at the far end of each.
    EXPECT_TRUE(centred(ox + xLength, oy - yLength));  // the largest standard (3, 6.0)
    EXPECT_TRUE(centred(ox, oy));                      // the origin

    int ticks = 0;
    // Ticks are recognised by their length of L / 4 = 11 units, below the x axis or to the left of
    // the y axis. Ten on each axis make the 20 expected.
    for (const auto& line : painter.lines)
        if ((line.rect.top == oy && line.rect.bottom == oy + L / 4) ||
            (line.rect.left == ox - L / 4 && line.rect.right == ox))
            ++ticks;
    EXPECT_EQ(ticks, 20);
    for (const char* text : {"Stężenie", "0.0000", "3.0000 [mM] ", "  6.00", "[µA]", "  0.00"})
        EXPECT_NE(painter.Find(text), nullptr) << text;
}

// The largest height picks the unit, and the axis label is converted to it: 6.0 * 25 = 150 µA is
// shown as 0.15 mA, and 6.0 * 0.01 = 0.06 µA as 60 nA.
TEST_F(StandardReport, HeightUnitFollowsTheLargestHeight) {
    struct Case {
        double scale;
        const char* unit;
        const char* top;
    };
    const Case cases[] = {
        {1.0, "[µA]", "  6.00"}, {25.0, "[mA]", "  0.15"}, {0.01, "[nA]", " 60.00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        painter = RecordingPainter();
        std::vector<Point> points;
        // Only the heights are scaled; the concentrations stay, so the x axis is the same in all
        // three cases.
        for (const Point& p : kLine) points.push_back({p.concentration, p.height * c.scale});
        data.calibration =
            MakeCalibration(calibration_method::CalibrationCurve, kThroughZeroNo, points);
        data.heights = {1.0};
        Draw();
        EXPECT_NE(painter.Find(c.unit), nullptr);
        EXPECT_NE(painter.Find(c.top), nullptr);
    }
}

// Each failing case takes away one input: the used rows, the active curve, or the second height
// when all curves are active. The last case has everything a single result needs and must give Ok.
TEST(ReportResult, MissingInputsGiveTheirMessages) {
    auto curve = test::PulseCurve();
    struct Case {
        const char* name;
        std::vector<Point> points;
        bool withCurve;
        bool allCurves;
        std::vector<double> heights;
        ReportResultStatus status;
    };
    // A single height with all curves active is refused even though the three standards would give
    // a line, and it reports the same status as a calibration without used rows.
    const std::vector<Case> cases = {
        {"no used rows", {}, true, false, {1.0}, ReportResultStatus::NoCalibrationCurves},
        {"no active curve", kLine, false, false, {}, ReportResultStatus::NoActiveCurve},
        {"all curves but one", kLine, false, true, {1.0}, ReportResultStatus::NoCalibrationCurves},
        {"one curve", kLine, true, false, {1.0}, ReportResultStatus::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportData data;
        data.curve = c.withCurve ? curve.get() : nullptr;
        data.allCurvesActive = c.allCurves;
        data.heights = c.heights;
        Calibration cal =
            MakeCalibration(calibration_method::CalibrationCurve, kThroughZeroNo, c.points);
        // The calibration is passed as its own argument, so the one inside data can stay at its
        // defaults.
        EXPECT_EQ(ComputeReportResult(cal, data).status, c.status);
    }
    EXPECT_STREQ(ReportResultMessage(ReportResultStatus::NoCalibrationCurves),
                 "Brak krzywych do obliczeń");
}

}  // namespace
}  // namespace quorvel
