// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "analyzer/measurement_duration.h"
#include "analyzer/measurement_run.h"
#include "analyzer/parameter_set.h"

namespace quorvel {
namespace {

using protocol::FrameBytes;

// Feeds encoded analyzer frames to a MeasurementRun and compares the resulting curves with values
// worked out by hand. The fixture derives the parameters, creates the curves in a shared store,
// begins the run and marks it running, and frames are sent after that. Pulse samples gather until
// a frame with another point index arrives, while linear records turn into currents at once. An
// expected current is a scaled sample value times a range factor times this constant: samples of
// 100 give 6000 * 156.25 * kScale, about -0.0954. The last test checks the planned duration and
// time limits from the same curves.
constexpr double kScale = -1.0172526041666666e-7;

struct Recorder : RunObserver {
    void OnFirstData() override { ++firstData; }
    void OnPointReady(int curve, int point) override { ready.push_back({curve, point}); }
    void OnStatusText(const std::string& text) override { texts.push_back(text); }
    int firstData = 0;
    std::vector<std::pair<int, int>> ready;
    std::vector<std::string> texts;
};

class RunTest : public testing::Test {
  protected:
    RunTest() : run(store) { run.SetObserver(&events); }

    // The edit runs before the derivation, so derived values such as the point count follow it:
    // -100 to 100 in steps of 10 gives 20 points. A failed ASSERT here leaves this helper but not
    // the calling test.
    void StartPulse(const std::function<void(CurveParams&)>& edit) {
        CurveParams p = DefaultPulseSet();
        p[slot::StartPotential] = -100;
        p[slot::EndPotential] = 100;
        p[slot::StepOrRate] = 10;
        edit(p);
        ASSERT_TRUE(DerivePulseSet(p));
        ASSERT_TRUE(run.CreateCurves(p, family::Pulse, {}));
        run.Begin();
        run.SetRunning(true);
    }
    void StartLinear(const std::function<void(CurveParams&)>& edit) {
        CurveParams p = DefaultLinearSet();
        p[slot::StepOrRate] = 3;  // 0.125 mV, 20 ms per point
        edit(p);
        int flag = 0;
        ASSERT_TRUE(DeriveLinearSet(p, DefaultPulseSet(), flag));
        ASSERT_TRUE(run.CreateCurves(p, family::Linear, {}));
        run.Begin();
        run.SetRunning(true);
    }
    bool Feed(const FrameBytes& f) { return run.OnFrame(f.data()); }
    // Sends samples of one point in frames of at most 26.
    void FeedPoint(int point, int curve, const std::vector<int16_t>& samples) {
        // Forty samples go out as frames of 26 and 14 with the same point index, and the run has
        // to add them to one point.
        for (size_t i = 0; i < samples.size(); i += protocol::kMaxPulseSamples) {
            const size_t n = std::min<size_t>(protocol::kMaxPulseSamples, samples.size() - i);
            Feed(protocol::EncodePulseSamples(false, point, curve, {samples.data() + i, n}));
        }
    }
    // The end frame carries no samples. Its index matters, because a point is converted when a
    // frame for a later one comes in.
    bool FeedEnd(int point, int curve) {
        return Feed(protocol::EncodePulseSamples(true, point, curve, {}));
    }

