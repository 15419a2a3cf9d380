// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The menu commands that show a dialog of their own: the main window's handlers call these and
// need to know nothing about the dialogs. Each copies values in from the document, shows the
// dialog modally over parent and hands what the operator confirmed back to the document.
// Messages go through the document's Operator.

#include <functional>
#include <optional>

#include "document/operator.h"
#include "gui/open_curves_dialog.h"

class QWidget;

namespace quorvel {

class CQuorvelDoc;

// "Parametry pomiaru - techniki impulsowe" / "... - techniki liniowe". Opening makes the family
// the active one whatever button closes the dialog. True when the operator pressed "Pomiar":
// the set is stored and the caller starts the measurement.
bool EditPulseParams(QWidget* parent, CQuorvelDoc& doc);
bool EditLinearParams(QWidget* parent, CQuorvelDoc& doc);

// "&Otwórz...": the open dialog with the curve preview; it stays open after every load and
// closes only by "Zamknij". aroundLoad, when given, runs each load it is handed (the main window
// has the graph fit the loaded curves in the refresh the load ends with).
using LoadWrapper = std::function<void(const std::function<void()>& load)>;
void OpenCurves(QWidget* parent, CQuorvelDoc& doc, const LoadWrapper& aroundLoad = {});

// "&Dołącz" (Ctrl+S): the active curve or all curves appended to a .volt file.
void AppendCurves(QWidget* parent, CQuorvelDoc& doc);

// "&Zapisz jako...": the active curve or all curves as .volt, text or CSV by the chosen filter;
// after a failed write the chooser comes again until a save succeeds or is cancelled.
void SaveCurvesAs(QWidget* parent, CQuorvelDoc& doc);

// "Zmiana nazwy krzywej": "Zmiana nazwy krzywej i komentarza" on the current curve.
void RenameCurve(QWidget* parent, CQuorvelDoc& doc);

// The same form for the GUI's Operator::ChooseMeasurementSave: shows proposed, gives what the
// operator confirmed (name cut to 12 characters; path as chosen) or nullopt for "Anuluj".
std::optional<Operator::MeasurementSave> ShowMeasurementSaveForm(
    QWidget* parent, const Operator::MeasurementSave& proposed, const CurvePreviewer& preview);

// "Zapisz parametry" / "Czytaj parametry": the pulse set to and from a .cfg file.
void SaveParams(QWidget* parent, CQuorvelDoc& doc);
void ReadParams(QWidget* parent, CQuorvelDoc& doc);

}  // namespace quorvel
