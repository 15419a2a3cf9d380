// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>

#include "core/curve_params.h"
#include "core/curve_store.h"
#include "files/curve_export.h"
#include "files/file_builder.h"

namespace quorvel {
namespace {

// Adds a curve with the given (potential, current) points, 40 ms apart.
Curve& AddCurve(CurveStore& store, const std::vector<std::pair<double, double>>& points,
                int range = 4, int electrodeCode = 0) {
    Curve& curve = *store.At(store.AddNew(int(points.size()) + 2));
    curve.SetParam(slot::PointCount, int(points.size()));
    curve.SetParam(slot::CurrentRange, range);
    curve.SetParam(slot::Electrode, electrodeCode);
    // The times run 0, 40, 80, which are the numbers the time axis cases expect.
    for (size_t k = 0; k < points.size(); ++k)
        curve.AddPoint(40.0 * double(k), points[k].first, points[k].second);
    return curve;
}

// Each curve gives one line of x values and one of currents. Potentials have one decimal and times
// two, while the decimals of the currents depend on the unit: three for the first curve, five for
// the second when all curves are written.
TEST(CsvExport, WritesXAndCurrentLinesByAxisModeAndUnitCode) {
    const std::vector<std::pair<double, double>> three = {{-100, 1.5}, {-99, 2}, {-98, 2.25}};
    struct Case {
        const char* what;
        int curves, select, axisMode;
        std::string expected;
    } cases[] = {
        {"last curve: no closing line end", 1, 0, 0, "-100.0,-99.0,-98.0\r\n1.500,2.000,2.250"},
        {"not the last curve: closing line end", 2, 0, 0,
         "-100.0,-99.0,-98.0\r\n1.500,2.000,2.250\r\n"},
        {"time axis", 1, 0, 1, "0.00,40.00,80.00\r\n1.500,2.000,2.250"},
        {"sample-number axis writes times too", 1, 0, 2, "0.00,40.00,80.00\r\n1.500,2.000,2.250"},
        {"all curves, each in its own unit", 2, CurveStore::AllCurves, 0,
         "-100.0,-99.0,-98.0\r\n1.500,2.000,2.250\r\n"
         "-100.0,-99.0,-98.0\r\n1.50000,2.00000,2.25000\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CurveStore store;
        AddCurve(store, three);
        // The second curve differs only in range and electrode, so a change in its current line
        // can come only from its unit.
        if (c.curves == 2) AddCurve(store, three, 1, 3);  // "500 nA": unit code 8
        store.SelectCurve(c.select);
        store.SetUnitCode(4);
        store.SetXAxisMode(c.axisMode);
        EXPECT_EQ(CsvExportContent(store), c.expected);
        // Writing all curves goes through the unit of each one, but the store's own unit code must
        // be the same afterwards.
        EXPECT_EQ(store.UnitCode(), 4);
    }
}

TEST(TextExport, WritesFixedColumnsAndBlanksPastACurvesPoints) {
    CurveStore store;
    AddCurve(store, {{-100, 1.5}, {-99.123456, -2}});
    // With five decimals this takes 11 characters, one more than the 10 of a number column. The
    // value is written in full and the rest of its row moves right by one.
    AddCurve(store, {{-100, 12345.6}});
    store.SetXAxisMode(1);  // the text export always writes potentials
    store.SelectCurve(0);
    EXPECT_EQ(TextExportContent(store),
              "-100.00000      1.50000\n"
              " -99.12346     -2.00000\n");
    store.SelectCurve(CurveStore::AllCurves);
    // The second curve has one point, so its cell in the second row is blank: 10 spaces, with 3 on
    // either side. With all curves selected, a separator also follows the last column.
    EXPECT_EQ(TextExportContent(store),
              "-100.00000      1.50000   12345.60000   \n"
              " -99.12346     -2.00000                \n");
    store.SelectCurve(CurveStore::NoCurve);
    EXPECT_EQ(TextExportContent(store), "");

    // A first curve shorter than the others leaves its potential column blank.
    CurveStore shortFirst;
    // The longest curve sets the number of rows. The potential 2 of the second curve is not
    // borrowed for the first column, so its current stands alone in its usual place.
    AddCurve(shortFirst, {{1, 1}});
    AddCurve(shortFirst, {{1, 1}, {2, 2}});
    shortFirst.SelectCurve(CurveStore::AllCurves);
    EXPECT_EQ(TextExportContent(shortFirst),
              "   1.00000      1.00000      1.00000   \n"
              "                             2.00000   \n");
}

TEST(TextAndCsvExport, ReportNoCurveAndFilesThatCannotBeOpened) {
    test::TempDir dir;
    CurveStore store;
    AddCurve(store, {{1, 1}});
    // Adding a curve does not select it. The export must find that out before it opens the file,
    // or an empty a.txt would be left behind.
    EXPECT_EQ(ExportText((dir / "a.txt").string(), store), ExportStatus::NoCurve);
    EXPECT_FALSE(std::filesystem::exists(dir / "a.txt"));
    store.SelectCurve(0);
    EXPECT_EQ(ExportCsv((dir / "no" / "a.csv").string(), store), ExportStatus::CannotOpen);
    // The old content is longer than the 10 bytes of the export, so any of it left over would
    // show.
    test::WriteFile(dir / "a.csv", std::vector<uint8_t>(100, 'x'));
    EXPECT_EQ(ExportCsv((dir / "a.csv").string(), store), ExportStatus::Ok);
    EXPECT_EQ(test::ReadText(dir / "a.csv"), "1.0\r\n1.000");  // truncated, then written
    EXPECT_EQ(ExportText((dir / "a.txt").string(), store), ExportStatus::Ok);
    EXPECT_EQ(test::ReadText(dir / "a.txt"), "   1.00000      1.00000\n");
}

TEST(RawExport, NamesTheFileAfterTheCurveAndNeverOverwrites) {
    test::TempDir dir;
    CurveStore store;
    Curve& curve = AddCurve(store, {{1, 1}});
    curve.SetName("k1");
    curve.SetFileName((dir / "seria.volt").string());
    EXPECT_EQ(ExportRawSamples(curve, "").status, RawExportStatus::NoRawSamples);
    curve.PrepareRaw(3, 1);
    // These values are exact in binary, so their six decimals print without rounding.
    for (float f : {0.5F, -1.25F, 3.0F}) curve.AddRaw(f);

    // The name is the curve's file name, an underscore, the curve name and .txt, so the result
    // lies beside the curve file and the empty folder argument does not matter.
    const RawExportResult first = ExportRawSamples(curve, "");
    EXPECT_EQ(first.status, RawExportStatus::Ok);
    EXPECT_EQ(first.fileName, (dir / "seria.volt_k1.txt").string());
    EXPECT_EQ(test::ReadText(first.fileName), "0.500000\r\n-1.250000\r\n3.000000\r\n");
    // The same call now meets its own first result, which must stay as it was.
    const RawExportResult second = ExportRawSamples(curve, "");
    EXPECT_EQ(second.status, RawExportStatus::FileExists);
    EXPECT_EQ(test::ReadText(first.fileName), "0.500000\r\n-1.250000\r\n3.000000\r\n");

    // Without a file name the given folder is used and the name starts at the underscore. The
    // slash in the curve name becomes an underscore, so "../up" cannot lead out of the folder.
    curve.SetFileName("");
    curve.SetName("../up");
    const RawExportResult noFile = ExportRawSamples(curve, dir.Path().string());
    EXPECT_EQ(noFile.status, RawExportStatus::Ok);
    EXPECT_EQ(noFile.fileName, (dir / "_.._up.txt").string());

    curve.SetFileName((dir / "missing" / "x.volt").string());
    EXPECT_EQ(ExportRawSamples(curve, "").status, RawExportStatus::CannotCreate);
}

}  // namespace
}  // namespace quorvel
