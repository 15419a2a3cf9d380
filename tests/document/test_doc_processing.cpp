// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/curve_params.h"
#include "document/cquorvel_doc.h"
#include "document/scripted_operator.h"
#include "processing/median_filter.h"

namespace quorvel {
namespace {

// Drives the processing commands of a document (smoothing, spike removal, background, averaging,
// peak search) and checks what they leave behind: curve values, flags, undo history, selection and
// operator messages. The view defined here only counts calls, and the fixture registers it before
// a test begins. A test fills the store, selects a curve or one of the NoCurve and AllCurves
// markers, then runs a command, because smoothing, spike removal and background subtraction take
// their targets from the selection. Expected values are often recomputed from the functions that
// filled the curves, which allows exact comparison.
class ProcessingView : public View {
  public:
    void Refresh() override { ++refreshes; }
    void ShowPeakMarks() override { ++peakMarkRequests; }
    int refreshes = 0;
    int peakMarkRequests = 0;
};

// Gives a test an empty document whose operator records messages and captions, so commands run
// without a user and their outcome is read back through the store.
class DocProcessing : public ::testing::Test {
  protected:
    void SetUp() override { doc.AddView(&view); }

    // A curve with currents f(i) for i < n, PointCount n.
    Curve& AddCurve(int n, const std::function<double(int)>& f) {
        // Room is asked for one point more than is added; the curve's length is recorded
        // separately in slot::PointCount.
        Curve& curve = *doc.Store().At(doc.Store().AddNew(n + 1));
        for (int i = 0; i < n; ++i) curve.AddPoint(i, i, f(i));
        curve.SetParam(slot::PointCount, n);
        return curve;
    }
    // A sine plus a repeatable jitter: 7919 % 13 is 2, so i = 1 adds 2 * 0.05 = 0.10 and i = 7
    // adds (14 % 13) * 0.05 = 0.05. The jumps between neighbours give a filter something to
    // change, and a test can recompute the raw values at any time.
    static double Bumpy(int i) { return std::sin(i * 0.3) + ((i * 7919) % 13) * 0.05; }
    std::vector<std::string>& Messages() { return op.messages; }

