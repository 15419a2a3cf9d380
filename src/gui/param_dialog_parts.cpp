// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/param_dialog_parts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/curve_params.h"
#include "document/operator.h"
#include "gui/cgmde_dialog.h"
#include "gui/pauses_dialog.h"

namespace quorvel {

// Holds the building blocks of the measurement parameter dialogs: checked integer fields, radio
// groups, the linked range and electrode boxes, and a base dialog with its button row. Edits go to
// a working copy of the settings, which replaces the committed ones only after Store() succeeds,
// through OK or the measure button. The micro-electrode box decides which of two range lists is
// shown and read, and may move the electrode choice. Where the program itself sets buttons,
// signals are blocked and the dependent state is updated by hand.
QLineEdit* MakeIntField(QWidget* parent, const QString& objectName, int value) {
    auto* field = new QLineEdit(QString::number(value), parent);
    field->setObjectName(objectName);
    // Eleven digits let a too large number be typed, so the range check can name the bounds.
    static const QRegularExpression kInteger(QStringLiteral("-?[0-9]{0,11}"));
    field->setValidator(new QRegularExpressionValidator(kInteger, field));
    field->setMaximumWidth(90);
    return field;
}

std::optional<int> ReadIntField(QLineEdit* field, const ParamRange& range, Operator& op) {
    bool ok = false;
    // An empty field or a lone "-" passes the validator but fails here, and gets the same message
    // as a number out of range. The check runs on 64 bits before the cast: 99999999999 fits a
    // qlonglong but not an int.
    const qlonglong value = field->text().trimmed().toLongLong(&ok);
    if (ok && range.Contains(value)) return static_cast<int>(value);
    op.ShowMessage(RangeMessage(range));
    field->setFocus();
    field->selectAll();
    return std::nullopt;
}

int FieldReader::Read(QLineEdit* field, const ParamRange& range) {
    // After the first bad field the rest are skipped, so the operator sees one message and the
    // focus stays on that field. The 0 returned then is only a filler; ok_ tells whether the
    // values count.
    if (!ok_) return 0;
    const auto value = ReadIntField(field, range, op_);
    ok_ = value.has_value();
    return value.value_or(0);
}

namespace {

// Tab stops only at the checked button of a group (or its first while none is checked), as the
// choice is what is read and changed there; the arrow keys move within the group.
void UpdateTabStop(QButtonGroup* group) {
    const QList<QAbstractButton*> buttons = group->buttons();
    QAbstractButton* stop = group->checkedButton();
    if (stop == nullptr && !buttons.isEmpty()) stop = buttons.front();
    for (QAbstractButton* button : buttons) {
        button->setFocusPolicy(button == stop ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

void TabToChecked(QButtonGroup* group) {
    UpdateTabStop(group);
    // The group is also the context object, so the connection ends with it.
    QObject::connect(group, &QButtonGroup::idToggled, group, [group] { UpdateTabStop(group); });
}

}  // namespace

// Marks the first match in either case and keeps the text's own letter: "Anuluj" with 'j' becomes
// "Anulu&j", and "CGMDE >>" with 'c' becomes "&CGMDE >>". If the letter does not occur, the text
// is returned without a shortcut.
QString Mnemonic(const char* text, char letter) {
    QString marked = QString::fromUtf8(text);
    const int at = static_cast<int>(marked.indexOf(QLatin1Char(letter), 0, Qt::CaseInsensitive));
    if (at >= 0) marked.insert(at, QLatin1Char('&'));
    return marked;
}

QLabel* BuddyLabel(const char* text, char letter, QLineEdit* field) {
    auto* label = new QLabel(Mnemonic(text, letter));
    label->setBuddy(field);
    return label;
}

void ChainTabOrder(const std::vector<QWidget*>& parts) {
    std::vector<QWidget*> chain;
    auto take = [&chain](QWidget* w) {
        // Radio buttons that are not a tab stop now may become one when checked.
        if (w->focusPolicy() != Qt::NoFocus) chain.push_back(w);
    };
    // Each part comes before its own children, so the order of the parts sets the order of the tab
    // key.
    for (QWidget* part : parts) {
        take(part);
        for (QWidget* child : part->findChildren<QWidget*>()) take(child);
    }
    // Each link starts at the widget where the previous one ended, which joins the pairs into one
    // chain.
    for (size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// The ids count from 0 in the order of the texts, and other code addresses the buttons by them:
// for the electrodes, 2 is "CGMDE". Reordering the texts changes what an id means.
QButtonGroup* MakeRadioGroup(QGroupBox* box, const std::initializer_list<const char*>& texts,
                             const QString& objectPrefix) {
    auto* group = new QButtonGroup(box);
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(2);
    int id = 0;
    for (const char* text : texts) {
        auto* button = new QRadioButton(QString::fromUtf8(text), box);
        button->setObjectName(objectPrefix + QString::number(id));
        group->addButton(button, id++);
        layout->addWidget(button);
    }
    layout->addStretch();
    TabToChecked(group);
    return group;
}

// Checks the button with this id; an id that no button has, such as -1, leaves the whole group
// unchecked.
void CheckRadio(QButtonGroup* group, int id) {
    if (QAbstractButton* button = group->button(id)) {
        button->setChecked(true);
    } else {
        // An exclusive group cannot be emptied by unchecking its button.
        group->setExclusive(false);
        for (QAbstractButton* b : group->buttons()) b->setChecked(false);
        group->setExclusive(true);
    }
    // Callers may block the group's signals.
    UpdateTabStop(group);
}

namespace {

// Returns the list widget and hands its button group back through the reference. Ids start at 0 in
// each list, while range codes start at firstCode: with firstCode 0, button 2 is code 2, but in
// the micro list it is kNormalRangeCount + 2.
QWidget* MakeRangeList(QWidget* parent, QButtonGroup*& group, int firstCode, int count,
                       const QString& objectPrefix) {
    auto* list = new QWidget(parent);
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    group = new QButtonGroup(list);
    for (int i = 0; i < count; ++i) {
        auto* button = new QRadioButton(QString::fromUtf8(RangeName(firstCode + i)), list);
        button->setObjectName(objectPrefix + QString::number(i));
        group->addButton(button, i);
        layout->addWidget(button);
    }
    layout->addStretch();
    TabToChecked(group);
    return list;
}

}  // namespace

// The two range lists have separate button groups, so checking a button in one does not uncheck
// the other. Only the shown list counts.
RangeElectrodeGroups::RangeElectrodeGroups(QWidget* parent) : QObject(parent) {
    rangeBox_ = new QGroupBox(QStringLiteral("&Zakres"), parent);
    auto* rangeLayout = new QVBoxLayout(rangeBox_);
    normalList_ =
        MakeRangeList(rangeBox_, normalRanges_, 0, kNormalRangeCount, QStringLiteral("range"));
    microList_ = MakeRangeList(rangeBox_, microRanges_, kNormalRangeCount, kMicroRangeCount,
                               QStringLiteral("microRange"));
    micro_ = new QCheckBox(Mnemonic("Mikroelektroda", 'l'), rangeBox_);
    micro_->setObjectName(QStringLiteral("micro"));
    rangeLayout->addWidget(normalList_);
    rangeLayout->addWidget(microList_);
    rangeLayout->addWidget(micro_);

    electrodeBox_ = new QGroupBox(QStringLiteral("Elektroda"), parent);
    electrodes_ =
        MakeRadioGroup(electrodeBox_, {"DME", "stała", "CGMDE"}, QStringLiteral("electrode"));
    seeAdvanced_ = new QLabel(QString::fromUtf8(kSeeAdvancedText), electrodeBox_);
    seeAdvanced_->setObjectName(QStringLiteral("seeAdvanced"));
    seeAdvanced_->setWordWrap(true);
    electrodeBox_->layout()->addWidget(seeAdvanced_);

    rangeBox_->installEventFilter(this);
    connect(micro_, &QCheckBox::toggled, this, &RangeElectrodeGroups::OnMicroToggled);
    // A change of choice toggles two buttons, one off and one on; reacting to the checked one
    // alone sends Changed once.
    connect(electrodes_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked) Q_EMIT Changed();
    });
}

// The electrode is set first because it decides which list is shown. The hidden list is emptied,
// so an old choice does not turn up when the micro box is toggled later.
void RangeElectrodeGroups::Load(int electrodeCode, int currentRange) {
    const ElectrodeButtons buttons = ButtonsForElectrode(electrodeCode);
    SetElectrodeButtons(buttons);
    QButtonGroup* shown = buttons.micro ? microRanges_ : normalRanges_;
    QButtonGroup* other = buttons.micro ? normalRanges_ : microRanges_;
    CheckRadio(shown, RangeButtonFor(currentRange, buttons.micro));
    CheckRadio(other, -1);
}

void RangeElectrodeGroups::ShowElectrode(int electrodeCode) {
    SetElectrodeButtons(ButtonsForElectrode(electrodeCode));
}

// With both signals blocked, neither OnMicroToggled nor Changed runs, so the list must be switched
// here. The multi-electrode flag has no button of its own; it is kept so that Buttons() can give
// it back.
void RangeElectrodeGroups::SetElectrodeButtons(const ElectrodeButtons& buttons) {
    const QSignalBlocker blockMicro(micro_);
    const QSignalBlocker blockElectrodes(electrodes_);
    multiElectrode_ = buttons.multiElectrode;
    micro_->setChecked(buttons.micro);
    CheckRadio(electrodes_, buttons.button);
    ShowList(buttons.micro);
}

// Catches the shortcut of the range box's title and puts the focus on the checked button of the
// visible list, or on its first button if none is checked. Returning true keeps the box from
// handling the shortcut as well.
bool RangeElectrodeGroups::eventFilter(QObject* watched, QEvent* event) {
    if (watched != rangeBox_ || event->type() != QEvent::Shortcut) return false;
    QButtonGroup* shown = micro_->isChecked() ? microRanges_ : normalRanges_;
    QAbstractButton* target = shown->checkedButton();
    (target != nullptr ? target : shown->button(0))->setFocus(Qt::ShortcutFocusReason);
    return true;
}

// Having no range chosen is a possible state, for instance after the micro box brings up the
// emptied list. The operator is told, and the focus goes to the first button without checking it.
bool RangeElectrodeGroups::RequireRange(Operator& op) {
    if (RangeButton() >= 0) return true;
    op.ShowMessage(NoRangeMessage(StoredElectrode(Buttons())));
    QButtonGroup* shown = micro_->isChecked() ? microRanges_ : normalRanges_;
    shown->button(0)->setFocus();
    return false;
}

ElectrodeButtons RangeElectrodeGroups::Buttons() const {
    ElectrodeButtons b;
    // With no electrode checked, button 1 is reported, so callers do not get -1.
    b.button = electrodes_->checkedId() < 0 ? 1 : electrodes_->checkedId();
    b.micro = micro_->isChecked();
    b.multiElectrode = multiElectrode_;
    return b;
}

int RangeElectrodeGroups::RangeButton() const {
    return (micro_->isChecked() ? microRanges_ : normalRanges_)->checkedId();
}

void RangeElectrodeGroups::Apply(const PulseDialogEnabling& e) {
    electrodes_->button(0)->setEnabled(e.dme);
    electrodes_->button(1)->setEnabled(e.electrodeButtons);
    electrodes_->button(2)->setEnabled(e.electrodeButtons);
    micro_->setEnabled(e.microBox);
    // The box is set with its signal blocked: the electrode choice is not moved and Changed is not
    // sent. The visible list must then be switched here.
    if (micro_->isChecked() != e.microChecked) {
        const QSignalBlocker block(micro_);
        micro_->setChecked(e.microChecked);
        ShowList(e.microChecked);
    }
    seeAdvanced_->setVisible(e.seeAdvanced);
}

// Checking the box may move the electrode to another button. That move is made silently, so the
// operator's one click sends a single Changed, at the end, when electrode and list agree.
// Unchecking leaves the electrode as it is.
void RangeElectrodeGroups::OnMicroToggled(bool checked) {
    if (checked) {
        const int moved = ButtonAfterMicroChecked(electrodes_->checkedId());
        if (moved != electrodes_->checkedId()) {
            const QSignalBlocker block(electrodes_);
            CheckRadio(electrodes_, moved);
        }
    }
    ShowList(checked);
    Q_EMIT Changed();
}

void RangeElectrodeGroups::ShowList(bool micro) {
    normalList_->setVisible(!micro);
    microList_->setVisible(micro);
}

// The member order matters: settings_ is bound to work_, so work_ has to be set up before it.
ParamDialogBase::ParamDialogBase(MeasurementSettings& settings, int setFamily, Operator& op,
                                 QWidget* parent)
    : QDialog(parent),
      committed_(settings),
      work_(settings),
      settings_(work_),
      op_(op),
      family_(setFamily) {}

CurveParams& ParamDialogBase::Set() {
    return family_ == family::Pulse ? settings_.pulse : settings_.linear;
}

// If Store() fails, the dialog stays open and the committed settings are untouched. Cancelling
// skips the copy too, which also drops what the pauses and CGMDE dialogs wrote into the working
// set.
void ParamDialogBase::accept() {
    if (!Store()) return;
    committed_ = work_;
    QDialog::accept();
}

void ParamDialogBase::Measure() {
    if (!Store()) return;
    committed_ = work_;
    // Commits just as OK does, but closes with its own result code, so the caller can tell that a
    // measurement is wanted.
    done(kMeasure);
}

void ParamDialogBase::OpenPauses(QLineEdit* pauseCountField) {
    const auto count =
        ReadIntField(pauseCountField, *ParamRangeFor(family_, slot::PauseCount), op_);
    // A bad entry has already been reported by ReadIntField; with a count of 0 there are no pauses
    // to edit.
    if (!count || *count == 0) return;
    // The count typed in the field must be in the set before the pauses dialog is given that set.
    // It stays in the working copy however that dialog is closed.
    Set()[slot::PauseCount] = *count;
    PausesDialog dialog(Set(), family_, op_, this);
    dialog.exec();
}

void ParamDialogBase::OpenCgmde() {
    CgmdeDialog dialog(Set(), settings_.dropsBeforeMeasurement, family_, op_, this);
    dialog.exec();
}

QHBoxLayout* ParamDialogBase::BuildButtonRow(QLineEdit* pauseCountField, QPushButton* extra) {
    auto button = [this](const char* text, char letter, const char* name) {
        auto* b = new QPushButton(Mnemonic(text, letter), this);
        b->setObjectName(QString::fromUtf8(name));
        return b;
    };
    pausesButton_ = button("Przerwy >>", 'r', "pausesButton");
    cgmdeButton_ = button("CGMDE >>", 'c', "cgmdeButton");
    QPushButton* measure = measureButton_ = button("Pomiar", 'm', "measureButton");
    QPushButton* ok = okButton_ = button("OK", 'o', "okButton");
    // Enter in a field of the dialog then acts as OK, not as the first button of the row.
    ok->setDefault(true);
    QPushButton* cancel = cancelButton_ = button("Anuluj", 'j', "cancelButton");
    auto* row = new QHBoxLayout;
    row->addWidget(pausesButton_);
    row->addWidget(cgmdeButton_);
    if (extra != nullptr) row->addWidget(extra);
    row->addStretch();
    row->addWidget(measure);
    row->addWidget(ok);
    row->addWidget(cancel);

    // The field is read at the moment of the click, not now, so it must live as long as the
    // button.
    connect(pausesButton_, &QPushButton::clicked, this,
            [this, pauseCountField] { OpenPauses(pauseCountField); });
    connect(cgmdeButton_, &QPushButton::clicked, this, &ParamDialogBase::OpenCgmde);
    connect(measure, &QPushButton::clicked, this, &ParamDialogBase::Measure);
    connect(ok, &QPushButton::clicked, this, &ParamDialogBase::accept);
    connect(cancel, &QPushButton::clicked, this, &ParamDialogBase::reject);
    return row;
}

}  // namespace quorvel
