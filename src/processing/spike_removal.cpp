// SPDX-License-Identifier: GPL-3.0-or-later
#include "processing/spike_removal.h"

#include <algorithm>
#include <cmath>

#include "core/curve_params.h"
#include "processing/adaptive_filter.h"
#include "processing/least_squares.h"
#include "processing/smoothing.h"
#include "processing/spike_tests.h"

namespace quorvel {

namespace {

constexpr int kSpikeSmoothingWindow = 23;
constexpr int kSpikeSmoothingDegree = 11;
constexpr double kMedianZLimit = 3.5;
constexpr double kMedianZScale = 0.6745;

struct Ranked {
    double value;
    int index;
};

// The n-point windows of the windowed tests, kept sorted as the window slides: the entering
// residual goes after equal values, which is where a stable sort would put it.
class SortedWindow {
  public:
    explicit SortedWindow(int n) { items_.reserve(n); }
    void Insert(double value, int index) {
        auto it = std::upper_bound(items_.begin(), items_.end(), value,
                                   [](double v, const Ranked& r) { return v < r.value; });
        items_.insert(it, Ranked{value, index});
    }
    void Erase(int index) {
        auto it = std::find_if(items_.begin(), items_.end(),
                               [&](const Ranked& r) { return r.index == index; });
        if (it != items_.end()) items_.erase(it);
    }
    // Erase(oldIndex) followed by Insert(value, index) in one pass: only the items between the
    // leaving and the entering position move. NaN has no place in the order, so it takes the
    // general path, which puts it where the two steps always have.
    void Replace(int oldIndex, double value, int index) {
        auto at = std::find_if(items_.begin(), items_.end(),
                               [&](const Ranked& r) { return r.index == oldIndex; });
        if (at == items_.end() || std::isnan(value) || std::isnan(at->value)) {
            Insert(value, index);
            Erase(oldIndex);
            return;
        }
        size_t i = static_cast<size_t>(at - items_.begin());
        if (!(value < items_[i].value)) {
            while (i + 1 < items_.size() && !(value < items_[i + 1].value)) {
                items_[i] = items_[i + 1];
                ++i;
            }
        } else {
            while (i > 0 && value < items_[i - 1].value) {
                items_[i] = items_[i - 1];
                --i;
            }
        }
        items_[i] = Ranked{value, index};
    }
    const std::vector<Ranked>& Items() const { return items_; }

