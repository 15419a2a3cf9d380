// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "reports/recording_painter.h"
#include "reports/report_blocks.h"
#include "reports/report_fixtures.h"

namespace quorvel {
namespace {

using test::RecordingPainter;

// Where a text of the block is expected: its row from the block's top and its box.
enum class Column {
    Left,       // left-aligned from x0
    Mid,        // left-aligned from the block's middle
    Block,      // centred over the whole block
    Potential,  // centred in the left column
    Time,       // centred in the right column
};

// The row is counted in text heights L, so row 13 on the test page starts 13 * 47 = 611 units
// below the block's top.
struct Expect {
    const char* text;
    int row;
    Column column;
};

// The setup changes a fresh PulseCurve, so a case lists only the slots in which it differs from
// the differential-pulse defaults.
struct Case {
    const char* name;
    std::function<void(Curve&)> setup;
    std::vector<Expect> present;
    std::vector<const char*> absent;  // prefixes that must not be printed
};

// Writes the pairs in the order given and leaves the other slots at their fixture values.
void Set(Curve& c, std::initializer_list<std::pair<int, int>> slots) {
    for (const auto& [s, v] : slots) c.SetParam(s, v);
}

// Fills all seven pause slots whatever the count is, so a block that ignored PauseCount would show
// extra pauses. Each pause has its own values: k = 3 is printed as pause 4 with -400 mV and 03:15.
void Pauses(Curve& c, int count) {
    c.SetParam(slot::PauseCount, count);
    for (int k = 0; k < 7; ++k) {
        c.SetParam(slot::PausePotential + k, -100 * (k + 1));
        c.SetParam(slot::PauseMinutes + k, k);
        c.SetParam(slot::PauseSeconds + k, 5 * k);
    }
}

// Built once on the first call and returned by reference. The potentials, times and rows a case
// does not set come from PulseCurve.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"differential pulse, voltammetric",
         [](Curve&) {},
         {{"PARAMETRY POMIARU", 0, Column::Block},
          {"Nazwa pliku : /dane/pomiary.volt", 1, Column::Left},
          {"Data :  5/03/2026", 1, Column::Mid},
          {"Nazwa krzywej : PRÓBKA", 2, Column::Left},
          {"Czas : 07:08:09", 2, Column::Mid},
          {"bufor octanowy", 3, Column::Block},
          {"Technika : DP , woltamper.", 4, Column::Left},
          {"Próbkowanie : pojedyncze, 141 punktów", 5, Column::Left},
          {"Zakres : 10 µA", 6, Column::Left},
          {"POTENCJAŁ", 8, Column::Potential},
          {"CZAS", 8, Column::Time},
          {"Ep    =  -900 mV", 9, Column::Potential},
          {"Ek    =  -195 mV", 10, Column::Potential},  // Ep + N * step
          {"impuls =    50 mV", 11, Column::Potential},
          {"tp =   20 ms", 9, Column::Time},
          {"tw =   20 ms", 10, Column::Time},
          {"td =    0 ms", 11, Column::Time},
          {"Elektroda : stała, naczynie 3-el.", 13, Column::Left}},
         {"Uśrednianie", "PRZERWY", "kropla"}},
        {"normal pulse, polarographic, cyclic, averaged, microelectrode",
         [](Curve& c) {
             // PulseAmplitude keeps its fixture value 50, which this technique prints as E0
             // instead of "impuls". DelayTime appears as tk, and an averaging of 4 gets a text,
             // whereas the pulse case above with averaging 1 must not print one.
             Set(c, {{slot::Technique, technique::NormalPulse},
                     {slot::MeasurementMode, 0},
                     {slot::SweepMode, 1},
                     {slot::Sampling, 1},
                     {slot::Averaging, 4},
                     {slot::Electrode, electrode::Microelectrode},
                     {slot::CurrentRange, 1},
                     {slot::Cell, 0},
                     {slot::DelayTime, 700}});
         },
         {{"Technika : impulsowa normalna, cykliczna, polarogr.", 4, Column::Left},
          {"Próbkowanie : podwójne, 141 punktów", 5, Column::Left},
          {"Zakres : 500 nA", 6, Column::Left},
          {"Uśrednianie : 4", 6, Column::Mid},
          {"E0    =    50 mV", 11, Column::Potential},
          {"tk =  700 ms", 11, Column::Time},
          {"Elektroda : mikroelektroda, naczynie 2-el.", 13, Column::Left}},
         {"impuls"}},
        {"staircase has two potentials",
         [](Curve& c) {
             // The fixture's pulse amplitude of 50 is still stored here, so the absent list makes
             // sure that this technique leaves the third potential row out.
             Set(c, {{slot::Technique, technique::Staircase}});
         },
         {{"Technika : schodkowa , woltamper.", 4, Column::Left},
          {"Ek    =  -195 mV", 10, Column::Potential},
          {"td =    0 ms", 11, Column::Time},
          {"Elektroda : stała, naczynie 3-el.", 13, Column::Left}},
         {"impuls", "E0", "Es"}},
        {"linear sweep, cyclic",
         [](Curve& c) {
             // StepOrRate 6 is printed as 50 mV/s, so the slot does not hold the rate itself for
             // this technique. Ek must come from EndPotential: Ep + N * step would give -900 +
             // 1400 * 6 = 7500 instead of 200.
             Set(c, {{slot::Technique, technique::LinearSweep},
                     {slot::SweepMode, 1},
                     {slot::StepOrRate, 6},
                     {slot::EndPotential, 200},
                     {slot::DelayTime, 15},
                     {slot::PointCount, 1400}});
         },
         {{"Technika : LSV, cykliczna, 1400 punktów", 4, Column::Left},
          {"dE/dt  : 50 mV/s", 5, Column::Left},
          {"Uśrednianie : 1", 6, Column::Mid},
          {"Ek    =   200 mV", 10, Column::Potential},  // the end potential itself
          {"td =   15 ms", 9, Column::Time},
          // One time row, so four rows lower: the same row as for a pulse technique.
          {"Elektroda : stała, naczynie 3-el.", 13, Column::Left}},
         {"Próbkowanie", "tp =", "tw =", "Es"}},
        {"linear sweep, multicyclic from a held start potential",
         [](Curve& c) {
             // Three slots change their meaning here. Averaging is printed as the cycle count,
             // PulseAmplitude as the held potential Es, and DelayTime as ts in seconds instead of
             // td in milliseconds.
             Set(c, {{slot::Technique, technique::LinearSweep},
                     {slot::SweepMode, 2},
                     {slot::Averaging, 3},
                     {slot::StartPotentialOption, 1},
                     {slot::PulseAmplitude, -250},
                     {slot::DelayTime, 5}});
         },
         {{"Technika : LSV, wielocykliczna, 141 punktów", 4, Column::Left},
          {"Cykl : 3", 6, Column::Mid},
          {"Es    =  -250 mV", 11, Column::Potential},
          {"ts =     5 s", 9, Column::Time}},
         {"Uśrednianie", "td ="}},
        {"CGMDE pulse, drop sequence",
         [](Curve& c) {
             // The drop sequence prints only the "Generacja :" line in row 15, although pulse
             // count, valve time and pause time are all set. The absent labels belong to the
             // linear technique's table.
             Set(c, {{slot::Electrode, electrode::Cgmde},
                     {slot::CgmdeMode, 1},
                     {slot::CgmdeImpulseCount, 3},
                     {slot::CgmdeValveTime, 80},
                     {slot::CgmdePauseTime, 250},
                     {slot::Cell, 2}});
         },
         {{"Elektroda : CGMDE, sekwencja kropli, naczynie wewnętrzne", 13, Column::Left},
          {"Generacja :", 15, Column::Left}},
         {"maksym.", "gener.", "kalib."}},
        {"CGMDE linear, i-t: gap from the times, pauses below",
         [](Curve& c) {
             // The linear technique gives drop generation two value rows, 15 for "gener. " and 16
             // for "kalib. ". This case checks where they stand; DropGenerationColumns checks
             // their numbers.
             Set(c, {{slot::Technique, technique::LinearSweep},
                     {slot::Electrode, electrode::CgmdeMicro},
                     {slot::CurrentRange, 0},
                     {slot::CgmdeMode, 2},
                     {slot::CgmdeImpulseCount, 7},
                     {slot::CgmdeCalibCount, 2},
                     {slot::CgmdeValveTime, 60},
                     {slot::CgmdePauseTime, 400},
                     {slot::DelayTime, 100}});
             // One pause is enough to bring up the heading. It stands two rows below "kalib. ", in
             // row 18 instead of the row 15 it has under a stationary electrode.
             Pauses(c, 1);
         },
         {{"Zakres : 5 µA", 6, Column::Left},
          {"Elektroda : mikroelektroda CGMDE, i-t, naczynie 3-el.", 13, Column::Left},
          {"gener. ", 15, Column::Left},
          {"kalib. ", 16, Column::Left},
          {"PRZERWY                   ", 18, Column::Block}},
         {"kropla", "Generacja"}},
        {"pauses on a DME are not printed",
         [](Curve& c) {
             Set(c, {{slot::Electrode, electrode::Dme}});
             // The pause slots are filled on purpose, so the missing heading is due to the
             // electrode and not to a zero count.
             Pauses(c, 3);
         },
         {{"Elektroda : DME, naczynie 3-el.", 13, Column::Left}},
         {"PRZERWY", "1."}},
        {"no pauses", [](Curve& c) { Pauses(c, 0); }, {}, {"PRZERWY", "1."}},
        {"four pauses in one column",
         [](Curve& c) { Pauses(c, 4); },
         {{"PRZERWY                   ", 15, Column::Block},
          {"1.", 16, Column::Left},
          {"4.", 19, Column::Left}},
         {"5."}},
    };
    return cases;
}

