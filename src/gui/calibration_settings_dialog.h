// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QButtonGroup;
class QLineEdit;

namespace quorvel {

// "Kalibracja - ustawienia": the comment, the method of determination and the curve shape.
class CalibrationSettingsDialog : public QDialog {
    Q_OBJECT
  public:
    CalibrationSettingsDialog(const QString& comment, int method, int curveShape,
                              QWidget* parent = nullptr);

    QString Comment() const;
    int Method() const;
    int CurveShape() const;

  private:
    QLineEdit* comment_;
    QButtonGroup* method_;
    QButtonGroup* shape_;
};

}  // namespace quorvel
