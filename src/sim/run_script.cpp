// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/run_script.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analyzer/parameter_set.h"
#include "core/curve_params.h"

namespace quorvel::sim {

namespace {

using protocol::PulseCommand;

// Turns a pulse or linear command into a queue of timed actions: holds, frames to send, drop
// renewals, stirring and point marks. Each script first drains its Prelude, then adds one
// measuring point per call of Next, with the opening actions of a pass placed before its first
// point. The pass, sweep and point counters live in the script between calls, so a long run is
// never queued as a whole. Next returns false once the passes are done or the command leaves
// nothing to measure.
Action Hold(int ms, double potential, bool sampled = false) {
    Action a;
    a.kind = Action::Kind::Hold;
    a.ms = ms;
    a.from = a.to = potential;
    a.sampled = sampled;
    return a;
}

Action Send(const protocol::FrameBytes& frame) {
    Action a;
    a.kind = Action::Kind::Frame;
    a.frame = frame;
    return a;
}

bool IsCgmde(int electrodeCode) {
    return electrodeCode == electrode::Cgmde || electrodeCode == electrode::CgmdeMicro;
}

// Slots come from the wire: durations are computed wide and held to what an int can count.
int ClampMs(int64_t ms) {
    return static_cast<int>(std::clamp<int64_t>(ms, 0, INT32_MAX));
}

// Time to form one CGMDE drop: the valve pulses and the pauses between them.
int CgmdeFormingMs(const CurveParams& p) {
    // A count below 1 still forms one drop. 20 pulses of 10 ms with pauses of 200 ms take 4200 ms.
    const int64_t pulses = std::max(1, p[slot::CgmdeImpulseCount]);
    return ClampMs(pulses * (int64_t{std::max(0, p[slot::CgmdeValveTime])} +
                             std::max(0, p[slot::CgmdePauseTime])));
}

// Total open time of the valve without the pauses, 200 ms for 20 pulses of 10 ms. Both factors are
// at least 1, so the result is never zero, although the forming time can be.
double CgmdeValveMs(const CurveParams& p) {
    return static_cast<double>(std::max(1, p[slot::CgmdeImpulseCount])) *
           std::max(1, p[slot::CgmdeValveTime]);
}

// The forming time is queued before the renewal, so the RenewDrop action comes when the pulses and
// pauses are over.
void RenewCgmde(const CurveParams& p, std::deque<Action>& out, double potential) {
    out.push_back(Hold(CgmdeFormingMs(p), potential));
    Action a;
    a.kind = Action::Kind::RenewDrop;
    a.valveMs = CgmdeValveMs(p);
    out.push_back(a);
}

// Before the first pass: the CGMDE drops dislodged, the stirring, and the pauses with their
// status frame every second.
class Prelude {
  public:
    Prelude(const CurveParams& p, int drops, double potential)
        : p_(p), drops_(std::max(0, drops)), potential_(potential) {}

    // One unit; false when the prelude is over.
    bool Next(std::deque<Action>& out) {
        // Loops until a stage has queued something, so an empty stage costs the caller no call.
        // Stages 0 and 1 raise stage_ before they work and so run once; stage 2 stays until its
        // pauses are used up.
        while (true) {
            switch (stage_) {
                case 0:
                    ++stage_;
                    if (IsCgmde(p_[slot::Electrode]) && drops_ > 0) {
                        for (int i = 0; i < drops_; ++i) RenewCgmde(p_, out, potential_);
                        return true;
                    }
                    break;
                case 1:
                    ++stage_;
                    if (p_[slot::StirTime] > 0) {
                        out.push_back(
                            Hold(ClampMs(int64_t{p_[slot::StirTime]} * 1000), potential_));
                        Action stir;
                        stir.kind = Action::Kind::Stir;
                        out.push_back(stir);
                        return true;
                    }
                    break;
                case 2:
                    // The clamp keeps pause_ inside the pause slots whatever count the command
                    // carries.
                    if (pause_ >= std::clamp(p_[slot::PauseCount], 0, slot::kPauseSlots)) {
                        ++stage_;
                        break;
                    }
                    // False means that this pause is over or has no length; the loop then tries
                    // the next one.
                    if (PauseSecond(out)) return true;
                    break;
                default:
                    return false;
            }
        }
    }

