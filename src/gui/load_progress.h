// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>

#include "files/curve_file_loader.h"

namespace quorvel {

// Keeps the window alive while a large curve file loads on the user-interface thread: events
// other than the operator's input are handled between records at least every 50 ms, and a
// progress bar appears once the load has taken longer than a moment. Input waits, so no
// command can reach the document while it is still filling its store.
class LoadProgressShow {
  public:
    explicit LoadProgressShow(QWidget* parent);
    ~LoadProgressShow();
    LoadProgressShow(const LoadProgressShow&) = delete;
    LoadProgressShow& operator=(const LoadProgressShow&) = delete;

    // The callback for the document's load; valid while this object lives.
    LoadProgress Callback();

  private:
    void Update(int done, int total);

    QWidget* parent_;
    QElapsedTimer clock_;
    qint64 lastEvents_ = 0;
    QPointer<QProgressDialog> dialog_;
};

// Lets the events other than the operator's input through at least every 50 ms while a long
// piece of work runs on the user-interface thread; Tick() between its steps is cheap.
class EventPump {
  public:
    EventPump() { clock_.start(); }
    void Tick();

  private:
    QElapsedTimer clock_;
    qint64 lastEvents_ = 0;
};

}  // namespace quorvel
