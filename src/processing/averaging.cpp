// SPDX-License-Identifier: GPL-3.0-or-later
#include "processing/averaging.h"

#include <algorithm>
#include <span>

#include "core/curve_params.h"

namespace quorvel {

bool CanAverage(const CurveStore& store) {
    if (store.Count() == 0) return false;
    const int n = store.At(0)->GetParam(slot::PointCount);
    for (int c = 1; c < store.Count(); ++c)
        if (store.At(c)->GetParam(slot::PointCount) != n) return false;
    return true;
}

int AverageCurves(CurveStore& store, std::vector<std::unique_ptr<Curve>>* removed) {
    if (!CanAverage(store)) return 0;
    const int curves = store.Count();
    Curve& first = *store.At(0);
    // Points beyond what some curve really holds cannot be averaged; PointCount normally
    // equals every curve's count.
    int n = std::max(0, first.GetParam(slot::PointCount));
    for (int c = 0; c < curves; ++c) n = std::min(n, store.At(c)->GetCount());
    // Curve by curve into the first curve's column, so that each column is read as one stream
    // and no temporary column is needed; every point still sums its currents in curve order.
    const std::span<double> sum = first.WritableCurrents().first(static_cast<size_t>(n));
    for (int c = 1; c < curves; ++c) {
        const double* current = store.At(c)->Points().current.data();
        for (int p = 0; p < n; ++p) sum[static_cast<size_t>(p)] += current[p];
    }
    for (double& value : sum) value /= curves;
    if (removed != nullptr) {
        const size_t first = removed->size();
        for (int c = curves - 1; c >= 1; --c) removed->push_back(store.Detach(c));
        std::reverse(removed->begin() + static_cast<std::ptrdiff_t>(first), removed->end());
    } else {
        for (int c = curves - 1; c >= 1; --c) store.Remove(c);
    }
    store.SelectCurve(0);
    first.SetParam(slot::Averaging, curves);
    first.SetFileName(kNotSavedFileName);
    return curves;
}

}  // namespace quorvel
