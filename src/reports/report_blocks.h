// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The blocks the report kinds are made of, each drawn at the place the kind gives it.

#include <string>

#include "reports/report.h"

namespace quorvel {

// One text row of height L starting at (left, top) and reaching to right.
void TextRow(ReportPainter& painter, int left, int top, int right, int L, TextAlign align,
             const std::string& text);

// printf into a string, for whole numbers and texts (fractions: FormatFixedField).
std::string ReportPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The frame of page p of n: border, header with the date and time, page number.
void DrawReportFrame(ReportPainter& painter, const ReportPage& page, int p, int n,
                     const ReportClock& clock);

// The four rows of the standard report's description at the top margin.
void DrawDescriptionBlock(ReportPainter& painter, const ReportPage& page, const ReportData& data);

// The measurement parameters of the curve with x0 its left edge and y0 its top.
void DrawParameterBlock(ReportPainter& painter, const ReportPage& page, const Curve& curve, int x0,
                        int y0);

// The standard report's calibration graph, coefficients and result; each draws nothing with
// fewer than two points (cal must have been computed).
void DrawCalibrationGraph(ReportPainter& painter, const ReportPage& page, const Calibration& cal);
void DrawCalibrationCoefficients(ReportPainter& painter, const ReportPage& page,
                                 const Calibration& cal, bool fileExists);
void DrawDeterminationResult(ReportPainter& painter, const ReportPage& page, const Calibration& cal,
                             const ReportResult& result);

// Page p (2 ... n) of the full report's point table.
void DrawTablePage(ReportPainter& painter, const ReportPage& page, const Curve& curve,
                   int xAxisMode, int p);

}  // namespace quorvel
