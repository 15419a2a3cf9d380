// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/curve.h"
#include "core/parameter_texts.h"
#include "reports/report_blocks.h"

namespace quorvel {

namespace {

// Draws a ruled band of four text rows at the top margin, describing the sample, the curve, the
// calibration and the operator. Five horizontal lines bound the rows, and the vertical middle line
// starts below row 0 because the description there takes the full width. The texts come from the
// settings, the curve and the calibration in data, whose curve pointer is dereferenced and must be
// set.
constexpr size_t kDescriptionNameChars = 25;

// A method value outside the three cases falls out of the switch and gives the bare label, the
// same text the block prints for a calibration without used rows.
std::string MethodText(const Calibration& cal) {
    switch (cal.method) {
        case calibration_method::Comparison:
            return "Metoda: porównanie ze wzorcem";
        case calibration_method::CalibrationCurve:
            return "Metoda: krzywa kalibracyjna";
        case calibration_method::StandardAddition:
            return "Metoda: dodatek wzorca";
    }
    return "Metoda: ";
}

}  // namespace

void DrawDescriptionBlock(ReportPainter& painter, const ReportPage& page, const ReportData& data) {
    const int m = page.margin;
    const int L = page.L;
    const int width = page.W - 2 * m;
    const int C = m + width / 2;
    const int Q = m + 3 * width / 4;
    const int h = L / 2;
    painter.SetPen(kReportBlue, 1);
    for (int k = 0; k <= 4; ++k) painter.Line({m, m + k * L}, {page.W - m, m + k * L});
    painter.Line({C, m + L}, {C, m + 4 * L});

    const ReportSettings& s = data.settings;
    const Curve& curve = *data.curve;
    // "Metoda: " alone when there is no calibration to name.
    const bool calibrated = UsedRowCount(data.calibration) > 0;
    // The name is printed even when no calibration row is used or the file no longer exists.
    const std::string calFile = ShortenTail(data.calibration.fileName, kDescriptionNameChars);
    auto row = [&](int k, int left, int right, const std::string& text) {
        TextRow(painter, left, m + k * L, right, L, TextAlign::Left, text);
    };
    row(0, m + h, page.W - m, "Opis: " + s.description);
    row(1, m + h, C, "Próbka: " + s.sample);
    row(1, C + h, Q + h,
        "Plik: " + Utf8Lower(ShortenTail(curve.GetFileName(), kDescriptionNameChars)));
    row(1, Q + h, page.W, " Krzywa: " + Utf8Upper(curve.GetName()));
    row(2, m + h, C, calibrated ? MethodText(data.calibration) : "Metoda: ");
    row(2, C + h, page.W - m, "Plik kalibracji: " + calFile);
    row(3, m + h, C, "Operator: " + s.operatorName);
    row(3, C + h, page.W - m, "Walidacja: " + s.validation);
}

}  // namespace quorvel
