// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs by keyboard alone: Alt+letter reaches every main field and button, Tab walks each
// dialog in reading order, and a screen reader names each field by its label.

// The project headers come first: they use names that Qt defines as macros.
#include "analyzer/param_rules.h"
#include "calibration/calibration.h"
#include "document/cquorvel_doc.h"
#include "document/scripted_operator.h"
#include "gui/accessories_dialog.h"
#include "gui/advanced_dialog.h"
#include "gui/blank_dialog.h"
#include "gui/calibration_data_dialog.h"
#include "gui/calibration_results_dialog.h"
#include "gui/calibration_settings_dialog.h"
#include "gui/cgmde_dialog.h"
#include "gui/connection_dialog.h"
#include "gui/drop_test_dialog.h"
#include "gui/gui_operator.h"
#include "gui/interpretation_settings_dialog.h"
#include "gui/linear_param_dialog.h"
#include "gui/pauses_dialog.h"
#include "gui/peak_statistics_dialog.h"
#include "gui/pulse_param_dialog.h"
#include "gui/rename_dialog.h"
#include "gui/report_dialog.h"
#include "gui/report_printing.h"
#include "gui/results_statistics_dialog.h"
#include "gui/self_test_dialog.h"
#include "gui/spike_removal_dialog.h"
#include "gui/standard_addition_dialog.h"
#include "processing/statistics.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using namespace quorvel;
using quorvel::test::ScriptedOperator;

namespace {

// The letter after the shortcut mark of text, or 0.
QChar ShortcutLetter(const QString& text) {
    // Only the first '&' counts, and the letter is lowered so that marks differing only in case
    // collide: "Anulu&j" gives 'j', "&OK" gives 'o'. A text without a mark, or with one as its
    // last character, gives a null QChar, which callers test with isNull().
    const auto at = text.indexOf(QLatin1Char('&'));
    return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toLower() : QChar();
}

// Focus is reported by object name, so a widget without one gives an empty string. "(none)" is
// kept apart from that case so that a failure message shows when nothing in the application had
// the focus.
QString FocusName() {
    QWidget* w = QApplication::focusWidget();
    return w == nullptr ? QStringLiteral("(none)") : w->objectName();
}

// The letter must be a lower-case 'a' to 'z', because the Qt key codes of the letters follow each
// other from Key_A: 'k' - 'a' is 10, which gives Key_K. The key goes to the window and not to a
// field, since Qt matches shortcuts for the window as a whole.
void PressAlt(QWidget* window, char letter) {
    QTest::keyClick(window, static_cast<Qt::Key>(Qt::Key_A + (letter - 'a')), Qt::AltModifier);
}

// Alt with a letter or digit of a shortcut mark; false for a key no keyboard types with Alt.
bool PressShortcut(QWidget* window, QChar mark) {
    // toLatin1() gives 0 for a character outside Latin-1, such as 'ł', and for a null QChar. Both
    // then fall through the two ranges to the false at the end, and no key is sent.
    const char c = mark.toLatin1();
    if (c >= 'a' && c <= 'z') {
        PressAlt(window, c);
    } else if (c >= '0' && c <= '9') {
        QTest::keyClick(window, static_cast<Qt::Key>(Qt::Key_0 + (c - '0')), Qt::AltModifier);
    } else {
        return false;
    }
    return true;
}

}  // namespace

// QTest runs the private slots as separate tests and pairs a slot ending in _data with the slot of
// the same name, once for each row of its table. The class holds no state: a test builds its own
// operator, settings and dialog, so the tests do not depend on each other's order.
class DialogKeysTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void shortcutsReachTheMainFields();
    void shortcutLettersAreUnique();
    void buttonShortcuts_data();
    void buttonShortcuts();
    void tabOrderIsReadingOrder();
    void linearTabOrderIsReadingOrder();
    void everyFieldIsNamedByItsLabel();
    void everyDialogHasShortcutsAndNames_data();
    void everyDialogHasShortcutsAndNames();
    void questionsSayWhatTheyAsk();
};

