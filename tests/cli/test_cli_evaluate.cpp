// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <fstream>

#include "cli_test_support.h"
#include "core/curve_params.h"
#include "files/data_package.h"

namespace quorvel {
namespace {

// Two DP curves with a Gaussian peak of 0.5 and 1.0 µA at -400 mV on a flat 0.1 µA line.
void WriteTwoPeaks(const std::string& path) {
    std::vector<std::unique_ptr<Curve>> curves;
    // The two heights lie on either side of the 0.7 minimum in kTable, so one curve misses the
    // substance and the other shows it.
    for (const double h : {0.5, 1.0}) {
        std::vector<double> i;
        for (int k = 0; k < 101; ++k) {
            // This has to repeat the default start and step of MakeCurve, which sets the stored
            // potentials. Point 25 falls on -400 mV exactly, so the top of the peak is a measured
            // point.
            const double e = -500.0 + 4.0 * k;
            i.push_back(0.1 + h * std::exp(-0.5 * std::pow((e + 400) / 16, 2)));
        }
        curves.push_back(
            test::MakeCurve(h < 0.7 ? "mała" : "duża", technique::DifferentialPulse, i));
    }
    test::WriteCurves(path, curves);
}

const char* const kTable = R"({"format":"quorvel-substances","version":1,"substances":[
 {"name":"Pb","potential_mV":-400,"halfWindow_mV":150,"minHeight_uA":0.7,"shape":"peak"}]})";

TEST(CliEvaluate, GivesOneRowPerCurveAndSubstance) {
    test::ScratchDir dir;
    WriteTwoPeaks(dir.File("in.volt"));
    // The temporary stream closes at the end of the statement, so the table is complete on disk
    // before the program starts.
    std::ofstream(dir.File("t.qvsub")) << kTable;

    const auto json =
        test::RunCli({"evaluate", "--substances", "t.qvsub", "in.volt", "--json"}, dir.Path());
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const QJsonArray rows = test::ParseJson(json.out).array();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toObject()["curve"].toString(), QStringLiteral("mała"));
    EXPECT_FALSE(rows[0].toObject()["detected"].toBool());  // below the 0.7 µA minimum
    // A substance that was not found has null as its height, so it cannot be taken for a measured
    // 0.
    EXPECT_TRUE(rows[0].toObject()["height_uA"].isNull());
    EXPECT_TRUE(rows[1].toObject()["detected"].toBool());
    // The height is counted from the flat line: the top lies at 1.1 µA and the line at 0.1 µA.
    EXPECT_NEAR(rows[1].toObject()["height_uA"].toDouble(), 1.0, 1e-6);
    EXPECT_NEAR(rows[1].toObject()["peakPotential_mV"].toDouble(), -400, 1e-9);

    const auto csv =
        test::RunCli({"evaluate", "--substances", "t.qvsub", "in.volt", "--csv"}, dir.Path());
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    const auto lines = test::Split(csv.out, "\n");
    // A header and one line per curve; Split drops the empty piece after the last line break.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "mała,Pb,nie wykryto,–,–,–,–,–,–");
    // rfind with position 0 tests for a prefix, which leaves the later columns open.
    EXPECT_EQ(lines[2].rfind("duża,Pb,-400.0,1.0000,", 0), 0u) << lines[2];

    // Valid JSON of the right format, but without its list of substances.
    std::ofstream(dir.File("bad.qvsub")) << R"({"format":"quorvel-substances","version":1})";
    struct Case {
        std::vector<std::string> args;
        int exit;
    };
    // Wrong arguments give 2; a file that is absent or has unusable content gives 1.
    const Case failures[] = {
        {{"evaluate", "in.volt"}, 2},
        {{"evaluate", "--substances", "t.qvsub", "in.volt", "--csv", "--json"}, 2},
        {{"evaluate", "--substances", "bad.qvsub", "in.volt"}, 1},
        {{"evaluate", "--substances", "none.qvsub", "in.volt"}, 1},
        {{"evaluate", "--substances", "t.qvsub", "none.volt"}, 1},
    };
    for (const Case& c : failures) {
        const auto run = test::RunCli(c.args, dir.Path());
        EXPECT_EQ(run.exitCode, c.exit) << c.args.back() << run.err;
        EXPECT_FALSE(run.err.empty());
    }
}

TEST(CliEvaluate, ExportWritesADataPackageThatReadsBack) {
    test::ScratchDir dir;
    WriteTwoPeaks(dir.File("in.volt"));
    const auto run = test::RunCli({"export", "in.volt", "--datapackage", "pkg"}, dir.Path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const DataPackageReadResult back = ReadDataPackage(dir.File("pkg"));
    ASSERT_EQ(back.status, DataPackageStatus::Ok);
    // The package is compared with the curves as read from in.volt, the program's own input, not
    // with the values they were built from. The comparisons below are exact, so the package must
    // keep every digit.
    const auto original = test::ReadCurves(dir.File("in.volt"));
    ASSERT_EQ(back.curves.size(), original.size());
    for (size_t k = 0; k < original.size(); ++k) {
        EXPECT_EQ(back.curves[k]->GetName(), original[k]->GetName());
        EXPECT_EQ(back.curves[k]->CopyCurrents(), original[k]->CopyCurrents());
        EXPECT_EQ(back.curves[k]->CopyPotentials(), original[k]->CopyPotentials());
        EXPECT_EQ(back.curves[k]->Params(), original[k]->Params());
    }
    // Two outputs in one export are a usage error, even though each alone is accepted.
    EXPECT_EQ(
        test::RunCli({"export", "in.volt", "--datapackage", "pkg", "--csv", "x.csv"}, dir.Path())
            .exitCode,
        2);
}

}  // namespace
}  // namespace quorvel
