// SPDX-License-Identifier: GPL-3.0-or-later
// The document, the analyzer link on a real socket and the simulated analyzer on its own
// thread: measurements run as in the desktop program, with the operator scripted.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "analyzer/protocol.h"
#include "document/cquorvel_doc.h"
#include "document/scripted_operator.h"
#include "files/curve_file_loader.h"
#include "files/volt_append.h"
#include "sim/sim_harness.h"
#include "sim/sim_server.h"
#include "transport/analyzer_settings.h"
#include "transport/qt_tcp_transport.h"

namespace quorvel {
namespace {

struct E2eOperator : test::ScriptedOperator {
    std::optional<MeasurementSave> ChooseMeasurementSave(const MeasurementSave&) override {
        ++forms;
        return save;
    }
    std::optional<MeasurementSave> save;
    int forms = 0;
};

// Acknowledges each refreshed point at once with MeasurementRepainted, so the document gets its
// repaint notice without a window. The count of points shows that drawing was requested during the
// run.
struct DrawingView : View {
    explicit DrawingView(CQuorvelDoc& d) : doc(d) {}
    void SetStatusText(const std::string& text) override { status.push_back(text); }
    void RefreshMeasurementPoint(int, int) override {
        ++points;
        doc.Measurement().MeasurementRepainted();
    }
    CQuorvelDoc& doc;
    std::vector<std::string> status;
    int points = 0;
};

// Runs the event loop until done() holds or timeoutMs pass; true when done() held.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
    // The socket and timers of this thread work only while an event loop runs, so waiting means
    // running a nested loop. The condition is tested every 5 ms and may be called many times, so
    // it should have no side effects.
    QEventLoop loop;
    QTimer poll;
    QTimer deadline;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done()) loop.quit();
    });
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(5);
    deadline.setSingleShot(true);
    deadline.start(timeoutMs);
    // A condition that already holds skips the loop. It is evaluated once more on return, so one
    // that comes true just as the deadline fires still counts as success.
    if (!done()) loop.exec();
    return done();
}

