// SPDX-License-Identifier: GPL-3.0-or-later
// The main window and the main form through their public behaviour: the layout formulas, the
// replot of the store, the X-axis modes, dropped files and the exit question.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <cmath>
#include <memory>
#include <vector>

#include "core/formatting.h"
#include "document/cquorvel_doc.h"
#include "document/scripted_operator.h"
#include "gui/graph_control.h"
#include "gui/gui_view.h"
#include "gui/icons.h"
#include "gui/main_window.h"
#include "gui/marker_modes.h"
#include "gui/mes_form.h"
#include "gui/mouse_tool_slider.h"
#include "gui/video_param.h"

using namespace quorvel;

namespace {

// A curve of n points: potential from e0 in steps of de, time 10 ms per point, current i0 + k*j.
std::unique_ptr<Curve> MakeCurve(const std::string& name, int n, double e0, double de, double i0,
                                 double k) {
    auto curve = std::make_unique<Curve>(n + 10);
    for (int j = 0; j < n; ++j) curve->AddPoint(10.0 * (j + 1), e0 + de * j, i0 + k * j);
    curve->SetName(name);
    curve->SetFileName("pomiary.volt");
    curve->SetParam(slot::PointCount, n);
    curve->SetParam(slot::StartPotential, static_cast<int32_t>(e0));
    curve->SetParam(slot::EndPotential, static_cast<int32_t>(e0 + de * (n - 1)));
    return curve;
}

GraphPlot* PlotOf(MesForm& form, const Curve& curve) {
    return curve.HasPlot() ? form.Graph().FindPlotById(curve.PlotId()) : nullptr;
}

}  // namespace

class ShellTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void init() {
        op = std::make_unique<test::ScriptedOperator>();
        doc = std::make_unique<CQuorvelDoc>(*op);
        window = std::make_unique<MainWindow>(*doc);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() {
        window.reset();
        doc.reset();
        op.reset();
    }

    void layoutFollowsFormulas_data();
    void layoutFollowsFormulas();
    void refreshDrawsStoreWithOverlayOnTop();
    void listSelectionKeepsZoom();
    void plotKeepsTheOrderWhenXTurnsBack();
    void axisModesSwitchDataCaptionAndChecks();
    void droppedFileLoadsAndFits();
    void graphClicksKeysAndReadoutCursor();
    void acceleratorsOfTheTable();
    void undoAndRedoKeysNameTheirSteps();
    void promptsNameTheirCommands();
    void lockDisablesEverythingButStop();
    void menuItemsHaveUniqueLetters();
    void keyboardStartsOnTheCurveList();
    void exitAsksAndNoKeepsRunning();
    void interpretationCommandsChangeTheCurves();
    void peakSearchMarksUntilTheNextRefresh();
    void peakMarksStayWhileTheReadoutRuns();
    void axisChangeRedrawsCurvesAndCursorsAtOnce();

  private:
    MesForm& Form() { return window->Form(); }
    int AddCurve(std::unique_ptr<Curve> curve) {
        return doc->Store().AddExisting(std::move(curve));
    }

    std::unique_ptr<test::ScriptedOperator> op;
    std::unique_ptr<CQuorvelDoc> doc;
    std::unique_ptr<MainWindow> window;
};

void ShellTest::layoutFollowsFormulas_data() {
    QTest::addColumn<int>("cx");
    QTest::addColumn<int>("cy");
    QTest::newRow("default window") << 871 << 667;
    QTest::newRow("small, odd width") << 517 << 401;
}

