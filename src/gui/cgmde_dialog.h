// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include "core/curve_params.h"

class QButtonGroup;
class QLineEdit;

namespace quorvel {

class Operator;

// "Parametry CGMDE": the valve pulses of a drop and the way drops are made (slots 41-44 of the
// calling dialog's set) and the drops dislodged before the measurement (a document value shared
// by both families).
class CgmdeDialog : public QDialog {
    Q_OBJECT
  public:
    CgmdeDialog(CurveParams& set, int& dropsBeforeMeasurement, int family, Operator& op,
                QWidget* parent = nullptr);

    void accept() override;

  private:
    CurveParams& set_;
    int& drops_;
    int family_;
    Operator& op_;
    QLineEdit* impulses_;
    QLineEdit* valveTime_;
    QLineEdit* pauseTime_;
    QLineEdit* dropsField_;
    QButtonGroup* mode_;
};

}  // namespace quorvel
