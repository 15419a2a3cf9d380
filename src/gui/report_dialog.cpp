// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/report_dialog.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "printing/report_output.h"

namespace quorvel {

// Edits the report texts and the report kind without touching the settings passed in: the
// constructor fills the widgets from them, and Settings builds a new ReportSettings from the
// widgets. The dialog closes through accept or reject, and printing_ records which of the two
// accepting buttons was used. The preview button hands the current values to the callback and
// leaves the dialog open.
QvPrintU::QvPrintU(const ReportSettings& settings, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Raporty - ustawienia"));
    auto* form = new QFormLayout;
    // Entry i of labels, values, names and fields_ describes the same text, and Settings reads
    // fields_ by the same positions, so a change of order has to be made in all of them.
    const char* labels[4] = {"Op&is", "P&róbka", "Op&erator", "&Walidacja"};
    const std::string* values[4] = {&settings.description, &settings.sample, &settings.operatorName,
                                    &settings.validation};
    const char* names[4] = {"description", "sample", "operatorName", "validation"};
    for (size_t i = 0; i < fields_.size(); ++i) {
        fields_[i] = new QLineEdit(QString::fromStdString(*values[i]), this);
        fields_[i]->setObjectName(QString::fromLatin1(names[i]));
        fields_[i]->setMinimumWidth(320);
        form->addRow(QString::fromUtf8(labels[i]), fields_[i]);
    }

    auto* kindBox = new QGroupBox(QStringLiteral("W&ydruk"), this);
    auto* kindLayout = new QVBoxLayout(kindBox);
    auto* group = new QButtonGroup(this);
    // The loop index is the report kind itself: it picks the caption, the button's id in the group
    // and the object name, kind0 to kind2.
    for (int k = 0; k < 3; ++k) {
        kinds_[static_cast<size_t>(k)] =
            new QRadioButton(QString::fromUtf8(ReportKindName(k)), kindBox);
        kinds_[static_cast<size_t>(k)]->setObjectName(QStringLiteral("kind%1").arg(k));
        group->addButton(kinds_[static_cast<size_t>(k)], k);
        kindLayout->addWidget(kinds_[static_cast<size_t>(k)]);
    }
    // A stored kind outside 0 to 2, such as 5 or -1, falls back to 0. This keeps the index inside
    // kinds_ and makes sure one button starts out checked.
    const int kind = settings.reportKind >= 0 && settings.reportKind < 3 ? settings.reportKind : 0;
    kinds_[static_cast<size_t>(kind)]->setChecked(true);

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    auto* print = new QPushButton(QStringLiteral("&Drukuj"), this);
    auto* preview = new QPushButton(QStringLiteral("&Podgląd"), this);
    auto* cancel = new QPushButton(QStringLiteral("&Anuluj"), this);
    ok->setObjectName(QStringLiteral("ok"));
    print->setObjectName(QStringLiteral("print"));
    preview->setObjectName(QStringLiteral("preview"));
    cancel->setObjectName(QStringLiteral("cancel"));
    // Return in a text field therefore means OK and does not start a print.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(print, &QPushButton::clicked, this, [this] {
        // Set before accept, so that the flag is in place when exec returns and the caller asks
        // Printing.
        printing_ = true;
        accept();
    });
    connect(preview, &QPushButton::clicked, this, [this] {
        // The callback is optional; without one the button does nothing. The values are read at
        // the click, so edits not yet accepted show in the preview.
        if (preview_) preview_(Settings());
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {ok, print, preview, cancel}) buttons->addWidget(button);
    buttons->addStretch(1);

    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(kindBox);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
}

// Reads the widgets afresh on each call, so it serves both the preview in the middle of editing
// and the caller after the dialog has closed.
ReportSettings QvPrintU::Settings() const {
    ReportSettings s;
    s.description = fields_[0]->text().toStdString();
    s.sample = fields_[1]->text().toStdString();
    s.operatorName = fields_[2]->text().toStdString();
    s.validation = fields_[3]->text().toStdString();
    // The button group is exclusive, so one button is checked and the kind is set once.
    for (int k = 0; k < 3; ++k)
        if (kinds_[static_cast<size_t>(k)]->isChecked()) s.reportKind = k;
    return s;
}

}  // namespace quorvel
