// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>

namespace quorvel {

// Timers for the document: every wait of the document (series countdowns, the pauses between
// the pieces of a potential program, the start of the next series step) goes through here, so
// nothing sleeps on the thread that runs the window. The desktop program and the CLI run the
// tasks from their event loop; tests run them in virtual time.
class Scheduler {
  public:
    using TaskId = uint64_t;
    static constexpr TaskId kNoTask = 0;

    virtual ~Scheduler() = default;
    // Calls task once, ms milliseconds from now (0: as soon as the current command returns).
    virtual TaskId After(int ms, std::function<void()> task) = 0;
    // Calls task every ms milliseconds (at least 1) until cancelled.
    virtual TaskId Every(int ms, std::function<void()> task) = 0;
    // A task that is cancelled, has run or never existed: nothing happens.
    virtual void Cancel(TaskId id) = 0;
};

}  // namespace quorvel
