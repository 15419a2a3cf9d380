// SPDX-License-Identifier: GPL-3.0-or-later
#include "calibration/calibration.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "processing/statistics.h"

namespace quorvel {

namespace {

// Fits a straight line of height against concentration to the used rows and derives sample
// concentrations, detection limits and display texts from it. ComputeCalibration stores an
// intercept model and a final model in cal.results; the Determine functions and LimitFromBlank
// refit first, while ResultsStatisticsFields and FormatCalibrationResults read what the last fit
// left. For standard addition, StandardAdditionConcentrations has to run before the fit, since it
// writes the concentrations the fit reads. Degenerate data is not stopped at each division: it
// becomes infinite or NaN, and the finiteness checks turn that into DataError.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double Square(double x) {
    return x * x;
}

// "%8.4lf ± %-8.4lf %s": the concentration, its uncertainty (or "-") and the unit.
std::string ConcentrationText(const Estimate& e, int unit) {
    // The dash is padded to the width of a number, so the unit keeps its column.
    const std::string u =
        e.uncertaintyDefined ? FormatFixedField(e.uncertainty, 8, 4, true) : PadField("-", 8, true);
    return FormatFixedField(e.concentration, 8, 4) + " ± " + u + " " + ConcentrationUnitName(unit);
}

// An undefined uncertainty is NaN on purpose and must not reject a good concentration, so it is
// tested only when defined.
bool IsUsable(const Estimate& e) {
    return std::isfinite(e.concentration) &&
           (!e.uncertaintyDefined || std::isfinite(e.uncertainty));
}

}  // namespace

// The stored unit is an index into this table, so reordering the names would change the meaning of
// existing values. An index outside it gives an empty name.
const char* ConcentrationUnitName(int unit) {
    static constexpr const char* kNames[kConcentrationUnits] = {"mM",  "µM",   "nM",
                                                                "g/l", "mg/l", "µg/l"};
    return unit >= 0 && unit < kConcentrationUnits ? kNames[unit] : "";
}

// Returns the rows, inputs and results to their starting values; method and blankStdDev are left
// as they are.
void ResetCalibration(Calibration& cal) {
    cal.rows = {};
    cal.unit = 0;
    cal.solutionVolume = 0.0;
    cal.standardConcentration = 0.0;
    cal.ignoreStandardVolume = 0;
    cal.comment.clear();
    cal.curveShape = 0;
    cal.fileName.clear();
    cal.fittedPointCount = 0;
    cal.throughZeroChoice = kThroughZeroNo;
    cal.results = {};
}

// Counts standards only, without the origin that ComputeCalibration adds for the comparison
// method.
int UsedRowCount(const Calibration& cal) {
    int m = 0;
    for (const CalibrationRow& row : cal.rows)
        if (row.used != 0) ++m;
    return m;
}

