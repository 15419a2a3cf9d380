// SPDX-License-Identifier: GPL-3.0-or-later
// calibrate --json against the line, its intervals and the through-zero decision worked out
// here from their definitions.
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "calibration/calibration_file.h"
#include "cli/cli_test_support.h"

namespace quorvel::test {
namespace {

// Two-sided 95 % Student t for 1 to 3 degrees of freedom, as the program's table rounds them.
double T95(int degrees) {
    // Three, four and five standards give 1, 2 and 3 degrees of freedom. Other counts give NaN,
    // which compares equal to nothing, so a check of ciA or ciB with six standards fails until its
    // value is added here.
    return degrees == 1 ? 12.706 : degrees == 2 ? 4.303 : degrees == 3 ? 3.182 : NAN;
}

// The line y = a + b * x: s2 is the variance of the residuals, sa and sb the standard errors of a
// and b, ciA and ciB the half widths of their 95 % intervals, and r the correlation coefficient.
struct Line {
    double a, b, s2, sa, sb, ciA, ciB, r;
};

// Least squares from centred sums, written apart from the program so that both can be compared. It
// needs at least three points with differing x: two points leave n - 2 at 0, and equal x values
// leave sxx at 0. For the heights 2.1, 3.9, 6.2, 7.8, 10.1 at 1 to 5, sxy is 19.9 and sxx is 10,
// so b = 1.99 and a = 6.02 - 1.99 * 3 = 0.05.
Line FitWithIntercept(const std::vector<double>& x, const std::vector<double>& y) {
    const double n = static_cast<double>(x.size());
    double mx = 0, my = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        mx += x[i] / n;
        my += y[i] / n;
    }
    double sxx = 0, syy = 0, sxy = 0, sumX2 = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
        sxy += (x[i] - mx) * (y[i] - my);
        // Not centred, unlike the other sums: the error of the intercept depends on how far the
        // points lie from x = 0.
        sumX2 += x[i] * x[i];
    }
    Line line{};
    line.b = sxy / sxx;
    line.a = my - line.b * mx;
    for (size_t i = 0; i < x.size(); ++i) line.s2 += std::pow(y[i] - line.a - line.b * x[i], 2);
    // Two degrees of freedom are spent on a and b. In the example above the squared residuals add
    // up to 0.107, and s2 = 0.107 / 3 = 0.0357.
    line.s2 /= n - 2;
    const double t = T95(static_cast<int>(n) - 2);
    line.sa = std::sqrt(line.s2 * sumX2 / (n * sxx));
    line.sb = std::sqrt(line.s2 / sxx);
    line.ciA = t * line.sa;
    line.ciB = t * line.sb;
    line.r = sxy / std::sqrt(sxx * syy);
    return line;
}

// The pairs c[i] and h[i] become one --standard C:H argument each, so both lists must have the
// same length.
struct CalibrateCase {
    const char* label;
    std::vector<double> c, h;
    bool throughZero;
};

void ExpectClose(const QJsonObject& o, const char* field, double expected) {
    // The tolerance is absolute up to a magnitude of 1 and relative above it: an expected 20
    // allows a difference of 2e-8.
    EXPECT_NEAR(o[field].toDouble(), expected, 1e-9 * std::max(1.0, std::fabs(expected))) << field;
}

