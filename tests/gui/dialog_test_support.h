// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Driving the dialogs in tests as the operator does: a step run on a modal dialog once it is
// shown, children by object name, and clicks where a button takes them.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMessageBox>
#include <QObject>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "core/curve.h"
#include "core/curve_params.h"

namespace quorvel::test {

// Runs step on the modal dialog of type T as soon as it is shown (the command under test is
// blocked in its exec()).
template <typename T>
inline void WhenModal(std::function<void(T*)> step) {
    auto* poll = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(poll, &QTimer::timeout, [poll, clock, step] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            delete clock;
            // A message box the step did not expect would block it: close it and say so.
            QTimer::singleShot(3000, [] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    qWarning("unexpected message: %s", qPrintable(box->text()));
                    box->reject();
                }
            });
            step(dialog);
            // A step that failed half-way must not leave the command waiting for a click.
            if (dialog->isVisible()) {
                qWarning("the dialog was left open");
                QTimer::singleShot(0, dialog, &QDialog::reject);
            }
        } else if (clock->elapsed() > 5000) {
            poll->stop();
            poll->deleteLater();
            delete clock;
            qWarning("the expected dialog did not appear");
        }
    });
    poll->start(10);
}

// The child of that object name, with a warning when there is none.
template <typename T>
inline T* Child(QObject* parent, const char* name) {
    T* child = parent->findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) qWarning("no child %s", name);
    return child;
}

// Clicks a check box or radio button on its indicator, which is where the button takes clicks
// however wide the layout makes it.
inline void Click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// A curve of n points from -100 mV in steps of 1 mV, 20 ms apart, its current 0.5 µA a step.
inline std::unique_ptr<Curve> MakeCurve(const std::string& name, int n) {
    auto curve = std::make_unique<Curve>(n + 10);
    curve->SetName(name);
    for (int i = 0; i < n; ++i) curve->AddPoint(i * 20.0, -100.0 + i, 0.5 * i);
    curve->SetParam(slot::PointCount, n);
    return curve;
}

// The texts of a list's rows, in order.
inline QStringList Rows(const QListWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
    return rows;
}

}  // namespace quorvel::test
