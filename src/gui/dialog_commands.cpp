// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialog_commands.h"

#include "analyzer/parameter_set.h"
#include "document/cquorvel_doc.h"
#include "document/files_state.h"
#include "gui/file_dialogs.h"
#include "gui/linear_param_dialog.h"
#include "gui/load_progress.h"
#include "gui/open_curves_dialog.h"
#include "gui/pulse_param_dialog.h"
#include "gui/rename_dialog.h"
#include "gui/save_form.h"

namespace quorvel {

bool EditPulseParams(QWidget* parent, CQuorvelDoc& doc) {
    doc.Measurement().OpenPulseParams();
    MeasurementSettings settings = doc.Measurement().Settings();
    PulseParamDialog dialog(settings, doc.Op(), parent);
    // The dialog commits its edits to settings only on "OK" or "Pomiar".
    const int result = dialog.exec();
    if (result != QDialog::Rejected) doc.Measurement().SetMeasurementParams(settings);
    return result == PulseParamDialog::kMeasure;
}

bool EditLinearParams(QWidget* parent, CQuorvelDoc& doc) {
    doc.Measurement().OpenLinearParams();
    MeasurementSettings settings = doc.Measurement().Settings();
    LinearParamDialog dialog(settings, doc.Op(), parent);
    // The dialog commits its edits to settings only on "OK" or "Pomiar".
    const int result = dialog.exec();
    if (result != QDialog::Rejected) doc.Measurement().SetMeasurementParams(settings);
    return result == LinearParamDialog::kMeasure;
}

void OpenCurves(QWidget* parent, CQuorvelDoc& doc, const LoadWrapper& aroundLoad) {
    OpenCurvesDialog dialog(
        [&doc, &aroundLoad, parent](const std::string& path, int selection, CurveFileKind kind) {
            // The document refreshes the views once curves came in.
            const auto load = [&] { LoadCurveFileAside(parent, doc, path, selection, kind); };
            if (aroundLoad) {
                aroundLoad(load);
            } else {
                load();
            }
        },
        [&doc](const std::string& path) { return doc.Files().CurvePreview(path); }, parent);
    dialog.exec();
}

void AppendCurves(QWidget* parent, CQuorvelDoc& doc) {
    if (!doc.Files().CanAppend()) return;
    if (const auto choice = ChooseFileToAppend(parent, file_filter::Append)) {
        doc.Files().AppendToChosenFile(choice->path);
    }
}

void SaveCurvesAs(QWidget* parent, CQuorvelDoc& doc) {
    if (!doc.Files().CanSaveAs()) return;
    // A save that failed (its message shown) offers the chooser again, so the curves can still
    // go to another folder; Cancel ends it.
    for (;;) {
        const auto choice = ChooseFileToSave(parent, file_filter::SaveAs, true, true);
        if (!choice) return;
        // The filter, not the typed extension, decides the format.
        const SaveFormat format = choice->filterIndex == 1   ? SaveFormat::Text
                                  : choice->filterIndex == 2 ? SaveFormat::Csv
                                                             : SaveFormat::Volt;
        if (doc.Files().SaveAs(choice->path, format)) return;
    }
}

void SaveParams(QWidget* parent, CQuorvelDoc& doc) {
    // The typed name gets ".cfg" before the overwrite question, so it is asked about the file
    // that will be replaced.
    if (const auto choice = ChooseFileToSave(parent, file_filter::SaveParameters, true, true)) {
        doc.Files().SaveParameters(choice->path, doc.Measurement().Settings().pulse);
    }
}

void ReadParams(QWidget* parent, CQuorvelDoc& doc) {
    // A name typed without ".cfg" still reads the file once the extension is added, so the
    // chooser lets names of files that do not exist through.
    const auto choice = ChooseFileToOpen(parent, file_filter::ReadParameters, false);
    if (choice && doc.Files().ReadPulseParameters(choice->path)) {
        doc.RefreshViews();
    }
}

void RenameCurve(QWidget* parent, CQuorvelDoc& doc) {
    const auto current = doc.BeginRename();
    if (!current) return;
    RenameDialog dialog(QString::fromStdString(current->first),
                        QString::fromStdString(current->second), parent);
    if (dialog.exec() != QDialog::Accepted) return;
    doc.Rename(dialog.Name().toStdString(), dialog.Comment().toStdString());
}

std::optional<Operator::MeasurementSave> ShowMeasurementSaveForm(
    QWidget* parent, const Operator::MeasurementSave& proposed, const CurvePreviewer& preview) {
    SaveForm form(proposed.path, proposed.name, proposed.comment, preview, parent);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return Operator::MeasurementSave{form.Path(), form.Name(), form.Comment()};
}

}  // namespace quorvel
