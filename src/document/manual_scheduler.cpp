// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/manual_scheduler.h"

#include <algorithm>

namespace quorvel {

// Keeps a clock of its own and a map keyed by due time and insertion number, so the first entry is
// the next to run. After and Every only insert; RunNext takes the first entry out, moves the clock
// to it and calls it. AdvanceBy and RunUntilIdle repeat RunNext up to a limit.
Scheduler::TaskId ManualScheduler::After(int ms, std::function<void()> task) {
    const TaskId id = nextId_++;
    tasks_.emplace(std::make_pair(now_ + std::max(0, ms), order_++), Task{id, 0, std::move(task)});
    return id;
}

Scheduler::TaskId ManualScheduler::Every(int ms, std::function<void()> task) {
    const TaskId id = nextId_++;
    // At least 1, because period 0 marks a one-shot and a repeating task that never moved on would
    // keep AdvanceBy from ending.
    const int period = std::max(1, ms);
    tasks_.emplace(std::make_pair(now_ + period, order_++), Task{id, period, std::move(task)});
    return id;
}

void ManualScheduler::Cancel(TaskId id) {
    for (auto it = tasks_.begin(); it != tasks_.end(); ++it) {
        if (it->second.id == id) {
            tasks_.erase(it);
            return;
        }
    }
}

size_t ManualScheduler::PendingOneShots() const {
    return static_cast<size_t>(std::count_if(tasks_.begin(), tasks_.end(),
                                             [](const auto& t) { return t.second.period == 0; }));
}

int64_t ManualScheduler::NextDue() const {
    return tasks_.empty() ? -1 : tasks_.begin()->first.first;
}

// Runs the earliest task when it is due by `until`; false when none is.
bool ManualScheduler::RunNext(int64_t until) {
    if (tasks_.empty() || tasks_.begin()->first.first > until) return false;
    auto node = tasks_.extract(tasks_.begin());
    now_ = std::max(now_, node.key().first);
    Task& task = node.mapped();
    if (task.period > 0) {
        // Put back before running, so the task may cancel itself.
        auto copy = task.run;
        tasks_.emplace(std::make_pair(now_ + task.period, order_++),
                       Task{task.id, task.period, task.run});
        copy();
    } else {
        task.run();
    }
    return true;
}

void ManualScheduler::AdvanceBy(int64_t ms) {
    const int64_t until = now_ + std::max<int64_t>(0, ms);
    while (RunNext(until)) {
    }
    now_ = until;
}

int64_t ManualScheduler::RunUntilIdle(int64_t maxMs) {
    const int64_t start = now_;
    // With a one-shot due at 50 and a task repeating every 20 from 0, this runs 20, 40, 50 and
    // gives 50. If the next task lies past the limit, the clock stays at the last one run.
    while (PendingOneShots() > 0 && now_ - start <= maxMs) {
        if (!RunNext(start + maxMs)) break;
    }
    return now_ - start;
}

}  // namespace quorvel
