// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <vector>

#include "core/curve.h"

namespace quorvel {

// Number of points processing works on: the curve's PointCount, bounded by the points it
// really holds (a PointCount of 0 or above the count means the count).
int ProcessedCount(const Curve& curve);

// The curve's currents over ProcessedCount points, as a copy or as a view of the curve's own
// column (valid while the curve's points are not replaced).
std::vector<double> ProcessedCurrents(const Curve& curve);
std::span<const double> CurrentView(const Curve& curve);

// Writes values back as currents of points 0..size-1.
void WriteCurrents(Curve& curve, std::span<const double> values);

// A CGMDE i-t record curve (Electrode 2, CgmdeMode 2): the polynomial and FFT smoothings work
// record by record on it when it is the single active curve.
bool IsCgmdeItCurve(const Curve& curve);

// Points per i-t record (CgmdeImpulseCount; the whole curve when that is not positive).
int CgmdeRecordLength(const Curve& curve);

// Each point becomes the mean of the points of its own record within halfWidth positions on
// either side, cut short at the record's ends.
void RecordMean(std::span<const double> in, std::span<double> out, int recordLength, int halfWidth);

// The smoothing passes on one curve. They rewrite the currents only and set ProcessedFlag;
// with itRecords (a single active CGMDE i-t curve) the polynomial filters become the record
// mean and the FFT works per record, and the X range slots take the start and end potentials.
void SmoothSavitzkyGolay(Curve& curve, int window, int degree, bool itRecords = false);
void SmoothFft(Curve& curve, bool itRecords = false);
void SmoothMedian(Curve& curve, int kind, int aperture);
void SmoothAdaptive(Curve& curve, int window, int maxDegree, int confidence,
                    bool itRecords = false);

// The Savitzky-Golay values of a curve kept for the caller; the curve is not changed.
std::vector<double> SavitzkyGolayValues(const Curve& curve, int window, int degree);

}  // namespace quorvel
