// SPDX-License-Identifier: GPL-3.0-or-later
// The "Kalibracja" menu as the operator goes through it: the entry checks, two markers on the
// graph, the data dialog with its refusals, the standard-addition volumes, the results window,
// the determination, the limit and the results statistics.

// The project headers come first: they use names that Qt defines as macros.
#include "calibration/calibration_file.h"
#include "core/curve_params.h"
#include "document/cquorvel_doc.h"
#include "document/marker_modes.h"
#include "document/scripted_operator.h"
#include "gui/blank_dialog.h"
#include "gui/calibration_data_dialog.h"
#include "gui/calibration_results_dialog.h"
#include "gui/calibration_settings_dialog.h"
#include "gui/dialog_test_support.h"
#include "gui/graph_control.h"
#include "gui/icons.h"
#include "gui/main_window.h"
#include "gui/mes_form.h"
#include "gui/results_statistics_dialog.h"
#include "gui/standard_addition_dialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

using namespace quorvel;
using quorvel::test::WhenModal;

namespace {

// Runs the calibration commands through a real MainWindow and document, while a ScriptedOperator
// collects the messages and supplies file names. Each test puts curves of known peak height in the
// store, so that slopes, concentrations and limits can be worked out by hand. A modal dialog
// blocks the code that opens it, so its WhenModal step is set up before the click or trigger that
// leads to it, and steps for dialogs opened from a dialog are nested in the same way. Data entry
// and results statistics start as marker tasks, and their dialog follows the clicks made by
// SetMarkers.
constexpr int kPoints = 21;
// The markers stand at points 5 and 15, on the flat part at either side of the peak at point 10,
// so the baseline between them is zero.
constexpr int kMarkFrom = 5;
constexpr int kMarkTo = 15;

// A flat curve with one point of the given current between the markers: its peak height is that
// current.
std::unique_ptr<Curve> PeakCurve(const std::string& name, double height) {
    auto curve = std::make_unique<Curve>(kPoints + 10);
    // Potentials run from -500 to -300 in steps of 10, which the start and end parameters below
    // have to match. The peak, at j = 10, lies at -400.
    for (int j = 0; j < kPoints; ++j)
        curve->AddPoint(10.0 * (j + 1), -500.0 + 10.0 * j, j == 10 ? height : 0.0);
    curve->SetName(name);
    // Long enough to be shortened in the data dialog, where a test expects its tail after three
    // dots.
    curve->SetFileName("/home/lab/pomiary/2026/kadm_" + name + ".volt");
    curve->SetParam(slot::PointCount, kPoints);
    curve->SetParam(slot::StartPotential, -500);
    curve->SetParam(slot::EndPotential, -300);
    return curve;
}

// Takes a QString so that numbered names such as "height0" can be put together. It does not clash
// with the Child in quorvel::test, as WhenModal is the one name taken from there.
template <typename T>
T* Child(QObject* parent, const QString& name) {
    T* child = parent->findChild<T*>(name);
    if (child == nullptr) qWarning("no child %s", qPrintable(name));
    return child;
}

QString LabelText(QObject* parent, const QString& name) {
    auto* label = Child<QLabel>(parent, name);
    return label != nullptr ? label->text() : QStringLiteral("<none>");
}

// Replaces the whole text at once, without key events. When the field is missing, the warning from
// Child is the sole sign here, and the checks that follow have to catch it.
void SetField(QObject* parent, const QString& name, const QString& text) {
    if (auto* edit = Child<QLineEdit>(parent, name)) edit->setText(text);
}

// click() runs the button's handler before it returns. If the handler opens a modal dialog, Press
// comes back after that dialog is closed, so its step must be set up beforehand.
void Press(QObject* parent, const char* name) {
    if (auto* button = Child<QPushButton>(parent, QString::fromLatin1(name))) button->click();
}

// Tests the condition first, then runs the event loop in slices of 10 ms for up to about five
// seconds. The waiting has to process events, because the dialogs and the WhenModal timers live on
// the same thread.
bool Waited(const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > 5000) return false;
        QTest::qWait(10);
    }
    return true;
}

}  // namespace

