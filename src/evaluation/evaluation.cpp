// SPDX-License-Identifier: GPL-3.0-or-later
#include "evaluation/evaluation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "calibration/calibration_file.h"
#include "processing/peak_search.h"
#include "processing/savitzky_golay.h"

namespace quorvel {

namespace {

// Measures the peak or wave that a curve shows near a substance's expected potential and turns its
// height into a concentration. The window of points is picked first; a wave is then measured
// inside it directly, while a peak is located in smoothed currents but measured on the raw ones
// above a convex-hull base line. One result struct is handed down by reference, and its found flag
// and height decide whether a later candidate replaces an earlier one. Calibrations are loaded and
// fitted beforehand and applied only to detected results.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The peak search's smoothing and the neighbours its maximum rule looks at.
constexpr int kPeakWindow = 11;
constexpr int kPeakDegree = 3;
constexpr int kExtremumReach = 2;

// Both ends are included; -1 in both means no point lies near enough to the expected potential.
struct Window {
    int from = -1, to = -1;
};

Window SearchWindow(std::span<const double> e, const Substance& s) {
    Window w;
    if (e.empty()) return w;
    int nearest = 0;
    for (int k = 1; k < int(e.size()); ++k)
        if (std::fabs(e[size_t(k)] - s.potential) < std::fabs(e[size_t(nearest)] - s.potential))
            nearest = k;
    // If even the nearest point is too far away, none is inside: expected -600, halfWindow 50 and
    // nearest -540 give 60 > 50, so the window stays -1.
    if (std::fabs(e[size_t(nearest)] - s.potential) > s.halfWindow) return w;
    // Growing outward from the nearest point keeps the window contiguous; a later stretch that
    // returns to the same potentials is not joined to it.
    w.from = w.to = nearest;
    while (w.from > 0 && std::fabs(e[size_t(w.from - 1)] - s.potential) <= s.halfWindow) --w.from;
    while (w.to + 1 < int(e.size()) && std::fabs(e[size_t(w.to + 1)] - s.potential) <= s.halfWindow)
        ++w.to;
    return w;
}

// Positive when the path o, a, b turns left: (0,0), (1,0), (2,1) gives 1*1 - 0*2 = 1.
double Cross(double ox, double oy, double ax, double ay, double bx, double by) {
    return (ax - ox) * (by - oy) - (ay - oy) * (bx - ox);
}

// The lower convex hull of the window's points, as point indices in increasing potential.
std::vector<int> LowerHull(std::span<const double> e, std::span<const double> i, Window w) {
    std::vector<int> order;
    for (int k = w.from; k <= w.to; ++k) order.push_back(k);
    // The hull scan needs increasing potential, so a curve recorded towards lower potentials is
    // walked backwards; the hull then holds descending point indices.
    if (e[size_t(w.from)] > e[size_t(w.to)]) std::reverse(order.begin(), order.end());
    std::vector<int> hull;
    for (const int k : order) {
        // Drops the last hull point while it lies on or above the line from its predecessor to k.
        // With (0,1), (1,3), (2,2) the turn is 1*1 - 2*2 = -3, so the middle point goes and the
        // edge passes under the peak.
        while (hull.size() >= 2) {
            const int a = hull[hull.size() - 2], b = hull.back();
            if (Cross(e[size_t(a)], i[size_t(a)], e[size_t(b)], i[size_t(b)], e[size_t(k)],
                      i[size_t(k)]) > 0)
                break;
            hull.pop_back();
        }
        hull.push_back(k);
    }
    return hull;
}

// The potential where the current above the base line falls to level, walking from the peak
// towards stop; NaN when it stays above.
double HalfCrossing(std::span<const double> e, const std::vector<double>& above, int peak, int stop,
                    double level) {
    const int step = stop > peak ? 1 : -1;
    for (int k = peak; k != stop; k += step) {
        const double y0 = above[size_t(k)], y1 = above[size_t(k + step)];
        if (y1 <= level) {
            // Linear interpolation between the two points: y0 = 6, y1 = 2 and level 5 give t =
            // 0.25. Equal values would divide by zero, hence the separate case.
            const double t = y0 == y1 ? 0.0 : (y0 - level) / (y0 - y1);
            return e[size_t(k)] + t * (e[size_t(k + step)] - e[size_t(k)]);
        }
    }
    return kNaN;
}

// Measures the peak at a maximum of the peak search against the hull edge that spans it.
bool MeasurePeak(std::span<const double> e, std::span<const double> i, const std::vector<int>& hull,
                 int maximum, PeakEvaluation& r) {
    int left = -1, right = -1;
    for (size_t k = 0; k + 1 < hull.size(); ++k) {
        // Hull indices may descend, so each edge is put in index order. The strict comparison
        // below leaves out a maximum that is itself a hull point.
        const int lo = std::min(hull[k], hull[k + 1]), hi = std::max(hull[k], hull[k + 1]);
        if (lo < maximum && maximum < hi) left = lo, right = hi;
    }
    if (left < 0) return false;  // the maximum lies on the hull: nothing rises above a base
    const double slope =
        (i[size_t(right)] - i[size_t(left)]) / (e[size_t(right)] - e[size_t(left)]);
    const auto base = [&](int k) {
        return i[size_t(left)] + slope * (e[size_t(k)] - e[size_t(left)]);
    };
    std::vector<double> above(e.size(), 0.0);
    int peak = left;
    double area = 0.0;
    for (int k = left; k <= right; ++k) {
        above[size_t(k)] = i[size_t(k)] - base(k);
        // The peak is taken where the raw current rises highest above the sloping base, which can
        // be a different point from the maximum found in the smoothed currents.
        if (above[size_t(k)] > above[size_t(peak)]) peak = k;
        // Trapezoid rule; the absolute step keeps the area positive for falling potentials.
        // Heights 2 and 4 over 5 mV add 15.
        if (k > left)
            area += 0.5 * (above[size_t(k)] + above[size_t(k - 1)]) *
                    std::fabs(e[size_t(k)] - e[size_t(k - 1)]);
    }
    const double height = above[size_t(peak)];
    // Several maxima share one result: only a strictly higher peak overwrites it, so the earlier
    // one stays on a tie.
    if (r.found && height <= r.height) return true;
    r.found = true;
    r.peakIndex = peak;
    r.peakPotential = e[size_t(peak)];
    r.height = height;
    r.area = area;
    const double a = HalfCrossing(e, above, peak, left, height / 2);
    const double b = HalfCrossing(e, above, peak, right, height / 2);
    // A NaN from either side carries through, leaving the width undefined while the height and
    // area stay valid.
    r.halfWidth = std::fabs(b - a);
    r.hasBaseLine = true;
    r.baseFromPotential = e[size_t(left)];
    r.baseFromCurrent = i[size_t(left)];
    r.baseToPotential = e[size_t(right)];
    r.baseToCurrent = i[size_t(right)];
    return true;
}

// The peak search's smoothing of the window alone: the stretch smoothed reaches half a
// smoothing window beyond it (and at least one whole window), so the values inside are those
// of smoothing the whole curve.
std::vector<double> SmoothedWindow(std::span<const double> i, Window w) {
    const int n = int(i.size());
    int lo = std::max(0, w.from - kPeakWindow / 2);
    int hi = std::min(n - 1, w.to + kPeakWindow / 2);
    // Near an end of the curve the clamped stretch can be too short: window 0..4 gives 0..9, ten
    // points, and one more round extends it to 0..10. A curve shorter than the smoothing window
    // ends the loop at its full length.
    while (hi - lo + 1 < kPeakWindow && (lo > 0 || hi < n - 1)) {
        lo = std::max(0, lo - 1);
        hi = std::min(n - 1, hi + 1);
    }
    const auto stretch = i.subspan(size_t(lo), size_t(hi - lo + 1));
    std::vector<double> smoothed(stretch.size());
    SavitzkyGolay(stretch, smoothed, kPeakWindow, kPeakDegree);
    // The margins are cut off again, so element 0 belongs to point w.from; EvaluateMaxima adds
    // w.from back to each extremum's index.
    return {smoothed.begin() + (w.from - lo), smoothed.begin() + (w.to - lo + 1)};
}

void EvaluateMaxima(std::span<const double> e, std::span<const double> i,
                    const std::vector<double>& smoothed, Window w, PeakEvaluation& r) {
    const std::vector<int> hull = LowerHull(e, i, w);
    for (const Extremum& x : FindExtrema(smoothed, kExtremumReach))
        if (x.maximum) MeasurePeak(e, i, hull, w.from + x.index, r);
}

// Peaks may point up or down (the sign of the current follows the electrode reaction): the
// curve and its mirror image are both searched and the higher peak wins. The smoothing is
// linear, so the mirror image's smoothed values are the negated ones.
void EvaluatePeakShape(std::span<const double> e, std::span<const double> i, Window w,
                       PeakEvaluation& r) {
    std::vector<double> smoothed = SmoothedWindow(i, w);
    EvaluateMaxima(e, i, smoothed, w, r);
    std::vector<double> mirrored(i.begin(), i.end());
    for (double& v : mirrored) v = -v;
    for (double& v : smoothed) v = -v;
    // The copy keeps the window bounds, and clearing found stops the first downward peak from
    // being compared with the upward height.
    PeakEvaluation down = r;
    down.found = false;
    EvaluateMaxima(e, mirrored, smoothed, w, down);
    if (down.found && (!r.found || down.height > r.height)) {
        r = down;
        r.downward = true;
        // The base line was measured on mirrored currents, so its signs are turned back to fit the
        // real curve; the height stays positive.
        r.baseFromCurrent = -r.baseFromCurrent;
        r.baseToCurrent = -r.baseToCurrent;
    }
}

// A wave: its signed height over the window and the half-wave potential as its position.
void EvaluateWaveShape(std::span<const double> e, std::span<const double> i, Window w,
                       PeakEvaluation& r) {
    r.height = WaveHeight(i, w.from, w.to + 1);
    const auto [lo, hi] = std::minmax_element(i.begin() + w.from, i.begin() + w.to + 1);
    // The half-wave level lies midway between the lowest and highest current in the window, and
    // the first segment that reaches or crosses it gives the position. For currents 2 and 6 at 100
    // and 110 mV with middle 5, that is 107.5 mV.
    const double middle = 0.5 * (*lo + *hi);
    r.halfWidth = kNaN;
    r.area = kNaN;
    for (int k = w.from; k < w.to; ++k) {
        const double y0 = i[size_t(k)], y1 = i[size_t(k + 1)];
        // A flat segment is skipped because the interpolation divides by y1 - y0; a wholly flat
        // window therefore leaves found false.
        if ((y0 - middle) * (y1 - middle) <= 0 && y0 != y1) {
            r.peakIndex = k;
            r.peakPotential =
                e[size_t(k)] + (middle - y0) / (y1 - y0) * (e[size_t(k + 1)] - e[size_t(k)]);
            r.found = r.height != 0.0;
            return;
        }
    }
}

}  // namespace

PeakEvaluation EvaluateSubstance(std::span<const double> potentials,
                                 std::span<const double> currents, const Substance& substance) {
    PeakEvaluation r;
    // Columns of unequal length are cut to the shorter one, so every index is valid in both.
    const size_t n = std::min(potentials.size(), currents.size());
    const auto e = potentials.first(n);
    const auto i = currents.first(n);
    const Window w = SearchWindow(e, substance);
    r.windowFrom = w.from;
    r.windowTo = w.to;
    // At least five points are needed, two neighbours on each side of a candidate. The window
    // bounds are already stored, so the caller gets them even when nothing is measured.
    if (w.from < 0 || w.to - w.from < 2 * kExtremumReach) return r;
    if (substance.shape == substance_shape::Wave)
        EvaluateWaveShape(e, i, w, r);
    else
        EvaluatePeakShape(e, i, w, r);
    // A wave's height can be negative, so its size is compared; the zero test matters when
    // minHeight is 0.
    r.detected = r.found && std::fabs(r.height) >= substance.minHeight && r.height != 0.0;
    return r;
}

SubstanceCalibration LoadSubstanceCalibration(const Substance& substance,
                                              const std::string& folder) {
    SubstanceCalibration out;
    // No file named is not an error: the status stays Ok with no calibration, so callers must test
    // the optional as well.
    if (substance.calibrationFile.empty()) return out;
    std::string path = substance.calibrationFile;
    if (path.front() != '/' && !folder.empty()) path = folder + "/" + path;
    Calibration cal;
    out.status = ReadCalibrationFile(cal, path);
    if (out.status != CalibrationStatus::Ok) return out;
    // The substance's method and shape replace whatever the file set, and must be in place before
    // the fit.
    cal.method = substance.calibrationMethod;
    cal.curveShape = substance.shape == substance_shape::Wave ? 1 : 0;
    if (ComputeCalibration(cal) < 2) {
        out.status = CalibrationStatus::TooFewPoints;
        return out;
    }
    out.calibration = std::move(cal);
    return out;
}

void ApplyCalibration(PeakEvaluation& result, const Calibration& fitted) {
    if (!result.detected || !fitted.results.computed) return;
    // The zero-line choice comes from the fit itself, not from the substance.
    const int choice = fitted.results.throughZero ? kThroughZeroYes : kThroughZeroNo;
    result.estimate = EstimateConcentration(fitted.results, choice, result.height, 1);
    result.hasConcentration = true;
    result.unit = fitted.unit;
}

std::vector<EvaluationRow> EvaluateCurves(
    std::span<const Curve* const> curves, const SubstanceTable& table,
    std::span<const std::optional<Calibration>> calibrations) {
    std::vector<EvaluationRow> rows;
    for (const Curve* curve : curves) {
        const std::vector<double> e = curve->CopyPotentials();
        const std::vector<double> i = curve->CopyCurrents();
        // Undetected substances get a row too: 2 curves and 3 substances give 6 rows, with curve c
        // and substance k at c*3 + k.
        for (size_t k = 0; k < table.substances.size(); ++k) {
            const Substance& s = table.substances[k];
            EvaluationRow row{curve->GetName(), s.name, EvaluateSubstance(e, i, s)};
            // A calibration list shorter than the table is allowed; the remaining substances
            // simply get no concentration.
            if (k < calibrations.size() && calibrations[k])
                ApplyCalibration(row.result, *calibrations[k]);
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

}  // namespace quorvel
