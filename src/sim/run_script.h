// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The waveform of a measurement as the simulated analyzer executes it: a lazily generated list
// of actions (hold or ramp the potential for some milliseconds, sampled or not; send a frame;
// renew the drop; stir; hand the samples of a finished point to the frame writer).

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "analyzer/protocol.h"

namespace quorvel::sim {

struct Action {
    enum class Kind {
        Hold,         // ms milliseconds, potential ramping from `from` to `to` (mV)
        Frame,        // send `frame`
        RenewDrop,    // a new drop; valveMs forms a CGMDE drop
        Stir,         // bulk concentration everywhere
        PulsePoint,   // the samples of point `point` go out for curves curve + channel
        LinearPoint,  // the sum of the last hold becomes a record (curve, point)
    };
    Kind kind = Kind::Hold;
    int ms = 0;
    double from = 0.0;
    double to = 0.0;
    bool sampled = false;
    int point = 0;
    int curve = 0;
    double valveMs = 0.0;
    protocol::FrameBytes frame{};
};

// Facts of a measurement that the executor needs besides the actions.
struct RunFacts {
    bool linear = false;
    int electrodeCode = 1;
    int currentRange = 0;
    std::vector<int> channels;  // channel indices 0-7 measured at once (one for a single electrode)
    int accumulate = 0;         // F of the linear frames
    int startPotential = 0;     // value of the start-potential frame
};

// Produces the actions of one measurement unit by unit (a point, a second of a pause).
class RunScript {
  public:
    virtual ~RunScript() = default;
    // Appends the next unit; false when the measurement has no more.
    virtual bool Next(std::deque<Action>& out) = 0;
    const RunFacts& Facts() const { return facts_; }

  protected:
    RunFacts facts_;
};

// Pulse techniques from command 10 and the potential program (E1, E2 and the values of the
// commands 17; empty without a program).
std::unique_ptr<RunScript> MakePulseScript(const protocol::PulseCommand& cmd,
                                           std::vector<int16_t> program, int zeroLevel);
// Linear sweeps from command 11.
std::unique_ptr<RunScript> MakeLinearScript(const protocol::LinearCommand& cmd, int zeroLevel);

// Number of program values a pulse command needs before its measurement can start (0 without
// a potential program).
int ProgramValuesNeeded(const protocol::PulseCommand& cmd);

}  // namespace quorvel::sim
