// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "calibration/calibration.h"
#include "document/doc_area.h"
#include "document/processing_state.h"

namespace quorvel {

// Curve processing (doc_processing.cpp), reached by CQuorvelDoc::Processing().
class ProcessingArea : private DocArea {
  public:
    ProcessingArea(CQuorvelDoc& doc, const Calibration& calibration);
    const ProcessingState& State() const { return processing_; }

    // "Ustawienia" of "Interpretacja": true when dialog 137 may open, else shows
    // "Brak krzywej / krzywych aktywnych".
    bool CanOpenInterpretationSettings();
    // "&OK" (smoothNow false) or "Wygładzanie" (true) of "USTAWIENIA": false with
    // "Niepoprawne parametry" when the cross-field check fails (the dialog stays open);
    // otherwise stores the settings and, with smoothNow, smooths at once.
    bool ApplyInterpretationSettings(const InterpretationSettings& settings, bool smoothNow);
    // "Wygładzanie": the stored method on the active curve(s).
    void Smooth();
    // "Usuwanie zaburzeń impulsowych": true when dialog 145 may open (else the message).
    bool CanOpenSpikeRemoval();
    // "OK" of dialog 145: false with "Niepoprawne parametry" for a window outside 5..25;
    // otherwise stores the spike fields and removes spikes from the active curve(s).
    bool ApplySpikeRemoval(const InterpretationSettings& settings);
    // "Uśrednianie".
    void Average();
    // "Generacja tła": true when the four-marker mode may start (else "Brak krzywej aktywnej").
    bool CanGenerateBackground();
    // Fifth click of the four-marker mode: fits the background of the current curve. False with
    // "Niepoprawne dane" when the marked stretches cannot determine the model.
    bool GenerateBackgroundAt(int m1, int m2, int m3, int m4);
    // Sixth click: subtracts the generated model from the current curve and hides it.
    void SubtractGeneratedBackground();
    // The four-marker mode took markers back or ended: the generated background is hidden.
    void HideGeneratedBackground();
    // "Zapamiętywanie krzywej aktywnej jako tła", "Odejmowanie tła od aktywnych",
    // "Odejmowanie tła od nieaktywnych".
    void RememberActiveAsBackground();
    void SubtractBackgroundFromActive();
    void SubtractBackgroundFromInactive();
    // "Szukanie pików": fills Processing().peaks, sets the peak-marks flag and asks the view to
    // show the marks.
    void SearchPeaks();
    // The main form hides the marks on its next refresh.
    void ClearPeakMarks();
    // Peak or wave height (µA) by the calibration's curve shape.
    double CurveHeight(const Curve& curve, int from, int to) const;

    // --- marker tasks on the active curve (doc_marker_tasks.cpp) ---
    // "Przesuwanie", "Współrzędne względne": true when the marker mode may start (a single
    // active curve), else shows "Brak krzywej / krzywych aktywnych".
    bool CanShiftCurve();
    bool CanShowRelativeHeight();
    // A click of the shift mode: adds dy (µA) to every current of the current curve, which is
    // replotted at once; one undo step per click.
    void ShiftActiveCurve(double dy);

  private:
    ProcessingState processing_;
    const Calibration& calibration_;
    // The background subtracted from the given curves, skipping those it does not fit.
    void SubtractBackgroundFrom(const std::vector<int>& indices);
    void SmoothCurve(Curve& curve, bool itRecords);
};

}  // namespace quorvel
