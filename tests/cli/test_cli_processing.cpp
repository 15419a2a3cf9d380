// SPDX-License-Identifier: GPL-3.0-or-later
// smooth, despike, background, average, peaks and height: each command's output against the
// same processing worked out here from its definition.
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "cli/cli_test_support.h"
#include "core/curve_params.h"
#include "processing/peak_search.h"
#include "processing/processing_fixtures.h"
#include "processing/spike_removal.h"

namespace quorvel::test {
namespace {

// Savitzky-Golay by its definition: the polynomial of each centred window, and for the first
// and last half-width points the polynomial of the first or last whole window.
std::vector<double> SmoothedByWindows(const std::vector<double>& y, int window, int degree) {
    // The clamp further down needs n >= window, since std::clamp is undefined when its upper bound
    // is below its lower one. The shortest curve smoothed here has 40 points and the widest window
    // is 7.
    const int n = static_cast<int>(y.size());
    const int h = window / 2;
    std::vector<double> out(y.size());
    for (int k = 0; k < n; ++k) {
        // Inside the curve the window is centred on k. Near an end it stops moving and the
        // evaluation point moves instead. With n = 40 and window = 7, k = 1 gives first = 0 and
        // position -2, k = 20 gives first = 17 and position 0, and k = 39 gives first = 33 and
        // position 3.
        const int first = std::clamp(k - h, 0, n - window);
        std::vector<double> xs, ys;
        for (int j = first; j < first + window; ++j) {
            // Abscissas are counted from the window's middle, -h to h, so the fit works with small
            // numbers whatever k is. The evaluation point below must use the same origin.
            xs.push_back(j - first - h);
            ys.push_back(y[j]);
        }
        out[k] = DirectPolynomialValue(xs, ys, degree, k - first - h);
    }
    return out;
}

// The running median, its window cut short at the ends, the upper middle of an even window.
std::vector<double> RunningMedian(const std::vector<double>& y, int aperture) {
    const int n = static_cast<int>(y.size());
    std::vector<double> out(y.size());
    for (int k = 0; k < n; ++k) {
        // The end iterator is one past the last sample, hence the + 1. With aperture 5, k = 0
        // takes points 0 to 2 and k = 1 takes points 0 to 3, where w[4 / 2] picks the third
        // smallest of four values.
        std::vector<double> w(y.begin() + std::max(0, k - aperture / 2),
                              y.begin() + std::min(n, k + aperture / 2 + 1));
        std::sort(w.begin(), w.end());
        // The result is one of the input samples, never a mean of two, which is why the median
        // case can ask for a tolerance of 0.0.
        out[k] = w[w.size() / 2];
    }
    return out;
}

// The same seed gives the same curve on each run, so a failure can be repeated. The values are a
// sine around 1.0 plus a pseudo-random part from 0 to 0.1998, and so stay between 0.5 and 1.7.
std::vector<double> Noisy(int n, unsigned seed) {
    std::vector<double> y;
    unsigned state = seed;
    for (int k = 0; k < n; ++k) {
        // Unsigned arithmetic wraps by definition, so overflow is harmless here; a signed state
        // would make it undefined. The noise is taken from the upper bits because the low bits of
        // such a generator repeat after a short period.
        state = state * 1103515245u + 12345u;
        y.push_back(1.0 + 0.5 * std::sin(k / 5.0) + ((state >> 16) % 1000) / 5000.0);
    }
    return y;
}

// Gives the full height at k = at and about 0.61 of it one width away. The value never reaches
// exactly zero close by, which the tolerance of the background case has to allow for.
double Gauss(int k, double at, double height, double width) {
    return height * std::exp(-0.5 * std::pow((k - at) / width, 2));
}

void ExpectCurrents(const Curve& curve, const std::vector<double>& expected, double tolerance) {
    // A fatal assertion returns from this helper only, so the caller goes on. It keeps the loop
    // from reading past the end of expected when the lengths differ.
    ASSERT_EQ(curve.GetCount(), int(expected.size()));
    for (int k = 0; k < curve.GetCount(); ++k)
        EXPECT_NEAR(curve.GetCurrent(k), expected[k], tolerance) << "point " << k;
}

// One command line with the check of its results. The check runs only after the command has exited
// with 0, so it can go straight to the standard output or to the file the command wrote.
struct ProcessingCase {
    const char* label;
    std::vector<std::string> args;  // file names are relative to the scratch folder
    std::function<void(const CliRun&, const ScratchDir&)> check;
};

// All input files are written first and the table is then run against them in one folder. Each
// case that writes a file uses its own output name, so no check can read the result of another
// case. The checks hold references to locals of this test, which works because they are called
// before it returns.
TEST(CliProcessing, CommandsProcessEveryCurveOfTheFile) {
    ScratchDir dir;
    // Three noisy curves of one length (smoothing, averaging).
    const std::vector<std::vector<double>> noisy = {Noisy(40, 1), Noisy(40, 2), Noisy(40, 3)};
    std::vector<std::unique_ptr<Curve>> three;
    for (int i = 0; i < 3; ++i)
        three.push_back(MakeCurve("n" + std::to_string(i), technique::DifferentialPulse, noisy[i]));
    WriteCurves(dir.File("three.volt"), three);
    // A slightly noisy curve with one impulse at point 30.
    std::vector<double> clean = Noisy(60, 7), spiky;
    spiky = clean;
    // The rest of the curve stays below 1.7, so a step of 3.0 stands far outside the noise. The
    // untouched copy in clean is what the repaired curve is compared with.
    spiky[30] += 3.0;
    std::vector<std::unique_ptr<Curve>> spikeFile;
    spikeFile.push_back(MakeCurve("spiky", technique::DifferentialPulse, spiky));
    WriteCurves(dir.File("spiky.volt"), spikeFile);
    // A peak on a sloping line of the potential (background).
    std::vector<double> peakOnLine, peakOnly;
    for (int k = 0; k < 61; ++k) {
        // Must match the potentials MakeCurve gives its points, 4 mV apart from -500, as the peaks
        // case also expects (-300 at point 50). The line then falls from 1.8 at k = 0 to 1.32 at k
        // = 60.
        const double e = -500.0 + 4.0 * k;
        peakOnly.push_back(Gauss(k, 30, 2.0, 4.0));
        peakOnLine.push_back(0.8 - 0.002 * e + peakOnly.back());
    }
    std::vector<std::unique_ptr<Curve>> backgroundFile;
    backgroundFile.push_back(MakeCurve("tlo", technique::DifferentialPulse, peakOnLine));
    WriteCurves(dir.File("background.volt"), backgroundFile);
    // A maximum at 50 and a minimum at 80 on a rising line (peaks, heights).
    std::vector<double> twoPeaks;
    // The slope of 0.001 per point moves the true extrema by only about 0.03 of a point, so the
    // largest and smallest samples stay at 50 and 80. Their values are close to 1.15 and -0.32. A
    // steeper line or wider peaks could shift the indices the cases below expect.
    for (int k = 0; k < 100; ++k)
        twoPeaks.push_back(0.1 + 0.001 * k + Gauss(k, 50, 1.0, 5.0) - Gauss(k, 80, 0.5, 4.0));
    std::vector<std::unique_ptr<Curve>> peakFile;
    peakFile.push_back(MakeCurve("piki", technique::DifferentialPulse, twoPeaks));
    WriteCurves(dir.File("peaks.volt"), peakFile);
    // Refers to the curve owned by peakFile, which has to stay unchanged until the last case has
    // run. The height cases compute their expected values from it.
    const Curve& peakCurve = *peakFile[0];

    // Every curve of the file OUT holds the expected smoothing of its input curve.
    const auto smoothed = [&noisy](std::string out, auto expected, double tolerance) {
        // The file name and the expected function are parameters of the outer lambda and are gone
        // when the check runs, so they are captured by copy. The noisy curves belong to the test
        // and can be held by reference.
        return [&noisy, out, expected, tolerance](const CliRun&, const ScratchDir& d) {
            const auto curves = ReadCurves(d.File(out));
            ASSERT_EQ(curves.size(), noisy.size());
            for (size_t i = 0; i < noisy.size(); ++i)
                ExpectCurrents(*curves[i], expected(noisy[i]), tolerance);
        };
    };
    const std::vector<ProcessingCase> cases = {
        {"smooth sg: the cubic of each 7-point window, both ends included",
         {"smooth", "three.volt", "sg.volt", "--method", "sg"},
         smoothed(
             "sg.volt", [](const auto& y) { return SmoothedByWindows(y, 7, 3); }, 1e-9)},
        {"smooth sg --window 5 --degree 2",
         {"smooth", "three.volt", "sg52.volt", "--method", "sg", "--window", "5", "--degree", "2"},
         smoothed(
             "sg52.volt", [](const auto& y) { return SmoothedByWindows(y, 5, 2); }, 1e-9)},
        {"smooth median --aperture 5: the running median",
         {"smooth", "three.volt", "med.volt", "--method", "median", "--aperture", "5"},
         smoothed(
             "med.volt", [](const auto& y) { return RunningMedian(y, 5); }, 0.0)},
        {"despike --confidence 99 finds and repairs the impulse only",
         {"despike", "spiky.volt", "repaired.volt", "--confidence", "99"},
         [&](const CliRun& run, const ScratchDir& d) {
             // The whole output is compared, so a second reported point or another listed curve
             // would fail the case as surely as a missed impulse.
             const std::vector<int> planted{30};
             EXPECT_EQ(run.out, "0 spiky: " + SpikeMessage(planted) + "\n");
             const auto out = ReadCurves(d.File("repaired.volt"));
             ASSERT_EQ(out.size(), 1u);
             // Points other than 30 must come back exactly as they went in, with a tolerance of
             // 0.0. The repaired point is an estimate from its surroundings and may differ from
             // the original by 0.05.
             for (int k = 0; k < 60; ++k)
                 EXPECT_NEAR(out[0]->GetCurrent(k), clean[k], k == 30 ? 0.05 : 0.0) << k;
         }},
        {"background linear: the line through both stretches is subtracted everywhere",
         {"background", "background.volt", "peak.volt", "--markers", "50,60,0,10", "--model",
          "linear"},
         [&](const CliRun&, const ScratchDir& d) {
             const auto out = ReadCurves(d.File("peak.volt"));
             ASSERT_EQ(out.size(), 1u);
             // The marked stretches, 0 to 10 and 50 to 60, begin 20 points from the peak's centre,
             // which is five widths. The peak still adds 2 exp(-12.5), about 7.5e-6, there and
             // tilts the fitted line slightly, so the tolerance is 1e-5 and not rounding size.
             ExpectCurrents(*out[0], peakOnly, 1e-5);
         }},
        {"average: one curve of the point-by-point means",
         {"average", "three.volt", "mean.volt"},
         [&](const CliRun&, const ScratchDir& d) {
             const auto out = ReadCurves(d.File("mean.volt"));
             ASSERT_EQ(out.size(), 1u);
             std::vector<double> mean;
             for (int k = 0; k < 40; ++k)
                 mean.push_back((noisy[0][k] + noisy[1][k] + noisy[2][k]) / 3);
             ExpectCurrents(*out[0], mean, 1e-12);
             // The averaged curve also records how many curves went into it.
             EXPECT_EQ(out[0]->GetParam(slot::Averaging), 3);
         }},
        {"peaks lists the maximum and the minimum with potential and current",
         {"peaks", "peaks.volt"},
         [&](const CliRun& run, const ScratchDir&) {
             char line[200];
             std::string expected = "curve 0 piki\n";
             // E = StartPotential + i (EndPotential - StartPotential) / PointCount.
             std::snprintf(line, sizeof line, "  50 -300.0 %.6g maximum\n", twoPeaks[50]);
             expected += line;
             std::snprintf(line, sizeof line, "  80 -180.0 %.6g minimum\n", twoPeaks[80]);
             expected += line;
             EXPECT_EQ(run.out, expected);
         }},
        {"peaks --json",
         {"peaks", "peaks.volt", "--json"},
         [&](const CliRun& run, const ScratchDir&) {
             const QJsonArray curves = ParseJson(run.out).array();
             ASSERT_EQ(curves.size(), 1);
             EXPECT_EQ(curves[0].toObject()["name"].toString(), "piki");
             const QJsonArray extrema = curves[0].toObject()["extrema"].toArray();
             ASSERT_EQ(extrema.size(), 2);
             const int index[] = {50, 80};
             const double potential[] = {-300.0, -180.0};
             const char* kind[] = {"maximum", "minimum"};
             for (int i = 0; i < 2; ++i) {
                 const QJsonObject x = extrema[i].toObject();
                 EXPECT_EQ(x["index"].toInt(), index[i]);
                 EXPECT_DOUBLE_EQ(x["potential"].toDouble(), potential[i]);
                 // Compared exactly, unlike the text listing: the current has to survive both the
                 // curve file and the JSON without losing a digit.
                 EXPECT_EQ(x["current"].toDouble(), twoPeaks[index[i]]);
                 EXPECT_EQ(x["kind"].toString(), kind[i]);
             }
         }},
        {"height: the peak height between the markers",
         {"height", "peaks.volt", "--from", "60", "--to", "35"},
         [&](const CliRun& run, const ScratchDir&) {
             // The markers are given in reverse, 60 before 35, and the height must not depend on
             // that. Both marked points count, hence + 61 for the end. The maximum is 1.15 at
             // point 50 and the minimum about 0.1461 at point 35, so the height is about 1.00389.
             const auto [low, high] =
                 std::minmax_element(twoPeaks.begin() + 35, twoPeaks.begin() + 61);
             char line[80];
             std::snprintf(line, sizeof line, "0 piki %.6g\n", *high - *low);
             EXPECT_EQ(run.out, line);
             // The same output is checked against CurveHeight too, which ties the command, the
             // library function and the plain maximum minus minimum together.
             std::snprintf(line, sizeof line, "0 piki %.6g\n", CurveHeight(peakCurve, 60, 35, 0));
             EXPECT_EQ(run.out, line);
         }},
        {"height --shape wave --json: the same number as the wave height",
         {"height", "peaks.volt", "--from", "20", "--to", "90", "--shape", "wave", "--json"},
         [&](const CliRun& run, const ScratchDir&) {
             const QJsonArray heights = ParseJson(run.out).array();
             ASSERT_EQ(heights.size(), 1);
             EXPECT_EQ(heights[0].toObject()["height"].toDouble(),
                       CurveHeight(peakCurve, 20, 90, 1));
             // Shows that the two shapes differ between these markers. If they gave the same
             // number, the check above would also pass for a command that ignored --shape.
             EXPECT_NE(CurveHeight(peakCurve, 20, 90, 1), CurveHeight(peakCurve, 20, 90, 0));
         }},
    };
    for (const ProcessingCase& c : cases) {
        SCOPED_TRACE(c.label);
        const CliRun run = RunCli(c.args, dir.Path());
        // Being in the test body, this ends the whole test at the first command that fails, while
        // a fatal assertion inside a check leaves only that check.
        ASSERT_EQ(run.exitCode, 0) << run.err;
        c.check(run, dir);
    }
}

}  // namespace
}  // namespace quorvel::test
