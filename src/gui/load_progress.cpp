// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/load_progress.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <exception>
#include <thread>

#include "document/cquorvel_doc.h"

namespace quorvel {

namespace {

// The longest stretch of work without events is this plus the longest single step between two
// ticks (about 25 ms for ten thousand curves: scaling to them, or a layer of their drawing).
constexpr qint64 kEventsEveryMs = 20;
// The worker only stores its counters and this timer reads them, so the bar shows the latest pair
// at each tick and reports made between two ticks are skipped.
constexpr int kProgressEveryMs = 50;
constexpr qint64 kShowAfterMs = 300;
constexpr const char* kLoadingText = "Wczytywanie krzywych z pliku...";

}  // namespace

LoadProgressShow::LoadProgressShow(QWidget* parent) : parent_(parent) {
    clock_.start();
}

LoadProgressShow::~LoadProgressShow() {
    delete dialog_;
}

// Runs on the user-interface thread from the ticker of RunAside. now counts from the construction
// of this object: a tick at 250 ms creates nothing, the first one at 300 ms or later does, unless
// done has already reached total.
void LoadProgressShow::ShowProgress(qint64 now, int done, int total) {
    if (dialog_ == nullptr && now >= kShowAfterMs && done < total) {
        dialog_ =
            new QProgressDialog(QString::fromUtf8(kLoadingText), QString(), 0, total, parent_);
        dialog_->setWindowModality(Qt::WindowModal);
        dialog_->setMinimumDuration(0);
        // Reaching the maximum must neither hide nor reset the bar, since the work may still go
        // on; the destructor takes it away.
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
    }
    if (dialog_ != nullptr) {
        dialog_->setMaximum(total);
        dialog_->setValue(done);
    }
}

void LoadProgressShow::RunAside(const std::function<void(const LoadProgress&)>& work) {
    std::atomic<int> done{0};
    // Starts at 1 so that done < total holds before the first report, and the bar can appear even
    // if work has reported nothing yet.
    std::atomic<int> total{1};
    std::exception_ptr failure;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            work([&](int d, int t) {
                total.store(t, std::memory_order_relaxed);
                done.store(d, std::memory_order_relaxed);
            });
        } catch (...) {
            // An exception that left the thread function would end the program. It is kept here
            // and read only after join, which also makes the worker's writes visible to this
            // thread.
            failure = std::current_exception();
        }
        // Posted, so it ends the loop even when the work ends before the loop has started.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    QTimer ticker;
    ticker.setInterval(kProgressEveryMs);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ShowProgress(clock_.elapsed(), done.load(std::memory_order_relaxed),
                     total.load(std::memory_order_relaxed));
    });
    ticker.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (failure) std::rethrow_exception(failure);
}

bool LoadCurveFileAside(QWidget* parent, CQuorvelDoc& doc, const std::string& path, int selection,
                        CurveFileKind kind) {
    LoadProgressShow progress(parent);
    CurveFileContents contents;
    // Only contents is filled on the worker. The document takes it over on the calling thread
    // after RunAside has returned, and an exception from the reading skips that step.
    progress.RunAside([&](const LoadProgress& report) {
        contents = FilesArea::ReadCurveFile(path, selection, kind, report);
    });
    return doc.Files().TakeCurveFile(std::move(contents));
}

bool LoadAllFromFileAside(QWidget* parent, CQuorvelDoc& doc, const std::string& path) {
    const CurveFileKind kind = CurveFileKindOf(path);
    if (kind == CurveFileKind::Other) return false;
    return LoadCurveFileAside(parent, doc, path, 0, kind);
}

void EventPump::Tick() {
    const qint64 now = clock_.elapsed();
    if (now - lastEvents_ < kEventsEveryMs) return;
    // Set before the events run, so their own duration counts towards the next interval. With 100
    // stored here, a Tick at 115 returns at once and one at 121 lets events through.
    lastEvents_ = now;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace quorvel