  private:
    std::vector<Ranked> items_;
};

// IsNormalSample of the sorted window without its first (dropFirst) or last value.
bool RestIsNormal(const std::vector<double>& sorted, bool dropFirst) {
    const std::span<const double> all(sorted);
    return IsNormalSample(dropFirst ? all.subspan(1) : all.first(all.size() - 1), true);
}

void DixonWindow(const std::vector<Ranked>& w, const std::vector<double>& x, int confidence,
                 std::vector<int>& counts) {
    const int n = static_cast<int>(x.size());
    // 1-based x_k of the text is x[k - 1] here.
    double lowNum, lowDen, highNum, highDen;
    if (n <= 7) {
        lowNum = x[1] - x[0];
        lowDen = x[n - 1] - x[0];
        highNum = x[n - 1] - x[n - 2];
        highDen = x[n - 1] - x[0];
    } else if (n <= 12) {
        lowNum = x[1] - x[0];
        lowDen = x[n - 2] - x[0];
        highNum = x[n - 1] - x[n - 2];
        highDen = x[n - 1] - x[1];
    } else {
        lowNum = x[2] - x[0];
        lowDen = x[n - 3] - x[0];
        highNum = x[n - 1] - x[n - 3];
        highDen = x[n - 1] - x[2];
    }
    if (lowDen == 0.0 || highDen == 0.0) return;
    const double low = lowNum / lowDen;
    const double high = highNum / highDen;
    const double critical = DixonCriticalValue(n, confidence);
    // The cheap comparison goes first; the normality test only decides the windows that pass it.
    if (low > high) {
        if (low > critical && RestIsNormal(x, true)) ++counts[w.front().index];
    } else {
        if (high > critical && RestIsNormal(x, false)) ++counts[w.back().index];
    }
}

void MomentWindow(const std::vector<Ranked>& w, const std::vector<double>& x, int test,
                  int confidence, std::vector<int>& counts) {
    const int n = static_cast<int>(x.size());
    double mean = 0.0;
    for (double v : x) mean += v;
    mean /= n;
    double m2 = 0.0, m3 = 0.0, m4 = 0.0;
    for (double v : x) {
        const double d = v - mean;
        m2 += d * d;
        m3 += d * d * d;
        m4 += d * d * d * d;
    }
    if (m2 == 0.0) return;
    double statistic, critical;
    if (test == spike_test::Skewness) {
        statistic = std::fabs(std::sqrt(static_cast<double>(n)) * m3 / std::pow(m2, 1.5));
        critical = SkewnessCriticalValue(n, confidence);
    } else {
        statistic = n * m4 / (m2 * m2);
        critical = KurtosisCriticalValue(n, confidence);
    }
    if (!(statistic > critical)) return;
    if (RestIsNormal(x, true)) ++counts[w.front().index];
    if (RestIsNormal(x, false)) ++counts[w.back().index];
}

void MedianTest(std::span<const double> r, std::vector<int>& counts) {
    const size_t n = r.size();
    if (n == 0) return;
    std::vector<double> sorted(r.begin(), r.end());
    std::nth_element(sorted.begin(), sorted.begin() + n / 2, sorted.end());
    const double med = sorted[n / 2];
    for (size_t i = 0; i < n; ++i) sorted[i] = std::fabs(r[i] - med);
    std::nth_element(sorted.begin(), sorted.begin() + n / 2, sorted.end());
    const double mad = sorted[n / 2];
    // More than half of the residuals on the median: no scale, so nothing counts as a spike.
    if (!(mad > 0.0)) return;
    for (size_t i = 0; i < n; ++i)
        if (kMedianZScale * std::fabs(r[i] - med) / mad > kMedianZLimit) counts[i] = 1;
}

}  // namespace

std::vector<int> DetectSpikes(std::span<const double> residuals,
                              const InterpretationSettings& settings) {
    const int count = static_cast<int>(residuals.size());
    std::vector<int> counts(residuals.size(), 0);
    if (settings.spikeTest == spike_test::Median) {
        MedianTest(residuals, counts);
        return counts;
    }
    const int n = settings.spikeWindow;
    const int h = n / 2;
    if (n < 3 || count < n) return counts;
    SortedWindow window(n);
    std::vector<double> x(n);
    int loaded = 0;  // residuals r[0 .. loaded-1] have entered the window
    for (int c = h; c <= count - h - 1; ++c) {
        const int first = c - h;
        if (first == 0) {
            while (loaded < n) {
                window.Insert(residuals[loaded], loaded);
                ++loaded;
            }
        } else {
            window.Replace(first - 1, residuals[loaded], loaded);
            ++loaded;
        }
        const std::vector<Ranked>& w = window.Items();
        for (int k = 0; k < n; ++k) x[k] = w[k].value;
        if (settings.spikeTest == spike_test::Dixon) {
            DixonWindow(w, x, settings.spikeConfidence, counts);
        } else {
            MomentWindow(w, x, settings.spikeTest, settings.spikeConfidence, counts);
        }
    }
    return counts;
}

std::vector<int> RepairSpikes(std::span<double> y, std::span<const int> counts,
                              const InterpretationSettings& settings, double xOffset) {
    const int n = static_cast<int>(y.size());
    const int h = settings.spikeWindow / 2;
    const int coefficients = std::clamp(settings.spikeModelDegree, 0, 2) + 2;
    int required = coefficients;
    if (settings.spikeTest == spike_test::Median || settings.spikeTest == spike_test::Skewness)
        required = std::max(required, 3);
    const std::vector<double> input(y.begin(), y.end());
    std::vector<int> repaired;
    std::vector<double> xs, ys;
    for (int k = 0; k < n; ++k) {
        if (counts[k] < 1) continue;
        xs.clear();
        ys.clear();
        // The abscissas j + xOffset are taken relative to the repaired point's k + xOffset: the
        // least-squares polynomial and its value at k are the same, but an offset such as a
        // start potential of -1000 mV would otherwise swamp the normal equations of a cubic
        // fitted over a few points.
        const double centre = k + xOffset;
        for (int j = std::max(0, k - h); j <= std::min(n - 1, k + h); ++j) {
            if (counts[j] >= 1) continue;
            xs.push_back((j + xOffset) - centre);
            ys.push_back(input[j]);
        }
        // Fewer distinct support points than coefficients would leave the fit undetermined.
        if (static_cast<int>(xs.size()) < required || CountDistinct(xs) < coefficients) continue;
        const Coefficients c = FitPolynomial(xs, ys, coefficients);
        y[k] = EvaluatePolynomial(c, coefficients, 0.0);
        repaired.push_back(k);
    }
    return repaired;
}

std::vector<int> RemoveSpikes(Curve& curve, const InterpretationSettings& settings,
                              bool itRecords) {
    const std::vector<double> input = ProcessedCurrents(curve);
    SmoothAdaptive(curve, kSpikeSmoothingWindow, kSpikeSmoothingDegree, kConfidence95, itRecords);
    std::vector<double> residuals(input.size());
    for (size_t i = 0; i < input.size(); ++i) residuals[i] = input[i] - curve.GetCurrent(i);
    const std::vector<int> counts = DetectSpikes(residuals, settings);
    std::vector<double> values = input;
    const std::vector<int> repaired =
        RepairSpikes(values, counts, settings, curve.GetParam(slot::XRangeStart));
    WriteCurrents(curve, values);
    return repaired;
}

std::string SpikeMessage(std::span<const int> repaired) {
    std::string text = "Szpilki: ";
    for (int index : repaired) text += std::to_string(index) + " ";
    return text;
}

}  // namespace quorvel
