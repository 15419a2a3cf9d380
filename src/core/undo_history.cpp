// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/undo_history.h"

#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "core/machine_memory.h"

namespace quorvel {

namespace {

using ColumnSet = std::unordered_set<const void*>;

// Calls visit(address, bytes) for every non-empty point column of a curve.
template <typename Visit>
void ForEachColumn(const Curve& curve, Visit&& visit) {
    const CurvePoints& p = curve.Points();
    // The address of the values identifies a column, since curves that share one return the same
    // data(). A column missing from the list below would be left out of the byte limit.
    auto one = [&visit](const auto& column) {
        if (!column.empty())
            visit(static_cast<const void*>(column.data()), column.size() * sizeof(column[0]));
    };
    one(p.accumFirst);
    one(p.accumSecond);
    one(p.accumCount);
    one(p.current);
    one(p.potential);
    one(p.time);
    one(p.raw);
}

// Takes the capacity of the strings, not their length, as that is nearer to the memory they hold.
size_t RecordBytes(const Curve& curve) {
    return sizeof(Curve) + curve.GetName().capacity() + curve.GetComment().capacity() +
           curve.GetFileName().capacity();
}

// The curve records always count, as each step owns its curves. A column counts only if the live
// curves do not hold it and no earlier curve has counted it: insert().second is true just the
// first time.
void AddStepBytes(const UndoStep& step, const ColumnSet& live, ColumnSet& counted, size_t& total) {
    for (const auto& curve : step.curves) {
        total += RecordBytes(*curve);
        ForEachColumn(*curve, [&](const void* column, size_t bytes) {
            if (live.count(column) == 0 && counted.insert(column).second) total += bytes;
        });
    }
}

}  // namespace

UndoHistory::UndoHistory() : UndoHistory(kUndoStepLimit, DefaultUndoByteLimit()) {}

// A limit below 1 is raised to 1, so that Trim can always keep the newest step.
UndoHistory::UndoHistory(int stepLimit, size_t byteLimit)
    : stepLimit_(stepLimit < 1 ? 1 : stepLimit), byteLimit_(byteLimit) {}

// Only stores the limits; steps beyond them stay until the next Trim.
void UndoHistory::SetLimits(int stepLimit, size_t byteLimit) {
    stepLimit_ = stepLimit < 1 ? 1 : stepLimit;
    byteLimit_ = byteLimit;
}

// The redo steps belong to the states that the new command leaves behind, so they go before the
// limits are checked.
void UndoHistory::Record(UndoStep step, const Curves& live) {
    redo_.clear();
    undo_.push_back(std::move(step));
    Trim(live);
}

UndoStep UndoHistory::TakeUndo(UndoStep current) {
    if (undo_.empty()) throw std::logic_error("NO UNDO STEP");
    UndoStep step = std::move(undo_.back());
    undo_.pop_back();
    // The replaced state takes over the name of the step, so the redo text names the same command.
    // One step leaves and one enters, so the total count is unchanged and no Trim is done here.
    current.name = step.name;
    redo_.push_back(std::move(current));
    return step;
}

// Mirror of TakeUndo: the state given in goes to the undo side under the name of the step taken.
UndoStep UndoHistory::TakeRedo(UndoStep current) {
    if (redo_.empty()) throw std::logic_error("NO REDO STEP");
    UndoStep step = std::move(redo_.back());
    redo_.pop_back();
    current.name = step.name;
    undo_.push_back(std::move(current));
    return step;
}

void UndoHistory::Trim(const Curves& live) {
    while (static_cast<int>(undo_.size()) > stepLimit_) undo_.pop_front();
    while (static_cast<int>(redo_.size()) > stepLimit_) redo_.pop_front();
    // The steps farthest from the present go first: the oldest undo steps, then the farthest
    // redo steps; of one step each way the undo step is the older work.
    while (undo_.size() + redo_.size() > 1 && HeldBytes(live) > byteLimit_) {
        // With 1 undo and 3 redo steps, two redo steps go first, then the undo step. When undo_ is
        // empty, the loop condition means redo_ has at least two, so pop_front is not called on an
        // empty list.
        if (undo_.size() > 1 || redo_.size() == 1) {
            undo_.pop_front();
        } else {
            redo_.pop_front();
        }
    }
}

std::string UndoHistory::UndoName() const {
    return undo_.empty() ? std::string() : undo_.back().name;
}

std::string UndoHistory::RedoName() const {
    return redo_.empty() ? std::string() : redo_.back().name;
}

size_t UndoHistory::HeldBytes(const Curves& live) const {
    ColumnSet shared;
    for (const auto& curve : live)
        ForEachColumn(*curve, [&shared](const void* column, size_t) { shared.insert(column); });
    // One set serves both lists, so a column held by an undo and a redo step is counted once.
    ColumnSet counted;
    size_t total = 0;
    for (const UndoStep& step : undo_) AddStepBytes(step, shared, counted, total);
    for (const UndoStep& step : redo_) AddStepBytes(step, shared, counted, total);
    return total;
}

}  // namespace quorvel