  private:
    // Queues one second of the current pause, its status frame first. When the pause has run out
    // it moves to the next one, resets the second counter and queues nothing.
    bool PauseSecond(std::deque<Action>& out) {
        const int minutes = std::clamp(p_[slot::PauseMinutes + pause_], 0, 1000000);
        const int seconds = std::clamp(p_[slot::PauseSeconds + pause_], 0, 59);
        // With the minutes held to 1000000 the total stays near 60 million seconds, well inside an
        // int.
        const int total = minutes * 60 + seconds;
        if (second_ >= total) {
            ++pause_;
            second_ = 0;
            return false;
        }
        const int e = p_[slot::PausePotential + pause_];
        const auto u16 = [](int v) { return static_cast<uint16_t>(std::clamp(v, 0, 65535)); };
        // The frame gives the elapsed time before the second it announces: 75 s into a pause of 90
        // s it carries 1, 15, 1, 30. Minutes above 65535 saturate in the frame, while the pause
        // itself keeps its full length.
        out.push_back(Send(protocol::EncodePauseStatus(e, u16(second_ / 60), u16(second_ % 60),
                                                       u16(total / 60), u16(total % 60))));
        // A pause is held at its own potential, not at potential_, which serves the drops and the
        // stirring.
        out.push_back(Hold(1000, e));
        ++second_;
        return true;
    }

    CurveParams p_;
    int drops_;
    double potential_;
    int stage_ = 0;
    int pause_ = 0;
    int second_ = 0;
};

// --- pulse techniques -------------------------------------------------------------------------

bool IsWindow(int code) {
    // These are the codes for which Body queues a hold of the pulse time with a sampled flag. The
    // two lists must agree, because SplitPhases marks only the codes named here.
    return code == 6 || code == 7 || code == 8 || code == 13 || code == 15;
}

class PulseScript : public RunScript {
  public:
    PulseScript(const PulseCommand& cmd, std::vector<int16_t> program, int zeroLevel)
        : cmd_(cmd),
          p_(cmd.params),
          program_(std::move(program)),
          zeroLevel_(zeroLevel),
          prelude_(cmd.params, cmd.drops, cmd.e1) {
        facts_.linear = false;
        facts_.electrodeCode = p_[slot::Electrode];
        facts_.currentRange = p_[slot::CurrentRange];
        if (facts_.electrodeCode == electrode::MultiElectrode) {
            // A mask without active channels leaves the list empty, and Next then ends the run
            // after the prelude.
            facts_.channels = ActiveChannels(p_[slot::ChannelMask]);
        } else {
            facts_.channels = {0};
        }
        technique_ = p_[slot::Technique];
        doubleSampling_ = p_[slot::Sampling] == sampling::Double;
        points_ = std::max(0, p_[slot::PointCount]);
        passes_ = std::max(1, p_[slot::Averaging]);
        sweeps_ = p_[slot::SweepMode] == sweep::Cyclic ? 2 : 1;
        // The sign of StepOrRate decides the direction; when it is zero, the order of the end
        // potentials does. Start 0, end -800 and a step of 5 with StepOrRate 0 give step_ = -5.
        const int direction = p_[slot::StepOrRate] != 0
                                  ? (p_[slot::StepOrRate] < 0 ? -1 : 1)
                                  : (p_[slot::EndPotential] < p_[slot::StartPotential] ? -1 : 1);
        // The step is any int32 from the wire; |INT32_MIN| is no int.
        step_ = direction * std::fabs(static_cast<double>(cmd.step));
        // An empty program falls back to the computed potentials, which also guarantees Potentials
        // a last entry to clamp to.
        usesProgram_ = p_[slot::ProgramFlag] == 1 && !program_.empty();
        SplitPhases();
    }

