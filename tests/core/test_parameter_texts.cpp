// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/curve.h"
#include "core/curve_params.h"
#include "core/parameter_texts.h"

namespace quorvel {
namespace {

using Texts = ParameterPanelTexts;

// The base curve that the rows below alter. Changing a value here changes the expected text of
// several rows at once, for example 141 appears in both the sampling and the linear sweep texts.
std::unique_ptr<Curve> DpCurve() {
    auto curve = std::make_unique<Curve>(1);
    // The braces set all slots to 0, so options not named below, such as the channel mask and the
    // pause count, are off.
    CurveParams p{};
    p[slot::Technique] = technique::DifferentialPulse;
    p[slot::MeasurementMode] = 1;
    p[slot::Electrode] = electrode::Stationary;
    p[slot::Cell] = 1;
    p[slot::CurrentRange] = 3;
    p[slot::Averaging] = 1;
    p[slot::StartPotential] = -900;
    p[slot::EndPotential] = -195;
    p[slot::StepOrRate] = 5;
    p[slot::PulseAmplitude] = 50;
    p[slot::PulseTime] = 20;
    p[slot::WaitTime] = 30;
    p[slot::DelayTime] = 0;
    p[slot::PointCount] = 141;
    p[slot::Day] = 5;
    p[slot::Month] = 3;
    p[slot::Year] = 2026;
    p[slot::Hour] = 7;
    p[slot::Minute] = 8;
    p[slot::Second] = 9;
    curve->SetParams(p);
    curve->SetName("Próbka");
    curve->SetFileName("/dane/Pomiar.volt");
    return curve;
}

TEST(ParameterPanelTexts, FieldsOfEveryVariant) {
    struct Case {
        const char* name;
        std::function<void(Curve&)> setup;
        // Picks what a row compares. Several fields are often joined with "|", so one expected
        // string covers them all and shows which part differs.
        std::function<std::string(const Texts&)> field;
        std::string expected;
    };
    // The lambda keeps its own vector, because the array behind an initializer_list ends with the
    // call that made it, long before the loop runs the setup.
    auto set = [](std::initializer_list<std::pair<int, int>> slots) {
        return [slots = std::vector<std::pair<int, int>>(slots)](Curve& c) {
            for (const auto& [s, v] : slots) c.SetParam(s, v);
        };
    };
    auto none = [](Curve&) {};
    // Some rows sit on a limit. The name of 25 + 5 = 30 characters stays whole, while the one of
    // 31 becomes "..." plus its last 27, again 30, and the closing space comes on top in both.
    // Mask 0x81 has its highest and lowest bits set and gives channels 1 and 8. Averaging 1 shows
    // nothing, but a multicyclic sweep shows its cycle count even when it is 1.
    const std::vector<Case> cases = {
        {"file name lowered with a space", none, [](const Texts& t) { return t.fileName; },
         "/dane/pomiar.volt "},
        {"file name of 30 characters whole",
         [](Curve& c) { c.SetFileName(std::string(25, 'A') + ".volt"); },
         [](const Texts& t) { return t.fileName; }, std::string(25, 'a') + ".volt "},
        {"file name of 31 characters: dots and the last 27",
         [](Curve& c) { c.SetFileName("X" + std::string(25, 'B') + ".volt"); },
         [](const Texts& t) { return t.fileName; }, "..." + std::string(22, 'b') + ".volt "},
        {"curve name", none, [](const Texts& t) { return t.curveName; }, "Próbka "},
        {"date", none, [](const Texts& t) { return t.date; }, " 5/03/2026 "},
        {"time", none, [](const Texts& t) { return t.time; }, "07:08:09 "},
        {"pulse technique", none, [](const Texts& t) { return t.technique; }, "DP , woltamper."},
        {"polarographic cyclic normal pulse",
         set({{slot::Technique, technique::NormalPulse},
              {slot::MeasurementMode, 0},
              {slot::SweepMode, 1}}),
         [](const Texts& t) { return t.technique + "|" + t.fourthLabel + "|" + t.time3Label; },
         "NP, cykliczna, polarograf.|E0|tk"},
        {"sampling", set({{slot::Sampling, 1}}), [](const Texts& t) { return t.sampling; },
         "Próbkowanie : podwójne, 141 punktów"},
        {"all eight channels in order", set({{slot::ChannelMask, 0xFF}}),
         [](const Texts& t) { return t.channels; }, "Kanały : 1 2 3 4 5 6 7 8 "},
        {"channel 1 is the high bit", set({{slot::ChannelMask, 0x81}}),
         [](const Texts& t) { return t.channels; }, "Kanały : 1 8 "},
        {"range of a microelectrode",
         set({{slot::Electrode, electrode::Microelectrode}, {slot::CurrentRange, 1}}),
         [](const Texts& t) { return t.range; }, "500 nA"},
        {"averaging below 2 is empty", none,
         [](const Texts& t) { return t.averagingLabel + t.averagingValue; }, ""},
        {"averaging", set({{slot::Averaging, 4}}),
         [](const Texts& t) { return t.averagingLabel + t.averagingValue; }, "Uśrednianie : 4 "},
        {"multicyclic sweep shows cycles even for one",
         set({{slot::Technique, technique::LinearSweep}, {slot::SweepMode, 2}}),
         [](const Texts& t) { return t.averagingLabel + t.averagingValue; }, "Liczba cykli : 1"},
        {"linear technique and rate",
         set({{slot::Technique, technique::LinearSweep}, {slot::StepOrRate, 11}}),
         [](const Texts& t) { return t.technique + "|" + t.sampling; },
         "LSV , 141 punktów|dE/dt  : 1 V/s"},
        {"linear hides Es, tw and the third time",
         set({{slot::Technique, technique::LinearSweep}, {slot::StartPotentialOption, 1}}),
         [](const Texts& t) {
             // The four flags print as 0 or 1, so "0000" means that all these fields are hidden,
             // although the start potential option is set. The first time is now labelled ts and
             // shows 0, not the pulse time of 20.
             return std::to_string(t.esShown) + std::to_string(t.twShown) +
                    std::to_string(t.time3Shown) + std::to_string(t.fourthShown) + "|" +
                    t.time1Label + t.time1Value + t.time1Unit;
         },
         "0000|ts   0s"},
        {"pulse potentials and times", none,
         [](const Texts& t) {
             // The values are padded to four characters, which is why 5 is expected as "   5"
             // while -900 fills the width. dE is the pulse amplitude 50, tp the pulse time 20 and
             // tw the wait time 30.
             return t.ep + "|" + t.ek + "|" + t.es + "|" + t.fourthLabel + t.fourthValue + "|" +
                    t.time1Label + t.time1Value + "|" + t.twValue + "|" + t.time3Label +
                    t.time3Value;
         },
         "-900|-195|   5|dE  50|tp  20|  30|td   0"},
        {"CGMDE electrode, i-t and its gap",
         set({{slot::Electrode, electrode::Cgmde},
              {slot::CgmdeMode, 2},
              {slot::Cell, 2},
              {slot::DelayTime, 100},
              {slot::CgmdeImpulseCount, 3},
              {slot::CgmdeValveTime, 80}}),
         [](const Texts& t) {
             // The three drop values are joined without a separator, so the padding alone keeps
             // them apart: "   3", "  80" and " 200", followed by the unit.
             return t.electrode + "|" + t.dropHeaders[0] + "|" + t.dropValues[0] + t.dropValues[1] +
                    t.dropValues[2] + t.dropUnit;
         },
         "CGMDE, i-t, naczynie wewnętrzne|kropla|   3  80 200ms"},
        {"drop generation only for the CGMDE itself",
         set({{slot::Electrode, electrode::CgmdeMicro}, {slot::CgmdeMode, 3}}),
         [](const Texts& t) { return t.electrode + "|" + t.dropHeaders[0]; },
         "mikroelektroda CGMDE, i-t sumowanie, naczynie 3-elektrodowe|"},
        {"pauses",
         set({{slot::PauseCount, 2},
              {slot::PausePotential + 1, -350},
              {slot::PauseMinutes + 1, 2},
              {slot::PauseSeconds + 1, 5}}),
         [](const Texts& t) {
             // Index 1 is the second pause, printed as "2.", and takes its values from the slots
             // at offset 1. With a pause count of 2, the row at index 2 must stay empty.
             return t.pausesHeading + "|" + t.pauses[1].number + t.pauses[1].potential + "|" +
                    t.pauses[1].time + "|" + t.pauses[2].number;
         },
         "PRZERWY|2.-350 mV|02:05|"},
        {"no pauses on a DME", set({{slot::Electrode, electrode::Dme}, {slot::PauseCount, 2}}),
         [](const Texts& t) { return t.pausesHeading + t.pauses[0].number; }, ""},
        {"raw data", set({{slot::RawDataFlag, 1}}), [](const Texts& t) { return t.bottomLine; },
         "Dane nieuśrednione"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh curve for each row, so slots changed by one setup do not show up in the next.
        auto curve = DpCurve();
        c.setup(*curve);
        EXPECT_EQ(c.field(ComposeParameterPanel(curve.get())), c.expected);
    }
    // A null curve is allowed and gives empty texts instead of a crash. The label of the first
    // time is still filled in, as "td".
    const Texts empty = ComposeParameterPanel(nullptr);
    EXPECT_TRUE(empty.fileName.empty() && empty.technique.empty() && empty.ep.empty());
    EXPECT_EQ(empty.time1Label, "td");
}

TEST(ParameterPanelTexts, CaseAndShorteningKeepPolishLetters) {
    // The Polish letters take two bytes each in UTF-8, so a byte-wise ASCII conversion would leave
    // them in the old case. The µ is checked only for lowering, where it has to stay as it is.
    EXPECT_EQ(Utf8Upper("próbka łąka żółw ść"), "PRÓBKA ŁĄKA ŻÓŁW ŚĆ");
    EXPECT_EQ(Utf8Lower("PRÓBKA ŁĄKA ŻÓŁW ŚĆ µA"), "próbka łąka żółw ść µa");
    // The limit counts characters, not bytes: the text has 10 characters in 15 bytes, and limit 9
    // leaves three dots and the last six. No letter may be cut in half.
    EXPECT_EQ(ShortenTail("ąąąąąbcdef", 9), "...ąbcdef");
    // Three characters in four bytes are within a limit of 3, so the text is returned whole.
    EXPECT_EQ(ShortenTail("ąbc", 3), "ąbc");
}

}  // namespace
}  // namespace quorvel
