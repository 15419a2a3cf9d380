// SPDX-License-Identifier: GPL-3.0-or-later
// Commands of the marker modes that work on the active curve directly: the vertical shift and
// the entry checks of the shift and the relative height.
#include <cmath>

#include "document/cquorvel_doc.h"
#include "document/messages.h"

namespace quorvel {

bool ProcessingArea::CanShiftCurve() {
    if (store_.Current() != nullptr) return true;
    op_.ShowMessage(kNoActiveCurves);
    return false;
}

bool ProcessingArea::CanShowRelativeHeight() {
    if (store_.Current() != nullptr) return true;
    op_.ShowMessage(kNoActiveCurves);
    return false;
}

void ProcessingArea::ShiftActiveCurve(double dy) {
    Curve* curve = store_.Current();
    // A click without a point under it (or an undefined one) would spoil every current.
    if (curve == nullptr || !std::isfinite(dy)) return;
    ArmUndo("przesunięcie");
    for (int i = 0; i < curve->GetCount(); ++i) curve->SetCurrent(i, curve->GetCurrent(i) + dy);
    RefreshViews();
}

}  // namespace quorvel
