// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <array>

#include "core/curve_params.h"

class QLineEdit;

namespace quorvel {

class Operator;

// "Parametry przerw": potential and time of up to seven pauses of a parameter set. Only the rows
// of the set's pause count can be edited; the others show 0 and store 0.
class PausesDialog : public QDialog {
    Q_OBJECT
  public:
    // set is the calling dialog's parameter set; family chooses its field ranges. "OK" writes
    // the rows into set; "Anuluj" leaves it alone.
    PausesDialog(CurveParams& set, int family, Operator& op, QWidget* parent = nullptr);

    void accept() override;

  private:
    struct Row {
        QLineEdit* potential;
        QLineEdit* minutes;
        QLineEdit* seconds;
    };
    CurveParams& set_;
    int family_;
    Operator& op_;
    std::array<Row, slot::kPauseSlots> rows_{};
};

}  // namespace quorvel
