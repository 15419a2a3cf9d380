// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>

#include <functional>
#include <string>

#include "files/curve_file_loader.h"

namespace quorvel {

class CQuorvelDoc;

// Keeps the window alive while a large curve file loads: the records are read on a thread of
// their own while the events other than the operator's input flow, and a progress bar appears
// once the load has taken longer than a moment. Input waits, so no command can reach the
// document before it has taken the curves in.
class LoadProgressShow {
  public:
    explicit LoadProgressShow(QWidget* parent);
    ~LoadProgressShow();
    LoadProgressShow(const LoadProgressShow&) = delete;
    LoadProgressShow& operator=(const LoadProgressShow&) = delete;

    // Runs work on a thread of its own and returns when it has ended; meanwhile the events
    // other than the operator's input flow and the progress bar follows what work reports
    // through its callback (which may be called on that thread). An exception of work is
    // thrown again here.
    void RunAside(const std::function<void(const LoadProgress&)>& work);

  private:
    void ShowProgress(qint64 now, int done, int total);

    QWidget* parent_;
    QElapsedTimer clock_;
    QPointer<QProgressDialog> dialog_;
};

// The document's LoadCurveFile and LoadAllFromFile with the records read on a thread of their
// own, so that the window keeps answering while a large file loads.
bool LoadCurveFileAside(QWidget* parent, CQuorvelDoc& doc, const std::string& path, int selection,
                        CurveFileKind kind);
bool LoadAllFromFileAside(QWidget* parent, CQuorvelDoc& doc, const std::string& path);

// Lets the events other than the operator's input through at least every 20 ms while a long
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
