// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The commands of the "Kalibracja" menu and the dialogs that follow the two-marker tasks of the
// calibration. Each copies values in from the document, shows its dialog modally over parent and
// hands what the operator confirmed back; messages go through the document's Operator.

#include <vector>

class QWidget;

namespace quorvel {

class CQuorvelDoc;
class MarkerModes;
struct CalibrationDataRow;

// "Ustawienia": "Kalibracja - ustawienia".
void EditCalibrationSettings(QWidget* parent, CQuorvelDoc& doc);
// "Dane do kalibracji": after the checks, two markers on the active curve.
void StartCalibrationData(CQuorvelDoc& doc, MarkerModes& markers);
// The markers are set: "Dane do kalibracji" with the rows, and after "Kalibracja" the results
// window when the line has at least two points.
void EnterCalibrationData(QWidget* parent, CQuorvelDoc& doc,
                          const std::vector<CalibrationDataRow>& rows);
// "Wynik oznaczenia".
void ShowDetermination(CQuorvelDoc& doc);
// "Granica oznaczalnosci": the blank dialog, then the limit.
void ComputeQuantificationLimit(QWidget* parent, CQuorvelDoc& doc);
// "Pokaż kalibrację": the results window when the line has at least three points.
void ShowCalibration(QWidget* parent, CQuorvelDoc& doc);
// "Analiza statystyczna wyników": after the checks, two markers on the active curve.
void StartResultsStatistics(CQuorvelDoc& doc, MarkerModes& markers);

// A two-marker task ended: the calibration's tasks open their dialog with the result kept in
// markers. False for the tasks of other commands.
bool ShowCalibrationTaskResult(QWidget* parent, CQuorvelDoc& doc, const MarkerModes& markers,
                               int task);

}  // namespace quorvel
