// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLineEdit;

namespace quorvel {

class Operator;

// "Ślepa próba": the standard deviation of the blank in nA. "&OK" takes only a number ("," or
// "." as the decimal separator); anything else is refused with a message and the dialog stays.
class BlankDialog : public QDialog {
    Q_OBJECT
  public:
    BlankDialog(Operator& op, const QString& text, QWidget* parent = nullptr);
    // The confirmed deviation (nA); valid after the dialog was accepted.
    double Value() const { return value_; }

  private:
    void OnOk();

    Operator& op_;
    QLineEdit* field_;
    double value_ = 0.0;
};

}  // namespace quorvel
