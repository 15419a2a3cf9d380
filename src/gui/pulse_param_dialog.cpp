// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/pulse_param_dialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

#include "analyzer/param_rules.h"
#include "gui/advanced_dialog.h"
#include "gui/param_dialog_parts.h"

namespace quorvel {

namespace {

// A field row of a group: label, field and unit. The field is named by its label and described
// by its group and unit for screen readers.
void AddFieldRow(QGridLayout* grid, int row, QLabel* label, QLineEdit* field, const char* unit) {
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
    // The cast is unchecked, so the field must have been created with its group box as parent, as
    // AddFieldGroups does. The tp field is described as "Czas pomiaru, ms"; a field with a null
    // unit gets the group title alone.
    QString description = static_cast<QGroupBox*>(field->parentWidget())->title().remove('&');
    if (unit != nullptr) {
        grid->addWidget(new QLabel(QString::fromUtf8(unit)), row, 2);
        description += QStringLiteral(", ") + QString::fromUtf8(unit);
    }
    field->setAccessibleDescription(description);
}

int IntOrZero(const QLineEdit* field) {
    // toInt() gives 0 for text that is no int, so an empty field, a lone minus sign and an
    // overflowing number all count as 0.
    return field->text().trimmed().toInt();
}

// The amplitude field's label with its shortcut letter, the same for "dE" and "E0".
QString AmplitudeLabel(const char* text) {
    // The mark goes before the E wherever it stands: "dE" becomes "d&E" and "E0" becomes "&E0", so
    // Alt+E works with both labels.
    return Mnemonic(text, 'e');
}

}  // namespace

// The widgets are built first, then loaded from the working copy, and only then connected, so
// loading does not run the handlers on a half-filled dialog. The one UpdateEnabling() call
// afterwards brings all the controls into line.
PulseParamDialog::PulseParamDialog(MeasurementSettings& settings, Operator& op, QWidget* parent)
    : ParamDialogBase(settings, family::Pulse, op, parent) {
    setWindowTitle(QStringLiteral("Parametry pomiaru - techniki impulsowe"));
    BuildLayout();

    const CurveParams& set = settings_.pulse;
    CheckRadio(technique_, set[slot::Technique]);
    CheckRadio(sampling_, set[slot::Sampling]);
    CheckRadio(measurementMode_, set[slot::MeasurementMode]);
    CheckRadio(cell_, set[slot::Cell]);
    CheckRadio(sweepMode_, set[slot::SweepMode]);
    rangeElectrode_->Load(set[slot::Electrode], set[slot::CurrentRange]);
    epEqualsEk_ = set[slot::StartPotential] == set[slot::EndPotential];

    // idToggled reports the button going off as well as the one going on, so one choice can run
    // UpdateEnabling() twice; that does no harm, as it works everything out afresh from the
    // current state.
    connect(technique_, &QButtonGroup::idToggled, this, &PulseParamDialog::UpdateEnabling);
    connect(rangeElectrode_, &RangeElectrodeGroups::Changed, this,
            &PulseParamDialog::UpdateEnabling);
    connect(ep_, &QLineEdit::textChanged, this, &PulseParamDialog::OnPotentialEdited);
    connect(ek_, &QLineEdit::textChanged, this, &PulseParamDialog::OnPotentialEdited);
    // Es has no part in the Ep = Ek rule, but the computed point count depends on it.
    connect(es_, &QLineEdit::textChanged, this, &PulseParamDialog::OnPotentialEdited);
    connect(pauseCount_, &QLineEdit::textChanged, this, &PulseParamDialog::UpdateEnabling);
    UpdateEnabling();
    // The potentials are what is changed most often.
    ep_->setFocus(Qt::OtherFocusReason);
}

void PulseParamDialog::BuildLayout() {
    auto* grid = new QGridLayout;
    // The groups in reading order, row by row, which is also the tab order.
    std::vector<QWidget*> order = AddChoiceGroups(grid);
    for (QWidget* box : AddFieldGroups(grid)) order.push_back(box);

    // The notice lies over the upper groups, hiding them while a series drives the measurement.
    seriesNotice_ = new QLabel(QString::fromUtf8(kSeriesNoticeText), this);
    seriesNotice_->setObjectName(QStringLiteral("seriesNotice"));
    seriesNotice_->setAlignment(Qt::AlignCenter);
    seriesNotice_->setWordWrap(true);
    // Without a filled background the groups underneath would show through the text.
    seriesNotice_->setAutoFillBackground(true);
    seriesNotice_->setFrameShape(QFrame::Box);
    // Rows 0 and 1 across all four columns are the cells the choice groups already occupy; the
    // grid lets widgets overlap, and the stacking order decides which is seen.
    grid->addWidget(seriesNotice_, 0, 0, 2, 4);

    auto* advanced = new QPushButton(Mnemonic("Zaawansowane", 'a'), this);
    advanced->setObjectName(QStringLiteral("advancedButton"));
    connect(advanced, &QPushButton::clicked, this, &PulseParamDialog::OpenAdvanced);
    // The field groups must exist by now, because the row needs pauseCount_. The button members in
    // the list below are null until this call has made them.
    QHBoxLayout* buttons = BuildButtonRow(pauseCount_, advanced);
    for (QWidget* button :
         {pausesButton_, cgmdeButton_, advanced, measureButton_, okButton_, cancelButton_}) {
        order.push_back(button);
    }
    ChainTabOrder(order);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

// Creates the radio groups and returns their boxes in reading order for the tab chain. A button's
// id is its position in the list and is loaded from and stored to the set as the code itself, so
// reordering the texts would change what is stored: "DP" is technique 2.
std::vector<QWidget*> PulseParamDialog::AddChoiceGroups(QGridLayout* grid) {
    auto* techniqueBox = new QGroupBox(Mnemonic("Technika", 'h'), this);
    technique_ =
        MakeRadioGroup(techniqueBox, {"schodkowa", "NP", "DP", "SQW"}, QStringLiteral("technique"));
    auto* samplingBox = new QGroupBox(Mnemonic("Próbkowanie", 'b'), this);
    sampling_ = MakeRadioGroup(samplingBox, {"pojedyncze", "podwójne"}, QStringLiteral("sampling"));
    rangeElectrode_ = new RangeElectrodeGroups(this);
    auto* modeBox = new QGroupBox(QStringLiteral("Pomiar"), this);
    measurementMode_ =
        MakeRadioGroup(modeBox, {"polarograf.", "woltamper."}, QStringLiteral("measurementMode"));
    auto* cellBox = new QGroupBox(QStringLiteral("Naczynie"), this);
    cell_ = MakeRadioGroup(cellBox, {"2 - elektr.", "3 - elektr.", "wewnętrzne"},
                           QStringLiteral("cell"));
    auto* sweepBox = new QGroupBox(QStringLiteral("Pomiar"), this);
    sweepMode_ = MakeRadioGroup(sweepBox, {"pojedynczy", "cykliczny"}, QStringLiteral("sweep"));

    grid->addWidget(techniqueBox, 0, 0);
    grid->addWidget(samplingBox, 0, 1);
    // The range box spans rows 0 and 1 of column 2, which is why no group is placed at row 1,
    // column 2.
    grid->addWidget(rangeElectrode_->RangeBox(), 0, 2, 2, 1);
    grid->addWidget(rangeElectrode_->ElectrodeBox(), 0, 3);
    grid->addWidget(modeBox, 1, 0);
    grid->addWidget(cellBox, 1, 1);
    grid->addWidget(sweepBox, 1, 3);
    return {techniqueBox,
            samplingBox,
            rangeElectrode_->RangeBox(),
            rangeElectrode_->ElectrodeBox(),
            modeBox,
            cellBox,
            sweepBox};
}

std::vector<QWidget*> PulseParamDialog::AddFieldGroups(QGridLayout* grid) {
    const CurveParams& set = settings_.pulse;
    auto* potentialBox = new QGroupBox(QStringLiteral("Potencjał pomiaru"), this);
    auto* potentialGrid = new QGridLayout(potentialBox);
    // The fields are created in the order of their rows, because the tab chain follows the order
    // of creation within a box.
    ep_ = MakeIntField(potentialBox, QStringLiteral("ep"), set[slot::StartPotential]);
    ek_ = MakeIntField(potentialBox, QStringLiteral("ek"), set[slot::EndPotential]);
    es_ = MakeIntField(potentialBox, QStringLiteral("es"), set[slot::StepOrRate]);
    amplitude_ = MakeIntField(potentialBox, QStringLiteral("amplitude"), set[slot::PulseAmplitude]);
    // The label is kept as a member because UpdateEnabling() replaces its text; "dE" only stands
    // until the constructor's first call.
    amplitudeLabel_ = new QLabel(AmplitudeLabel("dE"));
    amplitudeLabel_->setBuddy(amplitude_);
    AddFieldRow(potentialGrid, 0, BuddyLabel("Ep", 'p', ep_), ep_, "mV");
    AddFieldRow(potentialGrid, 1, BuddyLabel("Ek", 'k', ek_), ek_, "mV");
    AddFieldRow(potentialGrid, 2, BuddyLabel("Es", 's', es_), es_, "mV");
    AddFieldRow(potentialGrid, 3, amplitudeLabel_, amplitude_, "mV");

    auto* timeBox = new QGroupBox(QStringLiteral("Czas pomiaru"), this);
    auto* timeGrid = new QGridLayout(timeBox);
    tp_ = MakeIntField(timeBox, QStringLiteral("tp"), set[slot::PulseTime]);
    tw_ = MakeIntField(timeBox, QStringLiteral("tw"), set[slot::WaitTime]);
    td_ = MakeIntField(timeBox, QStringLiteral("td"), set[slot::DelayTime]);
    AddFieldRow(timeGrid, 0, BuddyLabel("tp", 't', tp_), tp_, "ms");
    AddFieldRow(timeGrid, 1, BuddyLabel("tw", 'w', tw_), tw_, "ms");
    AddFieldRow(timeGrid, 2, BuddyLabel("td", 'd', td_), td_, "ms");
    timeGrid->setRowStretch(3, 1);

    auto* otherBox = new QGroupBox(QStringLiteral("Inne"), this);
    auto* otherGrid = new QGridLayout(otherBox);
    // The count shown is worked out from the stored potentials and step, with the stored count
    // passed along as well, so it need not equal what the set holds.
    const int shownPoints = DialogPointCount(set[slot::StartPotential], set[slot::EndPotential],
                                             set[slot::StepOrRate], set[slot::PointCount]);
    points_ = MakeIntField(otherBox, QStringLiteral("points"), shownPoints);
    averaging_ = MakeIntField(otherBox, QStringLiteral("averaging"), set[slot::Averaging]);
    stirTime_ = MakeIntField(otherBox, QStringLiteral("stirTime"), set[slot::StirTime]);
    pauseCount_ = MakeIntField(otherBox, QStringLiteral("pauseCount"), set[slot::PauseCount]);
    AddFieldRow(otherGrid, 0, BuddyLabel("l. punktów", 'u', points_), points_, nullptr);
    AddFieldRow(otherGrid, 1, BuddyLabel("uśrednianie", 'n', averaging_), averaging_, nullptr);
    AddFieldRow(otherGrid, 2, BuddyLabel("mieszadło", 'i', stirTime_), stirTime_, "s");
    AddFieldRow(otherGrid, 3, BuddyLabel("przerwy", 'y', pauseCount_), pauseCount_, nullptr);

    grid->addWidget(potentialBox, 2, 0, 1, 2);
    grid->addWidget(timeBox, 2, 2);
    grid->addWidget(otherBox, 2, 3);
    return {potentialBox, timeBox, otherBox};
}

// Collects the state of the controls into one input, lets PulseEnabling() decide, and applies the
// answer. The rules stay out of the dialog, so a control with a new dependency needs both an input
// here and a signal that leads here.
void PulseParamDialog::UpdateEnabling() {
    PulseDialogInput in;
    in.technique = technique_->checkedId();
    const ElectrodeButtons electrode = rangeElectrode_->Buttons();
    in.electrodeButton = electrode.button;
    in.micro = electrode.micro;
    in.multiElectrode = electrode.multiElectrode;
    // The remembered comparison is used rather than the field texts, so that a change elsewhere
    // while a lone minus sign stands in Ep or Ek does not switch the controls.
    in.epEqualsEk = epEqualsEk_;
    in.pauseCount = IntOrZero(pauseCount_);
    in.programInFile = settings_.programInFile;
    const PulseDialogEnabling e = PulseEnabling(in);

    amplitude_->setEnabled(e.amplitude);
    amplitudeLabel_->setText(AmplitudeLabel(e.amplitudeLabel));
    points_->setEnabled(e.pointCount);
    es_->setEnabled(e.step);
    cgmdeButton_->setEnabled(e.cgmde);
    pausesButton_->setEnabled(e.pauses);
    pauseCount_->setEnabled(e.pauseCount);
    rangeElectrode_->Apply(e);
    seriesNotice_->setVisible(e.seriesNotice);
    if (e.seriesNotice) seriesNotice_->raise();
}

void PulseParamDialog::OnPotentialEdited() {
    // A lone minus sign is a number being typed; the rule waits for its digits.
    if (ep_->text() == QLatin1String("-") || ek_->text() == QLatin1String("-")) return;
    // The comparison is by value, so "-0" equals "0", and an empty field equals 0. It must be
    // updated before UpdateEnabling() reads it.
    epEqualsEk_ = IntOrZero(ep_) == IntOrZero(ek_);
    UpdateEnabling();
    ShowComputedPointCount();
}

void PulseParamDialog::ShowComputedPointCount() {
    // Only a sweep has a computed count; until the three fields hold numbers, it stays shown.
    bool epOk = false, ekOk = false, esOk = false;
    const int ep = ep_->text().toInt(&epOk);
    const int ek = ek_->text().toInt(&ekOk);
    const int es = es_->text().toInt(&esOk);
    // Unlike IntOrZero(), the flags tell an empty field from a typed 0. With -100, -900 and 5 the
    // count is renewed; clearing Es leaves the last count standing.
    if (!epOk || !ekOk || !esOk || ep == ek || es == 0) return;
    points_->setText(QString::number(DialogPointCount(ep, ek, es, 0)));
}

// Reads all fields into a local struct and writes to the working copy only at the end, so any
// refusal leaves the set as it was. The order of the reads decides which of several bad fields is
// reported.
bool PulseParamDialog::Store() {
    ShowComputedPointCount();
    auto range = [](int s) { return *ParamRangeFor(family::Pulse, s); };
    PulseDialogFields f{};
    FieldReader reader(op_);
    f.ep = reader.Read(ep_, range(slot::StartPotential));
    f.ek = reader.Read(ek_, range(slot::EndPotential));
    // The step's range depends on whether Ep and Ek differ, and their values count only while
    // nothing has been refused. After a refusal the range no longer matters, since Read then just
    // returns 0.
    f.es = reader.Read(es_, PulseStepRange(reader.Ok() && f.ep != f.ek));
    // Staircase keeps the stored amplitude, so its (disabled) field is not checked.
    f.amplitude = amplitude_->isEnabled() ? reader.Read(amplitude_, range(slot::PulseAmplitude))
                                          : settings_.pulse[slot::PulseAmplitude];
    f.tp = reader.Read(tp_, range(slot::PulseTime));
    f.tw = reader.Read(tw_, range(slot::WaitTime));
    f.td = reader.Read(td_, range(slot::DelayTime));
    // Remembers whether all was well before the count was read. Without it, a refusal of Ep, say,
    // would also pass the test below and the focus would jump from Ep to Es.
    const bool checkingCount = reader.Ok();
    f.pointCount = reader.Read(points_, range(slot::PointCount));
    // A computed count is mended through Es, as its own field is disabled.
    if (checkingCount && !reader.Ok() && !points_->isEnabled()) {
        es_->setFocus();
        es_->selectAll();
    }
    f.averaging = reader.Read(averaging_, range(slot::Averaging));
    f.stirTime = reader.Read(stirTime_, range(slot::StirTime));
    f.pauseCount = reader.Read(pauseCount_, range(slot::PauseCount));
    if (!reader.Ok()) return false;

    const CurveParams& set = settings_.pulse;
    // A stored code outside the buttons stays as it was.
    auto checked = [](QButtonGroup* g, int stored) {
        return g->checkedId() >= 0 ? g->checkedId() : stored;
    };
    f.technique = checked(technique_, set[slot::Technique]);
    f.sampling = checked(sampling_, set[slot::Sampling]);
    f.measurementMode = checked(measurementMode_, set[slot::MeasurementMode]);
    f.cell = checked(cell_, set[slot::Cell]);
    f.sweepMode = checked(sweepMode_, set[slot::SweepMode]);
    // Asked only after the number fields have passed, so the operator gets one message at a time,
    // and before RangeButton(), which would give -1 with no range checked.
    if (!rangeElectrode_->RequireRange(op_)) return false;
    f.electrode = rangeElectrode_->Buttons();
    f.rangeButton = rangeElectrode_->RangeButton();
    StorePulseDialog(f, settings_.pulse);
    return true;
}

void PulseParamDialog::OpenAdvanced() {
    const bool wasMulti = rangeElectrode_->Buttons().multiElectrode;
    // The advanced dialog edits the same working copy, while what is typed or checked here enters
    // it only through Store().
    AdvancedDialog dialog(settings_, op_, this);
    if (dialog.exec() == QDialog::Accepted) {
        // The advanced settings own the multi-electrode choice; any other electrode the
        // operator picked here stays until this dialog is stored.
        // The range lists keep what the operator checked.
        const int stored = settings_.pulse[slot::Electrode];
        // A stored multi-electrode must be shown, and if it was shown before and is now gone, the
        // electrode stored in its place must be. In the remaining case the choice made here
        // stands.
        if (stored == electrode::MultiElectrode || wasMulti) rangeElectrode_->ShowElectrode(stored);
    }
    // Runs after a cancel too. It picks up programInFile, which is read from the settings and has
    // no signal connected here.
    UpdateEnabling();
}

}  // namespace quorvel