class E2eTest : public testing::Test {
  public:
    static void SetUpTestSuite() {
        // Qt allows one application object per process, so an existing one is reused. It keeps
        // referring to argc and argv for as long as it lives, which is why they are static and not
        // locals.
        if (QCoreApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "tests_e2e_measurement";
            static char* argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
    }

    E2eTest() : doc(op), view(doc) {
        // The process id and the test name keep tests running in parallel out of each other's
        // folder. remove_all clears what an earlier run with the same id may have left.
        dir = std::filesystem::temp_directory_path() /
              ("qv_e2e_" + std::to_string(::getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // The command-line children keep their journals and rescued files here.
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString((dir / "data").string()));
        doc.AddView(&view);
        transport.SetConnectTimeout(2000);
        doc.Measurement().SetAnalyzerTransport(&transport);
        // The path has no extension; the curves are later read back from pomiar.volt. "Cd" becomes
        // the base of the stored curve names.
        op.save = Operator::MeasurementSave{(dir / "pomiar").string(), "Cd", "e2e"};
    }
    ~E2eTest() override {
        // transport is declared after doc and so is destroyed before it. The document must let go
        // of the pointer while the transport still exists.
        doc.Measurement().SetAnalyzerTransport(nullptr);
        std::filesystem::remove_all(dir);
    }

    // Model uses the same quiet copy of the default cell. Only with identical cells can a run over
    // the socket be compared with the model point by point.
    static sim::SimServerOptions FastQuiet() {
        sim::SimServerOptions o;
        o.asFastAsPossible = true;
        o.cell = sim::QuietCopy(sim::DefaultCell());
        return o;
    }
    // Only hands the server's address to the document; whether the analyzer can be reached shows
    // in the result of StartMeasurement. A failing ASSERT here leaves this helper, not the calling
    // test.
    void Connect(sim::SimServerThread& server) {
        const quint16 port = server.Start();
        ASSERT_NE(port, 0);
        doc.Measurement().SetAnalyzerAddress("127.0.0.1", port);
    }
    // Starts, waits for the end and the save, and returns the stored curves.
    void MeasureAndSave() {
        // The answer is queued before the start because the question whether to save comes up
        // inside the event loop, when the run ends.
        op.answers.push_back(true);
        ASSERT_TRUE(doc.Measurement().StartMeasurement());
        // The end of measuring is not enough: the curves are pending until they are saved, and the
        // checks that follow read both the store and the file.
        ASSERT_TRUE(PumpUntil(
            [&] { return !doc.Measurement().IsMeasuring() && doc.Store().PendingCount() == 0; }));
        EXPECT_EQ(op.questions.back(), "Czy zapisać wynik pomiaru?");
    }
    // The same measurement straight through the simulator's state machine, without sockets.
    static std::vector<Curve> Model(const CurveParams& set, int fam) {
        // Serves as the expected result. It takes the same parameters and cell but no link, so a
        // difference from the store points to the transport or the document rather than to the
        // simulated chemistry.
        return sim::testing::Measure(set, fam, sim::QuietCopy(sim::DefaultCell())).curves;
    }
    // names must have an entry for each model curve, and each of those curves at least four
    // points, because point 3 is compared in the file. The file name is fixed to the one set in
    // the constructor, so tests that save elsewhere cannot use this.
    void ExpectStoreMatches(const std::vector<Curve>& model,
                            const std::vector<std::string>& names) {
        ASSERT_EQ(doc.Store().Count(), static_cast<int>(model.size()));
        for (size_t k = 0; k < model.size(); ++k) {
            SCOPED_TRACE(k);
            const Curve& c = *doc.Store().At(static_cast<int>(k));
            EXPECT_EQ(c.GetName(), names[k]);
            ASSERT_EQ(c.GetCount(), model[k].GetCount());
            // The count of points and the PointCount slot are kept separately, so they have to be
            // checked against each other.
            ASSERT_EQ(c.GetCount(), c.GetParam(slot::PointCount));
            for (int j = 0; j < c.GetCount(); ++j) {
                ASSERT_NEAR(c.GetCurrent(j), model[k].GetCurrent(j), 1e-9) << "point " << j;
                ASSERT_DOUBLE_EQ(c.GetPotential(j), model[k].GetPotential(j));
            }
        }
        // What was stored is what the file holds.
        CurveStore reread;
        // A fresh store is filled from disk, so nothing that lives only in the document's memory
        // can hide an error in the written file.
        ASSERT_EQ(
            LoadCurveFile((dir / "pomiar.volt").string(), 0, CurveFileKind::Volt, reread).status,
            LoadResult::Status::Done);
        ASSERT_EQ(reread.Count(), static_cast<int>(model.size()));
        for (size_t k = 0; k < model.size(); ++k) {
            EXPECT_EQ(reread.At(static_cast<int>(k))->GetName(), names[k]);
            EXPECT_NEAR(reread.At(static_cast<int>(k))->GetCurrent(3), model[k].GetCurrent(3),
                        1e-9);
        }
    }

    E2eOperator op;
    CQuorvelDoc doc;
    DrawingView view;
    QtTcpTransport transport;
    std::filesystem::path dir;
};

TEST_F(E2eTest, DifferentialPulseShowsBothPeaksOfTheDefaultCell) {
    sim::SimServerThread server(FastQuiet());
    Connect(server);
    CurveParams& p = doc.Measurement().MeasurementParams().pulse;
    p[slot::Technique] = technique::DifferentialPulse;
    p[slot::StartPotential] = -250;
    p[slot::EndPotential] = 250;
    p[slot::StepOrRate] = 5;
    p[slot::PulseAmplitude] = 50;
    // p refers to the document's live settings. The copy preserves the parameters as they were
    // before the run, so the model cannot be affected by what the measurement does to them.
    const CurveParams asSet = p;
    MeasureAndSave();
    std::vector<Curve> model = Model(asSet, family::Pulse);
    ExpectStoreMatches(model, {"Cd"});
    EXPECT_GT(view.points, 0);

    // Each couple gives a peak of the differential current near E° - dE/2.
    const Curve& c = *doc.Store().At(0);
    const sim::CellConfig cell = sim::DefaultCell();
    ASSERT_EQ(cell.couples.size(), 2u);
    for (const sim::RedoxCouple& couple : cell.couples) {
        SCOPED_TRACE(couple.name);
        // The pulse amplitude dE is 50 mV, so half of it, 25 mV, is taken off the standard
        // potential.
        const double expected = couple.standardPotential - 25.0;
        int best = -1;
        for (int j = 0; j < c.GetCount(); ++j) {
            // The search stays within 40 mV of the expected place, so the other couple's peak is
            // not picked by mistake unless it lies that close. Magnitudes are compared, which
            // makes the sign of the current irrelevant.
            if (std::fabs(c.GetPotential(j) - expected) > 40.0) continue;
            if (best < 0 || std::fabs(c.GetCurrent(j)) > std::fabs(c.GetCurrent(best))) best = j;
        }
        ASSERT_GE(best, 0);
        // 10 mV is two steps of the 5 mV staircase. The comparison with the first point then makes
        // sure that a real peak was found and not the largest value of a flat stretch.
        EXPECT_NEAR(c.GetPotential(best), expected, 10.0);
        EXPECT_GT(std::fabs(c.GetCurrent(best)), 5 * std::fabs(c.GetCurrent(0)));
    }
}

TEST_F(E2eTest, CyclicLinearSweepGivesForwardAndReturnCurves) {
    sim::SimServerThread server(FastQuiet());
    Connect(server);
    doc.Measurement().OpenLinearParams();
    CurveParams& p = doc.Measurement().MeasurementParams().linear;
    p[slot::SweepMode] = sweep::Cyclic;
    p[slot::StartPotential] = -250;
    p[slot::EndPotential] = 250;
    p[slot::StepOrRate] = 7;  // 100 mV/s
    const CurveParams asSet = p;
    MeasureAndSave();
    ExpectStoreMatches(Model(asSet, family::Linear), {"Cd", "rCd"});
    const Curve& fwd = *doc.Store().At(0);
    const Curve& ret = *doc.Store().At(1);
    // The sweep moves 0.5 mV per point, which at 100 mV/s takes 5 ms. The return curve therefore
    // starts 5 ms after the last forward point and 0.5 mV below the turning potential of 250 mV.
    EXPECT_DOUBLE_EQ(ret.GetTime(0), fwd.GetTime(fwd.GetCount() - 1) + 5.0);
    EXPECT_DOUBLE_EQ(ret.GetPotential(0), 250 - 0.5);
}

TEST_F(E2eTest, MultiElectrodeMeasurementGivesOneCurvePerChannel) {
    sim::SimServerThread server(FastQuiet());
    Connect(server);
    CurveParams& p = doc.Measurement().MeasurementParams().pulse;
    p[slot::Technique] = technique::DifferentialPulse;
    p[slot::Electrode] = electrode::MultiElectrode;
    p[slot::ChannelMask] = 0b10100001;  // channels 1, 3 and 8
    p[slot::CurrentRange] = 2;
    p[slot::StepOrRate] = 10;
    p[slot::PulseAmplitude] = 50;
    doc.Measurement().MeasurementParams().channelNames[2] = "Au";
    const CurveParams asSet = p;
    MeasureAndSave();
    ExpectStoreMatches(Model(asSet, family::Pulse), {"1:Cd", "Au:Cd", "8:Cd"});
}

TEST_F(E2eTest, EveryTechniqueRunsToStoredCurves) {
    struct Case {
        const char* name;
        int family;
        std::function<void(CurveParams&)> edit;
        std::vector<std::string> names;  // the file's writer makes repeated names unique
    };
    const Case cases[] = {
        {"staircase", family::Pulse, [](CurveParams&) {}, {"Cd"}},
        {"normal pulse, polarographic on a dropping electrode",
         family::Pulse,
         [](CurveParams& p) {
             p[slot::Technique] = technique::NormalPulse;
             p[slot::MeasurementMode] = mode::Polarographic;
             p[slot::Electrode] = electrode::Dme;
             p[slot::PulseAmplitude] = -300;
         },
         {"Cd"}},
        {"differential pulse, double sampling, cyclic",
         family::Pulse,
         [](CurveParams& p) {
             p[slot::Technique] = technique::DifferentialPulse;
             p[slot::Sampling] = sampling::Double;
             p[slot::SweepMode] = sweep::Cyclic;
             p[slot::PulseAmplitude] = 50;
         },
         {"Cd", "rCd"}},
        {"differential pulse with raw data and averaging",
         family::Pulse,
         [](CurveParams& p) {
             p[slot::Technique] = technique::DifferentialPulse;
             p[slot::PulseAmplitude] = 50;
             p[slot::RawDataFlag] = 1;
             p[slot::Averaging] = 2;
         },
         {"Cd"}},
        {"square wave",
         family::Pulse,
         [](CurveParams& p) {
             p[slot::Technique] = technique::SquareWave;
             p[slot::PulseAmplitude] = 25;
             p[slot::PulseTime] = 5;
         },
         {"Cd"}},
        {"staircase in time at constant potential",
         family::Pulse,
         [](CurveParams& p) {
             // With equal start and end potentials there is no span to derive the number of points
             // from, so the case sets it directly.
             p[slot::EndPotential] = p[slot::StartPotential];
             p[slot::PointCount] = 30;
         },
         {"Cd"}},
        {"linear single", family::Linear, [](CurveParams& p) { p[slot::StepOrRate] = 8; }, {"Cd"}},
        {"linear multicyclic with the start potential",
         family::Linear,
         [](CurveParams& p) {
             p[slot::StepOrRate] = 10;
             p[slot::SweepMode] = sweep::Multicyclic;
             // In the multicyclic sweep this gives the number of cycles: three, each with a
             // forward and a return curve, hence the six names below.
             p[slot::Averaging] = 3;
             p[slot::StartPotentialOption] = 1;
             p[slot::PulseAmplitude] = 0;
             p[slot::DelayTime] = 1;
         },
         {"Cd", "rCd", "Cd00", "rCd00", "Cd01", "rCd01"}},
    };
    sim::SimServerThread server(FastQuiet());
    Connect(server);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The comparison counts curves from index 0 in both the store and the file. Leftovers of
        // the previous case would spoil the counts, and repeated names would get a suffix.
        doc.Store().RemoveAll();
        std::filesystem::remove(dir / "pomiar.volt");
        MeasurementSettings& s = doc.Measurement().MeasurementParams();
        // Each edit lists only what differs from the defaults, so the settings of the case before
        // must not carry over.
        s.ResetForNewDocument();
        if (c.family == family::Linear) {
            doc.Measurement().OpenLinearParams();
        } else {
            doc.Measurement().OpenPulseParams();
            // A pulse step of 10 is set before the edit, so a case may still override it. The
            // linear cases choose their own value, since the same slot selects the sweep rate
            // there.
            s.pulse[slot::StepOrRate] = 10;
        }
        // Must be a reference: the edit has to reach the settings that StartMeasurement uses.
        CurveParams& set = c.family == family::Linear ? s.linear : s.pulse;
        c.edit(set);
        const CurveParams asSet = set;
        MeasureAndSave();
        const std::vector<Curve> model = Model(asSet, c.family);
        ExpectStoreMatches(model, c.names);
        if (asSet[slot::RawDataFlag] != 0) {
            // Every millisecond of both repetitions of every point, waiting time included.
            const Curve& curve = *doc.Store().At(0);
            // One sample is kept per millisecond: two repetitions of 40 ms make 80 samples for
            // each point, and 20 ms of each repetition are the waiting time.
            EXPECT_EQ(curve.GetRawCount(), curve.GetCount() * 2 * 40);
            EXPECT_EQ(curve.GetParam(slot::WaitTime), 20);
        }
    }
}

TEST_F(E2eTest, UnreachableAnalyzerFailsOnceAndLeavesNothingRunning) {
    quint16 port = 0;
    {
        // Listening for a moment makes the system hand out a free port. The probe closes at the
        // end of the block, so a connection to that port then finds nobody listening.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    doc.Measurement().SetAnalyzerAddress("127.0.0.1", port);
    EXPECT_FALSE(doc.Measurement().StartMeasurement());
    EXPECT_EQ(op.messages, std::vector<std::string>{"Analizator odłączony"});
    EXPECT_FALSE(doc.Measurement().IsMeasuring());
    // A failed start must not leave reserved curves behind, or the store would keep waiting for a
    // save that never comes.
    EXPECT_EQ(doc.Store().PendingCount(), 0);
    EXPECT_FALSE(doc.Measurement().Measurement().link->IsConnected());
}

TEST_F(E2eTest, AnalyzerClosingMidRunLeavesTheProgramResponsive) {
    sim::SimServerOptions o = FastQuiet();
    // The simulator drops the connection after 30 frames, in the middle of the run.
    o.closeAfterFrames = 30;
    sim::SimServerThread server(o);
    Connect(server);
    const std::string out = (dir / "zamkniety.volt").string();
    op.answers.push_back(true);
    op.save = Operator::MeasurementSave{out, "part", ""};
    ASSERT_TRUE(doc.Measurement().StartMeasurement());
    // The closed connection ends the run at once with what was measured.
    ASSERT_TRUE(PumpUntil([&] { return !doc.Measurement().IsMeasuring(); }));
    EXPECT_FALSE(doc.Measurement().Measurement().link->IsConnected());
    EXPECT_EQ(view.status.back(), "Analizator odłączony");
    EXPECT_EQ(op.messages, std::vector<std::string>{"Analizator odłączony"});
    EXPECT_FALSE(doc.Measurement().LastMeasurementComplete());
    ASSERT_EQ(doc.Store().Count(), 1);
    const int measured = doc.Store().At(0)->GetCount();
    EXPECT_GT(measured, 0);
    // The slot was set for the full run; after the break it has to be reduced to the points that
    // really arrived, so that it matches the curve.
    EXPECT_EQ(doc.Store().At(0)->GetParam(slot::PointCount), measured);
    EXPECT_TRUE(VerifyVoltFile(out));
    op.messages.clear();
    // The second run only has to show that a new connection works. Without a prepared result the
    // save form yields nothing.
    op.save.reset();

    // The next Start connects again and the analyzer answers.
    ASSERT_TRUE(doc.Measurement().StartMeasurement());
    // The server's own count is watched, which proves that the parameters of the second run
    // arrived. The option applies to the new connection too, so this run also breaks off and posts
    // the message again.
    ASSERT_TRUE(PumpUntil([&] { return server.MeasurementsStarted() == 2; }));
    EXPECT_EQ(server.Connections(), 2);
    ASSERT_TRUE(PumpUntil([&] { return !doc.Measurement().IsMeasuring(); }));
    EXPECT_EQ(op.messages, std::vector<std::string>{"Analizator odłączony"});
}

#ifdef QUORVEL_CLI_PATH
TEST_F(E2eTest, HeadlessMeasureCommandSavesTheCurves) {
    sim::SimServerThread server(FastQuiet());
    const quint16 port = server.Start();
    ASSERT_NE(port, 0);
    const std::string out = (dir / "cli.volt").string();
    QProcess cli;
    // --set accepts a slot by name or by number. The checks below show the mapping: Technique=3
    // reads back as square wave and 12=40 as a pulse amplitude of 40.
    cli.start(QUORVEL_CLI_PATH,
              {"measure", "--analyzer", QString("127.0.0.1:%1").arg(port), "--pulse", "--set",
               "Technique=3", "--set", "StepOrRate=10", "--set", "12=40", "--out",
               QString::fromStdString(out), "--name", "SQW", "--comment", "z CLI"});
    // Blocking here is fine although this thread's event loop stands still, because the simulated
    // analyzer runs on a thread of its own.
    ASSERT_TRUE(cli.waitForFinished(30000));
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    ASSERT_EQ(cli.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(err.contains("punkt")) << err.toStdString();
    CurveStore reread;
    ASSERT_EQ(LoadCurveFile(out, 0, CurveFileKind::Volt, reread).status, LoadResult::Status::Done);
    ASSERT_EQ(reread.Count(), 1);
    const Curve& c = *reread.At(0);
    EXPECT_EQ(c.GetName(), "SQW");
    EXPECT_EQ(c.GetComment(), "z CLI");
    EXPECT_EQ(c.GetParam(slot::Technique), technique::SquareWave);
    EXPECT_EQ(c.GetParam(slot::PulseAmplitude), 40);
    EXPECT_EQ(c.GetCount(), 20);
}

TEST_F(E2eTest, HeadlessMeasureFailsOnARangeTheElectrodeLacksOrAnUnwritableFile) {
    sim::SimServerThread server(FastQuiet());
    const quint16 port = server.Start();
    ASSERT_NE(port, 0);
    // sets holds the assignments passed with --set; ranges is a part of the error text that must
    // list the ranges the chosen electrode does have.
    struct Case {
        std::vector<QString> sets;
        const char* ranges;
    };
    // The default range 4 (10 µA) is beyond the four ranges of the microelectrodes.
    const Case cases[] = {
        {{"Electrode=3"}, "its ranges are: 0 (5 µA), 1 (500 nA), 2 (50 nA), 3 (5 nA)"},
        {{"Electrode=5", "CurrentRange=6"}, "0 (5 µA), 1 (500 nA), 2 (50 nA), 3 (5 nA)"},
        {{"Electrode=1", "CurrentRange=7"}, "0 (100 mA), 1 (10 mA)"},
    };
    const std::string out = (dir / "zera.volt").string();
    for (const Case& c : cases) {
        QStringList args = {"measure", "--analyzer", QString("127.0.0.1:%1").arg(port),
                            "--pulse", "--out",      QString::fromStdString(out)};
        for (const QString& set : c.sets) args << "--set" << set;
        SCOPED_TRACE(args.join(' ').toStdString());
        QProcess cli;
        cli.start(QUORVEL_CLI_PATH, args);
        ASSERT_TRUE(cli.waitForFinished(30000));
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        EXPECT_NE(cli.exitCode(), 0);
        // The text contains the micro sign, so the expected bytes are decoded as UTF-8 before the
        // comparison.
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.ranges))) << err.toStdString();
    }
    // The command must refuse before anything is sent: no file appears and the server never sees a
    // measurement start.
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(server.MeasurementsStarted(), 0);
}