    bool Next(std::deque<Action>& out) override {
        if (prelude_.Next(out)) return true;
        if (pass_ >= passes_ || points_ == 0 || facts_.channels.empty()) return false;
        // The opening actions share a unit with the first point. The return sweep of a cyclic run
        // belongs to the same pass and does not trigger them again.
        if (sweep_ == 0 && point_ == 0) StartPass(out);
        Point(out);
        if (++point_ >= points_) {
            point_ = 0;
            if (++sweep_ >= sweeps_) {
                sweep_ = 0;
                ++pass_;
            }
        }
        return true;
    }

  private:
    // The codes before 0 run once per pass; those after it make one point.
    void SplitPhases() {
        // Negative entries of the phase table are dropped before the search for 0.
        std::vector<int> codes;
        for (int16_t c : cmd_.phases) {
            if (c >= 0) codes.push_back(c);
        }
        const auto zero = std::find(codes.begin(), codes.end(), 0);
        if (zero != codes.end()) {
            prefix_.assign(codes.begin(), zero);
            body_.assign(zero + 1, codes.end());
        } else {
            // Without a 0 the whole table makes the point and nothing is run per pass.
            body_ = codes;
        }
        // The point ends before the first 10 or 14. For example, 1, 0, 2, 6, 9, 2, 7, 10 gives the
        // prefix 1 and the body 2, 6, 9, 2, 7.
        const auto end =
            std::find_if(body_.begin(), body_.end(), [](int c) { return c == 10 || c == 14; });
        body_.erase(end, body_.end());
        hasPulseStep_ = std::find(body_.begin(), body_.end(), 9) != body_.end();
        int lastWindow = -1, firstWindow = -1;
        bool beforePulse = true;
        for (int i = 0; i < static_cast<int>(body_.size()); ++i) {
            if (body_[i] == 9) beforePulse = false;
            if (!IsWindow(body_[i])) continue;
            lastWindow = i;
            // Overwritten at each match, so it ends as the last window before the pulse step.
            // Without a code 9 it stays -1 and no second window is sampled.
            if (beforePulse && hasPulseStep_) firstWindow = i;
        }
        sampled_.assign(body_.size(), false);
        // In the body 2, 6, 9, 2, 7 the window 7 is sampled, and with double sampling the 6 as
        // well.
        if (lastWindow >= 0) sampled_[lastWindow] = true;
        if (doubleSampling_ && firstWindow >= 0 && firstWindow != lastWindow) {
            sampled_[firstWindow] = true;
        }
    }

    void StartPass(std::deque<Action>& out) {
        out.push_back(Send(protocol::EncodeZeroLevel(static_cast<uint16_t>(zeroLevel_))));
        const int kind = facts_.electrodeCode;
        // In mode 0 one CGMDE drop serves the whole run, so it is formed in the first pass only;
        // in the other modes Point renews it.
        if (pass_ == 0 && IsCgmde(kind) && p_[slot::CgmdeMode] == 0) RenewCgmde(p_, out, cmd_.e1);
        for (int code : prefix_) {
            // Code 1 is the only prefix code that queues anything, and only when the first delay
            // is positive.
            if (code == 1 && cmd_.firstDelay > 0) out.push_back(Hold(cmd_.firstDelay, cmd_.e1));
        }
    }

    // Potentials of the point at sweep position m.
    void Potentials(int m, double& base, double& pulse, double& reverse) const {
        if (usesProgram_) {
            const auto at = [&](int64_t i) {
                const auto last = static_cast<int64_t>(program_.size()) - 1;
                return static_cast<double>(
                    program_[static_cast<size_t>(std::clamp<int64_t>(i, 0, last))]);
            };
            // With double sampling the program holds pairs of base and pulse, so point 3 reads
            // entries 6 and 7. Otherwise both take the same entry. An index past the end repeats
            // the last value.
            base = at(doubleSampling_ ? 2 * int64_t{m} : m);
            pulse = at(doubleSampling_ ? 2 * int64_t{m} + 1 : m);
            reverse = pulse - 2.0 * p_[slot::PulseAmplitude];
            return;
        }
        // Take e1 = -200, e2 = -150, a step of -5 and m = 4. The shift is -20: the normal pulse
        // goes from -200 to -170, the differential pulse from -220 to -170.
        const double shift = static_cast<double>(m) * step_;
        switch (technique_) {
            case technique::NormalPulse:
                base = cmd_.e1;
                pulse = cmd_.e2 + shift;
                break;
            case technique::DifferentialPulse:
            case technique::SquareWave:
                base = cmd_.e1 + shift;
                pulse = cmd_.e2 + shift;
                break;
            default:
                base = pulse = cmd_.e1 + shift;
                break;
        }
        reverse = cmd_.e3 + shift;
    }