void ShellTest::layoutFollowsFormulas() {
    QFETCH(int, cx);
    QFETCH(int, cy);
    MesForm form(*doc);
    form.resize(cx, cy);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const int x0 = MesForm::kGraphX;
    const int y0 = MesForm::kGraphY;
    const int w = (cx - 250) / 4;  // floor for the positive widths used here
    QCOMPARE(form.Graph().geometry(), QRect(x0, y0, cx - 250, cy - 83));
    QCOMPARE(form.CurveList()->geometry(), QRect(cx - 230, y0, 220, cy - 240));
    const int buttonY[] = {cy - 219, cy - 192, cy - 165, cy - 138, cy - 63, cy - 36};
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(form.Button(i)->geometry(), QRect(cx - 230, buttonY[i], 220, 26));
    }
    QCOMPARE(form.Slider().geometry(), QRect(cx - 230, cy - 111, 220, 47));
    QCOMPARE(form.ReadoutNr()->geometry(), QRect(x0, cy - 63, w - 2, 26));
    QCOMPARE(form.ReadoutE()->geometry(), QRect(x0 + w + 1, cy - 63, w - 2, 26));
    QCOMPARE(form.ReadoutI()->geometry(), QRect(x0 + 2 * w + 2, cy - 63, w - 2, 26));
    QCOMPARE(form.CurveCountField()->geometry(), QRect(x0 + 3 * w + 3, cy - 36, w - 2, 26));
}

void ShellTest::refreshDrawsStoreWithOverlayOnTop() {
    AddCurve(MakeCurve("a", 20, -500, 10, 1.0, 0.1));
    AddCurve(MakeCurve("b", 30, 0, -10, 2.0, -0.05));  // runs towards negative potentials
    AddCurve(MakeCurve("c", 25, -300, 5, 0.5, 0.2));
    doc->Select(1);

    CurveStore& store = doc->Store();
    const QColor red(255, 0, 0);
    const QColor blue(0, 0, 255);
    for (int i = 0; i < 3; ++i) {
        GraphPlot* plot = PlotOf(Form(), *store.At(i));
        QVERIFY2(plot != nullptr, "every curve has its plot");
        QCOMPARE(plot->Color(), i == 1 ? red : blue);
        QCOMPARE(plot->PointCount(), store.At(i)->GetCount());
    }
    // Point order is kept whichever way the potential runs.
    GraphPlot* b = PlotOf(Form(), *store.At(1));
    QCOMPARE(b->PointX(0), 0.0);
    QCOMPARE(b->PointX(29), -290.0);
    QCOMPARE(b->PointY(29), 2.0 - 0.05 * 29);

    GraphControl& graph = Form().Graph();
    GraphPlot* act = graph.FindPlot("act");
    QVERIFY(act != nullptr);
    QVERIFY2(act->IsOverlay() && !b->IsOverlay(), "the overlay is drawn above the curves");
    QCOMPARE(act->Color(), red);
    QCOMPARE(act->PointCount(), 30);
    QCOMPARE(act->PointY(5), store.At(1)->GetCurrent(5));
    QVERIFY2(graph.AxisReversed(graph::AxisX), "start above end draws the X axis reversed");

    // A shown background is drawn last, purple, in the background line style, over the active
    // curve's potentials.
    QVERIFY(doc->Processing().GenerateBackgroundAt(0, 5, 24, 29));
    Form().Refresh();
    GraphPlot* bkg = graph.FindPlot("bkg");
    QVERIFY(bkg != nullptr);
    QVERIFY(bkg->IsOverlay());
    QCOMPARE(bkg->LineCode(), graph::LineBackground);
    QCOMPARE(bkg->Color(), QColor(128, 0, 128));
    QCOMPARE(bkg->PointCount(), 30);
    QCOMPARE(bkg->PointX(29), -290.0);
    // The overlays are kept from one refresh to the next, not added again.
    QCOMPARE(graph.FindPlot("act"), act);
    QCOMPARE(act->LineCode(), graph::LineCurve);
    const int plots = graph.PlotCount();
    Form().Refresh();
    QCOMPARE(graph.PlotCount(), plots);
    QCOMPARE(graph.FindPlot("bkg"), bkg);

    QListWidget* list = Form().CurveList();
    QCOMPARE(list->count(), 3);
    // The name first, so that a narrow list does not cut it off; the path as the tooltip.
    QCOMPARE(list->item(2)->text(), QStringLiteral("c   pomiary.volt"));
    QCOMPARE(list->currentRow(), 1);
    QCOMPARE(Form().CurveCountField()->text(), QStringLiteral(" Krzywych: 3"));
    QCOMPARE(window->Panel().Shown().curveName, std::string("b "));

    // A changed curve is replotted; all active: every curve red, the first row selected and
    // the overlay and panel empty.
    store.At(0)->AddPoint(500.0, -300.0, 9.0);
    Form().Button(1)->click();  // "Aktywuj wszystkie krzywe"
    QCOMPARE(PlotOf(Form(), *store.At(0))->PointCount(), 21);
    for (int i = 0; i < 3; ++i) QCOMPARE(PlotOf(Form(), *store.At(i))->Color(), red);
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(graph.FindPlot("act")->PointCount(), 0);
    QVERIFY(!graph.FindPlot("bkg")->IsVisible());
    QCOMPARE(graph.FindPlot("bkg")->PointCount(), 0);
    QVERIFY(window->Panel().Shown().curveName.empty());

    // Deleting removes the curves' plots from the graph.
    const int before = graph.PlotCount();
    doc->DeleteActive();
    QCOMPARE(store.Count(), 0);
    QCOMPARE(graph.PlotCount(), before - 3);
}