// Draws the whole report for each case, so the anchor chosen by the report kind is checked along
// with the block's own layout. The trace names the case and the text, as the assertions are shared
// by all variants.
TEST(ParameterBlock, TextsAndRowsOfEveryVariant) {
    const ReportPage page = test::TestPage();
    // Kind 0 anchors the block at x0 = L + 100, y0 = H / 2.
    const int x0 = page.L + 100;
    const int y0 = page.H / 2;
    // With W = 2000 and L = 47, x0 is 147 and mid is 147 + 1853 / 2 = 1073. The integer division
    // must match the one in the drawing code, because the boxes are compared exactly.
    const int mid = x0 + (page.W - x0) / 2;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // A new curve for each case keeps slots set by one setup from leaking into the next.
        auto curve = test::PulseCurve();
        c.setup(*curve);
        ReportData data;
        // The report data only borrows the curve, so the unique_ptr has to outlive the drawing.
        data.curve = curve.get();
        RecordingPainter painter;
        DrawReport(report_kind::CurveAndParameters, painter, page, data);
        for (const Expect& e : c.present) {
            SCOPED_TRACE(e.text);
            const auto* call = painter.Find(e.text);
            // The checks below dereference the call, so a missing text has to end the test here.
            ASSERT_NE(call, nullptr);
            // For example, the electrode line in row 13 must start at 1435 + 13 * 47 = 2046.
            EXPECT_EQ(call->box.top, y0 + e.row * page.L);
            EXPECT_EQ(call->box.bottom - call->box.top, page.L);
            switch (e.column) {
                case Column::Left:
                    EXPECT_EQ(call->box.left, x0);
                    EXPECT_EQ(call->align, TextAlign::Left);
                    break;
                case Column::Mid:
                    EXPECT_EQ(call->box.left, mid);
                    EXPECT_EQ(call->align, TextAlign::Left);
                    break;
                case Column::Block:
                    EXPECT_EQ(call->box.left, x0);
                    EXPECT_EQ(call->box.right, page.W);
                    EXPECT_EQ(call->align, TextAlign::Centre);
                    break;
                case Column::Potential:
                    EXPECT_EQ(call->box.left, x0);
                    // The left column stops one unit short of the middle, at 1072, so the two
                    // centred columns do not share an edge.
                    EXPECT_EQ(call->box.right, mid - 1);
                    EXPECT_EQ(call->align, TextAlign::Centre);
                    break;
                case Column::Time:
                    EXPECT_EQ(call->box.left, mid);
                    // The right column ends 10 units before the page width, at 1990, while a text
                    // centred over the block uses the full width.
                    EXPECT_EQ(call->box.right, page.W - 10);
                    EXPECT_EQ(call->align, TextAlign::Centre);
                    break;
            }
        }
        for (const char* prefix : c.absent)
            EXPECT_EQ(painter.FindPrefix(prefix), nullptr) << prefix;
    }
}

