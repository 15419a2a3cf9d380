// SPDX-License-Identifier: GPL-3.0-or-later
// statistics: the peak statistics and the results statistics of a small file against the
// numbers worked out here, with the calibration typed or read from a .cal file.
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "calibration/calibration_file.h"
#include "cli/cli_test_support.h"
#include "core/curve_params.h"

namespace quorvel::test {
namespace {

// Three peaks of 1.0, 1.1 and 0.9 µA over a flat 0.2 µA between points 1 and 4.
void WriteThreePeaks(const std::string& path) {
    std::vector<std::unique_ptr<Curve>> curves;
    const double heights[] = {1.0, 1.1, 0.9};
    for (int k = 0; k < 3; ++k) {
        // All eight points start on the 0.2 baseline and the height is added to point 2 instead of
        // replacing it. A line drawn between points 1 and 4 therefore runs at 0.2, and the peak
        // over it measures exactly heights[k], for example 1.3 - 0.2 = 1.1 for the second curve.
        std::vector<double> currents(8, 0.2);
        currents[2] += heights[k];
        curves.push_back(
            MakeCurve("p" + std::to_string(k), technique::DifferentialPulse, currents));
    }
    WriteCurves(path, curves);
}

TEST(CliStatistics, PeakAndResultsStatisticsAgainstTheHandComputation) {
    ScratchDir dir;
    WriteThreePeaks(dir.File("trzy.volt"));
    Calibration cal;
    cal.unit = 1;  // µM
    cal.markerFrom = 1;
    cal.markerTo = 4;
    // The rows put heights 2, 4 and 6 against concentrations 1, 2 and 3, so the points lie on h =
    // 2 c with no residual. The typed standards of the second case below describe the same line.
    for (int k = 0; k < 3; ++k) cal.rows[static_cast<size_t>(k)] = {1, 2.0 * (k + 1), k + 1.0};
    // This has to succeed before the loop starts, because the first case and the plain text run at
    // the end both read linia.cal.
    ASSERT_EQ(WriteCalibrationFile(cal, dir.File("linia.cal")), CalibrationStatus::Ok);

    // Heights 1.0, 1.1, 0.9: mean 1, sd 0.1, ci = t(2) * 0.1 / sqrt(3); on the line h = 2 c the
    // concentrations are half of them.
    const double ciHeights = 4.303 * 0.1 / std::sqrt(3.0);
    struct Case {
        const char* label;
        std::vector<std::string> args;
        // The marker expected back in the JSON. The typed case passes 4 and 1 in falling order and
        // expects 4, so reversed markers are reported as given while the heights stay the same.
        int from;
        const char* resultMean;  // empty: no results statistics
        const char* resultDeviation;
        const char* resultVariation;
        const char* resultCount;
    };
    using V = std::vector<std::string>;
    // The first case halves the height figures: 1.0 becomes 0.5, 0.2484 becomes 0.1242 and 0.1
    // becomes 0.05, while the relative 10 % does not change. The second takes only curve 1, so 1.1
    // / 2 = 0.55, and a single result has no deviation or variation to show. It also expects mM,
    // since the µM of the first case comes from the unit stored in the .cal file.
    const Case cases[] = {
        {"every curve, markers and line from the .cal file", V{"--cal", "linia.cal"}, 1,
         "0.5000   ± 0.1242   µM", "0.0500     µM", "10.00  %", "3"},
        {"one curve with typed standards",
         V{"--from", "4", "--to", "1", "--curve", "1", "--standard", "1:2", "--standard", "2:4",
           "--standard", "3:6"},
         4, "0.5500   ± 0.0000   mM", "-", "-", "1"},
        {"no calibration: heights only", V{"--from", "1", "--to", "4"}, 1, "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> args{"statistics", "trzy.volt", "--json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = RunCli(args, dir.Path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const QJsonObject json = ParseJson(run.out).object();
        EXPECT_EQ(json["from"].toInt(), c.from);
        // These numbers are the same in all three cases: --curve narrows the results, not the peak
        // statistics, whose count stays 3.
        EXPECT_NEAR(json["mean"].toDouble(), 1.0, 1e-12);
        EXPECT_NEAR(json["sd"].toDouble(), 0.1, 1e-12);
        // The tolerance is wider here because 4.303 is the t value rounded to three decimals,
        // which moves the interval by about 0.00002.
        EXPECT_NEAR(json["ci"].toDouble(), ciHeights, 1e-4);
        EXPECT_NEAR(json["cv"].toDouble(), 10.0, 1e-9);
        const QJsonObject peak = json["peak"].toObject();
        EXPECT_EQ(peak["mean"].toString(), QString::fromUtf8("1.0000   ± 0.2484   µA"));
        EXPECT_EQ(peak["deviation"].toString(), QString::fromUtf8("0.1000     µA"));
        EXPECT_EQ(peak["variation"].toString(), "10.0000 %");
        EXPECT_EQ(peak["count"].toString(), "3");
        // An empty mean marks the case without a calibration. There the "results" key must be
        // absent altogether, not present with empty strings.
        if (*c.resultMean == '\0') {
            EXPECT_FALSE(json.contains("results"));
            continue;
        }
        const QJsonObject results = json["results"].toObject();
        EXPECT_EQ(results["mean"].toString(), QString::fromUtf8(c.resultMean));
        EXPECT_EQ(results["deviation"].toString(), QString::fromUtf8(c.resultDeviation));
        EXPECT_EQ(results["variation"].toString(), QString::fromUtf8(c.resultVariation));
        EXPECT_EQ(results["count"].toString(), c.resultCount);
    }

    // The plain text carries the dialogs' labels.
    const CliRun text = RunCli({"statistics", "trzy.volt", "--cal", "linia.cal"}, dir.Path());
    ASSERT_EQ(text.exitCode, 0) << text.err;
    // The line break closing the searched text makes sure that nothing follows the unit on that
    // line.
    EXPECT_NE(text.out.find("Średnia wysokość piku/fali: 1.0000   ± 0.2484   µA\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("Stężenie średnie: 0.5000   ± 0.1242   µM\n"), std::string::npos)
        << text.out;
}

}  // namespace
}  // namespace quorvel::test