    // The codes of one point at the given potentials; returns the potential it ends at.
    double Body(std::deque<Action>& out, double base, double pulse, double reverse) const {
        const int tp = std::max(0, p_[slot::PulseTime]);
        const int tw = std::max(0, p_[slot::WaitTime]);
        const int tr = std::max(0, cmd_.restTime);
        // The potential carried from code to code; waits and windows hold whatever the last step
        // left here.
        double present = base;
        for (size_t i = 0; i < body_.size(); ++i) {
            const bool sampled = sampled_[i];
            switch (body_[i]) {
                case 2:
                    out.push_back(Hold(tw, present));
                    break;
                case 3:
                    // The rest is held at base without changing present, so a later wait returns
                    // to the earlier potential.
                    out.push_back(Hold(tr, base));
                    break;
                case 5:
                    // Takes no time. If a code 9 follows in the body, the pulse is left to it;
                    // without one this code applies the pulse itself.
                    present = hasPulseStep_ ? base : pulse;
                    break;
                case 6:
                    present = hasPulseStep_ ? base : pulse;
                    out.push_back(Hold(tp, present, sampled));
                    break;
                case 7:
                case 8:
                    out.push_back(Hold(tp, present, sampled));
                    break;
                case 9:
                    present = pulse;
                    break;
                case 13:
                    // Three square-wave periods: forward and reverse half-periods of tw + tp,
                    // the last tp of each sampled; the first one's wait came just before.
                    for (int h = 0; h < 6; ++h) {
                        const double e = h % 2 == 0 ? pulse : reverse;
                        // The first wait is left out here. With tw = 2 and tp = 3 this code queues
                        // 28 ms, and the 2 ms wait before it completes three periods of 10 ms.
                        if (h > 0) out.push_back(Hold(tw, e));
                        out.push_back(Hold(tp, e, sampled));
                    }
                    present = reverse;
                    break;
                case 15:
                    present = base;
                    out.push_back(Hold(tp, present, sampled));
                    break;
                default:
                    break;
            }
        }
        return present;
    }

    void Point(std::deque<Action>& out) {
        // The queue may already hold the opening of the pass, so the check for elapsed time below
        // starts at this point's own actions.
        const size_t first = out.size();
        const bool forward = sweep_ == 0;
        // The return sweep walks the same positions backwards: with 5 points 0 to 4, then 4 to 0,
        // so the turning position is measured twice.
        const int m = forward ? point_ : points_ - 1 - point_;
        double base = 0, pulse = 0, reverse = 0;
        Potentials(m, base, pulse, reverse);
        const int kind = facts_.electrodeCode;
        // This renewal queues no forming time, unlike the CGMDE one, which holds the base
        // potential while the drop forms.
        if (kind == electrode::Dme && p_[slot::MeasurementMode] == mode::Polarographic) {
            Action renew;
            renew.kind = Action::Kind::RenewDrop;
            out.push_back(renew);
        } else if (IsCgmde(kind) && p_[slot::CgmdeMode] != 0) {
            RenewCgmde(p_, out, base);
        }
        const double present = Body(out, base, pulse, reverse);
        // A point always takes time, so that no table of the wire can make the clock stand still.
        if (std::none_of(
                out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                [](const Action& x) { return x.kind == Action::Kind::Hold && x.ms > 0; })) {
            out.push_back(Hold(1, present));
        }
        Action done;
        done.kind = Action::Kind::PulsePoint;
        // The index counts along the sweep, so on the return sweep point 0 belongs to the last
        // position.
        done.point = point_;
        // Return curves are numbered after the channels of the forward sweep: with three channels
        // the return sweep carries 3.
        done.curve = forward ? 0 : static_cast<int>(facts_.channels.size());
        out.push_back(done);
    }