// Calls DrawParameterBlock directly, with the anchor that the curve and parameter report uses, and
// checks the columns of the drop generation table. The column edges are fifths of the block width
// w = 1853. The product is taken before the division: 2 * w / 5 is 741, while 2 * (w / 5) would be
// 740 and miss the exact comparison.
TEST(ParameterBlock, DropGenerationColumns) {
    const ReportPage page = test::TestPage();
    const int x0 = page.L + 100;
    const int y0 = page.H / 2;
    const int w = page.W - x0;
    // Hides the enum Column of the enclosing namespace inside this test.
    struct Column {
        const char* text;
        int row;
        int left;
    };
    struct DropCase {
        const char* name;
        int technique;
        // Goes into CgmdeMode. Mode 0 takes the gap from CgmdePauseTime; modes 2 and 3 derive it
        // from the measuring times.
        int mode;
        std::vector<Column> columns;
    };
    // Gap of the i-t modes: DelayTime 100 + 2 * (PulseTime 20 + WaitTime 20).
    const std::vector<DropCase> cases = {
        {"pulse, one drop",
         technique::DifferentialPulse,
         0,
         {{"kropla", 14, x0 + w / 5},
          {"impuls", 14, x0 + 2 * w / 5},
          {"przerwa", 14, x0 + 3 * w / 5},
          {"3 ms", 15, x0 + w / 5},
          {"80 ms", 15, x0 + 2 * w / 5},
          {"250 ms", 15, x0 + 3 * w / 5}}},
        {"pulse, i-t sum", technique::DifferentialPulse, 3, {{"180 ms", 15, x0 + 3 * w / 5}}},
        {"linear, one drop",
         technique::LinearSweep,
         0,
         {{"maksym.", 14, x0 + w / 5},
          {"3", 15, x0 + w / 5},
          {"250", 15, x0 + 3 * w / 5},
          {"2", 16, x0 + w / 5},
          {"250", 16, x0 + 3 * w / 5}}},
        {"linear, i-t", technique::LinearSweep, 2, {{"180", 15, x0 + 3 * w / 5}}},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto curve = test::PulseCurve();
        // CgmdePauseTime is 250 in every case, so the expected 180 of the i-t modes can only come
        // from the sum of the times. PulseTime and WaitTime keep their fixture value of 20.
        Set(*curve, {{slot::Technique, c.technique},
                     {slot::Electrode, electrode::Cgmde},
                     {slot::CgmdeMode, c.mode},
                     {slot::CgmdeImpulseCount, 3},
                     {slot::CgmdeCalibCount, 2},
                     {slot::CgmdeValveTime, 80},
                     {slot::CgmdePauseTime, 250},
                     {slot::DelayTime, 100}});
        RecordingPainter painter;
        DrawParameterBlock(painter, page, *curve, x0, y0);
        for (const Column& col : c.columns) {
            SCOPED_TRACE(col.text);
            bool found = false;
            // Text, row and left edge must match in the same call. Looking up the text alone would
            // not do, because "250" is expected in both row 15 and row 16 of the linear table.
            for (const auto& call : painter.texts)
                found |= call.text == col.text && call.box.top == y0 + col.row * page.L &&
                         call.box.left == col.left;
            EXPECT_TRUE(found);
        }
        if (c.technique == technique::LinearSweep) {
            // The unit closes each value row of the linear technique, right-aligned.
            int units = 0;
            for (const auto& call : painter.texts)
                if (call.text == "ms " && call.align == TextAlign::Right) ++units;
            EXPECT_EQ(units, 2);
        }
    }
}

