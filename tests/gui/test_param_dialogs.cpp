// SPDX-License-Identifier: GPL-3.0-or-later
// The pulse dialog's bounds, its point count as the operator types, and the current range kept
// through the advanced settings and "Anuluj".

// The project headers come first: they use names that Qt defines as macros.
#include "analyzer/param_rules.h"
#include "document/scripted_operator.h"
#include "gui/advanced_dialog.h"
#include "gui/dialog_test_support.h"
#include "gui/pulse_param_dialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

using namespace quorvel;
using quorvel::test::Child;
using quorvel::test::Click;
using quorvel::test::ScriptedOperator;
using quorvel::test::WhenModal;

// Each test opens a real PulseParamDialog over settings of its own, finds the fields by object
// name and works them as an operator would. ScriptedOperator collects the messages, so a refusal
// can be compared as text. The settings are compared with a copy taken before the dialog opened,
// or with the values typed, to show when the dialog writes to them.
class ParamDialogTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // QtTest pairs a slot with the one of the same name ending in _data and runs it once for each
    // row, so the two names must change together.
    void pulseBoundsRefusedAtOnce_data();
    void pulseBoundsRefusedAtOnce();
    void pointCountFollowsTyping();
    void rangeOnlyChangedByTheOperator_data();
    void rangeOnlyChangedByTheOperator();
};

void ParamDialogTest::pulseBoundsRefusedAtOnce_data() {
    QTest::addColumn<QString>("ep");
    QTest::addColumn<QString>("ek");
    QTest::addColumn<QString>("es");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("focused");  // "" for a dialog that takes the fields
    // This row and the next stand on either side of the limit: 65537 is refused and 65536 is
    // taken.
    QTest::newRow("more points than a Start takes") << "-100"
                                                    << "-100"
                                                    << "1"
                                                    << "65537"
                                                    << "points";
    QTest::newRow("the most points a Start takes") << "-100"
                                                   << "-100"
                                                   << "1"
                                                   << "65536"
                                                   << "";
    QTest::newRow("a sweep with a step of 0") << "-100"
                                              << "100"
                                              << "0"
                                              << "200"
                                              << "es";
    // With equal potentials there is nothing to step through, so a step of 0 is accepted here
    // although the row above refuses it.
    QTest::newRow("step 0 at constant potential") << "50"
                                                  << "50"
                                                  << "0"
                                                  << "300"
                                                  << "";
    // The count is computed here, so the step is what the operator mends.
    QTest::newRow("a sweep of too few points") << "0"
                                               << "3"
                                               << "1"
                                               << "200"
                                               << "es";
}

void ParamDialogTest::pulseBoundsRefusedAtOnce() {
    QFETCH(QString, ep);
    QFETCH(QString, ek);
    QFETCH(QString, es);
    QFETCH(QString, points);
    QFETCH(QString, focused);

    ScriptedOperator op;
    MeasurementSettings settings;
    const CurveParams before = settings.pulse;
    PulseParamDialog dialog(settings, op);
    dialog.show();
    Child<QLineEdit>(&dialog, "ep")->setText(ep);
    Child<QLineEdit>(&dialog, "ek")->setText(ek);
    Child<QLineEdit>(&dialog, "es")->setText(es);
    auto* count = Child<QLineEdit>(&dialog, "points");
    // The count goes in last, because a change of the potentials or the step can recompute it.
    // Where the field is locked, the points value of the row is not typed at all.
    if (count->isEnabled()) count->setText(points);
    QTest::mouseClick(Child<QPushButton>(&dialog, "okButton"), Qt::LeftButton);

    // An accepted dialog closes without a message and the typed count and step are in the
    // settings.
    if (focused.isEmpty()) {
        QVERIFY(op.messages.empty());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(settings.pulse[slot::PointCount], points.toInt());
        QCOMPARE(settings.pulse[slot::StepOrRate], es.toInt());
        return;
    }
    QCOMPARE(op.messages.size(), size_t{1});
    // The message names the range that was broken, which need not belong to the focused field.
    // Only the sweep with step 0 expects the step's range. The sweep from 0 to 3 with step 1 gives
    // 3 points, so it reports the range of the point count while the focus goes to the step.
    const ParamRange bounds = focused == "es" && es == "0"
                                  ? PulseStepRange(true)
                                  : *ParamRangeFor(family::Pulse, slot::PointCount);
    QCOMPARE(op.messages[0], RangeMessage(bounds));
    QVERIFY(dialog.isVisible());
    // A refusal must write nothing, not even the fields that were in order.
    QVERIFY(settings.pulse == before);
    QCOMPARE(dialog.focusWidget(), Child<QLineEdit>(&dialog, qPrintable(focused)));
}

