// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/blank_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "calibration/calibration.h"
#include "document/messages.h"
#include "document/operator.h"

namespace quorvel {

// Asks for one number in nA and closes as accepted only when the text parses. The initial text is
// shown as the caller formatted it. OK leads to OnOk instead of straight to accept, so the number
// is stored before the dialog ends. After a cancel, value_ is still 0.0, so a caller must check
// the result of exec before using Value.
BlankDialog::BlankDialog(Operator& op, const QString& text, QWidget* parent)
    : QDialog(parent), op_(op) {
    setWindowTitle(QStringLiteral("Ślepa próba"));
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Odchylenie &standardowe = "), this);
    row->addWidget(label);
    field_ = new QLineEdit(this);
    label->setBuddy(field_);
    field_->setAccessibleName(QStringLiteral("Odchylenie standardowe"));
    field_->setAccessibleDescription(QStringLiteral("nA"));
    field_->setObjectName(QStringLiteral("deviation"));
    // The limit applies to the initial text as well: QLineEdit cuts a longer one to 12 characters.
    field_->setMaxLength(12);
    field_->setText(text);
    row->addWidget(field_);
    row->addWidget(new QLabel(QStringLiteral("nA"), this));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Only the captions change; the buttons keep their standard roles, which is why accepted and
    // rejected still fire.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Anuluj"));
    connect(buttons, &QDialogButtonBox::accepted, this, &BlankDialog::OnOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
}

void BlankDialog::OnOk() {
    const std::optional<double> value = ParseNumberField(field_->text().toStdString());
    if (!value) {
        op_.ShowMessage(kInvalidData, kErrorCaption);
        return;
    }
    value_ = *value;
    accept();
}

}  // namespace quorvel
