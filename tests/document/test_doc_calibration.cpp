// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "document/cquorvel_doc.h"
#include "document/scripted_operator.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// Drives the document's calibration commands through a scripted operator and checks the results,
// the exact messages and the calibration file. Test curves are flat except for one peak, so the
// height measured between two markers around point 10 is known in advance. Most tests add such
// curves, select one, enter the same three-point line through Calibrate and then ask for a
// determination, statistics or a limit. The calibration state lives in the document, so the order
// of these steps matters: the same call is refused before a calibration and answered after it.
constexpr int kPoints = 20;

// A flat curve with one peak of the given height at point 10.
std::unique_ptr<Curve> PeakCurve(double height, const std::string& name = "") {
    auto curve = std::make_unique<Curve>(kPoints);
    curve->SetParam(slot::PointCount, kPoints);
    for (int i = 0; i < kPoints; ++i) curve->AddPoint(i, i, i == 10 ? height : 0.0);
    curve->SetName(name);
    curve->SetFileName(name + ".volt");
    return curve;
}

class DocCalibration : public testing::Test {
  protected:
    void SetUp() override {
        // The test's own name is part of the folder, so tests running at the same time do not
        // share files. Clearing it first removes what an interrupted run left behind.
        dir_ = fs::temp_directory_path() /
               ("qv_doccal_" +
                std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    void AddCurves(std::initializer_list<double> heights) {
        for (double h : heights) doc.Store().AddExisting(PeakCurve(h, "c" + std::to_string(h)));
    }
    // The noisy line (1, 2.1), (2, 3.9), (3, 6.0) through the data dialog.
    int Calibrate(int method = calibration_method::CalibrationCurve) {
        doc.Calibration().SetCalibrationSettings("", method, 0);
        std::array<CalibrationRow, kCalibrationRows> rows{};
        const double points[][2] = {{1, 2.1}, {2, 3.9}, {3, 6.0}};
        // A row holds the used flag, height, concentration and added volume, so the pairs above,
        // written as concentration and height, are swapped here.
        for (int i = 0; i < 3; ++i)
            rows[static_cast<size_t>(i)] = {1, points[i][1], points[i][0], 0};
        // Returns the number of points taken into the fit, 3 for this line. The second argument
        // selects the unit: 0 gives mM in the texts below.
        return doc.Calibration().ApplyCalibrationData(rows, 0);
    }
    std::string Last() const { return op.messages.empty() ? "" : op.messages.back(); }
    std::string Path(const char* name) const { return (dir_ / name).string(); }

    test::ScriptedOperator op;
    CQuorvelDoc doc{op};
    fs::path dir_;
};

TEST_F(DocCalibration, CommandChecks) {
    struct Case {
        const char* name;
        int curves;
        int select;
        bool (CalibrationArea::*command)();
        const char* message;  // nullptr: allowed
    };
    const Case cases[] = {
        {"data: no curve", 0, CurveStore::NoCurve, &CalibrationArea::CanEnterCalibrationData,
         "Brak krzywej aktywnej"},
        {"data: all curves", 2, CurveStore::AllCurves, &CalibrationArea::CanEnterCalibrationData,
         "Brak krzywej aktywnej"},
        {"data: sixteen curves", 16, 0, &CalibrationArea::CanEnterCalibrationData,
         "Za dużo krzywych do kalibracji.\nMaksymalna liczba: 15"},
        {"data: fifteen curves", 15, 3, &CalibrationArea::CanEnterCalibrationData, nullptr},
        {"peak statistics: all curves", 3, CurveStore::AllCurves,
         &CalibrationArea::CanStartPeakStatistics, "Brak krzywej / krzywych aktywnych"},
        {"peak statistics: one curve", 1, 0, &CalibrationArea::CanStartPeakStatistics, nullptr},
        {"results statistics: one curve", 1, 0, &CalibrationArea::CanStartResultsStatistics,
         "Niepoprawne dane"},
        {"results statistics: none current", 2, CurveStore::NoCurve,
         &CalibrationArea::CanStartResultsStatistics, "Brak krzywej / krzywych aktywnych"},
        {"results statistics: allowed", 2, 1, &CalibrationArea::CanStartResultsStatistics, nullptr},
        {"show: no calculation", 0, CurveStore::NoCurve, &CalibrationArea::CanShowCalibration,
         "Brak krzywych do kalibracji"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own operator and document, so neither a selection nor a message
        // carries over to the next one.
        test::ScriptedOperator o;
        CQuorvelDoc d(o);
        for (int i = 0; i < c.curves; ++i) d.Store().AddExisting(PeakCurve(1.0));
        // Selecting comes after adding because the index has to refer to a curve already in the
        // store.
        d.Store().SelectCurve(c.select);
        // The expected result follows from the message: a refused command returns false and shows
        // exactly one text, an allowed one returns true and stays silent.
        EXPECT_EQ((d.Calibration().*c.command)(), c.message == nullptr);
        if (c.message == nullptr)
            EXPECT_TRUE(o.messages.empty());
        else
            EXPECT_EQ(o.messages, std::vector<std::string>{c.message});
    }
}

TEST_F(DocCalibration, DetermineOnTheCurrentCurve) {
    AddCurves({4.0, 1.0});
    doc.Store().SelectCurve(0);
    // The reversed range still covers point 10, where the peak is.
    doc.Calibration().SetMarkerRange(15, 2);  // any order
    doc.Calibration().Determine();
    EXPECT_EQ(Last(), "Brak krzywych do kalibracji");  // no calculation yet

    ASSERT_EQ(Calibrate(), 3);
    doc.Store().SelectCurve(CurveStore::AllCurves);
    doc.Calibration().Determine();
    EXPECT_EQ(Last(), "Brak krzywej aktywnej");

    doc.Store().SelectCurve(0);
    // The line through the three points has slope 3.9 / 2 = 1.95 and intercept 4.0 - 1.95 * 2 =
    // 0.1, so the height 4.0 of curve 0 gives (4.0 - 0.1) / 1.95 = 2.0000.
    const Determination d = doc.Calibration().Determine();
    EXPECT_EQ(d.status, CalibrationStatus::Ok);
    EXPECT_EQ(Last(), "Metoda - krzywa kalibracyjna\n\nStężenie =   2.0000 ± 0.9215   mM");
    EXPECT_EQ(op.captions.back(), "Wynik oznaczenia");
    // A result is a report, shown with the information icon; the refusal before it was not.
    EXPECT_EQ(op.informations, std::vector<std::string>{Last()});
    EXPECT_EQ(doc.Calibration().State().fittedPointCount, 3);

    // Rows changed so that the slope is undefined: the text never shows inf or nan.
    doc.Calibration().StateForTesting().rows[1].concentration = 1;
    doc.Calibration().StateForTesting().rows[2].concentration = 1;
    // All three rows now have concentration 1, so their spread around the mean is zero and the
    // slope would be a division by zero.
    doc.Calibration().Determine();
    EXPECT_EQ(Last(), "Błąd w danych do kalibracji");
}

TEST_F(DocCalibration, StandardAdditionUsesEveryCurve) {
    AddCurves({1.0, 2.1, 2.9});
    doc.Calibration().SetMarkerRange(0, kPoints - 1);
    doc.Calibration().SetCalibrationSettings("", calibration_method::StandardAddition, 0);
    doc.Calibration().StateForTesting().solutionVolume = 10.0;
    doc.Calibration().StateForTesting().standardConcentration = 20.0;
    // The added standard is diluted by its own volume: 20 * v / (10 + v). For v = 10 / 9 that is
    // 22.22 / 11.11 = 2.
    const double volumes[] = {0.0, 10.0 / 19.0, 10.0 / 9.0};  // gives 0, 1 and 2
    for (int i = 0; i < 3; ++i)
        doc.Calibration().StateForTesting().rows[static_cast<size_t>(i)] = {1, 0, 0, volumes[i]};
    ASSERT_TRUE(doc.Calibration().ComputeAdditionConcentrations());
    std::array<CalibrationRow, kCalibrationRows> rows = doc.Calibration().State().rows;
    const std::vector<CalibrationDataRow> shown =
        doc.Calibration().CalibrationDataRows(0, kPoints - 1);
    ASSERT_EQ(shown.size(), 3u);
    // The rows were filled with height 0, so the heights measured on the curves between the
    // markers are copied in before the data is applied.
    for (size_t i = 0; i < 3; ++i) rows[i].height = shown[i].height;
    EXPECT_NEAR(rows[1].concentration, 1.0, 1e-12);
    EXPECT_NEAR(rows[2].concentration, 2.0, 1e-12);
    doc.Calibration().ApplyCalibrationData(rows, 5);
    doc.Store().SelectCurve(1);
    // Heights 1.0, 2.1 and 2.9 at 0, 1 and 2 give slope 0.95 and intercept 1.05, and the result is
    // 1.05 / 0.95 = 1.1053. It comes from the fit over all three curves, whichever one is current.
    doc.Calibration().Determine();
    EXPECT_EQ(Last(), "Metoda dodatku wzorca\n\nStężenie =   1.1053 ± 0.9509   µg/l");

    doc.Calibration().StateForTesting().solutionVolume = 0.0;
    // A solution volume of 0 is refused with a single message even when the volume of the standard
    // is ignored.
    doc.Calibration().StateForTesting().ignoreStandardVolume = 1;
    const size_t before = op.messages.size();
    EXPECT_FALSE(doc.Calibration().ComputeAdditionConcentrations());
    EXPECT_EQ(op.messages.size(), before + 1);
    EXPECT_EQ(Last(), "Niepoprawne dane");
}

TEST_F(DocCalibration, FileSaveAndRead) {
    op.files = {Path("empty")};
    // The operator is asked for a file name even though the save is refused, and no file is
    // created.
    doc.Calibration().SaveCalibration();
    EXPECT_EQ(Last(), "Brak krzywych do kalibracji");
    EXPECT_FALSE(fs::exists(Path("empty.cal")));
    EXPECT_EQ(op.fileFilters.back(), "Pliki Ostrova (*.cal)|*.cal|||");

    Calibrate();
    doc.Calibration().SetMarkerRange(3, 17);
    doc.Calibration().StateForTesting().unit = 2;
    op.files = {Path("line")};
    doc.Calibration().SaveCalibration();
    // Fixes the length of a file with three used rows, so a change of the stored layout shows up
    // here.
    EXPECT_EQ(fs::file_size(Path("line.cal")), 68u);
    EXPECT_EQ(doc.Calibration().State().fileName, Path("line.cal"));

    test::ScriptedOperator o2;
    CQuorvelDoc other(o2);
    other.Store().AddExisting(PeakCurve(1.0));
    other.Store().AddExisting(PeakCurve(2.0));
    o2.files = {std::nullopt, Path("line.CAL")};
    // A mark outside the three stored rows: it has to survive the cancelled read and be gone after
    // the real one, which replaces the rows instead of merging them.
    other.Calibration().StateForTesting().rows[4].used = 1;
    other.Calibration().ReadCalibration();  // cancelled: nothing changes
    EXPECT_EQ(other.Calibration().State().rows[4].used, 1);
    // An ending in capitals has to be accepted as it is; with .cal added to it the file would not
    // be found.
    fs::rename(Path("line.cal"), Path("line.CAL"));
    other.Calibration().ReadCalibration();
    EXPECT_TRUE(o2.messages.empty());
    const Calibration& cal = other.Calibration().State();
    EXPECT_EQ(UsedRowCount(cal), 3);
    EXPECT_EQ(cal.markerFrom, 3);
    EXPECT_EQ(cal.markerTo, 17);
    EXPECT_EQ(cal.unit, 2);
    // The two curves come first with their measured heights, then the third stored row.
    const std::vector<CalibrationDataRow> rows = other.Calibration().CalibrationDataRows(3, 17);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[0].hasCurve && rows[1].hasCurve && !rows[2].hasCurve);
    // The measured height 2.0 replaces the stored 3.9, while the concentration 2.0 is taken from
    // the stored row at the same position. The third row has no curve and keeps both stored
    // values.
    EXPECT_EQ(rows[1].height, 2.0);
    EXPECT_EQ(rows[1].concentration, 2.0);
    EXPECT_EQ(rows[2].height, 6.0);
    EXPECT_EQ(rows[2].concentration, 3.0);

    // The temporary stream is destroyed at the end of this statement, so the bytes are on file
    // before the read below.
    std::ofstream(Path("bad.cal"), std::ios::binary) << std::string(20, '\0');  // count 0
    o2.files = {Path("bad")};
    other.Calibration().ReadCalibration();
    EXPECT_EQ(o2.messages.back(), "Próba otwarcia pliku nie powiodła się");
    // A failed read does not keep the old calibration: the three rows used before are dropped.
    EXPECT_EQ(UsedRowCount(other.Calibration().State()), 0);
}

TEST_F(DocCalibration, LimitThroughTheBlankDialog) {
    EXPECT_EQ(doc.Calibration().BlankDialogText(), "  0.000");
    EXPECT_FALSE(doc.Calibration().ConfirmBlankDialog("abc"));
    EXPECT_EQ(Last(), "Niepoprawne dane");
    EXPECT_EQ(op.captions.back(), "BŁĄD");

    const size_t before = op.messages.size();
    EXPECT_TRUE(doc.Calibration().ConfirmBlankDialog("0"));
    EXPECT_EQ(op.messages.size(), before);  // nothing happens at 0
    // The value is accepted and true is returned although no limit can be computed yet; the
    // message only reports the absent calibration.
    EXPECT_TRUE(doc.Calibration().ConfirmBlankDialog("10"));
    EXPECT_EQ(Last(), "Brak krzywych do kalibracji");

    Calibrate();
    // Spaces around the number are ignored and a decimal comma is read like a point.
    EXPECT_TRUE(doc.Calibration().ConfirmBlankDialog(" 10,0 "));
    EXPECT_EQ(Last(), "     DL =     0.2898 mM");
    EXPECT_EQ(op.captions.back(), "Granica oznaczalności");
    EXPECT_EQ(doc.Calibration().BlankDialogText(), " 10.000");
}

TEST_F(DocCalibration, StatisticsDialogs) {
    AddCurves({3.9, 4.0, 4.1});
    doc.Store().SelectCurve(1);
    // Although one curve is selected, all three count. Their mean is 4.0 and their standard
    // deviation 0.1, so with Student's t of 4.303 for two degrees of freedom the half-width is
    // 4.303 * 0.1 / √3 = 0.2484.
    StatisticsFields peak = doc.Calibration().PeakStatistics(0, kPoints - 1);
    EXPECT_EQ(peak.mean, "4.0000   ± 0.2484   µA\n");
    EXPECT_EQ(peak.count, "3");
    EXPECT_EQ(doc.Calibration().State().markerTo, kPoints - 1);

    ResultsStatistics none = doc.Calibration().ResultsStatisticsFor(0, kPoints - 1);
    EXPECT_EQ(none.status, CalibrationStatus::TooFewPoints);
    EXPECT_EQ(Last(), "Brak krzywych do kalibracji");

    Calibrate();
    // With one current curve the result and its error are those of a single determination, as in
    // the test of Determine.
    ResultsStatistics one = doc.Calibration().ResultsStatisticsFor(0, kPoints - 1);
    EXPECT_EQ(one.mean, "2.0000   ± 0.9215   mM\n");
    EXPECT_EQ(one.count, "1");
    doc.Store().SelectCurve(CurveStore::AllCurves);
    // With all curves active the three concentrations 1.9487, 2.0000 and 2.0513 are averaged, and
    // the error comes from their spread: 4.303 * 0.0513 / √3 = 0.1274, far below the error of a
    // single determination.
    ResultsStatistics all = doc.Calibration().ResultsStatisticsFor(0, kPoints - 1);
    EXPECT_EQ(all.mean, "2.0000   ± 0.1274   mM\n");
    EXPECT_EQ(all.count, "3");

    // Starting a new calibration discards the fitted line, so the same call is refused again
    // although the curves are still there.
    doc.Calibration().NewCalibration();
    EXPECT_EQ(doc.Calibration().ResultsStatisticsFor(0, kPoints - 1).status,
              CalibrationStatus::TooFewPoints);
}

}  // namespace
}  // namespace quorvel