// Each test gets its own operator, document and window from init, so no calibration state passes
// from one test function to the next.
class CalibrationTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void init() {
        op = std::make_unique<test::ScriptedOperator>();
        doc = std::make_unique<CQuorvelDoc>(*op);
        window = std::make_unique<MainWindow>(*doc);
        // The window must be on screen before a test clicks: marker clicks go to pixel positions
        // computed from the graph's laid-out size.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() {
        // A failed check can leave dialogs open, one on top of another. They are closed from the
        // top, with events processed in between so that each one's exec() can return before the
        // window it belongs to is destroyed.
        while (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
            QApplication::processEvents();
        }
        // The window was built on the document and the document on the operator, so they go in the
        // reverse order.
        window.reset();
        doc.reset();
        op.reset();
    }

    void dataEntryChecks_data();
    void dataEntryChecks();
    void twoStandardsGiveTheResultsWindowButNotShowCalibration();
    void fileRowsFollowTheStoreRows();
    void standardAdditionFillsTheConcentrations();
    void determinationLimitAndResultsStatistics();
    void settingsAreStoredOnlyByOk();

  private:
    void AddPeaks(std::initializer_list<double> heights) {
        int k = 0;
        // Names the curves w0, w1 and so on, in the order of the heights given.
        for (double h : heights) doc->Store().AddExisting(PeakCurve("w" + std::to_string(k++), h));
        doc->Select(0);
        // Brings the whole curve into the axes, so that the potentials of both marker points lie
        // inside the plot where SetMarkers clicks.
        window->Form().FitWholeCurve();
    }
    // Two markers on the active curve, the second one left of the first, and the third click.
    void SetMarkers() {
        GraphControl& graph = window->Form().Graph();
        const Curve& curve = *doc->Store().Current();
        // Point 15 is clicked before point 5. The tests still expect markerFrom 5 and markerTo 15,
        // so the range has to be put in order by the code under test.
        for (int point : {kMarkTo, kMarkFrom}) {
            const QPoint at = graph.ToWidget(curve.GetPotential(point), 0.0).toPoint();
            QTest::mouseClick(graph.Canvas(), Qt::LeftButton, Qt::NoModifier, at);
        }
        // The third click ends the marking and leads to the dialog of the task, so callers set up
        // their WhenModal step before SetMarkers.
        QTest::mouseClick(graph.Canvas(), Qt::LeftButton, Qt::NoModifier,
                          graph.PlotAreaRect().center());
    }
    void Calibrate(const std::vector<std::pair<double, double>>& points) {
        // Points come in as concentration and height, while a row takes the height first: {3, 6}
        // becomes height 6 at concentration 3. Rows past the given points stay zero.
        std::array<CalibrationRow, kCalibrationRows> rows{};
        for (size_t i = 0; i < points.size(); ++i)
            rows[i] = {1, points[i].second, points[i].first, 0.0};
        // A failure here returns from this helper alone; the calling test is marked as failed but
        // runs on.
        QVERIFY(doc->Calibration().ApplyCalibrationData(rows, 0) >= 2);
    }

    // Declared in the order they depend on each other, so that destruction without cleanup also
    // takes the window first and the operator last.
    std::unique_ptr<test::ScriptedOperator> op;
    std::unique_ptr<CQuorvelDoc> doc;
    std::unique_ptr<MainWindow> window;
};

// An empty message stands for an accepted command. Fifteen and sixteen curves are the two sides of
// the limit; having all curves active counts as having no active curve.
void CalibrationTest::dataEntryChecks_data() {
    QTest::addColumn<int>("curves");
    QTest::addColumn<bool>("allActive");
    QTest::addColumn<QString>("message");
    QTest::newRow("sixteen curves")
        << 16 << false << "Za dużo krzywych do kalibracji.\nMaksymalna liczba: 15";
    QTest::newRow("no curve") << 0 << false << "Brak krzywej aktywnej";
    QTest::newRow("all curves active") << 3 << true << "Brak krzywej aktywnej";
    QTest::newRow("fifteen curves") << 15 << false << "";
}

