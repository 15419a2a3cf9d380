// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/peak_statistics_dialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>

namespace quorvel {

namespace {

// The document's fields end in a line break, as they did in the multi-line fields of old; a
// one-line field shows the text before it.
QString FieldText(const std::string& text) {
    QString shown = QString::fromStdString(text);
    while (shown.endsWith(QLatin1Char('\n'))) shown.chop(1);
    return shown;
}

}  // namespace

PeakStatisticsDialog::PeakStatisticsDialog(const StatisticsFields& fields, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Analiza statystyczna piku/fali"));
    const std::string* texts[] = {&fields.mean, &fields.deviation, &fields.variation,
                                  &fields.count};
    const char* labels[] = {"Średnia &wysokość piku/fali", "Odchylenie stan&dardowe",
                            "Współczynnik &zmienności", "&Liczba wyników"};
    const char* names[] = {"mean", "deviation", "variation", "count"};
    auto* form = new QFormLayout;
    // The figures are padded into columns, which a fixed-width font keeps aligned.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (int i = 0; i < 4; ++i) {
        fields_[i] = new QLineEdit(FieldText(*texts[i]), this);
        fields_[i]->setObjectName(QString::fromLatin1(names[i]));
        fields_[i]->setReadOnly(true);
        fields_[i]->setFont(fixed);
        fields_[i]->setMinimumWidth(260);
        form->addRow(QString::fromUtf8(labels[i]), fields_[i]);
    }
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QLineEdit* PeakStatisticsDialog::Field(int index) const {
    return index >= 0 && index < 4 ? fields_[index] : nullptr;
}

}  // namespace quorvel
