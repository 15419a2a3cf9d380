// SPDX-License-Identifier: GPL-3.0-or-later
// The "Interpretacja" tools driven as the analyst drives them: menu commands, clicks and mouse
// moves in the graph's plot area, and the settings, spike-removal and statistics dialogs.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <memory>

#include "core/curve_params.h"
#include "core/formatting.h"
#include "document/cquorvel_doc.h"
#include "document/marker_modes.h"
#include "document/marker_texts.h"
#include "document/scripted_operator.h"
#include "gui/dialog_test_support.h"
#include "gui/graph_control.h"
#include "gui/icons.h"
#include "gui/interpretation_settings_dialog.h"
#include "gui/main_window.h"
#include "gui/mes_form.h"
#include "gui/mouse_tool_slider.h"
#include "gui/peak_statistics_dialog.h"
#include "gui/spike_removal_dialog.h"

using namespace quorvel;

namespace {

constexpr int kPoints = 60;

// Potential -600 + 10 i mV, time 10 (i + 1) ms, current base(i) + a Gaussian of `peak` µA at
// point 30.
std::unique_ptr<Curve> MakeCurve(double base0, double slope, double peak) {
    auto curve = std::make_unique<Curve>(kPoints + 4);
    for (int i = 0; i < kPoints; ++i) {
        // The width is 4 points, so the peak has all but vanished away from the middle: at point
        // 5, 25 points off, a peak of 3 adds about 0.00000001. The tests rely on this when they
        // treat outlying points as pure base line.
        const double gauss = peak * std::exp(-0.5 * std::pow((i - 30) / 4.0, 2));
        curve->AddPoint(10.0 * (i + 1), -600.0 + 10.0 * i, base0 + slope * i + gauss);
    }
    curve->SetName("krzywa");
    curve->SetFileName("pomiary.volt");
    curve->SetParam(slot::PointCount, kPoints);
    curve->SetParam(slot::StartPotential, -600);
    // The last of the 60 points has index 59, so the end potential is -600 + 590 = -10, the same
    // as in the data.
    curve->SetParam(slot::EndPotential, -600 + 10 * (kPoints - 1));
    return curve;
}

}  // namespace

class InterpretationTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Each object is built on the one before it. The wait until the window is exposed matters
    // because the tests turn data into pixels, which needs the final layout.
    void init() {
        op = std::make_unique<test::ScriptedOperator>();
        doc = std::make_unique<CQuorvelDoc>(*op);
        window = std::make_unique<MainWindow>(*doc);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // Taken down in the reverse order, since the window holds on to the document and the document
    // to the operator.
    void cleanup() {
        window.reset();
        doc.reset();
        op.reset();
    }

    void markerCommandsCheckTheActiveCurveFirst();
    void fourMarkersDrawTheBackgroundAndTheSixthClickSubtracts();
    void shiftClickMovesEveryCurrent();
    void relativeHeightAboveABaseLine();
    void peakStatisticsDialogAfterTheThirdClick();
    void settingsDialogRefusesAndStaysOpen_data();
    void settingsDialogRefusesAndStaysOpen();
    void settingsDialogStoresAndSmooths();
    void spikeDialogRemovesTheSpike();

  private:
    MesForm& Form() { return window->Form(); }
    GraphControl& Graph() { return Form().Graph(); }
    Curve& Active() { return *doc->Store().Current(); }
    // The added curve is the last in the store, so Count() - 1 selects it. Fitting the view
    // afterwards brings its points into the plot area, which ClickPoint requires.
    void AddActive(double base0, double slope, double peak) {
        doc->Store().AddExisting(MakeCurve(base0, slope, peak));
        doc->Select(doc->Store().Count() - 1);
        Form().FitWholeCurve();
    }
    // Rounds to a whole pixel, so converting back with ToData gives a value slightly off the one
    // passed in. Tests that need the exact clicked value read it back from the pixel.
    QPoint PixelOf(double x, double y) { return Graph().ToWidget(x, y).toPoint(); }
    // A click on point i of the active curve.
    void ClickPoint(int i, Qt::MouseButton button = Qt::LeftButton) {
        const QPoint at = PixelOf(Active().GetPotential(i), Active().GetCurrent(i));
        // A point outside the plot area would make the click miss the tool, so this fails with a
        // clear cause.
        QVERIFY(Graph().PlotAreaRect().contains(at));
        QTest::mouseClick(Graph().Canvas(), button, Qt::NoModifier, at);
    }
    void RightClick() {
        QTest::mouseClick(Graph().Canvas(), Qt::RightButton, Qt::NoModifier,
                          Graph().PlotAreaRect().center());
    }

    // Declared in order of dependence: members are destroyed in reverse, so the window would go
    // first even without cleanup.
    std::unique_ptr<test::ScriptedOperator> op;
    std::unique_ptr<CQuorvelDoc> doc;
    std::unique_ptr<MainWindow> window;
};

