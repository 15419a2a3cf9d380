// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The "Interpretacja" commands that open a dialog or take the mouse over the graph: each makes
// the command's entry check through the document (which shows its message) and then shows the
// dialog or enters the marker mode.

class QWidget;

namespace quorvel {

class CQuorvelDoc;
class MarkerModes;

// "Ustawienia": dialog "USTAWIENIA" with the document's interpretation settings.
void EditInterpretationSettings(QWidget* parent, CQuorvelDoc& doc);
// "Usuwanie zaburzeń impulsowych": the dialog, then the removal on the active curve(s).
void RemoveSpikesCommand(QWidget* parent, CQuorvelDoc& doc);

// "Generacja tła", "Przesuwanie", "Współrzędne względne", "Analiza statystyczna piku/fali".
void StartBackgroundGeneration(CQuorvelDoc& doc, MarkerModes& modes);
void StartShift(CQuorvelDoc& doc, MarkerModes& modes);
void StartRelativeHeight(CQuorvelDoc& doc, MarkerModes& modes);
void StartPeakStatistics(CQuorvelDoc& doc, MarkerModes& modes);

// The peak/wave statistics task is complete: its dialog with the fields the document filled.
void ShowPeakStatistics(QWidget* parent, const MarkerModes& modes);

}  // namespace quorvel
