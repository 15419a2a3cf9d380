// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/cgmde_dialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/param_dialog_parts.h"

namespace quorvel {

namespace {

// Edits four numbers and a mode held by the caller, through references that must outlive the
// dialog. The constructor copies the current values into the fields; accept() reads the fields
// back, and only when all of them pass their range does it write anything. Cancel therefore leaves
// the caller's set and drop count untouched. WithUnit puts a unit text beside a field, which hides
// the field from the form and is why two labels are linked by hand.
QWidget* WithUnit(QWidget* parent, QLineEdit* field, const char* unit) {
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the field to this layout also makes box its parent, in place of the dialog it was
    // created with.
    layout->addWidget(field);
    layout->addWidget(new QLabel(QString::fromUtf8(unit), box));
    layout->addStretch();
    return box;
}

}  // namespace

CgmdeDialog::CgmdeDialog(CurveParams& set, int& dropsBeforeMeasurement, int family, Operator& op,
                         QWidget* parent)
    : QDialog(parent), set_(set), drops_(dropsBeforeMeasurement), family_(family), op_(op) {
    setWindowTitle(QStringLiteral("Parametry CGMDE"));
    impulses_ = MakeIntField(this, QStringLiteral("impulses"), set_[slot::CgmdeImpulseCount]);
    valveTime_ = MakeIntField(this, QStringLiteral("valveTime"), set_[slot::CgmdeValveTime]);
    pauseTime_ = MakeIntField(this, QStringLiteral("pauseTime"), set_[slot::CgmdePauseTime]);
    dropsField_ = MakeIntField(this, QStringLiteral("drops"), drops_);

    auto* form = new QFormLayout;
    // These two labels are kept in variables because their buddy links have to be set again after
    // addRow.
    QLabel* valveLabel = BuddyLabel("Czas otwarcia zaworu", 'z', valveTime_);
    QLabel* pauseLabel = BuddyLabel("Czas przerwy pomiędzy impulsami", 'p', pauseTime_);
    form->addRow(BuddyLabel("Liczba impulsów", 'i', impulses_), impulses_);
    form->addRow(valveLabel, WithUnit(this, valveTime_, "ms"));
    form->addRow(pauseLabel, WithUnit(this, pauseTime_, "ms"));
    form->addRow(BuddyLabel("Krople przed pomiarem", 'k', dropsField_), dropsField_);
    // The form makes a label the buddy of its row's box; the field itself is meant. A screen
    // reader looks for the label beside the field, so these two are named outright.
    valveLabel->setBuddy(valveTime_);
    pauseLabel->setBuddy(pauseTime_);
    // text() returns a copy, so removing the ampersand cleans the spoken name while the label
    // keeps its Alt letter.
    valveTime_->setAccessibleName(valveLabel->text().remove('&'));
    pauseTime_->setAccessibleName(pauseLabel->text().remove('&'));
    // The unit stands in a separate label that is not tied to the field, so it is repeated here
    // for a screen reader.
    valveTime_->setAccessibleDescription(QStringLiteral("ms"));
    pauseTime_->setAccessibleDescription(QStringLiteral("ms"));

    auto* modeBox = new QGroupBox(Mnemonic("Sposób generacji", 's'), this);
    mode_ = MakeRadioGroup(modeBox, {"jedna kropla", "sekwencja kropli", "i-t", "i-t (sumowanie)"},
                           QStringLiteral("mode"));
    CheckRadio(mode_, set_[slot::CgmdeMode]);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Anuluj"));
    // OK leads to the overridden accept(), so the dialog cannot close with OK before the fields
    // were checked.
    connect(buttons, &QDialogButtonBox::accepted, this, &CgmdeDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CgmdeDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(modeBox);
    layout->addWidget(buttons);
}

void CgmdeDialog::accept() {
    FieldReader reader(op_);
    // The range depends on the family and is dereferenced directly, so family_ must be one for
    // which ParamRangeFor has these three slots.
    const int impulses = reader.Read(impulses_, *ParamRangeFor(family_, slot::CgmdeImpulseCount));
    const int valve = reader.Read(valveTime_, *ParamRangeFor(family_, slot::CgmdeValveTime));
    const int pause = reader.Read(pauseTime_, *ParamRangeFor(family_, slot::CgmdePauseTime));
    // The drop count is not a slot of the set, so it has a fixed range that does not depend on the
    // family.
    const int drops = reader.Read(dropsField_, kDropsRange);
    // All four values are read into locals before this test. One bad field thus leaves the set as
    // it was, with no mix of old and new values, and the dialog stays open for a correction.
    if (!reader.Ok()) return;
    set_[slot::CgmdeImpulseCount] = impulses;
    set_[slot::CgmdeValveTime] = valve;
    set_[slot::CgmdePauseTime] = pause;
    // A stored mode outside the four buttons stays as it was.
    if (mode_->checkedId() >= 0) set_[slot::CgmdeMode] = mode_->checkedId();
    drops_ = drops;
    QDialog::accept();
}

}  // namespace quorvel
