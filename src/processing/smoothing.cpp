// SPDX-License-Identifier: GPL-3.0-or-later
#include "processing/smoothing.h"

#include <algorithm>

#include "core/curve_params.h"
#include "processing/adaptive_filter.h"
#include "processing/fft_filter.h"
#include "processing/median_filter.h"
#include "processing/savitzky_golay.h"

namespace quorvel {

namespace {

// Each smoothing pass takes the leading ProcessedCount currents of a curve, filters them into a
// buffer of its own and hands the result to FinishPass, which writes it back and marks the curve
// processed. SavitzkyGolayValues stops before the write, so callers can have the values with the
// curve untouched. The passes trust the itRecords argument and do not call IsCgmdeItCurve
// themselves. When it is set, averaging and the FFT stay inside records of CgmdeRecordLength
// points.
constexpr int kCgmdeItMode = 2;

// Without itRecords the X range slots keep whatever they held before the pass.
void FinishPass(Curve& curve, std::span<const double> values, bool itRecords) {
    WriteCurrents(curve, values);
    curve.SetParam(slot::ProcessedFlag, 1);
    if (itRecords) {
        curve.SetParam(slot::XRangeStart, curve.GetParam(slot::StartPotential));
        curve.SetParam(slot::XRangeEnd, curve.GetParam(slot::EndPotential));
    }
}

// The record-mean replacement of the polynomial filters on i-t records.
void SmoothRecords(Curve& curve, int window) {
    const std::vector<double> in = ProcessedCurrents(curve);
    std::vector<double> out(in.size());
    // Integer division halves the window twice: 23 gives 11, then 5, so a mean spans at most 11
    // points. A window below 4 gives 0 and leaves the values as they were.
    RecordMean(in, out, CgmdeRecordLength(curve), (window / 2) / 2);
    FinishPass(curve, out, true);
}

}  // namespace

int ProcessedCount(const Curve& curve) {
    const int count = curve.GetCount();
    const int pointCount = curve.GetParam(slot::PointCount);
    return pointCount > 0 && pointCount <= count ? pointCount : count;
}

std::vector<double> ProcessedCurrents(const Curve& curve) {
    std::vector<double> values = curve.CopyCurrents();
    values.resize(static_cast<size_t>(ProcessedCount(curve)));
    return values;
}

std::span<const double> CurrentView(const Curve& curve) {
    return {curve.Points().current.data(), static_cast<size_t>(ProcessedCount(curve))};
}

void WriteCurrents(Curve& curve, std::span<const double> values) {
    for (size_t i = 0; i < values.size(); ++i) curve.SetCurrent(static_cast<int>(i), values[i]);
}

bool IsCgmdeItCurve(const Curve& curve) {
    return curve.GetParam(slot::Electrode) == electrode::Cgmde &&
           curve.GetParam(slot::CgmdeMode) == kCgmdeItMode;
}

int CgmdeRecordLength(const Curve& curve) {
    const int b = curve.GetParam(slot::CgmdeImpulseCount);
    // The floor of 1 keeps the length positive even for an empty curve.
    return b > 0 ? b : std::max(1, ProcessedCount(curve));
}

void RecordMean(std::span<const double> in, std::span<double> out, int recordLength,
                int halfWidth) {
    const int n = static_cast<int>(in.size());
    // A step of zero or less would keep the record loop from advancing.
    if (recordLength <= 0) recordLength = std::max(1, n);
    for (int start = 0; start < n; start += recordLength) {
        // The last record may be short: 10 points in records of 4 give 0-3, 4-7 and 8-9.
        const int end = std::min(n, start + recordLength);
        for (int p = start; p < end; ++p) {
            // In record 4-7 with halfWidth 2, point 4 averages points 4 to 6 and divides by 3.
            const int from = std::max(start, p - halfWidth);
            const int to = std::min(end - 1, p + halfWidth);
            double sum = 0.0;
            // Sums read the unsmoothed input, so out must not overlap in and needs at least as
            // many elements.
            for (int j = from; j <= to; ++j) sum += in[j];
            out[p] = sum / (to - from + 1);
        }
    }
}

void SmoothSavitzkyGolay(Curve& curve, int window, int degree, bool itRecords) {
    if (itRecords) {
        SmoothRecords(curve, window);
        return;
    }
    // The filter reads a view of the curve's own currents, so all values must be ready before
    // FinishPass overwrites them.
    FinishPass(curve, SavitzkyGolayValues(curve, window, degree), false);
}

std::vector<double> SavitzkyGolayValues(const Curve& curve, int window, int degree) {
    const std::span<const double> in = CurrentView(curve);
    std::vector<double> out(in.size());
    SavitzkyGolay(in, out, window, degree);
    return out;
}

void SmoothFft(Curve& curve, bool itRecords) {
    std::vector<double> y = ProcessedCurrents(curve);
    const double x1 = curve.GetParam(slot::StartPotential);
    const double x2 = curve.GetParam(slot::EndPotential);
    if (itRecords) {
        // Every record is filtered with the start and end potentials of the whole curve.
        LowPassFftRecords(y, static_cast<size_t>(CgmdeRecordLength(curve)), x1, x2);
    } else {
        LowPassFft(y, x1, x2);
    }
    FinishPass(curve, y, itRecords);
}

void SmoothMedian(Curve& curve, int kind, int aperture) {
    std::vector<double> y = ProcessedCurrents(curve);
    SmoothMedianValues(y, kind, aperture);
    FinishPass(curve, y, false);
}

void SmoothAdaptive(Curve& curve, int window, int maxDegree, int confidence, bool itRecords) {
    if (itRecords) {
        // Here maxDegree and confidence have no effect.
        SmoothRecords(curve, window);
        return;
    }
    std::vector<double> out(static_cast<size_t>(ProcessedCount(curve)));
    AdaptivePolynomial(CurrentView(curve), out, window, maxDegree, confidence);
    FinishPass(curve, out, false);
}

}  // namespace quorvel
