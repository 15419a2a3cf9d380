// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/rename_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include "core/curve.h"

namespace quorvel {

// Lets the operator edit a curve's name and comment, both held to a maximum length. The name uses
// the line edit's own limit; QPlainTextEdit has none, so LimitLength hooks textChanged and trims
// after the change. The hook has to be connected before the text is put in, as the constructor
// does, or an overlong initial comment would stay until the next edit.
void LimitLength(QPlainTextEdit* field, int maxLength) {
    QObject::connect(field, &QPlainTextEdit::textChanged, field, [field, maxLength] {
        const QString text = field->toPlainText();
        // The cuts below emit textChanged again and re-enter this handler; this return ends the
        // recursion once the text fits.
        if (text.size() <= maxLength) return;
        // Cut what was just typed or pasted at the cursor, keeping the rest of the text.
        QTextCursor cursor = field->textCursor();
        // With a limit of 199, pasting 10 characters into 195 gives 205 and an excess of 6. If the
        // cursor then stands at 50, characters 44 to 49 are removed.
        const int excess = static_cast<int>(text.size()) - maxLength;
        const int end = cursor.position();
        const int start = std::max(0, end - excess);
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        // Text set by setPlainText leaves the cursor at the start, with nothing before it to cut.
        // The tail is dropped instead, and the cursor goes to the end because setPlainText has
        // reset it.
        if (field->toPlainText().size() > maxLength) {
            field->setPlainText(field->toPlainText().left(maxLength));
            cursor = field->textCursor();
            cursor.movePosition(QTextCursor::End);
        }
        field->setTextCursor(cursor);
    });
}

RenameDialog::RenameDialog(const QString& name, const QString& comment, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Zmiana nazwy krzywej i komentarza"));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("name"));
    // Set before the text, so that a longer name is cut as it goes in.
    name_->setMaxLength(kCurveNameMaxLength);
    name_->setText(name);
    comment_ = new QPlainTextEdit(this);
    comment_->setObjectName(QStringLiteral("comment"));
    LimitLength(comment_, kCurveCommentMaxLength);
    comment_->setPlainText(comment);

    // Tab leaves the comment like any other field.
    comment_->setTabChangesFocus(true);

    auto* grid = new QGridLayout;
    auto* nameLabel = new QLabel(QStringLiteral("&Nazwa krzywej : "), this);
    nameLabel->setBuddy(name_);
    auto* commentLabel = new QLabel(QStringLiteral("&Komentarz : "), this);
    commentLabel->setBuddy(comment_);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(name_, 0, 1);
    grid->addWidget(commentLabel, 1, 0, Qt::AlignTop);
    grid->addWidget(comment_, 1, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Anuluj"));
    // Both buttons only close the dialog and the fields keep what was typed, so the caller has to
    // look at the result code before using them.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    resize(420, 220);
}

QString RenameDialog::Name() const {
    return name_->text();
}
QString RenameDialog::Comment() const {
    return comment_->toPlainText();
}

}  // namespace quorvel
