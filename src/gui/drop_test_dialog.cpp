// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/drop_test_dialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/param_dialog_parts.h"

namespace quorvel {

namespace {

// Lets the operator run the drop test held by DocAccessories. The constructor opens the test there
// and fills the fields from the stored values; StartTest and Close pass the fields back only after
// ReadFields has accepted them. The dialog keeps no figures of its own: ShowResults redraws the
// four labels from Results() after the calls that may change them. Both ways out, Close and
// reject, end a running test before they close it in the accessories.
constexpr ParamRange kValveTime{1, 999};
constexpr ParamRange kPause{1, 9999};
constexpr ParamRange kPotential{-4000, 4000};

QPushButton* Button(QWidget* parent, const char* text, const char* name) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter typed in a number
    // field would press one of them.
    b->setAutoDefault(false);
    return b;
}

QLabel* ResultLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFrameShape(QFrame::StyledPanel);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(70);
    return label;
}

}  // namespace

DropTestDialog::DropTestDialog(DocAccessories& accessories, Operator& op, QWidget* parent)
    : QDialog(parent), accessories_(accessories), op_(op) {
    setWindowTitle(QStringLiteral("Test kropli elektrody CGMDE"));
    // Has its counterpart in CloseDropTest, which Close and reject both call; a new way out of the
    // dialog must call it too.
    accessories_.OpenDropTest();
    const DropTestValues v = accessories_.DropTest();
    valveTime_ = MakeIntField(this, QStringLiteral("valveTime"), v.valveTime);
    pause_ = MakeIntField(this, QStringLiteral("pause"), v.pause);
    potentialOn_ = new QCheckBox(QStringLiteral("Po&tencjał"), this);
    potentialOn_->setObjectName(QStringLiteral("potentialOn"));
    potentialOn_->setChecked(v.potentialOn);
    potential_ = MakeIntField(this, QStringLiteral("potential"), v.potential);
    // The first state is set by hand: toggled reports changes only, and setChecked ran before the
    // connection below was made.
    potential_->setEnabled(v.potentialOn);
    connect(potentialOn_, &QCheckBox::toggled, potential_, &QLineEdit::setEnabled);
    // The potential's only label is the box that switches it on.
    potential_->setAccessibleName(QStringLiteral("Potencjał"));
    potential_->setAccessibleDescription(QStringLiteral("mV"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Otwarcie zaworu [ms]"), valveTime_);
    form->addRow(QStringLiteral("Czas &przerwy [ms]"), pause_);
    auto* potentialRow = new QHBoxLayout;
    potentialRow->addWidget(potential_);
    potentialRow->addWidget(new QLabel(QStringLiteral("mV"), this));
    form->addRow(potentialOn_, potentialRow);

    auto* results = new QGroupBox(QStringLiteral("Wyniki"), this);
    auto* grid = new QGridLayout(results);
    count_ = ResultLabel(results, "count");
    mean_ = ResultLabel(results, "mean");
    deviation_ = ResultLabel(results, "deviation");
    pulses_ = ResultLabel(results, "pulses");
    const char* captions[] = {"Liczba testów", "Wynik sredni", "Odchylenie standardowe",
                              "Liczba impulsów"};
    // Runs parallel to captions: the same index gives the text and its label, so a new figure
    // needs an entry in both arrays and a higher loop bound.
    QLabel* values[] = {count_, mean_, deviation_, pulses_};
    for (int row = 0; row < 4; ++row) {
        grid->addWidget(new QLabel(QString::fromUtf8(captions[row]), results), row, 0);
        grid->addWidget(values[row], row, 1);
        // A screen reader reads each figure with the caption beside it.
        values[row]->setAccessibleName(QString::fromUtf8(captions[row]));
    }

    auto* init = Button(this, "&Inicjalizacja", "init");
    auto* start = Button(this, "&Start testu", "start");
    auto* end = Button(this, "&Koniec testu", "end");
    auto* close = Button(this, "&Zamknij", "close");
    auto* cancel = Button(this, "&Anuluj", "cancel");
    cancel->setEnabled(false);
    connect(init, &QPushButton::clicked, this, &DropTestDialog::Init);
    connect(start, &QPushButton::clicked, this, &DropTestDialog::StartTest);
    connect(end, &QPushButton::clicked, this, &DropTestDialog::EndTest);
    connect(close, &QPushButton::clicked, this, &DropTestDialog::Close);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {init, start, end, close, cancel}) buttons->addWidget(b);
    buttons->addStretch();

    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(results);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(buttons);
    ShowResults();
}

// One FieldReader goes through the fields and is asked for its verdict once, after the last Read.
// On nullopt the callers return without touching the accessories.
std::optional<DropTestValues> DropTestDialog::ReadFields() {
    FieldReader reader(op_);
    DropTestValues v;
    v.valveTime = reader.Read(valveTime_, kValveTime);
    v.pause = reader.Read(pause_, kPause);
    v.potentialOn = potentialOn_->isChecked();
    // The potential counts only while its box is checked; otherwise the stored one stays.
    v.potential =
        v.potentialOn ? reader.Read(potential_, kPotential) : accessories_.DropTest().potential;
    if (!reader.Ok()) return std::nullopt;
    return v;
}

void DropTestDialog::ShowResults() {
    const DropTestResults& r = accessories_.Results();
    count_->setText(QString::fromStdString(r.CountText()));
    mean_->setText(QString::fromStdString(r.MeanText()));
    deviation_->setText(QString::fromStdString(r.DeviationText()));
    pulses_->setText(QString::fromStdString(r.PulsesText()));
}

// Does not go through ReadFields, so it works whatever the fields contain.
void DropTestDialog::Init() {
    accessories_.InitDropTest();
    ShowResults();
}

void DropTestDialog::StartTest() {
    const std::optional<DropTestValues> v = ReadFields();
    if (!v) return;
    accessories_.StartDropTest(*v);
    ShowResults();
}

void DropTestDialog::EndTest() {
    // On false the labels keep the figures they already show.
    if (accessories_.EndDropTest()) ShowResults();
}

// The fields are checked before anything is ended: a rejected entry leaves the dialog open and a
// running test going.
void DropTestDialog::Close() {
    const std::optional<DropTestValues> v = ReadFields();
    if (!v) return;
    accessories_.EndDropTestWithoutResult();
    accessories_.CloseDropTest(*v);
    QDialog::accept();
}

// Hands the accessories their own current values instead of the fields, so unconfirmed edits are
// dropped and a bad entry cannot keep the window open.
void DropTestDialog::reject() {
    accessories_.EndDropTestWithoutResult();
    accessories_.CloseDropTest(accessories_.DropTest());
    QDialog::reject();
}

}  // namespace quorvel