// Pauses 1 to 4 fill rows 16 to 19 of the left half, and pauses 5 to 7 start again at row 16 in
// the right half. Both halves use the same offsets: the number at the edge, the potential at w /
// 20 and the time at w / 4.
TEST(ParameterBlock, SevenPausesContinueBesideTheFirstThree) {
    const ReportPage page = test::TestPage();
    const int x0 = page.L + 100;
    const int y0 = page.H / 2;
    const int w = page.W - x0;
    auto curve = test::PulseCurve();
    // The fixture's stationary electrode has no drop generation rows, which puts the pause heading
    // in row 15.
    Pauses(*curve, 7);
    RecordingPainter painter;
    DrawParameterBlock(painter, page, *curve, x0, y0);
    // Heading two rows below the electrode (row 13), pauses from row 16.
    struct Cell {
        const char* text;
        int row;
        int left;
    };
    // The fourth and fifth pauses mark the change of column. With w = 1853 the number of the fifth
    // starts at 147 + 926 = 1073, its potential at 1165 and its time at 1536.
    const Cell cells[] = {
        {"1.", 16, x0},
        {" -100 mV", 16, x0 + w / 20},
        {"00:00", 16, x0 + w / 4},
        {"4.", 19, x0},
        {" -400 mV", 19, x0 + w / 20},
        {"03:15", 19, x0 + w / 4},
        {"5.", 16, x0 + w / 2},
        {" -500 mV", 16, x0 + w / 2 + w / 20},
        {"04:20", 16, x0 + w / 2 + w / 4},
        {"7.", 18, x0 + w / 2},
        {"06:30", 18, x0 + w / 2 + w / 4},
    };
    for (const Cell& cell : cells) {
        SCOPED_TRACE(cell.text);
        const auto* call = painter.Find(cell.text);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->box.top, y0 + cell.row * page.L);
        EXPECT_EQ(call->box.left, cell.left);
    }
    // There are only seven pause slots, so an eighth number would mean reading past them.
    EXPECT_EQ(painter.Find("8."), nullptr);
}

// The expected name is 20 characters long in all: three dots and the last 17 characters of the
// path, in lower case. The fixture's "/dane/Pomiary.volt" has 18 characters and is printed whole
// in the cases above.
TEST(ParameterBlock, LongFileNameKeepsItsLastTwentyCharacters) {
    auto curve = test::PulseCurve();
    curve->SetFileName("/home/lab/Archiwum/2026/Marzec/Woda.volt");
    RecordingPainter painter;
    // Only the text matters here, so the block can be anchored at the origin.
    DrawParameterBlock(painter, test::TestPage(), *curve, 0, 0);
    EXPECT_NE(painter.Find("Nazwa pliku : .../marzec/woda.volt"), nullptr);
}

}  // namespace
}  // namespace quorvel
