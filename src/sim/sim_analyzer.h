// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The simulated analyzer as a state machine without any I/O: it takes the program's 320-byte
// commands, runs the measurement they describe on the cell model in steps of 1 ms of its own
// clock, and produces the 60-byte frames the real instrument would send, at the clock time it
// would send them. The TCP server and the tests drive it; pacing is theirs.

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "analyzer/protocol.h"
#include "sim/cell_batch.h"
#include "sim/cell_config.h"
#include "sim/cell_model.h"
#include "sim/disturbance.h"
#include "sim/run_script.h"

namespace quorvel::sim {

class SimAnalyzer {
  public:
    // seed makes the disturbances repeatable: the n-th measurement after construction always
    // sees the same noise.
    explicit SimAnalyzer(CellConfig cell, uint64_t seed = 1);
    ~SimAnalyzer();

    // One command of the program. Unknown codes and malformed commands are ignored.
    void OnCommand(const protocol::CommandBytes& bytes);
    // Ends whatever runs without sending anything (the program's connection is gone).
    void Abort();

    // Advances the clock by ms milliseconds and appends the frames produced in that time;
    // returns how much of it a measurement or drop test was running.
    int64_t Advance(int64_t ms, std::vector<protocol::FrameBytes>& out);
    // Advances until nothing runs any more (at most maxMs); returns the time it ran.
    int64_t RunToEnd(std::vector<protocol::FrameBytes>& out, int64_t maxMs = int64_t{1} << 40);

    bool Measuring() const { return script_ != nullptr || awaitingProgram_; }
    bool DropTestRunning() const { return dropTest_; }
    bool Busy() const { return Measuring() || dropTest_; }
    int64_t Clock() const { return clock_; }
    int MeasurementsStarted() const { return measurements_; }
    // The zero level the frames report: 60 times the ADC offset.
    int ZeroLevel() const { return 60 * cell_.adcOffset; }
    const protocol::AccessoryCommand& Accessories() const { return accessories_; }
    const CellConfig& Cell() const { return cell_; }

  private:
    struct Channel;

    void OnPulseCommand(const protocol::CommandBytes& bytes);
    void OnProgramChunk(const protocol::CommandBytes& bytes);
    void StartPulse(const protocol::PulseCommand& cmd, std::vector<int16_t> program);
    void StartLinear(const protocol::LinearCommand& cmd);
    void Begin(std::unique_ptr<RunScript> script);
    void Stop();
    void Finish(std::vector<protocol::FrameBytes>& out);
    int64_t RunMeasurement(int64_t budget, std::vector<protocol::FrameBytes>& out);
    int64_t RunDropTest(int64_t budget, std::vector<protocol::FrameBytes>& out);
    void SampleMillisecond(double potential, bool sampled);
    void SendPulsePoint(const Action& a, std::vector<protocol::FrameBytes>& out);
    void QueueRecord(const Action& a, std::vector<protocol::FrameBytes>& out);
    void FlushRecords(bool end, std::vector<protocol::FrameBytes>& out);

    CellConfig cell_;
    uint64_t seed_;
    int64_t clock_ = 0;
    int measurements_ = 0;

    std::unique_ptr<RunScript> script_;
    std::deque<Action> actions_;
    int actionProgress_ = 0;  // milliseconds of the front hold already run
    int64_t runTime_ = 0;     // ms since the measurement began
    std::vector<std::unique_ptr<Channel>> channels_;
    std::vector<CellModel*> models_;  // the channels' models, stepped together
    std::vector<double> currents_;    // the channels' currents of the millisecond, µA
    CellBatch batch_;
    double countsPerMicroamp_ = 0.0;
    int lastPoint_ = 0, lastCurve_ = 0;
    std::vector<protocol::LinearRecord> records_;
    int64_t recordsSince_ = 0;
    bool stopRequested_ = false;

    bool awaitingProgram_ = false;
    protocol::PulseCommand pendingPulse_{};
    std::vector<int16_t> program_;
    int programNeeded_ = 0;

    protocol::AccessoryCommand accessories_{};
    bool dropTest_ = false;
    protocol::DropTestCommand dropTestCmd_{};
    int64_t dropTestElapsed_ = 0;
    int dropPulses_ = 0;
    int dropThreshold_ = 0;
    SimRandom dropRandom_;
};

}  // namespace quorvel::sim
