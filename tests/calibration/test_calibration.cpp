// SPDX-License-Identifier: GPL-3.0-or-later
#include "calibration/calibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace quorvel {
namespace {

using Points = std::vector<std::pair<double, double>>;  // (concentration, height)

// Checks the calibration functions against hand-worked numbers and directly computed formulas:
// each test builds a Calibration in memory, calls one or more functions and compares the returned
// status, the stored results and the formatted texts. The helper below fills rows from index 0
// with used (concentration, height) pairs and leaves the other fields at their defaults, so no
// line is computed yet. Method 0 adds the origin as a further point to the fit, while methods 1
// and 2 fit the used rows alone. Determinations and limits fit the line themselves, but the
// statistics and the result texts take the stored one, so their tests call ComputeCalibration
// first.
Calibration MakeCalibration(int method, const Points& points, int unit = 0) {
    Calibration cal;
    cal.method = method;
    cal.unit = static_cast<int16_t>(unit);
    // There is no bounds check here: the points must fit into the rows of a Calibration.
    for (size_t i = 0; i < points.size(); ++i) {
        cal.rows[i].used = 1;
        cal.rows[i].concentration = points[i].first;
        cal.rows[i].height = points[i].second;
    }
    return cal;
}

const Points kNoisy = {{1, 2.1}, {2, 3.9}, {3, 6.0}};

// Each case compares the intercept line (a, b, s2, ciA) and then the final model, which drops the
// intercept when the interval a ± ciA contains zero and the slope is not negative. Without the
// intercept the slope is sum(xy) / sum(x²), for kNoisy 27.9 / 14.
TEST(ComputeCalibration, WorkedExamples) {
    struct Case {
        const char* name;
        int method;
        Points points;
        // The expected return value is the number of fitted points, with the origin counted for
        // method 0: one standard gives 2.
        int n;
        double a, b, s2, ciA;
        bool throughZero;
        double aFinal, bFinal;
    };
    // Marks the intercept line as not compared in a case, so that such a case states just its
    // final model.
    const double nan = std::nan("");
    const Case cases[] = {
        // The intercept is within its interval and the slope positive: the line through zero.
        {"noisy line", 1, kNoisy, 3, 0.1, 1.95, 0.015, 12.706 * std::sqrt(0.015 * 14 / 6), true,
         0.0, 27.9 / 14},
        // The origin is the second point of a single standard.
        {"single standard", 0, {{2, 4}}, 2, 0.0, 2.0, 0.0, 0.0, true, 0.0, 2.0},
        // Decimal data whose products round differently still give the intercept 0.
        {"single standard, decimals", 0, {{1.5, 2.7}}, 2, 0.0, 1.8, 0.0, 0.0, true, 0.0, 1.8},
        {"two standards on a line through zero",
         1,
         {{0.1, 0.3}, {0.3, 0.9}},
         2,
         0.0,
         3.0,
         0.0,
         0.0,
         true,
         0.0,
         3.0},
        // An exact line with an intercept: CIa = 0, so the intercept counts as significant.
        {"exact with intercept",
         1,
         {{1, 7}, {2, 9}, {3, 11}},
         3,
         5.0,
         2.0,
         0.0,
         0.0,
         false,
         5.0,
         2.0},
        {"exact through zero", 1, {{1, 2}, {2, 4}, {3, 6}}, 3, 0.0, 2.0, 0.0, 0.0, true, 0.0, 2.0},
        // Insignificant intercept but a falling line: the intercept model stays.
        {"falling line",
         1,
         {{1, -2.1}, {2, -3.9}, {3, -6.0}},
         3,
         -0.1,
         -1.95,
         0.015,
         12.706 * std::sqrt(0.015 * 14 / 6),
         false,
         -0.1,
         -1.95},
        // The origin joins two standards for the comparison method: n = 3.
        {"comparison two standards",
         0,
         {{1, 2.2}, {2, 3.8}},
         3,
         nan,
         nan,
         nan,
         nan,
         true,
         0.0,
         (2.2 + 7.6) / 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Calibration for each case keeps the results of one line from reaching the next.
        Calibration cal = MakeCalibration(c.method, c.points);
        EXPECT_EQ(ComputeCalibration(cal), c.n);
        const CalibrationResults& r = cal.results;
        EXPECT_TRUE(r.computed);
        // NaN compares unequal to everything, itself included, so the marker has to be found with
        // isnan; EXPECT_NEAR against it would fail.
        if (!std::isnan(c.a)) {
            EXPECT_NEAR(r.a, c.a, 1e-12);
            EXPECT_NEAR(r.b, c.b, 1e-12);
            EXPECT_NEAR(r.s2, c.s2, 1e-12);
            // The half-width carries the factor t = 12.706 and a square root, so its tolerance is
            // wider than that of the coefficients.
            EXPECT_NEAR(r.ciA, c.ciA, 1e-9);
        }
        EXPECT_EQ(r.throughZero, c.throughZero);
        EXPECT_NEAR(r.aFinal, c.aFinal, 1e-12);
        EXPECT_NEAR(r.bFinal, c.bFinal, 1e-12);
    }
}

// With fewer than two points ComputeCalibration still returns the count but leaves the earlier
// results in place, so a caller has to look at the return value and not just at the stored line.
TEST(ComputeCalibration, TooFewPointsStoresNothing) {
    Calibration cal = MakeCalibration(1, kNoisy);
    ASSERT_EQ(ComputeCalibration(cal), 3);
    // This has to be a copy: a reference would follow the results and the comparisons below would
    // hold whatever the second call did.
    const CalibrationResults before = cal.results;
    // One used row remains, and method 1 adds no origin, so the count is 1.
    cal.rows[1].used = 0;
    cal.rows[2].used = 0;
    EXPECT_EQ(ComputeCalibration(cal), 1);
    EXPECT_EQ(cal.results.b, before.b);
    EXPECT_EQ(cal.results.sx, before.sx);
    cal.rows[0].used = 0;
    cal.method = 0;  // the origin alone is one point
    EXPECT_EQ(ComputeCalibration(cal), 1);
}

// Every item of the final model is set by each calculation: a line that may not pass through
// zero after one that did carries no through-zero values over.
TEST(ComputeCalibration, FinalModelNeverKeepsAnEarlierLine) {
    // These heights give b = 1.985 and a = 5.05, an intercept well outside its own interval, so
    // the final model keeps it.
    Calibration fresh = MakeCalibration(1, {{1, 7.1}, {2, 8.9}, {3, 11.05}, {4, 13.0}});
    ComputeCalibration(fresh);
    ASSERT_FALSE(fresh.results.throughZero);

    // The first calculation on this object has to end in the through-zero model; otherwise there
    // would be no earlier values that could carry over, hence the assertion after it.
    Calibration reused = MakeCalibration(1, kNoisy);
    ComputeCalibration(reused);
    ASSERT_TRUE(reused.results.throughZero);
    // Only the rows are copied. The results of the kNoisy line are still stored when the next
    // calculation starts.
    reused.rows = fresh.rows;
    ComputeCalibration(reused);
    const CalibrationResults& r = reused.results;
    // Exact equality is intended: without the through-zero model the final items are the values of
    // the intercept line themselves, not a second calculation of them.
    EXPECT_EQ(r.sbFinal, r.sb);
    EXPECT_EQ(r.ciAFinal, r.ciA);
    EXPECT_EQ(r.s2Final, r.s2);
    EXPECT_EQ(r.ciBFinal, r.ciB);
    EXPECT_EQ(r.rFinal, r.r);

    // The limit is compared under both choices because each may draw on different stored items. A
    // leftover through-zero value would make the reused calibration differ from the fresh one.
    for (int choice : {kThroughZeroNo, kThroughZeroYes}) {
        fresh.throughZeroChoice = reused.throughZeroChoice = choice;
        EXPECT_EQ(LimitFromBlank(fresh, 5.0).limit, LimitFromBlank(reused, 5.0).limit);
    }
}

// The fitted line, r and the half-widths against their definitions (centred sums, residuals,
// Pearson's r), the comparison method against an explicit origin row.
TEST(ComputeCalibration, MatchesDirectDefinitionsOnRandomData) {
    // The fixed seed repeats the same data on every run with a given standard library. The
    // distributions are not specified bit for bit, so another library may draw other points, and
    // the checks must hold for those too.
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<double> conc(0.0, 50.0);
    std::normal_distribution<double> noise(0.0, 0.3);
    // Indexed by the degrees of freedom. Entry 0 is a placeholder, since m is at least 3 and nu
    // therefore at least 1.
    const double tTable[] = {0.0, 12.706, 4.303, 3.182};
    for (int trial = 0; trial < 40; ++trial) {
        // Runs from 3 to 14. The upper end leaves the last of the 15 rows free for the explicit
        // origin added below.
        const int m = 3 + trial % 12;
        const double slope = 0.2 + trial * 0.05;
        // Cycles through -1, 0 and 1, which gives the choice between the two final models both
        // kinds of data.
        const double intercept = (trial % 3) - 1.0;
        Points points;
        for (int i = 0; i < m; ++i) {
            const double x = conc(rng);
            points.emplace_back(x, intercept + slope * x + noise(rng));
        }
        SCOPED_TRACE(testing::Message() << "trial " << trial << " m " << m);
        Calibration cal = MakeCalibration(1, points);
        ASSERT_EQ(ComputeCalibration(cal), m);

        double mx = 0, my = 0;
        // Centring on the means first avoids subtracting large, nearly equal sums, which makes
        // these reference values numerically independent of formulas built on raw sums.
        for (auto [x, y] : points) mx += x / m, my += y / m;
        double qxx = 0, qyy = 0, qxy = 0, sumX2 = 0;
        for (auto [x, y] : points) {
            qxx += (x - mx) * (x - mx);
            qyy += (y - my) * (y - my);
            qxy += (x - mx) * (y - my);
            sumX2 += x * x;
        }
        const double b = qxy / qxx;
        const double a = my - b * mx;
        double rss = 0;
        for (auto [x, y] : points) rss += (y - a - b * x) * (y - a - b * x);
        const double s = std::sqrt(rss / (m - 2));
        const int nu = m - 2;
        // From nu = 4 on a curve replaces the table: exp(2.378 / 4) + 0.96 is about 2.772.
        const double t = nu < 4 ? tTable[nu] : std::exp(2.378 / nu) + 0.96;
        const CalibrationResults& r = cal.results;
        EXPECT_NEAR(r.b, b, 1e-9 * std::fabs(b));
        EXPECT_NEAR(r.a, a, 1e-8);
        EXPECT_NEAR(r.r, qxy / std::sqrt(qxx * qyy), 1e-9);
        EXPECT_NEAR(r.s2, s * s, 1e-8);
        EXPECT_NEAR(r.ciA, t * s * std::sqrt(sumX2 / (m * qxx)), 1e-7);
        EXPECT_NEAR(r.ciB, t * s / std::sqrt(qxx), 1e-9);
        // Both ends of the interval belong to it. An exact line through zero has ciA = 0 and a =
        // 0, and still counts as passing through zero.
        const bool zeroInside = a - r.ciA <= 0 && 0 <= a + r.ciA;
        // The interval used here is the computed r.ciA, already compared above, so that a rounding
        // difference at the edge cannot turn the expected choice.
        EXPECT_EQ(r.throughZero, zeroInside && b >= 0);
        // Whether this branch runs depends on the drawn data. In it the single slope is the one
        // fitted parameter, so the residual sum is divided by m - 1 instead of m - 2.
        if (r.throughZero) {
            double sxy = 0, syy = 0;
            for (auto [x, y] : points) sxy += x * y, syy += y * y;
            const double b0 = sxy / sumX2;
            double rss0 = 0;
            for (auto [x, y] : points) rss0 += (y - b0 * x) * (y - b0 * x);
            EXPECT_NEAR(r.bFinal, b0, 1e-12 * b0);
            EXPECT_NEAR(r.s2Final, rss0 / (m - 1), 1e-8);
        }

        Calibration withOrigin = MakeCalibration(1, points);
        // Method 1 with the origin typed in as a row must equal method 0, which adds that point by
        // itself. Marking the row used is enough because its concentration and height are zero by
        // default.
        withOrigin.rows[static_cast<size_t>(m)].used = 1;  // the point (0, 0)
        Calibration comparison = MakeCalibration(0, points);
        ComputeCalibration(withOrigin);
        ComputeCalibration(comparison);
        EXPECT_NEAR(comparison.results.a, withOrigin.results.a, 1e-12);
        EXPECT_NEAR(comparison.results.b, withOrigin.results.b, 1e-12);
        EXPECT_NEAR(comparison.results.ciB, withOrigin.results.ciB, 1e-12);
    }
}

// Checks the whole text, so padding, unit and the heading of the method count as well as the
// numbers. For kNoisy and the height 4 the intercept line gives (4 - 0.1) / 1.95 = 2.0000 and the
// line through zero gives 4 / 1.992857 = 2.0072.
TEST(Determine, SampleHeight) {
    struct Case {
        const char* name;
        int method;
        Points points;
        // The user's choice decides which line is applied here, independently of the throughZero
        // flag that the fit sets. The single standard shows it: the same data and height give an
        // interval with one choice and "-" with the other.
        int choice;
        double h;
        int unit;
        const char* text;
    };
    const Case cases[] = {
        {"single standard, through zero",
         0,
         {{2, 4}},
         kThroughZeroYes,
         3.0,
         0,
         "Metoda - porównanie ze wzorcem\n\nStężenie =   1.5000 ± 0.0000   mM"},
        // The intercept model of one standard has no interval: the uncertainty shows "-".
        {"single standard, intercept",
         0,
         {{2, 4}},
         kThroughZeroNo,
         3.0,
         0,
         "Metoda - porównanie ze wzorcem\n\nStężenie =   1.5000 ± -        mM"},
        // Two standards and the origin: the fit has n = 3 points but the intervals of the
        // determination count the m = 2 standards, t(0) without and t(1) with the zero line.
        {"two standards, intercept",
         0,
         {{1, 2.2}, {2, 3.8}},
         kThroughZeroNo,
         3.0,
         0,
         "Metoda - porównanie ze wzorcem\n\nStężenie =   1.5263 ± 0.0000   mM"},
        {"two standards, through zero",
         0,
         {{1, 2.2}, {2, 3.8}},
         kThroughZeroYes,
         3.0,
         0,
         "Metoda - porównanie ze wzorcem\n\nStężenie =   1.5306 ± 1.9325   mM"},
        {"curve, intercept", 1, kNoisy, kThroughZeroNo, 4.0, 1,
         "Metoda - krzywa kalibracyjna\n\nStężenie =   2.0000 ± 0.9215   µM"},
        {"curve, through zero", 1, kNoisy, kThroughZeroYes, 4.0, 1,
         "Metoda - krzywa kalibracyjna\n\nStężenie =   2.0072 ± 0.3207   µM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Calibration cal = MakeCalibration(c.method, c.points, c.unit);
        cal.throughZeroChoice = c.choice;
        // No calculation comes before this call; DetermineSample fits the line itself and leaves
        // it in cal.results.
        const Determination d = DetermineSample(cal, c.h);
        EXPECT_EQ(d.status, CalibrationStatus::Ok);
        EXPECT_EQ(d.text, c.text);
        // On success the stored count is that of the fit, with the origin included for method 0,
        // and not the number of standards m used for the interval.
        EXPECT_EQ(cal.fittedPointCount, cal.results.n);
    }
}

// A failed determination returns an empty text with its status, so no nan or inf can reach the
// display. The point count is stored even then: 1 for a single standard on a curve, 3 for the flat
// line.
TEST(Determine, FailuresNeverShowUndefinedNumbers) {
    struct Case {
        const char* name;
        int method;
        Points points;
        int choice;
        CalibrationStatus status;
        // Zero for the calibration without standards, since method 1 does not count the origin.
        int16_t fitted;
    };
    const Case cases[] = {
        {"one standard, curve method",
         1,
         {{1, 2}},
         kThroughZeroNo,
         CalibrationStatus::TooFewPoints,
         1},
        {"no standard", 1, {}, kThroughZeroNo, CalibrationStatus::TooFewPoints, 0},
        // Equal concentrations leave the slope undefined.
        {"equal concentrations",
         1,
         {{1, 2}, {1, 3}},
         kThroughZeroNo,
         CalibrationStatus::DataError,
         2},
        {"flat line, through zero",
         1,
         {{1, 0}, {2, 0}, {3, 0}},
         kThroughZeroYes,
         CalibrationStatus::DataError,
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Calibration cal = MakeCalibration(c.method, c.points);
        cal.throughZeroChoice = c.choice;
        const Determination d = DetermineSample(cal, 1.0);
        EXPECT_EQ(d.status, c.status);
        EXPECT_TRUE(d.text.empty());
        EXPECT_EQ(cal.fittedPointCount, c.fitted);
    }
}

// Standard addition reads the concentration from where the line meets the axis. Here b = 0.95 and
// a = 2 - 0.95 = 1.05, so |a / b| = 1.1053.
TEST(Determine, StandardAddition) {
    const Points additions = {{0, 1.0}, {1, 2.1}, {2, 2.9}};
    const std::vector<double> heights = {1.0, 2.1, 2.9};
    Calibration cal = MakeCalibration(2, additions, 5);
    Determination d = DetermineStandardAddition(cal, heights);
    ASSERT_EQ(d.status, CalibrationStatus::Ok);
    // |a/b| of the intercept line, with s' of the line through zero (the intercept is not
    // significant here) and the mean height of the three curves.
    EXPECT_EQ(d.text, "Metoda dodatku wzorca\n\nStężenie =   1.1053 ± 0.9509   µg/l");
    EXPECT_EQ(cal.fittedPointCount, 3);

    // A line forced through zero has no intercept, so |a / b| would be 0 whatever the sample; the
    // choice is refused with DataError.
    cal.throughZeroChoice = kThroughZeroYes;
    EXPECT_EQ(DetermineStandardAddition(cal, heights).status, CalibrationStatus::DataError);

    // An exact line through zero ends the same way under the default choice, because its intercept
    // is 0.
    Calibration zero = MakeCalibration(2, {{1, 2}, {2, 4}, {3, 6}});
    EXPECT_EQ(DetermineStandardAddition(zero, heights).status, CalibrationStatus::DataError);
    // Method 2 does not add the origin, so one standard stays one point, unlike the single
    // standard of method 0.
    Calibration single = MakeCalibration(2, {{1, 2}});
    EXPECT_EQ(DetermineStandardAddition(single, heights).status, CalibrationStatus::TooFewPoints);
    // The fit itself would succeed here. Without curves there is no mean height for the
    // uncertainty.
    Calibration noCurves = MakeCalibration(2, additions);
    EXPECT_EQ(DetermineStandardAddition(noCurves, {}).status, CalibrationStatus::DataError);
}

// The concentration of a row is volume * cw / (v0 + volume), or volume * cw / v0 when the
// standard's volume is ignored: 0.1 * 1 / 10.1 against 0.1 * 1 / 10. A zero denominator leaves the
// bare product in the row and makes the function return false.
TEST(StandardAdditionConcentrations, Cases) {
    struct Case {
        const char* name;
        double v0, cw;
        int16_t ignore;
        std::vector<double> volumes;
        bool ok;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"with the standard volume", 10, 1, 0, {0.1}, true, {0.1 / 10.1}},
        {"without the standard volume", 10, 1, 1, {0.1}, true, {0.01}},
        {"no solution volume", 0, 2, 1, {0.1, 0.2}, false, {0.2, 0.4}},
        // Only the row whose denominator is 0 keeps the product; the next one is divided.
        {"one zero denominator", 0, 3, 0, {0.0, 0.5}, false, {0.0, 3.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Calibration cal;
        cal.solutionVolume = c.v0;
        cal.standardConcentration = c.cw;
        cal.ignoreStandardVolume = c.ignore;
        for (size_t i = 0; i < c.volumes.size(); ++i) cal.rows[i].standardVolume = c.volumes[i];
        // This guard value sits in the first row after the given count, where a loop running one
        // step too far would overwrite it.
        cal.rows[c.volumes.size()].concentration = 7.0;  // a row without a curve is left alone
        EXPECT_EQ(StandardAdditionConcentrations(cal, static_cast<int>(c.volumes.size())), c.ok);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(cal.rows[i].concentration, c.expected[i], 1e-15);
        EXPECT_EQ(cal.rows[c.volumes.size()].concentration, 7.0);
    }
}

// The function fits the line itself, so the calibration goes in uncomputed. It also stores the
// blank deviation passed to it, which ResetCalibration later keeps.
TEST(LimitFromBlank, BothModels) {
    Calibration cal = MakeCalibration(1, kNoisy);
    LimitResult l = LimitFromBlank(cal, 10.0);
    EXPECT_EQ(l.text, "     DL =     0.2898 mM");
    EXPECT_EQ(cal.blankStdDev, 10.0);
    cal.throughZeroChoice = kThroughZeroYes;
    EXPECT_EQ(LimitFromBlank(cal, 10.0).text, "     DL =     3.5784 mM");
    EXPECT_EQ(cal.fittedPointCount, 0);  // only the determination stores the count

    // One point gives no line, and equal heights give a slope of 0, by which a limit cannot be
    // divided; the two failures have different statuses.
    Calibration few = MakeCalibration(1, {{1, 2}});
    EXPECT_EQ(LimitFromBlank(few, 10.0).status, CalibrationStatus::TooFewPoints);
    Calibration flat = MakeCalibration(1, {{1, 1}, {2, 1}, {3, 1}});
    EXPECT_EQ(LimitFromBlank(flat, 10.0).status, CalibrationStatus::DataError);
}

// The statistics use the stored line and do not fit again. Filled rows without a calculation are
// therefore refused, and later edits of the rows have no effect until the next calculation.
TEST(ResultsStatistics, UseTheLineAsLastComputed) {
    Calibration cal = MakeCalibration(1, kNoisy);
    const std::vector<double> heights = {3.9, 4.0, 4.1};
    EXPECT_EQ(ResultsStatisticsFields(cal, heights, false).status, CalibrationStatus::TooFewPoints);
    ComputeCalibration(cal);
    // If the line were fitted again with this value, the mean below would no longer be 2.0000.
    cal.rows[0].concentration = 100.0;  // typed in but not calculated

    ResultsStatistics all = ResultsStatisticsFields(cal, heights, false);
    ASSERT_EQ(all.status, CalibrationStatus::Ok);
    // The heights become concentrations with a spread of 0.1 / 1.95 = 0.0513, and the interval
    // comes from that spread: 4.303 * 0.0513 / sqrt(3) = 0.1274.
    EXPECT_EQ(all.mean, "2.0000   ± 0.1274   mM\n");
    EXPECT_EQ(all.deviation, "0.0513     mM\n");
    EXPECT_EQ(all.variation, "2.56   %\n");
    EXPECT_EQ(all.count, "3");

    cal.unit = 1;
    // One height has no spread, so the interval is that of a single determination, the same 0.9215
    // as in the SampleHeight case, and deviation and variation show "-".
    ResultsStatistics one = ResultsStatisticsFields(cal, {{4.0}}, true);
    EXPECT_EQ(one.mean, "2.0000   ± 0.9215   µM\n");
    EXPECT_EQ(one.deviation, "-");
    EXPECT_EQ(one.variation, "-");
    EXPECT_EQ(one.count, "1");

    // For standard addition the curves together give one result, |a / b| = 0.1 / 1.95 = 0.0513, so
    // the count is 1 although three heights are passed.
    cal.method = 2;
    ResultsStatistics addition = ResultsStatisticsFields(cal, heights, false);
    EXPECT_EQ(addition.mean, "0.0513   ± 0.0000   µM\n");
    EXPECT_EQ(addition.count, "1");

    // The reset clears the computed flag, which brings back the state from before the first
    // calculation.
    ResetCalibration(cal);
    EXPECT_EQ(ResultsStatisticsFields(cal, heights, false).status, CalibrationStatus::TooFewPoints);
}

TEST(ResultsWindowTexts, BothModels) {
    Calibration cal = MakeCalibration(1, kNoisy);
    ComputeCalibration(cal);
    CalibrationResultTexts t = FormatCalibrationResults(cal);
    EXPECT_EQ(t.a, "a = 0.1      ± 2.4     µA");
    EXPECT_EQ(t.b, "b = 1.95     ± 1.1     µA/mM");
    EXPECT_EQ(t.r, "r = 0.99902 ");
    EXPECT_EQ(t.caption, "Przez 0");
    EXPECT_EQ(t.aFinal, " a = 0   µA");
    EXPECT_EQ(t.bFinal, " b = 1.993    ± 0.11    µA/mM");
    EXPECT_EQ(t.rFinal, " r = 0.99873 ");

    // The intercept 5 has the half-width 0 and counts as significant. With no through-zero model
    // there is no caption and no second line.
    Calibration exact = MakeCalibration(1, {{1, 7}, {2, 9}, {3, 11}});
    ComputeCalibration(exact);
    t = FormatCalibrationResults(exact);
    EXPECT_EQ(t.a, "a = 5        ± 0       µA");
    EXPECT_TRUE(t.caption.empty());
    EXPECT_TRUE(t.bFinal.empty());
}

// Every field is first set to a value that a reset must visibly change or keep. Method 0 is a real
// check because a default Calibration does not add the origin.
TEST(ResetCalibration, KeepsMethodMarkersAndBlank) {
    Calibration cal = MakeCalibration(0, kNoisy, 4);
    cal.comment = "x";
    cal.curveShape = 2;
    cal.fileName = "a.cal";
    cal.solutionVolume = 10;
    cal.standardConcentration = 2;
    cal.ignoreStandardVolume = 1;
    cal.throughZeroChoice = kThroughZeroYes;
    cal.markerFrom = 10;
    cal.markerTo = 50;
    cal.blankStdDev = 3;
    ComputeCalibration(cal);
    // Set by hand because ComputeCalibration does not store this count; without it the check for 0
    // below would prove nothing.
    cal.fittedPointCount = 3;
    ResetCalibration(cal);
    EXPECT_EQ(UsedRowCount(cal), 0);
    EXPECT_EQ(cal.rows[0].concentration, 0.0);
    EXPECT_EQ(cal.unit, 0);
    EXPECT_TRUE(cal.comment.empty() && cal.fileName.empty());
    EXPECT_EQ(cal.curveShape, 0);
    EXPECT_EQ(cal.solutionVolume + cal.standardConcentration, 0.0);
    EXPECT_EQ(cal.ignoreStandardVolume, 0);
    EXPECT_EQ(cal.throughZeroChoice, kThroughZeroNo);
    EXPECT_EQ(cal.fittedPointCount, 0);
    EXPECT_FALSE(cal.results.computed);
    EXPECT_EQ(cal.method, 0);
    EXPECT_EQ(cal.markerFrom, 10);
    EXPECT_EQ(cal.markerTo, 50);
    EXPECT_EQ(cal.blankStdDev, 3.0);
}

// An empty optional means the text is refused. The whole text must be one finite number with at
// most one sign; spaces around it are allowed and a comma may stand for the decimal point, so
// "1,5" gives 1.5 but "1 2" and "12abc" give nothing.
TEST(ParseNumberField, Cases) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"1.5", 1.5}, {"  -2.25 ", -2.25}, {"+3", 3.0}, {"1,5", 1.5},  {"1e-3", 0.001},
        {"", {}},     {"   ", {}},         {"abc", {}}, {"12abc", {}}, {"1.5.2", {}},
        {"nan", {}},  {"inf", {}},         {"+-1", {}}, {"1 2", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseNumberField(c.text), c.value);
    }
}

}  // namespace
}  // namespace quorvel
