// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/curve_params.h"
#include "core/shared_column.h"

namespace quorvel {

// Longest curve name and comment, in characters, that the record keeps.
inline constexpr int kCurveNameMaxLength = 12;
inline constexpr int kCurveCommentMaxLength = 199;
// Room a curve gets beyond its announced point count, so a measurement or a file that brings a
// few points more than announced does not run out of place.
inline constexpr int kSparePointCapacity = 10;

// The graph side of a curve's plot. The view attaches a plot to a curve together with the
// owner that can remove it, so the curve can release its plot without knowing the graph.
class PlotOwner {
  public:
    virtual ~PlotOwner() = default;
    virtual void RemovePlot(int plotId) = 0;
};

// Point data of one curve: three columns of one fixed capacity (time in ms, potential in mV,
// current in µA), raw 1 ms samples in µA, and the accumulators of a running measurement. The
// columns are shared between copies of the curve until one of them writes, so an undo step
// holds only the columns a command changed.
struct CurvePoints {
    explicit CurvePoints(int capacity = 0);

    SharedColumn<int32_t> accumFirst;
    SharedColumn<int32_t> accumSecond;
    SharedColumn<int32_t> accumCount;
    bool accumAllocated = false;
    bool hasAccumSecond = false;
    SharedColumn<double> current;
    SharedColumn<double> potential;
    SharedColumn<double> time;
    int32_t count = 0;
    double rawSetting = 0.0;
    SharedColumn<float> raw;  // capacity = raw.size()
    int32_t rawCount = 0;
};

// Memory for the three point columns of one curve, capacity values each, held by keeper (a
// block shared with the other curves of one file read).
struct PointMemory {
    std::shared_ptr<void> keeper;
    double* time = nullptr;
    double* potential = nullptr;
    double* current = nullptr;
};

// One voltammetric or polarographic curve. Positions at or beyond the capacity chosen by the
// caller are refused (the store or read fails and nothing is written).
class Curve {
  public:
    explicit Curve(int capacity = 1);
    ~Curve();
    // A copy carries all data but no plot: it is drawn afresh when shown. Its point columns are
    // shared with the original until either writes to them.
    Curve(const Curve& other);
    Curve& operator=(const Curve& other);
    Curve(Curve&&) = delete;
    Curve& operator=(Curve&&) = delete;

    // Slots 0-63; reading outside gives 0, writing outside is ignored.
    int32_t GetParam(int slotIndex) const;
    void SetParam(int slotIndex, int32_t value);
    const CurveParams& Params() const { return params_; }
    void SetParams(const CurveParams& params) { params_ = params; }

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    const std::string& GetComment() const { return comment_; }
    void SetComment(const std::string& comment) { comment_ = comment; }
    const std::string& GetFileName() const { return fileName_; }
    void SetFileName(const std::string& fileName) { fileName_ = fileName; }

    // Discards the point data and starts an empty set with room for capacity points.
    void ResetPoints(int capacity);
    int Capacity() const { return static_cast<int>(points_.current.size()); }

    // index -1 or >= count appends at count; index < count overwrites. False when the
    // position is beyond the capacity.
    bool AddPoint(double time, double potential, double current, int index = -1);
    // The same rule for the current column alone; potential and time stay as they are.
    bool AddCurrent(double current, int index = -1);
    // Overwrites one current (index < capacity); count is unchanged.
    bool SetCurrent(int index, double current);
    // The first count currents for rewriting in place (marks the curve dirty); valid until the
    // point data are reset or the curve is copied.
    std::span<double> WritableCurrents();
    // Sets the count to count points (at most the capacity) and gives the three columns of
    // those points for writing them in one pass, as a file reader does; valid until the point
    // data are reset or the curve is copied.
    struct PointColumns {
        std::span<double> time;
        std::span<double> potential;
        std::span<double> current;
    };
    PointColumns FillPoints(int count);
    // Starts new point data of count points with room for capacity (at least count) and gives
    // the columns of those points for writing in one pass; the room past count reads 0. The
    // columns take memory when it has a keeper, else memory of their own, and no value is
    // written twice. Valid until the point data are reset or the curve is copied.
    PointColumns StartPoints(int count, int capacity, PointMemory memory = {});
    // Pre-fills potential and time at a position (a measurement plans its points this way).
    bool SetPlanned(int index, double time, double potential);

    double GetCurrent(int index) const;
    double GetPotential(int index) const;
    double GetTime(int index) const;
    int GetCount() const { return points_.count; }

    std::vector<double> CopyCurrents() const;
    std::vector<double> CopyPotentials() const;
    std::vector<double> CopyTimes() const;

    void PrepareRaw(int capacity, double rawSetting);
    bool AddRaw(float sample);
    int GetRawCount() const { return points_.rawCount; }
    int RawCapacity() const { return static_cast<int>(points_.raw.size()); }
    double RawSetting() const { return points_.rawSetting; }
    float GetRaw(int index) const;
    std::vector<float> CopyRaw() const;

    void AllocateAccumulators(int size, bool withSecond);
    bool AccumAllocated() const { return points_.accumAllocated; }
    bool HasAccumSecond() const { return points_.hasAccumSecond; }
    int AccumSize() const { return static_cast<int>(points_.accumFirst.size()); }
    // Element access; the caller keeps index below AccumSize().
    int32_t& AccumFirst(int index) { return points_.accumFirst.Edit()[Slot(index)]; }
    int32_t& AccumSecond(int index) { return points_.accumSecond.Edit()[Slot(index)]; }
    int32_t& AccumCount(int index) { return points_.accumCount.Edit()[Slot(index)]; }
    int32_t AccumCount(int index) const { return points_.accumCount[Slot(index)]; }

    const CurvePoints& Points() const { return points_; }

    void AttachPlot(PlotOwner* owner, int plotId);
    void ReleasePlot();
    bool HasPlot() const { return hasPlot_; }
    int PlotId() const { return plotId_; }
    bool IsDirty() const { return dirty_; }
    void SetDirty(bool dirty) { dirty_ = dirty; }
    int GetPlottedAxisMode() const { return plottedAxisMode_; }
    void SetPlottedAxisMode(int mode) { plottedAxisMode_ = mode; }

    // Writes the local date and time into slots Day..Second (0 / -1 when the clock is unread).
    void StampDateTime();

  private:
    static size_t Slot(int index) { return static_cast<size_t>(index); }

    CurvePoints points_;
    std::string fileName_;
    std::string name_;
    CurveParams params_{};
    std::string comment_;
    PlotOwner* plotOwner_ = nullptr;
    int plotId_ = -1;
    bool hasPlot_ = false;
    int32_t plottedAxisMode_ = 0;
    bool dirty_ = true;
};

}  // namespace quorvel
