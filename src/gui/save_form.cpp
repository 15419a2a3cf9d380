// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/save_form.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QShortcut>

#include "core/curve.h"
#include "core/text_codec.h"
#include "document/files_state.h"
#include "files/curve_file_loader.h"
#include "gui/file_dialogs.h"
#include "gui/open_curves_dialog.h"
#include "gui/rename_dialog.h"

namespace quorvel {

// Extends the file save dialog with a curve name, a comment and a list of the curves in the chosen
// file. Selecting a file or typing its name leads to OnCurrentChanged, which gets the rows from
// previewRows_ and puts them in preview_. That list therefore has to exist before the signals are
// connected and the proposed path is shown. Nothing is written here: the choices are read through
// Name, Comment and Path.
SaveForm::SaveForm(const std::string& proposedPath, const std::string& name,
                   const std::string& comment, CurvePreviewer preview, QWidget* parent)
    : QFileDialog(parent), previewRows_(std::move(preview)) {
    setAcceptMode(QFileDialog::AcceptSave);
    // Named as in the open dialog: the same files under the same product name.
    PrepareFileDialog(*this, file_filter::Append);
    // The curves are appended to the chosen file, so the title does not say "save as".
    setWindowTitle(QStringLiteral("Zapisz wynik pomiaru"));
    // AnyFile accepts a name that does not exist yet, so a measurement can also go to a new file.
    setFileMode(QFileDialog::AnyFile);
    setOption(QFileDialog::DontConfirmOverwrite, true);

    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("curveName"));
    name_->setMaxLength(kCurveNameMaxLength);
    name_->setText(QString::fromStdString(name));
    comment_ = new QPlainTextEdit(this);
    comment_->setObjectName(QStringLiteral("curveComment"));
    comment_->setMaximumHeight(70);
    // Connected before the text is set, so that an overlong comment is cut at once.
    LimitLength(comment_, kCurveCommentMaxLength);
    comment_->setPlainText(QString::fromStdString(comment));
    // The new rows go below the dialog's own grid. If the layout is not a grid, the cast gives
    // null and the two fields are not placed in it.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        // Read once, because rowCount grows as soon as the name row is added.
        const int row = grid->rowCount();
        auto* nameLabel = new QLabel(QStringLiteral("Nazwa &krzywej:"), this);
        nameLabel->setBuddy(name_);
        grid->addWidget(nameLabel, row, 0);
        grid->addWidget(name_, row, 1);
        auto* commentLabel = new QLabel(QStringLiteral("Ko&mentarz:"), this);
        commentLabel->setBuddy(comment_);
        grid->addWidget(commentLabel, row + 1, 0, Qt::AlignTop);
        // The comment spans from column 1 to the last one: in a grid of 3 columns that is 2.
        grid->addWidget(comment_, row + 1, 1, 1, grid->columnCount() - 1);
    }
    preview_ = AddCurvePreview(*this);
    resize(820, 500);

    connect(this, &QFileDialog::currentChanged, this, &SaveForm::OnCurrentChanged);
    FollowTypedName(*this, [this](const QString& path) { OnCurrentChanged(path); });
    // Return makes a new line in the comment; Ctrl+Return confirms the form from any field.
    for (const QKeyCombination keys :
         {QKeyCombination(Qt::CTRL, Qt::Key_Return), QKeyCombination(Qt::CTRL, Qt::Key_Enter)}) {
        // Qt tells the main Return key from Enter on the keypad, so each needs its own shortcut.
        auto* confirm = new QShortcut(QKeySequence(keys), this);
        confirm->setContext(Qt::WidgetWithChildrenShortcut);
        connect(confirm, &QShortcut::activated, this, [this] { accept(); });
    }
    if (!proposedPath.empty()) {
        selectFile(QString::fromStdString(proposedPath));
        // Called directly, so the preview of the proposed file does not depend on selectFile
        // emitting currentChanged.
        OnCurrentChanged(QString::fromStdString(proposedPath));
    }
}

// The field counts UTF-16 units, while the result is UTF-8, where a letter such as ą takes two
// bytes. The limit is therefore applied again after the conversion.
std::string SaveForm::Name() const {
    return Utf8Truncate(name_->text().toStdString(), kCurveNameMaxLength);
}

std::string SaveForm::Comment() const {
    return comment_->toPlainText().toStdString();
}

// Gives an empty string when nothing is selected, so callers need no separate check before reading
// it.
std::string SaveForm::Path() const {
    const QStringList files = selectedFiles();
    return files.isEmpty() ? std::string() : files.front().toStdString();
}

void SaveForm::OnCurrentChanged(const QString& path) {
    if (path.isEmpty()) return;
    const std::string p = path.toStdString();
    // Measurements are appended to .volt files only, so only their curves are shown.
    if (CurveFileKindOf(p) == CurveFileKind::Volt && previewRows_) {
        FillCurvePreview(previewRows_(p), preview_);
    }
}

}  // namespace quorvel
