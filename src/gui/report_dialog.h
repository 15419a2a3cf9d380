// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <array>
#include <functional>

#include "reports/report.h"

class QLineEdit;
class QRadioButton;

namespace quorvel {

// "Raporty - ustawienia": the four texts of the standard report and the kind "&Drukuj" prints.
// "&OK" and "&Drukuj" close it with the values kept (Printing() tells them apart); "&Anuluj"
// discards them. "&Podgląd" shows the report of the chosen kind with the values as typed.
class QvPrintU : public QDialog {
    Q_OBJECT
  public:
    QvPrintU(const ReportSettings& settings, QWidget* parent = nullptr);

    ReportSettings Settings() const;
    bool Printing() const { return printing_; }
    // Runs for "&Podgląd" with the values as they stand in the dialog.
    void SetPreview(std::function<void(const ReportSettings&)> preview) {
        preview_ = std::move(preview);
    }

  private:
    std::array<QLineEdit*, 4> fields_{};
    std::array<QRadioButton*, 3> kinds_{};
    bool printing_ = false;
    std::function<void(const ReportSettings&)> preview_;
};

}  // namespace quorvel
