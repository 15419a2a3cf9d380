// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/pauses_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/param_dialog_parts.h"

namespace quorvel {

// Lays out one row of potential, minutes and seconds for each pause slot, filled from the set
// handed in, and writes the rows back on "OK". The constructor reads the pause count once and
// enables that many rows; the enabled state then tells accept() which rows to check, so the count
// is not looked up again. accept() gathers the values in local arrays and touches set_ only when
// FieldReader has refused none, so a refused field leaves the set unchanged and the dialog open.
// set_ is a reference, so the set must outlive the dialog.
PausesDialog::PausesDialog(CurveParams& set, int family, Operator& op, QWidget* parent)
    : QDialog(parent), set_(set), family_(family), op_(op) {
    setWindowTitle(QStringLiteral("Parametry przerw"));
    auto* grid = new QGridLayout;
    auto* potentialHeader = new QLabel(QStringLiteral("&Potencjał [mV]"), this);
    auto* timeHeader = new QLabel(QStringLiteral("&Czas [minuty : sekundy]"), this);
    grid->addWidget(potentialHeader, 0, 1);
    grid->addWidget(timeHeader, 0, 2, 1, 3);
    // A stored count below 0 enables no row and one above kPauseSlots enables them all; a count of
    // 3 enables i = 0, 1 and 2, labelled 1 to 3.
    const int used = std::clamp(set_[slot::PauseCount], 0, slot::kPauseSlots);
    for (int i = 0; i < slot::kPauseSlots; ++i) {
        const bool enabled = i < used;
        const QString n = QString::number(i + 1);
        Row& row = rows_[i];
        row.potential = MakeIntField(this, QStringLiteral("potential") + n,
                                     enabled ? set_[slot::PausePotential + i] : 0);
        row.minutes = MakeIntField(this, QStringLiteral("minutes") + n,
                                   enabled ? set_[slot::PauseMinutes + i] : 0);
        row.seconds = MakeIntField(this, QStringLiteral("seconds") + n,
                                   enabled ? set_[slot::PauseSeconds + i] : 0);
        for (QLineEdit* field : {row.potential, row.minutes, row.seconds}) {
            field->setEnabled(enabled);
        }
        // Alt+digit reaches a row; the headers reach the first row's potential and time.
        auto* rowLabel = new QLabel(QLatin1Char('&') + n + QLatin1Char('.'), this);
        rowLabel->setBuddy(row.potential);
        row.potential->setAccessibleName(QStringLiteral("Potencjał przerwy ") + n);
        row.potential->setAccessibleDescription(QStringLiteral("mV"));
        row.minutes->setAccessibleName(QStringLiteral("Minuty przerwy ") + n);
        row.seconds->setAccessibleName(QStringLiteral("Sekundy przerwy ") + n);
        if (i == 0) {
            potentialHeader->setBuddy(row.potential);
            timeHeader->setBuddy(row.minutes);
        }
        grid->addWidget(rowLabel, i + 1, 0);
        grid->addWidget(row.potential, i + 1, 1);
        grid->addWidget(row.minutes, i + 1, 2);
        grid->addWidget(new QLabel(QStringLiteral(":"), this), i + 1, 3);
        grid->addWidget(row.seconds, i + 1, 4);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Anuluj"));
    connect(buttons, &QDialogButtonBox::accepted, this, &PausesDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PausesDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

void PausesDialog::accept() {
    // The braces zero the arrays, so a row skipped below is stored as 0, whatever its slots held
    // before.
    std::array<int32_t, slot::kPauseSlots> potential{}, minutes{}, seconds{};
    FieldReader reader(op_);
    for (int i = 0; i < slot::kPauseSlots; ++i) {
        if (!rows_[i].potential->isEnabled()) continue;
        // The slots of one kind lie next to each other, so row i is the first slot plus i. After a
        // refusal Read returns 0 for the remaining fields, and the check after the loop keeps
        // those zeros out of set_.
        potential[i] =
            reader.Read(rows_[i].potential, *ParamRangeFor(family_, slot::PausePotential + i));
        minutes[i] = reader.Read(rows_[i].minutes, *ParamRangeFor(family_, slot::PauseMinutes + i));
        seconds[i] = reader.Read(rows_[i].seconds, *ParamRangeFor(family_, slot::PauseSeconds + i));
    }
    if (!reader.Ok()) return;
    for (int i = 0; i < slot::kPauseSlots; ++i) {
        set_[slot::PausePotential + i] = potential[i];
        set_[slot::PauseMinutes + i] = minutes[i];
        set_[slot::PauseSeconds + i] = seconds[i];
    }
    QDialog::accept();
}

}  // namespace quorvel