void CalibrationTest::dataEntryChecks() {
    QFETCH(int, curves);
    QFETCH(bool, allActive);
    QFETCH(QString, message);
    for (int k = 0; k < curves; ++k) doc->Store().AddExisting(PeakCurve(std::to_string(k), 1.0));
    if (curves > 0) doc->Select(0);
    // Comes after Select(0), whose choice of a single curve it replaces.
    if (allActive) doc->ActivateAll();
    window->Action(cmd::CalibrationData)->trigger();
    MarkerModes& markers = window->Form().Markers();
    if (message.isEmpty()) {
        QVERIFY(op->messages.empty());
        QCOMPARE(markers.Mode(), marker::ModeTwoMarkers);
        QCOMPARE(markers.Task(), marker::TaskCalibrationData);
        // While the markers are being set, the command is disabled and cannot be started a second
        // time.
        QVERIFY(!window->Action(cmd::CalibrationData)->isEnabled());
    } else {
        // A refusal gives exactly one message and must leave the graph as it was, in its normal
        // mode and not locked.
        QCOMPARE(op->messages, std::vector<std::string>{message.toStdString()});
        QCOMPARE(markers.Mode(), marker::ModeActivate);
        QVERIFY(!markers.Locked());
    }
}

void CalibrationTest::twoStandardsGiveTheResultsWindowButNotShowCalibration() {
    AddPeaks({0.05, 150.0});
    window->Action(cmd::CalibrationData)->trigger();
    bool dataShown = false;
    bool resultsShown = false;
    WhenModal<CalibrationDataDialog>([&](CalibrationDataDialog* d) {
        dataShown = true;
        // The unit follows the size of the height in µA: 0.05 is shown as 50 nA and 150 as 0.15
        // mA.
        QCOMPARE(LabelText(d, "height0"), QStringLiteral(" 50.0000 nA"));
        QCOMPARE(LabelText(d, "height1"), QStringLiteral("  0.1500 mA"));
        QCOMPARE(LabelText(d, "file0"), QStringLiteral("...ary/2026/kadm_w0.volt "));
        QCOMPARE(LabelText(d, "curve1"), QStringLiteral("w1"));
        // Rows are made for the two curves alone, so there is no third field to fill.
        QVERIFY(d->findChild<QLineEdit*>(QStringLiteral("concentration2")) == nullptr);
        // An empty concentration is refused and the dialog stays.
        SetField(d, "concentration1", "2");
        Press(d, "calibrate");
        QCOMPARE(op->messages, std::vector<std::string>{"Niepoprawne dane"});
        QVERIFY(d->isVisible());
        // So is a number followed by anything else.
        SetField(d, "concentration0", "1x");
        Press(d, "calibrate");
        QCOMPARE(op->messages.size(), size_t{2});
        QVERIFY(d->isVisible());
        // The decimal comma must be accepted like the point in a number typed by the operator.
        SetField(d, "concentration0", "1,0");
        d->findChild<QButtonGroup*>(QStringLiteral("unit"))->button(4)->click();  // mg/l
        // Set up inside the outer step because Press on "calibrate" does not return until the
        // results window is closed.
        WhenModal<CalibrationResultsDialog>([&](CalibrationResultsDialog* r) {
            resultsShown = true;
            QCOMPARE(LabelText(r, "n"), QStringLiteral("n = 2"));
            // Through (1, 0.05) and (2, 150) the slope is 149.95, shown as 149.9, and the
            // intercept 0.05 - 149.95 = -149.9. Two points fix a line exactly, hence the deviation
            // of 0.
            QVERIFY(LabelText(r, "b").startsWith(QStringLiteral("b = 149.9    ± 0       ")));
            QVERIFY(LabelText(r, "b").endsWith(QStringLiteral(" µA/mg/l")));
            // Two exact points leave no interval, so the intercept counts: no line through 0.
            QCOMPARE(LabelText(r, "caption"), QString());
            QCOMPARE(LabelText(r, "bFinal"), QString());
            GraphPlot* points = r->Graph().FindPlot("Points");
            GraphPlot* line = r->Graph().FindPlot("Line");
            QVERIFY(points != nullptr && line != nullptr);
            QCOMPARE(points->PointCount(), 2);
            // The line is drawn 0.1 past the standards at 1 and 2. At x = 2.1 it reaches -149.9 +
            // 149.95 * 2.1 = 164.995.
            QCOMPARE(line->PointX(0), 0.9);
            QCOMPARE(line->PointX(1), 2.1);
            QVERIFY(std::abs(line->PointY(1) - (-149.9 + 149.95 * 2.1)) < 1e-9);
            QCOMPARE(r->Graph().AxisCaption(graph::AxisX), QStringLiteral("Stężenie / mg/l"));
            QCOMPARE(r->Graph().AxisCaption(graph::AxisY), QStringLiteral("Wysokość piku / µA"));
            GraphPlot* residuals = r->Residuals().FindPlot("Residuals");
            QVERIFY(residuals != nullptr && residuals->PointCount() == 2);
            QVERIFY(std::abs(residuals->PointY(0)) < 1e-9);
            // The choice is kept in the state even though this window showed no line through 0; it
            // is checked after the dialogs have closed.
            r->findChild<QButtonGroup*>(QStringLiteral("throughZero"))->button(0)->click();
            Press(r, "close");
        });
        Press(d, "calibrate");
    });
    SetMarkers();
    // The flag is set inside the nested dialogs, but it is looked at again after their event loops
    // have ended, so the state below is the final one.
    QVERIFY(Waited([&] { return resultsShown; }));
    QVERIFY(dataShown);
    const Calibration& cal = doc->Calibration().State();
    QCOMPARE(cal.markerFrom, kMarkFrom);
    QCOMPARE(cal.markerTo, kMarkTo);
    // QCOMPARE wants the same type on both sides, hence the int16_t.
    QCOMPARE(cal.fittedPointCount, int16_t{2});
    QCOMPARE(cal.unit, int16_t{4});
    QCOMPARE(cal.throughZeroChoice, kThroughZeroYes);
    QCOMPARE(cal.rows[0].concentration, 1.0);
    QCOMPARE(cal.rows[1].height, 150.0);

    // Drops the two refusals from the data dialog, so that the list compared next holds the answer
    // to this command alone. Two fitted standards are not enough for it.
    op->messages.clear();
    window->Action(cmd::ShowCalibration)->trigger();
    QCOMPARE(op->messages, std::vector<std::string>{"Brak krzywych do kalibracji"});
}

