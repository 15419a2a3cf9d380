// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "calibration/calibration.h"
#include "reports/report_painter.h"

namespace quorvel {

class Curve;

namespace report_kind {
inline constexpr int CurveAndParameters = 0;  // "Krzywa i parametry pomiaru"
inline constexpr int Standard = 1;            // "Raport standardowy"
inline constexpr int Full = 2;                // "Raport pełny"
}  // namespace report_kind

// The four free texts the standard report prints and the kind "Drukuj" prints; held by the
// document in memory only.
struct ReportSettings {
    std::string description;
    std::string sample;
    std::string operatorName;
    std::string validation;
    int reportKind = report_kind::CurveAndParameters;
};

// The printable area of a page in 0.1 mm units; L is the line height.
struct ReportPage {
    int W = 0;
    int H = 0;
    int L = 0;
    int margin = 100;
    // From the printable size in mm (truncated to whole tenths of a millimetre).
    static ReportPage FromMillimetres(double widthMm, double heightMm);
};

// Font height of every report text: about 3 mm on the page.
inline constexpr int kReportTextHeight = 30;

// Date and time printed in the header of every page.
struct ReportClock {
    int day = 1;
    int month = 1;
    int year = 2000;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Everything a report prints, gathered by the document. The calibration is a copy: the
// report recomputes its line from the rows as every command using it does.
struct ReportData {
    const Curve* curve = nullptr;  // the active curve
    ReportSettings settings;
    Calibration calibration;
    // False when the calibration file named in the calibration no longer exists; its name is
    // then left out of the coefficients block only.
    bool calibrationFileExists = false;
    // Names of the store's curves in store order (row r of the calibration is curve r).
    std::vector<std::string> curveNames;
    // Heights (µA) between the calibration markers: of the active curve, or of every curve of
    // the store when allCurvesActive.
    std::vector<double> heights;
    bool allCurvesActive = false;
    int xAxisMode = 0;
    ReportClock clock;
};

// What the determination printed in the standard report ended in.
enum class ReportResultStatus {
    Ok,
    NoCalibrationCurves,  // "Brak krzywych do obliczeń"
    NoActiveCurve,        // "Brak krzywej aktywnej"
};

struct ReportResult {
    ReportResultStatus status = ReportResultStatus::Ok;
    bool allCurves = false;
    double concentration = 0.0;  // the result, or the mean over all curves
    double uncertainty = 0.0;
    bool statisticsShown = false;  // standard deviation, variation and count are printed
    double standardDeviation = 0.0;
    double variation = 0.0;  // %
    int count = 0;
    std::string curveName;  // the curve the result belongs to (one curve active)
};

// The result from the calibration (recomputed on cal) and the heights of data.
ReportResult ComputeReportResult(Calibration& cal, const ReportData& data);

// Pages of a report kind for the curve (the full report grows with its points).
int ReportPageCount(int kind, const Curve& curve);

// Draws every page of a report kind on painter, calling NewPage between pages.
// data.curve must be set.
void DrawReport(int kind, ReportPainter& painter, const ReportPage& page, const ReportData& data);

// Message text of a result status ("" for Ok).
const char* ReportResultMessage(ReportResultStatus status);

}  // namespace quorvel
