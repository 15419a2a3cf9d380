// SPDX-License-Identifier: GPL-3.0-or-later
// The marker modes as the operator drives them with clicks: counts, prompts, the lock, the
// right-click rules and the document calls when a task is complete.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/curve_params.h"
#include "core/formatting.h"
#include "document/cquorvel_doc.h"
#include "document/marker_modes.h"
#include "document/marker_texts.h"
#include "document/scripted_operator.h"

namespace quorvel {
namespace {

// Records what the document and the marker modes tell their view. Texts and the lock keep the last
// value, prompts and completed tasks keep the whole sequence, and fits and tracked count calls, so
// a test can check both the final state and how often something happened.
class MarkerView : public View {
  public:
    void ShowPrompt(const std::string& text) override { prompts.push_back(text); }
    // The parameter hides the field of the same name, so this-> is needed for the assignment to
    // reach the field.
    void LockControls(bool locked) override { this->locked = locked; }
    void SetStatusText(const std::string& text) override { status = text; }
    void MarkerTaskCompleted(int task) override { completed.push_back(task); }
    void FitGraph() override { ++fits; }
    void MarkerTrackingChanged() override { ++tracked; }
    std::vector<std::string> prompts;
    std::vector<int> completed;
    std::string status;
    bool locked = false;
    int fits = 0;
    int tracked = 0;
};

// modes is built from doc and doc from op, so the order of the members matters. Curve 0 is active
// when a test starts, and the modes start out idle.
class MarkerModesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        doc.AddView(&view);
        // Two curves of 60 points, potential -600 + 10 i mV, time 5 i ms, a peak over 20..40.
        for (int c = 0; c < 2; ++c) {
            Curve& curve = *doc.Store().At(doc.Store().AddNew(61));
            // The peak covers points 21 to 39, since both comparisons are strict. Point 30 of
            // curve 0 is 1 + 0.3 + 3 = 4.3, and curve 1 lies 1 higher throughout, so 5.3 there.
            // Several tests below rely on these numbers.
            for (int i = 0; i < 60; ++i) {
                curve.AddPoint(5.0 * i, -600.0 + 10.0 * i,
                               1.0 + 0.01 * i + (i > 20 && i < 40 ? 3.0 : 0.0) + c);
            }
            // The curve was created for 61 points but holds 60, so the slot is set to the real
            // number.
            curve.SetParam(slot::PointCount, 60);
        }
        doc.Store().SelectCurve(0);
    }
    // A click on point i of the active curve, as the graph maps it in the potential mode.
    static GraphHit At(int i, int curve = -1) {
        // The mouse x is put 1 mV to the right of the point, so a test can tell whether the code
        // took the mouse position or the point's own potential. A curve of -1 means that no curve
        // was near the click.
        GraphHit hit;
        hit.x = -600.0 + 10.0 * i + 1.0;
        hit.y = 2.0;
        hit.point = i;
        hit.pointX = -600.0 + 10.0 * i;
        hit.curve = curve;
        return hit;
    }
    // The mouse at (x, y) over point i of the active curve, whose drawn value there is pointY.
    static GraphHit Over(double x, double y, int i, double pointY) {
        // Mouse position and curve value are given separately here, because shifting and relative
        // height work with the difference between them.
        GraphHit hit;
        hit.x = x;
        hit.y = y;
        hit.point = i;
        hit.pointX = -600.0 + 10.0 * i;
        hit.pointY = pointY;
        return hit;
    }

    test::ScriptedOperator op;
    CQuorvelDoc doc{op};
    MarkerView view;
    MarkerModes modes{doc};
};

