// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLineEdit;

namespace quorvel {

struct ResultsStatistics;

// "Analiza statystyczna wyników": the four read-only fields of the determined concentrations.
class ResultsStatisticsDialog : public QDialog {
    Q_OBJECT
  public:
    explicit ResultsStatisticsDialog(const ResultsStatistics& fields, QWidget* parent = nullptr);
};

}  // namespace quorvel
