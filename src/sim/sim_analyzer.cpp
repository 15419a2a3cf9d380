// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/sim_analyzer.h"

#include <algorithm>
#include <cmath>

#include "core/curve_params.h"
#include "sim/drop_growth.h"

namespace quorvel::sim {

using protocol::FrameBytes;

// Plays the analyzer on a simulated clock: commands enter through OnCommand and frames leave
// through Advance. A pulse or linear command becomes a RunScript, for which Begin makes one
// channel per measured electrode; RunMeasurement then plays the script's actions millisecond by
// millisecond. A channel joins a cell model and its disturbance with the counts of the current
// point, a list for pulse runs and a sum for linear ones. Finish sends the closing frame and drops
// the script. Stop only sets a flag, which the next Advance acts on.
struct SimAnalyzer::Channel {
    Channel(const CellConfig& cell, ElectrodeKind kind, double scale, uint64_t seed)
        : model(cell, kind, scale), disturbance(cell, seed) {}
    CellModel model;
    Disturbance disturbance;
    std::vector<int16_t> samples;  // the sampled windows of the point being measured
    int64_t sum = 0;               // linear: counts of the point being measured
};

SimAnalyzer::SimAnalyzer(CellConfig cell, uint64_t seed)
    : cell_(std::move(cell)), seed_(seed), dropRandom_(seed ^ 0xD509u) {}

SimAnalyzer::~SimAnalyzer() = default;

void SimAnalyzer::OnCommand(const protocol::CommandBytes& bytes) {
    // The Read functions return an empty optional for bytes they reject; such a command is dropped
    // and the current measurement goes on.
    switch (protocol::CommandCode(bytes)) {
        case protocol::command::PulseParams:
            OnPulseCommand(bytes);
            return;
        case protocol::command::ProgramContinuation:
            OnProgramChunk(bytes);
            return;
        case protocol::command::LinearParams:
            if (const auto cmd = protocol::ReadLinearCommand(bytes)) StartLinear(*cmd);
            return;
        case protocol::command::Accessories:
            if (const auto cmd = protocol::ReadAccessoryCommand(bytes)) {
                accessories_ = *cmd;
                // A knock or a valve opening dislodges the drop of a mercury electrode.
                if (cmd->hammerTest || cmd->valveTest) {
                    for (auto& ch : channels_) ch->model.RenewDrop();
                }
            }
            return;
        case protocol::command::Stop:
            Stop();
            return;
        case protocol::command::DropTestStart:
            if (const auto cmd = protocol::ReadDropTestStart(bytes); cmd && !Measuring()) {
                dropTest_ = true;
                dropTestCmd_ = *cmd;
                dropTestElapsed_ = 0;
                dropPulses_ = 0;
                // Zero means no threshold drawn yet; RunDropTest draws one on its first run.
                dropThreshold_ = 0;
            }
            return;
        case protocol::command::DropTestEnd:
            dropTest_ = false;
            return;
        default:
            return;
    }
}

void SimAnalyzer::OnPulseCommand(const protocol::CommandBytes& bytes) {
    const auto cmd = protocol::ReadPulseCommand(bytes);
    if (!cmd) return;
    programNeeded_ = ProgramValuesNeeded(*cmd);
    std::vector<int16_t> program;
    if (programNeeded_ > 0) {
        // The command itself carries the first two values. A program of 5 therefore waits for
        // three more from commands 17, while one of 1 keeps E1 alone and starts at once.
        program = {static_cast<int16_t>(cmd->e1), static_cast<int16_t>(cmd->e2)};
        program.resize(std::min<size_t>(program.size(), programNeeded_));
    }
    if (programNeeded_ <= 2) {
        StartPulse(*cmd, std::move(program));
        return;
    }
    // The rest of the program follows in commands 17.
    script_.reset();
    // Until the program is complete there is no script, so Advance moves the clock without
    // sampling and RunToEnd returns instead of waiting.
    awaitingProgram_ = true;
    pendingPulse_ = *cmd;
    program_ = std::move(program);
}

void SimAnalyzer::OnProgramChunk(const protocol::CommandBytes& bytes) {
    const auto chunk = protocol::ReadProgramChunk(bytes);
    if (!chunk || !awaitingProgram_) return;
    program_.insert(program_.end(), chunk->values.begin(), chunk->values.end());
    // Either the last flag or a sufficient count starts the measurement, whichever comes first.
    if (chunk->last || static_cast<int>(program_.size()) >= programNeeded_) {
        StartPulse(pendingPulse_, std::move(program_));
    }
}

// Drops everything at once and, unlike Stop, sends no end frame. The models go together with the
// channels because they point into them. The measurement counter stays, so later runs still get
// new seeds.
void SimAnalyzer::Abort() {
    script_.reset();
    actions_.clear();
    actionProgress_ = 0;
    channels_.clear();
    models_.clear();
    records_.clear();
    awaitingProgram_ = false;
    stopRequested_ = false;
    dropTest_ = false;
}

void SimAnalyzer::StartPulse(const protocol::PulseCommand& cmd, std::vector<int16_t> program) {
    awaitingProgram_ = false;
    Begin(MakePulseScript(cmd, std::move(program), ZeroLevel()));
}

void SimAnalyzer::StartLinear(const protocol::LinearCommand& cmd) {
    // A sweep cancels a pulse command still waiting for its program; otherwise a late chunk could
    // replace the sweep.
    awaitingProgram_ = false;
    Begin(MakeLinearScript(cmd, ZeroLevel()));
}

void SimAnalyzer::Begin(std::unique_ptr<RunScript> script) {
    script_ = std::move(script);
    const RunFacts& facts = script_->Facts();
    const ElectrodeKind kind = KindForElectrodeCode(facts.electrodeCode);
    channels_.clear();
    for (int ch : facts.channels) {
        const double scale = facts.electrodeCode == electrode::MultiElectrode
                                 ? cell_.channelScale[static_cast<size_t>(ch)]
                                 : 1.0;
        // Each channel and each measurement gets its own seed, yet the same analyzer seed and the
        // same sequence of commands repeat the same disturbances. The counter rises after this
        // loop, so channels of one run differ by their index alone.
        const uint64_t seed = seed_ * 0x9E3779B97F4A7C15ull + measurements_ * 1000003ull + ch;
        channels_.push_back(std::make_unique<Channel>(cell_, kind, scale, seed));
    }
    models_.clear();
    // The pointers stay valid because channels_ holds its elements through unique_ptr. The order
    // matters: currents_[c] is later read as the current of channels_[c].
    for (auto& ch : channels_) models_.push_back(&ch->model);
    currents_.assign(models_.size(), 0.0);
    countsPerMicroamp_ = CountsPerMicroamp(facts.currentRange, facts.electrodeCode);
    ++measurements_;
    actions_.clear();
    actionProgress_ = 0;
    runTime_ = 0;
    lastPoint_ = lastCurve_ = 0;
    records_.clear();
    stopRequested_ = false;
}

void SimAnalyzer::Stop() {
    if (!Measuring()) return;
    // The frame with the end flag goes out with the next advance of the clock.
    stopRequested_ = true;
}

int64_t SimAnalyzer::Advance(int64_t ms, std::vector<FrameBytes>& out) {
    int64_t used = 0;
    if (stopRequested_) {
        actions_.clear();
        // The samples of an unfinished pulse point are thrown away. Linear records already queued
        // still go out, inside the end frame.
        for (auto& ch : channels_) ch->samples.clear();
        Finish(out);
    }
    if (script_) used = RunMeasurement(ms, out);
    // The drop test gets what the measurement leaves: of 100 ms with a measurement ending after
    // 30, it runs for 70. The clock moves by the full ms in any case, while the return value
    // counts the time used.
    if (dropTest_ && used < ms) used += RunDropTest(ms - used, out);
    clock_ += ms;
    return used;
}

int64_t SimAnalyzer::RunToEnd(std::vector<FrameBytes>& out, int64_t maxMs) {
    int64_t ran = 0;
    while (Busy() && ran < maxMs) {
        if (awaitingProgram_ && !script_ && !stopRequested_) break;  // waits for commands 17
        const int64_t used = Advance(std::min<int64_t>(60000, maxMs - ran), out);
        ran += used;
        // No time used means nothing can progress, and without this exit the loop would not end.
        if (used == 0) break;
    }
    return ran;
}

int64_t SimAnalyzer::RunMeasurement(int64_t budget, std::vector<FrameBytes>& out) {
    int64_t used = 0;
    while (script_) {
        if (actions_.empty()) {
            // Finish resets script_, so a script without further units ends the loop.
            if (!script_->Next(actions_)) {
                Finish(out);
                break;
            }
            continue;
        }
        Action& a = actions_.front();
        switch (a.kind) {
            case Action::Kind::Hold: {
                // Only a hold costs time, so the budget is checked here alone. Frames and other
                // actions due right after a hold still go out in the same call, even with the
                // budget spent.
                if (used >= budget) return used;
                const int n =
                    static_cast<int>(std::min<int64_t>(a.ms - actionProgress_, budget - used));
                for (int k = 0; k < n; ++k) {
                    // The middle of each millisecond: a 10 ms ramp from 0 to 10 mV steps through
                    // 0.5, 1.5 up to 9.5 mV. actionProgress_ survives between calls, so the
                    // potentials do not depend on how the time is divided into calls.
                    const double f = (actionProgress_ + k + 0.5) / a.ms;
                    SampleMillisecond(a.from + (a.to - a.from) * f, a.sampled);
                }
                actionProgress_ += n;
                used += n;
                if (actionProgress_ < a.ms) continue;
                actionProgress_ = 0;
                break;
            }
            case Action::Kind::Frame:
                out.push_back(a.frame);
                break;
            case Action::Kind::RenewDrop:
                for (auto& ch : channels_) ch->model.RenewDrop(a.valveMs);
                break;
            case Action::Kind::Stir:
                for (auto& ch : channels_) ch->model.Stir();
                break;
            case Action::Kind::PulsePoint:
                SendPulsePoint(a, out);
                break;
            case Action::Kind::LinearPoint:
                QueueRecord(a, out);
                break;
        }
        actions_.pop_front();
    }
    return used;
}

void SimAnalyzer::SampleMillisecond(double potential, bool sampled) {
    batch_.Step(models_, potential, currents_);
    for (size_t c = 0; c < channels_.size(); ++c) {
        Channel* ch = channels_[c].get();
        // Cell and disturbance advance in unsampled milliseconds too; the flag decides merely
        // whether the counts are kept.
        const double current = currents_[c] + ch->disturbance.Sample(runTime_);
        if (!sampled) continue;
        const int16_t counts = AdcCounts(current, countsPerMicroamp_, cell_.adcOffset);
        if (script_->Facts().linear) {
            ch->sum += counts;
        } else {
            ch->samples.push_back(counts);
        }
    }
    ++runTime_;
}

void SimAnalyzer::SendPulsePoint(const Action& a, std::vector<FrameBytes>& out) {
    for (size_t c = 0; c < channels_.size(); ++c) {
        std::vector<int16_t>& samples = channels_[c]->samples;
        const int curve = a.curve + static_cast<int>(c);
        // Samples are cut into frames of at most kMaxPulseSamples, all with the same point and
        // curve; with a limit of 10, 25 samples would go as 10, 10 and 5. Finish relies on the
        // indices remembered here.
        for (size_t i = 0; i < samples.size(); i += protocol::kMaxPulseSamples) {
            const size_t n = std::min<size_t>(protocol::kMaxPulseSamples, samples.size() - i);
            out.push_back(protocol::EncodePulseSamples(
                false, a.point, curve, std::span<const int16_t>(samples.data() + i, n)));
            lastPoint_ = a.point;
            lastCurve_ = curve;
        }
        samples.clear();
    }
}

void SimAnalyzer::QueueRecord(const Action& a, std::vector<FrameBytes>& out) {
    Channel& ch = *channels_.front();
    // The sum is kept in 64 bits and limited to the 32 bits of a record, so an overlong point
    // saturates instead of wrapping.
    const int64_t sum = std::clamp<int64_t>(ch.sum, INT32_MIN, INT32_MAX);
    ch.sum = 0;
    // Time of the oldest waiting record. With a point every 25 ms the third comes 50 ms after the
    // first and sends a frame of three.
    if (records_.empty()) recordsSince_ = runTime_;
    records_.push_back({a.curve, a.point, static_cast<int32_t>(sum)});
    // Six records fill a frame; slow sweeps do not wait for six points.
    if (static_cast<int>(records_.size()) == protocol::kMaxLinearRecords ||
        runTime_ - recordsSince_ >= 50) {
        FlushRecords(false, out);
    }
}

void SimAnalyzer::FlushRecords(bool end, std::vector<FrameBytes>& out) {
    // An end frame goes out even without records, since it carries the end flag.
    if (records_.empty() && !end) return;
    const int accumulate = script_ ? script_->Facts().accumulate : 0;
    out.push_back(protocol::EncodeLinearSamples(end, accumulate, records_));
    records_.clear();
}

void SimAnalyzer::Finish(std::vector<FrameBytes>& out) {
    if (script_ && script_->Facts().linear) {
        FlushRecords(true, out);
    } else {
        // The program completes a point when the indices change, and never converts the
        // samples of the end frame: an empty frame with other indices completes the last point.
        const int point = lastPoint_ == 0 && lastCurve_ == 0 ? 1 : 0;
        // After point 12 the end frame carries 0/0; if point 0 of curve 0 was the last one sent,
        // it carries point 1 instead.
        out.push_back(protocol::EncodePulseSamples(true, point, 0, {}));
    }
    // Reset after the closing frame, which still needs the script's facts. The channels stay until
    // the next Begin, so an accessory knock can still renew their drops.
    script_.reset();
    awaitingProgram_ = false;
    stopRequested_ = false;
    actions_.clear();
    actionProgress_ = 0;
}

int64_t SimAnalyzer::RunDropTest(int64_t budget, std::vector<FrameBytes>& out) {
    const int period = std::max(1, dropTestCmd_.valveTime + dropTestCmd_.pause);
    const auto newThreshold = [&] {
        return DropPulsesUntilFall(dropTestCmd_.valveTime, dropTestCmd_.pause, cell_.dropTestPulses,
                                   cell_.dropTestSpread, dropRandom_);
    };
    if (dropThreshold_ == 0) dropThreshold_ = newThreshold();
    for (int64_t t = 0; t < budget; ++t) {
        // One valve pulse per period: with 20 ms open and an 80 ms pause, a drop falling at the
        // 30th pulse is reported after 3 s. The counters are members, so the count carries on
        // across calls.
        if (++dropTestElapsed_ < period) continue;
        dropTestElapsed_ = 0;
        if (++dropPulses_ < dropThreshold_) continue;
        // The drop fell: report how many valve pulses it took.
        out.push_back(protocol::EncodePulseNumber(static_cast<uint16_t>(dropPulses_)));
        dropPulses_ = 0;
        dropThreshold_ = newThreshold();
    }
    // The test takes the whole budget, as it runs until a command or Abort ends it.
    return budget;
}

}  // namespace quorvel::sim
