// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs through what the operator sees and does: enabling rules, the range check that
// keeps a dialog open, and the file dialogs that stay open after loading.

// The project headers come first: they use names that Qt defines as macros.
#include "analyzer/param_rules.h"
#include "document/cquorvel_doc.h"
#include "document/scripted_operator.h"
#include "gui/advanced_dialog.h"
#include "gui/dialog_commands.h"
#include "gui/dialog_test_support.h"
#include "gui/linear_param_dialog.h"
#include "gui/open_curves_dialog.h"
#include "gui/pauses_dialog.h"
#include "gui/pulse_param_dialog.h"
#include "gui/rename_dialog.h"
#include "gui/save_form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using namespace quorvel;
using quorvel::test::Child;
using quorvel::test::Click;
using quorvel::test::MakeCurve;
using quorvel::test::Rows;
using quorvel::test::ScriptedOperator;
using quorvel::test::WhenModal;

namespace {

// Closes whatever modal dialog is still open after a step that failed, so that a failing test
// ends instead of waiting for a click.
void CloseModals() {
    // Each pass asks again for the active modal widget, so nested windows go from the inside out:
    // a message box above a file dialog is closed first, then the file dialog. Rejecting a dialog
    // makes its exec() return as if the operator had cancelled; a modal widget that is not a
    // dialog has no such result and is simply closed.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
        // Pending events are handled before the next look, so that the closed window can finish
        // going away and the one beneath it can become the active modal.
        QApplication::processEvents();
    }
}

// Kept at file scope because a Qt message handler is a plain function pointer: the lambda
// installed in initTestCase cannot capture anything, so it has to reach the earlier handler
// through a global.
QtMessageHandler previousHandler = nullptr;

// Polls the condition about every 10 ms. The condition is tested before the clock, so one that
// already holds returns true at once, whatever the limit. Returns false once more than ms
// milliseconds have passed.
bool WaitFor(const std::function<bool()>& condition, int ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms) return false;
        // qWait keeps the event loop running. A plain sleep would block the queued signals and
        // timers that the awaited change depends on, and the condition would never become true.
        QTest::qWait(10);
    }
    return true;
}

// Clicks a file in the dialog's list as the operator does; the list fills in the background.
bool ClickFile(QFileDialog* dialog, const QString& fileName) {
    // "listView" is the object name of the list inside Qt's own widget file dialog, and that view
    // is on screen only in List mode. The mode is set first because the click below needs a row
    // with a real position. A dialog without such a child gives false.
    dialog->setViewMode(QFileDialog::List);
    auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    if (view == nullptr) return false;
    QModelIndex index;
    // The root index is read again at each poll, because the rows beneath it appear over time. No
    // events are handled between the successful poll and the click, so the index found here still
    // points at the same row when it is used.
    const bool found = WaitFor([&] {
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row) {
            const QModelIndex candidate = view->model()->index(row, 0, root);
            if (candidate.data().toString() == fileName) {
                index = candidate;
                return true;
            }
        }
        return false;
    });
    if (!found) return false;
    // Item views receive mouse events on their viewport, and visualRect is given in viewport
    // coordinates, so the click is sent there and not to the view itself.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    return true;
}

// Takes the first button box found in the dialog, so the dialog must have one. The answer is null
// when that box lacks the asked standard button: a dialog in open mode is asked for Open, one in
// save mode for Save.
QAbstractButton* FileDialogButton(QFileDialog* dialog, QDialogButtonBox::StandardButton which) {
    return dialog->findChild<QDialogButtonBox*>()->button(which);
}

}  // namespace

// Qt Test runs the private slots one by one, pairing a slot with the "_data" slot of the same
// name. The tests build their own scripted operator and settings or document, so no state passes
// between them. Where a call opens a modal dialog, the steps for it are registered with WhenModal
// beforehand, because the call does not return until the dialog has closed.
class DialogTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // The file dialogs keep their view state in the user's settings; keep it out of them.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        // The offscreen platform says so for every window shown; it is no finding of ours.
        previousHandler = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
                // Drops this one message and hands the others on unchanged, so real warnings still
                // show in the test log.
                if (message.contains(QLatin1String("propagateSizeHints"))) return;
                previousHandler(type, context, message);
            });
    }
    // Qt Test calls this after each test function and after each data row, also when a check
    // failed and left the function early.
    void cleanup() { CloseModals(); }

    void pulseEnabling_data();
    void pulseEnabling();
    void linearSweepModes();
    void openingChoosesFamilyWhateverCloses();
    void editedSettingsReachTheDocumentByOkOnly();
    void rangeCheckKeepsDialogOpen();
    void pausesStoreCountFirstAndCheckRanges();
    void advancedSettingsDriveElectrodeGroup();
    void openDialogStaysOpenAfterLoading();
    void saveAsFollowsChosenFilter_data();
    void saveAsFollowsChosenFilter();
    void saveFormShowsFileCurvesAndLimits();
    void renameLimits();
    void parameterFileRoundTrip();

  private:
    // A .volt file with curves k1 and k2, written through the document.
    QString WriteTwoCurveFile(const QTemporaryDir& dir);
};

