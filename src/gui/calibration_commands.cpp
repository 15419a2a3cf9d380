// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/calibration_commands.h"

#include "document/cquorvel_doc.h"
#include "document/marker_modes.h"
#include "gui/blank_dialog.h"
#include "gui/calibration_data_dialog.h"
#include "gui/calibration_results_dialog.h"
#include "gui/calibration_settings_dialog.h"
#include "gui/results_statistics_dialog.h"

namespace quorvel {

// Runs the calibration commands as free functions that keep no state of their own; values pass
// between the document, the dialogs and the markers. Two commands work in two steps:
// StartCalibrationData and StartResultsStatistics only set a two-marker mode with a task, and the
// dialog opens later, when ShowCalibrationTaskResult is called with that task. The other commands
// finish within their call, and cancelling an input dialog returns before anything is handed to
// the document.
void EditCalibrationSettings(QWidget* parent, CQuorvelDoc& doc) {
    const Calibration& cal = doc.Calibration().State();
    CalibrationSettingsDialog dialog(QString::fromStdString(cal.comment), cal.method,
                                     cal.curveShape, parent);
    if (dialog.exec() != QDialog::Accepted) return;
    doc.Calibration().SetCalibrationSettings(dialog.Comment().toStdString(), dialog.Method(),
                                             dialog.CurveShape());
}

void StartCalibrationData(CQuorvelDoc& doc, MarkerModes& markers) {
    if (doc.Calibration().CanEnterCalibrationData())
        markers.SetMode(marker::ModeTwoMarkers, marker::TaskCalibrationData);
}

void EnterCalibrationData(QWidget* parent, CQuorvelDoc& doc,
                          const std::vector<CalibrationDataRow>& rows) {
    CalibrationDataDialog dialog(doc, rows, parent);
    if (dialog.exec() != QDialog::Accepted) return;
    // Fewer than two points leave no line to show; nothing is said then.
    if (doc.Calibration().ApplyCalibrationData(dialog.Rows(), dialog.Unit()) < 2) return;
    // Opened directly, not through ShowCalibration, whose CanShowCalibration test is a separate
    // condition. Here two points are enough.
    CalibrationResultsDialog results(doc, parent);
    results.exec();
}

void ShowDetermination(CQuorvelDoc& doc) {
    doc.Calibration().Determine();
}

void ComputeQuantificationLimit(QWidget* parent, CQuorvelDoc& doc) {
    // The document supplies the starting text, so its formatting stays out of the dialog.
    BlankDialog dialog(doc.Op(), QString::fromStdString(doc.Calibration().BlankDialogText()),
                       parent);
    if (dialog.exec() != QDialog::Accepted) return;
    doc.Calibration().LimitFromBlank(dialog.Value());
}

void ShowCalibration(QWidget* parent, CQuorvelDoc& doc) {
    if (!doc.Calibration().CanShowCalibration()) return;
    CalibrationResultsDialog results(doc, parent);
    results.exec();
}

void StartResultsStatistics(CQuorvelDoc& doc, MarkerModes& markers) {
    if (doc.Calibration().CanStartResultsStatistics())
        markers.SetMode(marker::ModeTwoMarkers, marker::TaskRegression);
}

// The result tells whose task it was, not whether a dialog appeared: missing rows or a failed
// regression still give true. Only a task of another command gives false, so the caller can handle
// it elsewhere.
bool ShowCalibrationTaskResult(QWidget* parent, CQuorvelDoc& doc, const MarkerModes& markers,
                               int task) {
    if (task == marker::TaskCalibrationData) {
        // The rows are optional; without them the task ends with no dialog.
        if (markers.CalibrationRows())
            EnterCalibrationData(parent, doc, *markers.CalibrationRows());
        return true;
    }
    if (task == marker::TaskRegression) {
        // A failed calculation was already reported by the document; no dialog then.
        const auto& fields = markers.RegressionFields();
        if (fields && fields->status == CalibrationStatus::Ok) {
            ResultsStatisticsDialog dialog(*fields, parent);
            dialog.exec();
        }
        return true;
    }
    return false;
}

}  // namespace quorvel
