// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "document/scheduler.h"

namespace quorvel {

// A scheduler without an event loop: tasks wait in a queue ordered by their due time on a
// clock of its own, and run only when the owner advances the clock. Tests use it to run waits
// of minutes in no time; a document without a platform scheduler queues its waits here.
class ManualScheduler : public Scheduler {
  public:
    TaskId After(int ms, std::function<void()> task) override;
    TaskId Every(int ms, std::function<void()> task) override;
    void Cancel(TaskId id) override;

    // Advances the clock by ms, running every task that falls due on the way, in due order
    // (tasks of equal due time in the order they were added). Tasks added meanwhile run too
    // when they fall due within the span.
    void AdvanceBy(int64_t ms);
    // Runs the due tasks one by one, advancing the clock to each, until no one-shot task is
    // left or maxMs have passed; repeating tasks run on the way but do not keep it going.
    // Gives the time advanced.
    int64_t RunUntilIdle(int64_t maxMs = int64_t{1} << 40);
    // Runs only the tasks due now (ms 0 tasks).
    void RunDue() { AdvanceBy(0); }

    int64_t Now() const { return now_; }
    size_t PendingCount() const { return tasks_.size(); }
    size_t PendingOneShots() const;
    // Due time of the earliest task, or -1 when none waits.
    int64_t NextDue() const;

  private:
    struct Task {
        TaskId id = kNoTask;
        int period = 0;  // 0: one-shot
        std::function<void()> run;
    };
    bool RunNext(int64_t until);

    int64_t now_ = 0;
    TaskId nextId_ = 1;
    uint64_t order_ = 0;
    // (due time, insertion order) -> task
    std::map<std::pair<int64_t, uint64_t>, Task> tasks_;
};

}  // namespace quorvel
