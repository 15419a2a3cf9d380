// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "document/calibration_state.h"
#include "document/doc_area.h"

namespace quorvel {

// Calibration, the calibration file and statistics (doc_calibration.cpp), reached by
// CQuorvelDoc::Calibration().
class CalibrationArea : private DocArea {
  public:
    explicit CalibrationArea(CQuorvelDoc& doc);
    const quorvel::Calibration& State() const { return calibration_; }
    // Tests arrange a calibration directly; the program changes it only through the commands.
    quorvel::Calibration& StateForTesting() { return calibration_; }

    // The fields the calibration dialogs and the command line edit before their confirming
    // command. Row indexes are 0..kCalibrationRows-1; another index is a logic error.
    void SetRow(int row, const CalibrationRow& value);
    void SetRowUsed(int row, int16_t used);
    void SetRowHeight(int row, double height);
    void SetRowConcentration(int row, double concentration);
    void SetRowStandardVolume(int row, double volume);
    // V0 (ml), CW and the "ignore the standard volume" choice of "Obliczanie stężenia".
    void SetAdditionInputs(double solutionVolume, double standardConcentration,
                           bool ignoreStandardVolume);
    void SetUnit(int unit);

    // The two point indexes of the last two-marker task (also read from a calibration file).
    void SetMarkerRange(int from, int to);
    // Height (µA) of a curve between the stored markers by the calibration's curve shape.
    double MarkerHeight(const Curve& curve) const;
    // "Kalibracja - ustawienia" confirmed: comment (at most 50 characters), method 0-2, curve
    // shape 0-3; a value outside its range leaves that item as it was.
    void SetCalibrationSettings(const std::string& comment, int method, int curveShape);
    // "Nowa kalibracja".
    void NewCalibration();
    // "Dane do kalibracji": true when the marker mode may start (else the message is shown).
    bool CanEnterCalibrationData();
    // The markers are set: stores them and gives the rows the data dialog opens with (the
    // store's curves first, then the used rows without a curve). Nothing else changes.
    std::vector<CalibrationDataRow> CalibrationDataRows(int from, int to);
    // "Kalibracja" of the data dialog: takes the rows (used flags, heights, concentrations,
    // standard volumes) and the unit, fits the line and stores n, which it returns.
    int ApplyCalibrationData(const std::array<CalibrationRow, kCalibrationRows>& rows, int unit);
    // "Obliczanie stężenia" confirmed: V0, CW and the standard volumes are in the calibration.
    // Fills the concentrations of the rows with a curve; false and "Niepoprawne dane" when a
    // denominator was 0 (the dialog then keeps its fields).
    bool ComputeAdditionConcentrations();
    // The same for the first `rows` rows, whether curves stand behind them or not (the command
    // line gives its standards without curves).
    bool ComputeAdditionConcentrations(int rows);
    // "Wynik oznaczenia" on the current curve (methods 0, 1) or on every curve (method 2).
    Determination Determine();
    // The same for given heights instead of the store's curves: the one sample height for
    // methods 0 and 1, the heights of the sample and its additions for method 2.
    Determination DetermineHeights(std::span<const double> heights);
    // The blank dialog's initial text ("%7.3f" nA).
    std::string BlankDialogText() const;
    // "&OK" of the blank dialog: false with "Niepoprawne dane" (caption "BŁĄD") when the text is
    // not a number, so the dialog stays open; otherwise stores it and runs LimitFromBlank.
    bool ConfirmBlankDialog(const std::string& text);
    // "Granica oznaczalnosci" with a confirmed deviation (nA), which it stores; at or below 0
    // nothing more happens (status InvalidData, no message).
    LimitResult LimitFromBlank(double blankStdDevNanoamps);
    // "Pokaż kalibrację": true when the line has at least three points (else the message).
    bool CanShowCalibration();
    // "Zamknij" of the results window stores the "Przez 0" choice (0 Tak, 1 Nie).
    void SetThroughZeroChoice(int choice);
    CalibrationResultTexts CalibrationResultLines() const;
    // "Zapisz kalibrację" and "Czytaj kalibrację" with the operator's file choice.
    void SaveCalibration();
    void ReadCalibration();
    // "Analiza statystyczna piku/fali": the check before the marker mode, then the fields of
    // the dialog for the markers from, to over every curve of the store.
    bool CanStartPeakStatistics();
    StatisticsFields PeakStatistics(int from, int to);
    // "Analiza statystyczna wyników": the check, then the fields (status not Ok: the message
    // was shown and no dialog opens).
    bool CanStartResultsStatistics();
    ResultsStatistics ResultsStatisticsFor(int from, int to);

  private:
    quorvel::Calibration calibration_;
    void ShowCalibrationStatus(CalibrationStatus status);
    // MarkerHeight of every curve of the store, in store order.
    std::vector<double> MarkerHeightsOfAll() const;
};

}  // namespace quorvel