TEST(CliCalibrate, JsonHoldsTheLineItsIntervalsAndTheDetermination) {
    const std::vector<CalibrateCase> cases = {
        {"an intercept within its interval: the line goes through zero",
         {1, 2, 3, 4, 5},
         {2.1, 3.9, 6.2, 7.8, 10.1},
         true},
        {"a clear intercept: the final model is the intercept model",
         {0.5, 1, 2, 4, 8},
         {5.9, 7.1, 8.8, 13.2, 21.1},
         false},
        {"four standards, a falling line never passes through zero",
         {1, 2, 3, 4},
         {-1.0, -2.1, -2.9, -4.05},
         false},
    };
    ScratchDir dir;
    for (const CalibrateCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A height a quarter of the way from the second to the third standard, so the sample lies
        // inside the calibrated range for rising and falling lines alike. The first case gives 3.9
        // + 0.25 * 2.3 = 4.475.
        const double sample = c.h[1] + 0.25 * (c.h[2] - c.h[1]);
        std::vector<std::string> args{"calibrate", "--json", "--sample-height",
                                      std::to_string(sample)};
        for (size_t i = 0; i < c.c.size(); ++i) {
            args.push_back("--standard");
            // std::to_string writes six decimals, which is enough for the values in the table.
            // Longer ones would reach the program rounded and miss the tolerance.
            args.push_back(std::to_string(c.c[i]) + ":" + std::to_string(c.h[i]));
        }
        const CliRun run = RunCli(args, dir.Path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const QJsonObject json = ParseJson(run.out).object();
        const Line line = FitWithIntercept(c.c, c.h);
        EXPECT_EQ(json["n"].toInt(), int(c.c.size()));
        EXPECT_EQ(json["unit"].toString(), "mM");
        // The intercept model is reported in every case, also when the final model is the line
        // through zero.
        const QJsonObject intercept = json["intercept"].toObject();
        ExpectClose(intercept, "a", line.a);
        ExpectClose(intercept, "b", line.b);
        ExpectClose(intercept, "s2", line.s2);
        ExpectClose(intercept, "ciA", line.ciA);
        ExpectClose(intercept, "ciB", line.ciB);
        ExpectClose(intercept, "r", line.r);
        // The decision as the numbers above make it.
        EXPECT_EQ(std::fabs(line.a) <= line.ciA && line.b >= 0, c.throughZero);
        // The check before this one tests the table itself, so a badly chosen case shows up apart
        // from a wrong answer of the program. The first case has a = 0.05 within ciA = 0.63. The
        // third has a = -0.025 within 0.55 as well, and only its slope of -0.995 keeps it from
        // passing through zero.
        EXPECT_EQ(json["throughZero"].toBool(), c.throughZero);
        const QJsonObject final = json["final"].toObject();
        if (c.throughZero) {
            // These sums are not centred, unlike those in FitWithIntercept, because the line is
            // tied to the origin. The first case gives 110.2 / 55 = 2.0036 against 1.99 with an
            // intercept.
            double sxy = 0, sxx = 0;
            for (size_t i = 0; i < c.c.size(); ++i) {
                sxy += c.c[i] * c.h[i];
                sxx += c.c[i] * c.c[i];
            }
            ExpectClose(final, "a", 0.0);
            ExpectClose(final, "b", sxy / sxx);
        } else {
            ExpectClose(final, "a", line.a);
            ExpectClose(final, "b", line.b);
            ExpectClose(final, "ciB", line.ciB);
            ExpectClose(final, "r", line.r);
        }
        // The sample is determined on the intercept model (through zero: no is the default).
        ExpectClose(json["determination"].toObject(), "concentration", (sample - line.a) / line.b);
    }
}

TEST(CliCalibrate, UnitIsNamedAsShownOrWithUForMicro) {
    struct Case {
        const char* typed;
        const char* shown;  // empty: refused
    };
    const Case cases[] = {
        {"mM", "mM"},     {"uM", "µM"},     {"µM", "µM"}, {"ug/l", "µg/l"},
        {"µg/l", "µg/l"}, {"mg/l", "mg/l"}, {"UM", ""},   {"u", ""},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const CliRun run = RunCli(
            {"calibrate", "--json", "--unit", c.typed, "--standard", "1:2", "--standard", "2:4.1"},
            dir.Path());
        // Unit names are case sensitive: uM is taken and UM is refused, as is a prefix without a
        // unit. A refused run has no JSON to parse, so the loop moves on.
        if (*c.shown == '\0') {
            EXPECT_EQ(run.exitCode, 2);
            EXPECT_NE(run.err.find("Unknown unit"), std::string::npos) << run.err;
            continue;
        }
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(ParseJson(run.out).object()["unit"].toString(), QString::fromUtf8(c.shown));
    }
}

// Standards typed, saved to a .cal file, read back, extended, and computed from the volumes of a
// standard addition: each run's standards and line against the hand computation, in order.
TEST(CliCalibrate, StandardsFromFilesAndVolumes) {
    // The cases share this folder and depend on their order: the first saves wzorce.cal and the
    // second reads it.
    ScratchDir dir;
    Calibration stored;
    stored.unit = 5;
    stored.markerFrom = 7;
    stored.markerTo = 19;
    // Here the height comes before the concentration, the reverse of C:H on the command line. The
    // gaps between rows 0, 4 and 9 must vanish: the run has to list three standards in row order.
    stored.rows[0] = {1, 1.2, 0.5, 0.0};
    stored.rows[4] = {1, 2.3, 1.0, 0.0};
    stored.rows[9] = {1, 4.4, 2.0, 0.0};
    ASSERT_EQ(WriteCalibrationFile(stored, dir.File("dzien1.cal")), CalibrationStatus::Ok);
    struct Case {
        const char* label;
        std::vector<std::string> args;
        // What the run must report, one entry per standard and in the same order.
        std::vector<double> c, h, volumes;
        const char* unit;
        int markerFrom;
    };
    using V = std::vector<std::string>;
    // A volume V gives the concentration cw * V / (v0 + V), so 0.1 gives 100 * 0.1 / 10.1 = 10 /
    // 10.1. Volumes are totals, not steps: 0.3 gives 30 / 10.3. With the standard's volume ignored
    // the divisor stays 10, which gives 1, 2 and 3, and the typed 7 gives way to the computed 2.
    // The entry 0,2 also covers the decimal comma.
    const std::vector<Case> cases = {
        {"typed and saved without an extension",
         V{"--standard", "1:2.1", "--standard", "2:3.9", "--standard", "3:6.0", "--save-cal",
           "wzorce"},
         {1, 2, 3},
         {2.1, 3.9, 6.0},
         {0, 0, 0},
         "mM",
         0},
        {"read back from the saved file",
         V{"--cal", "wzorce.cal"},
         {1, 2, 3},
         {2.1, 3.9, 6.0},
         {0, 0, 0},
         "mM",
         0},
        {"a file of another day: rows, unit and markers",
         V{"--cal", "dzien1"},
         {0.5, 1, 2},
         {1.2, 2.3, 4.4},
         {0, 0, 0},
         "µg/l",
         7},
        {"a typed standard after the file's rows",
         V{"--cal", "dzien1.cal", "--standard", "4:8.9", "--unit", "nM"},
         {0.5, 1, 2, 4},
         {1.2, 2.3, 4.4, 8.9},
         {0, 0, 0, 0},
         "nM",
         7},
        {"addition volumes diluting the solution",
         V{"--standard", ":2.0", "--standard", ":4.1", "--standard", ":5.9", "--v0", "10", "--cw",
           "100", "--volume", "0.1", "--volume", "0,2", "--volume", "0.3"},
         {10.0 / 10.1, 20.0 / 10.2, 30.0 / 10.3},
         {2.0, 4.1, 5.9},
         {0.1, 0.2, 0.3},
         "mM",
         0},
        {"addition volumes left out of the dilution",
         V{"--standard", ":2.0", "--standard", "7:4.1", "--standard", ":5.9", "--v0", "10", "--cw",
           "100", "--volume", "0.1", "--volume", "0.2", "--volume", "0.3",
           "--ignore-standard-volume"},
         {1, 2, 3},
         {2.0, 4.1, 5.9},
         {0.1, 0.2, 0.3},
         "mM",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> args{"calibrate", "--json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = RunCli(args, dir.Path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const QJsonObject json = ParseJson(run.out).object();
        EXPECT_EQ(json["unit"].toString(), QString::fromUtf8(c.unit));
        EXPECT_EQ(json["markerFrom"].toInt(), c.markerFrom);
        const QJsonArray standards = json["standards"].toArray();
        // The loop below indexes both lists, so a differing count has to stop the test here.
        ASSERT_EQ(standards.size(), qsizetype(c.c.size()));
        for (size_t i = 0; i < c.c.size(); ++i) {
            const QJsonObject s = standards[qsizetype(i)].toObject();
            ExpectClose(s, "concentration", c.c[i]);
            ExpectClose(s, "height", c.h[i]);
            ExpectClose(s, "volume", c.volumes[i]);
        }
        // Fitted to the expected standards and not to those in the JSON, so a standard the program
        // misread cannot hide in a matching line.
        const Line line = FitWithIntercept(c.c, c.h);
        const QJsonObject intercept = json["intercept"].toObject();
        ExpectClose(intercept, "a", line.a);
        ExpectClose(intercept, "b", line.b);
        ExpectClose(intercept, "s2", line.s2);
        ExpectClose(intercept, "sa", line.sa);
        ExpectClose(intercept, "sb", line.sb);
        // The program's own choice selects the branch; whether that choice is right is checked by
        // the first test.
        if (json["throughZero"].toBool()) {
            // The line through zero: b' = Sxy / Sxx with n - 1 degrees of freedom.
            double sxy = 0, sxx = 0, rss = 0;
            for (size_t i = 0; i < c.c.size(); ++i) {
                sxy += c.c[i] * c.h[i];
                sxx += c.c[i] * c.c[i];
            }
            for (size_t i = 0; i < c.c.size(); ++i) rss += std::pow(c.h[i] - sxy / sxx * c.c[i], 2);
            // Only the slope is estimated, so one degree of freedom is spent: three standards
            // divide by 2.
            const double s2 = rss / double(c.c.size() - 1);
            const QJsonObject final = json["final"].toObject();
            ExpectClose(final, "b", sxy / sxx);
            ExpectClose(final, "s2", s2);
            ExpectClose(final, "sb", std::sqrt(s2 / sxx));
            // ciA keeps the value of the intercept model, although the final line has no free
            // intercept.
            ExpectClose(final, "ciA", line.ciA);
            EXPECT_EQ(json["window"].toObject()["caption"].toString(), "Przez 0");
        }
    }
    // The saved file holds the three typed points and nothing else.
    EXPECT_EQ(std::filesystem::file_size(dir.File("wzorce.cal")), 68u);
    // The program added .cal to the name given to --save-cal and left no file under the bare name.
    EXPECT_FALSE(std::filesystem::exists(dir.File("wzorce")));
}

}  // namespace
}  // namespace quorvel::test
