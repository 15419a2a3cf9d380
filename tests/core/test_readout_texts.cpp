// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/curve.h"
#include "core/curve_params.h"
#include "core/readout_texts.h"

namespace quorvel {
namespace {

// Checks the texts shown for a point while it is being measured and for a cursor on a stored
// curve. The first test builds one five-point curve per table row, lets the row adjust it and
// compares three strings; the second passes plain numbers and needs no curve. Both compare spaces
// and digits exactly, so a change of padding or rounding fails here.
TEST(ReadoutTexts, ProgressOfAMeasuredPoint) {
    struct Case {
        const char* name;
        std::function<void(Curve&)> setup;
        int axisMode;
        ReadoutTexts expected;
    };
    const std::vector<Case> cases = {
        {"potential axis",
         [](Curve&) {},
         0,
         {"  E = -890.0 mV", "  I = 1.235 µA", " PNr = 2 KNr = 1"}},
        {"time axis", [](Curve&) {}, 1, {"  t = 20", "  I = 1.235 µA", " PNr = 2 KNr = 1"}},
        {"microelectrode range",
         [](Curve& c) {
             c.SetParam(slot::Electrode, electrode::Microelectrode);
             c.SetParam(slot::CurrentRange, 1);
         },
         0,
         {"  E = -890.0 mV", "  I = 1234.56 nA", " PNr = 2 KNr = 1"}},
        {"averaged pulse point: repetitions so far",
         [](Curve& c) {
             c.SetParam(slot::Averaging, 4);
             // The accumulators have to exist before AccumCount(2) is written, and index 2 is the
             // point read below. 50 / 20 gives 2.5, which is cut to 2.
             c.AllocateAccumulators(5, false);
             c.AccumCount(2) = 50;  // 50 samples of 20 ms pulses: two repetitions
         },
         0,
         {"  E = -890.0 mV", "  I = 1.235 µA", " Nr = 2\r\n Uśrednianie :  = 2/4"}},
        {"multicyclic sweep counts cycles, not averages",
         [](Curve& c) {
             c.SetParam(slot::Technique, technique::LinearSweep);
             c.SetParam(slot::SweepMode, 2);
             c.SetParam(slot::Averaging, 3);
         },
         0,
         {"  E = -890.0 mV", "  I = 1.235 µA", " PNr = 2 KNr = 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Curve curve(5);
        curve.SetParam(slot::Technique, technique::DifferentialPulse);
        curve.SetParam(slot::CurrentRange, 4);
        curve.SetParam(slot::PulseTime, 20);
        // Point 2 is the one read: time 10 * 2 = 20, potential -900 + 5 * 2 = -890 and current
        // 1.23456, shown as 1.235 µA or 1234.56 nA.
        for (int k = 0; k < 5; ++k) curve.AddPoint(10.0 * k, -900.0 + 5.0 * k, 1.23456);
        // Runs after the common values so that a row can override them, as the sweep row does with
        // Technique.
        c.setup(curve);
        const ReadoutTexts t = ComposeProgressReadout(curve, 1, 2, c.axisMode);
        EXPECT_EQ(t.position, c.expected.position);
        EXPECT_EQ(t.current, c.expected.current);
        EXPECT_EQ(t.number, c.expected.number);
    }
}

TEST(ReadoutTexts, CursorOnAStoredCurve) {
    struct Case {
        int axisMode;
        const char* position;
    };
    for (const Case& c : {Case{0, "  E = -500.0 mV"}, Case{1, " t = 120 ms"}, Case{2, ""}}) {
        SCOPED_TRACE(c.axisMode);
        // 120.7 has to show as 120: the time is cut, not rounded to 121.
        const double x = c.axisMode == 0 ? -500.0 : 120.7;
        const ReadoutTexts t = ComposeCursorReadout(x, 0.05, 17, c.axisMode, 6);
        EXPECT_EQ(t.position, c.position);
        EXPECT_EQ(t.current, "  I = 50.00 nA");
        EXPECT_EQ(t.number, "  Nr = 17");
    }
    EXPECT_EQ(CurveCountText(12), " Krzywych: 12");
}

}  // namespace
}  // namespace quorvel
