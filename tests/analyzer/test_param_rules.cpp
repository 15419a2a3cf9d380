// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "analyzer/param_rules.h"

namespace quorvel {
namespace {

// Pins down the rules behind two parameter dialogs: accepted values, the current ranges each
// electrode offers, which controls are enabled, and how dialog fields become stored slots. Most
// tests loop over a table of literal rows, and a scoped trace names the failing row. The store and
// advanced-settings tests instead reuse one set or settings object across several calls, so the
// order of their steps matters: each later expectation depends on what the earlier calls left
// behind.
TEST(ParamRules, ParamRangesOfBothDialogs) {
    struct Case {
        int family, slot;
        long long inside, outside;
    };
    // The pairs mostly sit on either side of a limit, so both bounds are inclusive: 65536 points
    // pass and 65537 fail. PauseSeconds + 6 is the seventh slot counted from PauseSeconds,
    // matching the largest accepted pause count, 7.
    const Case cases[] = {
        {family::Pulse, slot::StepOrRate, -4000, 4001},
        {family::Linear, slot::StepOrRate, 12, 13},
        {family::Pulse, slot::PulseTime, 1, 0},
        {family::Pulse, slot::WaitTime, 0, -1},
        // A Start takes at most 65536 points, so the dialog refuses more at once.
        {family::Pulse, slot::PointCount, 65536, 65537},
        {family::Pulse, slot::PointCount, 5, 4},
        {family::Pulse, slot::PauseCount, 7, 8},
        {family::Pulse, slot::PauseSeconds + 6, 59, 60},
        {family::Pulse, slot::CgmdePauseTime, 99999, 100000},
        {family::Linear, slot::Averaging, 9999, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.family << "/" << c.slot);
        const auto range = ParamRangeFor(c.family, c.slot);
        // The result is dereferenced next, so a missing range has to end the test here instead of
        // being read.
        ASSERT_TRUE(range);
        EXPECT_TRUE(range->Contains(c.inside));
        EXPECT_FALSE(range->Contains(c.outside));
    }
    // A slot without a numeric range gives an empty result, so callers must test it before use.
    EXPECT_FALSE(ParamRangeFor(family::Pulse, slot::Technique));
    EXPECT_EQ(RangeMessage({5, 2147483647}),
              "Wprowadź liczbę całkowitą z zakresu od 5 do 2147483647.");
}

TEST(ParamRules, SweepStepMustNotBeZero) {
    const ParamRange sweep = PulseStepRange(true);
    EXPECT_FALSE(sweep.Contains(0));
    EXPECT_TRUE(sweep.Contains(-4000));
    EXPECT_TRUE(sweep.Contains(1));
    EXPECT_FALSE(sweep.Contains(4001));
    // At constant potential (Ep = Ek) the step is not used and 0 is accepted.
    EXPECT_TRUE(PulseStepRange(false).Contains(0));
    // The bounds alone would suggest that 0 is allowed, so the message for a sweep adds that the
    // number must differ from 0.
    EXPECT_EQ(RangeMessage(sweep),
              "Wprowadź liczbę całkowitą z zakresu od -4000 do 4000, różną od 0.");
}

TEST(ParamRules, EachElectrodeHasOnlyTheRangesOfItsList) {
    struct Case {
        int electrode, range;
        bool has;
    };
    // Range numbers are zero-based positions in the electrode's list. Four names allow 0 to 3, so
    // 4 is refused for the micro and multi-electrode types, while 7 lies just past the Stationary
    // list. A negative number is refused too.
    const Case cases[] = {
        {electrode::Stationary, 4, true},      {electrode::Stationary, 6, true},
        {electrode::Stationary, 7, false},     {electrode::Dme, -1, false},
        {electrode::StationaryMicro, 3, true}, {electrode::StationaryMicro, 4, false},
        {electrode::MultiElectrode, 0, true},  {electrode::MultiElectrode, 4, false},
        {electrode::Microelectrode, 4, false}, {electrode::CgmdeMicro, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.electrode << "/" << c.range);
        EXPECT_EQ(ElectrodeHasRange(c.electrode, c.range), c.has);
    }
    EXPECT_EQ(RangeNamesFor(electrode::StationaryMicro), "5 µA, 500 nA, 50 nA, 5 nA");
    EXPECT_EQ(NoRangeMessage(electrode::MultiElectrode),
              "Wybierz zakres prądu dostępny dla wybranej elektrody (5 µA, 500 nA, 50 nA, 5 nA).");
    EXPECT_EQ(RangeNamesFor(electrode::Cgmde), "100 mA, 10 mA, 1 mA, 100 µA, 10 µA, 1 µA, 100 nA");
}

TEST(ParamRules, PointCountFieldFloorsBeforeTheAbsoluteValue) {
    // The difference is end minus start: 200 / 3 = 66.67 floors to 66, but -200 / 3 = -66.67
    // floors to -67, whose absolute value is 67. With equal potentials there is nothing to divide
    // and the last argument, the typed count, comes back. DerivePulseSet counts 66 in both
    // directions, so the two must not be merged.
    EXPECT_EQ(DialogPointCount(-100, 100, 3, 5), 66);
    EXPECT_EQ(DialogPointCount(100, -100, 3, 5), 67);
    EXPECT_EQ(DialogPointCount(10, 10, 3, 123), 123);
}

TEST(ParamRules, PulseDialogEnabling) {
    struct Case {
        const char* name;
        // Rows fill this struct by position, so reordering its members could still compile while
        // changing what a case means.
        PulseDialogInput in;
        bool amplitude, pointCount, cgmde, pauses, pauseCount, dme, buttons, seeAdvanced;
        std::string label;
    };
    // Pauses need both a non-zero pause count and an electrode that permits them: a count of 0
    // disables them for the stationary electrode, and DME disables them even with a count of 3.
    // Multi-electrode mode closes the electrode buttons and points to the advanced settings
    // instead.
    const Case cases[] = {
        {"staircase stationary",
         {0, 1, false, false, false, 0, false},
         false,
         false,
         false,
         false,
         true,
         true,
         true,
         false,
         "dE"},
        {"NP, Ep = Ek",
         {1, 1, false, false, true, 2, false},
         true,
         true,
         false,
         true,
         true,
         true,
         true,
         false,
         "E0"},
        {"DME disables pauses",
         {2, 0, false, false, false, 3, false},
         true,
         false,
         false,
         false,
         false,
         true,
         true,
         false,
         "dE"},
        {"CGMDE",
         {3, 2, false, false, false, 0, false},
         true,
         false,
         true,
         false,
         true,
         true,
         true,
         false,
         "dE"},
        {"micro disables DME",
         {2, 2, true, false, false, 1, false},
         true,
         false,
         true,
         true,
         true,
         false,
         true,
         false,
         "dE"},
        {"multi-electrode",
         {2, 1, true, true, false, 1, true},
         true,
         false,
         false,
         true,
         true,
         false,
         false,
         true,
         "dE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PulseDialogEnabling e = PulseEnabling(c.in);
        EXPECT_EQ(e.amplitude, c.amplitude);
        EXPECT_EQ(e.amplitudeLabel, c.label);
        EXPECT_EQ(e.pointCount, c.pointCount);
        // Exactly one of the two fields is open: a sweep takes its point count from the step,
        // while constant potential needs the count typed.
        EXPECT_EQ(e.step, !c.pointCount);
        EXPECT_EQ(e.cgmde, c.cgmde);
        EXPECT_EQ(e.pauses, c.pauses);
        EXPECT_EQ(e.pauseCount, c.pauseCount);
        EXPECT_EQ(e.dme, c.dme);
        EXPECT_EQ(e.electrodeButtons, c.buttons);
        EXPECT_EQ(e.seeAdvanced, c.seeAdvanced);
        EXPECT_EQ(e.microChecked, c.in.micro || c.in.multiElectrode);
        EXPECT_EQ(e.seriesNotice, c.in.programInFile);
    }
}

TEST(ParamRules, ElectrodeAndRangeButtons) {
    struct Case {
        int code;
        int button;
        bool micro;
    };
    const Case cases[] = {{0, 0, false}, {1, 1, false}, {2, 2, false}, {3, 1, true},
                          {4, 1, true},  {5, 2, true},  {6, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Codes 4 and 6 both show button 1 with micro checked, yet each stores back as itself, so
        // the struct has to carry more than these two members.
        const ElectrodeButtons b = ButtonsForElectrode(c.code);
        EXPECT_EQ(b.button, c.button);
        EXPECT_EQ(b.micro, c.micro);
        // Storing the buttons again gives the code back, except that a plain microelectrode (3)
        // is stored as the stationary one (4) as the dialog has no button of its own for it.
        EXPECT_EQ(StoredElectrode(b), c.code == 3 ? 4 : c.code);
    }
    // Checking micro moves button 0 to 1, in line with DME being disabled for microelectrodes, and
    // leaves button 2 alone.
    EXPECT_EQ(ButtonAfterMicroChecked(0), 1);
    EXPECT_EQ(ButtonAfterMicroChecked(2), 2);
    // Range numbers past the list are held to its last button: 6 of seven normally, 3 of four for
    // micro. A negative choice is stored as 0.
    EXPECT_EQ(RangeButtonFor(9, false), 6);
    EXPECT_EQ(RangeButtonFor(5, true), 3);
    EXPECT_EQ(StoredRange(-1), 0);
}

TEST(ParamRules, StoringThePulseDialogKeepsTheStaircaseAmplitude) {
    CurveParams set = DefaultPulseSet();
    // 25 differs from the 99 in the dialog fields, which shows whether the store kept or overwrote
    // the amplitude.
    set[slot::PulseAmplitude] = 25;
    PulseDialogFields f{
        0, 1, 0, 3, 1, 0, -200, 200, 2, 99, 10, 5, 400, 200, 12, 2, {2, true, false}, 3};
    StorePulseDialog(f, set);
    EXPECT_EQ(set[slot::PulseAmplitude], 25);
    EXPECT_EQ(set[slot::Electrode], electrode::CgmdeMicro);
    EXPECT_EQ(set[slot::CurrentRange], 3);
    EXPECT_EQ(set[slot::Sampling], 1);
    EXPECT_EQ(set[slot::PauseCount], 2);
    // Only the technique changes before the second store, so the amplitude is written because this
    // technique uses it.
    f.technique = technique::DifferentialPulse;
    StorePulseDialog(f, set);
    EXPECT_EQ(set[slot::PulseAmplitude], 99);
}

TEST(ParamRules, LinearDialogLabelsAndCycles) {
    const LinearDialogLabels single = LinearLabels(sweep::Single, true);
    EXPECT_STREQ(single.timeLabel, "td");
    EXPECT_STREQ(single.averagingLabel, "uśrednianie");
    EXPECT_FALSE(single.startOption);
    EXPECT_FALSE(single.es);
    const LinearDialogLabels multi = LinearLabels(sweep::Multicyclic, true);
    EXPECT_STREQ(multi.timeLabel, "ts");
    EXPECT_STREQ(multi.timeUnit, "s");
    EXPECT_STREQ(multi.averagingLabel, "liczba cykli");
    EXPECT_TRUE(multi.es);
    EXPECT_FALSE(LinearLabels(sweep::Multicyclic, false).es);
    // The averaging slot holds the cycle count in a multicyclic sweep, so switching to that mode
    // turns 1 into 5. A 0 becomes 1 for a single sweep, and 3 stays as it is for a cyclic one.
    EXPECT_EQ(AveragingOnSweepChange(sweep::Multicyclic, 1), 5);
    EXPECT_EQ(AveragingOnSweepChange(sweep::Single, 0), 1);
    EXPECT_EQ(AveragingOnSweepChange(sweep::Cyclic, 3), 3);

    CurveParams set = DefaultLinearSet();
    // Both values differ from the linear defaults, so the corrections made on opening become
    // visible.
    set[slot::Technique] = 2;
    set[slot::PulseTime] = 40;
    PrepareLinearSetOnOpen(set);
    EXPECT_EQ(set[slot::Technique], technique::LinearSweep);
    EXPECT_EQ(set[slot::PulseTime], 0);
}

TEST(ParamRules, AdvancedSettings) {
    MeasurementSettings s;
    AdvancedInput in;
    in.programInFile = true;
    in.programPath = "/nonexistent.qvcfg";
    // When the program file cannot be used, the call reports failure and leaves the program flag
    // in the settings off.
    EXPECT_FALSE(ApplyAdvanced(in, s));
    EXPECT_FALSE(s.programInFile);

    in.programInFile = false;
    in.multiElectrode = true;
    in.channels = {true, false, true, false, false, false, false, true};
    in.names = {"A", "B", "C", "D", "E", "F", "G", "H"};
    in.rawData = true;
    ASSERT_TRUE(ApplyAdvanced(in, s));
    // Channel i sets bit i: channels 0, 2 and 7 give 1 + 4 + 128 = 161.
    EXPECT_EQ(s.pulse[slot::ChannelMask], 0b10100001);
    EXPECT_EQ(s.pulse[slot::Electrode], electrode::MultiElectrode);
    EXPECT_EQ(s.pulse[slot::RawDataFlag], 1);
    EXPECT_EQ(s.advancedActive, 1);
    EXPECT_EQ(s.channelNames[7], "H");

    s.pulse[slot::Electrode] = electrode::MultiElectrode;
    // Leaving multi-electrode mode must also replace the electrode code, or the set would still
    // select it. The advanced flag drops to 0 although rawData is still true.
    in.multiElectrode = false;
    ASSERT_TRUE(ApplyAdvanced(in, s));
    EXPECT_EQ(s.pulse[slot::Electrode], electrode::Stationary);
    EXPECT_EQ(s.advancedActive, 0);
}

}  // namespace
}  // namespace quorvel
