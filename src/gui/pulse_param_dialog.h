// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include "analyzer/parameter_set.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvel {

class Operator;
class RangeElectrodeGroups;

// "Parametry pomiaru - techniki impulsowe" on the pulse set of settings. "OK" and "Pomiar"
// store the fields after the range check (the dialog stays open on a refused field); "Pomiar"
// closes with kMeasure so that the caller starts the measurement; "Anuluj" stores none of the
// fields. The pauses, CGMDE and advanced dialogs store into settings as they are confirmed.
class PulseParamDialog : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kMeasure = 2;

    PulseParamDialog(MeasurementSettings& settings, Operator& op, QWidget* parent = nullptr);

    void accept() override;
    void Measure();

  private:
    void BuildLayout();
    bool Store();
    void UpdateEnabling();
    void OnPotentialEdited();
    void OpenPauses();
    void OpenCgmde();
    void OpenAdvanced();

    MeasurementSettings& settings_;
    Operator& op_;
    bool epEqualsEk_ = false;

    QButtonGroup* technique_;
    QButtonGroup* sampling_;
    QButtonGroup* measurementMode_;
    QButtonGroup* cell_;
    QButtonGroup* sweepMode_;
    RangeElectrodeGroups* rangeElectrode_;
    QLineEdit* ep_;
    QLineEdit* ek_;
    QLineEdit* es_;
    QLineEdit* amplitude_;
    QLabel* amplitudeLabel_;
    QLineEdit* tp_;
    QLineEdit* tw_;
    QLineEdit* td_;
    QLineEdit* points_;
    QLineEdit* averaging_;
    QLineEdit* stirTime_;
    QLineEdit* pauseCount_;
    QPushButton* pausesButton_;
    QPushButton* cgmdeButton_;
    QLabel* seriesNotice_;
};

}  // namespace quorvel
