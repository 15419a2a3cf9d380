// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/results_statistics_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "calibration/calibration.h"

namespace quorvel {

namespace {

// The field texts end in a line break for the multi-line fields they were made for.
QLineEdit* ReadOnlyField(QWidget* owner, const std::string& text, const char* name) {
    // Trimming takes off that line break, which a one-line field has no use for, along with spaces
    // at either end.
    auto* field = new QLineEdit(QString::fromStdString(text).trimmed(), owner);
    field->setObjectName(QString::fromLatin1(name));
    // Read-only rather than disabled, so the operator can still select and copy the value.
    field->setReadOnly(true);
    field->setMinimumWidth(240);
    return field;
}

}  // namespace

// Copies the ready-made texts into the widgets and calculates nothing, so the fields argument has
// to live only as long as this call. The form layout makes each field the buddy of its label,
// which is what lets the letter marked with & move the focus there.
ResultsStatisticsDialog::ResultsStatisticsDialog(const ResultsStatistics& fields, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Analiza statystyczna wyników"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Stężenie średnie"), ReadOnlyField(this, fields.mean, "mean"));
    form->addRow(QStringLiteral("Odchylenie stan&dardowe"),
                 ReadOnlyField(this, fields.deviation, "deviation"));
    form->addRow(QStringLiteral("Współczynnik &zmienności"),
                 ReadOnlyField(this, fields.variation, "variation"));
    form->addRow(QStringLiteral("&Liczba wyników"), ReadOnlyField(this, fields.count, "count"));
    // There is nothing to discard, so one button is enough; Escape closes the dialog too.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

}  // namespace quorvel