void InterpretationTest::markerCommandsCheckTheActiveCurveFirst() {
    const struct {
        int command;
        const char* message;
    } cases[] = {{cmd::BackgroundGeneration, "Brak krzywej aktywnej"},
                 {cmd::Shift, "Brak krzywej / krzywych aktywnych"},
                 {cmd::RelativeCoordinates, "Brak krzywej / krzywych aktywnych"},
                 {cmd::PeakStatistics, "Brak krzywej / krzywych aktywnych"}};
    doc->Store().AddExisting(MakeCurve(1.0, 0.0, 0.0));
    doc->Store().AddExisting(MakeCurve(2.0, 0.0, 0.0));
    // Two active curves are as wrong as none for these commands, which need exactly one.
    doc->ActivateAll();
    for (const auto& c : cases) {
        // Starting from an empty list, the comparison proves that each command gives one message
        // and no more.
        op->messages.clear();
        // The command is enabled even though it will refuse: the check is made when it is
        // triggered, and a refusal leaves the mode and the controls as they were.
        QVERIFY(window->Action(c.command)->isEnabled());
        window->Action(c.command)->trigger();
        QCOMPARE(op->messages, std::vector<std::string>{c.message});
        QCOMPARE(Form().Markers().Mode(), marker::ModeActivate);
        QVERIFY(!Form().ControlsLocked());
    }
    // With one active curve the mode starts, shows its prompt and locks the commands.
    doc->Select(0);
    // Curve 0 is now the sole active one, so the same command that was refused in the loop goes
    // through.
    window->Action(cmd::RelativeCoordinates)->trigger();
    QCOMPARE(Form().Markers().Mode(), marker::ModeRelativeHeight);
    QVERIFY(window->PromptText().startsWith(QStringLiteral("WYSOKOŚĆ WZGLĘDNA: ")));
    QVERIFY(!window->Action(cmd::BackgroundGeneration)->isEnabled());
    QVERIFY(!window->Action(cmd::Start)->isEnabled());
    QVERIFY(!Form().Slider().isEnabled());
    QVERIFY(Graph().AutoScale(graph::AxisX));
}

void InterpretationTest::fourMarkersDrawTheBackgroundAndTheSixthClickSubtracts() {
    AddActive(1.0, 0.02, 3.0);
    window->Action(cmd::BackgroundGeneration)->trigger();
    QVERIFY(window->PromptText().startsWith(QStringLiteral("GENERACJA TŁA: ")));
    // Sorted, the markers bound the stretches 1 to 8 and 52 to 58, both on the base line and clear
    // of the peak at 30. Pairing them in click order would give 1 to 52, right across the peak.
    for (int i : {52, 1, 58, 8}) ClickPoint(i);  // in any order: the stretches are sorted
    for (int k = 0; k < marker::kMarkers; ++k)
        QVERIFY(Graph().Cursor(marker::Marker1 + k)->IsShown());
    // The cursors keep the order of the clicks: the first was on point 52, at -600 + 520 = -80 mV.
    QVERIFY(Form().StatusLineText().startsWith(QStringLiteral("Kursor 1: -80.0 mV     ")));
    // Four markers alone draw no background. The plot may be absent or merely hidden, depending on
    // whether it has been created yet.
    QVERIFY(Graph().FindPlot("bkg") == nullptr || !Graph().FindPlot("bkg")->IsVisible());

    // With the four markers set, the fifth click computes the background and shows it.
    ClickPoint(30);
    GraphPlot* bkg = Graph().FindPlot("bkg");
    QVERIFY(bkg != nullptr && bkg->IsVisible());
    QCOMPARE(bkg->PointCount(), kPoints);
    // The base line at point 30 is 1 + 0.6 = 1.6, while the curve itself reaches 4.6 there; the
    // background must pass beneath the peak without being pulled up by it.
    QVERIFY(std::abs(bkg->PointY(30) - (1.0 + 0.02 * 30)) < 1e-4);  // under the peak
    // A right click takes the background back but keeps the markers; a click brings it again.
    RightClick();
    QVERIFY(!Graph().FindPlot("bkg")->IsVisible());
    QVERIFY(Graph().Cursor(marker::Marker4)->IsShown());
    ClickPoint(30);
    QVERIFY(Graph().FindPlot("bkg")->IsVisible());

    // The background is on screen again, so this click subtracts it. Without the right click and
    // its repeat it would be the sixth.
    ClickPoint(30);
    QCOMPARE(Active().GetParam(slot::BackgroundSubtractedFlag), 1);
    // Point 5 holds nearly pure base line, 1.1, so subtraction leaves about zero; point 30 keeps
    // the bare peak, 4.6 - 1.6 = 3.0.
    QVERIFY(std::abs(Active().GetCurrent(5)) < 1e-4);
    QVERIFY(std::abs(Active().GetCurrent(30) - 3.0) < 1e-4);
    QVERIFY(!Graph().FindPlot("bkg")->IsVisible());
    QCOMPARE(Form().Markers().Mode(), marker::ModeActivate);
    QVERIFY(!Form().ControlsLocked());
    QVERIFY(window->Action(cmd::BackgroundGeneration)->isEnabled());
    QVERIFY(window->PromptText().isEmpty());
}

