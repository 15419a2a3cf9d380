// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/qt_scheduler.h"

#include <QTimer>

#include <algorithm>

namespace quorvel {

// Runs delayed and repeating tasks as QTimers, so they fire from the Qt event loop. After and
// Every both go through Add, which files the timer in timers_ under a fresh id, and Cancel finds
// it by that id. An entry leaves the map when a one-shot fires or a task is cancelled, so the map
// holds the tasks still pending.
QtScheduler::~QtScheduler() {
    for (auto& [id, timer] : timers_) delete timer;
}

Scheduler::TaskId QtScheduler::Add(int ms, bool repeat, std::function<void()> task) {
    const TaskId id = nextId_++;
    auto* timer = new QTimer(this);
    timer->setSingleShot(!repeat);
    timer->setTimerType(Qt::PreciseTimer);
    timers_[id] = timer;
    connect(timer, &QTimer::timeout, this, [this, id, repeat, task = std::move(task)] {
        if (!repeat) {
            // Forget the timer before the task runs, so the task may schedule or cancel freely.
            auto it = timers_.find(id);
            if (it == timers_.end()) return;
            it->second->deleteLater();
            timers_.erase(it);
            task();
            return;
        }
        task();
    });
    // A repeating timer gets at least 1 ms, since a zero interval would fire on every pass of the
    // event loop.
    timer->start(repeat ? std::max(1, ms) : std::max(0, ms));
    return id;
}

Scheduler::TaskId QtScheduler::After(int ms, std::function<void()> task) {
    return Add(ms, false, std::move(task));
}

Scheduler::TaskId QtScheduler::Every(int ms, std::function<void()> task) {
    return Add(ms, true, std::move(task));
}

void QtScheduler::Cancel(TaskId id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second->stop();
    // A repeating task may cancel itself from inside its own timeout, so the timer has to outlive
    // this call.
    it->second->deleteLater();
    timers_.erase(it);
}

}  // namespace quorvel