void ShellTest::listSelectionKeepsZoom() {
    AddCurve(MakeCurve("a", 20, -500, 10, 1.0, 0.1));
    AddCurve(MakeCurve("b", 20, -400, 10, 3.0, 0.1));
    doc->Select(0);
    GraphControl& graph = Form().Graph();
    graph.SetAxisRange(graph::AxisX, -450, -420);
    graph.SetAxisRange(graph::AxisY, 1.0, 2.0);
    Form().CurveList()->setCurrentRow(1);
    QCOMPARE(doc->Store().CurrentIndex(), 1);
    QCOMPARE(graph.AxisMin(graph::AxisX), -450.0);
    QCOMPARE(graph.AxisMax(graph::AxisX), -420.0);
    QCOMPARE(graph.AxisMax(graph::AxisY), 2.0);
    // "Cała krzywa" shows all curves whole.
    Form().Button(4)->click();
    QVERIFY(graph.AxisMin(graph::AxisX) <= -500.0);
    QVERIFY(graph.AxisMax(graph::AxisX) >= -210.0);
}

// A plot whose X runs back and forth (a cyclic sweep) is drawn parametrically; the points keep
// the order they were given in, on the overlay layer too.
void ShellTest::plotKeepsTheOrderWhenXTurnsBack() {
    GraphControl& graph = Form().Graph();
    GraphPlot* whole = graph.AddPlot();
    whole->SetName("cykl");
    whole->SetColor(QColor(0, 128, 0));
    const std::vector<double> x{0, 10, 20, 10, 0};
    const std::vector<double> y{1, 2, 3, 4, 5};
    whole->PlotXY(x, y);
    GraphPlot* appended = graph.AddPlot();
    appended->SetOverlay(true);
    appended->PlotXY(x, y);
    for (GraphPlot* plot : {whole, appended}) {
        QCOMPARE(plot->PointCount(), 5);
        QCOMPARE(plot->PointX(3), 10.0);
        QCOMPARE(plot->PointY(3), 4.0);
        QCOMPARE(plot->PointX(4), 0.0);
    }
    whole->SetOverlay(true);
    QVERIFY(whole->IsOverlay());
    graph.Repaint();
    // Back to X in one direction: the fast plot holds the data again.
    whole->PlotXY(std::vector<double>{0, 1, 2}, std::vector<double>{7, 8, 9});
    QCOMPARE(whole->PointCount(), 3);
    QCOMPARE(whole->PointY(2), 9.0);
    whole->Clear();
    QCOMPARE(whole->PointCount(), 0);
    QVERIFY(graph.RemovePlot("cykl"));
    QVERIFY(graph.FindPlot("cykl") == nullptr);
    QVERIFY(graph.FindPlotById(appended->Id()) == appended);
    QVERIFY(graph.RemovePlotById(appended->Id()));
    QVERIFY(graph.FindPlotById(appended->Id()) == nullptr);
}

