// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/accessories_dialog.h"

#include <QButtonGroup>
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

// Fills a form from the document's accessory values on construction and turns the fields back into
// an AccessoryValues on demand. ReadFields is the one path from widgets to values: accept and both
// test buttons go through it, and each stops without calling the document when it gives nullopt.
// The tests use what is typed at that moment and leave the dialog open, so a hammer force can be
// tried before it is confirmed. All three commands pass the same requests_ object, which lives as
// long as the dialog.
constexpr ParamRange kPercent{0, 100};
// In milliseconds, the unit shown beside the field; the limits match kPercent but the quantity
// differs, so the two are kept apart.
constexpr ParamRange kPulseTime{0, 100};

QWidget* WithUnit(QWidget* parent, QLineEdit* field, const char* unit) {
    field->setAccessibleDescription(QString::fromUtf8(unit));
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the field to the box's layout moves it from the dialog to the box as its Qt parent,
    // so the box then owns it.
    layout->addWidget(field);
    layout->addWidget(new QLabel(QString::fromUtf8(unit), box));
    layout->addStretch();
    return box;
}

// A row of the field's label and the field beside its unit. The label is attached to the field
// itself (not to the box around it) so that its letter and screen readers reach the field; the
// form would make the box the buddy, so the buddy is set after the row is added.
void AddFieldRow(QFormLayout* form, QWidget* parent, const char* text, QLineEdit* field,
                 const char* unit) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    form->addRow(label, WithUnit(parent, field, unit));
    label->setBuddy(field);
    // A screen reader gets the plain text: "&Czas impulsu młotka" is announced as "Czas impulsu
    // młotka". The removal works on a copy, so the visible label keeps its letter.
    field->setAccessibleName(QString(label->text()).remove(QLatin1Char('&')));
}

// Hands the new group back through the reference, which is how purge_ and stirring_ get their
// values. The order of the two texts matters: ReadFields takes id 1 as true, so "tak" must stay
// second.
QGroupBox* NoYesBox(QWidget* parent, const QString& title, const QString& prefix,
                    QButtonGroup*& group, bool value) {
    auto* box = new QGroupBox(title, parent);
    group = MakeRadioGroup(box, {"nie", "tak"}, prefix);
    CheckRadio(group, value ? 1 : 0);
    return box;
}

}  // namespace

AccessoriesDialog::AccessoriesDialog(DocAccessories& accessories, Operator& op, QWidget* parent)
    : QDialog(parent), accessories_(accessories), op_(op) {
    setWindowTitle(QStringLiteral("Akcesoria"));
    const AccessoryValues v = accessories_.Values();
    stirrer_ = MakeIntField(this, QStringLiteral("stirrerSpeed"), v.stirrerSpeed);
    hammerForce_ = MakeIntField(this, QStringLiteral("hammerForce"), v.hammerForce);
    hammerTime_ = MakeIntField(this, QStringLiteral("hammerPulseTime"), v.hammerPulseTime);

    auto* form = new QFormLayout;
    // The letters after "&" are unique within the dialog; a new label must avoid S, I, C, D, E, T,
    // Z, O and A or Alt plus the letter becomes ambiguous.
    AddFieldRow(form, this, "&Szybkość mieszadła", stirrer_, "%");
    AddFieldRow(form, this, "S&iła młotka", hammerForce_, "%");
    AddFieldRow(form, this, "&Czas impulsu młotka", hammerTime_, "ms");

    auto* flags = new QHBoxLayout;
    flags->addWidget(
        NoYesBox(this, QStringLiteral("O&dtlenianie"), QStringLiteral("purge"), purge_, v.purge));
    flags->addWidget(NoYesBox(this, QStringLiteral("Mi&eszanie"), QStringLiteral("stirring"),
                              stirring_, v.stirring));

    auto* hammer = new QPushButton(QStringLiteral("&Test młotka"), this);
    hammer->setObjectName(QStringLiteral("hammerTest"));
    // Push buttons in a QDialog are auto-default, so a focused test button would take Enter over
    // from OK. With this off, Enter does not fire the hammer.
    hammer->setAutoDefault(false);
    auto* valve = new QPushButton(QStringLiteral("Test &zaworu CGMDE (10 ms)"), this);
    valve->setObjectName(QStringLiteral("valveTest"));
    valve->setAutoDefault(false);
    connect(hammer, &QPushButton::clicked, this, &AccessoriesDialog::HammerTest);
    connect(valve, &QPushButton::clicked, this, &AccessoriesDialog::ValveTest);
    auto* tests = new QHBoxLayout;
    tests->addWidget(hammer);
    tests->addWidget(valve);

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Anuluj"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(ok, &QPushButton::clicked, this, &AccessoriesDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &AccessoriesDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    // The four inner layouts were created without a parent; adding them here gives them to this
    // layout, which deletes them with the dialog.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(flags);
    layout->addLayout(tests);
    layout->addLayout(buttons);
}

std::optional<AccessoryValues> AccessoriesDialog::ReadFields() {
    FieldReader reader(op_);
    AccessoryValues v;
    v.stirrerSpeed = reader.Read(stirrer_, kPercent);
    v.hammerForce = reader.Read(hammerForce_, kPercent);
    v.hammerPulseTime = reader.Read(hammerTime_, kPulseTime);
    // Asked once, after all three reads, so one refused field drops the whole set: 50, 120 and 10
    // give nullopt because the force 120 is above 100.
    if (!reader.Ok()) return std::nullopt;
    v.purge = purge_->checkedId() == 1;
    v.stirring = stirring_->checkedId() == 1;
    return v;
}

void AccessoriesDialog::accept() {
    const std::optional<AccessoryValues> v = ReadFields();
    if (!v) return;
    // Hides the window and sets the result but does not destroy the object, so the members are
    // still usable. Confirm runs after the dialog has closed, and its outcome cannot keep it open.
    QDialog::accept();
    accessories_.Confirm(*v, requests_);
}

void AccessoriesDialog::HammerTest() {
    if (const std::optional<AccessoryValues> v = ReadFields())
        accessories_.HammerTest(*v, requests_);
}

// Needs valid fields like the hammer test, although its label names a fixed 10 ms: a stirrer speed
// of 150 blocks the valve test too.
void AccessoriesDialog::ValveTest() {
    if (const std::optional<AccessoryValues> v = ReadFields())
        accessories_.ValveTest(*v, requests_);
}

}  // namespace quorvel
