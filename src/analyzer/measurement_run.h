// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The measurement in progress: the curves that receive the points (the store's pending list,
// index K of the frames), the counters inside a point, and the conversion of completed points
// into currents in µA. The document drives the start, stop and end sequences around it.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "analyzer/protocol.h"
#include "core/curve_store.h"

namespace quorvel {

// What the run reports while it handles frames; called on the thread that handles the frames.
class RunObserver {
  public:
    virtual ~RunObserver() = default;
    // The first point of the measurement is complete: every measurement curve gets its plot.
    virtual void OnFirstData() {}
    // A point was converted and no redraw was pending: refresh the graph for it.
    virtual void OnPointReady(int curve, int point) {
        (void)curve;
        (void)point;
    }
    // The status text changed ("" clears it).
    virtual void OnStatusText(const std::string& text) { (void)text; }
};

// Range factors F of the current conversion, by CurrentRange; 0 outside the lists.
double RangeFactor(int currentRange, int electrodeCode);
// Current in µA of a raw value v (60 times a point's mean sample).
double CurrentFromRaw(double v, int currentRange, int electrodeCode);

class MeasurementRun {
  public:
    explicit MeasurementRun(CurveStore& store);

    void SetObserver(RunObserver* observer) { observer_ = observer; }

    // Creates the curves of a measurement behind those already in the list, from the derived
    // set, with potentials and times planned for every point. program is the potential program
    // of a series entry (empty without one). The accumulators hold one entry per point (they are
    // indexed by point only). False, with nothing created, when there would be no curve or the
    // curves would not fit in memory (more than kMaxTotalPoints points in all, or a raw-sample
    // column beyond kMaxRawSamples).
    bool CreateCurves(const CurveParams& set, int family, std::span<const int16_t> program);
    // Writes typed tp and tw back into every measurement curve (raw-data mode sent others).
    void RestoreTypedTimes(int32_t pulseTime, int32_t waitTime);
    void DiscardCurves();
    // Takes the store's pending curves as the measurement curves (restored ones, to be named
    // and saved as a measurement's are).
    void AdoptPending();
    int CurveCount() const { return static_cast<int>(curves_.size()); }
    Curve* CurveAt(int k) { return k >= 0 && k < CurveCount() ? curves_[k] : nullptr; }
    const Curve* CurveAt(int k) const { return k >= 0 && k < CurveCount() ? curves_[k] : nullptr; }

    // Prepares the counters for the frames of a new measurement.
    void Begin();
    bool IsRunning() const { return running_; }
    void SetRunning(bool running) { running_ = running; }

    // Handles one 60-byte frame; true when it carried the end flag, after its data were used
    // (the caller then ends the measurement). Indices outside the curves or points of the
    // measurement are never used to reach memory.
    bool OnFrame(const uint8_t* frame);

    bool RedrawPending() const { return redrawPending_; }
    void ClearRedrawPending() { redrawPending_ = false; }
    bool FirstDataPending() const { return firstDataPending_; }
    // After the end sequence: the next measurement starts with first data pending.
    void ResetFirstData() { firstDataPending_ = true; }
    int PulseNumber() const { return pulseNumber_; }
    int HoldPoints() const { return holdPoints_; }
    int ZeroLevel() const { return zeroLevel_; }

    // Raw samples of one measurement curve are kept only up to this count.
    static constexpr int64_t kMaxRawSamples = int64_t{1} << 26;
    static constexpr int64_t kMaxTotalPoints = int64_t{1} << 23;

  private:
    void HandlePulseSamples(const protocol::Frame& f);
    void HandleLinearSamples(const protocol::Frame& f);
    void HandleOther(const protocol::Frame& f);
    // Resets the counters inside a point; StartPass also forgets the last point's indices.
    void StartPoint();
    void StartPass();
    void AccumulatePulse(Curve& c, int point, std::span<const int16_t> samples);
    void AccumulateSquareWave(Curve& c, int point, std::span<const int16_t> samples);
    void CompletePoint(int curve, int point, bool endInFrame);
    bool ValidPoint(int curve, int point) const;
    double PulseCurrent(const Curve& c, int64_t v) const;
    void SetStatus(const std::string& text);

    CurveStore& store_;
    RunObserver* observer_ = nullptr;
    std::vector<Curve*> curves_;  // the store's pending curves, in order
    bool running_ = false;
    bool firstDataPending_ = true;
    int zeroLevel_ = 0;
    int lastPoint_ = 0;
    int lastCurve_ = 0;
    int sampleIndex_ = 0;  // n
    int firstCount_ = 0;
    int mainCount_ = 0;
    int phase_ = 6;
    int holdPoints_ = 0;
    bool holdFillPending_ = false;
    int pointTime_ = 0;
    int pulseNumber_ = 0;
    bool redrawPending_ = false;
};

}  // namespace quorvel
