// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/evaluation_commands.h"

#include <QColor>

#include "core/curve_params.h"
#include "document/cquorvel_doc.h"
#include "document/doc_evaluation.h"
#include "gui/evaluation_dialogs.h"
#include "gui/graph_control.h"
#include "gui/mes_form.h"

namespace quorvel {

namespace {
// Runs the automatic evaluation as a chain: the substance dialog, Evaluate, then the results
// window, with a break at the first step that is cancelled or fails. The dialogs and the graph
// share one DocEvaluation, which outlives each run. All base lines carry this one plot name, by
// which they are found again for removal.
constexpr const char* kBaseLinePlot = "evalBase";
}  // namespace

EvaluationCommands::EvaluationCommands(CQuorvelDoc& doc, MesForm& form, QWidget* parent)
    : QObject(parent),
      parent_(parent),
      form_(form),
      evaluation_(std::make_unique<DocEvaluation>(doc)) {}

EvaluationCommands::~EvaluationCommands() = default;

void EvaluationCommands::Run() {
    CQvSubstancje substances(*evaluation_, parent_);
    if (substances.exec() != QDialog::Accepted) return;
    if (!evaluation_->Evaluate()) return;
    ShowBaseLines(true);
    CQvOcenaWyniki results(*evaluation_, parent_);
    // exec returns only when the window is closed, so the lines stay in the graph exactly that
    // long.
    results.exec();
    ShowBaseLines(false);
}

// The base lines are drawn on the potential axis only: in the other axis modes a line between
// two potentials has no place.
void EvaluationCommands::ShowBaseLines(bool shown) {
    GraphControl& graph = form_.Graph();
    // One call does not clear several plots of the same name, so it is repeated until none is
    // found.
    while (graph.RemovePlot(kBaseLinePlot)) {
    }
    if (shown && evaluation_->Doc().Store().XAxisMode() == x_axis::Potential) {
        for (const EvaluationRow& row : evaluation_->Rows()) {
            const PeakEvaluation& r = row.result;
            if (!r.detected || !r.hasBaseLine) continue;
            GraphPlot* plot = graph.AddPlot();
            plot->SetName(kBaseLinePlot);
            plot->SetColor(QColor(0, 160, 0));
            const double x[] = {r.baseFromPotential, r.baseToPotential};
            const double y[] = {r.baseFromCurrent, r.baseToCurrent};
            plot->PlotXY(x, y);
        }
    }
    graph.Repaint();
}

}  // namespace quorvel