// Follows a chain of shortcuts through one open dialog and compares the focused object's name
// after each press. A press starts from wherever the last one landed, so this also shows that a
// letter works from inside another field.
void DialogKeysTest::shortcutsReachTheMainFields() {
    ScriptedOperator op;
    MeasurementSettings settings;
    settings.pulse[slot::Technique] = technique::DifferentialPulse;  // the amplitude in use
    PulseParamDialog dialog(settings, op);
    dialog.show();
    // Until the window is active there is no focus widget and its shortcuts do not match, so the
    // names below could not be compared without this wait.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // The potentials are what the operator changes most often.
    QCOMPARE(FocusName(), QStringLiteral("ep"));

    const struct {
        char letter;
        const char* focused;
    } keys[] = {
        {'k', "ek"},         {'s', "es"},         {'e', "amplitude"}, {'p', "ep"},
        {'t', "tp"},         {'w', "tw"},         {'d', "td"},        {'n', "averaging"},
        {'i', "stirTime"},   {'y', "pauseCount"}, {'l', "micro"},     {'z', "range4"},
        {'h', "technique2"}, {'b', "sampling0"},
    };
    // For a group of radio buttons the expected stop depends on the settings: with differential
    // pulse Alt+H is to reach "technique2", while the square wave test below has "technique3" as
    // its stop in that group.
    for (const auto& key : keys) {
        PressAlt(&dialog, key.letter);
        QVERIFY2(FocusName() == QLatin1String(key.focused),
                 qPrintable(QStringLiteral("Alt+%1 reached %2").arg(key.letter).arg(FocusName())));
    }

    // "l. punktów" is typed only at constant potential.
    PressAlt(&dialog, 'k');
    // The potential has to be typed before Alt+U is pressed. While the point count is computed its
    // field is disabled, and the letter of a label cannot move the focus into a disabled field.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("-100"));
    PressAlt(&dialog, 'u');
    QCOMPARE(FocusName(), QStringLiteral("points"));
}

// Gathers the shortcut letters of labels, buttons and group titles into one map, because they
// share one namespace in the window: Qt treats a letter used twice as ambiguous and does not
// simply activate its owner. The texts are enough for this, so the dialog is not shown.
void DialogKeysTest::shortcutLettersAreUnique() {
    ScriptedOperator op;
    MeasurementSettings settings;
    PulseParamDialog dialog(settings, op);
    QMap<QChar, QString> owners;
    // The map keeps the whole text beside its letter so that a clash names both owners. A failed
    // QVERIFY2 leaves only the lambda, so the failure is recorded while the loops below go on to
    // the remaining texts.
    auto claim = [&owners](const QString& text) {
        const QChar letter = ShortcutLetter(text);
        if (letter.isNull()) return;
        QVERIFY2(!owners.contains(letter), qPrintable(owners.value(letter) + " / " + text));
        owners.insert(letter, text);
    };
    // A mark in a label works as a shortcut only when the label has a buddy, so other labels claim
    // nothing here.
    for (auto* label : dialog.findChildren<QLabel*>()) {
        if (label->buddy() != nullptr) claim(label->text());
    }
    for (auto* button : dialog.findChildren<QAbstractButton*>()) claim(button->text());
    for (auto* box : dialog.findChildren<QGroupBox*>()) claim(box->title());
    // Every button of the row, every field and the range got a letter.
    QVERIFY2(owners.size() >= 20, qPrintable(QStringList(owners.values()).join(' ')));
}

