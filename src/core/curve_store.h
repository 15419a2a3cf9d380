// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/curve.h"
#include "core/undo_history.h"

namespace quorvel {

// The document's ordered curves (a curve's index is its row in the curve list), the curves of
// a measurement in progress, the current-curve selector, the X-axis mode, the current-unit
// code and the undo history.
class CurveStore {
  public:
    static constexpr int NoCurve = -1;
    static constexpr int AllCurves = -2;

    CurveStore() = default;
    CurveStore(const CurveStore&) = delete;
    CurveStore& operator=(const CurveStore&) = delete;

    int Count() const { return static_cast<int>(curves_.size()); }
    // nullptr for any index outside the list, -1 and -2 included.
    Curve* At(int index);
    const Curve* At(int index) const;
    int CurrentIndex() const { return currentIndex_; }
    // The current curve, or nullptr for NoCurve and AllCurves.
    Curve* Current() { return At(currentIndex_); }
    // Indexes of the active curves: the current one, every curve under AllCurves, or none.
    std::vector<int> ActiveIndices() const;

    // index >= 0 selects that curve (and takes its unit code) or, when there is none, NoCurve;
    // -1 and -2 are taken as they are and keep the unit code.
    void SelectCurve(int index);
    int UnitCode() const { return unitCode_; }
    void SetUnitCode(int code) { unitCode_ = code; }

    int AddNew(int capacity);
    int AddExisting(std::unique_ptr<Curve> curve);
    // Throws std::out_of_range("REMOVE CURVE OUT OF RANGE") for an index outside the list.
    void Remove(int index);
    // Throws std::out_of_range("UNSET CURVE OUT OF RANGE") for an index outside the list.
    std::unique_ptr<Curve> Detach(int index);
    void RemoveAll();
    // Hands every curve over in order and leaves the list empty (the selection is kept).
    std::vector<std::unique_ptr<Curve>> TakeAll();

    int AddPending(int capacity);
    Curve* PendingAt(int index);
    int PendingCount() const { return static_cast<int>(pending_.size()); }
    std::unique_ptr<Curve> DetachPending(int index);
    void RemoveAllPending();

    int XAxisMode() const { return xAxisMode_; }
    void SetXAxisMode(int mode) { xAxisMode_ = mode; }

    // Saves copies of all curves and the selection as a new undo step under the command's name
    // and clears the redo list.
    void ArmUndo(const std::string& name);
    // Restores the curves and the selection of the step before / after; false when none.
    bool Undo();
    bool Redo();
    UndoHistory& History() { return history_; }
    const UndoHistory& History() const { return history_; }
    // Drops the oldest steps that no longer fit the history's limits.
    void TrimUndo() { history_.Trim(curves_); }
    // Bytes the undo and redo steps hold beyond what they share with the curves of the store.
    size_t UndoBytes() const { return history_.HeldBytes(curves_); }

  private:
    std::vector<std::unique_ptr<Curve>> curves_;
    std::vector<std::unique_ptr<Curve>> pending_;
    int currentIndex_ = NoCurve;
    int unitCode_ = 5;
    int xAxisMode_ = 0;
    UndoHistory history_;

    UndoStep Snapshot(std::string name) const;
    void Restore(UndoStep step);
};

}  // namespace quorvel