void CalibrationTest::fileRowsFollowTheStoreRows() {
    QTemporaryDir dir;
    Calibration saved;
    // Heights 2, 4, 6, 8, 10 at concentrations 1 to 5: an exact line of slope 2 through the
    // origin.
    for (int k = 0; k < 5; ++k) saved.rows[static_cast<size_t>(k)] = {1, 2.0 * (k + 1), k + 1.0};
    saved.markerFrom = kMarkFrom;
    saved.markerTo = kMarkTo;
    saved.unit = 2;  // nM
    const std::string path = dir.filePath(QStringLiteral("piec.cal")).toStdString();
    QCOMPARE(WriteCalibrationFile(saved, path), CalibrationStatus::Ok);
    // Queued before the trigger, because the command takes the path from the operator while it
    // runs.
    op->files.push_back(path);
    window->Action(cmd::ReadCalibration)->trigger();
    QVERIFY(op->messages.empty());

    // The two curves have the heights of the first two rows in the file, so all five points stay
    // on the same line whether a height comes from a curve or from the file.
    AddPeaks({2.0, 4.0});
    window->Action(cmd::CalibrationData)->trigger();
    bool shown = false;
    WhenModal<CalibrationDataDialog>([&](CalibrationDataDialog* d) {
        shown = true;
        const char* heights[] = {"  2.0000 µA", "  4.0000 µA", "  6.0000 µA", "  8.0000 µA",
                                 " 10.0000 µA"};
        for (int k = 0; k < 5; ++k) {
            const QString n = QString::number(k);
            QCOMPARE(LabelText(d, "height" + n), QString::fromUtf8(heights[k]));
            QCOMPARE(Child<QLineEdit>(d, "concentration" + n)->text(),
                     QString::asprintf("%8.4f", k + 1.0));
            // Rows 0 and 1 belong to curves in the store and show their file; rows 2 to 4 come
            // from the calibration file alone and have none.
            QCOMPARE(LabelText(d, "file" + n).isEmpty(), k >= 2);
        }
        QVERIFY(d->findChild<QLineEdit*>(QStringLiteral("concentration5")) == nullptr);
        QCOMPARE(d->findChild<QButtonGroup*>(QStringLiteral("unit"))->checkedId(), 2);
        WhenModal<CalibrationResultsDialog>([&](CalibrationResultsDialog* r) {
            QCOMPARE(LabelText(r, "n"), QStringLiteral("n = 5"));
            QCOMPARE(r->Graph().AxisCaption(graph::AxisX), QStringLiteral("Stężenie / nM"));
            QCOMPARE(r->Graph().FindPlot("Points")->PointCount(), 5);
            Press(r, "close");
        });
        Press(d, "calibrate");
    });
    SetMarkers();
    // Waiting for no modal widget as well makes sure the dialogs are gone before the next
    // WhenModal looks for a results window.
    QVERIFY(Waited([&] { return shown && QApplication::activeModalWidget() == nullptr; }));

    // Five points on a line through the origin: "Pokaż kalibrację" shows both models.
    bool results = false;
    WhenModal<CalibrationResultsDialog>([&](CalibrationResultsDialog* r) {
        results = true;
        QCOMPARE(LabelText(r, "caption"), QStringLiteral("Przez 0"));
        QCOMPARE(LabelText(r, "aFinal"), QStringLiteral(" a = 0   µA"));
        QVERIFY(LabelText(r, "bFinal").startsWith(QStringLiteral(" b = 2 ")));
        Press(r, "close");
    });
    // The command blocks until the step has closed the window, so results can be checked directly
    // without Waited.
    window->Action(cmd::ShowCalibration)->trigger();
    QVERIFY(results);
    QVERIFY(op->messages.empty());
}