void DialogKeysTest::buttonShortcuts_data() {
    // The types given here must match both the values streamed into the rows and the QFETCH lines
    // of buttonShortcuts(), or QTest stops the test.
    QTest::addColumn<char>("letter");
    QTest::addColumn<QString>("opens");  // the sub-dialog shown, or "" for one that closes
    QTest::addColumn<int>("result");
    // int{...} gives the constant the exact type of the "result" column.
    QTest::newRow("Pomiar") << 'm' << "" << int{PulseParamDialog::kMeasure};
    QTest::newRow("OK") << 'o' << "" << int{QDialog::Accepted};
    QTest::newRow("Anuluj") << 'j' << "" << int{QDialog::Rejected};
    // metaObject()->className() includes the namespace, so the expected name has to include it
    // too. The -1 only fills the column: result is not compared for a row that opens a sub-dialog.
    QTest::newRow("Zaawansowane") << 'a' << "quorvel::AdvancedDialog" << -1;
    QTest::newRow("Przerwy >>") << 'r' << "quorvel::PausesDialog" << -1;
    QTest::newRow("CGMDE >>") << 'c' << "quorvel::CgmdeDialog" << -1;
}

// One body serves two kinds of row. With "opens" empty the shortcut must close the dialog with the
// given result; otherwise it must bring up a modal dialog of the given class and leave this one
// open.
void DialogKeysTest::buttonShortcuts() {
    QFETCH(char, letter);
    QFETCH(QString, opens);
    QFETCH(int, result);

    ScriptedOperator op;
    MeasurementSettings settings;
    settings.pulse[slot::Electrode] = electrode::Cgmde;  // "CGMDE >>" in use
    settings.pulse[slot::PauseCount] = 1;                // "Przerwy >>" in use
    PulseParamDialog dialog(settings, op);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    QString shown;
    // The timer is set before the key is pressed because a sub-dialog that runs its own modal loop
    // keeps PressAlt() from returning until it is closed. The timer fires inside that loop, notes
    // the class name and rejects the sub-dialog, which lets the test go on.
    QTimer::singleShot(200, [&shown] {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            shown = QString::fromLatin1(modal->metaObject()->className());
            modal->reject();
        }
    });
    PressAlt(&dialog, letter);
    if (opens.isEmpty()) {
        // Closing and the timer both depend on the event loop, so the QTRY macros poll until the
        // condition holds or their time runs out.
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), result);
    } else {
        QTRY_COMPARE(shown, opens);
        QVERIFY(dialog.isVisible());
    }
    // The scripted operator collects messages instead of showing them, so an empty list means that
    // the button did its work without a complaint to the user.
    QVERIFY(op.messages.empty());
}

void DialogKeysTest::tabOrderIsReadingOrder() {
    ScriptedOperator op;
    MeasurementSettings settings;
    settings.pulse[slot::Technique] = technique::SquareWave;
    PulseParamDialog dialog(settings, op);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    // Row by row: the groups over the fields, the fields column by column, then the buttons.
    // Disabled controls (the computed point count, the pauses and CGMDE buttons) are passed.
    const QStringList reading = {"technique3",
                                 "sampling0",
                                 "range4",
                                 "micro",
                                 "electrode1",
                                 "measurementMode1",
                                 "cell2",
                                 "sweep0",
                                 "ep",
                                 "ek",
                                 "es",
                                 "amplitude",
                                 "tp",
                                 "tw",
                                 "td",
                                 "averaging",
                                 "stirTime",
                                 "pauseCount",
                                 "advancedButton",
                                 "measureButton",
                                 "okButton",
                                 "cancelButton"};
    // The expected order below is rotated to begin after "ep", so the walk is valid only if the
    // focus starts there.
    QCOMPARE(FocusName(), QStringLiteral("ep"));
    // From Ep to the end, round to the first group and on back to Ep.
    QStringList walked;
    for (int i = 0; i < reading.size(); ++i) {
        // The key goes to the widget that has the focus at this moment, looked up anew for each
        // step. The name is noted after the press, so the first entry is "ek" and the last, after
        // 22 presses, is "ep" again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << FocusName();
    }
    // "ep" has index 8, so mid(9) gives the 13 names from "ek" to "cancelButton", and mid(0, 9)
    // adds the 9 from "technique3" to "ep". Together they are the 22 names of one full round.
    const int ep = static_cast<int>(reading.indexOf(QStringLiteral("ep")));
    const QStringList expected = reading.mid(ep + 1) + reading.mid(0, ep + 1);
    QCOMPARE(walked, expected);

    // Shift+Tab walks back the same way.
    QStringList back;
    // This walk relies on the forward one having ended on "ep". The first name met is "sweep0" and
    // the last is "ep"; prepending turns them round, so the list reads forward from "ep" through
    // "cancelButton" and "technique3" to "sweep0".
    for (int i = 0; i < reading.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        back.prepend(FocusName());
    }
    QCOMPARE(back, reading.mid(ep) + reading.mid(0, ep));
}