// Returns the number of points, and below 2 leaves the results of an earlier fit in place, so
// callers must test the count before reading cal.results. Example: the points (1, 2.1), (2, 3.9),
// (3, 6.0) give sx 6, sy 12, sxx 14, sxy 27.9 and d 6, hence a = (168 - 167.4) / 6 = 0.1 and b =
// (83.7 - 72) / 6 = 1.95.
int ComputeCalibration(Calibration& cal) {
    CalibrationResults r;
    for (const CalibrationRow& row : cal.rows) {
        if (row.used == 0) continue;
        const double x = row.concentration;
        const double y = row.height;
        r.sx += x;
        r.sy += y;
        r.sxx += x * x;
        r.syy += y * y;
        r.sxy += x * y;
        ++r.m;
    }
    // The comparison method takes the origin as one more standard; it adds nothing to the sums.
    r.n = cal.method == calibration_method::Comparison ? r.m + 1 : r.m;
    if (r.n < 2) return r.n;

    const double n = r.n;
    // Zero when all points share one concentration; the slope and intercept are then not finite,
    // and the callers report that.
    const double d = n * r.sxx - r.sx * r.sx;
    const double sxxCentred = r.sxx - r.sx * r.sx / n;
    r.a = (r.sy * r.sxx - r.sxy * r.sx) / d;
    // An intercept no larger than the rounding of its two products is zero: a single standard
    // with the origin, or standards exactly on a line through zero, must not fail the
    // through-zero test (which has CIa = 0 there) on the last bit of 0.1 * 0.3.
    const double roundoff = 64.0 * std::numeric_limits<double>::epsilon() *
                            (std::fabs(r.sy * r.sxx) + std::fabs(r.sxy * r.sx)) / std::fabs(d);
    if (std::isfinite(r.a) && std::fabs(r.a) <= roundoff) r.a = 0.0;
    r.b = (n * r.sxy - r.sx * r.sy) / d;
    // Two points leave no residual, and n - 2 would divide by zero. The absolute value keeps a
    // tiny negative rounding remainder out of the square roots below.
    r.s2 =
        r.n >= 3
            ? std::fabs((r.syy - r.sy * r.sy / n - Square(r.sxy - r.sx * r.sy / n) / sxxCentred) /
                        (n - 2.0))
            : 0.0;
    r.sa = std::sqrt(r.s2 * r.sxx / d);
    r.sb = std::sqrt(r.s2 / sxxCentred);
    r.ciA = StudentT(r.n - 2) * r.sa;
    r.ciB = StudentT(r.n - 2) * r.sb;
    r.r = (n * r.sxy - r.sx * r.sy) / std::sqrt((n * r.syy - r.sy * r.sy) * d);

    // The final model starts as the intercept model in every item, so nothing of an earlier
    // calculation survives when the line may not pass through zero.
    r.aFinal = r.a;
    r.bFinal = r.b;
    r.s2Final = r.s2;
    r.sbFinal = r.sb;
    r.ciAFinal = r.ciA;
    r.ciBFinal = r.ciB;
    r.rFinal = r.r;
    // Zero must lie within the interval of the intercept and the line must not fall. A NaN fails
    // each comparison, so degenerate data keeps the intercept model.
    r.throughZero = r.a - r.ciA <= 0.0 && 0.0 <= r.a + r.ciA && r.b >= 0.0;
    if (r.throughZero) {
        r.aFinal = 0.0;
        // With the intercept fixed at 0 the slope needs no centring: the example above gives 27.9
        // / 14, about 1.993. One parameter is fitted instead of two, hence n - 1 below.
        r.bFinal = r.sxy / r.sxx;
        r.s2Final = std::fabs((r.syy - r.bFinal * r.bFinal * r.sxx) / (n - 1.0));
        r.sbFinal = std::sqrt(r.s2Final / r.sxx);
        r.ciBFinal = StudentT(r.n - 1) * r.sbFinal;
        r.rFinal =
            std::sqrt(std::fabs((n * r.bFinal * r.sxy - r.sy * r.sy) / (n * r.syy - r.sy * r.sy)));
    }
    r.computed = true;
    cal.results = r;
    return r.n;
}

// Solves the line for the concentration at height h; with a = 0.1 and b = 1.95, h = 4 gives 2. The
// model follows the choice passed in, not r.throughZero. When the through-zero test failed, the
// final model equals the intercept model, so choosing zero still gives the same concentration.
Estimate EstimateConcentration(const CalibrationResults& r, int throughZeroChoice, double h,
                               int k) {
    Estimate e;
    const double m = r.m;
    if (throughZeroChoice == kThroughZeroYes) {
        e.concentration = (h - r.aFinal) / r.bFinal;
        // The first term under the root is the squared concentration h / bFinal over sxx, so the
        // interval widens with distance from the origin, where this line is fixed.
        e.uncertainty = StudentT(r.m - 1) * (std::sqrt(r.s2Final) / r.bFinal) *
                        std::sqrt(h * h / (r.bFinal * r.bFinal * r.sxx) + 1.0 + 1.0 / k);
    } else {
        e.concentration = (h - r.a) / r.b;
        // Uses m, which leaves out the origin, so a comparison with one standard comes here
        // although its fit had two points.
        if (r.m < 2) {
            // One standard and the origin: no degree of freedom is left for an interval.
            e.uncertaintyDefined = false;
            e.uncertainty = kNaN;
            return e;
        }
        // The squared term measures how far h lies from the mean height, so the interval is
        // narrowest in the middle of the standards and widens outside them.
        e.uncertainty = StudentT(r.m - 2) * (std::sqrt(r.s2) / r.b) *
                        std::sqrt(1.0 / m + 1.0 / k +
                                  Square(h - r.sy / m) / (r.b * r.b * (r.sxx - r.sx * r.sx / m)));
    }
    // A falling line (negative wave heights) gives a negative factor; the half-width is its size.
    e.uncertainty = std::fabs(e.uncertainty);
    return e;
}

Determination DetermineSample(Calibration& cal, double h) {
    Determination d;
    const int n = ComputeCalibration(cal);
    // Stored before the test, so the count is up to date even when the determination fails.
    cal.fittedPointCount = static_cast<int16_t>(n);
    if (n < 2) {
        d.status = CalibrationStatus::TooFewPoints;
        return d;
    }
    d.estimate = EstimateConcentration(cal.results, cal.throughZeroChoice, h, 1);
    if (!IsUsable(d.estimate)) {
        d.status = CalibrationStatus::DataError;
        return d;
    }
    const char* head = cal.method == calibration_method::Comparison
                           ? "Metoda - porównanie ze wzorcem\n\nStężenie = "
                           : "Metoda - krzywa kalibracyjna\n\nStężenie = ";
    d.text = head + ConcentrationText(d.estimate, cal.unit);
    return d;
}