void ParamDialogTest::pointCountFollowsTyping() {
    ScriptedOperator op;
    MeasurementSettings settings;
    settings.pulse[slot::StartPotential] = -100;
    settings.pulse[slot::EndPotential] = 100;
    settings.pulse[slot::StepOrRate] = 2;
    PulseParamDialog dialog(settings, op);
    dialog.show();
    auto* points = Child<QLineEdit>(&dialog, "points");
    // The count is there before any typing: from -100 to 100 with a step of 2 makes 200 / 2 = 100.
    QCOMPARE(points->text(), QStringLiteral("100"));

    struct Step {
        const char* field;
        const char* typed;
        const char* shown;
    };
    // Es, Ek and Ep each recompute the count as typed; a step being typed from 0 keeps the
    // last count.
    const Step steps[] = {{"es", "4", "50"},
                          {"ek", "300", "100"},
                          {"ep", "-300", "150"},
                          {"es", "0", "150"},
                          {"es", "-3", "200"}};
    for (const Step& step : steps) {
        auto* field = Child<QLineEdit>(&dialog, step.field);
        // Selecting the old text lets the typed keys replace it. Key events are used because
        // setText does not emit textEdited, as real typing does.
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(step.typed));
        QCOMPARE(points->text(), QString::fromLatin1(step.shown));
    }
    QVERIFY(op.messages.empty());
}

void ParamDialogTest::rangeOnlyChangedByTheOperator_data() {
    QTest::addColumn<int>("electrode");
    QTest::addColumn<int>("range");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("withMulti");
    // The three texts name the checked range when the dialog opens, after multi-electrode work is
    // switched on and after it is switched off again.
    QTest::addColumn<QString>("afterMulti");
    // "" names no checked range: the operator must choose one. A microelectrode comes back as
    // the stationary electrode, whose list has no 5 µA.
    QTest::newRow("stationary 10 µA") << electrode::Stationary << 4 << "range4"
                                      << ""
                                      << "range4";
    QTest::newRow("microelectrode 5 µA") << electrode::StationaryMicro << 0 << "microRange0"
                                         << "microRange0"
                                         << "";
}

void ParamDialogTest::rangeOnlyChangedByTheOperator() {
    QFETCH(int, electrode);
    QFETCH(int, range);
    QFETCH(QString, opened);
    QFETCH(QString, withMulti);
    QFETCH(QString, afterMulti);

    ScriptedOperator op;
    MeasurementSettings settings;
    settings.pulse[slot::Electrode] = electrode;
    settings.pulse[slot::CurrentRange] = range;
    const MeasurementSettings before = settings;
    PulseParamDialog dialog(settings, op);
    dialog.show();
    const auto ranges = dialog.findChildren<QRadioButton*>(
        QRegularExpression(QStringLiteral("^(micro)?[rR]ange\\d$")));
    // Guards the pattern above: a renamed button would otherwise drop out of the search and its
    // check would go unseen.
    QCOMPARE(ranges.size(), kNormalRangeCount + kMicroRangeCount);
    auto checkedShown = [&ranges] {
        QStringList names;
        for (QRadioButton* b : ranges) {
            // A button in the group that is not shown may keep its check, so only visible ones
            // count. Two checked at once would give two names joined by a space and fail the
            // comparison.
            if (b->isVisible() && b->isChecked()) names << b->objectName();
        }
        return names.join(QLatin1Char(' '));
    };
    QCOMPARE(checkedShown(), opened);

    // The same click on multiElectrode switches it on in the first round and off in the second.
    // That works only if the advanced dialog opens the second time with what the first round
    // saved.
    for (bool multi : {true, false}) {
        // Set up before the button is clicked, because the modal dialog opens during that click
        // and has to be answered from within it.
        WhenModal<AdvancedDialog>([&](AdvancedDialog* advanced) {
            Click(Child<QCheckBox>(advanced, "multiElectrode"));
            if (multi) Click(Child<QCheckBox>(advanced, "channel2"));
            QTest::mouseClick(Child<QPushButton>(advanced, "save"), Qt::LeftButton);
        });
        QTest::mouseClick(Child<QPushButton>(&dialog, "advancedButton"), Qt::LeftButton);
        // The micro box follows the multi-electrode setting in both rows, so the second row ends
        // without it although it began as a microelectrode.
        QCOMPARE(Child<QCheckBox>(&dialog, "micro")->isChecked(), multi);
        QCOMPARE(checkedShown(), multi ? withMulti : afterMulti);
    }

    // "Anuluj" leaves everything as it was, including what the advanced settings confirmed.
    QTest::mouseClick(Child<QPushButton>(&dialog, "cancelButton"), Qt::LeftButton);
    QVERIFY(settings.pulse == before.pulse);
    QCOMPARE(settings.advancedActive, before.advancedActive);
    QCOMPARE(settings.channelNames, before.channelNames);
    QVERIFY(op.messages.empty());
}

QTEST_MAIN(ParamDialogTest)
#include "test_param_dialogs.moc"