// Uses a document of its own, so the caller's document starts without these curves. The lengths
// differ, 5 and 7 points, so that a test can tell by the point count which curve was loaded. A
// write error is only logged here; the path is returned either way, and the caller's own checks
// then fail. The directory must outlive the use of the path, since QTemporaryDir removes its
// contents when destroyed.
QString DialogTest::WriteTwoCurveFile(const QTemporaryDir& dir) {
    ScriptedOperator op;
    CQuorvelDoc doc(op);
    doc.Store().AddExisting(MakeCurve("k1", 5));
    doc.Store().AddExisting(MakeCurve("k2", 7));
    const QString path = dir.filePath(QStringLiteral("seria.volt"));
    doc.Files().AppendToVolt(path.toStdString(), CurveStore::AllCurves);
    if (!op.messages.empty()) qWarning("writing the fixture: %s", op.messages.front().c_str());
    return path;
}

// Each case: the stored set, one action of the operator, and the controls' states after it as
// "name+" (enabled), "name-" (disabled), "see+" / "see-" (shown), "micro=1" (checked),
// "label=E0".
void DialogTest::pulseEnabling_data() {
    // The values in a row follow the order of these columns. The action is empty, "click=" with a
    // widget's object name, or a field's object name with the text to type, such as "ek=-100".
    QTest::addColumn<int>("technique");
    QTest::addColumn<int>("electrode");
    QTest::addColumn<int>("ep");
    QTest::addColumn<int>("ek");
    QTest::addColumn<int>("pauses");
    QTest::addColumn<bool>("series");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("expected");

    // Ep and Ek differ here, so the step is in use and the point count is not typed. With a
    // stationary electrode the pause count may be entered, but its button stays disabled while the
    // count is 0.
    QTest::newRow("staircase, stationary: no amplitude, step in use")
        << 0 << 1 << -100 << 100 << 0 << false << ""
        << "amplitude- label=dE points- es+ cgmde- pauses- pauseCount+ dme+ micro+ see-";
    QTest::newRow("normal pulse labels the amplitude E0")
        << 1 << 1 << -100 << 100 << 0 << false << ""
        << "amplitude+ label=E0";
    QTest::newRow("square wave labels it dE") << 3 << 1 << -100 << 100 << 0 << false << ""
                                              << "amplitude+ label=dE";
    QTest::newRow("CGMDE with pauses") << 2 << 2 << -100 << 100 << 2 << false << ""
                                       << "cgmde+ pauses+ pauseCount+";
    // The count of 3 would enable the pauses on another electrode, so this row shows that the
    // electrode takes precedence over the count.
    QTest::newRow("DME disables pauses whatever the count")
        << 2 << 0 << -100 << 100 << 3 << false << ""
        << "cgmde- pauses- pauseCount-";
    QTest::newRow("Ep = Ek: point count typed, step unused")
        << 0 << 1 << 50 << 50 << 0 << false << ""
        << "points+ es-";
    QTest::newRow("typing Ek equal to Ep") << 0 << 1 << -100 << 100 << 0 << false << "ek=-100"
                                           << "points+ es-";
    // A "-" alone is not yet a number. The set starts with Ep = Ek = 50, and the field must stay
    // in that state while the operator is halfway through typing, without reading the sign as 0
    // and so as a different potential.
    QTest::newRow("a lone minus sign changes nothing") << 0 << 1 << 50 << 50 << 0 << false << "ep=-"
                                                       << "points+ es-";
    QTest::newRow("choosing CGMDE enables its button")
        << 0 << 0 << -100 << 100 << 1 << false << "click=electrode2"
        << "cgmde+ pauses+";
    QTest::newRow("choosing DME disables both")
        << 0 << 2 << -100 << 100 << 1 << false << "click=electrode0"
        << "cgmde- pauses-";
    QTest::newRow("pause count typed enables pauses")
        << 0 << 1 << -100 << 100 << 0 << false << "pauseCount=2"
        << "pauses+";
    // Starts on electrode 0 with one pause stored. Ticking the box disables electrode 0, so the
    // choice moves to electrode 1; that electrode allows pauses, and the stored count of 1 enables
    // their button without further typing.
    QTest::newRow("microelectrode replaces DME by stationary")
        << 0 << 0 << -100 << 100 << 1 << false << "click=micro"
        << "dme- checked=electrode1 cgmde- pauses+ microRange0+";
    // The stored code is 5, yet the checked button is electrode2: the microelectrode variants
    // share the three electrode buttons, and the "micro" box tells them apart.
    QTest::newRow("microelectrode CGMDE opens on the micro list")
        << 0 << 5 << -100 << 100 << 0 << false << ""
        << "micro=1 dme- cgmde+ checked=electrode2";
    QTest::newRow("multi-electrode: see the advanced settings")
        << 0 << 6 << -100 << 100 << 0 << false << ""
        << "electrode0- electrode1- electrode2- micro- micro=1 see+";
    QTest::newRow("series notice") << 0 << 1 << -100 << 100 << 0 << true << ""
                                   << "notice+";
    QTest::newRow("no series, no notice") << 0 << 1 << -100 << 100 << 0 << false << ""
                                          << "notice-";
}