void InterpretationTest::shiftClickMovesEveryCurrent() {
    AddActive(1.0, 0.02, 3.0);
    std::vector<double> before;
    // The click changes the curve in place, so the currents are copied first for the comparison
    // point by point.
    for (int i = 0; i < kPoints; ++i) before.push_back(Active().GetCurrent(i));
    window->Action(cmd::Shift)->trigger();
    QVERIFY(window->PromptText().startsWith(QStringLiteral("PRZESUWANIE KRZYWEJ: ")));
    // A click 40 pixels above point 20: the point moves to the click's height.
    const QPoint at = PixelOf(Active().GetPotential(20), Active().GetCurrent(20)) - QPoint(0, 40);
    // The shift is worked out from the pixel really clicked and not from 40 pixels in theory,
    // since the pixel was rounded. Widget y grows downwards, so subtracting 40 moves up and dy
    // must be positive.
    const double dy = Graph().ToData(at).y() - before[20];
    QVERIFY(dy > 0.0);
    QTest::mouseClick(Graph().Canvas(), Qt::LeftButton, Qt::NoModifier, at);
    // The whole curve moves by the same amount, not just the point under the mouse.
    for (int i = 0; i < kPoints; ++i)
        QVERIFY(std::abs(Active().GetCurrent(i) - before[i] - dy) < 1e-9);
    // The curve is drawn shifted at once, and the mode waits for the next click.
    const GraphPlot* plot = Graph().FindPlotById(Active().PlotId());
    QVERIFY(std::abs(plot->PointY(20) - Active().GetCurrent(20)) < 1e-12);
    QCOMPARE(Form().Markers().Mode(), marker::ModeShift);
    RightClick();
    QCOMPARE(Form().Markers().Mode(), marker::ModeActivate);
    QVERIFY(!Form().ControlsLocked());
}

void InterpretationTest::relativeHeightAboveABaseLine() {
    // A straight line 1 + 0.02 i µA; the base line is drawn level at 1.2 µA.
    AddActive(1.0, 0.02, 0.0);
    window->Action(cmd::RelativeCoordinates)->trigger();
    const QPoint first = PixelOf(-590.0, 1.2);
    // The second end takes its y from the first, so both lie on one pixel row and the base line is
    // exactly level.
    const QPoint second(PixelOf(-20.0, 1.2).x(), first.y());
    QWidget* canvas = Graph().Canvas();
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, first);
    // Between the first and the second click the line follows the mouse, and it already has its
    // two points before it is fixed.
    QTest::mouseMove(canvas, second);
    GraphPlot* line = Graph().FindPlot("BaseLine");
    QTRY_VERIFY(line != nullptr && line->IsVisible() && line->PointCount() == 2);
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, second);
    // The line lies where the pixel is, not exactly at 1.2, so the expected heights below are
    // measured from this value.
    const double level = Graph().ToData(first).y();

    // Over point 40 the curve lies 1 + 0.8 - level above the line.
    const QPoint over = PixelOf(Active().GetPotential(40), 1.5);
    QTest::mouseMove(canvas, over);
    const double x = Graph().ToData(over).x();
    // The text is built by RelativeHeightText from the expected numbers, so this checks the values
    // on the status line and leaves the wording to that function.
    const std::string expected = *RelativeHeightText(0, x, 1.8 - level, doc->Store().UnitCode());
    QTRY_COMPARE(Form().StatusLineText(), QString::fromStdString(expected));
    QVERIFY(std::abs(Form().Markers().RelativeHeight() - (1.8 - level)) < 1e-9);
    const GraphCursor* height = Graph().Cursor(marker::HeightCursor);
    QVERIFY(height->IsShown());
    QVERIFY(std::abs(height->Y() - 1.8) < 1e-12);

    // The third click ends the mode and takes the line away.
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, over);
    QCOMPARE(Form().Markers().Mode(), marker::ModeActivate);
    QVERIFY(!line->IsVisible());
    QVERIFY(!height->IsShown());
}