void ShellTest::axisModesSwitchDataCaptionAndChecks() {
    AddCurve(MakeCurve("a", 10, -500, 10, 1.0, 0.1));
    auto raw = MakeCurve("raw", 10, -400, 10, 2.0, 0.1);
    raw->PrepareRaw(40, 1.0);
    for (int s = 0; s < 40; ++s) raw->AddRaw(static_cast<float>(s) * 0.5f);
    AddCurve(std::move(raw));
    doc->Select(0);
    GraphControl& graph = Form().Graph();
    QVERIFY(window->Action(cmd::AxisPotential)->isChecked());

    window->Action(cmd::AxisTime)->trigger();
    QCOMPARE(graph.AxisCaption(graph::AxisX), QStringLiteral("Czas / ms"));
    QVERIFY(window->Action(cmd::AxisTime)->isChecked());
    QVERIFY(!window->Action(cmd::AxisPotential)->isChecked());
    GraphPlot* act = graph.FindPlot("act");
    QCOMPARE(act->PointX(3), 40.0);               // time column
    QCOMPARE(graph.AxisMin(graph::AxisX), 10.0);  // shown whole
    QCOMPARE(graph.AxisMax(graph::AxisX), 100.0);

    // Sample-number mode: the raw samples against their index; a curve without raw samples
    // cannot stay active.
    window->Action(cmd::AxisSample)->trigger();
    QCOMPARE(graph.AxisCaption(graph::AxisX), QStringLiteral("Numer próbki"));
    QCOMPARE(doc->Store().CurrentIndex(), CurveStore::NoCurve);
    QCOMPARE(PlotOf(Form(), *doc->Store().At(0))->PointCount(), 0);
    GraphPlot* rawPlot = PlotOf(Form(), *doc->Store().At(1));
    QCOMPARE(rawPlot->PointCount(), 40);
    QCOMPARE(rawPlot->PointY(7), 3.5);

    window->Action(cmd::AxisPotential)->trigger();
    QCOMPARE(graph.AxisCaption(graph::AxisX), QStringLiteral("Potencjał / mV"));
    QCOMPARE(PlotOf(Form(), *doc->Store().At(0))->PointX(9), -410.0);
}

void ShellTest::droppedFileLoadsAndFits() {
    QTemporaryDir dir;
    const std::string path = QDir(dir.path()).filePath(QStringLiteral("kropla.volt")).toStdString();
    {
        auto curve = MakeCurve("upuszczona", 50, -900, 12, 0.2, 0.01);
        Curve* curves[] = {curve.get()};
        QCOMPARE(doc->Files().AppendCurves(path, curves), 0);
    }
    auto drop = [&](const std::string& file) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
        QDropEvent event(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // Straight to the form: the application routes only drops of a running drag.
        static_cast<QObject&>(Form()).event(&event);
    };

    // Ignored while the form is locked.
    Form().LockControls();
    drop(path);
    QCOMPARE(doc->Store().Count(), 0);
    Form().UnlockControls();

    GraphControl& graph = Form().Graph();
    const int repaints = graph.RepaintCount();
    drop(path);
    QVERIFY2(op->messages.empty(), op->messages.empty() ? "" : op->messages.front().c_str());
    QCOMPARE(doc->Store().Count(), 1);
    QCOMPARE(doc->Store().At(0)->GetName(), std::string("upuszczona"));
    QCOMPARE(PlotOf(Form(), *doc->Store().At(0))->PointCount(), 50);
    QCOMPARE(graph.AxisMin(graph::AxisX), -900.0);
    QCOMPARE(graph.AxisMax(graph::AxisX), -900.0 + 12 * 49);
    // The load's refresh already shows the fitted view: a replot of an archive is expensive.
    QCOMPARE(graph.RepaintCount(), repaints + 1);

    // A file that loads nothing still leaves the view fitted to what is there.
    graph.SetAxisRange(graph::AxisX, 0, 1);
    drop(QDir(dir.path()).filePath(QStringLiteral("brak.volt")).toStdString());
    QCOMPARE(graph.AxisMin(graph::AxisX), -900.0);
    op->messages.clear();
}