void DialogTest::pulseEnabling() {
    QFETCH(int, technique);
    QFETCH(int, electrode);
    QFETCH(int, ep);
    QFETCH(int, ek);
    QFETCH(int, pauses);
    QFETCH(bool, series);
    QFETCH(QString, action);
    QFETCH(QString, expected);

    ScriptedOperator op;
    MeasurementSettings settings;
    // The set is filled before the dialog is built, because the rows with an empty action check
    // the state the controls have on opening.
    settings.pulse[slot::Technique] = technique;
    settings.pulse[slot::Electrode] = electrode;
    settings.pulse[slot::StartPotential] = ep;
    settings.pulse[slot::EndPotential] = ek;
    settings.pulse[slot::PauseCount] = pauses;
    settings.programInFile = series;
    PulseParamDialog dialog(settings, op);
    // Without this the visibility checks would fail: isVisible() is false for a child of a window
    // that was not shown.
    dialog.show();

    if (action.startsWith(QLatin1String("click="))) {
        Click(Child<QAbstractButton>(&dialog, qPrintable(action.mid(6))));
    } else if (!action.isEmpty()) {
        const QStringList parts = action.split(QLatin1Char('='));
        QLineEdit* field = Child<QLineEdit>(&dialog, qPrintable(parts[0]));
        // The selection makes the typed keys replace the old text. The keys arrive one at a time,
        // so "-100" passes through "-", "-1" and "-10", and the enabling rules run on these
        // partial values too; the check looks at the state after the last key.
        field->selectAll();
        QTest::keyClicks(field, parts[1]);
    }

    // The order of the branches matters. Tokens with a fixed form are taken first; what remains is
    // read as a widget name with a closing sign. "micro=1" is compared whole, so "micro+" and
    // "microRange0+" still reach the last branch.
    for (const QString& token : expected.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (token.startsWith(QLatin1String("label="))) {
            const auto* amplitude = Child<QLineEdit>(&dialog, "amplitude");
            const QStringList labels = [&] {
                QStringList texts;
                for (auto* label : dialog.findChildren<QLabel*>()) {
                    // Only labels beside the amplitude field count, since the same text may stand
                    // elsewhere in the dialog. The "&" that marks the keyboard shortcut is
                    // removed, so that the caption compares equal with or without it.
                    if (label->parentWidget() == amplitude->parentWidget()) {
                        texts << label->text().remove('&');
                    }
                }
                return texts;
            }();
            QVERIFY2(labels.contains(token.mid(6)), qPrintable(token));
            // The other caption must be absent: for "label=dE" the labels may not hold "E0", and
            // for "label=E0" they may not hold "dE". A dialog showing both would pass the first
            // check alone.
            QVERIFY2(!labels.contains(token.mid(6) == "dE" ? "E0" : "dE"), qPrintable(token));
        } else if (token.startsWith(QLatin1String("checked="))) {
            QVERIFY2(Child<QAbstractButton>(&dialog, qPrintable(token.mid(8)))->isChecked(),
                     qPrintable(token));
        } else if (token == QLatin1String("micro=1")) {
            QVERIFY(Child<QCheckBox>(&dialog, "micro")->isChecked());
        } else if (token.startsWith(QLatin1String("see")) ||
                   token.startsWith(QLatin1String("notice"))) {
            // These two are shown or hidden, not enabled or disabled, so the sign stands for
            // visibility here.
            QWidget* widget = Child<QWidget>(
                &dialog, token.startsWith(QLatin1String("see")) ? "seeAdvanced" : "seriesNotice");
            QCOMPARE(widget->isVisible(), token.endsWith('+'));
        } else {
            // The sign is cut off and the short names are turned into object names: "dme-" asks
            // about "electrode0". A name without a short form is used as it stands.
            const QString name = token.chopped(1);
            const QString widgetName = name == "cgmde"    ? "cgmdeButton"
                                       : name == "pauses" ? "pausesButton"
                                       : name == "dme"    ? "electrode0"
                                                          : name;
            QWidget* widget = Child<QWidget>(&dialog, qPrintable(widgetName));
            QVERIFY2(widget != nullptr, qPrintable(token));
            QVERIFY2(widget->isEnabled() == token.endsWith('+'), qPrintable(token));
            // A range button can be enabled while the list holding it is hidden, so for these
            // names the visibility is checked as well.
            if (name.startsWith(QLatin1String("microRange"))) QVERIFY(widget->isVisible());
        }
    }
}

