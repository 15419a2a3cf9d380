// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/curve_store.h"

#include <stdexcept>
#include <utility>

namespace quorvel {

Curve* CurveStore::At(int index) {
    return index >= 0 && index < Count() ? curves_[static_cast<size_t>(index)].get() : nullptr;
}

const Curve* CurveStore::At(int index) const {
    return index >= 0 && index < Count() ? curves_[static_cast<size_t>(index)].get() : nullptr;
}

std::vector<int> CurveStore::ActiveIndices() const {
    std::vector<int> indices;
    if (currentIndex_ == AllCurves) {
        for (int i = 0; i < Count(); ++i) indices.push_back(i);
    } else if (At(currentIndex_) != nullptr) {
        // At filters out NoCurve and also an index left beyond the end after curves were removed.
        indices.push_back(currentIndex_);
    }
    return indices;
}

void CurveStore::SelectCurve(int index) {
    if (index < 0) {
        // Any negative index other than -2 ends as NoCurve, so -5 cannot be stored.
        currentIndex_ = index == AllCurves ? AllCurves : NoCurve;
        return;
    }
    const Curve* curve = At(index);
    if (curve == nullptr) {
        currentIndex_ = NoCurve;
        return;
    }
    currentIndex_ = index;
    // Range 3 gives unit code 3 with electrode 1, but 10 with electrode 3.
    unitCode_ = UnitCodeFor(curve->GetParam(slot::CurrentRange), curve->GetParam(slot::Electrode));
}

int CurveStore::AddNew(int capacity) {
    return AddExisting(std::make_unique<Curve>(capacity));
}

// The curve must not be null, since Snapshot dereferences each entry.
int CurveStore::AddExisting(std::unique_ptr<Curve> curve) {
    curves_.push_back(std::move(curve));
    return Count() - 1;
}

void CurveStore::Remove(int index) {
    if (At(index) == nullptr) throw std::out_of_range("REMOVE CURVE OUT OF RANGE");
    // Later curves move down one index while currentIndex_ stays, so the caller must select anew
    // where that matters.
    curves_.erase(curves_.begin() + index);  // the curve releases its plot as it goes
}

std::unique_ptr<Curve> CurveStore::Detach(int index) {
    if (At(index) == nullptr) throw std::out_of_range("UNSET CURVE OUT OF RANGE");
    // Moved out before the erase, so the curve survives with its plot still attached.
    std::unique_ptr<Curve> curve = std::move(curves_[static_cast<size_t>(index)]);
    curves_.erase(curves_.begin() + index);
    return curve;
}

void CurveStore::RemoveAll() {
    curves_.clear();
}

std::vector<std::unique_ptr<Curve>> CurveStore::TakeAll() {
    return std::exchange(curves_, {});
}

int CurveStore::AddPending(int capacity) {
    pending_.push_back(std::make_unique<Curve>(capacity));
    return PendingCount() - 1;
}

Curve* CurveStore::PendingAt(int index) {
    return index >= 0 && index < PendingCount() ? pending_[static_cast<size_t>(index)].get()
                                                : nullptr;
}

std::unique_ptr<Curve> CurveStore::DetachPending(int index) {
    if (PendingAt(index) == nullptr) throw std::out_of_range("UNSET CURVE OUT OF RANGE");
    std::unique_ptr<Curve> curve = std::move(pending_[static_cast<size_t>(index)]);
    pending_.erase(pending_.begin() + index);
    return curve;
}

void CurveStore::RemoveAllPending() {
    pending_.clear();
}

UndoStep CurveStore::Snapshot(std::string name) const {
    UndoStep step;
    step.name = std::move(name);
    step.curves.reserve(curves_.size());
    // Copies share their point columns with the originals, so a step costs little until a command
    // writes. Pending curves are not part of it.
    for (const auto& curve : curves_) step.curves.push_back(std::make_unique<Curve>(*curve));
    step.selection = currentIndex_;
    return step;
}

void CurveStore::Restore(UndoStep step) {
    curves_ = std::move(step.curves);  // the replaced curves release their plots as they go
    // Must follow the replacement of curves_, because the index is checked against the restored
    // list and the unit code is read from the restored curve.
    SelectCurve(step.selection);
    // Comes last, since what the steps hold is measured against the curves now in the store.
    history_.Trim(curves_);
}

void CurveStore::ArmUndo(const std::string& name) {
    // Call this before the command changes anything; the snapshot takes the curves as they are
    // now.
    history_.Record(Snapshot(name), curves_);
}

bool CurveStore::Undo() {
    if (!history_.CanUndo()) return false;
    // The present state is copied first and handed to the history in exchange for the earlier
    // step, so Redo can bring it back. Restore then replaces the curves.
    Restore(history_.TakeUndo(Snapshot(std::string())));
    return true;
}

bool CurveStore::Redo() {
    if (!history_.CanRedo()) return false;
    // Mirrors Undo: the present state goes to the history before the later step replaces it.
    Restore(history_.TakeRedo(Snapshot(std::string())));
    return true;
}

}  // namespace quorvel