TEST_F(MarkerModesTest, IdleClickActivatesTheHitCurveAndEmptyStoreIgnoresIt) {
    // In the idle mode a click selects the curve it hit and places no marker, so Count stays 0.
    modes.LeftClick(At(5, 1));
    EXPECT_EQ(doc.Store().CurrentIndex(), 1);
    EXPECT_EQ(modes.Count(), 0);
    modes.LeftClick(At(5, -1));  // nothing near the click
    EXPECT_EQ(doc.Store().CurrentIndex(), 1);

    op.answers.push_back(true);  // "delete all?"
    doc.DeleteAll();
    ASSERT_EQ(doc.Store().Count(), 0);
    // The hit names curve 0, which no longer exists. The click must pass without selecting it or
    // leaving the idle mode.
    modes.LeftClick(At(5, 0));
    EXPECT_EQ(doc.Store().Count(), 0);
    EXPECT_EQ(modes.Mode(), marker::ModeActivate);
}

TEST_F(MarkerModesTest, TaskPromptsAndLockLastUntilReset) {
    struct Case {
        int mode;
        int task;
        const char* start;
        bool slider;
    };
    const Case cases[] = {
        {marker::ModeFourMarkers, marker::TaskBackground, "GENERACJA TŁA: ", false},
        {marker::ModeTwoMarkers, marker::TaskCalibrationData, "DANE DO KALIBRACJI: ", false},
        {marker::ModeTwoMarkers, marker::TaskPeakAnalysis, "ANALIZA PIKU/FALI: ", false},
        {marker::ModeTwoMarkers, marker::TaskRegression, "ANALIZA REGRESJI: ", false},
        {marker::ModeShift, marker::TaskShift, "PRZESUWANIE KRZYWEJ: ", true},
        {marker::ModeRelativeHeight, marker::TaskRelativeHeight, "WYSOKOŚĆ WZGLĘDNA: ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        // Three of the tasks share the two-marker mode, so the prompt has to follow the task and
        // not the mode alone.
        modes.SetMode(c.mode, c.task);
        // rfind with start position 0 can match only at the very beginning, so this is a prefix
        // test; the instructions after the task name are left open.
        EXPECT_EQ(modes.Prompt().rfind(c.start, 0), 0u);
        EXPECT_EQ(view.prompts.back(), modes.Prompt());
        EXPECT_TRUE(modes.Locked());
        EXPECT_TRUE(view.locked);
        EXPECT_EQ(modes.SliderEnabled(), c.slider);
        modes.ResetModes();
        EXPECT_FALSE(view.locked);
        EXPECT_EQ(view.prompts.back(), "");
        EXPECT_EQ(modes.Mode(), marker::ModeActivate);
    }
}

TEST_F(MarkerModesTest, MeasuringIgnoresClicksAndStaysLocked) {
    modes.SetMode(marker::ModeMeasuring, marker::TaskNone);
    EXPECT_TRUE(view.locked);
    EXPECT_TRUE(modes.AutoScale());
    // The hit is on curve 1, which an idle click would activate. The current index staying 0 shows
    // that the click was dropped.
    modes.LeftClick(At(3, 1));
    modes.RightClick();
    EXPECT_EQ(modes.Mode(), marker::ModeMeasuring);
    EXPECT_EQ(doc.Store().CurrentIndex(), 0);
    EXPECT_TRUE(view.prompts.empty() || view.prompts.back().empty());
}

TEST_F(MarkerModesTest, TwoMarkersInEitherOrderGiveTheLeftOneFirst) {
    modes.SetMode(marker::ModeTwoMarkers, marker::TaskCalibrationData);
    // Markers keep the order of the clicks: point 45 at -600 + 450 = -150 mV is cursor 1 and point
    // 12 at -480 mV is cursor 2. The range is put in ascending order only when it goes to the
    // calibration.
    modes.LeftClick(At(45));
    modes.LeftClick(At(12));
    EXPECT_EQ(view.status, "Kursor 1: -150.0 mV     Kursor 2: -480.0 mV     ");
    EXPECT_EQ(modes.Marker(1).point, 12);
    // The third click just confirms. Its point 30 does not enter the range, which stays 12 to 45;
    // the task is then reported once, the markers are hidden and the mode returns to idle.
    modes.LeftClick(At(30));
    EXPECT_EQ(doc.Calibration().State().markerFrom, 12);
    EXPECT_EQ(doc.Calibration().State().markerTo, 45);
    EXPECT_EQ(view.completed, std::vector<int>{marker::TaskCalibrationData});
    ASSERT_TRUE(modes.CalibrationRows().has_value());
    EXPECT_EQ(modes.Mode(), marker::ModeActivate);
    EXPECT_FALSE(view.locked);
    EXPECT_FALSE(modes.Marker(0).shown);

    // Peak analysis gets the same ordered range.
    modes.SetMode(marker::ModeTwoMarkers, marker::TaskPeakAnalysis);
    modes.LeftClick(At(40));
    modes.LeftClick(At(20));
    modes.LeftClick(At(1));
    ASSERT_TRUE(modes.PeakFields().has_value());
    EXPECT_EQ(doc.Calibration().State().markerFrom, 20);
    EXPECT_EQ(doc.Calibration().State().markerTo, 40);
    // Both sides come from the same calculation over the same range, so exact equality can be
    // expected.
    EXPECT_EQ(modes.PeakFields()->mean, doc.Calibration().PeakStatistics(20, 40).mean);
    EXPECT_EQ(modes.PeakFields()->count, doc.Calibration().PeakStatistics(20, 40).count);
}

TEST_F(MarkerModesTest, RightClicksTakeMarkersBackAndEndTheMode) {
    modes.SetMode(marker::ModeTwoMarkers, marker::TaskRegression);
    modes.LeftClick(At(10));
    modes.LeftClick(At(20));
    modes.RightClick();
    EXPECT_TRUE(modes.Marker(0).shown);
    EXPECT_FALSE(modes.Marker(1).shown);
    EXPECT_EQ(view.status, "Kursor 1: -500.0 mV     ");
    modes.LeftClick(At(30));  // the second marker again, not the completion
    EXPECT_TRUE(view.completed.empty());
    EXPECT_EQ(modes.Marker(1).point, 30);
    // Two right clicks take back the two markers and leave the mode running. It takes a further
    // one, with no marker left, to end it.
    modes.RightClick();
    modes.RightClick();
    EXPECT_FALSE(modes.Marker(0).shown);
    EXPECT_EQ(modes.Mode(), marker::ModeTwoMarkers);
    modes.RightClick();  // below zero: back to idle
    EXPECT_EQ(modes.Mode(), marker::ModeActivate);
    EXPECT_FALSE(view.locked);
}

TEST_F(MarkerModesTest, FourMarkersGenerateSubtractAndRightClickKeepsTheMarkers) {
    modes.SetMode(marker::ModeFourMarkers, marker::TaskBackground);
    for (int i : {0, 15, 50, 59}) modes.LeftClick(At(i));
    EXPECT_FALSE(doc.Processing().State().background.backgroundShown);
    modes.LeftClick(At(5));
    EXPECT_TRUE(doc.Processing().State().background.backgroundShown);

    // A right click after the fifth removes the background but keeps all four markers.
    modes.RightClick();
    EXPECT_FALSE(doc.Processing().State().background.backgroundShown);
    for (int k = 0; k < marker::kMarkers; ++k) EXPECT_TRUE(modes.Marker(k).shown);
    modes.LeftClick(At(5));
    EXPECT_TRUE(doc.Processing().State().background.backgroundShown);

    // With the background shown, one more click subtracts it. Point 10 goes from 1.1 to 0, and
    // point 30 from 4.3 to 3.0, the bare peak height.
    modes.LeftClick(At(5));
    const Curve& first = *doc.Store().At(0);
    EXPECT_NEAR(first.GetCurrent(10), 0.0, 1e-9);
    EXPECT_NEAR(first.GetCurrent(30), 3.0, 1e-9);
    EXPECT_EQ(doc.Store().At(1)->GetCurrent(30), 5.3);  // only the active curve
    EXPECT_EQ(view.fits, 1);
    EXPECT_EQ(modes.Mode(), marker::ModeActivate);
    EXPECT_FALSE(view.locked);
}

TEST_F(MarkerModesTest, MarkerAndMouseTextsFollowTheAxisMode) {
    modes.SetMode(marker::ModeTwoMarkers, marker::TaskPeakAnalysis);
    doc.Store().SetXAxisMode(1);
    GraphHit hit = At(7);
    // At fills in a potential, but in the time mode the graph maps a point to its time: point 7 is
    // at 5 * 7 = 35 ms.
    hit.pointX = 35.0;
    modes.LeftClick(hit);
    EXPECT_EQ(view.status, "Kursor 1: 35 ms     ");
    doc.Store().SetXAxisMode(2);
    EXPECT_EQ(modes.MarkerText(), "");

    modes.ResetModes();
    doc.Store().SetXAxisMode(0);
    modes.MouseMove(-120.04, 1.5);
    // Only the start is compared, up to the current, whose text depends on the unit. Potentials
    // are shown with one decimal, while the time below is cut to whole milliseconds, 35.9 to 35.
    EXPECT_EQ(view.status.rfind("Położenie myszy: E = -120.0 mV    I = ", 0), 0u);
    doc.Store().SetXAxisMode(1);
    modes.MouseMove(35.9, 1.5);
    EXPECT_EQ(view.status.rfind("Położenie myszy: t = 35 ms    I = ", 0), 0u);
    // A marker text of our own shows whether the status was written at all: in the sample-number
    // mode a mouse move must leave it alone, not clear it.
    view.status = "kept";
    doc.Store().SetXAxisMode(2);
    modes.MouseMove(3, 1.5);
    EXPECT_EQ(view.status, "kept");
}

TEST_F(MarkerModesTest, EntryChecksNeedASingleActiveCurve) {
    struct Case {
        const char* command;
        std::function<bool(CQuorvelDoc&)> check;
        const char* message;
    };
    const Case cases[] = {
        {"Generacja tła", [](CQuorvelDoc& d) { return d.Processing().CanGenerateBackground(); },
         "Brak krzywej aktywnej"},
        {"Przesuwanie", [](CQuorvelDoc& d) { return d.Processing().CanShiftCurve(); },
         "Brak krzywej / krzywych aktywnych"},
        {"Współrzędne względne",
         [](CQuorvelDoc& d) { return d.Processing().CanShowRelativeHeight(); },
         "Brak krzywej / krzywych aktywnych"},
        {"Analiza statystyczna piku/fali",
         [](CQuorvelDoc& d) { return d.Calibration().CanStartPeakStatistics(); },
         "Brak krzywej / krzywych aktywnych"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Having no curve active and having all of them active are refused alike, with the same
        // text. The messages are cleared before each check, so the comparison also proves that
        // exactly one was posted.
        for (int selection : {CurveStore::NoCurve, CurveStore::AllCurves}) {
            doc.Store().SelectCurve(selection);
            op.messages.clear();
            EXPECT_FALSE(c.check(doc));
            EXPECT_EQ(op.messages, std::vector<std::string>{c.message});
        }
        doc.Store().SelectCurve(1);
        op.messages.clear();
        EXPECT_TRUE(c.check(doc));
        EXPECT_TRUE(op.messages.empty());
    }
}

TEST_F(MarkerModesTest, ShiftMovesTheActiveCurveByEveryClickUntilARightClick) {
    // Curve 1 is chosen so that curve 0 can serve as the control that must not move.
    doc.Store().SelectCurve(1);
    const double before10 = doc.Store().At(1)->GetCurrent(10);
    const double before50 = doc.Store().At(1)->GetCurrent(50);
    const double other = doc.Store().At(0)->GetCurrent(10);
    // The hit says 2.11 although the curve itself holds 2.2 at point 20. The shift is y minus
    // pointY of the hit, 0.75, and would come out as 0.66 if it were read from the stored curve.
    modes.SetMode(marker::ModeShift, marker::TaskShift);
    // Clicked 0.75 above the curve's point 20: the whole curve goes up by 0.75.
    modes.LeftClick(Over(-399.0, 2.11 + 0.75, 20, 2.11));
    EXPECT_EQ(modes.Count(), 0);
    EXPECT_NEAR(doc.Store().At(1)->GetCurrent(10), before10 + 0.75, 1e-12);
    EXPECT_NEAR(doc.Store().At(1)->GetCurrent(50), before50 + 0.75, 1e-12);
    EXPECT_EQ(doc.Store().At(0)->GetCurrent(10), other);
    EXPECT_TRUE(doc.Store().At(1)->IsDirty());
    // Every click shifts again; a click off any point leaves the curve alone.
    modes.LeftClick(Over(-399.0, 0.0, 20, 2.86));
    EXPECT_NEAR(doc.Store().At(1)->GetCurrent(10), before10 - 2.11, 1e-12);
    GraphHit nowhere;
    nowhere.y = 5.0;
    modes.LeftClick(nowhere);
    EXPECT_NEAR(doc.Store().At(1)->GetCurrent(10), before10 - 2.11, 1e-12);
    EXPECT_TRUE(view.locked);
    // The undo step of a shift takes back that click only.
    doc.Undo();
    EXPECT_NEAR(doc.Store().At(1)->GetCurrent(10), before10 + 0.75, 1e-12);

    modes.RightClick();
    EXPECT_EQ(modes.Mode(), marker::ModeActivate);
    EXPECT_FALSE(view.locked);
}

TEST_F(MarkerModesTest, RelativeHeightDrawsTheBaseLineAndTracksTheHeight) {
    modes.SetMode(marker::ModeRelativeHeight, marker::TaskRelativeHeight);
    EXPECT_TRUE(modes.AutoScale());
    modes.LeftClick(Over(-600.0, 1.0, 0, 1.0));
    EXPECT_FALSE(modes.BaseLine().shown);
    // The rubber band runs through the first point and the mouse.
    modes.MouseMove(Over(-100.0, 2.0, 50, 1.5));
    EXPECT_TRUE(modes.BaseLine().shown);
    EXPECT_NEAR(modes.BaseLine().slope, 0.002, 1e-12);
    EXPECT_NEAR(modes.BaseLine().intercept, 2.2, 1e-12);
    EXPECT_FALSE(modes.HeightCursorShown());

    // The second click fixes the line through itself: y = 1 + 0.001 (x + 600).
    modes.LeftClick(Over(-10.0, 1.59, 59, 1.59));
    EXPECT_NEAR(modes.BaseLine().slope, 0.001, 1e-12);
    EXPECT_TRUE(modes.HeightCursorShown());
    // Point 30 of the curve (4.3 µA at -300 mV) lies 3 µA above the line there.
    const int tracked = view.tracked;
    // The line is evaluated at the mouse x: 1 + 0.001 * 299 = 1.299. The height is the curve value
    // 4.3 minus that; the mouse y of 0 plays no part.
    modes.MouseMove(Over(-301.0, 0.0, 30, 4.3));
    EXPECT_DOUBLE_EQ(modes.HeightCursorX(), -301.0);
    EXPECT_NEAR(modes.RelativeHeight(), 4.3 - 1.299, 1e-12);
    EXPECT_GT(view.tracked, tracked);
    EXPECT_EQ(view.status, "Względne położenie punktu: -301.0 mV  " +
                               FormatCurrent(4.3 - 1.299, doc.Store().UnitCode()) + " ");
    EXPECT_NEAR(modes.BaseLine().slope, 0.001, 1e-12);  // moving no longer bends the line

    // Back to the rubber band, then the line goes, then the mode ends.
    modes.RightClick();
    EXPECT_FALSE(modes.HeightCursorShown());
    EXPECT_TRUE(modes.BaseLine().shown);
    EXPECT_FALSE(modes.BaseLine().hasData);
    // The first point survived the right click, so the band runs from (-600, 1.0) to (-200, 3.0):
    // 2 / 400 = 0.005.
    modes.MouseMove(Over(-200.0, 3.0, 40, 1.4));
    EXPECT_NEAR(modes.BaseLine().slope, 0.005, 1e-12);
    modes.RightClick();
    EXPECT_FALSE(modes.BaseLine().shown);
    EXPECT_EQ(modes.Mode(), marker::ModeRelativeHeight);
    modes.RightClick();
    EXPECT_EQ(modes.Mode(), marker::ModeActivate);

    // A third click ends it too, and in the sample-number mode the status line keeps its text.
    modes.SetMode(marker::ModeRelativeHeight, marker::TaskRelativeHeight);
    modes.LeftClick(Over(-600.0, 1.0, 0, 1.0));
    modes.LeftClick(Over(-10.0, 1.59, 59, 1.59));
    doc.Store().SetXAxisMode(2);
    view.status = "kept";
    modes.MouseMove(Over(-300.0, 0.0, 30, 4.3));
    EXPECT_EQ(view.status, "kept");
    modes.LeftClick(Over(-300.0, 0.0, 30, 4.3));
    EXPECT_EQ(modes.Mode(), marker::ModeActivate);
    EXPECT_FALSE(modes.BaseLine().shown);
    EXPECT_FALSE(modes.HeightCursorShown());
    EXPECT_FALSE(view.locked);
}

TEST_F(MarkerModesTest, BaseLineThroughOneXHasNoHeight) {
    modes.SetMode(marker::ModeRelativeHeight, marker::TaskRelativeHeight);
    modes.LeftClick(Over(-300.0, 1.0, 30, 4.3));
    // Both clicks have x = -300, so the slope divides by zero. The height must come out as
    // infinite or not a number, never as a plausible value, and the mode goes on.
    modes.LeftClick(Over(-300.0, 2.0, 30, 4.3));
    modes.MouseMove(Over(-200.0, 0.0, 40, 1.4));
    EXPECT_FALSE(std::isfinite(modes.RelativeHeight()));
    EXPECT_EQ(modes.Mode(), marker::ModeRelativeHeight);
}

TEST(MarkerTexts, StatusAndReadoutTexts) {
    struct Case {
        const char* name;
        std::optional<std::string> text;
        std::optional<std::string> expected;
    };
    // The second marker is not shown. It is left out of the text, but the third keeps its own
    // number, so the text goes from cursor 1 to cursor 3.
    const MarkerPoint markers[] = {{true, 3, -120.04}, {false, -1, 0.0}, {true, 9, 35.9}};
    // In the sample-number mode MarkerText gives an empty string, while the mouse and height texts
    // give no value at all. That is the difference between clearing the status line and leaving it
    // as it was.
    const Case cases[] = {
        {"markers, potential", MarkerText(0, markers),
         "Kursor 1: -120.0 mV     Kursor 3: 35.9 mV     "},
        {"markers, time", MarkerText(1, markers), "Kursor 1: -120 ms     Kursor 3: 35 ms     "},
        {"markers, sample number", MarkerText(2, markers), ""},
        {"mouse, potential", MousePositionText(0, -120.04, 1.5, 0),
         "Położenie myszy: E = -120.0 mV    I = " + FormatCurrent(1.5, 0)},
        {"mouse, time", MousePositionText(1, 35.9, 1.5, 0),
         "Położenie myszy: t = 35 ms    I = " + FormatCurrent(1.5, 0)},
        {"mouse, sample number", MousePositionText(2, 3.0, 1.5, 0), std::nullopt},
        {"height, potential", RelativeHeightText(0, 12.0, -0.25, 0),
         "Względne położenie punktu: 12.0 mV  " + FormatCurrent(-0.25, 0) + " "},
        {"height, time", RelativeHeightText(1, 1500.7, 2.0, 0),
         "Względne położenie punktu: 1500 ms  " + FormatCurrent(2.0, 0) + " "},
        {"height, sample number", RelativeHeightText(2, 1.0, 2.0, 0), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, c.expected) << c.name;
}

}  // namespace
}  // namespace quorvel