void DialogTest::linearSweepModes() {
    ScriptedOperator op;
    MeasurementSettings settings;
    settings.linear[slot::Electrode] = electrode::StationaryMicro;
    // A single average is stored so that the change to 5 cycles below can be seen.
    settings.linear[slot::Averaging] = 1;
    LinearParamDialog dialog(settings, op);
    dialog.show();
    auto* averaging = Child<QLineEdit>(&dialog, "averaging");
    auto* startOption = Child<QCheckBox>(&dialog, "startOption");
    auto* es = Child<QLineEdit>(&dialog, "es");
    auto* tdLabel = Child<QLabel>(&dialog, "tdLabel");
    auto* tdUnit = Child<QLabel>(&dialog, "tdUnit");
    auto* averagingLabel = Child<QLabel>(&dialog, "averagingLabel");

    // The microelectrode list is shown for a stationary microelectrode.
    QVERIFY(Child<QCheckBox>(&dialog, "micro")->isChecked());
    QVERIFY(Child<QWidget>(&dialog, "microRange0")->isVisible());
    QVERIFY(!startOption->isEnabled());
    QVERIFY(!es->isEnabled());

    // One field serves two purposes. In this mode it holds the number of cycles, and the switch
    // replaces the stored 1 by 5 and renames the field; the time beside it changes from td in ms
    // to ts in s. The start option becomes available, but es stays disabled until that option is
    // ticked.
    Click(Child<QRadioButton>(&dialog, "sweep2"));
    QCOMPARE(averaging->text(), QStringLiteral("5"));
    QCOMPARE(averagingLabel->text().remove('&'), QStringLiteral("liczba cykli"));
    QCOMPARE(tdLabel->text().remove('&'), QStringLiteral("ts"));
    QCOMPARE(tdUnit->text(), QStringLiteral("s"));
    QVERIFY(startOption->isEnabled());
    QVERIFY(!es->isEnabled());

    Click(startOption);
    QVERIFY(es->isEnabled());

    // The 0 is typed while the field still means cycles. Going back to mode 0 must put 1 in its
    // place, so that neither a zero nor a cycle count is taken over as the averaging.
    averaging->setText(QStringLiteral("0"));
    Click(Child<QRadioButton>(&dialog, "sweep0"));
    QCOMPARE(averaging->text(), QStringLiteral("1"));
    QCOMPARE(averagingLabel->text().remove('&'), QStringLiteral("uśrednianie"));
    QCOMPARE(tdLabel->text().remove('&'), QStringLiteral("td"));
    QCOMPARE(tdUnit->text(), QStringLiteral("ms"));
    QVERIFY(!startOption->isEnabled());
    QVERIFY(!es->isEnabled());

    // The rate buttons carry the dialog's own labels, not the panel's.
    QCOMPARE(Child<QRadioButton>(&dialog, "rate1")->text(), QStringLiteral("2.1 mV/s"));
    QCOMPARE(Child<QRadioButton>(&dialog, "rate12")->text(), QStringLiteral("2 V/s"));
    Click(Child<QRadioButton>(&dialog, "rate12"));
    QTest::mouseClick(Child<QPushButton>(&dialog, "measureButton"), Qt::LeftButton);
    QCOMPARE(dialog.result(), LinearParamDialog::kMeasure);
    // The stored value is the number of the rate button, 12, and not the 2 V/s written on it.
    QCOMPARE(settings.linear[slot::StepOrRate], 12);
    QCOMPARE(settings.linear[slot::SweepMode], sweep::Single);
    QCOMPARE(settings.linear[slot::Averaging], 1);
    // The option was ticked in the earlier mode and its box is disabled now, yet it is stored as
    // ticked. The separate startPotentialFlag has to agree with the slot.
    QCOMPARE(settings.linear[slot::StartPotentialOption], 1);
    QCOMPARE(settings.startPotentialFlag, 1);
    QCOMPARE(settings.linear[slot::Electrode], electrode::StationaryMicro);
}

void DialogTest::openingChoosesFamilyWhateverCloses() {
    ScriptedOperator op;
    CQuorvelDoc doc(op);
    MeasurementSettings& settings = doc.Measurement().MeasurementParams();
    // Deliberately a technique that does not belong to the linear dialog, so that the check after
    // the cancel can only pass if opening the dialog corrected it.
    settings.linear[slot::Technique] = technique::Staircase;

    WhenModal<LinearParamDialog>([](LinearParamDialog* d) {
        QTest::mouseClick(Child<QPushButton>(d, "cancelButton"), Qt::LeftButton);
    });
    // The result is false after a cancel, but the family and the technique have changed all the
    // same: they are set by opening the dialog, not by confirming it. The settings are held by
    // reference, so the checks see the document's present state.
    QVERIFY(!EditLinearParams(nullptr, doc));
    QCOMPARE(settings.activeFamily, family::Linear);
    QCOMPARE(settings.linear[slot::Technique], technique::LinearSweep);

    WhenModal<PulseParamDialog>([](PulseParamDialog* d) {
        QTest::mouseClick(Child<QPushButton>(d, "measureButton"), Qt::LeftButton);
    });
    // True means that the operator asked for a measurement. Confirming with OK, as in the last
    // step, gives false just as a cancel does.
    QVERIFY(EditPulseParams(nullptr, doc));
    QCOMPARE(settings.activeFamily, family::Pulse);

    WhenModal<PulseParamDialog>([](PulseParamDialog* d) {
        QTest::mouseClick(Child<QPushButton>(d, "okButton"), Qt::LeftButton);
    });
    QVERIFY(!EditPulseParams(nullptr, doc));
}

// The dialog works on a copy: the document takes what OK confirmed and nothing of a cancel.
void DialogTest::editedSettingsReachTheDocumentByOkOnly() {
    ScriptedOperator op;
    CQuorvelDoc doc(op);
    // The inner steps copy the two pointers, because they run later, inside the modal dialog. A
    // failed QVERIFY in this lambda returns from the lambda only; the failure is still recorded,
    // and the test goes on to its next line.
    const auto edit = [&doc](const char* ep, const char* button) {
        WhenModal<PulseParamDialog>([ep, button](PulseParamDialog* d) {
            Child<QLineEdit>(d, "ep")->setText(QString::fromUtf8(ep));
            QTest::mouseClick(Child<QPushButton>(d, button), Qt::LeftButton);
        });
        QVERIFY(!EditPulseParams(nullptr, doc));
    };
    edit("-250", "okButton");
    QCOMPARE(doc.Measurement().Settings().pulse[slot::StartPotential], int16_t{-250});
    // The document already holds -250 from the OK before, so a cancel that let the edit through
    // would show as -300.
    edit("-300", "cancelButton");
    QCOMPARE(doc.Measurement().Settings().pulse[slot::StartPotential], int16_t{-250});
}