void CalibrationTest::standardAdditionFillsTheConcentrations() {
    AddPeaks({1.0, 2.0});
    // Sets the method straight in the state; choosing it through the settings dialog is tested
    // separately.
    doc->Calibration().StateForTesting().method = calibration_method::StandardAddition;
    window->Action(cmd::CalibrationData)->trigger();
    bool shown = false;
    WhenModal<CalibrationDataDialog>([&](CalibrationDataDialog* d) {
        shown = true;
        struct Step {
            const char* v0;
            bool ignore;
            const char* expected0;
            const char* expected1;
            size_t messages;
        };
        // A field that is no number keeps the volume dialog open; a zero denominator leaves the
        // concentrations as they were; otherwise the computed ones are filled in.
        const Step steps[] = {
            {"dziesięć", false, "", "", 1},
            {"10", false, "  0.0099", "  0.0196", 1},
            {"10,0", true, "  0.0100", "  0.0200", 1},
            {"0", true, "  0.0100", "  0.0200", 2},
        };
        for (const Step& s : steps) {
            bool volumesShown = false;
            // Needed anew in each round, as one WhenModal serves one dialog.
            WhenModal<StandardAdditionDialog>([&](StandardAdditionDialog* v) {
                volumesShown = true;
                SetField(v, "volume0", "0.1");
                SetField(v, "volume1", "0,2");
                SetField(v, "solutionVolume", QString::fromUtf8(s.v0));
                SetField(v, "standardConcentration", "1");
                Child<QCheckBox>(v, "ignoreVolume")->setChecked(s.ignore);
                Press(v, "ok");
                // After a refused number the dialog is still open and would hold up the Press on
                // "compute" below, so it is cancelled here.
                if (v->isVisible()) Press(v, "cancel");
            });
            Press(d, "compute");
            QVERIFY(volumesShown);
            QVERIFY(d->isVisible());
            QCOMPARE(Child<QLineEdit>(d, "concentration0")->text(), QString(s.expected0));
            QCOMPARE(Child<QLineEdit>(d, "concentration1")->text(), QString(s.expected1));
            QCOMPARE(op->messages.size(), s.messages);
            QCOMPARE(op->messages.back(), std::string("Niepoprawne dane"));
        }
        Press(d, "cancel");
    });
    SetMarkers();
    QVERIFY(Waited([&] { return shown && QApplication::activeModalWidget() == nullptr; }));
    // The volumes stay stored although the data dialog was cancelled, and the one typed with a
    // comma was read as 0.2.
    QCOMPARE(doc->Calibration().State().rows[1].standardVolume, 0.2);
}