    // doc is built from op, so op has to be declared first.
    test::ScriptedOperator op;
    CQuorvelDoc doc{op};
    ProcessingView view;
};

TEST_F(DocProcessing, CommandsRefuseWithTheirMessages) {
    struct Case {
        const char* name;
        int curves;   // curves in the store
        int current;  // selection
        std::function<void(CQuorvelDoc&)> command;
        std::string message;
    };
    // Several cases break more than one condition, which fixes the order of the checks for
    // subtraction: empty store, then selection, then background. With two curves and none current,
    // subtracting from the active ones complains about the selection although no background exists
    // either. Subtracting from the inactive ones accepts NoCurve, since the whole store then
    // counts as inactive, and gets as far as "Brak tła".
    const Case cases[] = {
        {"smooth, none current", 2, CurveStore::NoCurve,
         [](CQuorvelDoc& d) { d.Processing().Smooth(); }, "Brak krzywej / krzywych aktywnych"},
        {"settings, none current", 2, CurveStore::NoCurve,
         [](CQuorvelDoc& d) { d.Processing().CanOpenInterpretationSettings(); },
         "Brak krzywej / krzywych aktywnych"},
        {"spikes, none current", 1, CurveStore::NoCurve,
         [](CQuorvelDoc& d) { d.Processing().CanOpenSpikeRemoval(); },
         "Brak krzywej / krzywych aktywnych"},
        {"average, empty", 0, CurveStore::NoCurve, [](CQuorvelDoc& d) { d.Processing().Average(); },
         "Brak krzywej / krzywych"},
        {"generate, all curves", 2, CurveStore::AllCurves,
         [](CQuorvelDoc& d) { d.Processing().CanGenerateBackground(); }, "Brak krzywej aktywnej"},
        {"remember, empty", 0, CurveStore::NoCurve,
         [](CQuorvelDoc& d) { d.Processing().RememberActiveAsBackground(); }, "Brak krzywych"},
        {"remember, all curves", 2, CurveStore::AllCurves,
         [](CQuorvelDoc& d) { d.Processing().RememberActiveAsBackground(); },
         "Brak krzywej aktywnej"},
        {"subtract active, empty", 0, CurveStore::NoCurve,
         [](CQuorvelDoc& d) { d.Processing().SubtractBackgroundFromActive(); },
         "Brak krzywej / krzywych"},
        {"subtract active, none current", 2, CurveStore::NoCurve,
         [](CQuorvelDoc& d) { d.Processing().SubtractBackgroundFromActive(); },
         "Brak krzywej / krzywych aktywnych"},
        {"subtract active, no background", 2, 0,
         [](CQuorvelDoc& d) { d.Processing().SubtractBackgroundFromActive(); }, "Brak tła"},
        {"subtract inactive, empty", 0, CurveStore::NoCurve,
         [](CQuorvelDoc& d) { d.Processing().SubtractBackgroundFromInactive(); },
         "Brak krzywej / krzywych"},
        {"subtract inactive, all curves", 2, CurveStore::AllCurves,
         [](CQuorvelDoc& d) { d.Processing().SubtractBackgroundFromInactive(); },
         "Aktywne wszystkie krzywe"},
        {"subtract inactive, no background", 2, CurveStore::NoCurve,
         [](CQuorvelDoc& d) { d.Processing().SubtractBackgroundFromInactive(); }, "Brak tła"},
        {"peaks, all curves", 2, CurveStore::AllCurves,
         [](CQuorvelDoc& d) { d.Processing().SearchPeaks(); }, "Brak krzywej / krzywych aktywnych"},
    };
    for (const Case& c : cases) {
        // A new operator and document for each case keep messages and undo steps from leaking into
        // the next one.
        test::ScriptedOperator caseOp;
        CQuorvelDoc caseDoc(caseOp);
        for (int k = 0; k < c.curves; ++k) {
            Curve& curve = *caseDoc.Store().At(caseDoc.Store().AddNew(40));
            for (int i = 0; i < 30; ++i) curve.AddPoint(i, i, Bumpy(i));
            curve.SetParam(slot::PointCount, 30);
        }
        caseDoc.Store().SelectCurve(c.current);
        c.command(caseDoc);
        ASSERT_EQ(caseOp.messages.size(), 1u) << c.name;
        EXPECT_EQ(caseOp.messages[0], c.message) << c.name;
        // A refused command must not record an undo step, or the user's next Undo would appear to
        // do nothing.
        EXPECT_FALSE(caseDoc.Store().History().CanUndo()) << c.name;
        // Point 5 serves as a sample to show that the refusal left the values alone.
        for (int k = 0; k < c.curves; ++k)
            EXPECT_EQ(caseDoc.Store().At(k)->GetCurrent(5), Bumpy(5)) << c.name;
    }
}

TEST_F(DocProcessing, SettingsDialogValidation) {
    struct Case {
        const char* name;
        std::function<void(InterpretationSettings&)> edit;
        bool accepted;
    };
    const Case cases[] = {
        {"defaults", [](InterpretationSettings&) {}, true},
        {"even SG window", [](InterpretationSettings& s) { s.sgWindow = 8; }, false},
        {"SG degree above window - 1",
         [](InterpretationSettings& s) {
             // The highest degree for a window of 3 is 2, so 3 is one too many.
             s.sgWindow = 3;
             s.sgDegree = 3;
         },
         false},
        {"SG degree window - 1",
         [](InterpretationSettings& s) {
             // The boundary itself is accepted: window 5 allows degree 4.
             s.sgWindow = 5;
             s.sgDegree = 4;
         },
         true},
        {"even aperture", [](InterpretationSettings& s) { s.medianAperture = 6; }, false},
        {"even adaptive window", [](InterpretationSettings& s) { s.adaptiveWindow = 14; }, false},
        {"adaptive window not above degree",
         [](InterpretationSettings& s) {
             // The window is odd here, so the refusal comes from the degree: 7 is not above 7.
             s.adaptiveWindow = 7;
             s.adaptiveMaxDegree = 7;
         },
         false},
        {"aperture above 21", [](InterpretationSettings& s) { s.medianAperture = 23; }, false},
        {"window 31", [](InterpretationSettings& s) { s.adaptiveWindow = 31; }, true},
    };
    for (const Case& c : cases) {
        // Applied again in each pass, because an accepted case replaces the stored settings and
        // the next one needs the 9 back.
        InterpretationSettings s;
        s.sgWindow = 9;  // a stored value that a refused dialog must not replace
        ASSERT_TRUE(doc.Processing().ApplyInterpretationSettings(s, false));
        // The edit starts from default settings and not from the stored ones, so a case differs
        // from the defaults only in the fields it sets.
        InterpretationSettings edited;
        c.edit(edited);
        op.messages.clear();
        EXPECT_EQ(doc.Processing().ApplyInterpretationSettings(edited, false), c.accepted)
            << c.name;
        // The whole list is compared, so an accepted dialog must also stay silent.
        EXPECT_EQ(op.messages, c.accepted ? std::vector<std::string>{}
                                          : std::vector<std::string>{"Niepoprawne parametry"})
            << c.name;
        // Refusal is all or nothing: the stored window stays 9 even when the faulty field was a
        // different one.
        EXPECT_EQ(doc.Processing().State().settings.sgWindow, c.accepted ? edited.sgWindow : 9)
            << c.name;
    }
}

TEST_F(DocProcessing, SmoothingAllCurvesWithUndoAndTheRecordRule) {
    AddCurve(50, Bumpy);
    AddCurve(50, [](int i) { return Bumpy(i) * 2; });
    doc.Store().SelectCurve(CurveStore::AllCurves);
    // Applying the settings with true as the second argument also runs the smoothing; no separate
    // Smooth() call is made before the results are checked.
    InterpretationSettings s;
    s.smoothingMethod = smoothing_method::Median;
    s.medianKind = median_kind::M33;
    ASSERT_TRUE(doc.Processing().ApplyInterpretationSettings(s, true));
    for (int k = 0; k < 2; ++k) {
        std::vector<double> expected(50);
        // The second curve was filled with twice Bumpy, hence the factor k + 1. The raw values
        // then go through the filter function directly, and the command must give exactly the same
        // doubles.
        for (int i = 0; i < 50; ++i) expected[i] = (k + 1) * Bumpy(i);
        SmoothMedianValues(expected, median_kind::M33, 7);
        EXPECT_EQ(doc.Store().At(k)->CopyCurrents(), expected) << k;
        EXPECT_EQ(doc.Store().At(k)->GetParam(slot::ProcessedFlag), 1);
    }
    EXPECT_GT(view.refreshes, 0);
    // Undo brings back the flag together with the values, so a restored curve does not pass for a
    // processed one.
    doc.Undo();
    EXPECT_EQ(doc.Store().At(0)->GetCurrent(1), Bumpy(1));
    EXPECT_EQ(doc.Store().At(0)->GetParam(slot::ProcessedFlag), 0);

    // A single active CGMDE i-t curve cannot be median-smoothed; under all curves it can.
    Curve& records = *doc.Store().At(0);
    // These three slots together make the curve one of the records that the median refuses when it
    // is active alone.
    records.SetParam(slot::Electrode, electrode::Cgmde);
    records.SetParam(slot::CgmdeMode, 2);
    records.SetParam(slot::CgmdeImpulseCount, 10);
    doc.Store().SelectCurve(0);
    op.messages.clear();
    doc.Processing().Smooth();
    EXPECT_EQ(op.messages, std::vector<std::string>{"Numer xx"});
    // Captions are not cleared beforehand, so this also shows that no earlier step of the test
    // left one.
    EXPECT_EQ(op.captions, std::vector<std::string>{"Błąd"});
    EXPECT_EQ(doc.Store().At(0)->GetCurrent(1), Bumpy(1));
    doc.Store().SelectCurve(CurveStore::AllCurves);
    doc.Processing().Smooth();
    // The refused attempt changed nothing, so the expected result is again a single pass over the
    // raw values.
    std::vector<double> expected(50);
    for (int i = 0; i < 50; ++i) expected[i] = Bumpy(i);
    SmoothMedianValues(expected, median_kind::M33, 7);
    EXPECT_EQ(doc.Store().At(0)->CopyCurrents(), expected);
}

TEST_F(DocProcessing, SpikeRemovalMessageOnlyForASingleCurve) {
    // A slope with ripple of at most 0.02 and one spike. Point 40 holds 0.8 + 5.0 + 6 * 0.002 =
    // 5.812, and removal has to bring it to within 0.1 of the slope's 0.8.
    auto spiky = [](int i) { return 0.02 * i + (i == 40 ? 5.0 : 0.0) + ((i * 37) % 11) * 0.002; };
    AddCurve(90, spiky);
    AddCurve(90, spiky);
    doc.Store().SelectCurve(1);
    InterpretationSettings s;
    // The refused window leaves the curves as they were, so the accepted run below still finds the
    // spike.
    s.spikeWindow = 4;
    EXPECT_FALSE(doc.Processing().ApplySpikeRemoval(s));
    EXPECT_EQ(op.messages.back(), "Niepoprawne parametry");
    s.spikeWindow = 15;
    op.messages.clear();
    ASSERT_TRUE(doc.Processing().ApplySpikeRemoval(s));
    ASSERT_EQ(op.messages.size(), 1u);
    EXPECT_EQ(op.messages[0].rfind("Szpilki: ", 0), 0u);
    // The spaces around 40 make sure that the whole index is reported and not digits inside a
    // longer number.
    EXPECT_NE(op.messages[0].find(" 40 "), std::string::npos) << op.messages[0];
    EXPECT_LT(std::fabs(doc.Store().At(1)->GetCurrent(40) - 0.8), 0.1);
    EXPECT_EQ(doc.Store().At(0)->GetCurrent(40), spiky(40));  // not active

    doc.Store().SelectCurve(CurveStore::AllCurves);
    op.messages.clear();
    ASSERT_TRUE(doc.Processing().ApplySpikeRemoval(s));
    EXPECT_TRUE(op.messages.empty());
    // Working through the whole store must not leave a single curve selected.
    EXPECT_EQ(doc.Store().CurrentIndex(), CurveStore::AllCurves);
    EXPECT_LT(std::fabs(doc.Store().At(0)->GetCurrent(40) - 0.8), 0.1);
}

TEST_F(DocProcessing, BackgroundLifecycle) {
    auto peak = [](int i) { return 1.0 + 0.01 * i + (i > 20 && i < 40 ? 3.0 : 0.0); };
    AddCurve(60, peak);
    AddCurve(60, peak);
    AddCurve(60, peak);
    doc.Store().SelectCurve(0);
    ASSERT_TRUE(doc.Processing().CanGenerateBackground());
    // Sorted, the indices are 0, 15, 50 and 59, which all lie on the bare line, so the block does
    // not distort the model.
    ASSERT_TRUE(doc.Processing().GenerateBackgroundAt(50, 0, 15, 59));  // any order
    EXPECT_TRUE(doc.Processing().State().background.backgroundShown);
    doc.Processing().SubtractBackgroundFromActive();  // a generated model is not subtractable yet
    EXPECT_EQ(op.messages.back(), "Brak tła");

    // This step subtracts the shown background from the active curve, hides it, and turns it into
    // a Model that the other subtraction commands accept.
    doc.Processing().SubtractGeneratedBackground();
    EXPECT_FALSE(doc.Processing().State().background.backgroundShown);
    EXPECT_EQ(doc.Processing().State().background.backgroundState, background_state::Model);
    const Curve& first = *doc.Store().At(0);
    EXPECT_NEAR(first.GetCurrent(10), 0.0, 1e-9);
    EXPECT_NEAR(first.GetCurrent(30), 3.0, 1e-9);
    EXPECT_EQ(first.GetParam(slot::BackgroundSubtractedFlag), 1);
    // Undo restores the curve but not the background state: the model is still there for the
    // subtraction from the inactive curves below.
    doc.Undo();
    EXPECT_EQ(doc.Store().At(0)->GetCurrent(30), peak(30));

    // The model subtracted from the inactive curves leaves the current one alone.
    doc.Store().SelectCurve(1);
    doc.Processing().SubtractBackgroundFromInactive();
    EXPECT_NEAR(doc.Store().At(0)->GetCurrent(10), 0.0, 1e-9);
    EXPECT_NEAR(doc.Store().At(2)->GetCurrent(10), 0.0, 1e-9);
    EXPECT_EQ(doc.Store().At(1)->GetCurrent(10), peak(10));

    // A remembered curve subtracted from itself gives zeros.
    doc.Processing().RememberActiveAsBackground();
    EXPECT_EQ(doc.Processing().State().background.backgroundState, background_state::Stored);
    doc.Processing().SubtractBackgroundFromActive();
    for (int i = 0; i < 60; ++i) ASSERT_EQ(doc.Store().At(1)->GetCurrent(i), 0.0);

    // A refused generation shows "Niepoprawne dane" and the sixth click changes nothing.
    op.messages.clear();
    InterpretationSettings cubic;
    cubic.backgroundType = background_type::Cubic;
    ASSERT_TRUE(doc.Processing().ApplyInterpretationSettings(cubic, false));
    doc.Store().SelectCurve(2);
    // Curve 2 already lost its background above and holds about 3 here, so the value is read back
    // and not recomputed from peak.
    const double before = doc.Store().At(2)->GetCurrent(30);
    // Index 3 is given twice for a cubic background, and the generation is refused.
    EXPECT_FALSE(doc.Processing().GenerateBackgroundAt(3, 3, 9, 10));
    EXPECT_EQ(op.messages, std::vector<std::string>{"Niepoprawne dane"});
    doc.Processing().SubtractGeneratedBackground();
    EXPECT_EQ(doc.Store().At(2)->GetCurrent(30), before);
}

TEST_F(DocProcessing, StoredBackgroundOnlyFromCurvesOfItsLength) {
    AddCurve(10, [](int i) { return 1.0 + i; });  // the background
    AddCurve(6, [](int) { return 5.0; });         // shorter
    AddCurve(10, [](int) { return 20.0; });       // same length
    AddCurve(14, [](int) { return 7.0; });        // longer
    doc.Store().SelectCurve(0);
    doc.Processing().RememberActiveAsBackground();
    doc.Processing().SubtractBackgroundFromInactive();
    // 20 - (1 + i) = 19 - i, in whole numbers that doubles hold exactly.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(doc.Store().At(2)->GetCurrent(i), 19.0 - i) << i;
    // No step: the other lengths are left whole.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(doc.Store().At(1)->GetCurrent(i), 5.0) << i;
    for (int i = 0; i < 14; ++i) EXPECT_EQ(doc.Store().At(3)->GetCurrent(i), 7.0) << i;
    ASSERT_EQ(op.messages.size(), 1u);
    EXPECT_NE(op.messages[0].find("innej liczbie punktów"), std::string::npos);
    // The number counts the skipped curves: those with 6 and 14 points. The background's own curve
    // is current and so not among the inactive ones.
    EXPECT_NE(op.messages[0].find(": 2"), std::string::npos);

    // All curves active: the background's own curve fits, the others are skipped again.
    op.messages.clear();
    doc.Store().SelectCurve(CurveStore::AllCurves);
    doc.Processing().SubtractBackgroundFromActive();
    // The last point of the background is 1 + 9 = 10, and 10 - 10 = 0.
    EXPECT_EQ(doc.Store().At(0)->GetCurrent(9), 0.0);
    EXPECT_EQ(doc.Store().At(1)->GetCurrent(0), 5.0);
    ASSERT_EQ(op.messages.size(), 1u);
    EXPECT_NE(op.messages[0].find(": 2"), std::string::npos);

    // Nothing fits: nothing changes and no undo step replaces the previous one.
    op.messages.clear();
    doc.Store().SelectCurve(3);
    doc.Processing().SubtractBackgroundFromActive();
    EXPECT_EQ(doc.Store().At(3)->GetCurrent(13), 7.0);
    ASSERT_EQ(op.messages.size(), 1u);
    // This takes back the subtraction from all curves, so point 9 goes from 0 to 10. Had the
    // command that found no fitting curve recorded a step, Undo would have used that one and left
    // the 0.
    doc.Undo();
    EXPECT_EQ(doc.Store().At(0)->GetCurrent(9), 10.0);
}

TEST_F(DocProcessing, AveragingAndItsUndo) {
    AddCurve(20, [](int) { return 1.0; });
    AddCurve(20, [](int) { return 2.0; });
    AddCurve(21, [](int) { return 6.0; });
    doc.Processing().Average();  // different point counts: nothing, silently
    EXPECT_EQ(doc.Store().Count(), 3);
    EXPECT_TRUE(op.messages.empty());
    EXPECT_FALSE(doc.Store().History().CanUndo());
    // Swapping the 21-point curve for one of 20 points makes the lengths agree, which is what
    // averaging needs.
    doc.Store().Remove(2);
    AddCurve(20, [](int) { return 6.0; });
    doc.Processing().Average();
    // The mean, (1 + 2 + 6) / 3 = 3, takes the place of the three source curves and becomes the
    // current curve.
    ASSERT_EQ(doc.Store().Count(), 1);
    EXPECT_EQ(doc.Store().At(0)->GetCurrent(3), 3.0);
    EXPECT_EQ(doc.Store().CurrentIndex(), 0);
    doc.Undo();
    EXPECT_EQ(doc.Store().Count(), 3);
}

TEST_F(DocProcessing, PeakSearchAndHeights) {
    // A bell of height 2 whose top is exactly at index 100, where the exponent is 0.
    AddCurve(300, [](int i) { return 2.0 * std::exp(-std::pow((i - 100) / 30.0, 2)); });
    doc.Store().SelectCurve(0);
    doc.Processing().SearchPeaks();
    EXPECT_TRUE(doc.Processing().State().peakMarks);
    EXPECT_EQ(view.peakMarkRequests, 1);
    ASSERT_EQ(doc.Processing().State().peaks.size(), 1u);
    EXPECT_EQ(doc.Processing().State().peaks[0].index, 100);
    // Searching only sets marks and leaves the curve data alone, so there is nothing to undo.
    EXPECT_FALSE(doc.Store().History().CanUndo());
    doc.Processing().ClearPeakMarks();
    EXPECT_FALSE(doc.Processing().State().peakMarks);

    // Shape 0 measures the peak, the wave shapes the signed rise over the stretch.
    const Curve& curve = *doc.Store().At(0);
    // The current method is passed back in, so the last argument, the shape, is what changes
    // between the two measurements.
    doc.Calibration().SetCalibrationSettings("", doc.Calibration().State().method, 0);
    // The indices may run downwards. The result is 2.0 minus about 0.124 at point 150, so roughly
    // 1.876.
    EXPECT_NEAR(doc.Processing().CurveHeight(curve, 150, 100), 2.0 - curve.GetCurrent(150), 1e-12);
    doc.Calibration().SetCalibrationSettings("", doc.Calibration().State().method, 1);
    // The stretch stops one short of its upper index, at 149. The curve falls from 2.0 to about
    // 0.139, so the signed rise is roughly -1.861.
    EXPECT_NEAR(doc.Processing().CurveHeight(curve, 100, 150), -(2.0 - curve.GetCurrent(149)),
                1e-12);
}

}  // namespace
}  // namespace quorvel
