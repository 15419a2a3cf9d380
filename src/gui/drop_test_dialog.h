// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <optional>

#include "document/doc_accessories.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace quorvel {

class Operator;

// "Test kropli elektrody CGMDE": repeated drop tests and the statistics of their pulse
// numbers. The document runs the tests and keeps the results; the dialog shows them.
class DropTestDialog : public QDialog {
    Q_OBJECT
  public:
    DropTestDialog(DocAccessories& accessories, Operator& op, QWidget* parent = nullptr);

    // Esc and the window's close button: a running test is ended (the valve would go on
    // pulsing), nothing is stored.
    void reject() override;

  private:
    std::optional<DropTestValues> ReadFields();
    void ShowResults();
    void Init();
    void StartTest();
    void EndTest();
    void Close();

    DocAccessories& accessories_;
    Operator& op_;
    QLineEdit* valveTime_;
    QLineEdit* pause_;
    QCheckBox* potentialOn_;
    QLineEdit* potential_;
    QLabel* count_;
    QLabel* mean_;
    QLabel* deviation_;
    QLabel* pulses_;
};

}  // namespace quorvel
