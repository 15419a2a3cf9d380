// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/calibration_data_dialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "calibration/calibration_texts.h"
#include "document/cquorvel_doc.h"
#include "document/messages.h"
#include "gui/calibration_row_labels.h"
#include "gui/standard_addition_dialog.h"

namespace quorvel {

// Collects the concentrations of the standards, one field per row handed in. The calibrate button
// parses the fields and, once they all read as numbers, keeps a full row array in confirmed_ and
// accepts; the document is not written. The compute button goes the other way: it writes heights
// and unit into the document's calibration, lets a second dialog take the volumes, and copies the
// computed concentrations back into the fields. Both start from RowsWithHeights, and both rely on
// rows_ and concentrations_ sharing one index.
CalibrationDataDialog::CalibrationDataDialog(CQuorvelDoc& doc, std::vector<CalibrationDataRow> rows,
                                             QWidget* parent)
    : QDialog(parent), doc_(doc), rows_(std::move(rows)) {
    setWindowTitle(QStringLiteral("Dane do kalibracji"));
    if (rows_.size() > static_cast<size_t>(kCalibrationRows))
        rows_.resize(static_cast<size_t>(kCalibrationRows));
    auto* grid = new QGridLayout;
    concentrations_ = AddCalibrationRows(grid, this, rows_, "&Steżenie", "concentration");
    // A row without a concentration keeps an empty field instead of showing a number nobody
    // entered.
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].hasConcentration)
            concentrations_[i]->setText(
                QString::fromStdString(FormatCalibrationValue(rows_[i].concentration)));
    }

    auto* unitBox = new QGroupBox(QStringLiteral("&Jednostka stężenia"), this);
    auto* unitRow = new QHBoxLayout(unitBox);
    unit_ = new QButtonGroup(this);
    unit_->setObjectName(QStringLiteral("unit"));
    // The button id is the unit's index, so Unit() can return checkedId() without a lookup.
    for (int u = 0; u < kConcentrationUnits; ++u) {
        auto* radio = new QRadioButton(QString::fromUtf8(ConcentrationUnitName(u)), unitBox);
        unit_->addButton(radio, u);
        unitRow->addWidget(radio);
    }
    // button() gives null for a stored unit that has no button; then none is checked.
    if (QAbstractButton* current = unit_->button(doc_.Calibration().State().unit))
        current->setChecked(true);

    auto* calibrate = new QPushButton(QStringLiteral("&Kalibracja"), this);
    calibrate->setObjectName(QStringLiteral("calibrate"));
    calibrate->setDefault(true);
    auto* compute = new QPushButton(QStringLiteral("&Obliczanie stężenia"), this);
    compute->setObjectName(QStringLiteral("compute"));
    auto* cancel = new QPushButton(QStringLiteral("&Anuluj"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(calibrate, &QPushButton::clicked, this, &CalibrationDataDialog::OnCalibrate);
    connect(compute, &QPushButton::clicked, this, &CalibrationDataDialog::OnComputeConcentrations);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(calibrate);
    buttons->addWidget(compute);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(unitBox);
    layout->addLayout(buttons);
}

int CalibrationDataDialog::Unit() const {
    // checkedId() is -1 while no button is checked, and a stored unit without a button is then
    // handed back unchanged.
    return unit_->checkedId() >= 0 ? unit_->checkedId() : doc_.Calibration().State().unit;
}

std::array<CalibrationRow, kCalibrationRows> CalibrationDataDialog::RowsWithHeights() const {
    // Starting from a copy keeps the rows that are not shown. An entry's own row member picks the
    // target, not its place in the dialog: entries for rows 0 and 3 leave rows 1 and 2 as they
    // were.
    std::array<CalibrationRow, kCalibrationRows> rows = doc_.Calibration().State().rows;
    for (const CalibrationDataRow& shown : rows_) {
        CalibrationRow& row = rows[static_cast<size_t>(shown.row)];
        row.used = 1;
        row.height = shown.height;
    }
    return rows;
}

void CalibrationDataDialog::OnCalibrate() {
    std::array<CalibrationRow, kCalibrationRows> rows = RowsWithHeights();
    for (size_t i = 0; i < rows_.size(); ++i) {
        // The first field that does not parse gets the focus and ends the attempt. The values
        // gathered so far sit in a local copy, so confirmed_ changes only when the whole set is
        // good.
        const std::optional<double> c = ParseNumberField(concentrations_[i]->text().toStdString());
        if (!c) {
            doc_.Op().ShowMessage(kInvalidData);
            concentrations_[i]->setFocus();
            return;
        }
        rows[static_cast<size_t>(rows_[i].row)].concentration = *c;
    }
    confirmed_ = rows;
    accept();
}

void CalibrationDataDialog::OnComputeConcentrations() {
    CalibrationArea& area = doc_.Calibration();
    const std::array<CalibrationRow, kCalibrationRows> rows = RowsWithHeights();
    // Used flags and heights go into the document before the volumes are asked for, and they stay
    // there if that dialog is cancelled. Concentrations typed so far are not written.
    for (size_t r = 0; r < rows.size(); ++r) {
        area.SetRowUsed(static_cast<int>(r), rows[r].used);
        area.SetRowHeight(static_cast<int>(r), rows[r].height);
    }
    area.SetUnit(Unit());
    // Bound before the computation but read after it, so the loop at the end depends on State()
    // giving a reference to the live calibration.
    const Calibration& cal = area.State();
    StandardAdditionDialog volumes(doc_, rows_, this);
    if (volumes.exec() != QDialog::Accepted) return;
    if (!doc_.Calibration().ComputeAdditionConcentrations()) return;
    // Only the rows with a curve were computed; the others keep what the operator typed.
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (!rows_[i].hasCurve) continue;
        const double c = cal.rows[static_cast<size_t>(rows_[i].row)].concentration;
        concentrations_[i]->setText(QString::fromStdString(FormatCalibrationValue(c)));
    }
}

}  // namespace quorvel
