// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include "processing/statistics.h"

class QLineEdit;

namespace quorvel {

// "Analiza statystyczna piku/fali": the four read-only fields the document filled from the
// heights of every curve between the two markers.
class PeakStatisticsDialog : public QDialog {
    Q_OBJECT
  public:
    PeakStatisticsDialog(const StatisticsFields& fields, QWidget* parent = nullptr);
    // 0 mean, 1 standard deviation, 2 coefficient of variation, 3 number of results.
    QLineEdit* Field(int index) const;

  private:
    QLineEdit* fields_[4];
};

}  // namespace quorvel