void ShellTest::graphClicksKeysAndReadoutCursor() {
    AddCurve(MakeCurve("a", 20, -500, 10, 1.0, 0.1));
    AddCurve(MakeCurve("b", 20, -500, 10, 5.0, -0.1));
    doc->Select(0);
    Form().FitWholeCurve();
    GraphControl& graph = Form().Graph();
    QWidget* canvas = graph.Canvas();

    // A click makes the curve nearest to it the active one.
    const Curve& b = *doc->Store().At(1);
    const QPoint onB = graph.ToWidget(b.GetPotential(12), b.GetCurrent(12)).toPoint();
    QVERIFY(graph.PlotAreaRect().contains(onB));
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, onB);
    QCOMPARE(doc->Store().CurrentIndex(), 1);
    // Moving over the graph shows the mouse position.
    QTest::mouseMove(canvas, onB);
    QTRY_VERIFY(Form().StatusLineText().startsWith(QStringLiteral("Położenie myszy: E = ")));

    // Holding Ctrl zooms; releasing returns to plot-area events whatever the slider shows.
    Form().Slider().SetPointer(3);
    QTest::keyPress(canvas, Qt::Key_Control);
    QCOMPARE(graph.DragMode(), graph::DragZoom);
    QTest::keyRelease(canvas, Qt::Key_Control);
    QCOMPARE(graph.DragMode(), graph::DragEvents);

    // The readout cursor sits on the active curve's point nearest to the middle of the view
    // and the form's timer shows that point.
    const double middle = (graph.AxisMin(graph::AxisX) + graph.AxisMax(graph::AxisX)) / 2.0;
    Form().Button(5)->click();
    int expected = 0;
    for (int j = 1; j < b.GetCount(); ++j) {
        if (std::abs(b.GetPotential(j) - middle) < std::abs(b.GetPotential(expected) - middle)) {
            expected = j;
        }
    }
    QTRY_COMPARE(Form().ReadoutNr()->text(), QStringLiteral("  Nr = %1").arg(expected));
    QCOMPARE(Form().ReadoutE()->text(),
             QString::fromStdString("  E = " + FormatPotential(b.GetPotential(expected))));
    Form().Button(5)->click();
    QVERIFY(!graph.Cursor(marker::ReadoutCursor)->IsShown());
}

