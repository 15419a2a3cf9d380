// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/curve.h"

#include <algorithm>
#include <ctime>

namespace quorvel {

namespace {

// Where AddPoint and AddCurrent write: an index among the points overwrites, any other appends.
int WritePosition(int index, int count) {
    // With count 5, index 2 gives 2, while -1, 5 and 9 all give 5, so an append never leaves a
    // gap. The result can equal the capacity, so callers must check it before writing.
    return index >= 0 && index < count ? index : count;
}

}  // namespace

// current is declared before potential and time, so it is built first and its size can set theirs;
// reordering the members would break this. A negative capacity becomes 0, where the cast alone
// would make it a huge size.
CurvePoints::CurvePoints(int capacity)
    : current(static_cast<size_t>(std::max(capacity, 0)), 0.0),
      potential(current.size(), 0.0),
      time(current.size(), 0.0) {}

Curve::Curve(int capacity) : points_(capacity) {}

// Calls RemovePlot through the raw owner pointer, so an attached owner must outlive the curve or
// have its plot released first.
Curve::~Curve() {
    ReleasePlot();
}

// The plot fields keep their defaults, so two curves never both remove the same plotId.
Curve::Curve(const Curve& other)
    : points_(other.points_),
      fileName_(other.fileName_),
      name_(other.name_),
      params_(other.params_),
      comment_(other.comment_),
      plottedAxisMode_(other.plottedAxisMode_),
      dirty_(true) {}

Curve& Curve::operator=(const Curve& other) {
    // Self-assignment must stop here, or ReleasePlot would remove the plot of a curve whose data
    // did not change.
    if (this == &other) return *this;
    ReleasePlot();
    points_ = other.points_;
    fileName_ = other.fileName_;
    name_ = other.name_;
    params_ = other.params_;
    comment_ = other.comment_;
    plottedAxisMode_ = other.plottedAxisMode_;
    dirty_ = true;
    return *this;
}

int32_t Curve::GetParam(int slotIndex) const {
    if (slotIndex < 0 || slotIndex >= kSlotCount) return 0;
    return params_[static_cast<size_t>(slotIndex)];
}

void Curve::SetParam(int slotIndex, int32_t value) {
    if (slotIndex < 0 || slotIndex >= kSlotCount) return;
    params_[static_cast<size_t>(slotIndex)] = value;
}

void Curve::ResetPoints(int capacity) {
    // Replaces the whole CurvePoints, so raw samples and accumulators go too; parameters, names
    // and the plot stay.
    points_ = CurvePoints(capacity);
    dirty_ = true;
}

bool Curve::AddPoint(double time, double potential, double current, int index) {
    const int pos = WritePosition(index, points_.count);
    // Checked before any Edit, so a refused point leaves the data and the dirty flag as they were.
    // With capacity 3 and count 3, index -1 is refused but index 1 still overwrites.
    if (pos >= Capacity()) return false;
    points_.time.Edit()[static_cast<size_t>(pos)] = time;
    points_.potential.Edit()[static_cast<size_t>(pos)] = potential;
    points_.current.Edit()[static_cast<size_t>(pos)] = current;
    if (pos == points_.count) ++points_.count;
    dirty_ = true;
    return true;
}

bool Curve::AddCurrent(double current, int index) {
    const int pos = WritePosition(index, points_.count);
    if (pos >= Capacity()) return false;
    points_.current.Edit()[static_cast<size_t>(pos)] = current;
    // Counting up here makes a point prepared by SetPlanned part of the curve once its current
    // arrives.
    if (pos == points_.count) ++points_.count;
    dirty_ = true;
    return true;
}

bool Curve::SetCurrent(int index, double current) {
    if (index < 0 || index >= Capacity()) return false;
    points_.current.Edit()[static_cast<size_t>(index)] = current;
    dirty_ = true;
    return true;
}

std::span<double> Curve::WritableCurrents() {
    dirty_ = true;
    if (points_.count == 0) return {};
    // Edit separates a shared column first, so writes through the span do not reach earlier
    // copies. A copy made afterwards shares this memory again, which is why it ends the span's
    // validity.
    return {points_.current.Edit().data(), static_cast<size_t>(points_.count)};
}

Curve::PointColumns Curve::FillPoints(int count) {
    // With capacity 12, a count of 20 gives 12 points, so the caller must go by the span sizes.
    // Old values stay in place until overwritten.
    const auto n = static_cast<size_t>(std::clamp(count, 0, Capacity()));
    points_.count = static_cast<int32_t>(n);
    dirty_ = true;
    if (n == 0) return {};
    return {{points_.time.Edit().data(), n},
            {points_.potential.Edit().data(), n},
            {points_.current.Edit().data(), n}};
}

Curve::PointColumns Curve::StartPoints(int count, int capacity, PointMemory memory) {
    const auto n = static_cast<size_t>(std::max(count, 0));
    // A capacity below count is raised to it: count 5 with capacity 3 gets room for 5.
    const auto room = std::max(static_cast<size_t>(std::max(capacity, 0)), n);
    points_ = CurvePoints();
    dirty_ = true;
    if (room == 0) return {};
    // Without a shared block each column gets memory of its own, so that a column rewritten
    // later frees its old values as soon as no copy needs them.
    const auto column = [&](double*& values) {
        if (memory.keeper != nullptr)
            return SharedColumn<double>::Adopt(memory.keeper, values, room);
        // The new values are uninitialised; the fills below clear only the room past n, so the
        // caller must write all n points before anything reads them.
        std::shared_ptr<double[]> own = std::make_shared_for_overwrite<double[]>(room);
        // values refers to the pointer inside memory, so the fills and returned spans below reach
        // the new block.
        values = own.get();
        return SharedColumn<double>::Adopt(std::move(own), values, room);
    };
    points_.time = column(memory.time);
    points_.potential = column(memory.potential);
    points_.current = column(memory.current);
    std::fill(memory.time + n, memory.time + room, 0.0);
    std::fill(memory.potential + n, memory.potential + room, 0.0);
    std::fill(memory.current + n, memory.current + room, 0.0);
    points_.count = static_cast<int32_t>(n);
    return {{memory.time, n}, {memory.potential, n}, {memory.current, n}};
}

bool Curve::SetPlanned(int index, double time, double potential) {
    // Bounded by capacity, not count, because planned points lie ahead of the measured ones.
    if (index < 0 || index >= Capacity()) return false;
    points_.time.Edit()[static_cast<size_t>(index)] = time;
    points_.potential.Edit()[static_cast<size_t>(index)] = potential;
    dirty_ = true;
    return true;
}

double Curve::GetCurrent(int index) const {
    // Positions between count and capacity are readable too, whereas CopyCurrents stops at count.
    return index >= 0 && index < Capacity() ? points_.current[static_cast<size_t>(index)] : 0.0;
}

double Curve::GetPotential(int index) const {
    return index >= 0 && index < Capacity() ? points_.potential[static_cast<size_t>(index)] : 0.0;
}

double Curve::GetTime(int index) const {
    return index >= 0 && index < Capacity() ? points_.time[static_cast<size_t>(index)] : 0.0;
}

std::vector<double> Curve::CopyCurrents() const {
    return {points_.current.begin(), points_.current.begin() + points_.count};
}

std::vector<double> Curve::CopyPotentials() const {
    return {points_.potential.begin(), points_.potential.begin() + points_.count};
}

std::vector<double> Curve::CopyTimes() const {
    return {points_.time.begin(), points_.time.begin() + points_.count};
}

void Curve::PrepareRaw(int capacity, double rawSetting) {
    points_.rawSetting = rawSetting;
    // Assign sets the size that RawCapacity reports, so AddRaw refuses samples until this has run
    // with a positive capacity.
    points_.raw.Assign(static_cast<size_t>(std::max(capacity, 0)), 0.0F);
    points_.rawCount = 0;
}

bool Curve::AddRaw(float sample) {
    if (points_.rawCount >= RawCapacity()) return false;
    points_.raw.Edit()[static_cast<size_t>(points_.rawCount++)] = sample;
    dirty_ = true;
    return true;
}

float Curve::GetRaw(int index) const {
    return index >= 0 && index < points_.rawCount ? points_.raw[static_cast<size_t>(index)] : 0.0F;
}

std::vector<float> Curve::CopyRaw() const {
    return {points_.raw.begin(), points_.raw.begin() + points_.rawCount};
}

void Curve::AllocateAccumulators(int size, bool withSecond) {
    const auto n = static_cast<size_t>(std::max(size, 0));
    points_.accumFirst.Assign(n, 0);
    points_.accumCount.Assign(n, 0);
    // Without a second accumulator this column is empty although AccumSize still reports n, so
    // check HasAccumSecond before calling AccumSecond.
    points_.accumSecond.Assign(withSecond ? n : 0, 0);
    points_.accumAllocated = true;
    points_.hasAccumSecond = withSecond;
}

void Curve::AttachPlot(PlotOwner* owner, int plotId) {
    // Attaching the same owner and id again must not remove the plot; any other pair first
    // releases the old one, which would otherwise stay in the graph with no curve to remove it.
    if (hasPlot_ && (owner != plotOwner_ || plotId != plotId_)) ReleasePlot();
    plotOwner_ = owner;
    plotId_ = plotId;
    hasPlot_ = true;
}

void Curve::ReleasePlot() {
    if (!hasPlot_) return;
    // Cleared before RemovePlot, so a call back into ReleasePlot from the owner returns at once
    // instead of removing twice.
    hasPlot_ = false;
    if (plotOwner_ != nullptr) plotOwner_->RemovePlot(plotId_);
    plotOwner_ = nullptr;
    plotId_ = -1;
}

void Curve::StampDateTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    bool ok = now != static_cast<std::time_t>(-1);
#if defined(_WIN32)
    ok = ok && localtime_s(&local, &now) == 0;
#else
    ok = ok && localtime_r(&now, &local) != nullptr;
#endif
    if (!ok) {
        SetParam(slot::Day, 0);
        SetParam(slot::Month, 0);
        SetParam(slot::Year, 0);
        // Midnight makes 0 a real hour, so the unread time needs -1; day and month have no 0.
        SetParam(slot::Hour, -1);
        SetParam(slot::Minute, -1);
        SetParam(slot::Second, -1);
        return;
    }
    SetParam(slot::Day, local.tm_mday);
    // tm_mon counts from 0 and tm_year from 1900: 2 and 124 become month 3 of 2024.
    SetParam(slot::Month, local.tm_mon + 1);
    SetParam(slot::Year, local.tm_year + 1900);
    SetParam(slot::Hour, local.tm_hour);
    SetParam(slot::Minute, local.tm_min);
    SetParam(slot::Second, local.tm_sec);
}

}  // namespace quorvel
