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

// A flat curve of 20 points with a peak of the given height at point 10.
std::unique_ptr<Curve> PeakCurve(double height, const std::string& name) {
    auto curve = std::make_unique<Curve>(20);
    // All points but number 10 hold zero, so the height over a range around it equals the height
    // argument.
    curve->SetParam(slot::PointCount, 20);
    for (int i = 0; i < 20; ++i) curve->AddPoint(i, i, i == 10 ? height : 0.0);
    curve->SetName(name);
    return curve;
}

// op is handed to the doc constructor and members are built in declaration order, so op must stay
// above doc. The store starts empty; a test that needs curves calls AddCurves itself.
class DocReportsTest : public testing::Test {
  protected:
    void AddCurves() {
        doc.Store().AddExisting(PeakCurve(2.0, "a"));
        doc.Store().AddExisting(PeakCurve(5.0, "b"));
    }
    test::ScriptedOperator op;
    CQuorvelDoc doc{op};
};

TEST_F(DocReportsTest, EveryReportNeedsOneActiveCurve) {
    EXPECT_FALSE(doc.Reports().RequireSingleCurve());  // empty store
    AddCurves();
    doc.Select(CurveStore::AllCurves);
    // With both curves active Prepare gives no data. It posts the same message as the
    // RequireSingleCurve call on the empty store above, which makes the two entries checked below.
    EXPECT_FALSE(doc.Reports().Prepare(report_kind::Full, {}).has_value());
    ASSERT_EQ(op.messages.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(op.messages[i], "Brak krzywej aktywnej");
        EXPECT_EQ(op.captions[i], "BŁĄD");
    }
    doc.Select(1);
    EXPECT_TRUE(doc.Reports().RequireSingleCurve());
    EXPECT_EQ(op.messages.size(), 2u);
}

TEST_F(DocReportsTest, SettingsStayInMemoryAndKeepAValidKind) {
    EXPECT_EQ(doc.Reports().Settings().description, "");
    EXPECT_EQ(doc.Reports().Settings().reportKind, report_kind::CurveAndParameters);
    doc.Reports().SetSettings({"Opis", "P-1", "Nowak", "tak", report_kind::Full});
    // 7 is not a valid report kind. The texts of this second call replace the first ones, but the
    // kind stays at Full from the call before.
    doc.Reports().SetSettings({"Opis 2", "P-2", "Kowal", "nie", 7});
    const ReportSettings& s = doc.Reports().Settings();
    EXPECT_EQ(s.description, "Opis 2");
    EXPECT_EQ(s.operatorName, "Kowal");
    EXPECT_EQ(s.reportKind, report_kind::Full);
}

TEST_F(DocReportsTest, PrepareGathersTheActiveCurveAndTheCalibration) {
    AddCurves();
    doc.Select(1);
    // Points 5 and 15 lie on the zero base on either side of the peak at 10, so the marker height
    // of curve b is its full 5.0.
    doc.Calibration().SetMarkerRange(5, 15);
    doc.Reports().SetSettings({"Opis", "P-1", "Nowak", "tak", report_kind::Standard});
    const fs::path calFile = fs::temp_directory_path() / "qv_doc_reports.cal";
    // The temporary stream closes at the end of the statement, so the file is on disk before
    // Prepare looks for it.
    std::ofstream(calFile) << "x";
    doc.Calibration().StateForTesting().fileName = calFile.string();
    doc.Calibration().StateForTesting().rows[0] = {1, 2.0, 1.0, 0.0};
    doc.Calibration().StateForTesting().rows[1] = {1, 4.1, 2.0, 0.0};

    auto data = doc.Reports().Prepare(report_kind::Standard, {1, 2, 2026, 3, 4, 5});
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->curve, doc.Store().At(1));
    EXPECT_EQ(data->settings.sample, "P-1");
    ASSERT_EQ(data->heights.size(), 1u);
    EXPECT_DOUBLE_EQ(data->heights[0], doc.Calibration().MarkerHeight(*doc.Store().At(1)));
    EXPECT_NEAR(data->heights[0], 5.0, 1e-9);
    EXPECT_EQ(data->curveNames, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(data->calibrationFileExists);
    EXPECT_EQ(data->clock.year, 2026);
    EXPECT_TRUE(op.messages.empty());

    // The calibration keeps the file name after the file is gone; the flag turns false because
    // Prepare checks the disk again.
    fs::remove(calFile);
    data = doc.Reports().Prepare(report_kind::Standard, {});
    ASSERT_TRUE(data.has_value());
    EXPECT_FALSE(data->calibrationFileExists);
    EXPECT_EQ(data->calibration.fileName, calFile.string());
}

TEST_F(DocReportsTest, StandardReportWithoutCalibrationSaysSoAndStillPrints) {
    AddCurves();
    doc.Select(0);
    // This kind needs no calibration, so no message comes up.
    EXPECT_TRUE(doc.Reports().Prepare(report_kind::CurveAndParameters, {}).has_value());
    EXPECT_TRUE(op.messages.empty());
    EXPECT_TRUE(doc.Reports().Prepare(report_kind::Standard, {}).has_value());
    ASSERT_EQ(op.messages.size(), 1u);
    EXPECT_EQ(op.messages[0], "Brak krzywych do obliczeń");
    EXPECT_EQ(op.captions[0], "BŁĄD");
}

}  // namespace
}  // namespace quorvel