void DialogKeysTest::linearTabOrderIsReadingOrder() {
    ScriptedOperator op;
    MeasurementSettings settings;
    LinearParamDialog dialog(settings, op);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // The rate column, then the groups right of it row by row, the fields and the buttons; the
    // start option and Es wait for a multicyclic sweep.
    const QStringList reading = {"rate3",
                                 "range4",
                                 "micro",
                                 "electrode1",
                                 "cell2",
                                 "sweep0",
                                 "ep",
                                 "ek",
                                 "td",
                                 "averaging",
                                 "stirTime",
                                 "pauseCount",
                                 "measureButton",
                                 "okButton",
                                 "cancelButton"};
    // The focus is put on the first stop by hand, so that the walk can be compared with the list
    // as it stands, without the rotation used for the pulse dialog.
    dialog.findChild<QWidget*>(reading.front())->setFocus(Qt::OtherFocusReason);
    QStringList walked;
    for (int i = 0; i < reading.size(); ++i) {
        // The name is noted before the key is pressed, so the list starts with "rate3". The
        // fifteenth press must then lead from "cancelButton" back to "rate3", which the last
        // comparison checks.
        walked << FocusName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(walked, reading);
    QCOMPARE(FocusName(), reading.front());
}

void DialogKeysTest::everyFieldIsNamedByItsLabel() {
    ScriptedOperator op;
    MeasurementSettings settings;
    settings.pulse[slot::Technique] = technique::NormalPulse;
    PulseParamDialog dialog(settings, op);
    dialog.show();
    const QMap<QString, QString> names = {{"ep", "Ep"},
                                          {"ek", "Ek"},
                                          {"es", "Es"},
                                          {"amplitude", "E0"},
                                          {"tp", "tp"},
                                          {"tw", "tw"},
                                          {"td", "td"},
                                          {"points", "l. punktów"},
                                          {"averaging", "uśrednianie"},
                                          {"stirTime", "mieszadło"},
                                          {"pauseCount", "przerwy"}};
    const auto fields = dialog.findChildren<QLineEdit*>();
    // The equal count and the lookup in the loop work together: a new field without an entry here
    // fails the count, and a renamed one fails the lookup.
    QCOMPARE(fields.size(), names.size());
    for (QLineEdit* field : fields) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(field);
        QVERIFY(a != nullptr);
        QVERIFY2(names.contains(field->objectName()), qPrintable(field->objectName()));
        // The names are expected as a screen reader should speak them, without the '&' that marks
        // the shortcut in the label.
        QCOMPARE(a->text(QAccessible::Name), names.value(field->objectName()));
        // The group title and unit are read after the name.
        QVERIFY(!a->text(QAccessible::Description).isEmpty());
    }
    // Every control the keyboard reaches has a name of its own.
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        // TabFocus is one bit of the policy, also set in StrongFocus and WheelFocus, so it is
        // tested with & and not with ==. Controls that are disabled or hidden at the moment are
        // checked here as well.
        if (!(w->focusPolicy() & Qt::TabFocus)) continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        QVERIFY2(a != nullptr && !a->text(QAccessible::Name).isEmpty(),
                 qPrintable(w->objectName()));
    }
}

