// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <map>

#include "document/scheduler.h"

class QTimer;

namespace quorvel {

// The document's timers on the window's event loop: each task is a QTimer, so waits of any
// length leave the window working.
class QtScheduler : public QObject, public Scheduler {
  public:
    explicit QtScheduler(QObject* parent = nullptr) : QObject(parent) {}
    ~QtScheduler() override;

    TaskId After(int ms, std::function<void()> task) override;
    TaskId Every(int ms, std::function<void()> task) override;
    void Cancel(TaskId id) override;
    size_t PendingCount() const { return timers_.size(); }

  private:
    TaskId Add(int ms, bool repeat, std::function<void()> task);

    TaskId nextId_ = 1;
    std::map<TaskId, QTimer*> timers_;
};

}  // namespace quorvel
