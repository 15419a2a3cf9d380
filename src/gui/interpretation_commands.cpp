// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/interpretation_commands.h"

#include "document/cquorvel_doc.h"
#include "document/marker_modes.h"
#include "gui/interpretation_settings_dialog.h"
#include "gui/peak_statistics_dialog.h"
#include "gui/spike_removal_dialog.h"

namespace quorvel {

// Starts the interpretation commands, each behind a check asked of the document's processing or
// calibration part. When the check fails, nothing opens and the marker mode stays as it was.
// Settings and spike removal run a modal dialog, while the graph commands only set a mode and a
// task in MarkerModes and return, leaving the work to follow from the markers. ShowPeakStatistics
// is the later half of StartPeakStatistics.
void EditInterpretationSettings(QWidget* parent, CQuorvelDoc& doc) {
    if (!doc.Processing().CanOpenInterpretationSettings()) return;
    InterpretationSettingsDialog dialog(doc, parent);
    dialog.exec();
    // Runs after OK, smoothing and cancel alike, since the result of exec() is not looked at.
    doc.RefreshViews();
}

void RemoveSpikesCommand(QWidget* parent, CQuorvelDoc& doc) {
    if (!doc.Processing().CanOpenSpikeRemoval()) return;
    SpikeRemovalDialog dialog(doc, parent);
    dialog.exec();
}

void StartBackgroundGeneration(CQuorvelDoc& doc, MarkerModes& modes) {
    if (doc.Processing().CanGenerateBackground())
        modes.SetMode(marker::ModeFourMarkers, marker::TaskBackground);
}

void StartShift(CQuorvelDoc& doc, MarkerModes& modes) {
    if (doc.Processing().CanShiftCurve()) modes.SetMode(marker::ModeShift, marker::TaskShift);
}

void StartRelativeHeight(CQuorvelDoc& doc, MarkerModes& modes) {
    if (doc.Processing().CanShowRelativeHeight())
        modes.SetMode(marker::ModeRelativeHeight, marker::TaskRelativeHeight);
}

void StartPeakStatistics(CQuorvelDoc& doc, MarkerModes& modes) {
    if (doc.Calibration().CanStartPeakStatistics())
        modes.SetMode(marker::ModeTwoMarkers, marker::TaskPeakAnalysis);
}

void ShowPeakStatistics(QWidget* parent, const MarkerModes& modes) {
    // The fields are dereferenced below, so without them no dialog is shown.
    if (!modes.PeakFields()) return;
    PeakStatisticsDialog dialog(*modes.PeakFields(), parent);
    dialog.exec();
}

}  // namespace quorvel
