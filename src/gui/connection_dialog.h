// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include "transport/analyzer_settings.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace quorvel {

// "Połączenie z analizatorem...": the analyzer's address and port, a connection test, and
// whether the address becomes the program's setting.
class ConnectionDialog : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kTestTimeoutMs = 3000;

    // remember: the initial state of "store as the setting" (off while the address was given
    // for this run only, e.g. by the simulator).
    ConnectionDialog(const AnalyzerAddress& address, bool remember, QWidget* parent = nullptr);

    AnalyzerAddress Address() const;
    bool Remember() const;
    // Tries to connect to the address in the fields; the outcome is shown in the dialog.
    bool TestConnection();
    QString TestResult() const;

    void accept() override;

  private:
    QLineEdit* host_;
    QSpinBox* port_;
    QCheckBox* remember_;
    QLabel* result_;
};

}  // namespace quorvel
