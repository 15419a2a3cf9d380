// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace quorvel {

namespace sim {
class SelfTest;
}

// "Test programu": runs the self-test against the built-in simulated analyzer while the window
// stays usable, and shows each compared quantity with its theory, result, deviation and verdict.
class SelfTestDialog : public QDialog {
    Q_OBJECT
  public:
    explicit SelfTestDialog(QWidget* parent = nullptr);
    ~SelfTestDialog() override;
    // Starts a run (the dialog starts one when it opens).
    void Run();

  private:
    void FillTable();
    void OnFinished(bool passed);

    sim::SelfTest* test_;
    QTableWidget* table_;
    QLabel* status_;
    QPushButton* run_;
};

// Opens the dialog modally over parent.
void ShowSelfTestDialog(QWidget* parent);

}  // namespace quorvel
