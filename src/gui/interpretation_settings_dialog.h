// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <optional>

#include "processing/interpretation_settings.h"

class QButtonGroup;
class QLineEdit;
class QPushButton;

namespace quorvel {

class CQuorvelDoc;

// "USTAWIENIA" of "Interpretacja": the background model and the smoothing method with the
// parameters of every method. "&OK" and "Wygładzanie" check each field against its range, then
// hand the settings to the document, whose cross-field check may refuse them; a refused field
// or set keeps the dialog open with what the operator typed. "Wygładzanie" smooths at once.
class InterpretationSettingsDialog : public QDialog {
    Q_OBJECT
  public:
    InterpretationSettingsDialog(CQuorvelDoc& doc, QWidget* parent = nullptr);

    void accept() override;
    void Smooth();
    QPushButton* SmoothButton() const { return smoothButton_; }

  private:
    // The fields as typed, or nullopt after the range message of the first refused field.
    std::optional<InterpretationSettings> ReadFields();
    void Confirm(bool smoothNow);

    CQuorvelDoc& doc_;
    QButtonGroup* background_;
    QButtonGroup* method_;
    QButtonGroup* fftCutoff_;
    QButtonGroup* medianKind_;
    QButtonGroup* confidence_;
    QLineEdit* sgWindow_;
    QLineEdit* sgDegree_;
    QLineEdit* medianAperture_;
    QLineEdit* adaptiveWindow_;
    QLineEdit* adaptiveMaxDegree_;
    QPushButton* smoothButton_;
};

}  // namespace quorvel