// Takes the unknown concentration as the distance from the origin to where the line meets zero
// height: a = 2 and b = 0.5 give 4. The heights affect the uncertainty alone.
Determination DetermineStandardAddition(Calibration& cal, std::span<const double> heights) {
    Determination d;
    const int n = ComputeCalibration(cal);
    cal.fittedPointCount = static_cast<int16_t>(n);
    if (n < 2) {
        d.status = CalibrationStatus::TooFewPoints;
        return d;
    }
    const CalibrationResults& r = cal.results;
    // A line through zero would always give a concentration of 0. The exact comparison works
    // because ComputeCalibration sets an intercept within rounding error to exactly 0.
    if (cal.throughZeroChoice != kThroughZeroNo || r.a == 0.0) {
        d.status = CalibrationStatus::DataError;
        return d;
    }
    const double k = static_cast<double>(heights.size());
    double sum = 0.0;
    for (double h : heights) sum += h;
    // Without heights this is 0 / 0; the NaN reaches the uncertainty and ends as DataError below.
    const double meanHeight = sum / k;
    d.estimate.concentration = std::fabs(r.a / r.b);
    d.estimate.uncertainty =
        std::fabs((std::sqrt(r.s2Final) / r.b) *
                  std::sqrt(1.0 / k + Square(meanHeight) / (r.b * r.b * r.sxx)));
    if (!IsUsable(d.estimate)) {
        d.status = CalibrationStatus::DataError;
        return d;
    }
    d.text = "Metoda dodatku wzorca\n\nStężenie = " + ConcentrationText(d.estimate, cal.unit);
    return d;
}

// Works out each row's concentration after dilution. With 10 of solution and 0.1 of a standard of
// 100, the product is 10 and the result 10 / 10.1, about 0.990, or 1 when the added volume is
// ignored. Volumes are not summed over the rows; each row's own value is used.
bool StandardAdditionConcentrations(Calibration& cal, int rowsWithCurves) {
    bool ok = true;
    const int rows = rowsWithCurves < kCalibrationRows ? rowsWithCurves : kCalibrationRows;
    for (int i = 0; i < rows; ++i) {
        CalibrationRow& row = cal.rows[static_cast<size_t>(i)];
        const double d = cal.ignoreStandardVolume != 0 ? cal.solutionVolume
                                                       : cal.solutionVolume + row.standardVolume;
        const double product = cal.standardConcentration * row.standardVolume;
        // A zero volume stores the undivided product and makes the result false, but the remaining
        // rows are still computed.
        if (d == 0.0) {
            row.concentration = product;
            ok = false;
        } else {
            row.concentration = product / d;
        }
    }
    return ok;
}

LimitResult LimitFromBlank(Calibration& cal, double blankStdDevNanoamps) {
    LimitResult l;
    // Kept in the calibration even when too few points stop the calculation.
    cal.blankStdDev = blankStdDevNanoamps;
    if (ComputeCalibration(cal) < 2) {
        l.status = CalibrationStatus::TooFewPoints;
        return l;
    }
    const CalibrationResults& r = cal.results;
    const double sbl = blankStdDevNanoamps / 1000.0;  // nA to µA
    if (cal.throughZeroChoice == kThroughZeroYes) {
        l.limit = (3.0 / r.bFinal) * std::sqrt(sbl * sbl + r.ciAFinal * r.ciAFinal +
                                               (r.aFinal / r.bFinal) * r.sbFinal * r.sbFinal);
    } else {
        l.limit = (3.0 / r.b) * std::sqrt(sbl * sbl + r.sa * r.sa + (r.a / r.b) * r.sb * r.sb);
    }
    // A falling line has a negative slope, which would make the limit negative.
    l.limit = std::fabs(l.limit);
    if (!std::isfinite(l.limit)) {
        l.status = CalibrationStatus::DataError;
        return l;
    }
    l.text =
        "     DL = " + FormatFixedField(l.limit, 10, 4) + " " + ConcentrationUnitName(cal.unit);
    return l;
}