void DialogTest::rangeCheckKeepsDialogOpen() {
    ScriptedOperator op;
    MeasurementSettings settings;
    // A copy, to compare the set with after the refusal. The other values entered below are
    // different from a fresh set's too, so a dialog that stored fields one by one before checking
    // them would be caught.
    const CurveParams before = settings.pulse;
    PulseParamDialog dialog(settings, op);
    dialog.show();
    auto* tp = Child<QLineEdit>(&dialog, "tp");
    // The one value out of range. The three fields after it are acceptable, so exactly one message
    // is expected.
    tp->setText(QStringLiteral("0"));
    Child<QLineEdit>(&dialog, "ep")->setText(QStringLiteral("100"));
    Child<QLineEdit>(&dialog, "ek")->setText(QStringLiteral("-100"));
    Child<QLineEdit>(&dialog, "es")->setText(QStringLiteral("3"));

    QTest::mouseClick(Child<QPushButton>(&dialog, "okButton"), Qt::LeftButton);
    QCOMPARE(op.messages.size(), size_t{1});
    // The expected text is built from the rule table, so the test follows a change of the limits
    // and does not repeat them.
    QCOMPARE(op.messages[0], RangeMessage(*ParamRangeFor(family::Pulse, slot::PulseTime)));
    QVERIFY(dialog.isVisible());
    QVERIFY(settings.pulse == before);
    // The focus goes to the field that was refused, so the operator can correct it at once.
    QCOMPARE(dialog.focusWidget(), tp);

    // The point count is computed before the check: floor first, then the absolute value.
    QCOMPARE(Child<QLineEdit>(&dialog, "points")->text(), QStringLiteral("67"));

    // The same dialog goes on after the refusal, as it does for an operator who corrects the
    // field. The values entered earlier are not typed again and must still be stored.
    tp->setText(QStringLiteral("40"));
    Click(Child<QRadioButton>(&dialog, "technique2"));
    Child<QLineEdit>(&dialog, "amplitude")->setText(QStringLiteral("25"));
    Click(Child<QRadioButton>(&dialog, "range6"));
    QTest::mouseClick(Child<QPushButton>(&dialog, "measureButton"), Qt::LeftButton);
    // Still the one message from the first attempt: the second check raised none.
    QCOMPARE(op.messages.size(), size_t{1});
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), PulseParamDialog::kMeasure);
    QCOMPARE(settings.pulse[slot::PulseTime], 40);
    QCOMPARE(settings.pulse[slot::StartPotential], 100);
    QCOMPARE(settings.pulse[slot::EndPotential], -100);
    QCOMPARE(settings.pulse[slot::PointCount], 67);
    QCOMPARE(settings.pulse[slot::Technique], technique::DifferentialPulse);
    QCOMPARE(settings.pulse[slot::PulseAmplitude], 25);
    QCOMPARE(settings.pulse[slot::CurrentRange], 6);
}

void DialogTest::pausesStoreCountFirstAndCheckRanges() {
    ScriptedOperator op;
    MeasurementSettings settings;
    PulseParamDialog dialog(settings, op);
    dialog.show();
    // The count is entered in the parameter dialog and not confirmed there. The pauses dialog must
    // know it already when it opens, and shows this by enabling the second row and not the third.
    Child<QLineEdit>(&dialog, "pauseCount")->setText(QStringLiteral("2"));

    // The starting values are the opposite of those expected, so the checks below fail if the
    // steps for the pauses dialog never ran.
    bool secondRowEnabled = false, thirdRowEnabled = true, openAfterRefusal = false;
    std::vector<std::string> messagesAfterRefusal;
    // Results are kept in variables and checked after the dialog has closed. A failing QVERIFY in
    // here would leave these steps early, with the dialog still open and the click that opened it
    // still waiting.
    WhenModal<PausesDialog>([&](PausesDialog* pauses) {
        secondRowEnabled = Child<QLineEdit>(pauses, "seconds2")->isEnabled();
        thirdRowEnabled = Child<QLineEdit>(pauses, "seconds3")->isEnabled();
        Child<QLineEdit>(pauses, "potential2")->setText(QStringLiteral("-250"));
        // Outside the 0 to 59 allowed for seconds. The message is copied right after the refusal,
        // before the valid 30 is entered and accepted.
        Child<QLineEdit>(pauses, "seconds2")->setText(QStringLiteral("75"));
        pauses->accept();
        openAfterRefusal = pauses->isVisible();
        messagesAfterRefusal = op.messages;
        Child<QLineEdit>(pauses, "seconds2")->setText(QStringLiteral("30"));
        pauses->accept();
    });
    QTest::mouseClick(Child<QPushButton>(&dialog, "pausesButton"), Qt::LeftButton);

    QVERIFY(secondRowEnabled);
    QVERIFY(!thirdRowEnabled);
    QVERIFY(openAfterRefusal);
    QCOMPARE(messagesAfterRefusal.size(), size_t{1});
    QCOMPARE(messagesAfterRefusal[0], RangeMessage({0, 59}));
    // The confirmed pauses wait in the dialog's copy: the document takes them with "OK".
    QCOMPARE(settings.pulse[slot::PausePotential + 1], 0);
    QTest::mouseClick(Child<QPushButton>(&dialog, "okButton"), Qt::LeftButton);
    QCOMPARE(settings.pulse[slot::PauseCount], 2);
    QCOMPARE(settings.pulse[slot::PausePotential + 1], -250);
    QCOMPARE(settings.pulse[slot::PauseSeconds + 1], 30);
}

