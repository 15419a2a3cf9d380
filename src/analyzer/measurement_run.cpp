// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyzer/measurement_run.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analyzer/parameter_set.h"
#include "core/formatting.h"

namespace quorvel {

namespace {

// Plans the curves of a measurement, gathers the analyzer's samples in per-point accumulators and
// turns them into currents. CreateCurves works out one CurvePlan, checks it against the size
// limits and fills pending curves with planned times and potentials; Begin resets the counters and
// arms the first-data notice. OnFrame sends pulse samples and linear records down separate paths
// that both end in CompletePoint, which scales the sums and stores the current. Frames address
// curves_ by index, so its order matters, and range and electrode are read from the first curve.
constexpr double kNormalFactors[] = {650000.0, 80000.0, 10000.0, 1250.0, 156.25, 19.53125, 2.4414};
constexpr double kMicroFactors[] = {5024.0, 502.4, 50.24, 5.024, 0.0, 0.0, 0.0};
// One ADC count of 60 samples' mean, per unit of range factor, in µA.
constexpr double kCurrentScale = -1.0172526041666666e-7;

// Accumulators wrap like the analyzer's 32-bit sums instead of overflowing.
void Add(int32_t& acc, int64_t value) {
    // The sum is formed in 64 bits and the cast keeps its low 32, so 2147483647 + 1 becomes
    // -2147483648.
    acc = static_cast<int32_t>(acc + value);
}

// Below square wave, double sampling subtracts one window from the other in CompletePoint, which
// cancels an offset common to both; the zero level is therefore taken off in the other sampling
// modes only. Square wave takes it off only with double sampling.
bool SubtractsZeroLevel(const CurveParams& p) {
    const int t = p[slot::Technique];
    const bool d = p[slot::Sampling] == sampling::Double;
    if (t == technique::SquareWave) return d;
    return t < technique::SquareWave && !d;
}

}  // namespace

// A range outside the table gives factor 0 and so a current of 0. Both tables have the same
// length, so one check covers either.
double RangeFactor(int currentRange, int electrodeCode) {
    if (currentRange < 0 || currentRange >= static_cast<int>(std::size(kNormalFactors))) return 0.0;
    return electrodeCode >= electrode::Microelectrode ? kMicroFactors[currentRange]
                                                      : kNormalFactors[currentRange];
}

// v is a sum scaled to 60 samples: a mean of one count is v = 60, which in range 0 with the normal
// factors gives 60 * 650000 * kCurrentScale, about -3.97 µA.
double CurrentFromRaw(double v, int currentRange, int electrodeCode) {
    return v * RangeFactor(currentRange, electrodeCode) * kCurrentScale;
}

MeasurementRun::MeasurementRun(CurveStore& store) : store_(store) {}

namespace {

// What the curves of one measurement have in common, worked out once before they are created.
struct CurvePlan {
    CurveParams params{};
    int count = 0;
    int points = 0;
    bool linear = false;
    bool cyclicPulse = false;
    std::span<const int16_t> program;  // empty without a potential program
    int64_t pointPeriod = 0;           // pulse: tp + tw, ms
    double step = 0.0;                 // linear: mV per point
    int pointTime = 0;                 // linear: ms per point
    int hold = 0;                      // linear multicyclic: points held at Es on the first curve
    int64_t rawCapacity = 0;
};

CurvePlan MakePlan(const CurveParams& set, int fam, std::span<const int16_t> program) {
    CurvePlan plan;
    plan.params = set;
    CurveParams& p = plan.params;
    plan.count = MeasurementCurveCount(set, fam);
    plan.linear = fam == family::Linear;
    plan.cyclicPulse = !plan.linear && set[slot::SweepMode] == sweep::Cyclic;
    // A potential program replaces the typed sweep in the plan's copy of the parameters, while set
    // stays as given. Seven values make 7 points, or 3 with double sampling.
    if (!plan.linear && set[slot::ProgramFlag] == 1 && !program.empty()) {
        const int n = static_cast<int>(std::min<size_t>(program.size(), kMaxPointCount));
        plan.program = program.first(static_cast<size_t>(n));
        p[slot::Technique] = technique::DifferentialPulse;
        p[slot::StartPotential] = 0;
        p[slot::StepOrRate] = 1;
        p[slot::PointCount] = p[slot::Sampling] == sampling::Double ? n / 2 : n;
        p[slot::EndPotential] = p[slot::PointCount];
    }
    plan.points = p[slot::PointCount];
    plan.pointPeriod = static_cast<int64_t>(p[slot::PulseTime]) + p[slot::WaitTime];
    // Room for one sample per ms of every point in every averaging pass: 2 passes of 50 points at
    // 100 ms need 10000, and double sampling 20000. Negative settings count as 0.
    if (p[slot::RawDataFlag] != 0) {
        plan.rawCapacity = std::max<int64_t>(p[slot::Averaging], 0) *
                           std::max<int64_t>(plan.pointPeriod, 0) * plan.points;
        if (p[slot::Sampling] == sampling::Double) plan.rawCapacity *= 2;
    }
    plan.step = ScanRateStep(p[slot::StepOrRate]);
    plan.pointTime = ScanRatePointTime(p[slot::StepOrRate]);
    // Hold at the start potential of a multicyclic sweep: the points from Es to Ek are swept,
    // the ones before them stay at Es.
    const int ep = p[slot::StartPotential];
    const int ek = p[slot::EndPotential];
    const int es = p[slot::PulseAmplitude];
    // With Es = 400, Ek = 1000 and 5 mV per point, 600 / 5 = 120 points are swept; of 200 points
    // the first 80 stay at Es. The step check prevents a division by zero, and the limit to
    // plan.points keeps the held part from going negative.
    if (plan.linear && p[slot::SweepMode] == sweep::Multicyclic &&
        p[slot::StartPotentialOption] == 1 && es >= std::min(ep, ek) && es <= std::max(ep, ek) &&
        plan.step > 0.0) {
        plan.hold =
            std::min(static_cast<int>(std::ceil(std::abs(ek - es) / plan.step)), plan.points);
    }
    return plan;
}

// Potential (mV) and time (ms) of point j of curve c.
std::pair<double, double> PlannedPoint(const CurvePlan& plan, int c, int j) {
    const CurveParams& p = plan.params;
    const int ep = p[slot::StartPotential];
    const int ek = p[slot::EndPotential];
    if (plan.linear) {
        // Times go on from sweep to sweep.
        double time =
            static_cast<double>((static_cast<int64_t>(c) * plan.points + j + 1) * plan.pointTime);
        double e = 0.0;
        // Even curves run from Ep towards Ek and odd ones come back. From 0 to 1000 mV in 200
        // steps of 5, curve 0 ends at 995 and curve 1 goes from 995 down to 0, through the same
        // potentials in reverse.
        if (c % 2 == 0) {
            e = ep < ek ? ep + j * plan.step : ep - j * plan.step;
        } else {
            e = ep <= ek ? ek - (j + 1) * plan.step : ek + (j + 1) * plan.step;
        }
        // Held points all carry the time of one point, and the clock starts at the first swept
        // one: with 80 held points at 10 ms each, j = 80 gets 10 ms and j = 81 gets 20 ms.
        if (c == 0 && plan.hold > 0) {
            const int holdEnd = plan.points - plan.hold;
            if (j < holdEnd) return {p[slot::PulseAmplitude], plan.pointTime};
            time = static_cast<double>((j - holdEnd + 1) * plan.pointTime);
        }
        return {e, time};
    }
    const bool forward = !plan.cyclicPulse || c < plan.count / 2;
    const double time =
        static_cast<double>(2 * plan.pointPeriod * (forward ? j + 1 : plan.points + j));
    // The plan never has more points than program values, so n equals plan.points here and a
    // backward curve mirrors the forward one: of 5 points, j = 0 takes value 4.
    if (!plan.program.empty()) {
        const int n = std::min(static_cast<int>(plan.program.size()), plan.points);
        return {forward ? plan.program[static_cast<size_t>(j)]
                        : plan.program[static_cast<size_t>(std::max(n - 1 - j, 0))],
                time};
    }
    const int es = p[slot::StepOrRate];
    return {forward ? ep + static_cast<double>(j) * es : ek - static_cast<double>(j + 1) * es,
            time};
}

}  // namespace

// All limits are checked before the first curve is added, so a refusal leaves the store and
// curves_ as they were. New curves go behind any already in curves_.
bool MeasurementRun::CreateCurves(const CurveParams& set, int fam,
                                  std::span<const int16_t> program) {
    const CurvePlan plan = MakePlan(set, fam, program);
    if (plan.points < 0 || plan.points > kMaxPointCount) return false;
    if (plan.count < 1 ||
        static_cast<int64_t>(plan.count) * (plan.points + kSparePointCapacity) > kMaxTotalPoints) {
        return false;
    }
    if (plan.rawCapacity > kMaxRawSamples) return false;
    for (int c = 0; c < plan.count; ++c) {
        // curves_ keeps plain pointers to the store's pending curves, so these must stay in place
        // for as long as frames are handled.
        Curve& curve = *store_.PendingAt(store_.AddPending(plan.points + kSparePointCapacity));
        curve.SetParams(plan.params);
        // Only pulse curves get a second accumulator; HandlePulseSamples and CompletePoint tell
        // the two kinds apart by it.
        curve.AllocateAccumulators(plan.points + kSparePointCapacity, !plan.linear);
        if (plan.rawCapacity > 0) {
            curve.PrepareRaw(static_cast<int>(plan.rawCapacity), plan.params[slot::RawDataFlag]);
        }
        for (int j = 0; j < plan.points; ++j) {
            const auto [potential, time] = PlannedPoint(plan, c, j);
            curve.SetPlanned(j, time, potential);
        }
        curves_.push_back(&curve);
    }
    holdPoints_ = plan.hold;
    pointTime_ = plan.pointTime;
    return true;
}

// AccumulatePulse and AccumulateSquareWave take their window lengths from these slots, so a call
// while samples still arrive would move the windows.
void MeasurementRun::RestoreTypedTimes(int32_t pulseTime, int32_t waitTime) {
    for (Curve* c : curves_) {
        c->SetParam(slot::PulseTime, pulseTime);
        c->SetParam(slot::WaitTime, waitTime);
    }
}

// The pointers go first, so that none is left to a curve the store removes.
void MeasurementRun::DiscardCurves() {
    curves_.clear();
    store_.RemoveAllPending();
    holdPoints_ = 0;
    holdFillPending_ = false;
}

// Takes only the curves from the store; holdPoints_ and pointTime_ keep their present values.
void MeasurementRun::AdoptPending() {
    curves_.clear();
    for (int i = 0; i < store_.PendingCount(); ++i) curves_.push_back(store_.PendingAt(i));
}

void MeasurementRun::StartPoint() {
    sampleIndex_ = 0;
    firstCount_ = 0;
    mainCount_ = 0;
    phase_ = 6;
}

void MeasurementRun::StartPass() {
    lastPoint_ = 0;
    lastCurve_ = 0;
    StartPoint();
}

// Clears neither the accumulators nor the zero level; it only restarts the counters and the
// notices to the observer.
void MeasurementRun::Begin() {
    StartPass();
    holdFillPending_ = false;
    redrawPending_ = false;
    firstDataPending_ = true;
}

// Indices come straight from a frame, so they are checked against every array they will address:
// curve list, planned points, accumulators and capacity.
bool MeasurementRun::ValidPoint(int curve, int point) const {
    if (curve < 0 || curve >= static_cast<int>(curves_.size())) return false;
    const Curve& c = *curves_[curve];
    return point >= 0 && point < c.GetParam(slot::PointCount) && point < c.AccumSize() &&
           point < c.Capacity();
}

void MeasurementRun::SetStatus(const std::string& text) {
    if (observer_) observer_->OnStatusText(text);
}

// True only for a sample frame that carries the end mark; an end mark on another frame type is
// ignored.
bool MeasurementRun::OnFrame(const uint8_t* bytes) {
    const protocol::Frame f = protocol::DecodeFrame(bytes);
    switch (f.type) {
        case protocol::frame::PulseSamples:
            HandlePulseSamples(f);
            return f.end;
        case protocol::frame::LinearSamples:
            HandleLinearSamples(f);
            return f.end;
        default:
            HandleOther(f);
            return false;
    }
}

void MeasurementRun::HandleOther(const protocol::Frame& f) {
    switch (f.type) {
        case protocol::frame::ZeroLevel:
            // A new pass of pulse points. The sample index restarts too: the first point of the
            // pass carries the same indices as the last remembered ones, and its waiting
            // samples must be skipped like those of every other point.
            zeroLevel_ = f.zeroLevel;
            StartPass();
            break;
        // Linear records name their own curve and point, so no sample counters need restarting
        // here.
        case protocol::frame::LinearZeroLevel:
            zeroLevel_ = f.zeroLevel;
            lastCurve_ = 0;
            break;
        case protocol::frame::PauseStatus:
            SetStatus("Przerwa: E = " + FormatPotential(f.potential) + "   " +
                      FormatTwoDigits(f.times[0]) + ":" + FormatTwoDigits(f.times[1]) + "  " +
                      FormatTwoDigits(f.times[2]) + ":" + FormatTwoDigits(f.times[3]));
            break;
        case protocol::frame::PulseNumber:
            pulseNumber_ = f.pulseNumber;
            SetStatus("Numer impulsu = " + std::to_string(f.pulseNumber));
            break;
        case protocol::frame::StartPotential: {
            // For a linear sweep the PulseAmplitude slot holds the start potential Es, as in
            // MakePlan.
            const int es = curves_.empty() ? 0 : curves_[0]->GetParam(slot::PulseAmplitude);
            SetStatus(std::string("Przykładanie potencjału startowego:") +
                      " E = " + FormatPotential(es));
            break;
        }
        default:
            break;
    }
}

void MeasurementRun::HandlePulseSamples(const protocol::Frame& f) {
    // A pulse point is converted when a frame for a different point arrives. Resetting the
    // counters first loses nothing, since CompletePoint reads only the accumulators.
    if (f.point != lastPoint_ || f.curve != lastCurve_) {
        StartPoint();
        CompletePoint(lastCurve_, lastPoint_, f.end);
    }
    if (ValidPoint(f.curve, f.point) && curves_[f.curve]->HasAccumSecond()) {
        Curve& c = *curves_[f.curve];
        const std::span<const int16_t> samples(f.samples.data(),
                                               static_cast<size_t>(f.sampleCount));
        const int tech = c.GetParam(slot::Technique);
        if (tech < technique::SquareWave) {
            AccumulatePulse(c, f.point, samples);
        } else if (tech == technique::SquareWave) {
            AccumulateSquareWave(c, f.point, samples);
        }
    }
    lastPoint_ = f.point;
    lastCurve_ = f.curve;
}

// With raw data the waiting samples arrive too and must be skipped. For tp = 20, tw = 80 and
// double sampling, samples 1-80 are skipped, 81-100 go to the first sum, 101-180 are skipped and
// 181-200 go to the second. Without raw data every sample counts as part of a window.
void MeasurementRun::AccumulatePulse(Curve& c, int p, std::span<const int16_t> samples) {
    const int tp = c.GetParam(slot::PulseTime);
    const int tw = c.GetParam(slot::WaitTime);
    const bool d = c.GetParam(slot::Sampling) == sampling::Double;
    const bool raw = c.GetParam(slot::RawDataFlag) != 0;
    const Curve& first = *curves_[0];
    const int range = first.GetParam(slot::CurrentRange);
    const int electrodeCode = first.GetParam(slot::Electrode);
    const int z = SubtractsZeroLevel(c.Params()) ? zeroLevel_ : 0;
    for (int16_t s : samples) {
        ++sampleIndex_;
        if (raw) {
            // Stored before any skipping, so the raw record keeps the waiting samples. The factor
            // 60 brings one sample to the scale of the zero level.
            c.AddRaw(static_cast<float>(CurrentFromRaw(60.0 * s - z, range, electrodeCode)));
            if (sampleIndex_ <= tw) continue;
            if (d && sampleIndex_ > tp + tw && sampleIndex_ <= tp + 2 * tw) continue;
        }
        if (d && firstCount_ < tp) {
            Add(c.AccumFirst(p), s);
            ++firstCount_;
        } else {
            // Only this window is counted, because CompletePoint divides the difference of both
            // sums by the length of one.
            Add(c.AccumSecond(p), s);
            ++mainCount_;
            Add(c.AccumCount(p), 1);
        }
    }
}

// Six phases of tp samples, 6 down to 1, are added and subtracted in turn, and later samples add
// nothing. With tp = 10 and samples of 300 and 90, the sum is 3 * 10 * 100 - 3 * 10 * 30 = 2100.
// Counting phase 6 alone gives 10, so the mean is 210, the difference of the two levels.
void MeasurementRun::AccumulateSquareWave(Curve& c, int p, std::span<const int16_t> samples) {
    const int tp = c.GetParam(slot::PulseTime);
    const bool d = c.GetParam(slot::Sampling) == sampling::Double;
    for (int16_t s : samples) {
        if (d && firstCount_ < tp) {
            Add(c.AccumFirst(p), s);
            ++firstCount_;
            continue;
        }
        const int third = s / 3;
        if (phase_ == 6 || phase_ == 4 || phase_ == 2) {
            Add(c.AccumSecond(p), third);
        } else if (phase_ == 5 || phase_ == 3 || phase_ == 1) {
            Add(c.AccumSecond(p), -third);
        }
        if (phase_ == 6) Add(c.AccumCount(p), 1);
        if (++mainCount_ == tp) {
            --phase_;
            mainCount_ = 0;
        }
    }
}

void MeasurementRun::HandleLinearSamples(const protocol::Frame& f) {
    for (int i = 0; i < f.recordCount; ++i) {
        const protocol::LinearRecord& r = f.records[static_cast<size_t>(i)];
        if (!ValidPoint(r.curve, r.point)) continue;
        Curve& c = *curves_[r.curve];
        int32_t& count = c.AccumCount(r.point);
        // The count is in ms and serves as the divisor. An accumulating frame adds one point time
        // per record; otherwise it is set once, so a repeated record leaves it unchanged.
        if (f.accumulate != 0) {
            Add(count, pointTime_);
        } else if (count == 0) {
            count = pointTime_;
        }
        // A multicyclic sweep keeps the latest value of a point, other sweeps the sum.
        if (c.GetParam(slot::SweepMode) == sweep::Multicyclic) {
            c.AccumFirst(r.point) = r.value;
        } else {
            Add(c.AccumFirst(r.point), r.value);
        }
        CompletePoint(r.curve, r.point, f.end);
    }
}

double MeasurementRun::PulseCurrent(const Curve& c, int64_t v) const {
    const Curve& first = *curves_[0];
    const int64_t z = SubtractsZeroLevel(c.Params()) ? zeroLevel_ : 0;
    return CurrentFromRaw(static_cast<double>(v - z), first.GetParam(slot::CurrentRange),
                          first.GetParam(slot::Electrode));
}

void MeasurementRun::CompletePoint(int k, int p, bool endInFrame) {
    if (!ValidPoint(k, p)) return;
    Curve& c = *curves_[k];
    const int32_t count = c.AccumCount(p);
    // No samples yet: leaving here avoids a division by zero and keeps the first-data notice
    // armed.
    if (count == 0) return;
    const Curve& first = *curves_[0];
    // Curves of a linear measurement have no second accumulator; that, not a slot value, decides
    // how a point is converted.
    const bool linear = !c.HasAccumSecond();
    if (firstDataPending_ && !endInFrame) {
        firstDataPending_ = false;
        SetStatus("");
        if (observer_) observer_->OnFirstData();
        if (first.GetParam(slot::Technique) == technique::LinearSweep &&
            first.GetParam(slot::StartPotentialOption) == 1 && holdPoints_ > 0) {
            holdFillPending_ = true;
        }
    }
    const int range = first.GetParam(slot::CurrentRange);
    const int electrodeCode = first.GetParam(slot::Electrode);
    double current = 0.0;
    if (linear) {
        // Widened to 64 bits before the multiplication, which could overflow 32. A sum of 3000
        // over 20 ms gives 3000 * 60 / 20 = 9000.
        const int64_t v = static_cast<int64_t>(c.AccumFirst(p)) * 60 / count;
        current = CurrentFromRaw(static_cast<double>(v - zeroLevel_), range, electrodeCode);
        // Done once, at the first completed point: its current is also given to the points held at
        // Es. With 200 points and 120 swept, these are points 0 to 79.
        if (holdFillPending_) {
            holdFillPending_ = false;
            const int holdEnd = std::min(c.GetParam(slot::PointCount) - holdPoints_, c.Capacity());
            for (int j = 0; j < holdEnd; ++j) c.AddCurrent(current, j);
        }
    } else {
        // Sums of 5000 and 2000 over 20 samples give 3000 * 60 / 20 = 9000; the integer division
        // drops any fraction.
        const int64_t diff = static_cast<int64_t>(c.AccumSecond(p)) - c.AccumFirst(p);
        current = PulseCurrent(c, diff * 60 / count);
    }
    c.AddCurrent(current, p);
    // While a redraw is pending, further points are stored but not announced, so k and p name only
    // the first of possibly several new points.
    if (!redrawPending_) {
        redrawPending_ = true;
        if (observer_) observer_->OnPointReady(k, p);
    }
}

}  // namespace quorvel