// What a dialog of the table is made from: the operator, a parameter set and a document.
struct DialogFixture {
    ScriptedOperator op;
    MeasurementSettings settings;
    // The document is built with the operator, so op has to stay declared above it: members are
    // constructed in this order and destroyed in reverse, which lets op outlive doc.
    CQuorvelDoc doc{op};
};

using DialogMaker = std::function<std::unique_ptr<QDialog>(DialogFixture&)>;
// QTest keeps table values through Qt's meta-type system, so the function type has to be declared
// to it before addColumn and QFETCH can use it. The macro specialises a Qt template and must stand
// at global scope, which is why the unnamed namespace is closed above and opened again below.
Q_DECLARE_METATYPE(DialogMaker)

namespace {

// T is named by the caller and the arguments are deduced. They are forwarded as they came, so
// f.settings or f.doc reaches the constructor as the fixture's own object; the fixture must
// therefore outlive the dialog.
template <typename T, typename... Args>
std::unique_ptr<QDialog> Make(Args&&... args) {
    return std::unique_ptr<QDialog>(new T(std::forward<Args>(args)...));
}

// Two standards with curves and one without, as the calibration data dialogs list them.
std::vector<CalibrationDataRow> CalibrationRows() {
    std::vector<CalibrationDataRow> rows(3);
    for (int i = 0; i < 3; ++i) {
        rows[static_cast<size_t>(i)].row = i;
        rows[static_cast<size_t>(i)].hasCurve = i < 2;
        // The heights are 1.5, 3.0 and 4.5, and hasCurve is true for rows 0 and 1 only. The last
        // row also keeps its default file and curve names.
        rows[static_cast<size_t>(i)].height = 1.5 * (i + 1);
    }
    rows[0].fileName = "/dane/wzorce.volt";
    rows[0].curveName = "wzorzec 1";
    rows[1].fileName = "/dane/wzorce.volt";
    rows[1].curveName = "wzorzec 2";
    return rows;
}

}  // namespace