// Does not fit again, so rows edited since the last fit have no effect until one of the computing
// functions has run.
ResultsStatistics ResultsStatisticsFields(const Calibration& cal, std::span<const double> heights,
                                          bool singleCurve) {
    ResultsStatistics f;
    const CalibrationResults& r = cal.results;
    const std::string unit = ConcentrationUnitName(cal.unit);
    if (!r.computed) {
        f.status = CalibrationStatus::TooFewPoints;
        return f;
    }
    if (cal.method == calibration_method::StandardAddition || singleCurve) {
        Estimate e;
        if (cal.method == calibration_method::StandardAddition) {
            e.concentration = std::fabs(r.a / r.b);
            e.uncertainty = 0.0;
        } else if (!heights.empty()) {
            e = EstimateConcentration(r, cal.throughZeroChoice, heights[0], 1);
        } else {
            // Without a height there is nothing to convert; the NaN makes the check below report
            // DataError.
            e.concentration = kNaN;
        }
        if (!IsUsable(e)) {
            f.status = CalibrationStatus::DataError;
            return f;
        }
        const std::string u = e.uncertaintyDefined ? FormatFixedField(e.uncertainty, 8, 4, true)
                                                   : PadField("-", 8, true);
        f.mean = FormatFixedField(e.concentration, 8, 4, true) + " ± " + u + " " + unit + "\n";
        f.deviation = "-";
        f.variation = "-";
        f.count = "1";
        return f;
    }
    // Each height is converted before averaging, so the mean and the spread are both in
    // concentration units.
    std::vector<double> concentrations;
    concentrations.reserve(heights.size());
    const bool zero = cal.throughZeroChoice == kThroughZeroYes;
    for (double h : heights)
        concentrations.push_back(zero ? (h - r.aFinal) / r.bFinal : (h - r.a) / r.b);
    const SampleStats s = SampleStatistics(concentrations);
    if (!std::isfinite(s.mean) || !std::isfinite(s.ci) || !std::isfinite(s.sd)) {
        f.status = CalibrationStatus::DataError;
        return f;
    }
    f.mean = FormatFixedField(s.mean, 8, 4, true) + " ± " + FormatFixedField(s.ci, 8, 4, true) +
             " " + unit + "\n";
    f.deviation = FormatFixedField(s.sd, 10, 4, true) + " " + unit + "\n";
    // Concentrations averaging to zero (blanks) leave the variation undefined; it shows "-".
    f.variation = FormatFixedField(s.cv, 6, 2, true) + " %\n";
    f.count = std::to_string(s.n);
    return f;
}

CalibrationResultTexts FormatCalibrationResults(const Calibration& cal) {
    const CalibrationResults& r = cal.results;
    const std::string unit = ConcentrationUnitName(cal.unit);
    CalibrationResultTexts t;
    t.a = "a = " + FormatGeneralField(r.a, 8, 4, true) + " ± " +
          FormatGeneralField(std::fabs(r.ciA), 7, 2, true) + " µA";
    t.b = "b = " + FormatGeneralField(r.b, 8, 4, true) + " ± " +
          FormatGeneralField(std::fabs(r.ciB), 7, 2, true) + " µA/" + unit;
    t.r = "r = " + FormatGeneralField(r.r, 8, 5, true);
    // Depends on the outcome of the test, not on throughZeroChoice. When the test failed, the
    // caption and the final texts are not set.
    if (r.throughZero) {
        t.caption = "Przez 0";
        t.aFinal = " a = " + FormatGeneralField(r.aFinal, 3, 1, true) + " µA";
        t.bFinal = " b = " + FormatGeneralField(r.bFinal, 8, 4, true) + " ± " +
                   FormatGeneralField(std::fabs(r.ciBFinal), 7, 2, true) + " µA/" + unit;
        t.rFinal = " r = " + FormatGeneralField(r.rFinal, 8, 5, true);
    }
    return t;
}

// Accepts a text only if all of it, after trimming blanks and tabs, is one finite number. "1,5"
// gives 1.5, while "1,234.5" turns into "1.234.5" and is refused at the second point.
std::optional<double> ParseNumberField(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    std::string number = text.substr(begin, end - begin);
    // from_chars takes no plus sign; one is allowed before the digits.
    if (!number.empty() && number[0] == '+') {
        number.erase(0, 1);
        // Without this test "+-5" would lose its plus and be read as -5.
        if (!number.empty() && (number[0] == '+' || number[0] == '-')) return std::nullopt;
    }
    // A Polish desktop writes the decimal comma; both separators are taken.
    for (char& c : number)
        if (c == ',') c = '.';
    double value = 0.0;
    const char* first = number.data();
    const char* last = first + number.size();
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    // The end test refuses trailing text such as "5 mM". The finiteness test is needed because
    // from_chars also reads "inf" and "nan"; an empty field fails with an error code.
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace quorvel
