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
        doc.SetCalibrationSettings("", method, 0);
        std::array<CalibrationRow, kCalibrationRows> rows{};
        const double points[][2] = {{1, 2.1}, {2, 3.9}, {3, 6.0}};
        for (int i = 0; i < 3; ++i)
            rows[static_cast<size_t>(i)] = {1, points[i][1], points[i][0], 0};
        return doc.ApplyCalibrationData(rows, 0);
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
        bool (CQuorvelDoc::*command)();
        const char* message;  // nullptr: allowed
    };
    const Case cases[] = {
        {"data: no curve", 0, CurveStore::NoCurve, &CQuorvelDoc::CanEnterCalibrationData,
         "Brak krzywej aktywnej"},
        {"data: all curves", 2, CurveStore::AllCurves, &CQuorvelDoc::CanEnterCalibrationData,
         "Brak krzywej aktywnej"},
        {"data: sixteen curves", 16, 0, &CQuorvelDoc::CanEnterCalibrationData,
         "Za dużo krzywych do kalibracji.\nMaksymalna liczba: 15"},
        {"data: fifteen curves", 15, 3, &CQuorvelDoc::CanEnterCalibrationData, nullptr},
        {"peak statistics: all curves", 3, CurveStore::AllCurves,
         &CQuorvelDoc::CanStartPeakStatistics, "Brak krzywej / krzywych aktywnych"},
        {"peak statistics: one curve", 1, 0, &CQuorvelDoc::CanStartPeakStatistics, nullptr},
        {"results statistics: one curve", 1, 0, &CQuorvelDoc::CanStartResultsStatistics,
         "Niepoprawne dane"},
        {"results statistics: none current", 2, CurveStore::NoCurve,
         &CQuorvelDoc::CanStartResultsStatistics, "Brak krzywej / krzywych aktywnych"},
        {"results statistics: allowed", 2, 1, &CQuorvelDoc::CanStartResultsStatistics, nullptr},
        {"show: no calculation", 0, CurveStore::NoCurve, &CQuorvelDoc::CanShowCalibration,
         "Brak krzywych do kalibracji"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedOperator o;
        CQuorvelDoc d(o);
        for (int i = 0; i < c.curves; ++i) d.Store().AddExisting(PeakCurve(1.0));
        d.Store().SelectCurve(c.select);
        EXPECT_EQ((d.*c.command)(), c.message == nullptr);
        if (c.message == nullptr)
            EXPECT_TRUE(o.messages.empty());
        else
            EXPECT_EQ(o.messages, std::vector<std::string>{c.message});
    }
}

TEST_F(DocCalibration, DetermineOnTheCurrentCurve) {
    AddCurves({4.0, 1.0});
    doc.Store().SelectCurve(0);
    doc.SetMarkerRange(15, 2);  // any order
    doc.Determine();
    EXPECT_EQ(Last(), "Brak krzywych do kalibracji");  // no calculation yet

    ASSERT_EQ(Calibrate(), 3);
    doc.Store().SelectCurve(CurveStore::AllCurves);
    doc.Determine();
    EXPECT_EQ(Last(), "Brak krzywej aktywnej");

    doc.Store().SelectCurve(0);
    const Determination d = doc.Determine();
    EXPECT_EQ(d.status, CalibrationStatus::Ok);
    EXPECT_EQ(Last(), "Metoda - krzywa kalibracyjna\n\nStężenie =   2.0000 ± 0.9215   mM");
    EXPECT_EQ(op.captions.back(), "Wynik oznaczenia");
    // A result is a report, shown with the information icon; the refusal before it was not.
    EXPECT_EQ(op.informations, std::vector<std::string>{Last()});
    EXPECT_EQ(doc.GetCalibration().fittedPointCount, 3);

    // Rows changed so that the slope is undefined: the text never shows inf or nan.
    doc.GetCalibration().rows[1].concentration = 1;
    doc.GetCalibration().rows[2].concentration = 1;
    doc.Determine();
    EXPECT_EQ(Last(), "Błąd w danych do kalibracji");
}

TEST_F(DocCalibration, StandardAdditionUsesEveryCurve) {
    AddCurves({1.0, 2.1, 2.9});
    doc.SetMarkerRange(0, kPoints - 1);
    doc.SetCalibrationSettings("", calibration_method::StandardAddition, 0);
    doc.GetCalibration().solutionVolume = 10.0;
    doc.GetCalibration().standardConcentration = 20.0;
    const double volumes[] = {0.0, 10.0 / 19.0, 10.0 / 9.0};  // gives 0, 1 and 2
    for (int i = 0; i < 3; ++i)
        doc.GetCalibration().rows[static_cast<size_t>(i)] = {1, 0, 0, volumes[i]};
    ASSERT_TRUE(doc.ComputeAdditionConcentrations());
    std::array<CalibrationRow, kCalibrationRows> rows = doc.GetCalibration().rows;
    const std::vector<CalibrationDataRow> shown = doc.CalibrationDataRows(0, kPoints - 1);
    ASSERT_EQ(shown.size(), 3u);
    for (size_t i = 0; i < 3; ++i) rows[i].height = shown[i].height;
    EXPECT_NEAR(rows[1].concentration, 1.0, 1e-12);
    EXPECT_NEAR(rows[2].concentration, 2.0, 1e-12);
    doc.ApplyCalibrationData(rows, 5);
    doc.Store().SelectCurve(1);
    doc.Determine();
    EXPECT_EQ(Last(), "Metoda dodatku wzorca\n\nStężenie =   1.1053 ± 0.9509   µg/l");

    doc.GetCalibration().solutionVolume = 0.0;
    doc.GetCalibration().ignoreStandardVolume = 1;
    const size_t before = op.messages.size();
    EXPECT_FALSE(doc.ComputeAdditionConcentrations());
    EXPECT_EQ(op.messages.size(), before + 1);
    EXPECT_EQ(Last(), "Niepoprawne dane");
}