// Each dialog, and the object names of its fields and buttons in reading order (the radio
// buttons and unnamed controls are passed over; empty for a dialog with one field or none).
void DialogKeysTest::everyDialogHasShortcutsAndNames_data() {
    // The column holds a function and not a finished dialog, because the whole table is filled
    // before its first row runs. Each row thus gets its dialog from a fresh fixture, inside the
    // test itself.
    QTest::addColumn<DialogMaker>("make");
    QTest::addColumn<QStringList>("reading");
    QTest::newRow("linear") << DialogMaker([](DialogFixture& f) {
        return Make<LinearParamDialog>(f.settings, f.op);
    }) << QStringList{"ep",
                      "ek",
                      "td",
                      "averaging",
                      "stirTime",
                      "pauseCount",
                      "measureButton",
                      "okButton",
                      "cancelButton"};
    QTest::newRow("pauses") << DialogMaker([](DialogFixture& f) {
        // The setting is changed before the constructor runs, since the dialog is built from these
        // values.
        f.settings.pulse[slot::PauseCount] = 7;
        return Make<PausesDialog>(f.settings.pulse, family::Pulse, f.op);
    }) << QStringList{};
    QTest::newRow("CGMDE") << DialogMaker([](DialogFixture& f) {
        return Make<CgmdeDialog>(f.settings.pulse, f.settings.dropsBeforeMeasurement, family::Pulse,
                                 f.op);
    }) << QStringList{};
    QTest::newRow("advanced") << DialogMaker([](DialogFixture& f) {
        f.settings.pulse[slot::Electrode] = electrode::MultiElectrode;
        f.settings.pulse[slot::ChannelMask] = 0xff;
        return Make<AdvancedDialog>(f.settings, f.op);
    }) << QStringList{};
    QTest::newRow("connection") << DialogMaker([](DialogFixture&) {
        return Make<ConnectionDialog>(AnalyzerAddress{}, false);
    }) << QStringList{};
    // The walk notes only names found in this list, so stops left out of it, here the dialog's
    // buttons, are passed over without failing the test.
    QTest::newRow("rename") << DialogMaker([](DialogFixture&) {
        return Make<RenameDialog>(QStringLiteral("a"), QString());
    }) << QStringList{"name", "comment"};
    QTest::newRow("accessories") << DialogMaker([](DialogFixture& f) {
        return Make<AccessoriesDialog>(f.doc.Accessories(), f.op);
    }) << QStringList{"stirrerSpeed", "hammerForce", "hammerPulseTime", "hammerTest",
                      "valveTest",    "ok",          "cancel"};
    QTest::newRow("drop test") << DialogMaker([](DialogFixture& f) {
        return Make<DropTestDialog>(f.doc.Accessories(), f.op);
    }) << QStringList{"valveTime", "pause", "potentialOn", "init", "start", "end", "close"};
    QTest::newRow("report settings")
        << DialogMaker([](DialogFixture&) { return Make<QvPrintU>(ReportSettings{}); })
        << QStringList{"description", "sample", "operatorName", "validation",
                       "ok",          "print",  "preview",      "cancel"};
    QTest::newRow("interpretation")
        << DialogMaker([](DialogFixture& f) { return Make<InterpretationSettingsDialog>(f.doc); })
        << QStringList{"sgWindow",          "sgDegree", "medianAperture", "adaptiveWindow",
                       "adaptiveMaxDegree", "ok",       "smooth",         "cancel"};
    QTest::newRow("spike removal")
        << DialogMaker([](DialogFixture& f) { return Make<SpikeRemovalDialog>(f.doc); })
        << QStringList{"window", "ok", "cancel"};
    QTest::newRow("peak statistics") << DialogMaker([](DialogFixture&) {
        return Make<PeakStatisticsDialog>(StatisticsFields{});
    }) << QStringList{"mean", "deviation", "variation", "count"};
    QTest::newRow("calibration settings") << DialogMaker([](DialogFixture&) {
        return Make<CalibrationSettingsDialog>(QStringLiteral("seria"), 1, 0);
    }) << QStringList{};
    // The numbered names follow the three rows of CalibrationRows(), so a change in its row count
    // has to be matched here and in the standard addition entry.
    QTest::newRow("calibration data") << DialogMaker([](DialogFixture& f) {
        return Make<CalibrationDataDialog>(f.doc, CalibrationRows());
    }) << QStringList{"concentration0", "concentration1", "concentration2",
                      "calibrate",      "compute",        "cancel"};
    QTest::newRow("standard addition")
        << DialogMaker([](DialogFixture& f) {
               return Make<StandardAdditionDialog>(f.doc, CalibrationRows());
           })
        << QStringList{
               "volume0",      "volume1", "volume2", "solutionVolume", "standardConcentration",
               "ignoreVolume", "ok",      "cancel"};
    QTest::newRow("calibration results")
        << DialogMaker([](DialogFixture& f) { return Make<CalibrationResultsDialog>(f.doc); })
        << QStringList{};
    QTest::newRow("blank") << DialogMaker([](DialogFixture& f) {
        return Make<BlankDialog>(f.op, QStringLiteral("0.5"));
    }) << QStringList{};
    QTest::newRow("results statistics") << DialogMaker([](DialogFixture&) {
        return Make<ResultsStatisticsDialog>(ResultsStatistics{});
    }) << QStringList{"mean", "deviation", "variation", "count"};
    QTest::newRow("self test") << DialogMaker([](DialogFixture&) { return Make<SelfTestDialog>(); })
                               << QStringList{};
}

