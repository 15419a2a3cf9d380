// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/linear_param_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <tuple>

#include "analyzer/param_rules.h"
#include "gui/param_dialog_parts.h"

namespace quorvel {

namespace {

// Runs the parameter dialog for linear techniques: it loads settings_.linear into the controls,
// keeps labels and enabling in step with the choices, and writes the result back in Store.
// BuildLayout makes the controls first, then the constructor sets the choices and connects the
// signals. Two refresh paths follow the operator: UpdateLabels depends on the sweep mode and the
// start option, UpdateEnabling on the electrode choice and the pause count. Store collects
// everything in a separate structure, so a refused field leaves settings_.linear unchanged.
QLabel* Label(const char* text) {
    return new QLabel(QString::fromUtf8(text));
}

// The labels that change with the sweep mode keep their shortcut letters.
QString TimeLabel(const char* text) {
    return Mnemonic(text, 't');
}
QString AveragingLabel(const char* text) {
    return Mnemonic(text, 'i');
}

// Gives a screen reader the box title and the unit, as in "Potencjał i czas, mV". The field's
// parent must already be its group box, because the cast is not checked. A null unit leaves the
// title alone.
void Describe(QLineEdit* field, const char* unit) {
    QString description = static_cast<QGroupBox*>(field->parentWidget())->title().remove('&');
    if (unit != nullptr) description += QStringLiteral(", ") + QString::fromUtf8(unit);
    field->setAccessibleDescription(description);
}

// Text that is not a whole number, including an empty field, counts as 0, so the enabling can be
// worked out while the operator is still typing.
int IntOrZero(const QLineEdit* field) {
    return field->text().trimmed().toInt();
}

// The dialog rounds the second rate to "2.1 mV/s"; the parameter panel shows it as "2.08 mV/s".
QString RateButtonText(int index) {
    if (index == 1) return QStringLiteral("2.1 mV/s");
    return QString::fromUtf8(ScanRateName(index));
}

}  // namespace

// The choices are set before the signals are connected. Otherwise checking the stored sweep mode
// would run OnSweepChosen and could replace the stored averaging, and setting the start option
// would write startPotentialFlag. The two update calls at the end then do once what the signals
// would have done.
LinearParamDialog::LinearParamDialog(MeasurementSettings& settings, Operator& op, QWidget* parent)
    : ParamDialogBase(settings, family::Linear, op, parent) {
    setWindowTitle(QStringLiteral("Parametry pomiaru - techniki liniowe"));
    BuildLayout();

    const CurveParams& set = settings_.linear;
    CheckRadio(rate_, set[slot::StepOrRate]);
    CheckRadio(cell_, set[slot::Cell]);
    CheckRadio(sweepMode_, set[slot::SweepMode]);
    // The parameter is a number, and any value but 0 ticks the box.
    startOption_->setChecked(set[slot::StartPotentialOption] != 0);
    rangeElectrode_->Load(set[slot::Electrode], set[slot::CurrentRange]);

    connect(rangeElectrode_, &RangeElectrodeGroups::Changed, this,
            &LinearParamDialog::UpdateEnabling);
    connect(pauseCount_, &QLineEdit::textChanged, this, &LinearParamDialog::UpdateEnabling);
    connect(sweepMode_, &QButtonGroup::idToggled, this, &LinearParamDialog::OnSweepChosen);
    connect(startOption_, &QCheckBox::toggled, this, &LinearParamDialog::OnStartOptionToggled);
    UpdateLabels();
    UpdateEnabling();
}

// Only creates and places the controls. The number fields receive their stored values here, while
// the radio buttons and the check box are set afterwards by the constructor.
void LinearParamDialog::BuildLayout() {
    const CurveParams& set = settings_.linear;

    auto* rateBox = new QGroupBox(Mnemonic("dE/dt", 'd'), this);
    auto* rateLayout = new QVBoxLayout(rateBox);
    rateLayout->setSpacing(2);
    rate_ = new QButtonGroup(rateBox);
    // The index becomes the button id, and Store writes that id back as the rate, so the buttons
    // must keep the order of the stored rate numbers.
    for (int i = 0; i < kDialogScanRateCount; ++i) {
        auto* button = new QRadioButton(RateButtonText(i), rateBox);
        button->setObjectName(QStringLiteral("rate") + QString::number(i));
        rate_->addButton(button, i);
        rateLayout->addWidget(button);
    }

    // Supplies two separate boxes, range and electrode, which are placed individually in the grid
    // below.
    rangeElectrode_ = new RangeElectrodeGroups(this);
    rangeElectrode_->ElectrodeBox()->setTitle(Mnemonic("Elektroda", 'e'));
    auto* cellBox = new QGroupBox(Mnemonic("Naczynie", 'y'), this);
    cell_ = MakeRadioGroup(cellBox, {"2 - elektr.", "3 - elektr.", "wewnętrzne"},
                           QStringLiteral("cell"));
    auto* sweepBox = new QGroupBox(QStringLiteral("Pomiar"), this);
    sweepMode_ = MakeRadioGroup(sweepBox, {"pojedynczy", "cykliczny", "wielocykliczny"},
                                QStringLiteral("sweep"));

    auto* potentialBox = new QGroupBox(QStringLiteral("Potencjał i czas"), this);
    auto* potentialGrid = new QGridLayout(potentialBox);
    ep_ = MakeIntField(potentialBox, QStringLiteral("ep"), set[slot::StartPotential]);
    ek_ = MakeIntField(potentialBox, QStringLiteral("ek"), set[slot::EndPotential]);
    es_ = MakeIntField(potentialBox, QStringLiteral("es"), set[slot::PulseAmplitude]);
    td_ = MakeIntField(potentialBox, QStringLiteral("td"), set[slot::DelayTime]);
    // The label and unit of this field are kept in members because UpdateLabels changes their
    // texts with the sweep mode. The text given here is only a start.
    tdLabel_ = new QLabel(TimeLabel("td"));
    tdLabel_->setObjectName(QStringLiteral("tdLabel"));
    tdLabel_->setBuddy(td_);
    tdUnit_ = Label("ms");
    tdUnit_->setObjectName(QStringLiteral("tdUnit"));
    int row = 0;
    // Only the last addWidget advances the row, so all three cells of a field share one. Ep, Ek
    // and Es take rows 0 to 2, and row is 3 afterwards for the time field.
    for (auto [label, letter, field] :
         {std::tuple{"Ep", 'p', ep_}, {"Ek", 'k', ek_}, {"Es", 's', es_}}) {
        potentialGrid->addWidget(BuddyLabel(label, letter, field), row, 0);
        potentialGrid->addWidget(field, row, 1);
        potentialGrid->addWidget(Label("mV"), row++, 2);
        Describe(field, "mV");
    }
    // No unit is given because the unit shown beside this field can change, while the description
    // is set only once.
    Describe(td_, nullptr);
    potentialGrid->addWidget(tdLabel_, row, 0);
    potentialGrid->addWidget(td_, row, 1);
    potentialGrid->addWidget(tdUnit_, row, 2);

    auto* otherBox = new QGroupBox(QStringLiteral("Inne"), this);
    auto* otherGrid = new QGridLayout(otherBox);
    averaging_ = MakeIntField(otherBox, QStringLiteral("averaging"), set[slot::Averaging]);
    averagingLabel_ = new QLabel(AveragingLabel("uśrednianie"));
    averagingLabel_->setObjectName(QStringLiteral("averagingLabel"));
    averagingLabel_->setBuddy(averaging_);
    stirTime_ = MakeIntField(otherBox, QStringLiteral("stirTime"), set[slot::StirTime]);
    pauseCount_ = MakeIntField(otherBox, QStringLiteral("pauseCount"), set[slot::PauseCount]);
    otherGrid->addWidget(averagingLabel_, 0, 0);
    otherGrid->addWidget(averaging_, 0, 1);
    otherGrid->addWidget(BuddyLabel("mieszadło", 'a', stirTime_), 1, 0);
    otherGrid->addWidget(stirTime_, 1, 1);
    otherGrid->addWidget(Label("s"), 1, 2);
    otherGrid->addWidget(BuddyLabel("przerwy", 'w', pauseCount_), 2, 0);
    otherGrid->addWidget(pauseCount_, 2, 1);
    Describe(averaging_, nullptr);
    Describe(stirTime_, "s");
    Describe(pauseCount_, nullptr);
    startOption_ = new QCheckBox(Mnemonic("Potencjał startowy", 'n'), this);
    startOption_->setObjectName(QStringLiteral("startOption"));

    auto* grid = new QGridLayout;
    // The last two numbers are row and column spans: the rates fill all three rows at the left,
    // and the potentials stretch over columns 1 and 2 of the bottom row.
    grid->addWidget(rateBox, 0, 0, 3, 1);
    grid->addWidget(rangeElectrode_->RangeBox(), 0, 1, 2, 1);
    grid->addWidget(rangeElectrode_->ElectrodeBox(), 0, 2);
    grid->addWidget(cellBox, 0, 3);
    grid->addWidget(sweepBox, 1, 2);
    grid->addWidget(startOption_, 1, 3, Qt::AlignTop);
    grid->addWidget(potentialBox, 2, 1, 1, 2);
    grid->addWidget(otherBox, 2, 3);

    // Needs pauseCount_ to exist, and comes before the tab chain, which includes the buttons.
    QHBoxLayout* buttons = BuildButtonRow(pauseCount_);
    ChainTabOrder({rateBox, rangeElectrode_->RangeBox(), rangeElectrode_->ElectrodeBox(), cellBox,
                   sweepBox, startOption_, potentialBox, otherBox, pausesButton_, cgmdeButton_,
                   measureButton_, okButton_, cancelButton_});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

// Uses the pulse dialog's rule, PulseEnabling, so a change to that rule reaches this dialog too.
// The whole state is worked out afresh from the controls on each call, so it does not matter which
// signal caused it.
void LinearParamDialog::UpdateEnabling() {
    PulseDialogInput in;
    const ElectrodeButtons electrode = rangeElectrode_->Buttons();
    in.electrodeButton = electrode.button;
    in.micro = electrode.micro;
    in.multiElectrode = electrode.multiElectrode;
    in.pauseCount = IntOrZero(pauseCount_);
    const PulseDialogEnabling e = PulseEnabling(in);
    cgmdeButton_->setEnabled(e.cgmde);
    pausesButton_->setEnabled(e.pauses);
    pauseCount_->setEnabled(e.pauseCount);
    rangeElectrode_->Apply(e);
}

// LinearLabels chooses the texts and the enabling together from the mode and the start option, so
// every change of either has to end here.
void LinearParamDialog::UpdateLabels() {
    const LinearDialogLabels l = LinearLabels(sweepMode_->checkedId(), startOption_->isChecked());
    tdLabel_->setText(TimeLabel(l.timeLabel));
    tdUnit_->setText(QString::fromUtf8(l.timeUnit));
    averagingLabel_->setText(AveragingLabel(l.averagingLabel));
    startOption_->setEnabled(l.startOption);
    // More than appearance: Store reads this field only while it is enabled.
    es_->setEnabled(l.es);
}

void LinearParamDialog::OnSweepChosen(int sweepMode, bool checked) {
    // A change of mode toggles two buttons. Going from 0 to 1 reports 0 as unchecked and 1 as
    // checked, and only the second report carries the new mode.
    if (!checked) return;
    bool ok = false;
    const int averaging = averaging_->text().trimmed().toInt(&ok);
    // Text that is not a number stays as typed, to be judged by Store, instead of being treated as
    // 0.
    if (ok) averaging_->setText(QString::number(AveragingOnSweepChange(sweepMode, averaging)));
    UpdateLabels();
}

void LinearParamDialog::OnStartOptionToggled(bool checked) {
    // Set as soon as the box is toggled, whereas the start option inside settings_.linear is
    // written by Store.
    settings_.startPotentialFlag = checked ? 1 : 0;
    UpdateLabels();
}

// Returns false when a field or the current range is refused, and true once the parameters are
// written. All number fields are read before the single Ok() test, and the range choice is checked
// only after they pass.
bool LinearParamDialog::Store() {
    // Looks up the limits of one parameter for the linear family. The result is dereferenced
    // directly, so it may only be used for slots that have a range.
    auto range = [](int s) { return *ParamRangeFor(family::Linear, s); };
    const CurveParams& set = settings_.linear;
    LinearDialogFields f{};
    FieldReader reader(op_);
    f.ep = reader.Read(ep_, range(slot::StartPotential));
    f.ek = reader.Read(ek_, range(slot::EndPotential));
    // A disabled Es is not in use and keeps the stored value.
    f.es = es_->isEnabled() ? reader.Read(es_, range(slot::PulseAmplitude))
                            : set[slot::PulseAmplitude];
    f.td = reader.Read(td_, range(slot::DelayTime));
    f.averaging = reader.Read(averaging_, range(slot::Averaging));
    f.stirTime = reader.Read(stirTime_, range(slot::StirTime));
    f.pauseCount = reader.Read(pauseCount_, range(slot::PauseCount));
    if (!reader.Ok()) return false;

    if (!rangeElectrode_->RequireRange(op_)) return false;
    // A group with no button checked reports -1, which must not be stored as a choice. The
    // previous value is kept instead: with a stored cell of 2 and nothing checked, the result is
    // 2.
    auto checked = [](QButtonGroup* g, int stored) {
        return g->checkedId() >= 0 ? g->checkedId() : stored;
    };
    f.rate = checked(rate_, set[slot::StepOrRate]);
    f.cell = checked(cell_, set[slot::Cell]);
    f.sweepMode = checked(sweepMode_, set[slot::SweepMode]);
    f.startOption = startOption_->isChecked() ? 1 : 0;
    f.electrode = rangeElectrode_->Buttons();
    f.rangeButton = rangeElectrode_->RangeButton();
    // The only write to settings_.linear in this function. It has to come last because set refers
    // to the same object and supplies the values kept above.
    StoreLinearDialog(f, settings_.linear);
    return true;
}

}  // namespace quorvel
