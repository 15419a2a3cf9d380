// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Pieces the pulse and linear parameter dialogs share: integer fields with their range check,
// and the current-range and electrode groups that decide each other's state.

#include <QDialog>
#include <QObject>
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "analyzer/param_rules.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace quorvel {

class Operator;

// A one-line field that takes an optional minus sign and digits only.
QLineEdit* MakeIntField(QWidget* parent, const QString& objectName, int value);

// The field's integer when it holds one within range. Otherwise the range message is shown,
// the field takes the focus with its text selected, and nullopt tells the dialog to stay open.
std::optional<int> ReadIntField(QLineEdit* field, const ParamRange& range, Operator& op);

// Reads fields in order, stopping at the first one that is refused.
class FieldReader {
  public:
    explicit FieldReader(Operator& op) : op_(op) {}
    // The value of the field, or 0 once any field has been refused (check Ok() at the end).
    int Read(QLineEdit* field, const ParamRange& range);
    bool Ok() const { return ok_; }

  private:
    Operator& op_;
    bool ok_ = true;
};

// text with the shortcut mark before the first occurrence of letter (either case), so that
// Alt+letter reaches the control; a letter not in the text leaves it unmarked.
QString Mnemonic(const char* text, char letter);
// A field's label carrying its shortcut letter, attached to the field so that the shortcut and
// screen readers name the field by it.
QLabel* BuddyLabel(const char* text, char letter, QLineEdit* field);
// Tab order in the order of parts, each part a control or a container whose controls follow in
// the order they were made; the dialogs list their parts as they are read, row by row.
void ChainTabOrder(const std::vector<QWidget*>& parts);

// A group of radio buttons laid out in a column; the ids are the button positions.
QButtonGroup* MakeRadioGroup(QGroupBox* box, const std::initializer_list<const char*>& texts,
                             const QString& objectPrefix);
// Checks the button of id, or clears the group for -1.
void CheckRadio(QButtonGroup* group, int id);

// "Zakres" with the normal and microelectrode lists and "Mikroelektroda", and "Elektroda" with
// "DME", "stała", "CGMDE" and the note "Patrz zaawansowane".
class RangeElectrodeGroups : public QObject {
    Q_OBJECT
  public:
    explicit RangeElectrodeGroups(QWidget* parent);

    QGroupBox* RangeBox() const { return rangeBox_; }
    QGroupBox* ElectrodeBox() const { return electrodeBox_; }

    // Shows the stored electrode code and current range. The list of the other electrode kind
    // starts with nothing checked: its index would name another current.
    void Load(int electrodeCode, int currentRange);
    // Shows another electrode code (chosen in the advanced settings) and leaves the range lists
    // as they are, so a range is only ever changed by the operator.
    void ShowElectrode(int electrodeCode);
    // False, with NoRangeMessage shown and the range list focused, when the list shown has no
    // range checked.
    bool RequireRange(Operator& op);
    ElectrodeButtons Buttons() const;
    // Position of the checked button in the list shown, -1 when none is checked.
    int RangeButton() const;
    // Enables and labels the controls as the dialog's rules decided.
    void Apply(const PulseDialogEnabling& enabling);

  Q_SIGNALS:
    // The operator chose another electrode or toggled "Mikroelektroda".
    void Changed();

  protected:
    // The shortcut of "Zakres" goes to the range choice of the list shown.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OnMicroToggled(bool checked);
    void ShowList(bool micro);
    void SetElectrodeButtons(const ElectrodeButtons& buttons);

    QGroupBox* rangeBox_;
    QGroupBox* electrodeBox_;
    QButtonGroup* normalRanges_;
    QButtonGroup* microRanges_;
    QWidget* normalList_;
    QWidget* microList_;
    QCheckBox* micro_;
    QButtonGroup* electrodes_;
    QLabel* seeAdvanced_;
    bool multiElectrode_ = false;
};

// What the pulse and the linear dialog do alike: "OK" and "Pomiar" store the fields after the
// range check (the dialog stays open on a refused field), "Pomiar" closes with kMeasure so that
// the caller starts the measurement, and "Przerwy >>" and "CGMDE >>" edit the dialog's copy of
// the set, which reaches the document only with "OK" or "Pomiar".
class ParamDialogBase : public QDialog {
    Q_OBJECT
    // The document's settings, and the copy that this dialog and its sub-dialogs edit until
    // "OK" or "Pomiar" commits it: "Anuluj" leaves the document as it was.
    MeasurementSettings& committed_;
    MeasurementSettings work_;

  public:
    static constexpr int kMeasure = 2;

    void accept() override;
    void Measure();

  protected:
    ParamDialogBase(MeasurementSettings& settings, int setFamily, Operator& op, QWidget* parent);
    // Range-checks and stores the fields; false (the message shown) keeps the dialog open.
    virtual bool Store() = 0;
    CurveParams& Set();
    // The pause count field must exist before the pauses dialog can be opened.
    void OpenPauses(QLineEdit* pauseCountField);
    void OpenCgmde();
    // The row "Przerwy >>", "CGMDE >>", [extra], "Pomiar", "OK", "Anuluj", connected; the
    // pauses button opens the pauses dialog for the count in pauseCountField.
    QHBoxLayout* BuildButtonRow(QLineEdit* pauseCountField, QPushButton* extra = nullptr);

    // The working copy.
    MeasurementSettings& settings_;
    Operator& op_;
    QPushButton* pausesButton_ = nullptr;
    QPushButton* cgmdeButton_ = nullptr;
    QPushButton* measureButton_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;

  private:
    int family_;
};

}  // namespace quorvel
