// SPDX-License-Identifier: GPL-3.0-or-later
// calibrate --json against the line, its intervals and the through-zero decision worked out
// here from their definitions.
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cli/cli_test_support.h"

namespace quorvel::test {
namespace {

// Two-sided 95 % Student t for 2 and 3 degrees of freedom, as the program's table rounds them.
double T95(int degrees) {
    return degrees == 2 ? 4.303 : degrees == 3 ? 3.182 : NAN;
}

struct Line {
    double a, b, s2, ciA, ciB, r;
};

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
        sumX2 += x[i] * x[i];
    }
    Line line{};
    line.b = sxy / sxx;
    line.a = my - line.b * mx;
    for (size_t i = 0; i < x.size(); ++i) line.s2 += std::pow(y[i] - line.a - line.b * x[i], 2);
    line.s2 /= n - 2;
    const double t = T95(static_cast<int>(n) - 2);
    line.ciA = t * std::sqrt(line.s2 * sumX2 / (n * sxx));
    line.ciB = t * std::sqrt(line.s2 / sxx);
    line.r = sxy / std::sqrt(sxx * syy);
    return line;
}

struct CalibrateCase {
    const char* label;
    std::vector<double> c, h;
    bool throughZero;
};

void ExpectClose(const QJsonObject& o, const char* field, double expected) {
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
        const double sample = c.h[1] + 0.25 * (c.h[2] - c.h[1]);
        std::vector<std::string> args{"calibrate", "--json", "--sample-height",
                                      std::to_string(sample)};
        for (size_t i = 0; i < c.c.size(); ++i) {
            args.push_back("--standard");
            args.push_back(std::to_string(c.c[i]) + ":" + std::to_string(c.h[i]));
        }
        const CliRun run = RunCli(args, dir.Path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const QJsonObject json = ParseJson(run.out).object();
        const Line line = FitWithIntercept(c.c, c.h);
        EXPECT_EQ(json["n"].toInt(), int(c.c.size()));
        EXPECT_EQ(json["unit"].toString(), "mM");
        const QJsonObject intercept = json["intercept"].toObject();
        ExpectClose(intercept, "a", line.a);
        ExpectClose(intercept, "b", line.b);
        ExpectClose(intercept, "s2", line.s2);
        ExpectClose(intercept, "ciA", line.ciA);
        ExpectClose(intercept, "ciB", line.ciB);
        ExpectClose(intercept, "r", line.r);
        // The decision as the numbers above make it.
        EXPECT_EQ(std::fabs(line.a) <= line.ciA && line.b >= 0, c.throughZero);
        EXPECT_EQ(json["throughZero"].toBool(), c.throughZero);
        const QJsonObject final = json["final"].toObject();
        if (c.throughZero) {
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
        if (*c.shown == '\0') {
            EXPECT_EQ(run.exitCode, 2);
            EXPECT_NE(run.err.find("Unknown unit"), std::string::npos) << run.err;
            continue;
        }
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(ParseJson(run.out).object()["unit"].toString(), QString::fromUtf8(c.shown));
    }
}

}  // namespace
}  // namespace quorvel::test
