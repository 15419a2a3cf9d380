// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <vector>

#include "core/curve_store.h"

namespace quorvel {

// File name an averaged curve carries until it is saved.
inline constexpr const char* kNotSavedFileName = "(nie zapisano w pliku)";

// Replaces all curves of the store by their point-by-point mean, written into the first curve;
// the others are removed, the first becomes current, its Averaging slot takes the number of
// curves and its file name kNotSavedFileName. Returns the number of curves averaged, or 0 when
// the store is empty or the curves differ in PointCount (nothing is changed then). With removed
// given, the curves taken out of the store are handed over in their order instead of being
// freed here, so the caller chooses when their memory goes back (freeing large columns costs
// the kernel more than the mean itself).
int AverageCurves(CurveStore& store, std::vector<std::unique_ptr<Curve>>* removed = nullptr);

// True when AverageCurves would average (at least one curve, all of one PointCount).
bool CanAverage(const CurveStore& store);

}  // namespace quorvel