void CalibrationTest::determinationLimitAndResultsStatistics() {
    AddPeaks({3.0, 5.0});
    window->Action(cmd::DeterminationResult)->trigger();
    QCOMPARE(op->messages.back(), std::string("Brak krzywych do kalibracji"));

    // An exact line of slope 2, so the active curve with height 3 gives 3 / 2 = 1.5 and a
    // deviation of zero.
    Calibrate({{1, 2}, {2, 4}, {3, 6}});
    // Sets the range without clicks; the commands below need it to measure the peak of the active
    // curve.
    doc->Calibration().SetMarkerRange(kMarkFrom, kMarkTo);
    window->Action(cmd::DeterminationResult)->trigger();
    QCOMPARE(QString::fromStdString(op->messages.back()),
             QStringLiteral("Metoda - krzywa kalibracyjna\n\nStężenie =   1.5000 ± 0.0000   mM"));
    QCOMPARE(op->captions.back(), std::string("Wynik oznaczenia"));

    // DL = 3/b * sqrt(sbl^2 + sa^2 + a/b * sb^2) = 1.5 * 0.005 µA on an exact line.
    bool blankShown = false;
    WhenModal<BlankDialog>([&](BlankDialog* b) {
        blankShown = true;
        QCOMPARE(Child<QLineEdit>(b, "deviation")->text(), QStringLiteral("  0.000"));
        // Text that is no number must keep the dialog open on Return, so that the same dialog can
        // then take the valid value.
        SetField(b, "deviation", "pięć");
        QTest::keyClick(Child<QLineEdit>(b, "deviation"), Qt::Key_Return);
        QVERIFY(b->isVisible());
        QCOMPARE(op->captions.back(), std::string("BŁĄD"));
        // The field counts in nA: 5 stands for the 0.005 µA in the formula above, and 1.5 * 0.005
        // = 0.0075.
        SetField(b, "deviation", "5");
        QTest::keyClick(Child<QLineEdit>(b, "deviation"), Qt::Key_Return);
    });
    window->Action(cmd::QuantificationLimit)->trigger();
    QVERIFY(blankShown);
    QCOMPARE(op->messages.back(), std::string("     DL =     0.0075 mM"));
    QCOMPARE(op->captions.back(), std::string("Granica oznaczalności"));

    bool statisticsShown = false;
    // This command starts a marker task and opens no dialog yet, so it may run before the step is
    // set up; the dialog follows the third click.
    window->Action(cmd::ResultStatistics)->trigger();
    QCOMPARE(window->Form().Markers().Task(), marker::TaskRegression);
    WhenModal<ResultsStatisticsDialog>([&](ResultsStatisticsDialog* s) {
        statisticsShown = true;
        QVERIFY(Child<QLineEdit>(s, "mean")->text().startsWith(QStringLiteral("1.5000   ± ")));
        // The store holds two curves, but only the active one is counted, with 3 / 2 = 1.5. A
        // single result has no standard deviation, so a dash is shown.
        QCOMPARE(Child<QLineEdit>(s, "count")->text(), QStringLiteral("1"));
        QCOMPARE(Child<QLineEdit>(s, "deviation")->text(), QStringLiteral("-"));
        s->accept();
    });
    SetMarkers();
    QVERIFY(Waited([&] { return statisticsShown; }));
}

void CalibrationTest::settingsAreStoredOnlyByOk() {
    // Cancel has to be tried first: both rounds share one document, and after OK the stored values
    // would hide whether cancelling leaves the defaults.
    for (bool ok : {false, true}) {
        WhenModal<CalibrationSettingsDialog>([ok](CalibrationSettingsDialog* s) {
            SetField(s, "comment", "Pb w ściekach");
            s->findChild<QButtonGroup*>(QStringLiteral("method"))->button(2)->click();
            s->findChild<QButtonGroup*>(QStringLiteral("shape"))->button(1)->click();
            if (ok) {
                s->accept();
            } else {
                s->reject();
            }
        });
        window->Action(cmd::CalibrationSettings)->trigger();
        const Calibration& cal = doc->Calibration().State();
        QCOMPARE(cal.method, ok ? 2 : 1);
        QCOMPARE(cal.curveShape, ok ? 1 : 0);
        QCOMPARE(QString::fromStdString(cal.comment), ok ? QStringLiteral("Pb w ściekach") : "");
    }
}

// Supplies main() with a QApplication. The moc file is included after it because a class with
// Q_OBJECT defined in a source file needs its generated code in the same unit.
QTEST_MAIN(CalibrationTest)
#include "test_calibration.moc"
