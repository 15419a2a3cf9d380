// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>
#include <array>

class QLabel;
class QPlainTextEdit;

namespace quorvel {

class Curve;
class CurveStore;

// Texts of the parameter panel for one curve, field by field.
struct VideoParamTexts {
    struct Pause {
        QString number;
        QString potential;
        QString time;
    };
    QString fileName;
    QString curveName;
    QString date;
    QString time;
    QString comment;
    QString technique;
    QString sampling;
    QString range;
    QString averagingLabel;
    QString averagingValue;
    QString ep;
    QString ek;
    QString es;
    bool esShown = true;
    QString fourthLabel;
    QString fourthValue;
    bool fourthShown = false;
    QString time1Label = QStringLiteral("td");
    QString time1Value;
    QString time1Unit = QStringLiteral("ms");
    QString twValue;
    bool twShown = true;
    QString time3Label = QStringLiteral("td");
    QString time3Value;
    bool time3Shown = true;
    QString electrode;
    std::array<QString, 3> dropHeaders;
    std::array<QString, 3> dropValues;
    QString dropUnit;
    QString channels;
    QString pausesHeading;
    std::array<Pause, 7> pauses;
    QString bottomLine;
};

// The panel's texts for a curve; nullptr gives the empty panel.
VideoParamTexts ComposeVideoParam(const Curve* curve);

// The read-only panel left of the main form: the measurement parameters of the active curve,
// emptied when there is no single active curve.
class CQvVideoParam : public QWidget {
    Q_OBJECT
  public:
    explicit CQvVideoParam(QWidget* parent = nullptr);

    void Update(const CurveStore& store);
    const VideoParamTexts& Shown() const { return shown_; }

  private:
    void Show(const VideoParamTexts& texts);

    VideoParamTexts shown_;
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
