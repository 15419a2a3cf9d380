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
    doc.OpenPulseParams();
    PulseParamDialog dialog(doc.MeasurementParams(), doc.Op(), parent);
    return dialog.exec() == PulseParamDialog::kMeasure;
}

bool EditLinearParams(QWidget* parent, CQuorvelDoc& doc) {
    doc.OpenLinearParams();
    LinearParamDialog dialog(doc.MeasurementParams(), doc.Op(), parent);
    return dialog.exec() == LinearParamDialog::kMeasure;
}

void OpenCurves(QWidget* parent, CQuorvelDoc& doc, const LoadWrapper& aroundLoad) {
    OpenCurvesDialog dialog(
        [&doc, &aroundLoad, parent](const std::string& path, int selection, bool legacy) {
            // The document refreshes the views once curves came in.
            LoadProgressShow progress(parent);
            const auto load = [&] {
                doc.LoadCurveFile(path, selection, legacy, progress.Callback());
            };
            if (aroundLoad) {
                aroundLoad(load);
            } else {
                load();
            }
        },
        parent);
    dialog.exec();
}

void AppendCurves(QWidget* parent, CQuorvelDoc& doc) {
    if (!doc.CanAppend()) return;
    // The file is meant to exist already: no question before appending to it.
    if (const auto choice = ChooseFileToSave(parent, file_filter::Append, false)) {
        doc.AppendToChosenFile(choice->path);
    }
}

void SaveCurvesAs(QWidget* parent, CQuorvelDoc& doc) {
    if (!doc.CanSaveAs()) return;
    const auto choice = ChooseFileToSave(parent, file_filter::SaveAs, true, true);
    if (!choice) return;
    // The filter, not the typed extension, decides the format.
    const SaveFormat format = choice->filterIndex == 1   ? SaveFormat::Text
                              : choice->filterIndex == 2 ? SaveFormat::Csv
                                                         : SaveFormat::Volt;
    doc.SaveAs(choice->path, format);
}

void Export1ms(QWidget* parent, CQuorvelDoc& doc) {
    (void)parent;
    doc.ExportRawSamplesCommand();
}

void SaveParams(QWidget* parent, CQuorvelDoc& doc) {
    if (const auto choice = ChooseFileToSave(parent, file_filter::SaveParameters, true)) {
        doc.SaveParameters(choice->path, doc.MeasurementParams().pulse);
    }
}

void ReadParams(QWidget* parent, CQuorvelDoc& doc) {
    // A name typed without ".cfg" still reads the file once the extension is added, so the
    // chooser lets names of files that do not exist through.
    const auto choice = ChooseFileToOpen(parent, file_filter::ReadParameters, false);
    if (choice && doc.ReadParameters(choice->path, doc.MeasurementParams().pulse)) {
        doc.RefreshViews();
    }
}

void CopyParams(QWidget* parent, CQuorvelDoc& doc) {
    (void)parent;
    doc.CopyCurveParametersCommand();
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
    QWidget* parent, const Operator::MeasurementSave& proposed) {
    SaveForm form(proposed.path, proposed.name, proposed.comment, parent);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return Operator::MeasurementSave{form.Path(), form.Name(), form.Comment()};
}

bool SaveFormAfterMeasurement(QWidget* parent, CQuorvelDoc& doc) {
    MeasurementState& m = doc.Measurement();
    const std::string proposed =
        m.defaultCurveFile.empty() ? doc.Files().lastCurveFile : m.defaultCurveFile;
    SaveForm form(proposed, m.measurementName, m.measurementComment, parent);
    const bool accepted = form.exec() == QDialog::Accepted;
    m.measurementName = form.Name();
    m.measurementComment = form.Comment();
    doc.Files().lastCurveFile = form.Path();
    return accepted;
}

}  // namespace quorvel
