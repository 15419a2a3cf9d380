// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include "core/curve_store.h"
#include "document/operator.h"
#include "document/view.h"

namespace quorvel {

// The one place of state: owns the curve store and every setting, carries out the commands and
// reports to the operator. It never includes a GUI header; the windows implement Operator and
// View.
class CQuorvelDoc {
  public:
    explicit CQuorvelDoc(Operator& op);
    ~CQuorvelDoc();
    CQuorvelDoc(const CQuorvelDoc&) = delete;
    CQuorvelDoc& operator=(const CQuorvelDoc&) = delete;

    CurveStore& Store() { return store_; }
    const CurveStore& Store() const { return store_; }
    Operator& Op() { return op_; }
    // nullptr detaches the view; the document then refreshes nothing.
    void SetView(View* view);
    View& GetView() { return *view_; }
    void RefreshViews();

    // Saves one undo step (the curves and the selection as they are now). Every command that
    // changes or removes curves calls it first, once, after its checks and confirmations.
    void ArmUndo();

    // Curve list commands.
    void DeleteActive();
    void DeleteAll();
    void DeleteInactive();
    void ActivateAll();
    void Select(int index);
    // The name and comment of the current curve for the rename dialog; shows
    // "Brak krzywej / krzywych aktywnych" and gives nullopt without a current curve.
    std::optional<std::pair<std::string, std::string>> BeginRename();
    // Stores the confirmed name (at most 12 characters) and comment (at most 199).
    void Rename(const std::string& name, const std::string& comment);
    // 0 potential, 1 time, 2 number of the non-averaged sample.
    void SetAxisMode(int mode);
    void Undo();

    // Shows "Brak krzywej aktywnej" (or the given text) and gives false when no curve is
    // active; the processing commands start with it.
    bool RequireActive(const char* message = "Brak krzywej aktywnej");

    // --- areas add their commands below, each in its own block and source file ---

  private:
    Operator& op_;
    View nullView_;
    View* view_ = &nullView_;
    CurveStore store_;
};

// Caption of the graph's X axis for an axis mode ("Potencjał / mV", "Czas / ms", "Numer próbki").
std::string AxisCaption(int mode);

}  // namespace quorvel
