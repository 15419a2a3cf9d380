// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/load_progress.h"

#include <QCoreApplication>

namespace quorvel {

namespace {

constexpr qint64 kEventsEveryMs = 50;
constexpr qint64 kShowAfterMs = 300;
constexpr const char* kLoadingText = "Wczytywanie krzywych z pliku...";

}  // namespace

LoadProgressShow::LoadProgressShow(QWidget* parent) : parent_(parent) {
    clock_.start();
}

LoadProgressShow::~LoadProgressShow() {
    delete dialog_;
}

LoadProgress LoadProgressShow::Callback() {
    return [this](int done, int total) { Update(done, total); };
}

void LoadProgressShow::Update(int done, int total) {
    const qint64 now = clock_.elapsed();
    if (now - lastEvents_ < kEventsEveryMs && done < total) return;
    lastEvents_ = now;
    if (dialog_ == nullptr && now >= kShowAfterMs && done < total) {
        dialog_ =
            new QProgressDialog(QString::fromUtf8(kLoadingText), QString(), 0, total, parent_);
        dialog_->setWindowModality(Qt::WindowModal);
        dialog_->setMinimumDuration(0);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
    }
    if (dialog_ != nullptr) {
        dialog_->setMaximum(total);
        dialog_->setValue(done);
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void EventPump::Tick() {
    const qint64 now = clock_.elapsed();
    if (now - lastEvents_ < kEventsEveryMs) return;
    lastEvents_ = now;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace quorvel
