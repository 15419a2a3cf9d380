// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/standard_addition_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "calibration/calibration_texts.h"
#include "document/cquorvel_doc.h"
#include "document/messages.h"
#include "gui/calibration_row_labels.h"

namespace quorvel {

namespace {

// Edits the inputs of a standard-addition calculation: one volume for each calibration row, plus
// the solution volume, the standard's concentration and a flag to ignore the added volume. The
// constructor fills the fields from the calibration state, and OnOk() parses them all before it
// writes anything back. The edits in volumes_ and the entries in rows_ are parallel lists, so
// index i means the same row in both. Numbers become text through FormatCalibrationValue() and are
// read back through ParseNumberField().
QLineEdit* NumberEdit(QWidget* owner, double value, const char* name) {
    auto* edit = new QLineEdit(QString::fromStdString(FormatCalibrationValue(value)), owner);
    edit->setObjectName(QString::fromLatin1(name));
    // The limit also applies to the text set above: a formatted value longer than 12 characters
    // would be cut.
    edit->setMaxLength(12);
    return edit;
}

}  // namespace

StandardAdditionDialog::StandardAdditionDialog(CQuorvelDoc& doc,
                                               const std::vector<CalibrationDataRow>& rows,
                                               QWidget* parent)
    : QDialog(parent), doc_(doc), rows_(rows) {
    setWindowTitle(QStringLiteral("Obliczanie stężenia"));
    const Calibration& cal = doc_.Calibration().State();
    auto* grid = new QGridLayout;
    // One edit is expected back for each entry of rows_, in the same order; the loop below and
    // OnOk() pair them by index.
    volumes_ = AddCalibrationRows(grid, this, rows_, "&Dodatek wzorca / ml", "volume");
    for (size_t i = 0; i < rows_.size(); ++i) {
        // rows_ may list only some of the calibration's rows, so the table is indexed by the row
        // number stored in the entry and not by i. With entries for rows 0 and 2, volumes_[1]
        // shows cal.rows[2].
        const double stored = cal.rows[static_cast<size_t>(rows_[i].row)].standardVolume;
        volumes_[i]->setText(QString::fromStdString(FormatCalibrationValue(stored)));
    }

    auto* solution = new QGridLayout;
    auto* volumeLabel = new QLabel(QStringLiteral("Objetość &roztworu V0 = "), this);
    solution->addWidget(volumeLabel, 0, 0);
    solutionVolume_ = NumberEdit(this, cal.solutionVolume, "solutionVolume");
    // The buddy makes the label's Alt shortcut move the focus to this edit.
    volumeLabel->setBuddy(solutionVolume_);
    // The unit stands in a separate label, so it is also given to screen readers as the field's
    // description.
    solutionVolume_->setAccessibleDescription(QStringLiteral("ml"));
    solution->addWidget(solutionVolume_, 0, 1);
    solution->addWidget(new QLabel(QStringLiteral("ml"), this), 0, 2);
    auto* concentrationLabel = new QLabel(QStringLiteral("Stężenie &wzorca CW   = "), this);
    solution->addWidget(concentrationLabel, 1, 0);
    standardConcentration_ = NumberEdit(this, cal.standardConcentration, "standardConcentration");
    concentrationLabel->setBuddy(standardConcentration_);
    standardConcentration_->setAccessibleDescription(
        QString::fromUtf8(ConcentrationUnitName(cal.unit)));
    solution->addWidget(standardConcentration_, 1, 1);
    auto* unit = new QLabel(QString::fromUtf8(ConcentrationUnitName(cal.unit)), this);
    unit->setObjectName(QStringLiteral("unit"));
    solution->addWidget(unit, 1, 2);
    ignoreVolume_ = new QCheckBox(QStringLiteral("&Nie uwzględniaj objetości wzorca"), this);
    ignoreVolume_->setObjectName(QStringLiteral("ignoreVolume"));
    ignoreVolume_->setChecked(cal.ignoreStandardVolume != 0);

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    // Enter in a field then acts as OK.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Anuluj"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(ok, &QPushButton::clicked, this, &StandardAdditionDialog::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(solution);
    layout->addWidget(ignoreVolume_);
    layout->addLayout(buttons);
}

void StandardAdditionDialog::OnOk() {
    // Values are collected here first, so a bad field further down cannot leave the calibration
    // half updated.
    std::vector<double> volumes;
    for (QLineEdit* edit : volumes_) {
        const std::optional<double> v = ParseNumberField(edit->text().toStdString());
        if (!v) {
            // The first unreadable field ends the attempt: a message appears, nothing is stored
            // and the entries stay for correction.
            doc_.Op().ShowMessage(kInvalidData);
            return;
        }
        volumes.push_back(*v);
    }
    const auto v0 = ParseNumberField(solutionVolume_->text().toStdString());
    const auto cw = ParseNumberField(standardConcentration_->text().toStdString());
    if (!v0 || !cw) {
        doc_.Op().ShowMessage(kInvalidData);
        return;
    }
    CalibrationArea& cal = doc_.Calibration();
    // Reached only when every field has parsed, so volumes holds exactly one number for each entry
    // of rows_.
    for (size_t i = 0; i < rows_.size(); ++i) cal.SetRowStandardVolume(rows_[i].row, volumes[i]);
    cal.SetAdditionInputs(*v0, *cw, ignoreVolume_->isChecked());
    accept();
}

}  // namespace quorvel