void InterpretationTest::peakStatisticsDialogAfterTheThirdClick() {
    // This curve is not the selected one, yet it must enter the statistics along with the active
    // curve added next.
    doc->Store().AddExisting(MakeCurve(1.0, 0.0, 2.0));
    AddActive(1.0, 0.0, 2.2);
    window->Action(cmd::PeakStatistics)->trigger();
    QVERIFY(window->PromptText().startsWith(QStringLiteral("ANALIZA PIKU/FALI: ")));
    // The right-hand limit is clicked first; the state checked below must still hold 10 as the
    // start and 50 as the end.
    ClickPoint(50);
    ClickPoint(10);
    QStringList shown;
    // The dialog opens after the click; read it and close it from the event loop.
    test::WhenModal<PeakStatisticsDialog>([&shown](PeakStatisticsDialog* dialog) {
        for (int i = 0; i < 4; ++i) shown << dialog->Field(i)->text();
        dialog->accept();
    });
    ClickPoint(30);
    // The handler fills the list when the dialog appears, which may be after the click has
    // returned, so the check is repeated while events run.
    QTRY_COMPARE(shown.size(), 4);
    QCOMPARE(doc->Calibration().State().markerFrom, 10);
    QCOMPARE(doc->Calibration().State().markerTo, 50);
    const StatisticsFields expected = doc->Calibration().PeakStatistics(10, 50);
    QCOMPARE(shown[0], QString::fromStdString(expected.mean).trimmed());
    // The peaks are 2.0 and 2.2 high above the same level of 1.0, so their mean is 2.1000. The
    // active curve alone would have given 2.2.
    QVERIFY(shown[0].startsWith(QStringLiteral("2.1000")));
    QCOMPARE(shown[3], QStringLiteral("2"));
    QCOMPARE(Form().Markers().Mode(), marker::ModeActivate);
}

void InterpretationTest::settingsDialogRefusesAndStaysOpen_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString range = QStringLiteral("Wprowadź liczbę całkowitą z zakresu od %1 do %2.");
    // Values outside a field's own range, or not numbers at all, are answered with that range;
    // each row fills in the limits of its field.
    QTest::newRow("window above 31") << "sgWindow"
                                     << "33" << range.arg(3).arg(31);
    QTest::newRow("aperture not a number") << "medianAperture"
                                           << "x" << range.arg(3).arg(21);
    QTest::newRow("degree below 0") << "adaptiveMaxDegree"
                                    << "-1" << range.arg(0).arg(13);
    // 16 is a readable number but an even one, and 5 in the next row is odd but too small for the
    // degree. Neither brings up a range message; both get the general one.
    QTest::newRow("even window") << "adaptiveWindow"
                                 << "16"
                                 << "Niepoprawne parametry";
    QTest::newRow("window not above degree") << "adaptiveWindow"
                                             << "5"
                                             << "Niepoprawne parametry";
}

void InterpretationTest::settingsDialogRefusesAndStaysOpen() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    AddActive(1.0, 0.02, 3.0);
    const double before = Active().GetCurrent(30);
    InterpretationSettingsDialog dialog(*doc, window.get());
    dialog.show();
    // A sound change made beside the bad field. It must not be stored either, so backgroundType
    // still has to be 1 at the end: the fields are taken together or not at all.
    dialog.findChild<QRadioButton*>(QStringLiteral("background3"))->setChecked(true);
    dialog.findChild<QLineEdit*>(field)->setText(text);
    dialog.accept();
    dialog.SmoothButton()->click();
    // One refusal for OK and one for the smoothing button, since both check the fields before
    // doing anything.
    QCOMPARE(op->messages.size(), size_t{2});
    QCOMPARE(QString::fromStdString(op->messages.back()), message);
    QVERIFY(dialog.isVisible());
    // The faulty text stays in its field for the analyst to correct.
    QCOMPARE(dialog.findChild<QLineEdit*>(field)->text(), text);
    // Nothing was stored, nothing smoothed.
    QCOMPARE(doc->Processing().State().settings.backgroundType, 1);
    QCOMPARE(Active().GetCurrent(30), before);
}