// The file named in "they were saved to FILE." of the command's message; empty without one.
std::string RescuedFile(const QString& err) {
    const QString mark = "they were saved to ";
    const qsizetype at = err.indexOf(mark);
    if (at < 0) return {};
    // The path itself contains dots, so the end is recognised by a full stop followed by a line
    // break, which .volt does not match.
    const qsizetype end = err.indexOf(".\n", at + mark.size() + 5);
    return err.mid(at + mark.size(), end - at - mark.size()).toStdString();
}

TEST_F(E2eTest, HeadlessMeasureRescuesTheCurvesWhenTheOutFileCannotBeWritten) {
    sim::SimServerThread server(FastQuiet());
    const quint16 port = server.Start();
    ASSERT_NE(port, 0);
    // The child inherits XDG_DATA_HOME from the fixture, so its data folder lies inside the test's
    // own directory.
    const std::filesystem::path data = dir / "data" / "Quorvel" / "Quorvel";
    std::filesystem::create_directories(dir / "ro");
    {
        std::FILE* f = std::fopen((dir / "plik").c_str(), "w");
        std::fputs("x", f);
        std::fclose(f);
        f = std::fopen((dir / "uszkodzony.volt").c_str(), "w");
        std::fputs("ab", f);
        std::fclose(f);
    }
    struct Case {
        const char* name;
        std::filesystem::path out;
        std::filesystem::path rescueFolder;
    };
    // The rescued file goes next to the target when that folder can be written, as with a name
    // that is too long or a damaged target. When the folder is missing, is no folder or is
    // read-only, it goes to the data folder.
    std::vector<Case> cases = {
        {"missing folder", dir / "brak" / "x.volt", data},
        {"under a regular file", dir / "plik" / "x.volt", data},
        {"name too long", dir / (std::string(300, 'n') + ".volt"), dir},
        {"damaged target", dir / "uszkodzony.volt", dir},
    };
    // Permission bits do not stop root, for whom writing would succeed, so the read-only case is
    // left out then.
    if (::geteuid() != 0) {
        std::filesystem::permissions(
            dir / "ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        cases.push_back({"read-only folder", dir / "ro" / "x.volt", data});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess cli;
        cli.start(QUORVEL_CLI_PATH,
                  {"measure", "--analyzer", QString("127.0.0.1:%1").arg(port), "--pulse", "--set",
                   "StepOrRate=10", "--out", QString::fromStdString(c.out.string())});
        ASSERT_TRUE(cli.waitForFinished(30000));
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        // The exit code is 1 even though the curves were rescued, because they are not where the
        // caller asked for them. Code 3 in the later tests stands for an incomplete measurement
        // saved to the requested file.
        EXPECT_EQ(cli.exitCode(), 1) << err.toStdString();
        const std::string rescued = RescuedFile(err);
        ASSERT_FALSE(rescued.empty()) << err.toStdString();
        EXPECT_EQ(std::filesystem::path(rescued).parent_path(), c.rescueFolder);
        CurveStore reread;
        ASSERT_EQ(LoadCurveFile(rescued, 0, CurveFileKind::Volt, reread).status,
                  LoadResult::Status::Done);
        ASSERT_EQ(reread.Count(), 1);
        EXPECT_EQ(reread.At(0)->GetCount(), 20);
    }
    // Gives the folder its owner rights back before the fixture removes the whole tree.
    std::filesystem::permissions(dir / "ro", std::filesystem::perms::owner_all);
    // Every measurement ended with its curves saved: no journal is left.
    for (const auto& entry : std::filesystem::directory_iterator(data))
        EXPECT_NE(entry.path().extension(), ".qvj") << entry.path();
}

TEST_F(E2eTest, HeadlessMeasureSavesWhatAClosingAnalyzerMeasured) {
    sim::SimServerOptions o = FastQuiet();
    o.closeAfterFrames = 30;
    sim::SimServerThread server(o);
    const quint16 port = server.Start();
    ASSERT_NE(port, 0);
    const std::string out = (dir / "czesc.volt").string();
    QProcess cli;
    cli.start(QUORVEL_CLI_PATH, {"measure", "--analyzer", QString("127.0.0.1:%1").arg(port),
                                 "--pulse", "--out", QString::fromStdString(out)});
    ASSERT_TRUE(cli.waitForFinished(30000));
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    // The broken run has its own exit code, so a script can tell a partial result from a failure
    // that left no file.
    EXPECT_EQ(cli.exitCode(), 3) << err.toStdString();
    CurveStore reread;
    ASSERT_EQ(LoadCurveFile(out, 0, CurveFileKind::Volt, reread).status, LoadResult::Status::Done);
    ASSERT_EQ(reread.Count(), 1);
    // How many points get through before the connection closes is not fixed, so the expected
    // message is built from the number found in the file.
    const int measured = reread.At(0)->GetCount();
    EXPECT_GT(measured, 0);
    EXPECT_EQ(reread.At(0)->GetParam(slot::PointCount), measured);
    EXPECT_TRUE(
        err.contains(QString("The measurement is incomplete: %1 point(s) of 1 curve(s) saved to ")
                         .arg(measured)))
        << err.toStdString();
}

TEST_F(E2eTest, HeadlessMeasureGivesUpOnASilentAnalyzer) {
    // Accepts the connection and the parameters, and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const std::string out = (dir / "cisza.volt").string();
    // DelayTime=0 keeps a delay before the first point out of the time bound worked out below.
    const QStringList common = {"measure",
                                "--analyzer",
                                QString("127.0.0.1:%1").arg(silent.serverPort()),
                                "--pulse",
                                "--set",
                                "DelayTime=0",
                                "--set",
                                "StepOrRate=10",
                                "--out",
                                QString::fromStdString(out)};
    struct Case {
        QStringList extra;
        const char* message;
    };
    // 20 points of 80 ms: the default bound is that, half of it again and 10 s.
    const Case cases[] = {{{"--timeout", "1"}, "within 1 s"}, {{}, "within 12 s"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        QProcess cli;
        cli.start(QUORVEL_CLI_PATH, common + c.extra);
        // The limit must exceed the 12 s of the second case with room for a slow start. The system
        // completes the connection for the listening socket, so the silent server needs no event
        // loop.
        ASSERT_TRUE(cli.waitForFinished(40000));
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        EXPECT_NE(cli.exitCode(), 0);
        EXPECT_TRUE(err.contains(c.message)) << err.toStdString();
    }
    // Not a single point arrived, so there is nothing to save and no file may be created.
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(E2eTest, HeadlessMeasureSavesWhatWasMeasuredBeforeTheAnalyzerFellSilent) {
    // Answers with five points and then nothing.
    QTcpServer analyzer;
    ASSERT_TRUE(analyzer.listen(QHostAddress::LocalHost));
    std::vector<QTcpSocket*> peers;
    // The frames go out as soon as the client connects, without reading its parameters. The
    // sockets stay open as children of the server, so the command meets silence and not a closed
    // connection.
    QObject::connect(&analyzer, &QTcpServer::newConnection, [&] {
        QTcpSocket* peer = analyzer.nextPendingConnection();
        peers.push_back(peer);
        auto send = [peer](const protocol::FrameBytes& f) {
            peer->write(reinterpret_cast<const char*>(f.data()), static_cast<qint64>(f.size()));
        };
        // The zero level goes first, followed by points 0 to 4 with 20 equal samples each.
        send(protocol::EncodeZeroLevel(0));
        for (int p = 0; p < 5; ++p)
            send(protocol::EncodePulseSamples(false, p, 0, std::vector<int16_t>(20, 300)));
        peer->flush();
    });
    const std::string out = (dir / "milczy.volt").string();
    QProcess cli;
    cli.start(
        QUORVEL_CLI_PATH,
        {"measure", "--analyzer", QString("127.0.0.1:%1").arg(analyzer.serverPort()), "--pulse",
         "--set", "StepOrRate=10", "--timeout", "1", "--out", QString::fromStdString(out)});
    // This analyzer lives on the test's own thread, so its connection handler runs only while
    // events are processed. waitForFinished would block it, and no frame would ever be sent.
    ASSERT_TRUE(PumpUntil([&] { return cli.state() == QProcess::NotRunning; }, 30000));
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    // A timeout with some points measured ends like a closed connection: partial file and code 3,
    // where the run without any points leaves no file.
    EXPECT_EQ(cli.exitCode(), 3) << err.toStdString();
    EXPECT_TRUE(err.contains("within 1 s")) << err.toStdString();
    CurveStore reread;
    ASSERT_EQ(LoadCurveFile(out, 0, CurveFileKind::Volt, reread).status, LoadResult::Status::Done);
    ASSERT_EQ(reread.Count(), 1);
    const int measured = reread.At(0)->GetCount();
    EXPECT_GE(measured, 4);  // the fifth point may wait for a frame that never comes
    EXPECT_LE(measured, 5);
    EXPECT_TRUE(err.contains(QString("incomplete: %1 point(s)").arg(measured)))
        << err.toStdString();
}
#endif

TEST(AnalyzerAddress, ParsesTheCommandLineFormAndKeepsTheSetting) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        int port;
    };
    // Without a colon the port defaults to 7001. A colon requires a host before it and a port from
    // 1 to 65535 made of digits after it, and a second colon is refused.
    const Case cases[] = {
        {"127.0.0.1", true, "127.0.0.1", 7001},
        {"lab-analyzer:7100", true, "lab-analyzer", 7100},
        {"10.0.0.2:65535", true, "10.0.0.2", 65535},
        {"", false, "", 0},
        {":7001", false, "", 0},
        {"host:", false, "", 0},
        {"host:0", false, "", 0},
        {"host:70000", false, "", 0},
        {"host:7x", false, "", 0},
        {"a:b:1", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = ParseAnalyzerAddress(c.text);
        ASSERT_EQ(parsed.has_value(), c.ok);
        // A refused text yields no value, so the host and port must not be read.
        if (!c.ok) continue;
        EXPECT_EQ(parsed->host, c.host);
        EXPECT_EQ(parsed->port, c.port);
    }

    QStandardPaths::setTestModeEnabled(true);
    // Cleared first so that the defaults are what LoadAnalyzerAddress returns, and again at the
    // end so that the saved address does not reach a later run.
    QSettings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel")).clear();
    const AnalyzerAddress defaults = LoadAnalyzerAddress();
    EXPECT_EQ(defaults.host, "127.0.0.1");
    EXPECT_EQ(defaults.port, 7001);
    SaveAnalyzerAddress({"192.168.1.20", 7002});
    const AnalyzerAddress saved = LoadAnalyzerAddress();
    EXPECT_EQ(saved.host, "192.168.1.20");
    EXPECT_EQ(saved.port, 7002);
    QSettings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel")).clear();
}

}  // namespace
}  // namespace quorvel
