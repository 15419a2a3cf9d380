// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "reports/report.h"

class QPagedPaintDevice;

namespace quorvel {

// The print job and the PDF title.
inline constexpr const char* kReportJobName = "Raport Ostrova";

// "Krzywa i parametry pomiaru", "Raport standardowy", "Raport pełny".
const char* ReportKindName(int kind);

// The page geometry of a device's printable area.
ReportPage ReportPageOf(const QPagedPaintDevice& device);

// Paints every page of a report on a printer or a PDF writer. False when the device could not
// be opened or refused a page.
bool PaintReport(QPagedPaintDevice& device, int kind, const ReportData& data);

// The report as a PDF file: A4 portrait with 5 mm unprintable margins like a laser printer,
// text kept as text. False when the file could not be written.
bool WriteReportPdf(const QString& path, int kind, const ReportData& data);

// Today's date and time for the page header.
ReportClock ReportClockNow();

}  // namespace quorvel
