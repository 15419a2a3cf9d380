// SPDX-License-Identifier: GPL-3.0-or-later
// What the simulated analyzer sends for each kind of measurement: frame types, indices and
// sample counts, checked on the decoded frames; and that the program's measurement run turns
// them into complete curves.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "sim_harness.h"

namespace quorvel::sim {
namespace {

using protocol::FrameBytes;

// Runs measurements on the simulated analyzer and checks both ends of the link: the frames it
// sends and the curves the program builds from them. The table test takes a parameter set from
// Pulse or Linear, measures it through the harness, and lets Summarize boil the decoded frames
// down to counts per curve and point. Other tests look at single frames where order or timing
// matters. The stop, drop test and seed tests drive SimAnalyzer directly: a command goes in
// through OnCommand, then simulated time is advanced and the frames are collected.
struct Summary {
    std::map<std::pair<int, int>, int> samples;  // (K, P) -> samples over all frames
    std::map<std::pair<int, int>, int> records;  // (K, P) -> linear records
    int zeroFrames = 0, linearZeroFrames = 0, pauseFrames = 0, startFrames = 0, endFrames = 0;
    // Set anew at each end frame, so after the loop it speaks for the last one; endFrames has to
    // be checked with it.
    bool endIsLast = false;
    // A set, so that frames with differing flags show up as more than one element.
    std::set<int> accumulateFlags;
    int pauseFramesBeforeZero = 0;
};

// Frames of other types fall through to the default and are not counted. The order of the input
// matters, since endIsLast and pauseFramesBeforeZero depend on it.
Summary Summarize(const std::vector<FrameBytes>& frames) {
    Summary s;
    for (size_t i = 0; i < frames.size(); ++i) {
        const protocol::Frame f = protocol::DecodeFrame(frames[i]);
        switch (f.type) {
            case protocol::frame::PulseSamples:
                // An end frame may carry no samples. Without this test the map's operator[] would
                // still create an entry for its curve and point, and the number of points would
                // come out wrong.
                if (f.sampleCount > 0) s.samples[{f.curve, f.point}] += f.sampleCount;
                break;
            case protocol::frame::LinearSamples:
                s.accumulateFlags.insert(f.accumulate);
                // A linear frame holds several records, each with its own curve and point, so they
                // are counted one by one and not per frame.
                for (int r = 0; r < f.recordCount; ++r) {
                    ++s.records[{f.records[r].curve, f.records[r].point}];
                }
                break;
            case protocol::frame::ZeroLevel:
                ++s.zeroFrames;
                break;
            case protocol::frame::LinearZeroLevel:
                ++s.linearZeroFrames;
                break;
            case protocol::frame::PauseStatus:
                ++s.pauseFrames;
                // The zero frames are counted as they come, so their sum is still 0 for a pause
                // that precedes the first zero level of either family.
                if (s.zeroFrames + s.linearZeroFrames == 0) ++s.pauseFramesBeforeZero;
                break;
            case protocol::frame::StartPotential:
                ++s.startFrames;
                break;
            default:
                break;
        }
        // The end flag is read on the two data frame types and ignored on others.
        if ((f.type == protocol::frame::PulseSamples || f.type == protocol::frame::LinearSamples) &&
            f.end) {
            ++s.endFrames;
            s.endIsLast = i + 1 == frames.size();
        }
    }
    return s;
}

// The edit runs last, on top of the short 40 mV sweep, so a case names just what differs and may
// also override the values set here.
CurveParams Pulse(std::function<void(CurveParams&)> edit) {
    CurveParams set = DefaultPulseSet();  // staircase, -100..100 mV by 1 mV, tp = tw = 20 ms
    set[slot::StartPotential] = -20;
    set[slot::EndPotential] = 20;
    set[slot::StepOrRate] = 2;  // 20 points
    edit(set);
    return set;
}

// Same pattern as Pulse. A case that changes the rate or the end potential changes the number of
// points too: the slow case covers 10 mV in 40 points, 0.25 mV each.
CurveParams Linear(std::function<void(CurveParams&)> edit) {
    CurveParams set = DefaultLinearSet();
    set[slot::Technique] = technique::LinearSweep;
    set[slot::StartPotential] = -100;
    set[slot::EndPotential] = 100;
    set[slot::StepOrRate] = 10;  // 0.5 mV per 1 ms point: 400 points
    set[slot::DelayTime] = 100;
    edit(set);
    return set;
}

struct Case {
    const char* name;
    int family;
    CurveParams set;
    int curves;
    int points;      // per curve
    // The test demands this number for each point alike, so a sample lost or sent twice at a
    // single point fails the case.
    int perPoint;    // samples (pulse) or records (linear) of every (K, P) over the run
    int zeroFrames;  // type 3 or type 5
    int pauseFrames;
    int startFrames;
    int accumulate;  // F of the linear frames
    std::vector<int16_t> program = {};
    int firstPoint = 0;  // first point of curve 0 that is measured
};

// The expected numbers follow from the settings. A 20 ms pulse gives 20 samples per point; raw
// data doubles that, double sampling doubles it as well, and both together give 80. Averaging a
// pulse measurement multiplies the samples and repeats the zero level: 20 x 2 x 3 = 120 samples
// and 3 zero frames. Averaging a linear sweep twice gives 2 records per point but a single zero
// frame.
std::vector<Case> Cases() {
    using S = CurveParams&;
    return {
        {"staircase", family::Pulse, Pulse([](S) {}), 1, 20, 20, 1, 0, 0, 0},
        {"staircase raw data", family::Pulse, Pulse([](S s) { s[slot::RawDataFlag] = 1; }), 1, 20,
         40, 1, 0, 0, 0},
        {"staircase double", family::Pulse,
         Pulse([](S s) { s[slot::Sampling] = sampling::Double; }), 1, 20, 40, 1, 0, 0, 0},
        {"staircase double raw data", family::Pulse, Pulse([](S s) {
             s[slot::Sampling] = sampling::Double;
             s[slot::RawDataFlag] = 1;
         }),
         1, 20, 80, 1, 0, 0, 0},
        {"NP polarographic", family::Pulse, Pulse([](S s) {
             s[slot::Technique] = technique::NormalPulse;
             s[slot::MeasurementMode] = mode::Polarographic;
         }),
         1, 20, 20, 1, 0, 0, 0},
        {"DP polarographic double, averaged 3 times", family::Pulse, Pulse([](S s) {
             s[slot::Technique] = technique::DifferentialPulse;
             s[slot::PulseAmplitude] = 25;
             s[slot::Sampling] = sampling::Double;
             s[slot::MeasurementMode] = mode::Polarographic;
             s[slot::Averaging] = 3;
         }),
         1, 20, 120, 3, 0, 0, 0},
        {"SQW tp 5", family::Pulse, Pulse([](S s) {
             s[slot::Technique] = technique::SquareWave;
             s[slot::PulseAmplitude] = 25;
             s[slot::PulseTime] = 5;
             s[slot::WaitTime] = 5;
         }),
         1, 20, 30, 1, 0, 0, 0},
        {"SQW double", family::Pulse, Pulse([](S s) {
             s[slot::Technique] = technique::SquareWave;
             s[slot::Sampling] = sampling::Double;
             s[slot::PulseAmplitude] = 25;
             s[slot::PulseTime] = 5;
             s[slot::WaitTime] = 0;
         }),
         1, 20, 35, 1, 0, 0, 0},
        {"cyclic staircase", family::Pulse, Pulse([](S s) { s[slot::SweepMode] = sweep::Cyclic; }),
         2, 20, 20, 1, 0, 0, 0},
        {"multi-electrode channels 1, 3, 8, cyclic", family::Pulse, Pulse([](S s) {
             s[slot::Electrode] = electrode::MultiElectrode;
             // 0xA1 is 1010 0001 in binary: counted from the highest bit, the set bits are 1, 3
             // and 8. Three channels swept in two directions make the 6 curves.
             s[slot::ChannelMask] = 0xA1;
             s[slot::CurrentRange] = 2;
             s[slot::SweepMode] = sweep::Cyclic;
         }),
         6, 20, 20, 1, 0, 0, 0},
        {"two pauses of 3 s and 2 s", family::Pulse, Pulse([](S s) {
             s[slot::PauseCount] = 2;
             s[slot::PauseSeconds] = 3;
             // The seconds of successive pauses lie in neighbouring slots. The analyzer reports
             // once per second, so 3 s and 2 s give 5 pause frames.
             s[slot::PauseSeconds + 1] = 2;
             s[slot::PausePotential] = -400;
         }),
         1, 20, 20, 1, 5, 0, 0},
        {"CGMDE drop sequence", family::Pulse, Pulse([](S s) {
             s[slot::Electrode] = electrode::Cgmde;
             s[slot::CgmdeMode] = 1;
         }),
         1, 20, 20, 1, 0, 0, 0},
        {"LSV", family::Linear, Linear([](S) {}), 1, 400, 1, 1, 0, 0, 0},
        {"LSV cyclic", family::Linear, Linear([](S s) { s[slot::SweepMode] = sweep::Cyclic; }), 2,
         400, 1, 1, 0, 0, 0},
        {"LSV averaged twice", family::Linear, Linear([](S s) { s[slot::Averaging] = 2; }), 1, 400,
         2, 1, 0, 0, 1},
        {"LSV multicyclic, 3 cycles", family::Linear, Linear([](S s) {
             s[slot::SweepMode] = sweep::Multicyclic;
             // In multicyclic mode this slot holds the number of cycles. Each cycle is two sweeps
             // with a curve of its own, hence 6 curves with one record per point.
             s[slot::Averaging] = 3;
         }),
         6, 400, 1, 1, 0, 0, 0},
        {"LSV slow, 120 ms per point", family::Linear, Linear([](S s) {
             s[slot::StepOrRate] = 1;
             s[slot::EndPotential] = -90;
         }),
         1, 40, 1, 1, 0, 0, 0},
    };
}

TEST(SimProtocol, FramesOfEveryKindOfMeasurement) {
    const CellConfig cell = QuietCopy(DefaultCell());
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const auto m = testing::Measure(c.set, c.family, cell, c.program);
        // An assertion that stops the test, because the checks below compare against this number
        // of curves.
        ASSERT_EQ(static_cast<int>(m.curves.size()), c.curves);
        const Summary s = Summarize(m.frames);
        EXPECT_EQ(s.endFrames, 1);
        EXPECT_TRUE(s.endIsLast);
        EXPECT_TRUE(m.ended);
        EXPECT_EQ(c.family == family::Pulse ? s.zeroFrames : s.linearZeroFrames, c.zeroFrames);
        EXPECT_EQ(s.pauseFrames, c.pauseFrames);
        // Equal to the total, so no pause frame follows the first zero level.
        EXPECT_EQ(s.pauseFramesBeforeZero, c.pauseFrames);
        EXPECT_EQ(s.startFrames, c.startFrames);
        const auto& counts = c.family == family::Pulse ? s.samples : s.records;
        // The map has one key for each curve and point that got data. With the upper bounds
        // checked in the loop below, the right number of keys means that no point was left out,
        // for example 6 x 20 = 120 for the multi-electrode case.
        EXPECT_EQ(static_cast<int>(counts.size()), c.curves * c.points - c.firstPoint);
        for (const auto& [where, n] : counts) {
            ASSERT_LT(where.first, c.curves);
            ASSERT_LT(where.second, c.points);
            // Stops at the first wrong point; otherwise one fault in a sweep of 400 points could
            // print hundreds of messages.
            ASSERT_EQ(n, c.perPoint) << "curve " << where.first << " point " << where.second;
        }
        if (c.family == family::Linear) {
            // Equality with a set of one element says that the linear frames all carried the same
            // flag.
            EXPECT_EQ(s.accumulateFlags, std::set<int>{c.accumulate});
        }
        // The program's run completes every point of every curve.
        for (const Curve& curve : m.curves) EXPECT_EQ(curve.GetCount(), c.points);
    }
}

TEST(SimProtocol, PotentialProgramArrivesInContinuationCommands) {
    std::vector<int16_t> program;
    // From -300 to +198 mV in steps of 2 mV.
    for (int i = 0; i < 250; ++i) program.push_back(static_cast<int16_t>(-300 + 2 * i));
    // The start, end and step that Pulse sets would give 20 points; with the program flag the 250
    // potentials passed to Measure decide instead.
    CurveParams set = Pulse([](CurveParams& s) { s[slot::ProgramFlag] = 1; });
    const auto m = testing::Measure(set, family::Pulse, QuietCopy(DefaultCell()), program);
    ASSERT_TRUE(m.ended);
    ASSERT_EQ(m.curves.size(), 1u);
    const Summary s = Summarize(m.frames);
    EXPECT_EQ(s.samples.size(), 250u);
    const Curve& c = m.curves[0];
    ASSERT_EQ(c.GetCount(), 250);
    // The program steps over both couples of the default cell (oxidation peaks near -50 and
    // +50 mV): the currents rise from nothing at -300 mV to the plateau of the first wave.
    EXPECT_LT(std::abs(c.GetCurrent(0)), 0.01);
    // Point 125 lies at -300 + 2 x 125 = -50 mV.
    EXPECT_GT(c.GetCurrent(125), 0.1);
}

TEST(SimProtocol, MulticyclicStartPotentialIsHeldFirst) {
    CurveParams set = Linear([](CurveParams& s) {
        s[slot::SweepMode] = sweep::Multicyclic;
        // Two cycles of two sweeps each, which gives the 4 curves expected below.
        s[slot::Averaging] = 2;
        s[slot::StartPotentialOption] = 1;
        s[slot::PulseAmplitude] = 50;  // Es, inside -100..100
        s[slot::DelayTime] = 2;        // ts, s
    });
    const auto m = testing::Measure(set, family::Linear, QuietCopy(DefaultCell()), {}, 0, 1);
    ASSERT_TRUE(m.ended);
    ASSERT_EQ(m.curves.size(), 4u);
    const Summary s = Summarize(m.frames);
    EXPECT_EQ(s.startFrames, 1);
    // From Es = 50 to Ek = 100 at 0.5 mV per point: the first sweep measures the last 100.
    int firstCurve = 0;
    for (const auto& [where, n] : s.records) {
        if (where.first == 0) {
            ++firstCurve;
            // Es = 50 lies 150 mV above the start of the sweep, and 150 / 0.5 = 300 is the index
            // of the first point measured.
            EXPECT_GE(where.second, 300);
        }
    }
    EXPECT_EQ(firstCurve, 100);
    // The curve keeps its full length although just its last 100 points were measured.
    EXPECT_EQ(m.curves[0].GetCount(), 400);
    // The start-potential frame comes before any data, after the zero level.
    EXPECT_EQ(protocol::DecodeFrame(m.frames.at(0)).type, protocol::frame::LinearZeroLevel);
    EXPECT_EQ(protocol::DecodeFrame(m.frames.at(1)).type, protocol::frame::StartPotential);
    // Held for ts plus 300 ms of sweep, then three more sweeps of 400 ms.
    EXPECT_EQ(m.duration, 2000 + 100 + 3 * 400);
}

TEST(SimProtocol, PauseStatusCountsTheSecondsAtThePausePotential) {
    CurveParams set = Pulse([](CurveParams& s) {
        s[slot::PauseCount] = 1;
        s[slot::PauseMinutes] = 1;
        s[slot::PauseSeconds] = 2;
        s[slot::PausePotential] = -650;
    });
    const auto m = testing::Measure(set, family::Pulse, QuietCopy(DefaultCell()));
    const protocol::Frame first = protocol::DecodeFrame(m.frames.at(0));
    ASSERT_EQ(first.type, protocol::frame::PauseStatus);
    EXPECT_EQ(first.potential, -650);
    // The time elapsed in minutes and seconds, then the whole length in the same form.
    EXPECT_EQ(first.times, (std::array<uint16_t, 4>{0, 0, 1, 2}));
    // A pause of 1 min 2 s gives 62 frames. Counting starts at 0 s, so the last one, at index 61,
    // shows 1 min 1 s elapsed, and the zero level follows at index 62.
    const protocol::Frame last = protocol::DecodeFrame(m.frames.at(61));
    ASSERT_EQ(last.type, protocol::frame::PauseStatus);
    EXPECT_EQ(last.times, (std::array<uint16_t, 4>{1, 1, 1, 2}));
    EXPECT_EQ(protocol::DecodeFrame(m.frames.at(62)).type, protocol::frame::ZeroLevel);
}

// Maxima of the currents over ±10 mV that rise above half of the largest, after a running mean
// over ±3 mV takes the noise out.
std::vector<double> PeakPotentials(const Curve& c) {
    const int n = c.GetCount();
    // Calls f for each point whose potential is within mv of point i. Measuring in millivolts and
    // not in indices makes the window fit sweeps with different steps.
    const auto within = [&](int i, double mv, auto&& f) {
        for (int k = 0; k < n; ++k) {
            if (std::abs(c.GetPotential(k) - c.GetPotential(i)) <= mv) f(k);
        }
    };
    std::vector<double> smooth(static_cast<size_t>(n), 0.0);
    // Starts at 0, so a curve without positive currents has no value above half of it and yields
    // no peaks.
    double top = 0.0;
    for (int i = 0; i < n; ++i) {
        int count = 0;
        within(i, 3.0, [&](int k) {
            smooth[i] += c.GetCurrent(k);
            ++count;
        });
        // Point i lies in its own window, so count is at least 1.
        smooth[i] /= count;
        top = std::max(top, smooth[i]);
    }
    std::vector<double> peaks;
    for (int i = 0; i < n; ++i) {
        bool highest = smooth[i] > 0.5 * top;
        // The highest within ±10 mV; of equal values the first one counts.
        within(i, 10.0, [&](int k) {
            // An equal value at a lower index rules point i out, so a flat top is reported once,
            // at its first point. The comparison with itself passes because k equals i.
            highest = highest && (smooth[k] < smooth[i] || (smooth[k] == smooth[i] && k >= i));
        });
        // Near an end the window is cut off, and a current still rising there would look like a
        // maximum. The differences assume a sweep towards higher potentials; a falling one would
        // give no peaks.
        const bool inside = c.GetPotential(i) - c.GetPotential(0) > 10.0 &&
                            c.GetPotential(n - 1) - c.GetPotential(i) > 10.0;
        if (highest && inside) peaks.push_back(c.GetPotential(i));
    }
    return peaks;
}

// What a newcomer sees first: the program's default sweeps on the default cell, noise and all.
TEST(SimProtocol, DefaultCellShowsTwoSeparatedPeaksInTheDefaultSweeps) {
    for (const int fam : {family::Pulse, family::Linear}) {
        SCOPED_TRACE(fam == family::Pulse ? "pulse" : "linear");
        CurveParams set = fam == family::Pulse ? DefaultPulseSet() : DefaultLinearSet();
        if (fam == family::Linear) set[slot::Technique] = technique::LinearSweep;
        const auto m = testing::Measure(set, fam, DefaultCell());
        ASSERT_TRUE(m.ended);
        ASSERT_EQ(m.curves.size(), 1u);
        const std::vector<double> peaks = PeakPotentials(m.curves[0]);
        // Must hold before both peaks are indexed below.
        ASSERT_EQ(peaks.size(), 2u);
        EXPECT_NEAR(peaks[1] - peaks[0], 100.0, 15.0);
        // Accepts -46 to -26 mV for the first peak; the line above puts the second 85 to 115 mV
        // higher.
        EXPECT_NEAR(peaks[0], -36.0, 10.0);
    }
}

// Takes the set by value, so deriving it leaves the caller's copy alone. The set is derived first,
// since the timing and the command are both computed from it.
protocol::CommandBytes PulseCommandBytes(CurveParams set) {
    EXPECT_TRUE(DerivePulseSet(set));
    // A new memory for each call, so no timing carries over from an earlier command.
    PulseTimingMemory memory;
    const PulseTiming timing = ComputePulseTiming(set, {}, memory);
    protocol::CommandBytes bytes{};
    protocol::WritePulseCommand(MakePulseCommand(set, timing, 0), bytes);
    return bytes;
}

TEST(SimProtocol, StopEndsTheRunWithOneEndFrame) {
    SimAnalyzer sim(QuietCopy(DefaultCell()));
    sim.OnCommand(PulseCommandBytes(DefaultPulseSet()));  // 200 points of 80 ms
    std::vector<FrameBytes> frames;
    // One of the 16 s the whole measurement needs, so the stop arrives while it is still running.
    sim.Advance(1000, frames);
    ASSERT_TRUE(sim.Measuring());
    const size_t before = frames.size();
    EXPECT_GT(before, 5u);
    protocol::CommandBytes stop{};
    protocol::WriteStopCommand(stop);
    sim.OnCommand(stop);
    sim.Advance(1000, frames);
    // Another full second was simulated, yet just one frame was added: the data stop at once and
    // the end frame is not repeated.
    ASSERT_EQ(frames.size(), before + 1);
    const protocol::Frame end = protocol::DecodeFrame(frames.back());
    EXPECT_EQ(end.type, protocol::frame::PulseSamples);
    EXPECT_TRUE(end.end);
    EXPECT_EQ(end.sampleCount, 0);
    EXPECT_FALSE(sim.Busy());
    // Stop while idle sends nothing: a late stop must not end the next measurement.
    sim.OnCommand(stop);
    sim.Advance(1000, frames);
    EXPECT_EQ(frames.size(), before + 1);
}

TEST(SimProtocol, DropTestReportsPulseNumbersUntilItsEnd) {
    CellConfig cell = QuietCopy(DefaultCell());
    cell.dropTestPulses = 12;
    cell.dropTestSpread = 1;
    SimAnalyzer sim(cell, 7);
    protocol::DropTestCommand cmd;
    cmd.valveTime = 10;
    cmd.pause = 190;  // a pulse every 200 ms
    protocol::CommandBytes bytes{};
    protocol::WriteDropTestStart(cmd, bytes);
    sim.OnCommand(bytes);
    std::vector<FrameBytes> frames;
    sim.Advance(60000, frames);  // 300 pulses
    ASSERT_GE(frames.size(), 20u);
    int total = 0;
    for (const auto& f : frames) {
        const protocol::Frame d = protocol::DecodeFrame(f);
        ASSERT_EQ(d.type, protocol::frame::PulseNumber);
        // The mean is set to 12 with a spread of 1, so 8 to 16 leaves about four spreads on either
        // side.
        EXPECT_GE(d.pulseNumber, 8);
        EXPECT_LE(d.pulseNumber, 16);
        total += d.pulseNumber;
    }
    EXPECT_LE(total, 300);
    // The drop still growing when the time ends has not been reported. It accounts for at most 16
    // of the 300 pulses, so the total stays above 283.
    EXPECT_GT(total, 300 - 17);
    protocol::WriteDropTestEnd(bytes);
    sim.OnCommand(bytes);
    const size_t count = frames.size();
    sim.Advance(60000, frames);
    // The unfinished drop is not reported after the end command either.
    EXPECT_EQ(frames.size(), count);
    EXPECT_FALSE(sim.Busy());
}

TEST(SimProtocol, SameSeedRepeatsTheNoiseAndAnotherSeedDoesNot) {
    CellConfig cell = DefaultCell();
    cell.noise = 0.05;
    const auto bytes = PulseCommandBytes(DefaultPulseSet());
    // A new analyzer for each run, so the seed is the one thing that differs between runs.
    auto run = [&](uint64_t seed) {
        SimAnalyzer sim(cell, seed);
        sim.OnCommand(bytes);
        std::vector<FrameBytes> frames;
        sim.RunToEnd(frames);
        return frames;
    };
    const auto a = run(3), b = run(3), c = run(4);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Noise changes the values in the frames but not how many are sent.
    EXPECT_EQ(a.size(), c.size());
}

}  // namespace
}  // namespace quorvel::sim