    // The run keeps using this store, so it is declared first, to be built before the run and
    // destroyed after it.
    CurveStore store;
    MeasurementRun run;
    Recorder events;
};

std::vector<int16_t> Repeat(int16_t value, int n) {
    return std::vector<int16_t>(n, value);
}
std::vector<int16_t> Join(std::vector<int16_t> a, const std::vector<int16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(RunTest, PulsePointsBecomeCurrents) {
    // Square wave with tp = 5: the sign of each half period follows the analyzer's pulse.
    std::vector<int16_t> sqw;
    // Six half periods of five samples make three periods. With the negative halves turned over
    // they sum to 30 * 30 = 900, or 300 per period, and 300 * 60 / 5 gives the 3600 expected for
    // single sampling.
    for (int half = 0; half < 6; ++half) {
        const auto part = Repeat(half % 2 == 0 ? 30 : -30, 5);
        sqw.insert(sqw.end(), part.begin(), part.end());
    }
    struct Case {
        const char* name;
        std::function<void(CurveParams&)> edit;
        int zero;
        std::vector<int16_t> samples;
        double v;  // 60 x mean, after the zero-level rule
        double factor;
    };
    // Worked values: samples of 100 give 60 * 100 = 6000, and a zero level of 100 brings that to
    // 5900. Double sampling takes the difference of its windows, 60 * (150 - 50) = 6000, and
    // leaves the zero level out because it cancels. In the square wave double case the first
    // window sums to 15, so (300 - 15) * 60 / 5 - 100 = 3320.
    const Case cases[] = {
        {"staircase single", [](CurveParams&) {}, 0, Repeat(100, 20), 6000, 156.25},
        {"single sampling subtracts Z", [](CurveParams& p) { p[slot::Technique] = 2; }, 100,
         Repeat(100, 20), 5900, 156.25},
        {"raw data: the waiting samples go only to the raw column",
         [](CurveParams& p) { p[slot::RawDataFlag] = 1; }, 0,
         Join(Repeat(999, 20), Repeat(100, 20)), 6000, 156.25},
        {"double sampling: first window, then main; no Z",
         [](CurveParams& p) { p[slot::Sampling] = sampling::Double; }, 100,
         Join(Repeat(50, 20), Repeat(150, 20)), 6000, 156.25},
        {"square wave single keeps Z",
         [](CurveParams& p) {
             p[slot::Technique] = technique::SquareWave;
             p[slot::PulseTime] = 5;
         },
         100, sqw, 3600, 156.25},
        {"square wave double subtracts Z",
         [](CurveParams& p) {
             p[slot::Technique] = technique::SquareWave;
             p[slot::Sampling] = sampling::Double;
             p[slot::PulseTime] = 5;
         },
         100, Join(Repeat(3, 5), sqw), (300 - 15) * 60 / 5 - 100, 156.25},
        {"microelectrode 50 nA range",
         [](CurveParams& p) {
             p[slot::Electrode] = electrode::StationaryMicro;
             p[slot::CurrentRange] = 2;
         },
         0, Repeat(100, 20), 6000, 50.24},
        {"normal 100 mA range", [](CurveParams& p) { p[slot::CurrentRange] = 0; }, 0,
         Repeat(-7, 20), -420, 650000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One run serves all cases, so the curves of the previous case have to go before new ones
        // are created.
        run.DiscardCurves();
        StartPulse(c.edit);
        Feed(protocol::EncodeZeroLevel(static_cast<uint16_t>(c.zero)));
        FeedPoint(0, 0, c.samples);
        EXPECT_EQ(run.CurveAt(0)->GetCount(), 0) << "converted before the next point arrived";
        EXPECT_TRUE(FeedEnd(1, 0));
        Curve& curve = *run.CurveAt(0);
        ASSERT_EQ(curve.GetCount(), 1);
        EXPECT_NEAR(curve.GetCurrent(0), c.v * c.factor * kScale, 1e-12);
        if (curve.GetParam(slot::RawDataFlag) != 0) {
            // The raw column keeps the 20 waiting samples as well as the 20 measured ones, and its
            // first value comes from a single 999 sample without averaging.
            ASSERT_EQ(curve.GetRawCount(), 40);
            EXPECT_NEAR(curve.CopyRaw()[0], 60 * 999 * c.factor * kScale, 1e-6);
        }
    }
}

TEST_F(RunTest, EndFlagConvertsThePointBeforeItButNotItsOwnSamples) {
    StartPulse([](CurveParams&) {});
    FeedPoint(0, 0, Repeat(100, 20));
    // The first frame of point 1 does two things: it converts point 0 and raises the first-data
    // event.
    FeedPoint(1, 0, Repeat(200, 20));
    EXPECT_EQ(events.firstData, 1);
    ASSERT_EQ(run.CurveAt(0)->GetCount(), 1);
    // The end flag on a frame of point 1 itself: point 1 keeps waiting.
    EXPECT_TRUE(Feed(protocol::EncodePulseSamples(true, 1, 0, Repeat(300, 5))));
    EXPECT_EQ(run.CurveAt(0)->GetCount(), 1);
    // An end frame of the next index converts point 1 with the samples it had.
    EXPECT_TRUE(FeedEnd(2, 0));
    ASSERT_EQ(run.CurveAt(0)->GetCount(), 2);
    // The mean is taken over the samples that really arrived: (4000 + 1500) * 60 / 25 = 13200,
    // divided by 25 and not by the 20 of a normal pulse.
    EXPECT_NEAR(run.CurveAt(0)->GetCurrent(1), (20 * 200 + 5 * 300) * 60 / 25 * 156.25 * kScale,
                1e-12);
    // The redraw is coalesced: only the first point asked until the view drew it.
    EXPECT_EQ(events.ready, (std::vector<std::pair<int, int>>{{0, 0}}));
    run.ClearRedrawPending();
    FeedPoint(0, 0, Repeat(100, 1));
    FeedEnd(5, 0);
    // Clearing the pending redraw lets exactly one more notification through.
    EXPECT_EQ(events.ready.size(), 2u);
}

TEST_F(RunTest, EveryPassOfRawDataSkipsTheWaitingSamples) {
    StartPulse([](CurveParams& p) {
        p[slot::RawDataFlag] = 1;
        p[slot::Averaging] = 2;
    });
    const auto point = Join(Repeat(999, 20), Repeat(100, 20));
    const int points = run.CurveAt(0)->GetParam(slot::PointCount);
    // The second pass starts again at index 0 and adds to the same points, so a point's sample
    // count does not start from zero there. The waiting samples have to be recognised per pass and
    // not by that total.
    for (int pass = 0; pass < 2; ++pass) {
        Feed(protocol::EncodeZeroLevel(0));
        for (int j = 0; j < points; ++j) FeedPoint(j, 0, point);
    }
    // Nothing follows the last point, so an end frame one index past it is needed to convert it.
    FeedEnd(points, 0);
    const Curve& c = *run.CurveAt(0);
    ASSERT_EQ(c.GetCount(), points);
    for (int j : {0, 1, points - 1}) {
        // If the waiting samples of the second pass were counted, the mean would be (2 * 2000 +
        // 19980) / 60, about 400, instead of 100.
        EXPECT_NEAR(c.GetCurrent(j), 6000 * 156.25 * kScale, 1e-12) << j;
    }
    EXPECT_EQ(c.GetRawCount(), 2 * 40 * points);
}

TEST_F(RunTest, FirstDataIsNotTakenFromAnEndFrame) {
    StartPulse([](CurveParams&) {});
    FeedPoint(0, 0, Repeat(100, 20));
    EXPECT_TRUE(FeedEnd(1, 0));
    // Point 0 has been converted by now, but through the end frame. The event needs an ordinary
    // data frame of a later point, so it is still pending.
    EXPECT_EQ(events.firstData, 0);
    EXPECT_TRUE(run.FirstDataPending());
}

TEST_F(RunTest, IndicesOutsideTheMeasurementAreIgnored) {
    StartPulse([](CurveParams& p) { p[slot::SweepMode] = sweep::Cyclic; });
    ASSERT_EQ(run.CurveCount(), 2);
    const int points = run.CurveAt(0)->GetParam(slot::PointCount);
    // Valid indices run from 0 to points - 1, so this is the first one outside. The next two calls
    // go past the curve count and to the largest 16-bit index.
    FeedPoint(points, 0, Repeat(100, 26));
    FeedPoint(0, 2, Repeat(100, 26));
    FeedPoint(65535, 65535, Repeat(100, 26));
    // This index is valid, but no point is waiting, so the end frame has nothing to convert.
    FeedEnd(0, 0);
    // A record holds curve, point and value: the first has a point out of range and the second a
    // curve that does not exist.
    Feed(protocol::EncodeLinearSamples(
        true, 0, std::vector<protocol::LinearRecord>{{0, 65535, 5}, {9, 0, 5}}));
    for (int k = 0; k < 2; ++k) EXPECT_EQ(run.CurveAt(k)->GetCount(), 0);
    // The last point of a curve is still in range.
    FeedPoint(points - 1, 1, Repeat(100, 20));
    FeedEnd(points, 1);
    // The count is 1 although the point has the highest index, because it tells how many points
    // were converted and not how far they reach.
    EXPECT_EQ(run.CurveAt(1)->GetCount(), 1);
}

TEST_F(RunTest, LinearRecordsAreConvertedOneByOne) {
    StartLinear([](CurveParams&) {});
    Feed(protocol::EncodeLinearZeroLevel(100));
    const std::vector<protocol::LinearRecord> first = {{0, 0, 2000}, {0, 1, 4000}};
    Feed(protocol::EncodeLinearSamples(false, 0, first));
    Curve& c = *run.CurveAt(0);
    ASSERT_EQ(c.GetCount(), 2);
    // The sum is divided by the point time of 20 ms: 2000 * 60 / 20 = 6000, less the zero level of
    // 100, leaves 5900.
    EXPECT_NEAR(c.GetCurrent(0), (2000 * 60 / 20 - 100) * 156.25 * kScale, 1e-12);
    // F = 0 for a point that holds a count keeps the count; the value adds up.
    Feed(
        protocol::EncodeLinearSamples(false, 0, std::vector<protocol::LinearRecord>{{0, 0, 2000}}));
    EXPECT_NEAR(c.GetCurrent(0), (4000 * 60 / 20 - 100) * 156.25 * kScale, 1e-12);
    // F != 0 adds one point time to the count.
    EXPECT_TRUE(Feed(
        protocol::EncodeLinearSamples(true, 1, std::vector<protocol::LinearRecord>{{0, 0, 2000}})));
    // The sum is now 6000 over 40 ms, so 9000 - 100 = 8900. The record came in the end frame
    // itself, so here, unlike in pulse mode, the end frame's own data is converted.
    EXPECT_NEAR(c.GetCurrent(0), (6000 * 60 / 40 - 100) * 156.25 * kScale, 1e-12);
    EXPECT_EQ(c.GetCount(), 2);
}

TEST_F(RunTest, MulticyclicHoldIsFilledWithTheFirstValue) {
    StartLinear([](CurveParams& p) {
        p[slot::SweepMode] = sweep::Multicyclic;
        p[slot::Averaging] = 2;
        p[slot::StartPotentialOption] = 1;
        p[slot::StartPotential] = 0;
        p[slot::EndPotential] = 10;
        p[slot::PulseAmplitude] = 5;  // Es: 40 of the 80 points are swept from it
    });
    ASSERT_EQ(run.CurveCount(), 4);
    // The range of 0 to 10 mV in steps of 0.125 mV has 80 points. Starting from 5 mV leaves 40 to
    // sweep, and the first 40 are held.
    EXPECT_EQ(run.HoldPoints(), 40);
    Curve& c = *run.CurveAt(0);
    EXPECT_DOUBLE_EQ(c.GetPotential(0), 5.0);
    EXPECT_DOUBLE_EQ(c.GetTime(39), 20.0);
    EXPECT_DOUBLE_EQ(c.GetPotential(40), 5.0);
    // Time advances by 20 ms per point from the start of the sweep at index 40, so the held points
    // do not push the sweep's times back.
    EXPECT_DOUBLE_EQ(c.GetTime(41), 40.0);
    EXPECT_DOUBLE_EQ(c.GetPotential(79), 9.875);
    // Multicyclic values replace instead of adding up. The held points are corrected by the
    // zero level like every other point, so the curve has no step where the sweep begins.
    Feed(protocol::EncodeLinearZeroLevel(100));
    Feed(
        protocol::EncodeLinearSamples(false, 0, std::vector<protocol::LinearRecord>{{0, 40, 500}}));
    Feed(protocol::EncodeLinearSamples(false, 0,
                                       std::vector<protocol::LinearRecord>{{0, 40, 1000}}));
    // The 40 held points and the one measured point make 41, and the second record for point 40
    // adds none.
    ASSERT_EQ(c.GetCount(), 41);
    const double expected = (1000 * 60 / 20 - 100) * 156.25 * kScale;
    EXPECT_NEAR(c.GetCurrent(40), expected, 1e-12);
    // The hold keeps the value from the first record, 500 * 3 - 100 = 1400, while point 40 itself
    // moves on to 1000 * 3 - 100 = 2900.
    EXPECT_NEAR(c.GetCurrent(0), (500 * 60 / 20 - 100) * 156.25 * kScale, 1e-12);
    EXPECT_NEAR(c.GetCurrent(39), (500 * 60 / 20 - 100) * 156.25 * kScale, 1e-12);
}

TEST_F(RunTest, PlannedPotentialsAndTimes) {
    StartPulse([](CurveParams& p) {
        p[slot::SweepMode] = sweep::Cyclic;
        p[slot::StartPotential] = 100;
        p[slot::EndPotential] = -100;
        p[slot::StepOrRate] = 3;
    });
    const Curve& fwd = *run.CurveAt(0);
    const Curve& ret = *run.CurveAt(1);
    // 200 mV in steps of 3 mV gives 66 whole steps, and the remainder is dropped.
    EXPECT_EQ(fwd.GetParam(slot::PointCount), 66);
    EXPECT_EQ(fwd.Capacity(), 76);
    EXPECT_DOUBLE_EQ(fwd.GetPotential(1), 97.0);
    EXPECT_DOUBLE_EQ(fwd.GetTime(0), 80.0);
    // The return sweep begins at the last forward potential, 100 - 65 * 3 = -95, and not at the
    // end potential of -100.
    EXPECT_DOUBLE_EQ(ret.GetPotential(0), -95.0);
    // This comes to 5280 ms, the length of 66 forward points of 80 ms.
    EXPECT_DOUBLE_EQ(ret.GetTime(0), 80.0 * 66 / 2 * 2);
    run.DiscardCurves();

    StartLinear([](CurveParams& p) {
        p[slot::SweepMode] = sweep::Cyclic;
        p[slot::StartPotential] = 10;
        p[slot::EndPotential] = -10;
        p[slot::StepOrRate] = 12;  // 2 mV per 1 ms
    });
    EXPECT_DOUBLE_EQ(run.CurveAt(0)->GetPotential(2), 6.0);
    EXPECT_DOUBLE_EQ(run.CurveAt(0)->GetTime(0), 1.0);
    EXPECT_DOUBLE_EQ(run.CurveAt(1)->GetPotential(0), -8.0);
    // The linear forward sweep has 10 points of 1 ms, so the return starts one point later, at 11
    // ms. In the pulse case above the return starts at the forward sweep's full length with no
    // extra point.
    EXPECT_DOUBLE_EQ(run.CurveAt(1)->GetTime(0), 11.0);
}

TEST_F(RunTest, StatusFrames) {
    StartLinear([](CurveParams& p) { p[slot::PulseAmplitude] = 250; });
    Feed(protocol::EncodePauseStatus(-150, 1, 2, 3, 4));
    Feed(protocol::EncodePulseNumber(12));
    // The text shows 250 mV, which comes from the PulseAmplitude parameter set above and not from
    // the 0 sent in the frame.
    Feed(protocol::EncodeStartPotential(0));
    EXPECT_EQ(events.texts, (std::vector<std::string>{
                                "Przerwa: E = -150.0 mV   01:02  03:04", "Numer impulsu = 12",
                                "Przykładanie potencjału startowego: E = 250.0 mV"}));
    EXPECT_EQ(run.PulseNumber(), 12);
}

TEST_F(RunTest, RefusesMeasurementsThatCannotBeHeld) {
    CurveParams p = DefaultPulseSet();
    p[slot::Electrode] = electrode::MultiElectrode;
    // An empty channel mask selects no electrode, so there would be no curve to create.
    p[slot::ChannelMask] = 0;
    EXPECT_FALSE(run.CreateCurves(p, family::Pulse, {}));
    p = DefaultPulseSet();
    p[slot::RawDataFlag] = 1;
    p[slot::Averaging] = 9999;
    p[slot::PulseTime] = 9999;
    // Averages, pulse time and points multiply to about 6 * 10^12 raw samples, which also exceeds
    // a 32-bit count. The size has to be checked before memory is taken.
    p[slot::PointCount] = 60000;
    EXPECT_FALSE(run.CreateCurves(p, family::Pulse, {}));
    // A refusal must leave no half-created curves pending in the store.
    EXPECT_EQ(store.PendingCount(), 0);
}

TEST_F(RunTest, PlannedLengthAndLongestSilenceFollowTheParameters) {
    struct Case {
        const char* name;
        bool linear;
        std::function<void(CurveParams&)> edit;
        int64_t waits;    // ms before the points
        int64_t pointMs;  // one point
    };
    const Case cases[] = {
        {"pulse, td longer than the windows", false, [](CurveParams&) {}, 500, 500},
        {"pulse, windows longer than td", false, [](CurveParams& p) { p[slot::DelayTime] = 0; }, 0,
         80},
        {"pulse cyclic", false,
         [](CurveParams& p) {
             p[slot::DelayTime] = 0;
             p[slot::SweepMode] = sweep::Cyclic;
         },
         0, 80},
        {"pulse, stirring and pauses", false,
         [](CurveParams& p) {
             // The stirring takes 10 s, the first pause 60 s and the second 30 s. Together with
             // the 500 ms of the plain case this gives the expected 100500 ms.
             p[slot::StirTime] = 10;
             p[slot::PauseCount] = 2;
             p[slot::PauseMinutes] = 1;
             p[slot::PauseSeconds + 1] = 30;
             p[slot::PauseMinutes + 2] = 99;  // beyond the pause count
         },
         100500, 500},
        {"linear, times going on from sweep to sweep", true,
         [](CurveParams& p) {
             p[slot::DelayTime] = 0;
             p[slot::SweepMode] = sweep::Cyclic;
         },
         0, 20},
        {"linear holding the start potential td seconds", true,
         [](CurveParams& p) {
             p[slot::DelayTime] = 3;
             p[slot::StartPotentialOption] = 1;
         },
         3000, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run.DiscardCurves();
        if (c.linear) {
            StartLinear(c.edit);
        } else {
            StartPulse(c.edit);
        }
        std::vector<const Curve*> curves;
        int64_t points = 0;
        for (int k = 0; k < run.CurveCount(); ++k) {
            curves.push_back(run.CurveAt(k));
            // Points are summed over all curves, so a cyclic run counts both its sweeps, while the
            // waits enter the expected time once.
            points += run.CurveAt(k)->GetParam(slot::PointCount);
        }
        ASSERT_GT(points, 0);
        const int64_t expected = c.waits + points * c.pointMs;
        EXPECT_EQ(ExpectedMeasurementMs(curves), expected);
        // The longest gap between frames is the whole initial wait followed by the first point, so
        // the length of the run plays no part in it.
        EXPECT_EQ(LongestSilenceMs(curves), c.waits + c.pointMs + kSilenceMarginMs);
        // The bound is one and a half times the plan plus a margin. For 20 pulse points of 500 ms
        // after a 500 ms wait, 10500 ms becomes 15750 ms before the margin.
        EXPECT_EQ(MeasurementBoundMs(curves), expected + expected / 2 + kBoundMarginMs);
    }
    EXPECT_EQ(ExpectedMeasurementMs({}), 0);
}

}  // namespace
}  // namespace quorvel