void DialogTest::advancedSettingsDriveElectrodeGroup() {
    ScriptedOperator op;
    MeasurementSettings settings;
    PulseParamDialog dialog(settings, op);
    dialog.show();

    // First visit: the choice made here is saved to the parameter dialog, which reacts at once by
    // disabling its electrode buttons and showing the notice about the advanced settings.
    WhenModal<AdvancedDialog>([&](AdvancedDialog* advanced) {
        Click(Child<QCheckBox>(advanced, "multiElectrode"));
        Click(Child<QCheckBox>(advanced, "channel1"));
        Click(Child<QCheckBox>(advanced, "channel3"));
        Child<QLineEdit>(advanced, "channelName3")->setText(QStringLiteral("Au"));
        QTest::mouseClick(Child<QPushButton>(advanced, "save"), Qt::LeftButton);
    });
    QTest::mouseClick(Child<QPushButton>(&dialog, "advancedButton"), Qt::LeftButton);
    QVERIFY(!Child<QWidget>(&dialog, "electrode1")->isEnabled());
    QVERIFY(Child<QWidget>(&dialog, "seeAdvanced")->isVisible());

    // A program file that cannot be read is refused with its message, and the dialog stays
    // open.
    bool openAfterRefusal = false;
    std::string refusal;
    // The scripted operator gives this path when the dialog asks for a file, so it has to be
    // queued before "chooseFile" is clicked.
    op.files.push_back(std::string("/nonexistent/program.qvcfg"));
    WhenModal<AdvancedDialog>([&](AdvancedDialog* advanced) {
        Click(Child<QCheckBox>(advanced, "programInFile"));
        QTest::mouseClick(Child<QPushButton>(advanced, "chooseFile"), Qt::LeftButton);
        QTest::mouseClick(Child<QPushButton>(advanced, "save"), Qt::LeftButton);
        openAfterRefusal = advanced->isVisible();
        // back() on an empty vector is undefined, so the absence of a message becomes an empty
        // string and fails the comparison below in an orderly way.
        refusal = op.messages.empty() ? std::string() : op.messages.back();
        // Leaving by reject drops the ticked program file. The check of programInFile at the end
        // depends on this.
        advanced->reject();
    });
    QTest::mouseClick(Child<QPushButton>(&dialog, "advancedButton"), Qt::LeftButton);
    QVERIFY(openAfterRefusal);
    QCOMPARE(op.fileFilters.back(), std::string("Pliki QVCFG (*.qvcfg)|*.qvcfg||"));
    QCOMPARE(refusal, std::string(kProgramFileMissingText));

    // The multi-electrode range list has nothing checked (10 µA is not on it): the operator
    // chooses the range before the set is stored.
    QTest::mouseClick(Child<QPushButton>(&dialog, "okButton"), Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QCOMPARE(op.messages.back(),
             std::string("Wybierz zakres prądu dostępny dla wybranej elektrody (5 µA, 500 nA, "
                         "50 nA, 5 nA)."));
    // The button's number within the list shown is what gets stored, so microRange1 gives a
    // current range of 1.
    Click(Child<QRadioButton>(&dialog, "microRange1"));
    QTest::mouseClick(Child<QPushButton>(&dialog, "okButton"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(settings.pulse[slot::Electrode], electrode::MultiElectrode);
    QCOMPARE(settings.pulse[slot::CurrentRange], 1);
    // Channels count down from the highest bit: channel 1 is bit 7 (128) and channel 3 is bit 5
    // (32), together 160. Names are indexed from zero, so channel 3 has its name at index 2.
    QCOMPARE(settings.pulse[slot::ChannelMask], 0b10100000);
    QCOMPARE(settings.channelNames[2], std::string("Au"));
    QCOMPARE(settings.advancedActive, 1);
    QVERIFY(!settings.programInFile);

    // Leaving the multi-electrode measurement gives the stationary electrode back.
    PulseParamDialog again(settings, op);
    again.show();
    WhenModal<AdvancedDialog>([&](AdvancedDialog* advanced) {
        Click(Child<QCheckBox>(advanced, "multiElectrode"));
        QTest::mouseClick(Child<QPushButton>(advanced, "save"), Qt::LeftButton);
    });
    QTest::mouseClick(Child<QPushButton>(&again, "advancedButton"), Qt::LeftButton);
    QVERIFY(Child<QWidget>(&again, "electrode0")->isEnabled());
    QVERIFY(!Child<QWidget>(&again, "seeAdvanced")->isVisible());
    // The range stored so far is a number from the other list, so one is picked from the ordinary
    // list before the set is confirmed.
    Click(Child<QRadioButton>(&again, "range5"));
    QTest::mouseClick(Child<QPushButton>(&again, "okButton"), Qt::LeftButton);
    QCOMPARE(settings.pulse[slot::Electrode], electrode::Stationary);
    QCOMPARE(settings.pulse[slot::CurrentRange], 5);
}

void DialogTest::openDialogStaysOpenAfterLoading() {
    QTemporaryDir dir;
    const QString path = WriteTwoCurveFile(dir);
    ScriptedOperator op;
    CQuorvelDoc doc(op);
    int afterLoads = 0;
    QStringList preview;
    std::vector<int> counts;
    std::vector<bool> open;

    // The dialog is modal until the Cancel at the end, so the counts and the visibility are noted
    // after each load and compared once OpenCurves has returned.
    WhenModal<OpenCurvesDialog>([&](OpenCurvesDialog* d) {
        d->setDirectory(dir.path());
        ClickFile(d, QStringLiteral("seria.volt"));
        // Three rows are the "- wszystkie -" entry and the two curves. A wait that runs out does
        // not stop the steps; it shows as a wrong preview in the checks below.
        WaitFor([&] { return d->Preview()->count() == 3; });
        preview = Rows(d->Preview());
        QAbstractButton* loadAll = FileDialogButton(d, QDialogButtonBox::Open);
        for (int i = 0; i < 2; ++i) {
            QTest::mouseClick(loadAll, Qt::LeftButton);
            counts.push_back(doc.Store().Count());
            open.push_back(d->isVisible());
        }
        QListWidget* list = d->Preview();
        // The list lays its rows out a moment after they are added.
        WaitFor([&] { return list->visualItemRect(list->item(2)).isValid(); });
        // A double click as the toolkit sees it: a click, then the second press.
        const QPoint row2 = list->visualItemRect(list->item(2)).center();
        // The first click must only select the row. If it loaded the curve as well, the last count
        // would be 6 and not 5.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row2);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row2);
        counts.push_back(doc.Store().Count());
        open.push_back(d->isVisible());
        QTest::mouseClick(FileDialogButton(d, QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    // The dialog hands its loading step to this callback, which has to call it for anything to be
    // loaded. Work placed after the call runs once per load: twice for the button and once for the
    // double click, so 3.
    OpenCurves(nullptr, doc, [&](const std::function<void()>& load) {
        load();
        ++afterLoads;
    });

    QCOMPARE(preview, (QStringList{"- wszystkie -", "k1", "k2"}));
    // "Wczytaj wszystkie" twice loads the file twice; the double click adds the second curve.
    QCOMPARE(counts, (std::vector<int>{2, 4, 5}));
    QCOMPARE(open, (std::vector<bool>{true, true, true}));
    QCOMPARE(afterLoads, 3);
    // Index 4 is the fifth curve, the one added by the double click. Its name and its 7 points
    // show that the chosen row was loaded and not the first curve of the file.
    QCOMPARE(doc.Store().At(4)->GetName(), std::string("k2"));
    QCOMPARE(doc.Store().At(4)->GetCount(), 7);
    QVERIFY(op.messages.empty());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void DialogTest::saveAsFollowsChosenFilter_data() {
    // The filter is the position in the dialog's list: 0 for curve files, 1 for text and 2 for
    // CSV.
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    // A file of that name already there: the overwrite question must be about it.
    QTest::addColumn<bool>("existing");
    QTest::newRow("curve file gets .volt") << 0 << "wynik"
                                           << "wynik.volt" << false;
    QTest::newRow("CSV keeps its ending") << 2 << "wyniki.csv"
                                          << "wyniki.csv" << false;
    QTest::newRow("CSV is added") << 2 << "wyniki"
                                  << "wyniki.csv" << false;
    // The comparison of endings is exact: "a.Txt" has neither accepted spelling, so the ending is
    // added after it and not put in its place.
    QTest::newRow("text: only .txt and .TXT count") << 1 << "a.Txt"
                                                    << "a.Txt.txt" << false;
    QTest::newRow("the filter decides, not the ending") << 2 << "dane.txt"
                                                        << "dane.txt.csv" << false;
    QTest::newRow("asked about the file really written") << 2 << "dane.txt"
                                                         << "dane.txt.csv" << true;
}

void DialogTest::saveAsFollowsChosenFilter() {
    QFETCH(int, filter);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(bool, existing);
    QTemporaryDir dir;
    // The file is made under the final name, not the typed one: "dane.txt.csv" exists and
    // "dane.txt" does not. A question about the typed name would not come up at all. The block
    // ends the life of the QFile, which closes it before the save.
    if (existing) {
        QFile old(dir.filePath(written));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    ScriptedOperator op;
    CQuorvelDoc doc(op);
    doc.Store().AddExisting(MakeCurve("k1", 3));
    doc.Store().SelectCurve(0);

    QString question;
    WhenModal<QFileDialog>([&](QFileDialog* d) {
        d->setDirectory(dir.path());
        d->selectNameFilter(d->nameFilters().at(filter));
        // Typed as the operator types it (the dialog's own selectFile leaves a focused name
        // field alone).
        d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(dir.filePath(typed));
        if (existing) {
            // Registered before the click on Save, because the question opens inside that click.
            // The rows without an existing file set up no answer, since no question is expected
            // there.
            WhenModal<QMessageBox>([&](QMessageBox* box) {
                question = box->text();
                box->button(QMessageBox::Yes)->click();
            });
        }
        QTest::mouseClick(FileDialogButton(d, QDialogButtonBox::Save), Qt::LeftButton);
    });
    SaveCurvesAs(nullptr, doc);

    QVERIFY(op.messages.empty());
    // Without a question the text stays empty and contains nothing, which matches false. With one,
    // it must name "dane.txt.csv" in full; "dane.txt" alone would not do.
    QCOMPARE(question.contains(written), existing);
    const QStringList files = QDir(dir.path()).entryList(QDir::Files);
    // The whole listing is compared, so a second file left under the typed name would fail the
    // test too.
    QCOMPARE(files, QStringList{written});
    QFile file(dir.filePath(written));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // The start of the content tells the formats apart: the three potentials in one CSV row with
    // one decimal, the text form with five decimals, and the curve file by the curve's name inside
    // it.
    if (filter == 2) QVERIFY(content.startsWith("-100.0,-99.0,-98.0"));
    if (filter == 1) QVERIFY(content.startsWith("-100.00000"));
    if (filter == 0) QVERIFY(content.contains("k1"));
}

void DialogTest::saveFormShowsFileCurvesAndLimits() {
    QTemporaryDir dir;
    ScriptedOperator op;
    CQuorvelDoc doc(op);
    // Holds the document by reference, so the document has to outlive each form that is given this
    // function.
    const CurvePreviewer previewer = [&doc](const std::string& p) {
        return doc.Files().CurvePreview(p);
    };
    const QString path = WriteTwoCurveFile(dir);
    QStringList preview;
    WhenModal<SaveForm>([&](SaveForm* form) {
        // No file is clicked here. The form opens with the path it was given and has to fill the
        // preview from it unaided.
        WaitFor([&] { return form->Preview()->count() == 3; });
        preview = Rows(form->Preview());
        auto* name = Child<QLineEdit>(form, "curveName");
        name->selectAll();
        // Replaces the selected name as a paste would. The 15 characters are cut to 12, giving
        // "próbka-numer". The limit counts characters and not bytes: the "ó" takes two bytes in
        // UTF-8, so the stored name is 13 bytes long.
        name->insert(QStringLiteral("próbka-numer-17"));
        // The text is set in one piece, without key presses, so the limit of 199 must hold for a
        // paste as well as for typing.
        Child<QPlainTextEdit>(form, "curveComment")->setPlainText(QString(250, QChar('x')));
        QTest::mouseClick(FileDialogButton(form, QDialogButtonBox::Save), Qt::LeftButton);
    });
    const auto chosen = ShowMeasurementSaveForm(
        nullptr, {path.toStdString(), "stara", "komentarz pomiaru"}, previewer);

    QCOMPARE(preview, (QStringList{"- wszystkie -", "k1", "k2"}));
    QVERIFY(chosen.has_value());
    QCOMPARE(chosen->path, path.toStdString());
    QCOMPARE(chosen->name, std::string("próbka-numer"));
    QCOMPARE(chosen->comment, std::string(199, 'x'));

    // A cancelled form gives an empty result, not the name and comment it was opened with.
    WhenModal<SaveForm>([](SaveForm* form) { form->reject(); });
    QVERIFY(
        !ShowMeasurementSaveForm(nullptr, {path.toStdString(), "a", "b"}, previewer).has_value());
}

void DialogTest::renameLimits() {
    ScriptedOperator op;
    CQuorvelDoc doc(op);
    doc.Store().AddExisting(MakeCurve("k1", 3));
    doc.Store().AddExisting(MakeCurve("k2", 3));
    // The command is given no curve; it takes the selected one. Choosing the second of two lets
    // the last check show that the first was left alone.
    doc.Store().SelectCurve(1);
    QString shownName;
    WhenModal<RenameDialog>([&](RenameDialog* d) {
        auto* name = Child<QLineEdit>(d, "name");
        shownName = name->text();
        name->selectAll();
        // Cut to the same 12 characters as in the save form: "bardzo-długa" remains of the 18.
        name->insert(QStringLiteral("bardzo-długa-nazwa"));
        auto* comment = Child<QPlainTextEdit>(d, "comment");
        comment->selectAll();
        // Typed key by key, where the save form's test sets the text at once: of the 205
        // characters the last 6 must be refused, leaving 199.
        QTest::keyClicks(comment, QString(205, QChar('y')));
        d->accept();
    });
    RenameCurve(nullptr, doc);

    QCOMPARE(shownName, QStringLiteral("k2"));
    QCOMPARE(doc.Store().At(1)->GetName(), std::string("bardzo-długa"));
    QCOMPARE(doc.Store().At(1)->GetComment(), std::string(199, 'y'));
    QCOMPARE(doc.Store().At(0)->GetName(), std::string("k1"));
}

void DialogTest::parameterFileRoundTrip() {
    QTemporaryDir dir;
    ScriptedOperator op;
    CQuorvelDoc doc(op);
    // A reference to the live set, so the later changes and the values read back are seen through
    // the same name. "saved" and "linearBefore" are copies and keep the state from before the
    // save.
    CurveParams& pulse = doc.Measurement().MeasurementParams().pulse;
    pulse[slot::StartPotential] = -321;
    pulse[slot::PulseTime] = 77;
    const CurveParams saved = pulse;
    const CurveParams linearBefore = doc.Measurement().MeasurementParams().linear;
    // Serves both commands: the dialog's own mode decides whether Save or Open is clicked. The
    // name is given without an ending both times.
    auto typeName = [&dir](QFileDialog* d) {
        d->setDirectory(dir.path());
        d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
            ->setText(dir.filePath(QStringLiteral("param")));
        QTest::mouseClick(FileDialogButton(d, d->acceptMode() == QFileDialog::AcceptSave
                                                  ? QDialogButtonBox::Save
                                                  : QDialogButtonBox::Open),
                          Qt::LeftButton);
    };

    WhenModal<QFileDialog>(typeName);
    SaveParams(nullptr, doc);
    // Shows both that the ending was added to the typed "param" and that the file has its fixed
    // size of 250 bytes.
    QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("param.cfg"))).size(), qint64{250});

    // Both values are spoilt before reading, so the comparison with the saved copy can only
    // succeed if the file really restored them.
    pulse[slot::StartPotential] = 0;
    pulse[slot::PulseTime] = 1;
    // "param" does not exist as typed; the command reads param.cfg.
    WhenModal<QFileDialog>(typeName);
    ReadParams(nullptr, doc);

    QVERIFY(op.messages.empty());
    QVERIFY(pulse == saved);
    // The file was written from the pulse set, so reading it must leave the linear set as it was.
    QVERIFY(doc.Measurement().MeasurementParams().linear == linearBefore);
}

// Supplies main() with a QApplication, which widgets need. The .moc file is included at the end
// because the Q_OBJECT class is defined in this source file and its generated code needs the full
// definition.
QTEST_MAIN(DialogTest)
#include "test_dialogs.moc"
