// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QButtonGroup;
class QGridLayout;

namespace quorvel {

class CQuorvelDoc;
struct CalibrationGraph;
class GraphControl;

// "Kalibracja ip = a + b*stężenie": both models of the last calculation, the standards with the
// intercept line, their residuals, and the "Przez 0" choice that "Zamknij" stores for the
// determination, the limit and the results statistics.
class CalibrationResultsDialog : public QDialog {
    Q_OBJECT
  public:
    explicit CalibrationResultsDialog(CQuorvelDoc& doc, QWidget* parent = nullptr);

    GraphControl& Graph() { return *graph_; }
    GraphControl& Residuals() { return *residuals_; }

  private:
    // The intercept model left, the caption and the line through zero right.
    QGridLayout* BuildResultLines();
    void BuildGraphs();
    void BuildResidualGraph(const CalibrationGraph& g);
    void OnClose();

    CQuorvelDoc& doc_;
    GraphControl* graph_;
    GraphControl* residuals_;
    QButtonGroup* throughZero_;
};

}  // namespace quorvel
