// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/curve.h"

namespace quorvel {

inline constexpr int kUndoStepLimit = 20;

// The curves and the selection as they were before one command, under the command's name.
struct UndoStep {
    std::string name;
    std::vector<std::unique_ptr<Curve>> curves;
    int selection = -1;
};

// The steps that can be undone and redone. Steps hold copies of curves, which share their point
// columns with the store until either side writes, so what a step costs is what the store no
// longer shares with it. The oldest steps go when there are more than the step limit or when
// they hold more than the byte limit; the newest step is always kept.
class UndoHistory {
  public:
    using Curves = std::vector<std::unique_ptr<Curve>>;

    UndoHistory();
    UndoHistory(int stepLimit, size_t byteLimit);

    void SetLimits(int stepLimit, size_t byteLimit);
    // A new command: its step goes on top and the redo list is cleared.
    void Record(UndoStep step, const Curves& live);
    // The step to restore, taking current (the state it replaces) for redo; the history must
    // have one (CanUndo / CanRedo).
    UndoStep TakeUndo(UndoStep current);
    UndoStep TakeRedo(UndoStep current);
    // Drops the oldest steps until the limits hold again for the store's curves as they are.
    void Trim(const Curves& live);

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    int UndoCount() const { return static_cast<int>(undo_.size()); }
    int RedoCount() const { return static_cast<int>(redo_.size()); }
    // Names of the next step each way; empty when there is none.
    std::string UndoName() const;
    std::string RedoName() const;
    // Bytes the steps hold beyond what they share with live; a column shared by several steps
    // counts once.
    size_t HeldBytes(const Curves& live) const;

  private:
    int stepLimit_;
    size_t byteLimit_;
    std::deque<UndoStep> undo_;  // oldest first
    std::deque<UndoStep> redo_;  // farthest first
};

}  // namespace quorvel