void InterpretationTest::settingsDialogStoresAndSmooths() {
    AddActive(1.0, 0.02, 3.0);
    // The menu command opens the dialog; OK stores the fields and smooths nothing.
    test::WhenModal<InterpretationSettingsDialog>([](InterpretationSettingsDialog* dialog) {
        dialog->findChild<QRadioButton*>(QStringLiteral("background0"))->setChecked(true);
        dialog->findChild<QRadioButton*>(QStringLiteral("method2"))->setChecked(true);
        dialog->findChild<QRadioButton*>(QStringLiteral("median1"))->setChecked(true);
        dialog->findChild<QLineEdit*>(QStringLiteral("sgWindow"))->setText(QStringLiteral("11"));
        dialog->accept();
    });
    // Taken before the command runs, so the later comparison shows that OK left the data alone;
    // the processed flag, still 0, confirms it.
    const double before = Active().GetCurrent(30);
    window->Action(cmd::InterpretationSettings)->trigger();
    const InterpretationSettings& s = doc->Processing().State().settings;
    QCOMPARE(s.backgroundType, 0);
    QCOMPARE(s.smoothingMethod, 2);
    QCOMPARE(s.medianKind, 1);
    QCOMPARE(s.sgWindow, 11);
    QCOMPARE(Active().GetCurrent(30), before);
    QCOMPARE(Active().GetParam(slot::ProcessedFlag), 0);

    // "Wygładzanie" closes the dialog and smooths with what it shows.
    InterpretationSettingsDialog dialog(*doc, window.get());
    dialog.show();
    // Smoothing first accepts the dialog, hence the result Accepted, and then processes the active
    // curve, which the flag turning to 1 shows.
    dialog.SmoothButton()->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(Active().GetParam(slot::ProcessedFlag), 1);
    QVERIFY(op->messages.empty());
}

void InterpretationTest::spikeDialogRemovesTheSpike() {
    AddActive(1.0, 0.0, 3.0);
    // Away from the peak the curve would be perfectly flat, with no scatter for a test of
    // normality to work on. A sine of i squared looks irregular but gives the same values on each
    // run.
    for (int i = 0; i < kPoints; ++i)  // a little deterministic noise for the normality test
        Active().SetCurrent(i, Active().GetCurrent(i) + 0.002 * std::sin(1.7 * i * i));
    // Read after the noise was added, so it is the very value that the spike hides. Point 12 lies
    // 18 points from the peak's centre, where the curve is near 1.0 and the spike lifts it to
    // about 6.
    const double clean = Active().GetCurrent(12);
    Active().SetCurrent(12, clean + 5.0);

    SpikeRemovalDialog dialog(*doc, window.get());
    dialog.show();
    auto* windowField = dialog.findChild<QLineEdit*>(QStringLiteral("window"));
    // A window of 27 is refused: the dialog stays open and the spike is still in the data, so
    // nothing was processed.
    windowField->setText(QStringLiteral("27"));
    dialog.accept();
    QCOMPARE(op->messages, std::vector<std::string>{"Niepoprawne parametry"});
    QVERIFY(dialog.isVisible());
    QCOMPARE(Active().GetCurrent(12), clean + 5.0);

    // Without this the earlier refusal would be counted along with the report of the removal.
    op->messages.clear();
    windowField->setText(QStringLiteral("11"));
    dialog.findChild<QRadioButton*>(QStringLiteral("test0"))->setChecked(true);
    dialog.accept();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(doc->Processing().State().settings.spikeWindow, 11);
    QCOMPARE(op->messages.size(), size_t{1});
    QVERIFY(QString::fromStdString(op->messages[0]).startsWith(QStringLiteral("Szpilki: ")));
    // The report names the point that was cleaned by its index, 12.
    QVERIFY(QString::fromStdString(op->messages[0]).contains(QStringLiteral("12 ")));
    // The removed value is replaced by an estimate, so it comes close to the original without
    // matching it; 0.05 is a hundredth of the spike's height.
    QVERIFY(std::abs(Active().GetCurrent(12) - clean) < 0.05);
}

QTEST_MAIN(InterpretationTest)
#include "test_interpretation.moc"