    PulseCommand cmd_;
    CurveParams p_;
    std::vector<int16_t> program_;
    int zeroLevel_;
    Prelude prelude_;
    std::vector<int> prefix_, body_;
    std::vector<bool> sampled_;
    bool hasPulseStep_ = false;
    int technique_ = 0;
    bool doubleSampling_ = false;
    bool usesProgram_ = false;
    int points_ = 0, passes_ = 1, sweeps_ = 1;
    double step_ = 0.0;
    int pass_ = 0, sweep_ = 0, point_ = 0;
};

// --- linear sweeps -----------------------------------------------------------------------------

class LinearScript : public RunScript {
  public:
    LinearScript(const protocol::LinearCommand& cmd, int zeroLevel)
        : p_(cmd.params),
          zeroLevel_(zeroLevel),
          prelude_(cmd.params, cmd.drops, cmd.params[slot::StartPotential]) {
        facts_.linear = true;
        facts_.electrodeCode = p_[slot::Electrode];
        facts_.currentRange = p_[slot::CurrentRange];
        facts_.channels = {0};
        if (facts_.electrodeCode == electrode::MultiElectrode) {
            const auto active = ActiveChannels(p_[slot::ChannelMask]);
            // A linear sweep measures one channel, the first active one; an empty mask leaves
            // channel 0.
            if (!active.empty()) facts_.channels = {active.front()};
        }
        const int rate = p_[slot::StepOrRate];
        step_ = ScanRateStep(rate);
        pointTime_ = ScanRatePointTime(rate);
        start_ = p_[slot::StartPotential];
        end_ = p_[slot::EndPotential];
        points_ = p_[slot::PointCount];
        // A missing point count is derived from the range: 0 to -1000 with a step of 5 gives 200
        // points. The test for a positive step prevents a division by zero.
        if (points_ <= 0 && step_ > 0) {
            points_ = static_cast<int>(std::min(std::fabs((end_ - start_) / step_), 65536.0));
        }
        direction_ = start_ < end_ ? 1.0 : -1.0;
        multicyclic_ = p_[slot::SweepMode] == sweep::Multicyclic;
        const int repeat = std::max(1, p_[slot::Averaging]);
        // A multicyclic run uses the averaging slot as its cycle count: 3 means one pass of 6
        // sweeps. In the other modes it repeats the pass, and accumulation is switched on above
        // one repeat.
        if (multicyclic_) {
            passes_ = 1;
            // Two sweeps per cycle; the cycle count is any int32 from the wire.
            sweeps_ = static_cast<int>(std::min<int64_t>(2 * int64_t{repeat}, INT32_MAX));
        } else {
            passes_ = repeat;
            sweeps_ = p_[slot::SweepMode] == sweep::Cyclic ? 2 : 1;
            facts_.accumulate = repeat > 1 ? 1 : 0;
        }
        holdStart_ = multicyclic_ && cmd.startPotentialFlag != 0;
        facts_.startPotential = p_[slot::PulseAmplitude];
    }

    bool Next(std::deque<Action>& out) override {
        if (prelude_.Next(out)) return true;
        // A rate without a point time, or a range without points, ends the run after the prelude.
        if (pointTime_ <= 0 || points_ <= 0 || pass_ >= passes_) return false;
        // StartPass may move point_ forward, so it has to run before Point reads it.
        if (sweep_ == 0 && point_ == 0 && !passStarted_) StartPass(out);
        passStarted_ = true;
        Point(out);
        if (++point_ >= points_) {
            point_ = 0;
            if (++sweep_ >= sweeps_) {
                sweep_ = 0;
                ++pass_;
                passStarted_ = false;
            }
        }
        return true;
    }

