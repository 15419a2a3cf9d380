// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The "Raporty" commands: the settings dialog, printing through the system print dialog, the
// print preview and the PDF file. Each gathers the report from the document first, which
// shows the messages when there is no single active curve.

#include <QString>

class QWidget;

namespace quorvel {

class CQuorvelDoc;

namespace cmd {
// "Zapisz raport jako PDF..." of the "Raporty" menu.
inline constexpr int ReportPdf = 32870;
}  // namespace cmd

// "Ustawienia": "Raporty - ustawienia"; "&Drukuj" stores and prints the chosen kind.
void EditReportSettings(QWidget* parent, CQuorvelDoc& doc);
// "Krzywa i parametry pomiaru", "Raport standardowy", "Raport pełny": the print dialog, then
// the printer. Cancelling the dialog prints nothing.
void PrintReport(QWidget* parent, CQuorvelDoc& doc, int kind);
// "Zapisz raport jako PDF...": the kind of the settings to a PDF file the operator names
// (asking before an existing file is replaced). Gives the path written, or "".
QString SaveReportAsPdf(QWidget* parent, CQuorvelDoc& doc, const QString& chosenPath = {});

}  // namespace quorvel
