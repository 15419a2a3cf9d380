// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>
#include <array>

#include "core/parameter_texts.h"

class QLabel;
class QPlainTextEdit;

namespace quorvel {

class CurveStore;

// The read-only panel left of the main form: the measurement parameters of the active curve,
// emptied when there is no single active curve.
class CQvVideoParam : public QWidget {
    Q_OBJECT
  public:
    explicit CQvVideoParam(QWidget* parent = nullptr);

    void Update(const CurveStore& store);
    const ParameterPanelTexts& Shown() const { return shown_; }

  private:
    void Show(const ParameterPanelTexts& texts);

    ParameterPanelTexts shown_;
    QLabel* fileName_;
    QLabel* curveName_;
    QLabel* date_;
    QLabel* time_;
    QPlainTextEdit* comment_;
    QLabel* technique_;
    QLabel* sampling_;
    QLabel* range_;
    QLabel* averagingLabel_;
    QLabel* averagingValue_;
    // Rows 11-14: [row][0 label, 1 "=", 2 value, 3 unit] for potentials and times.
    std::array<std::array<QLabel*, 4>, 4> potentialRows_;
    std::array<std::array<QLabel*, 4>, 3> timeRows_;
    QLabel* electrode_;
    std::array<QLabel*, 3> dropHeaders_;
    std::array<QLabel*, 3> dropValues_;
    QLabel* dropUnit_;
    QLabel* channels_;
    QLabel* pausesHeading_;
    std::array<std::array<QLabel*, 3>, 7> pauses_;
    QLabel* bottomLine_;
};

}  // namespace quorvel