  private:
    void StartPass(std::deque<Action>& out) {
        const int kind = facts_.electrodeCode;
        if (pass_ == 0) {
            // Sent once per run, whereas a pulse script sends its zero level at the start of each
            // pass.
            out.push_back(Send(protocol::EncodeLinearZeroLevel(static_cast<uint16_t>(zeroLevel_))));
        }
        if (IsCgmde(kind)) RenewCgmde(p_, out, start_);
        if (pass_ == 0 && holdStart_) {
            // Hold the start potential Es for ts seconds, then sweep on from Es.
            const double es = p_[slot::PulseAmplitude];
            out.push_back(Send(protocol::EncodeStartPotential(p_[slot::PulseAmplitude])));
            // Here DelayTime counts seconds; in the ordinary start below the same slot counts
            // milliseconds.
            out.push_back(Hold(ClampMs(int64_t{p_[slot::DelayTime]} * 1000), es));
            const double low = std::min(start_, end_), high = std::max(start_, end_);
            if (es >= low && es <= high) {
                // Counts the steps left from Es to the end and skips the rest. From 0 to 1000 with
                // a step of 5 and 200 points, Es = 300 leaves 140 steps and starts at point 60,
                // whose centre is 300. An Es outside the range starts at point 0.
                const double hold = std::ceil(std::fabs(end_ - es) / step_);
                point_ = static_cast<int>(std::max(0.0, points_ - hold));
            }
            return;
        }
        out.push_back(Hold(std::max(0, p_[slot::DelayTime]), start_));
    }

    void Point(std::deque<Action>& out) {
        // Even sweeps go forward. Over 0 to 1000 with a step of 5 and 200 points the centres run
        // from 0 to 995, and the return sweep takes the same centres from 995 down to 0.
        const bool forward = sweep_ % 2 == 0;
        const double centre = forward ? start_ + direction_ * point_ * step_
                                      : end_ - direction_ * (point_ + 1) * step_;
        const double dir = forward ? direction_ : -direction_;
        Action a = Hold(pointTime_, centre, true);
        // The ramp reaches half a step to each side of the centre, so neighbouring points join
        // without a jump. At the turn the forward sweep ends at 997.5 and the return begins there.
        a.from = centre - dir * step_ / 2.0;
        a.to = centre + dir * step_ / 2.0;
        // A point of a single millisecond is held at its centre instead of ramped.
        if (pointTime_ == 1) a.from = a.to = centre;
        out.push_back(a);
        Action record;
        record.kind = Action::Kind::LinearPoint;
        record.point = point_;
        record.curve = sweep_;
        out.push_back(record);
    }

    CurveParams p_;
    int zeroLevel_;
    Prelude prelude_;
    double step_ = 0.0;
    int pointTime_ = 0;
    double start_ = 0.0, end_ = 0.0, direction_ = 1.0;
    int points_ = 0, passes_ = 1, sweeps_ = 1;
    bool multicyclic_ = false;
    bool holdStart_ = false;
    bool passStarted_ = false;
    int pass_ = 0, sweep_ = 0, point_ = 0;
};

}  // namespace

int ProgramValuesNeeded(const PulseCommand& cmd) {
    if (cmd.params[slot::ProgramFlag] != 1) return 0;
    // A negative point count needs no values. Double sampling needs two per point, 300 for 150
    // points, which matches the pairs that Potentials reads.
    const int64_t points = std::max(0, cmd.params[slot::PointCount]);
    const int64_t values = cmd.params[slot::Sampling] == sampling::Double ? 2 * points : points;
    return static_cast<int>(std::min<int64_t>(values, INT32_MAX));
}

std::unique_ptr<RunScript> MakePulseScript(const PulseCommand& cmd, std::vector<int16_t> program,
                                           int zeroLevel) {
    return std::make_unique<PulseScript>(cmd, std::move(program), zeroLevel);
}

std::unique_ptr<RunScript> MakeLinearScript(const protocol::LinearCommand& cmd, int zeroLevel) {
    return std::make_unique<LinearScript>(cmd, zeroLevel);
}

}  // namespace quorvel::sim
