// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <vector>

#include "core/curve.h"
#include "core/parameter_texts.h"
#include "processing/statistics.h"
#include "reports/report_blocks.h"

namespace quorvel {

namespace {

// Turns a calibration and the measured curve heights into a report's final concentration, and
// writes it as centred lines low on the page. ComputeReportResult takes one of three routes:
// standard addition, statistics over all active curves, or an estimate from a single curve. The
// status it sets has its message in ReportResultMessage, and DrawDeterminationResult draws nothing
// unless that status is Ok. Drawing also reads cal.results, so the computation has to run first on
// the same calibration.
constexpr size_t kResultNameChars = 25;

// Name of the curve of the first used row without an added standard: the sample itself.
std::string SampleCurveName(const Calibration& cal, const std::vector<std::string>& names) {
    // Rows and names run in parallel by index. The search ends at the first used row of zero
    // concentration even when it has no name, which gives an empty string.
    for (size_t r = 0; r < cal.rows.size(); ++r) {
        const CalibrationRow& row = cal.rows[r];
        if (row.used != 0 && row.concentration == 0.0) return r < names.size() ? names[r] : "";
    }
    return {};
}

std::string Fixed(double value, int width, int decimals, bool left = false) {
    return FormatFixedField(value, width, decimals, left);
}

}  // namespace

const char* ReportResultMessage(ReportResultStatus status) {
    switch (status) {
        case ReportResultStatus::Ok:
            return "";
        case ReportResultStatus::NoCalibrationCurves:
            return "Brak krzywych do obliczeń";
        case ReportResultStatus::NoActiveCurve:
            return "Brak krzywej aktywnej";
    }
    return "";
}

ReportResult ComputeReportResult(Calibration& cal, const ReportData& data) {
    ReportResult result;
    ComputeCalibration(cal);
    if (UsedRowCount(cal) == 0) {
        result.status = ReportResultStatus::NoCalibrationCurves;
        return result;
    }
    // The route over all curves needs only the heights, so a null curve passes here when
    // allCurvesActive is set. The single-curve route at the end relies on this test before it
    // dereferences data.curve.
    if (data.curve == nullptr && !data.allCurvesActive) {
        result.status = ReportResultStatus::NoActiveCurve;
        return result;
    }
    result.allCurves = data.allCurvesActive;
    const CalibrationResults& r = cal.results;
    // Standard addition ignores the heights: the line a + b x crosses zero at x = -a / b, and the
    // size of that crossing is the sample's concentration. With a = 2 and b = 0.5 the result is 4.
    if (cal.method == calibration_method::StandardAddition) {
        result.concentration = std::fabs(r.a / r.b);
        result.curveName = SampleCurveName(cal, data.curveNames);
        return result;
    }
    // Decides which coefficients invert the line: a and b when it keeps its intercept, aFinal and
    // bFinal otherwise. With a = 1, b = 2 and h = 7 the concentration is (7 - 1) / 2 = 3.
    const bool intercept = cal.throughZeroChoice == kThroughZeroNo;
    if (data.allCurvesActive) {
        if (data.heights.size() < 2) {
            result.status = ReportResultStatus::NoCalibrationCurves;
            return result;
        }
        std::vector<double> concentrations;
        for (double h : data.heights)
            concentrations.push_back(intercept ? (h - r.a) / r.b : (h - r.aFinal) / r.bFinal);
        const SampleStats stats = SampleStatistics(concentrations);
        result.concentration = stats.mean;
        result.uncertainty = stats.ci;
        result.standardDeviation = stats.sd;
        result.variation = stats.cv;
        result.count = stats.n;
        result.statisticsShown = true;
        return result;
    }
    if (data.heights.size() != 1) {
        result.status = ReportResultStatus::NoActiveCurve;
        return result;
    }
    const Estimate e = EstimateConcentration(r, cal.throughZeroChoice, data.heights[0], 1);
    result.concentration = e.concentration;
    // NaN marks an undefined uncertainty, so that it cannot be taken for a true zero.
    result.uncertainty = e.uncertaintyDefined ? e.uncertainty : std::nan("");
    result.curveName = data.curve->GetName();
    return result;
}

void DrawDeterminationResult(ReportPainter& painter, const ReportPage& page, const Calibration& cal,
                             const ReportResult& result) {
    if (!cal.results.computed || cal.results.n < 2 || result.status != ReportResultStatus::Ok)
        return;
    const int L = page.L;
    const int x = 100 + L / 2;
    // The factors multiply before the division because this is integer arithmetic: 28 * L / 10 is
    // 2.8 rows, while 28 / 10 would already be cut to 2. For H = 2000 and L = 40 the first row is
    // at 1600 + 112 = 1712 and the next at 1752.
    int y = 8 * page.H / 10 + 28 * L / 10;
    auto next = [&](const std::string& text) {
        TextRow(painter, x, y, page.W - x, L, TextAlign::Centre, text);
        y += L;
    };
    const std::string unit = ConcentrationUnitName(cal.unit);
    const std::string calFile = ShortenTail(cal.fileName, kResultNameChars);
    if (!result.allCurves) {
        next("Wynik oznaczenia otrzymany dla krzywej " + Utf8Upper(result.curveName));
        std::string method;
        if (cal.method == calibration_method::Comparison)
            method = "przez porównanie ze wzorcem";
        else if (cal.method == calibration_method::CalibrationCurve)
            method = "na podstwie kalibracji " + calFile;
        else
            method = "metoda dodatku wzorca";
        next(method + " wynosi " + FormatGeneralField(result.concentration, 0, 6) + " # " +
             FormatGeneralField(result.uncertainty, 0, 6) + " " + unit + ".");
        return;
    }
    next("Wynik oznaczenia otrzymano na podstawie kalibracji " + calFile);
    std::string mean = "Stężenie średnie";
    if (cal.curveShape == 0 || cal.curveShape == 1)
        mean += "= " + Fixed(result.concentration, 8, 4) + " ± " +
                Fixed(result.uncertainty, 8, 4, true) + " " + unit;
    next(mean);
    // Only the route over all heights sets this flag; standard addition returns before it has any
    // statistics to show.
    if (!result.statisticsShown) return;
    next("Odchylenie standardowe = " + Fixed(result.standardDeviation, 10, 6, true) + " " + unit);
    next("Współczynnik zmienności= " + Fixed(result.variation, 6, 4, true) + " %");
    next("Liczba wyników " + ReportPrintf("= %1d", result.count));
}

}  // namespace quorvel