void ShellTest::acceleratorsOfTheTable() {
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // Ctrl+D, shown beside "Dołącz" in the menu, has no key behind it; Ctrl+S appends, which
    // with no curve stops at its check.
    QTest::keyClick(window.get(), Qt::Key_D, Qt::ControlModifier);
    QVERIFY(op->messages.empty());
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(op->messages.size(), size_t(1));
    // Shift+Delete deletes the active curve without asking.
    AddCurve(MakeCurve("a", 10, -500, 10, 1.0, 0.1));
    doc->Select(0);
    QTest::keyClick(window.get(), Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(doc->Store().Count(), 0);
    QVERIFY(op->questions.empty());
    // Ctrl+Z brings it back (the deletion armed the undo step).
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(doc->Store().Count(), 1);
}

void ShellTest::undoAndRedoKeysNameTheirSteps() {
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QAction* undo = window->Action(cmd::Undo);
    QAction* redo = window->Action(cmd::Redo);
    // Both are items of the file menu; their text there is what the checks below read.
    const QList<QAction*> fileItems = window->menuBar()->actions().at(0)->menu()->actions();
    QVERIFY(fileItems.contains(undo) && fileItems.contains(redo));
    const auto shown = [](QAction* a) { return a->text().section('\t', 0, 0).remove('&'); };
    QCOMPARE(shown(undo), QStringLiteral("Cofnij"));
    QVERIFY(!undo->isEnabled());
    QCOMPARE(shown(redo), QStringLiteral("Ponów"));
    QVERIFY(!redo->isEnabled());
    AddCurve(MakeCurve("a", 10, -500, 10, 1.0, 0.1));
    AddCurve(MakeCurve("b", 10, -500, 10, 2.0, 0.1));
    doc->Select(0);
    QTest::keyClick(window.get(), Qt::Key_Delete, Qt::ShiftModifier);
    doc->Rename("x", "");  // nothing is current after the deletion: refused, no step
    doc->Select(0);
    doc->Rename("x", "");
    QCOMPARE(shown(undo), QStringLiteral("Cofnij: zmiana nazwy"));
    QCOMPARE(undo->toolTip(), QStringLiteral("Cofnij: zmiana nazwy    Ctrl+Z"));
    QVERIFY(undo->isEnabled());
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(doc->Store().At(0)->GetName(), std::string("b"));
    QCOMPARE(shown(undo), QStringLiteral("Cofnij: usunięcie krzywej"));
    QCOMPARE(shown(redo), QStringLiteral("Ponów: zmiana nazwy"));
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(doc->Store().Count(), 2);
    QVERIFY(!undo->isEnabled());
    QCOMPARE(undo->toolTip(), QStringLiteral("Cofnij operację na krzywej / krzywych.    Ctrl+Z"));
    QCOMPARE(Form().CurveList()->count(), 2);
    QTest::keyClick(window.get(), Qt::Key_Y, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(doc->Store().Count(), 1);
    QCOMPARE(doc->Store().At(0)->GetName(), std::string("x"));
    QCOMPARE(shown(redo), QStringLiteral("Ponów"));
    QVERIFY(!redo->isEnabled());
}

void ShellTest::promptsNameTheirCommands() {
    QCOMPARE(window->Action(cmd::CgmdeTest)->statusTip(),
             QStringLiteral("Testowanie elektrody CGMDE"));
    QCOMPARE(window->Action(cmd::Append)->statusTip(),
             QStringLiteral("Dołączenie krzywych do pliku"));
}

void ShellTest::lockDisablesEverythingButStop() {
    auto enabled = [&](int command) { return window->Action(command)->isEnabled(); };
    QVERIFY(enabled(cmd::Start));
    QVERIFY(enabled(cmd::Open));
    QVERIFY(enabled(cmd::InterpretationSettings));
    QVERIFY(enabled(cmd::Smoothing));

    // A marker mode locks the form: nothing can be chosen, Stop included (nothing runs).
    Form().LockControls();
    for (int command : {cmd::Start, cmd::Open, cmd::Append, cmd::PulseParams, cmd::LinearParams,
                        cmd::Undo, cmd::Stop, cmd::Rename, cmd::AxisTime}) {
        QVERIFY2(!enabled(command), qPrintable(QString::number(command)));
    }
    QVERIFY(!Form().Button(0)->isEnabled());
    QVERIFY(!Form().Slider().isEnabled());
    // Help and the about box change nothing and stay available, with their menu.
    for (int command : {cmd::About, cmd::HelpTopics, cmd::Help, cmd::ContextHelp}) {
        QVERIFY2(enabled(command), qPrintable(QString::number(command)));
    }
    for (QAction* menu : window->menuBar()->actions()) {
        QCOMPARE(menu->isEnabled(), menu->text() == QStringLiteral("Pomo&c"));
    }
    Form().UnlockControls();
    QVERIFY(enabled(cmd::Start));
    QVERIFY(enabled(cmd::Stop));
    QVERIFY(Form().Button(0)->isEnabled());
}

void ShellTest::menuItemsHaveUniqueLetters() {
    // Every item of every menu is reached by its own letter.
    for (QAction* top : window->menuBar()->actions()) {
        QSet<QChar> letters;
        for (QAction* item : top->menu()->actions()) {
            if (item->isSeparator()) continue;
            const QString text = item->text().section('\t', 0, 0);
            const auto at = text.indexOf('&');
            QVERIFY2(at >= 0 && at + 1 < text.size(), qPrintable(top->text() + ": " + text));
            const QChar letter = text.at(at + 1).toLower();
            QVERIFY2(!letters.contains(letter), qPrintable(top->text() + ": " + text));
            letters.insert(letter);
        }
    }
}

void ShellTest::keyboardStartsOnTheCurveList() {
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QCOMPARE(QApplication::focusWidget(), Form().CurveList());
    QCOMPARE(Form().CurveList()->accessibleName(), QStringLiteral("Lista krzywych"));
}

void ShellTest::exitAsksAndNoKeepsRunning() {
    AddCurve(MakeCurve("a", 10, -500, 10, 1.0, 0.1));
    op->answers = {false};
    window->Action(cmd::Exit)->trigger();
    QCOMPARE(op->questions.back(), std::string("Czy zakończyć działanie programu?"));
    // The title says what is asked, not only the program's name.
    QCOMPARE(op->questionCaptions.back(), std::string("Zakończenie programu"));
    QVERIFY(window->isVisible());
    QCOMPARE(doc->Store().Count(), 1);

    op->answers = {true};
    window->close();
    QVERIFY(!window->isVisible());
    QCOMPARE(op->questions.size(), size_t(2));  // nothing else is asked
}

void ShellTest::interpretationCommandsChangeTheCurves() {
    AddCurve(MakeCurve("a", 30, -500, 10, 1.0, 0.1));
    AddCurve(MakeCurve("b", 30, -500, 10, 3.0, 0.1));
    doc->Select(0);
    window->Action(cmd::Smoothing)->trigger();
    QCOMPARE(doc->Store().At(0)->GetParam(slot::ProcessedFlag), 1);
    QCOMPARE(doc->Store().At(1)->GetParam(slot::ProcessedFlag), 0);

    // The second curve as background, subtracted from the first.
    doc->Select(1);
    window->Action(cmd::StoreBackground)->trigger();
    doc->Select(0);
    window->Action(cmd::SubtractFromActive)->trigger();
    // Both are straight lines 2 µA apart, which smoothing leaves as they are.
    for (int j : {0, 15, 29}) QVERIFY(std::abs(doc->Store().At(0)->GetCurrent(j) + 2.0) < 1e-9);

    doc->ActivateAll();
    window->Action(cmd::Averaging)->trigger();
    QCOMPARE(doc->Store().Count(), 1);
    QCOMPARE(doc->Store().At(0)->GetParam(slot::Averaging), 2);
    QVERIFY(op->messages.empty());
}

void ShellTest::peakSearchMarksUntilTheNextRefresh() {
    // One Gaussian peak of 2 µA at point 50 on a flat base of 0.5 µA.
    auto curve = MakeCurve("pik", 101, -500, 10, 0.0, 0.0);
    for (int j = 0; j < 101; ++j)
        curve->SetCurrent(j, 0.5 + 2.0 * std::exp(-0.5 * std::pow((j - 50) / 6.0, 2)));
    curve->SetParam(slot::CurrentRange, 5);  // the captions print µA with four decimals
    AddCurve(std::move(curve));
    doc->Select(0);
    window->Action(cmd::PeakSearch)->trigger();
    // The maximum, and the two shallow minima that the smoothing leaves in the tails.
    const auto& peaks = doc->Processing().State().peaks;
    QCOMPARE(peaks.size(), size_t(3));
    QCOMPARE(peaks[1].index, 50);
    QVERIFY(peaks[1].maximum && !peaks[0].maximum && !peaks[2].maximum);
    GraphControl& graph = Form().Graph();
    QStringList shown;
    for (int i = 0; i < graph.AnnotationCount(); ++i)
        if (graph.Annotation(i)->IsShown()) shown << graph.Annotation(i)->Text();
    QCOMPARE(shown.size(), 9);
    QCOMPARE(shown.mid(3, 3), QStringList({" U:-5.0 mV", " I:2.5000 µA", " NR:50 "}));
    GraphCursor* mark = graph.Cursor(graph::kProgramCursors + 1);
    QVERIFY(mark != nullptr && mark->IsShown());
    QCOMPARE(mark->X(), peaks[1].potential);
    QCOMPARE(mark->Y(), peaks[1].current);

    doc->RefreshViews();
    for (int i = 0; i < graph.AnnotationCount(); ++i) QVERIFY(!graph.Annotation(i)->IsShown());
    for (int i = graph::kProgramCursors; i < graph.CursorCount(); ++i)
        QVERIFY(!graph.Cursor(i)->IsShown());
    QVERIFY(!doc->Processing().State().peakMarks);
}

void ShellTest::peakMarksStayWhileTheReadoutRuns() {
    // The peak of the search fixture, seen against time: every mark stands at its own point.
    auto curve = MakeCurve("pik", 101, -500, 10, 0.0, 0.0);
    for (int j = 0; j < 101; ++j)
        curve->SetCurrent(j, 0.5 + 2.0 * std::exp(-0.5 * std::pow((j - 50) / 6.0, 2)));
    AddCurve(std::move(curve));
    doc->Select(0);
    window->Action(cmd::AxisTime)->trigger();
    window->Action(cmd::PeakSearch)->trigger();
    const auto& peaks = doc->Processing().State().peaks;
    QCOMPARE(peaks.size(), size_t(3));

    Form().Button(5)->click();
    QTRY_VERIFY(Form().ReadoutNr()->text().startsWith(QStringLiteral("  Nr = ")));
    QTest::qWait(4 * GuiView::kRepaintPeriodMs);  // the readout timer runs a few times
    GraphControl& graph = Form().Graph();
    const Curve& c = *doc->Store().At(0);
    for (size_t k = 0; k < peaks.size(); ++k) {
        GraphCursor* mark = graph.Cursor(graph::kProgramCursors + static_cast<int>(k));
        QVERIFY(mark->IsShown());
        QCOMPARE(mark->AttachedPlot(), nullptr);
        QCOMPARE(mark->X(), c.GetTime(peaks[k].index));
        QCOMPARE(mark->Y(), peaks[k].current);
    }
    QVERIFY(graph.Cursor(marker::ReadoutCursor)->IsShown());
}

void ShellTest::axisChangeRedrawsCurvesAndCursorsAtOnce() {
    AddCurve(MakeCurve("a", 10, -500, 10, 1.0, 0.1));
    auto raw = MakeCurve("raw", 10, -450, 10, 2.0, 0.1);
    raw->PrepareRaw(40, 1.0);
    for (int s = 0; s < 40; ++s) raw->AddRaw(static_cast<float>(s) * 0.5f);
    AddCurve(std::move(raw));
    doc->Select(1);
    Form().FitWholeCurve();
    GraphControl& graph = Form().Graph();

    // A measurement with Ep = Ek switches to the time mode and refreshes only at its end; the
    // curves already loaded follow the caption at once.
    doc->Store().SetXAxisMode(1);
    doc->GetView().AxisModeChanged(1, AxisCaption(1));
    QCOMPARE(graph.AxisCaption(graph::AxisX), QStringLiteral("Czas / ms"));
    QCOMPARE(PlotOf(Form(), *doc->Store().At(0))->PointX(3), 40.0);
    doc->SetAxisMode(0);

    // The readout cursor keeps its point through the sample mode and back, without waiting for
    // the readout timer.
    Form().Button(5)->click();
    QTRY_VERIFY(Form().ReadoutNr()->text().startsWith(QStringLiteral("  Nr = ")));
    GraphCursor* readout = graph.Cursor(marker::ReadoutCursor);
    const int index = readout->PointIndex();
    QVERIFY(index > 0);
    window->Action(cmd::AxisSample)->trigger();
    QTest::qWait(3 * GuiView::kRepaintPeriodMs);
    window->Action(cmd::AxisPotential)->trigger();
    const GraphPlot* plot = PlotOf(Form(), *doc->Store().At(1));
    QCOMPARE(readout->PointIndex(), index);
    QCOMPARE(readout->X(), plot->PointX(index));
    QCOMPARE(readout->Y(), plot->PointY(index));
}

QTEST_MAIN(ShellTest)
#include "test_shell.moc"