// The checks build on each other: first the letters are collected and found unique, then names are
// checked, then the collected letters are pressed, and last Tab is walked. A press only proves
// something once its letter is known to have a single owner.
void DialogKeysTest::everyDialogHasShortcutsAndNames() {
    QFETCH(DialogMaker, make);
    QFETCH(QStringList, reading);
    DialogFixture fixture;
    // The dialog is declared after the fixture and so destroyed before it, which keeps the
    // operator, settings and document alive for as long as the dialog may use them.
    const std::unique_ptr<QDialog> dialog = make(fixture);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));

    QMap<QChar, QString> owners;
    // Unlike the lambda of the same name above, this one does not skip a null letter. Its callers
    // must filter unmarked texts first, or two of them would be reported as a clash.
    auto claim = [&owners](const QString& text) {
        const QChar letter = ShortcutLetter(text);
        QVERIFY2(!owners.contains(letter), qPrintable(owners.value(letter) + " / " + text));
        owners.insert(letter, text);
    };
    for (auto* button : dialog->findChildren<QAbstractButton*>()) {
        // Radio buttons are reached through their group; a table's corner button is no stop.
        if (qobject_cast<QRadioButton*>(button) != nullptr) continue;
        if (button->focusPolicy() == Qt::NoFocus) continue;
        QVERIFY2(!ShortcutLetter(button->text()).isNull(), qPrintable(button->text()));
        claim(button->text());
    }
    QList<QLabel*> lettered;
    for (auto* label : dialog->findChildren<QLabel*>()) {
        if (ShortcutLetter(label->text()).isNull()) continue;
        // A marked label without a field would show a letter that leads nowhere.
        QVERIFY2(label->buddy() != nullptr, qPrintable(label->text()));
        claim(label->text());
        lettered << label;
    }
    QList<QGroupBox*> boxes;
    for (auto* box : dialog->findChildren<QGroupBox*>()) {
        if (ShortcutLetter(box->title()).isNull()) continue;
        claim(box->title());
        boxes << box;
    }

    // Every entry field can be named by a screen reader.
    QList<QWidget*> fields;
    for (auto* f : dialog->findChildren<QLineEdit*>()) {
        // The line edit inside a spin box is an internal part of it; the spin box itself is added
        // by the next loop and is what must carry the name.
        if (qobject_cast<QSpinBox*>(f->parentWidget()) == nullptr) fields << f;
    }
    for (auto* f : dialog->findChildren<QAbstractSpinBox*>()) fields << f;
    for (auto* f : dialog->findChildren<QPlainTextEdit*>()) fields << f;
    for (QWidget* field : fields) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(field);
        QVERIFY(a != nullptr);
        QVERIFY2(!a->text(QAccessible::Name).isEmpty(), qPrintable(field->objectName()));
    }

    // Every control the keyboard stops at has a name of its own (a spin box for its text).
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        // Hidden controls are left out because Tab does not stop at them.
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible()) continue;
        if (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) != nullptr) continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        QVERIFY2(
            a != nullptr && !a->text(QAccessible::Name).isEmpty(),
            qPrintable(QString::fromLatin1(w->metaObject()->className()) + " " + w->objectName()));
    }

    // A label's letter puts the keyboard in its own field, a group's letter in the group.
    for (QLabel* label : lettered) {
        // A disabled field cannot take the focus, so its letter is checked for uniqueness above
        // but not pressed.
        if (!label->buddy()->isEnabled()) continue;
        QVERIFY2(PressShortcut(dialog.get(), ShortcutLetter(label->text())),
                 qPrintable(label->text()));
        // A buddy may hand its focus on to another widget through a focus proxy. focusWidget()
        // then reports that proxy, so either of the two counts as reaching the field.
        QVERIFY2(QApplication::focusWidget() == label->buddy()->focusProxy() ||
                     QApplication::focusWidget() == label->buddy(),
                 qPrintable(label->text() + " -> " + FocusName()));
    }
    for (QGroupBox* box : boxes) {
        QVERIFY2(PressShortcut(dialog.get(), ShortcutLetter(box->title())),
                 qPrintable(box->title()));
        // Which control inside the group gets the focus is left open, as it can depend on the
        // button checked.
        QVERIFY2(box->isAncestorOf(QApplication::focusWidget()),
                 qPrintable(box->title() + " -> " + FocusName()));
    }

    // Tab walks the named fields and buttons in reading order and comes round to the first.
    if (reading.isEmpty()) return;
    auto* first = dialog->findChild<QWidget*>(reading.front());
    QVERIFY2(first != nullptr, qPrintable(reading.front()));
    first->setFocus(Qt::OtherFocusReason);
    QStringList walked{FocusName()};
    // The limit of 100 presses ends the loop if the focus gets caught somewhere and does not
    // return to the first name; the final comparison then fails instead of the test hanging.
    for (int i = 0; i < 100; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (FocusName() == reading.front()) break;
        // A listed name that is met twice before the round closes is noted twice, so a detour in
        // the order shows up in the comparison as well as a missing stop.
        if (reading.contains(FocusName())) walked << FocusName();
    }
    QCOMPARE(walked, reading);
    QCOMPARE(FocusName(), reading.front());
}
void DialogKeysTest::questionsSayWhatTheyAsk() {
    // Replacing a report file is asked under a title of its own.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("raport.pdf"));
    {
        // The inner block closes the file before the report is saved, so that the path holds a
        // finished file with content when SaveReportAsPdf() looks at it.
        QFile existing(path);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("stary");
    }
    ScriptedOperator op;
    CQuorvelDoc doc(op);
    auto curve = std::make_unique<Curve>(4);
    curve->SetName("próbka");
    // The four points are (0, -100, 0), (20, -99, 0.5), (40, -98, 1) and (60, -97, 1.5), which
    // fill the size given to the constructor.
    for (int i = 0; i < 4; ++i) curve->AddPoint(i * 20.0, -100.0 + i, 0.5 * i);
    // Ownership passes to the store here and the local pointer is empty afterwards. As the
    // document is new, the curve is selected by index 0.
    doc.Store().AddExisting(std::move(curve));
    doc.Select(0);
    // The scripted answer declines the replacement, so the call must come back with an empty
    // result after asking exactly one question.
    op.answers = {false};
    QVERIFY(SaveReportAsPdf(nullptr, doc, path).isEmpty());
    QCOMPARE(op.questionCaptions.size(), size_t{1});
    QVERIFY(!op.questionCaptions.front().empty());
    QVERIFY(op.questionCaptions.front() != kProgramTitle);

    // The wait of a series is titled by what it waits for, and closing it goes on.
    GuiOperator gui;
    bool done = false;
    // ConfirmLater() returns while its box is still open, which is what allows the test to look
    // for the box below. The callback writes to a local variable, so the box has to be answered
    // before the test ends.
    gui.ConfirmLater("Oczekiwanie na użytkownika", [&done] { done = true; });
    QMessageBox* wait = nullptr;
    // The operator hands out no pointer to its box, so it is found by object name among the
    // top-level windows. If none matches, wait stays null and the check below stops the test
    // before the pointer is used.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("confirmLater") && w->isVisible())
            wait = qobject_cast<QMessageBox*>(w);
    }
    QVERIFY(wait != nullptr);
    QCOMPARE(wait->windowTitle(), QStringLiteral("Oczekiwanie na użytkownika"));
    wait->button(QMessageBox::Ok)->click();
    // Polling allows for a callback that arrives through the event loop and not directly within
    // the click.
    QTRY_VERIFY(done);
}

// The macro supplies main(), creates the application object that widgets need and runs the tests.
// The moc output is included after it because the Q_OBJECT class is defined in a source file and
// not in a header.
QTEST_MAIN(DialogKeysTest)
#include "test_dialog_keys.moc"
