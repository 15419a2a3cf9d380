// SPDX-License-Identifier: GPL-3.0-or-later
// A large curve file is read on a thread of its own: the window keeps answering meanwhile, and
// what arrives is taken in as one load takes it.
#include <QtTest>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "document/cquorvel_doc.h"
#include "document/scripted_operator.h"
#include "files/volt_append.h"
#include "gui/dialog_test_support.h"
#include "gui/graph_control.h"
#include "gui/load_progress.h"
#include "gui/mes_form.h"

using namespace quorvel;

// Each test runs real loading code on the window's thread and leaves only the reading of the file
// to the work handed over. The first two drive RunAside with small lambdas, one that finishes and
// one that throws. The other two write a file with AppendVoltCurves and load it back into a
// document, so that saving and loading are checked against each other.
class LoadAsideTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void EventsFlowWhileTheWorkRuns() {
        QWidget window;
        LoadProgressShow progress(&window);
        // Atomic because the window's thread sets it while the work is polling it. The two plain
        // bools are written by the work and read only after RunAside returns, so the test relies
        // on RunAside not returning before the work is done.
        std::atomic<bool> answered{false};
        bool answeredDuringWork = false;
        bool reported = false;
        // The work waits for the window's thread to handle an event: a blocked window would
        // keep it waiting for the whole five seconds.
        QTimer::singleShot(0, &window, [&] { answered = true; });
        progress.RunAside([&](const LoadProgress& report) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!answered && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The flag is sampled inside the work. Looking at it only after RunAside would also
            // pass if the event had been handled too late.
            answeredDuringWork = answered;
            report(1, 1);
            reported = true;
        });
        QVERIFY(answeredDuringWork);
        QVERIFY(reported);
    }

    // An exception does not cross from one thread to another by itself, so RunAside has to carry
    // it over and throw it again where the caller can catch it.
    void AFailureOfTheWorkReachesTheCaller() {
        QWidget window;
        LoadProgressShow progress(&window);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, progress.RunAside([](const LoadProgress&) {
            throw std::runtime_error("read");
        }));
    }

    void AFileLoadedAsideArrivesWholeAndCurrent() {
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("three.volt")).toStdString();
        std::vector<std::unique_ptr<Curve>> curves;
        // The list holds bare pointers into curves, which keeps the ownership and must outlive the
        // call that writes the file.
        std::vector<Curve*> list;
        for (const char* name : {"a", "b", "c"}) {
            curves.push_back(test::MakeCurve(name, 50));
            list.push_back(curves.back().get());
        }
        QCOMPARE(AppendVoltCurves(path, list, AppendMode::Replace).code, append_code::Ok);
        test::ScriptedOperator op;
        CQuorvelDoc doc(op);
        QWidget window;
        QVERIFY(LoadAllFromFileAside(&window, doc, path));
        QCOMPARE(doc.Store().Count(), 3);
        QCOMPARE(doc.Store().At(2)->GetName(), std::string("c"));
        QCOMPARE(doc.Store().At(2)->GetCount(), 50);
        // After a load the last curve read is the current one: three curves give index 2.
        QCOMPARE(doc.Store().CurrentIndex(), 2);
        // Both failures return false and leave the three loaded curves in place. The messages are
        // compared before the second one, so only the missing file has its text fixed here.
        QVERIFY(!LoadAllFromFileAside(&window, doc, dir.filePath("missing.volt").toStdString()));
        QCOMPARE(op.messages, std::vector<std::string>{"Plik nie zawiera danych"});
        QVERIFY(!LoadAllFromFileAside(&window, doc, path + ".txt"));
        QCOMPARE(doc.Store().Count(), 3);
    }

    // Thousands of curves get their plots in slices after the list is shown; the fit waits
    // for the last one, and a refresh in between (a click on the list) carries on with them.
    void ALargeLoadIsPlottedInSlicesAndFittedAtTheEnd() {
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("many.volt")).toStdString();
        constexpr int kCurves = 2'500;
        std::vector<std::unique_ptr<Curve>> curves;
        std::vector<Curve*> list;
        for (int c = 0; c < kCurves; ++c) {
            curves.push_back(std::make_unique<Curve>(3));
            // Curve c runs flat at c * 0.01 over the potentials -100, -50 and 0. The last one, c =
            // 2499, is therefore the highest at 24.99, which the check of the Y axis below depends
            // on.
            for (int k = 0; k < 3; ++k) curves.back()->AddPoint(k, -100.0 + 50.0 * k, c * 0.01);
            curves.back()->SetParam(slot::PointCount, 3);
            curves.back()->SetName("k" + std::to_string(c));
            list.push_back(curves.back().get());
        }
        QCOMPARE(AppendVoltCurves(path, list, AppendMode::Replace).code, append_code::Ok);
        for (const bool clickInBetween : {false, true}) {
            test::ScriptedOperator op;
            CQuorvelDoc doc(op);
            MesForm form(doc);
            form.resize(800, 600);
            form.show();
            form.LoadWithFit([&] { LoadAllFromFileAside(&form, doc, path); });
            QCOMPARE(doc.Store().Count(), kCurves);
            QCOMPARE(test::Rows(form.findChild<QListWidget*>()).size(), kCurves);
            // No events are handled between the load and these checks, so the rows are all there
            // while the last curve still waits for its plot. Anything that runs the event loop
            // before this point could let the slices finish.
            QVERIFY(form.PlottingInSlices());
            QVERIFY(!doc.Store().At(kCurves - 1)->HasPlot());
            if (clickInBetween) doc.Select(7);
            QTRY_VERIFY(!form.PlottingInSlices());
            for (int c = 0; c < kCurves; ++c) QVERIFY(doc.Store().At(c)->HasPlot());
            // A fit made before the last curve had its plot could stop short of 24.99.
            QVERIFY(form.Graph().AxisMax(graph::AxisY) >= (kCurves - 1) * 0.01);
            QVERIFY(form.Graph().AxisMin(graph::AxisX) <= -100.0);
            QVERIFY(form.Graph().AxisMax(graph::AxisX) >= 0.0);
            QCOMPARE(doc.Store().CurrentIndex(), clickInBetween ? 7 : kCurves - 1);
        }
    }
};

QTEST_MAIN(LoadAsideTest)
#include "test_load_aside.moc"
