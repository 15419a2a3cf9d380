// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/cquorvel_doc.h"

#include "core/text_codec.h"
#include "document/doc_accessories.h"
#include "document/doc_series.h"
#include "document/messages.h"

namespace quorvel {

namespace {
constexpr const char* kDeleteCaption = "Usuwanie krzywych";
}  // namespace

// Members are built in the order the header declares them, so files_ must stay ahead of
// measurement_ and calibration_ ahead of processing_, which receive them here.
CQuorvelDoc::CQuorvelDoc(Operator& op)
    : op_(op),
      files_(*this),
      measurement_(*this, files_),
      calibration_(*this),
      processing_(*this, calibration_.State()) {}

// Defined here and not in the header, where DocSeries and DocAccessories are only declared:
// unique_ptr needs the full type to delete its object.
CQuorvelDoc::~CQuorvelDoc() {
    // The series' waits end before the measurement state their tasks reach into.
    series_.reset();
}

// Built at the first call and kept until the document goes, so later calls return the same object.
DocSeries& CQuorvelDoc::Series() {
    if (!series_) series_ = std::make_unique<DocSeries>(*this);
    return *series_;
}

DocAccessories& CQuorvelDoc::Accessories() {
    if (!accessories_) accessories_ = std::make_unique<DocAccessories>(*this);
    return *accessories_;
}

void CQuorvelDoc::AddView(View* view) {
    views_.Add(view);
}

void CQuorvelDoc::RemoveView(View* view) {
    views_.Remove(view);
}

void CQuorvelDoc::RefreshViews() {
    // Without raw samples a curve has nothing to show in sample-number mode.
    if (store_.XAxisMode() == x_axis::Sample && store_.Current() != nullptr &&
        store_.Current()->GetRawCount() == 0) {
        // Done before the views are told, so they draw the selection that remains.
        store_.SelectCurve(CurveStore::NoCurve);
    }
    // What a command's own undo step costs is known only now that it has changed the curves.
    store_.TrimUndo();
    view_->Refresh();
}

void CQuorvelDoc::ArmUndo(const std::string& name) {
    store_.ArmUndo(name);
}

// An area keeps references and a pointer into the document, so it must not outlive it; the
// document cannot be copied, which keeps them pointing at the right one.
DocArea::DocArea(CQuorvelDoc& doc)
    : doc_(doc), store_(doc.store_), op_(doc.op_), view_(&doc.views_) {}

void DocArea::ArmUndo(const std::string& name) {
    doc_.ArmUndo(name);
}

void DocArea::RefreshViews() {
    doc_.RefreshViews();
}

bool DocArea::RequireActive(const char* message) {
    return doc_.RequireActive(message);
}

// The message is shown here, so a caller that gets false just returns.
bool CQuorvelDoc::RequireActive(const char* message) {
    if (!store_.ActiveIndices().empty()) return true;
    op_.ShowMessage(message);
    return false;
}

// The undo step is saved inside the two branches that remove something, so a refused command
// leaves none behind.
void CQuorvelDoc::DeleteActive() {
    const int current = store_.CurrentIndex();
    if (current == CurveStore::AllCurves) {
        ArmUndo("usunięcie wszystkich krzywych");
        store_.RemoveAll();
    } else if (store_.At(current) != nullptr) {
        ArmUndo("usunięcie krzywej");
        store_.Remove(current);
    } else {
        op_.ShowMessage(kNoActiveCurve);
        return;
    }
    // After the removal the old index could stand for another curve, so the selection is cleared.
    store_.SelectCurve(CurveStore::NoCurve);
    RefreshViews();
}

void CQuorvelDoc::DeleteAll() {
    // The question comes before ArmUndo, so answering no leaves both the curves and the history as
    // they were.
    if (!op_.AskYesNo("Czy na pewno usunąć wszystkie krzywe?", kDeleteCaption)) return;
    ArmUndo("usunięcie wszystkich krzywych");
    store_.RemoveAll();
    store_.SelectCurve(CurveStore::NoCurve);
    RefreshViews();
}

void CQuorvelDoc::DeleteInactive() {
    if (!op_.AskYesNo("Czy na pewno usunąć nieaktywne krzywe?", kDeleteCaption)) return;
    const int current = store_.CurrentIndex();
    // Only with exactly one curve active is anything removed: with none active, deleting
    // "the others" would take every curve, which is not what the operator asked for.
    if (store_.At(current) == nullptr) return;
    ArmUndo("usunięcie nieaktywnych krzywych");
    // Detached first so that RemoveAll does not take it; until AddExisting gets it, kept is its
    // only owner. Its index may change, so the selection uses the one AddExisting returns.
    std::unique_ptr<Curve> kept = store_.Detach(current);
    store_.RemoveAll();
    store_.SelectCurve(store_.AddExisting(std::move(kept)));
    RefreshViews();
}

void CQuorvelDoc::ActivateAll() {
    store_.SelectCurve(CurveStore::AllCurves);
    RefreshViews();
}

void CQuorvelDoc::Select(int index) {
    store_.SelectCurve(index);
    RefreshViews();
}

// Gives copies of the texts, so the dialog can stay open without holding on to the curve. Nothing
// is changed and no undo step is saved until Rename.
std::optional<std::pair<std::string, std::string>> CQuorvelDoc::BeginRename() {
    const Curve* curve = store_.Current();
    if (curve == nullptr) {
        op_.ShowMessage(kNoActiveCurves);
        return std::nullopt;
    }
    return std::make_pair(curve->GetName(), curve->GetComment());
}

void CQuorvelDoc::Rename(const std::string& name, const std::string& comment) {
    // Checked again, as Rename does not rely on an earlier BeginRename.
    if (store_.Current() == nullptr) {
        op_.ShowMessage(kNoActiveCurves);
        return;
    }
    ArmUndo("zmiana nazwy");
    Curve* curve = store_.Current();
    // The limit counts characters, not bytes, so a Polish letter of two bytes uses up one place
    // and is not cut in half.
    curve->SetName(Utf8Truncate(name, kCurveNameMaxLength));
    curve->SetComment(Utf8Truncate(comment, kCurveCommentMaxLength));
    RefreshViews();
}

std::string AxisCaption(int mode) {
    switch (mode) {
        case x_axis::Time:
            return "Czas / ms";
        case x_axis::Sample:
            return "Numer próbki";
        // Potential and any value outside the known modes share this caption.
        default:
            return "Potencjał / mV";
    }
}

void CQuorvelDoc::SetAxisMode(int mode) {
    // A mode out of range is ignored before the store or the views hear of it.
    if (mode < x_axis::Potential || mode > x_axis::Sample) return;
    store_.SetXAxisMode(mode);
    // The views get the new mode and caption before the redraw. RefreshViews may then clear the
    // selection, when the mode is Sample and the current curve has no raw samples.
    view_->AxisModeChanged(mode, AxisCaption(mode));
    RefreshViews();
}

void CQuorvelDoc::Undo() {
    // With nothing to undo the views are left alone. Otherwise RefreshViews also calls TrimUndo,
    // since what the steps share with the curves has changed.
    if (!store_.Undo()) return;
    RefreshViews();
}

void CQuorvelDoc::Redo() {
    if (!store_.Redo()) return;
    RefreshViews();
}

std::string CQuorvelDoc::UndoText() const {
    const UndoHistory& history = store_.History();
    // The name is asked for only when there is a step, so the text never ends in a bare colon for
    // want of one.
    return history.CanUndo() ? "Cofnij: " + history.UndoName() : "Cofnij";
}

std::string CQuorvelDoc::RedoText() const {
    const UndoHistory& history = store_.History();
    return history.CanRedo() ? "Ponów: " + history.RedoName() : "Ponów";
}

}  // namespace quorvel