TEST_F(DocCalibration, FileSaveAndRead) {
    op.files = {Path("empty")};
    doc.SaveCalibration();
    EXPECT_EQ(Last(), "Brak krzywych do kalibracji");
    EXPECT_FALSE(fs::exists(Path("empty.cal")));
    EXPECT_EQ(op.fileFilters.back(), "Pliki Ostrova (*.cal)|*.cal|||");

    Calibrate();
    doc.SetMarkerRange(3, 17);
    doc.GetCalibration().unit = 2;
    op.files = {Path("line")};
    doc.SaveCalibration();
    EXPECT_EQ(fs::file_size(Path("line.cal")), 68u);
    EXPECT_EQ(doc.GetCalibration().fileName, Path("line.cal"));

    test::ScriptedOperator o2;
    CQuorvelDoc other(o2);
    other.Store().AddExisting(PeakCurve(1.0));
    other.Store().AddExisting(PeakCurve(2.0));
    o2.files = {std::nullopt, Path("line.CAL")};
    other.GetCalibration().rows[4].used = 1;
    other.ReadCalibration();  // cancelled: nothing changes
    EXPECT_EQ(other.GetCalibration().rows[4].used, 1);
    fs::rename(Path("line.cal"), Path("line.CAL"));
    other.ReadCalibration();
    EXPECT_TRUE(o2.messages.empty());
    const Calibration& cal = other.GetCalibration();
    EXPECT_EQ(UsedRowCount(cal), 3);
    EXPECT_EQ(cal.markerFrom, 3);
    EXPECT_EQ(cal.markerTo, 17);
    EXPECT_EQ(cal.unit, 2);
    // The two curves come first with their measured heights, then the third stored row.
    const std::vector<CalibrationDataRow> rows = other.CalibrationDataRows(3, 17);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[0].hasCurve && rows[1].hasCurve && !rows[2].hasCurve);
    EXPECT_EQ(rows[1].height, 2.0);
    EXPECT_EQ(rows[1].concentration, 2.0);
    EXPECT_EQ(rows[2].height, 6.0);
    EXPECT_EQ(rows[2].concentration, 3.0);

    std::ofstream(Path("bad.cal"), std::ios::binary) << std::string(20, '\0');  // count 0
    o2.files = {Path("bad")};
    other.ReadCalibration();
    EXPECT_EQ(o2.messages.back(), "Próba otwarcia pliku nie powiodła się");
    EXPECT_EQ(UsedRowCount(other.GetCalibration()), 0);
}

TEST_F(DocCalibration, LimitThroughTheBlankDialog) {
    EXPECT_EQ(doc.BlankDialogText(), "  0.000");
    EXPECT_FALSE(doc.ConfirmBlankDialog("abc"));
    EXPECT_EQ(Last(), "Niepoprawne dane");
    EXPECT_EQ(op.captions.back(), "BŁĄD");

    const size_t before = op.messages.size();
    EXPECT_TRUE(doc.ConfirmBlankDialog("0"));
    EXPECT_EQ(op.messages.size(), before);  // nothing happens at 0
    EXPECT_TRUE(doc.ConfirmBlankDialog("10"));
    EXPECT_EQ(Last(), "Brak krzywych do kalibracji");

    Calibrate();
    EXPECT_TRUE(doc.ConfirmBlankDialog(" 10,0 "));
    EXPECT_EQ(Last(), "     DL =     0.2898 mM");
    EXPECT_EQ(op.captions.back(), "Granica oznaczalności");
    EXPECT_EQ(doc.BlankDialogText(), " 10.000");
}

TEST_F(DocCalibration, StatisticsDialogs) {
    AddCurves({3.9, 4.0, 4.1});
    doc.Store().SelectCurve(1);
    StatisticsFields peak = doc.PeakStatistics(0, kPoints - 1);
    EXPECT_EQ(peak.mean, "4.0000   ± 0.2484   µA\n");
    EXPECT_EQ(peak.count, "3");
    EXPECT_EQ(doc.GetCalibration().markerTo, kPoints - 1);

    ResultsStatistics none = doc.ResultsStatisticsFor(0, kPoints - 1);
    EXPECT_EQ(none.status, CalibrationStatus::TooFewPoints);
    EXPECT_EQ(Last(), "Brak krzywych do kalibracji");

    Calibrate();
    ResultsStatistics one = doc.ResultsStatisticsFor(0, kPoints - 1);
    EXPECT_EQ(one.mean, "2.0000   ± 0.9215   mM\n");
    EXPECT_EQ(one.count, "1");
    doc.Store().SelectCurve(CurveStore::AllCurves);
    ResultsStatistics all = doc.ResultsStatisticsFor(0, kPoints - 1);
    EXPECT_EQ(all.mean, "2.0000   ± 0.1274   mM\n");
    EXPECT_EQ(all.count, "3");

    doc.NewCalibration();
    EXPECT_EQ(doc.ResultsStatisticsFor(0, kPoints - 1).status, CalibrationStatus::TooFewPoints);
}

}  // namespace
}  // namespace quorvel
