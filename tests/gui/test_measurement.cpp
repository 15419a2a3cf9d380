// SPDX-License-Identifier: GPL-3.0-or-later
// A measurement from the window against the simulated analyzer in this process: started from
// the menu, the curve grows in the graph while the commands are locked, the end stores it, and
// Esc stops the next one.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

#include "document/cquorvel_doc.h"
#include "document/scripted_operator.h"
#include "gui/graph_control.h"
#include "gui/icons.h"
#include "gui/main_window.h"
#include "gui/mes_form.h"
#include "sim/sim_server.h"
#include "transport/qt_tcp_transport.h"

using namespace quorvel;

namespace {

// Answers the save form with a file in a temporary folder.
class SavingOperator : public test::ScriptedOperator {
  public:
    std::optional<MeasurementSave> ChooseMeasurementSave(const MeasurementSave&) override {
        ++saveForms;
        return MeasurementSave{path, "probka", "z testu"};
    }
    bool AskYesNo(const std::string& text, const std::string& caption = "") override {
        if (atQuestion) atQuestion();
        return ScriptedOperator::AskYesNo(text, caption);
    }
    std::string path;
    int saveForms = 0;
    std::function<void()> atQuestion;
};

constexpr int kPoints = 100;

}  // namespace

class MeasurementTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase() {
        sim::SimServerOptions options;
        options.speed = 1.0;  // real time: 100 points of 20 ms take two seconds
        server = std::make_unique<sim::SimServerThread>(options);
        port = server->Start();
        QVERIFY(port != 0);
    }
    void cleanupTestCase() { server.reset(); }

    void measurementFromMenuGrowsLiveAndIsStored();
    void silentAnalyzerUnlocksTheWindow();

  private:
    std::unique_ptr<sim::SimServerThread> server;
    quint16 port = 0;
};

