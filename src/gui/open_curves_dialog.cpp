// SPDX-License-Identifier: GPL-3.0-or-later
// The domain headers come before any Qt header: they use names that Qt defines as macros.
#include "gui/open_curves_dialog.h"
#include "document/files_state.h"
#include "files/curve_file_loader.h"
#include "gui/file_dialogs.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace quorvel {

// Adds a list of curve names to a file chooser and builds on it a dialog that loads curve files
// without closing. A path arrives from the chooser's selection or from typing in its name field;
// both end in OnCurrentChanged, which fetches the rows and remembers which file they belong to. A
// double-click on a row loads from that remembered file, while the accept button loads the whole
// selected one.
bool FillCurvePreview(const std::optional<std::vector<std::string>>& rows, QListWidget* list) {
    if (!rows) return false;
    list->clear();
    for (const std::string& row : *rows) list->addItem(QString::fromStdString(row));
    return true;
}

QListWidget* AddCurvePreview(QFileDialog& dialog) {
    auto* box = new QWidget(&dialog);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* list = new QListWidget(box);
    list->setObjectName(QStringLiteral("curvePreview"));
    auto* label = new QLabel(QStringLiteral("&Nazwy krzywych :"), box);
    label->setBuddy(list);
    layout->addWidget(label);
    layout->addWidget(list);
    box->setMinimumWidth(170);
    // The widget dialog lays itself out on a grid: the list takes a column of its own on the
    // right, over all its rows.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        // Column indexes start at 0, so columnCount() is the first free column; the span of
        // rowCount() rows makes the list as tall as the dialog.
        grid->addWidget(box, 0, grid->columnCount(), grid->rowCount(), 1);
    } else if (dialog.layout() != nullptr) {
        dialog.layout()->addWidget(box);
    }
    return list;
}

void FollowTypedName(QFileDialog& dialog, std::function<void(const QString& path)> show) {
    // The name is the one Qt gives the field in its own widget dialog. Where no such child exists,
    // the typing is not followed.
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (edit == nullptr) return;
    // textEdited fires for the operator's typing but not for setText, so a name the dialog fills
    // in itself does not call show from here.
    QObject::connect(edit, &QLineEdit::textEdited, &dialog,
                     [&dialog, show = std::move(show)](const QString& text) {
                         const QString typed = text.trimmed();
                         if (typed.isEmpty() || typed.startsWith(QLatin1Char('"'))) return;
                         // A relative name is joined to the directory shown now; an absolute one
                         // comes back unchanged.
                         show(QDir(dialog.directory()).absoluteFilePath(typed));
                     });
}

OpenCurvesDialog::OpenCurvesDialog(Loader loader, CurvePreviewer preview, QWidget* parent)
    : QFileDialog(parent), loader_(std::move(loader)), previewRows_(std::move(preview)) {
    setAcceptMode(QFileDialog::AcceptOpen);
    PrepareFileDialog(*this, file_filter::Open);
    setFileMode(QFileDialog::ExistingFile);
    setLabelText(QFileDialog::Accept, QStringLiteral("Wczytaj wszystkie"));
    setLabelText(QFileDialog::Reject, QStringLiteral("Zamknij"));
    WidenButtons(*this);
    preview_ = AddCurvePreview(*this);
    resize(820, 430);
    connect(this, &QFileDialog::currentChanged, this, &OpenCurvesDialog::OnCurrentChanged);
    FollowTypedName(*this, [this](const QString& path) { OnCurrentChanged(path); });
    connect(preview_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { OnRowActivated(preview_->row(item)); });
}

void OpenCurvesDialog::OnCurrentChanged(const QString& path) {
    if (path.isEmpty()) return;
    const std::string p = path.toStdString();
    const CurveFileKind kind = CurveFileKindOf(p);
    if (kind == CurveFileKind::Other) return;
    // The path changes only together with the rows. If a file gives no preview, the old rows and
    // the old path both stay, so a double-click still loads what the list shows.
    if (previewRows_ && FillCurvePreview(previewRows_(p), preview_)) previewPath_ = p;
}

void OpenCurvesDialog::OnRowActivated(int row) {
    // Row 0 is the entry for all curves, so the row number serves directly as the loader's
    // selection: row 2 loads the second curve.
    if (row < 0 || previewPath_.empty()) return;
    loader_(previewPath_, row, CurveFileKindOf(previewPath_));
}

void OpenCurvesDialog::done(int result) {
    // Only a result other than Accepted reaches the base class, which is what closes the dialog.
    if (result != QDialog::Accepted) {
        QFileDialog::done(result);
        return;
    }
    // The dialog's own checks have passed (the file exists); load and stay open.
    const QStringList files = selectedFiles();
    if (files.isEmpty()) return;
    const std::string path = files.front().toStdString();
    const CurveFileKind kind = CurveFileKindOf(path);
    if (kind != CurveFileKind::Other) loader_(path, 0, kind);
}

}  // namespace quorvel
