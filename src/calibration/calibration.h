// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quorvel {

// One calibration per document: up to 15 standards relating a peak or wave height (µA) to a
// concentration, the straight line fitted to them and the determinations made with it.
inline constexpr int kCalibrationRows = 15;
inline constexpr int kConcentrationUnits = 6;
inline constexpr size_t kCalibrationCommentChars = 50;

namespace calibration_method {
inline constexpr int Comparison = 0;        // "porównanie ze wzorcem"
inline constexpr int CalibrationCurve = 1;  // "krzywa kalibracyjna"
inline constexpr int StandardAddition = 2;  // "dodatek wzorca"
}  // namespace calibration_method

// Values of the "Przez 0" choice: which model the determination, the limit and the results
// statistics use.
inline constexpr int kThroughZeroYes = 0;  // the line through zero (final model)
inline constexpr int kThroughZeroNo = 1;   // the line with its intercept

// "mM", "µM", "nM", "g/l", "mg/l", "µg/l" for units 0-5; "" for any other value.
const char* ConcentrationUnitName(int unit);

struct CalibrationRow {
    int16_t used = 0;             // 1 when the row takes part in the fit
    double height = 0.0;          // µA
    double concentration = 0.0;   // in the calibration unit
    double standardVolume = 0.0;  // ml, standard addition only
};

// Sums and both models of the last calculation. The final model equals the intercept model
// unless the intercept does not differ significantly from zero and the slope is not negative,
// when it is the line through zero.
struct CalibrationResults {
    // False until a calculation with at least two points, and again after the rows were
    // replaced by "Nowa kalibracja" or a calibration file, so a stale line is never used.
    bool computed = false;
    int n = 0;  // points of the fit (the origin counts for the comparison method)
    int m = 0;  // used rows
    double sx = 0.0, sy = 0.0, sxx = 0.0, syy = 0.0, sxy = 0.0;
    double a = 0.0, b = 0.0, s2 = 0.0, sa = 0.0, sb = 0.0, ciA = 0.0, ciB = 0.0, r = 0.0;
    bool throughZero = false;
    double aFinal = 0.0, bFinal = 0.0, s2Final = 0.0, sbFinal = 0.0, ciAFinal = 0.0, ciBFinal = 0.0,
           rFinal = 0.0;
};

struct Calibration {
    std::string comment;  // UTF-8, at most 50 characters
    int method = calibration_method::CalibrationCurve;
    int curveShape = 0;  // 0 peak, 1 wave, 2 LSV anodic, 3 LSV cathodic
    std::string fileName;
    std::array<CalibrationRow, kCalibrationRows> rows{};
    int16_t unit = 0;
    double solutionVolume = 0.0;         // V0, ml
    double standardConcentration = 0.0;  // CW, calibration unit
    int16_t ignoreStandardVolume = 0;
    int throughZeroChoice = kThroughZeroNo;
    int16_t fittedPointCount = 0;
    int32_t markerFrom = 0;
    int32_t markerTo = 0;
    double blankStdDev = 0.0;  // nA
    CalibrationResults results;
};

// "Nowa kalibracja": clears the rows, unit, volumes, comment, curve shape, file name, point
// count and results and sets "Nie"; the method, the marker range and the blank deviation stay.
void ResetCalibration(Calibration& cal);

int UsedRowCount(const Calibration& cal);

// Fits height = a + b * concentration to the used rows and decides whether the line may pass
// through zero; returns the number of points n. With n < 2 nothing is stored.
int ComputeCalibration(Calibration& cal);

// What a calibration command ended in; the document shows the matching message.
enum class CalibrationStatus {
    Ok,
    TooFewPoints,   // "Brak krzywych do kalibracji"
    DataError,      // "Błąd w danych do kalibracji"
    InvalidData,    // "Niepoprawne dane"
    OpenFailed,     // "Próba otwarcia pliku nie powiodła się"
    WriteFailed,    // "Błąd podczas zapisu kalibracji do pliku"
    NoActiveCurve,  // "Brak krzywej aktywnej" (checked by the document)
};

// A concentration and its uncertainty. uncertaintyDefined is false where the uncertainty has
// no value (the intercept model fitted to a single standard); the concentration still holds.
struct Estimate {
    double concentration = 0.0;
    double uncertainty = 0.0;
    bool uncertaintyDefined = true;
};

// Concentration of a sample of height h (µA) measured k times, with the model chosen by
// throughZeroChoice, from the stored results. Not finite when the data give no line.
Estimate EstimateConcentration(const CalibrationResults& results, int throughZeroChoice, double h,
                               int k);

struct Determination {
    CalibrationStatus status = CalibrationStatus::Ok;
    Estimate estimate;
    std::string text;  // the message box text when status is Ok
};

// "Wynik oznaczenia" for the comparison and calibration-curve methods, after the document has
// checked that a calculation exists and one curve is active: recomputes the line, stores n
// and determines the sample height h (µA).
Determination DetermineSample(Calibration& cal, double h);

// "Wynik oznaczenia" for standard addition: recomputes the line, stores n; the concentration is
// where the intercept line meets the concentration axis, its uncertainty from the heights of
// the k curves (the sample and its additions).
Determination DetermineStandardAddition(Calibration& cal, std::span<const double> heights);

// Concentrations of the first rowsWithCurves rows from V0, CW and their standard volumes.
// False when a denominator was 0; those rows keep CW * volume and the rest are still computed.
bool StandardAdditionConcentrations(Calibration& cal, int rowsWithCurves);

struct LimitResult {
    CalibrationStatus status = CalibrationStatus::Ok;
    double limit = 0.0;  // concentration unit
    std::string text;
};

// The limit from the standard deviation of a blank (nA), with the model of throughZeroChoice.
// The document calls it only for a deviation above 0; stores the deviation, not the point count.
LimitResult LimitFromBlank(Calibration& cal, double blankStdDevNanoamps);

// Fields of "Analiza statystyczna wyników" from the results as last computed (not recomputed).
// heights are those of every curve of the store, or of the one current curve when singleCurve.
// TooFewPoints without a calculation, DataError when a result is not a finite number.
struct ResultsStatistics {
    CalibrationStatus status = CalibrationStatus::Ok;
    std::string mean, deviation, variation, count;
};
ResultsStatistics ResultsStatisticsFields(const Calibration& cal, std::span<const double> heights,
                                          bool singleCurve);

// The lines of the results window: the intercept model (left column), and when the line may
// pass through zero the caption "Przez 0" and the line through zero (right column).
struct CalibrationResultTexts {
    std::string a, b, r;
    std::string caption;
    std::string aFinal, bFinal, rFinal;
};
CalibrationResultTexts FormatCalibrationResults(const Calibration& cal);

// A number typed into a dialog field: optional spaces, a finite number with '.' or ',' as the
// decimal separator, optional spaces; nothing else.
std::optional<double> ParseNumberField(const std::string& text);

}  // namespace quorvel
