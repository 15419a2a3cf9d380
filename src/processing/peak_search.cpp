// SPDX-License-Identifier: GPL-3.0-or-later
#include "processing/peak_search.h"

#include <algorithm>
#include <cmath>

#include "core/curve_params.h"
#include "core/formatting.h"
#include "processing/smoothing.h"

namespace quorvel {

namespace {
// Finds the extrema of a curve and measures heights between two point indexes. SearchPeaks smooths
// the currents, lets FindExtrema choose the indexes, then fills in potential and current from the
// curve itself. The height functions on spans index without checking, so the ones taking a Curve
// clamp the indexes first.
constexpr int kPeakWindow = 11;
constexpr int kPeakDegree = 3;
constexpr int kSkipAfterExtremum = 5;
}  // namespace

std::vector<Extremum> FindExtrema(std::span<const double> s, int margin) {
    std::vector<Extremum> found;
    const int n = static_cast<int>(s.size());
    // The test below reads s[i - 2] to s[i + 2], so a smaller margin would run past the ends.
    const int e = std::max(margin, 2);
    for (int i = e; i < n - e && static_cast<int>(found.size()) < kMaxExtrema;) {
        // The left side need not rise in turn: 3, 2, 5, 4, 1 is a maximum at 5. A flat top such as
        // 1, 2, 5, 5, 1 is not, as the comparisons are strict.
        const bool maximum =
            s[i - 2] < s[i] && s[i - 1] < s[i] && s[i] > s[i + 1] && s[i + 1] > s[i + 2];
        const bool minimum = !maximum && s[i - 2] > s[i] && s[i - 1] > s[i] && s[i] < s[i + 1] &&
                             s[i + 1] < s[i + 2];
        if (maximum || minimum) {
            Extremum x;
            x.index = i;
            x.maximum = maximum;
            found.push_back(x);
            i += kSkipAfterExtremum;
        } else {
            ++i;
        }
    }
    return found;
}

std::vector<Extremum> SearchPeaks(const Curve& curve) {
    const int n = ProcessedCount(curve);
    const int margin = n > 200 ? 8 : 6;
    const std::vector<double> smoothed = SavitzkyGolayValues(curve, kPeakWindow, kPeakDegree);
    std::vector<Extremum> found = FindExtrema(smoothed, margin);
    const double start = curve.GetParam(slot::StartPotential);
    const double end = curve.GetParam(slot::EndPotential);
    const int pointCount = curve.GetParam(slot::PointCount);
    // Divides by the point count, not the count less one: from 0 to 1000 with 100 points, index 99
    // lies at 990.
    const double divisor = pointCount > 0 ? pointCount : std::max(1, n);
    for (Extremum& x : found) {
        x.potential = start + x.index * (end - start) / divisor;
        x.current = curve.GetCurrent(x.index);
    }
    return found;
}

std::vector<std::string> PeakCaptions(const Extremum& x, int unitCode) {
    return {" U:" + FormatPotential(x.potential), " I:" + FormatCurrent(x.current, unitCode),
            " NR:" + std::to_string(x.index) + " "};
}

double PeakHeight(std::span<const double> y, int from, int to) {
    if (from > to) std::swap(from, to);
    if (from == to) return std::fabs(y[from]);
    const auto [lo, hi] = std::minmax_element(y.begin() + from, y.begin() + to + 1);
    return std::fabs(*hi - *lo);
}

double WaveHeight(std::span<const double> y, int from, int to) {
    if (from > to) std::swap(from, to);
    if (from == to) return y[from];
    int pMax = from;
    int pMin = from;
    for (int i = from; i < to; ++i) {
        if (y[i] > y[pMax]) pMax = i;
        if (y[i] < y[pMin]) pMin = i;
    }
    // The sign follows the order of the extremes: 1, 4 gives 3 and 4, 1 gives -3. A flat stretch
    // leaves both indexes at from and gives 0.
    return pMax > pMin ? y[pMax] - y[pMin] : y[pMin] - y[pMax];
}

namespace {
// Holds the marker indexes within the curve, since they can come from a file or a command line.
bool ClampRange(std::span<const double> y, int& from, int& to) {
    // Must come before the clamps: with no points last would be -1, and std::clamp requires its
    // lower bound not to exceed the upper.
    if (y.empty()) return false;
    const int last = static_cast<int>(y.size()) - 1;
    from = std::clamp(from, 0, last);
    to = std::clamp(to, 0, last);
    return true;
}
}  // namespace

double PeakHeight(const Curve& curve, int from, int to) {
    const std::span<const double> y = CurrentView(curve);
    // ClampRange changes from and to through references, and the condition is evaluated before the
    // chosen branch, so PeakHeight sees the clamped values.
    return ClampRange(y, from, to) ? PeakHeight(y, from, to) : 0.0;
}

double WaveHeight(const Curve& curve, int from, int to) {
    const std::span<const double> y = CurrentView(curve);
    return ClampRange(y, from, to) ? WaveHeight(y, from, to) : 0.0;
}

double CurveHeight(const Curve& curve, int from, int to, int curveShape) {
    return curveShape == 0 ? PeakHeight(curve, from, to) : WaveHeight(curve, from, to);
}

}  // namespace quorvel
