// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include "core/curve_store.h"
#include "document/calibration_area.h"
#include "document/files_area.h"
#include "document/measurement_area.h"
#include "document/messages.h"
#include "document/operator.h"
#include "document/processing_area.h"
#include "document/reports_state.h"
#include "document/view_list.h"

namespace quorvel {

class DocSeries;
class DocAccessories;

// The one place of state: owns the curve store and every setting, carries out the commands and
// reports to the operator. It never includes a GUI header; the windows implement Operator and
// View.
class CQuorvelDoc {
  public:
    explicit CQuorvelDoc(Operator& op);
    ~CQuorvelDoc();
    CQuorvelDoc(const CQuorvelDoc&) = delete;
    CQuorvelDoc& operator=(const CQuorvelDoc&) = delete;

    CurveStore& Store() { return store_; }
    const CurveStore& Store() const { return store_; }
    Operator& Op() { return op_; }
    // The windows that follow the document (not owned: a view removes itself before it goes).
    // Adding one twice or nullptr changes nothing.
    void AddView(View* view);
    void RemoveView(View* view);
    // Every registered view as one: what is told to it reaches them all.
    View& GetView() { return views_; }
    void RefreshViews();

    // Saves one undo step (the curves and the selection as they are now) under the command's
    // name, a short noun phrase ("wygładzanie"). Every command that changes or removes curves
    // calls it first, once, after its checks and confirmations.
    void ArmUndo(const std::string& name);

    // Curve list commands.
    void DeleteActive();
    void DeleteAll();
    void DeleteInactive();
    void ActivateAll();
    void Select(int index);
    // The name and comment of the current curve for the rename dialog; shows
    // "Brak krzywej / krzywych aktywnych" and gives nullopt without a current curve.
    std::optional<std::pair<std::string, std::string>> BeginRename();
    // Stores the confirmed name (at most 12 characters) and comment (at most 199).
    void Rename(const std::string& name, const std::string& comment);
    // 0 potential, 1 time, 2 number of the non-averaged sample.
    void SetAxisMode(int mode);
    void Undo();
    void Redo();
    // The texts of the undo and redo commands: "Cofnij: wygładzanie", or plain "Cofnij" /
    // "Ponów" when there is nothing to undo or redo.
    std::string UndoText() const;
    std::string RedoText() const;

    // Shows "Brak krzywej aktywnej" (or the given text) and gives false when no curve is
    // active; the processing commands start with it.
    bool RequireActive(const char* message = kNoActiveCurve);

    // The commands of each menu, with the settings they keep. What they hand out is read-only;
    // every change goes through one of their commands.
    FilesArea& Files() { return files_; }
    const FilesArea& Files() const { return files_; }
    MeasurementArea& Measurement() { return measurement_; }
    ProcessingArea& Processing() { return processing_; }
    const ProcessingArea& Processing() const { return processing_; }
    CalibrationArea& Calibration() { return calibration_; }
    const CalibrationArea& Calibration() const { return calibration_; }
    // Series, accessories and drop test (doc_series.cpp, doc_accessories.cpp); reports
    // (doc_reports.cpp).
    DocSeries& Series();
    DocAccessories& Accessories();
    DocReports& Reports() { return reports_; }
    const DocReports& Reports() const { return reports_; }
    // Areas still to come (interpretation) get their own class
    // and accessor here, in the same way.

  private:
    friend class DocArea;
    Operator& op_;
    ViewList views_;
    ViewList* view_ = &views_;
    CurveStore store_;
    FilesArea files_;
    MeasurementArea measurement_;
    CalibrationArea calibration_;
    ProcessingArea processing_;
    std::unique_ptr<DocSeries> series_;
    std::unique_ptr<DocAccessories> accessories_;
    DocReports reports_{*this};
};

// Caption of the graph's X axis for an axis mode ("Potencjał / mV", "Czas / ms", "Numer próbki").
std::string AxisCaption(int mode);

}  // namespace quorvel