void MeasurementTest::measurementFromMenuGrowsLiveAndIsStored() {
    QTemporaryDir dir;
    SavingOperator op;
    op.path = QDir(dir.path()).filePath(QStringLiteral("wynik")).toStdString();
    CQuorvelDoc doc(op);
    QtTcpTransport transport;
    doc.Measurement().SetAnalyzerTransport(&transport);
    doc.Measurement().SetAnalyzerAddress("127.0.0.1", port);
    CurveParams& set = doc.Measurement().MeasurementParams().pulse;
    set[slot::Technique] = technique::DifferentialPulse;
    set[slot::StartPotential] = -200;
    set[slot::EndPotential] = 100;
    set[slot::StepOrRate] = 3;
    set[slot::PulseTime] = 10;
    set[slot::WaitTime] = 10;

    MainWindow window(doc);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    MesForm& form = window.Form();
    GraphControl& graph = form.Graph();

    op.answers = {true};  // "Czy zapisać wynik pomiaru?"
    // What the operator sees when asked: the whole curve and its last point in the fields.
    int drawnAtQuestion = -1;
    QString readoutAtQuestion;
    op.atQuestion = [&] {
        Curve* curve = doc.Store().PendingAt(0);
        GraphPlot* plot =
            curve != nullptr && curve->HasPlot() ? graph.FindPlotById(curve->PlotId()) : nullptr;
        drawnAtQuestion = plot != nullptr ? plot->PointCount() : 0;
        readoutAtQuestion = form.ReadoutNr()->text();
    };
    window.Action(cmd::Start)->trigger();
    QVERIFY2(doc.Measurement().IsMeasuring(),
             op.messages.empty() ? "" : op.messages.front().c_str());

    // While it runs only Stop can be chosen and the form is locked.
    for (int command : {cmd::Start, cmd::Open, cmd::Append, cmd::PulseParams, cmd::LinearParams,
                        cmd::Undo, cmd::AxisTime}) {
        QVERIFY2(!window.Action(command)->isEnabled(), qPrintable(QString::number(command)));
    }
    QVERIFY(window.Action(cmd::Stop)->isEnabled());
    QVERIFY(!window.menuBar()->actions().front()->isEnabled());
    QVERIFY(!form.CurveList()->isEnabled());
    QVERIFY(!form.Button(0)->isEnabled());

    // The curve grows in the graph, repainted by the view's timer.
    auto measuredPoints = [&] {
        Curve* curve = doc.Store().PendingAt(0);
        GraphPlot* plot =
            curve != nullptr && curve->HasPlot() ? graph.FindPlotById(curve->PlotId()) : nullptr;
        return plot != nullptr ? plot->PointCount() : 0;
    };
    const int repaintsBefore = graph.RepaintCount();
    QTRY_VERIFY_WITH_TIMEOUT(measuredPoints() > 0, 5000);
    const int early = measuredPoints();
    QVERIFY2(early < kPoints, "the first points are drawn before the measurement ends");
    QTRY_VERIFY_WITH_TIMEOUT(measuredPoints() > early || !doc.Measurement().IsMeasuring(), 5000);
    QVERIFY(graph.RepaintCount() > repaintsBefore);
    QVERIFY(form.ReadoutI()->text().startsWith(QStringLiteral("  I = ")));

    // The end asks, shows the save form and stores the curve as the active one.
    QTRY_COMPARE_WITH_TIMEOUT(doc.Store().Count(), 1, 20000);
    QCOMPARE(op.questions.back(), std::string("Czy zapisać wynik pomiaru?"));
    QCOMPARE(op.saveForms, 1);
    QCOMPARE(drawnAtQuestion, kPoints);
    QVERIFY(readoutAtQuestion.contains(QStringLiteral("PNr = %1").arg(kPoints - 1)));
    QVERIFY(!doc.Measurement().IsMeasuring());
    const Curve& stored = *doc.Store().At(0);
    QCOMPARE(stored.GetName(), std::string("probka"));
    QCOMPARE(stored.GetCount(), kPoints);
    QVERIFY(QFileInfo::exists(QString::fromStdString(op.path + ".volt")));
    GraphPlot* plot = graph.FindPlotById(stored.PlotId());
    QVERIFY(plot != nullptr);
    QCOMPARE(plot->PointCount(), kPoints);
    QCOMPARE(plot->Color(), QColor(255, 0, 0));
    QVERIFY(window.Action(cmd::Start)->isEnabled());
    QVERIFY(form.CurveList()->isEnabled());

    // Esc stops the next measurement; its curves are not kept.
    window.Action(cmd::Start)->trigger();
    QVERIFY(doc.Measurement().IsMeasuring());
    QTRY_VERIFY_WITH_TIMEOUT(measuredPoints() > 0, 5000);
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!doc.Measurement().IsMeasuring());
    QVERIFY(window.Action(cmd::Start)->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(doc.Store().PendingCount(), 0, 5000);
    QCOMPARE(doc.Store().Count(), 1);
    QCOMPARE(op.saveForms, 1);
    doc.Measurement().SetAnalyzerTransport(nullptr);
}

void MeasurementTest::silentAnalyzerUnlocksTheWindow() {
    // Takes the connection and the parameters and never sends a frame.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    SavingOperator op;
    CQuorvelDoc doc(op);
    QtTcpTransport transport;
    doc.Measurement().SetAnalyzerTransport(&transport);
    doc.Measurement().SetAnalyzerAddress("127.0.0.1", silent.serverPort());
    doc.Measurement().MeasurementParams().pulse[slot::StepOrRate] = 10;
    MainWindow window(doc);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    window.Action(cmd::Start)->trigger();
    QVERIFY(doc.Measurement().IsMeasuring());
    QVERIFY(!window.Action(cmd::Start)->isEnabled());
    // The wait before the first point and the margin pass; then the window is free again.
    QTRY_VERIFY_WITH_TIMEOUT(!doc.Measurement().IsMeasuring(), 20000);
    QCOMPARE(op.messages, std::vector<std::string>{"Analizator odłączony"});
    QCOMPARE(window.Form().StatusLineText(), QStringLiteral("Analizator odłączony"));
    QVERIFY(window.Action(cmd::Start)->isEnabled());
    QVERIFY(window.Form().CurveList()->isEnabled());
    QVERIFY(op.questions.empty());  // nothing was measured
    doc.Measurement().SetAnalyzerTransport(nullptr);
}

QTEST_MAIN(MeasurementTest)
#include "test_measurement.moc"
