// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "analyzer/fake_transport.h"
#include "document/cquorvel_doc.h"
#include "document/doc_series.h"
#include "document/scripted_operator.h"
#include "files/curve_file_loader.h"

namespace quorvel {
namespace {

using protocol::EncodePulseSamples;

// Runs whole measurements through CQuorvelDoc with a fake analyzer, a scripted operator and a
// recording view. Start sends the command and creates pending curves, delivered frames fill them,
// and the end frame, a failure or a timeout closes the run. If points were measured, the operator
// is then asked whether to keep them, and a yes opens the save form and moves the curves into the
// store. These questions are asked inside the call that closes the run, so answers and forms must
// be queued before it. Tests that write files read them back from a folder of their own.
struct MeasuringOperator : test::ScriptedOperator {
    std::optional<MeasurementSave> ChooseMeasurementSave(const MeasurementSave& proposed) override {
        proposals.push_back(proposed);
        // An empty queue acts like a form that returned nothing, so a test that queues no form
        // still gets through the question.
        if (saves.empty()) return std::nullopt;
        auto next = saves.front();
        saves.pop_front();
        return next;
    }
    bool AskYesNo(const std::string& text, const std::string& caption = "") override {
        // Runs before the answer is given, so the hook sees the document and view as they are
        // while the operator is being asked.
        if (onQuestion) onQuestion();
        return ScriptedOperator::AskYesNo(text, caption);
    }
    // One entry is used for each opening of the form. A nullopt entry is a form that returns
    // nothing; a MeasurementSave whose last field is false is a cancelled form that still hands
    // back the typed text.
    std::deque<std::optional<MeasurementSave>> saves;
    std::vector<MeasurementSave> proposals;
    std::function<void()> onQuestion;
};

// Keeps the document's calls in order for later checks. Requested point refreshes are only
// counted, while direct draws are stored as curve and point, so a test can tell the two ways of
// drawing apart.
struct WatchingView : View {
    void SetStatusText(const std::string& text) override { status.push_back(text); }
    void MeasurementModeChanged(bool measuring) override { modes.push_back(measuring); }
    void AddMeasurementPlot(int index, Curve&) override { plots.push_back(index); }
    void RefreshMeasurementPoint(int, int) override { ++pointRefreshes; }
    void DrawMeasurementNow(int curve, int point) override { drawn.emplace_back(curve, point); }
    void LockControls(bool locked) override { this->locked = locked; }
    std::vector<std::pair<int, int>> drawn;
    bool locked = false;
    std::vector<std::string> status;
    std::vector<bool> modes;
    std::vector<int> plots;
    int pointRefreshes = 0;
};

// Gives each test a fresh document joined to the fake transport, the scripted operator and the
// recording view, plus an empty folder for its files.
class DocMeasurementTest : public testing::Test {
  public:
    DocMeasurementTest() : doc(op) {
        doc.AddView(&view);
        doc.Measurement().SetAnalyzerTransport(&transport);
        // The process id and test name keep tests running in parallel out of each other's folders;
        // anything left there under the same name is removed first.
        dir = std::filesystem::temp_directory_path() /
              ("qv_doc_meas_" + std::to_string(::getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~DocMeasurementTest() override {
        doc.Measurement().SetAnalyzerTransport(nullptr);
        std::filesystem::remove_all(dir);
    }
    // Returns a reference to the document's own set, so a change made here takes effect at the
    // next StartMeasurement.
    CurveParams& Pulse() { return doc.Measurement().MeasurementParams().pulse; }
    // Every point of every curve with the same samples, then the end frame.
    void FeedWholePulseMeasurement(int16_t sample) {
        // The counts come from the current run, so StartMeasurement must have succeeded before
        // this is called.
        MeasurementRun& run = doc.Measurement().Measurement().run;
        const int points = run.CurveAt(0)->GetParam(slot::PointCount);
        const int samples = run.CurveAt(0)->GetParam(slot::PulseTime);
        transport.Deliver(protocol::EncodeZeroLevel(0));
        for (int k = 0; k < run.CurveCount(); ++k) {
            for (int p = 0; p < points; ++p) {
                transport.Deliver(
                    EncodePulseSamples(false, p, k, std::vector<int16_t>(samples, sample)));
                // Reports the repaint after each point; without it the view gets no further
                // refresh requests.
                doc.Measurement().MeasurementRepainted();
            }
        }
        // Carries no samples; its point index is one past the last. The save question is asked
        // during this delivery, so the operator's answers must already be queued.
        transport.Deliver(EncodePulseSamples(true, points, run.CurveCount() - 1, {}));
    }

    MeasuringOperator op;
    WatchingView view;
    test::FakeTransport transport;
    // Declared after op, view and transport, so it is built after them and destroyed before them;
    // it is given all three.
    CQuorvelDoc doc;
    std::filesystem::path dir;
};

TEST_F(DocMeasurementTest, PulseMeasurementIsSentMeasuredAndSaved) {
    Pulse()[slot::StepOrRate] = 10;  // 20 points
    ASSERT_TRUE(doc.Measurement().StartMeasurement());
    EXPECT_TRUE(doc.Measurement().IsMeasuring());
    EXPECT_EQ(transport.connects, 1);
    const auto commands = transport.Commands();
    ASSERT_EQ(commands.size(), 1u);
    const auto sent = protocol::ReadPulseCommand(commands[0]);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->params[slot::PointCount], 20);
    EXPECT_EQ(sent->phases[2], 5);
    EXPECT_EQ(sent->firstDelay, 500);
    EXPECT_EQ(view.modes, std::vector<bool>{true});

    // Has no extension on purpose: the curve is read back below from the same path with ".volt"
    // added.
    const std::string path = (dir / "wynik").string();
    op.answers.push_back(true);
    op.saves.push_back(Operator::MeasurementSave{path, "Pb", "próba"});
    FeedWholePulseMeasurement(100);

    EXPECT_FALSE(doc.Measurement().IsMeasuring());
    EXPECT_EQ(op.questions, std::vector<std::string>{"Czy zapisać wynik pomiaru?"});
    EXPECT_EQ(view.plots, std::vector<int>{0});
    EXPECT_EQ(view.modes, (std::vector<bool>{true, false}));
    ASSERT_EQ(doc.Store().Count(), 1);
    // Saving turns the pending curve into an ordinary one: the store counts 1, none is pending,
    // and the new curve is the active one.
    EXPECT_EQ(doc.Store().PendingCount(), 0);
    EXPECT_EQ(doc.Store().CurrentIndex(), 0);
    const Curve& curve = *doc.Store().At(0);
    EXPECT_EQ(curve.GetName(), "Pb");
    EXPECT_EQ(curve.GetComment(), "próba");
    ASSERT_EQ(curve.GetCount(), 20);
    // With a zero level of 0, samples of 100 give -6000 * 156.25 / 9830400, about -0.0954, so a
    // positive sample yields a negative current.
    EXPECT_NEAR(curve.GetCurrent(19), -6000 * 156.25 / 9830400.0, 1e-12);
    EXPECT_GT(curve.GetParam(slot::Year), 2000);

    CurveStore reread;
    const LoadResult loaded = LoadCurveFile(path + ".volt", 0, CurveFileKind::Volt, reread);
    ASSERT_EQ(loaded.status, LoadResult::Status::Done);
    ASSERT_EQ(reread.Count(), 1);
    EXPECT_EQ(reread.At(0)->GetName(), "Pb");
    EXPECT_NEAR(reread.At(0)->GetCurrent(7), curve.GetCurrent(7), 1e-12);

    // The next measurement proposes what was entered.
    ASSERT_TRUE(doc.Measurement().StartMeasurement());
    op.answers.push_back(false);
    FeedWholePulseMeasurement(50);
    // Still 1, from the first measurement: answering no drops the new curve without opening the
    // form, and the store keeps its single curve.
    EXPECT_EQ(op.proposals.size(), 1u);
    EXPECT_EQ(doc.Store().Count(), 1);
    EXPECT_EQ(doc.Store().PendingCount(), 0);
    // The second Start reused the open connection.
    EXPECT_EQ(transport.connects, 1);
}

TEST_F(DocMeasurementTest, StartRefusals) {
    struct Case {
        const char* name;
        void (*setup)(DocMeasurementTest&);
        // The exact messages expected, in order. A failed send gives two: the transmission error
        // with its number joined straight on, then the notice that the analyzer is disconnected.
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"analyzer unreachable",
         [](DocMeasurementTest& t) { t.transport.connectError = 10061; },
         {"Analizator odłączony"}},
        {"pulse step 0",
         [](DocMeasurementTest& t) { t.Pulse()[slot::StepOrRate] = 0; },
         {"Błąd w parametrach pomiaru"}},
        {"linear Ep = Ek",
         [](DocMeasurementTest& t) {
             t.doc.Measurement().OpenLinearParams();
             t.doc.Measurement().MeasurementParams().linear[slot::EndPotential] = -100;
         },
         {"Błąd w parametrach pomiaru"}},
        {"multi-electrode without channels",
         [](DocMeasurementTest& t) { t.Pulse()[slot::Electrode] = electrode::MultiElectrode; },
         {"Błąd w parametrach pomiaru"}},
        {"send fails",
         [](DocMeasurementTest& t) { t.transport.sendError = 10054; },
         {"Błąd transmisji10054", "Analizator odłączony"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        op.messages.clear();
        transport = test::FakeTransport();
        doc.Measurement().SetAnalyzerTransport(&transport);
        // Undoes the parameter changes of the previous case, such as the pulse step of 0, so each
        // refusal has a single cause.
        doc.Measurement().Measurement().settings.ResetForNewDocument();
        // Set for every case, because raw-data mode sends different times from the typed ones; a
        // refused Start must leave the typed 20 and 20 in place.
        Pulse()[slot::RawDataFlag] = 1;
        c.setup(*this);
        EXPECT_FALSE(doc.Measurement().StartMeasurement());
        EXPECT_EQ(op.messages, c.messages);
        EXPECT_FALSE(doc.Measurement().IsMeasuring());
        // A refused Start leaves no pending curves behind, including when it fails as late as the
        // send.
        EXPECT_EQ(doc.Store().PendingCount(), 0);
        // The raw-data timing never stays in the set.
        EXPECT_EQ(Pulse()[slot::PulseTime], 20);
        EXPECT_EQ(Pulse()[slot::WaitTime], 20);
    }
}

TEST_F(DocMeasurementTest, RawDataSendsOneWindowButKeepsTheTypedTimes) {
    Pulse()[slot::RawDataFlag] = 1;
    Pulse()[slot::StepOrRate] = 40;
    ASSERT_TRUE(doc.Measurement().StartMeasurement());
    const auto sent = protocol::ReadPulseCommand(transport.Commands().at(0));
    ASSERT_TRUE(sent);
    // The typed pulse and wait times, 20 and 20, are sent as one window of 40 with no wait. Only
    // the command is changed: the set still holds a pulse time of 20 and the curve a wait time of
    // 20.
    EXPECT_EQ(sent->params[slot::PulseTime], 40);
    EXPECT_EQ(sent->params[slot::WaitTime], 0);
    EXPECT_EQ(Pulse()[slot::PulseTime], 20);
    EXPECT_EQ(doc.Measurement().Measurement().run.CurveAt(0)->GetParam(slot::WaitTime), 20);
}

TEST_F(DocMeasurementTest, PotentialProgramFollowsCommand10InChunks) {
    std::vector<int16_t>& program = doc.Measurement().Measurement().program;
    // The values run from -500 in steps of 2 up to -500 + 2 * 249 = -2.
    for (int i = 0; i < 250; ++i) program.push_back(static_cast<int16_t>(-500 + 2 * i));
    Pulse()[slot::ProgramFlag] = 1;
    // The staircase technique chosen here is expected to go out as differential pulse once a
    // program is used.
    Pulse()[slot::Technique] = technique::Staircase;
    Pulse()[slot::PulseAmplitude] = 30;
    ASSERT_TRUE(doc.Measurement().StartMeasurement());
    // The chunks wait on the scheduler, 1 ms apart, instead of sleeping in the command.
    ASSERT_EQ(transport.Commands().size(), 1u);
    ManualScheduler& scheduler = doc.Series().Idle();
    scheduler.AdvanceBy(2);
    // The pulse command plus the chunks due at 1 and 2 ms; the third follows at 3 ms, which is
    // where the scheduler's clock stops.
    EXPECT_EQ(transport.Commands().size(), 3u);
    scheduler.RunUntilIdle();
    EXPECT_EQ(scheduler.Now(), 3);
    const auto commands = transport.Commands();
    ASSERT_EQ(commands.size(), 4u);
    const auto pulse = protocol::ReadPulseCommand(commands[0]);
    ASSERT_TRUE(pulse);
    EXPECT_EQ(pulse->params[slot::Technique], technique::DifferentialPulse);
    EXPECT_EQ(pulse->params[slot::PointCount], 250);
    EXPECT_EQ(pulse->e1, -500);
    EXPECT_EQ(pulse->e2, -498);
    // The second program value less the amplitude: -498 - 30 = -528.
    EXPECT_EQ(pulse->e3, -528);
    // The first two of the 250 values already travel in the pulse command as e1 and e2, which
    // leaves 248 to split as 100, 100 and 48. Only the final chunk carries the last flag.
    const std::vector<std::pair<size_t, bool>> chunks = {{100, false}, {100, false}, {48, true}};
    for (size_t i = 0; i < chunks.size(); ++i) {
        const auto chunk = protocol::ReadProgramChunk(commands[i + 1]);
        ASSERT_TRUE(chunk) << i;
        EXPECT_EQ(chunk->values.size(), chunks[i].first);
        EXPECT_EQ(chunk->last, chunks[i].second);
    }
    EXPECT_EQ(protocol::ReadProgramChunk(commands[3])->values.back(), -500 + 2 * 249);
    const Curve& curve = *doc.Measurement().Measurement().run.CurveAt(0);
    // The curve takes its potentials from the program, from the first value to the last.
    EXPECT_DOUBLE_EQ(curve.GetPotential(0), -500.0);
    EXPECT_DOUBLE_EQ(curve.GetPotential(249), -2.0);
}

TEST_F(DocMeasurementTest, StopSendsCommand13AndTheEndFrameFinishes) {
    // Without a run, Stop only shows a message.
    doc.Measurement().StopMeasurement();
    EXPECT_EQ(op.messages, std::vector<std::string>{"Pomiar nie został zainicjowany"});
    ASSERT_TRUE(doc.Measurement().StartMeasurement());
    // A second Start during a run is refused and leaves that run untouched, so the Stop below
    // still has something to stop.
    EXPECT_FALSE(doc.Measurement().StartMeasurement());
    EXPECT_EQ(op.messages.back(), "Operacja niedozwolona");
    doc.Measurement().StopMeasurement();
    EXPECT_FALSE(doc.Measurement().IsMeasuring());
    const auto commands = transport.Commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[1][0], protocol::command::Stop);
    // Stop ends the measuring state at once, but the curve stays pending until the analyzer's end
    // frame settles the run.
    EXPECT_EQ(doc.Store().PendingCount(), 1);
    // Nothing was measured before the stop: there is nothing to ask about.
    transport.Deliver(EncodePulseSamples(true, 1, 0, {}));
    EXPECT_TRUE(op.questions.empty());
    EXPECT_EQ(doc.Store().PendingCount(), 0);
    EXPECT_EQ(doc.Store().Count(), 0);
}

TEST_F(DocMeasurementTest, CancelledSaveFormKeepsTheCurvesUnsavedAndWhatWasTyped) {
    const std::string path = (dir / "anulowany.volt").string();
    ASSERT_TRUE(doc.Measurement().StartMeasurement());
    op.answers.push_back(true);
    // The last field marks the form as cancelled, while the path, name and comment typed into it
    // are still handed back.
    op.saves.push_back(Operator::MeasurementSave{path, "Cd", "bez zapisu", false});
    FeedWholePulseMeasurement(100);
    EXPECT_FALSE(std::filesystem::exists(path));
    // The operator said Tak: the curve stays in the store, active, named as typed.
    ASSERT_EQ(doc.Store().Count(), 1);
    EXPECT_EQ(doc.Store().PendingCount(), 0);
    EXPECT_EQ(doc.Store().CurrentIndex(), 0);
    const Curve& kept = *doc.Store().At(0);
    EXPECT_EQ(kept.GetName(), "Cd");
    EXPECT_EQ(kept.GetComment(), "bez zapisu");
    // The operator's yes is enough to keep the curve; since no file was written, this text stands
    // in for the file name.
    EXPECT_EQ(kept.GetFileName(), "(nie zapisano w pliku)");
    EXPECT_EQ(kept.GetCount(), kept.GetParam(slot::PointCount));

    // The second form is answered with nothing; it proposes what was typed and keeps the curve.
    ASSERT_TRUE(doc.Measurement().StartMeasurement());
    op.answers.push_back(true);
    // No form is queued this time, so the operator returns nothing at all, yet the curve must
    // still be kept.
    FeedWholePulseMeasurement(50);
    ASSERT_EQ(op.proposals.size(), 2u);
    EXPECT_EQ(op.proposals[1].path, path);
    EXPECT_EQ(op.proposals[1].name, "Cd");
    EXPECT_EQ(op.proposals[1].comment, "bez zapisu");
    ASSERT_EQ(doc.Store().Count(), 2);
    EXPECT_EQ(doc.Store().CurrentIndex(), 1);

    // "Dołącz" still saves both; undo takes the last kept measurement back out.
    const std::string later = (dir / "pozniej.volt").string();
    EXPECT_EQ(doc.Files().AppendToVolt(later, CurveStore::AllCurves), append_code::Ok);
    CurveStore reread;
    ASSERT_EQ(LoadCurveFile(later, 0, CurveFileKind::Volt, reread).status,
              LoadResult::Status::Done);
    ASSERT_EQ(reread.Count(), 2);
    EXPECT_NEAR(reread.At(1)->GetCurrent(3), doc.Store().At(1)->GetCurrent(3), 1e-12);
    // Appending also gives the stored curve the name of the file it now lives in.
    EXPECT_EQ(doc.Store().At(0)->GetFileName(), later);
    // So does "Zapisz jako" of the active one.
    const std::string single = (dir / "jedna.volt").string();
    doc.Files().SaveAs(single, SaveFormat::Volt);
    CurveStore one;
    ASSERT_EQ(LoadCurveFile(single, 0, CurveFileKind::Volt, one).status, LoadResult::Status::Done);
    EXPECT_EQ(one.Count(), 1);
    // The append and the save above are not steps to undo: one Undo goes straight to the last kept
    // measurement and takes the count from 2 to 1.
    doc.Undo();
    EXPECT_EQ(doc.Store().Count(), 1);
}

TEST_F(DocMeasurementTest, CyclicSweepStoppedInItsForwardHalfKeepsOnlyTheForwardCurve) {
    Pulse()[slot::SweepMode] = sweep::Cyclic;
    Pulse()[slot::StepOrRate] = 10;  // 20 points each way
    ASSERT_TRUE(doc.Measurement().StartMeasurement());
    ASSERT_EQ(doc.Measurement().Measurement().run.CurveCount(), 2);
    const int samples = Pulse()[slot::PulseTime];
    transport.Deliver(protocol::EncodeZeroLevel(0));
    // Only 5 of the 20 forward points arrive, so the reverse curve has no points when the run is
    // stopped and must not be kept.
    for (int p = 0; p < 5; ++p) {
        transport.Deliver(EncodePulseSamples(false, p, 0, std::vector<int16_t>(samples, 100)));
        doc.Measurement().MeasurementRepainted();
    }
    doc.Measurement().StopMeasurement();
    struct Case {
        const char* name;
        std::optional<Operator::MeasurementSave> form;
    };
    const std::string path = (dir / "cykl.volt").string();
    const Case cases[] = {{"saved", Operator::MeasurementSave{path, "cyk", ""}},
                          {"form cancelled", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // True from the second pass on, when the first pass has left its curve in the store. The
        // run prepared above the loop is used up by then, so the measurement is repeated with the
        // same parameters.
        if (doc.Store().Count() > 0) {
            // The same stopped measurement once more.
            ASSERT_TRUE(doc.Measurement().StartMeasurement());
            transport.Deliver(protocol::EncodeZeroLevel(0));
            for (int p = 0; p < 5; ++p) {
                transport.Deliver(
                    EncodePulseSamples(false, p, 0, std::vector<int16_t>(samples, 100)));
                doc.Measurement().MeasurementRepainted();
            }
            doc.Measurement().StopMeasurement();
        }
        const int before = doc.Store().Count();
        op.answers.push_back(true);
        op.saves.push_back(c.form);
        transport.Deliver(EncodePulseSamples(true, 20, 0, {}));
        // Two curves were planned, but the store grows by one.
        ASSERT_EQ(doc.Store().Count(), before + 1);
        EXPECT_EQ(doc.Store().PendingCount(), 0);
        const Curve& forward = *doc.Store().At(before);
        EXPECT_EQ(doc.Store().CurrentIndex(), before);
        EXPECT_GT(forward.GetCount(), 0);
        // The second form returns no name, so a name beginning with "c" is expected to carry over
        // from the "cyk" entered in the first pass.
        EXPECT_EQ(forward.GetName().front(), 'c');
    }
    CurveStore reread;
    ASSERT_EQ(LoadCurveFile(path, 0, CurveFileKind::Volt, reread).status, LoadResult::Status::Done);
    // Only the first pass wrote to the file, and only its forward curve.
    EXPECT_EQ(reread.Count(), 1);
}

TEST_F(DocMeasurementTest, StoppedMeasurementIsSavedWithTheMeasuredPointsOnly) {
    Pulse()[slot::StepOrRate] = 10;  // 20 points planned
    ASSERT_TRUE(doc.Measurement().StartMeasurement());
    const int samples = Pulse()[slot::PulseTime];
    transport.Deliver(protocol::EncodeZeroLevel(0));
    for (int p = 0; p < 6; ++p) {
        transport.Deliver(EncodePulseSamples(false, p, 0, std::vector<int16_t>(samples, 100)));
        doc.Measurement().MeasurementRepainted();
    }
    doc.Measurement().StopMeasurement();
    const std::string path = (dir / "przerwany").string();
    op.answers.push_back(true);
    op.saves.push_back(Operator::MeasurementSave{path, "stop", ""});
    transport.Deliver(EncodePulseSamples(true, 20, 0, {}));
    ASSERT_EQ(doc.Store().Count(), 1);
    const int measured = doc.Store().At(0)->GetCount();
    ASSERT_GT(measured, 0);
    // Some but not all of the 20 planned points were completed. The exact number is not fixed
    // here; later checks compare against the count found.
    ASSERT_LT(measured, 20);
    // The planned 20 is replaced by the number measured, so the parameter agrees with the stored
    // points and the file reads back with the same count.
    EXPECT_EQ(doc.Store().At(0)->GetParam(slot::PointCount), measured);

    CurveStore reread;
    const LoadResult loaded = LoadCurveFile(path + ".volt", 0, CurveFileKind::Volt, reread);
    ASSERT_EQ(loaded.status, LoadResult::Status::Done);
    ASSERT_EQ(reread.Count(), 1);
    EXPECT_EQ(reread.At(0)->GetCount(), measured);
}

TEST_F(DocMeasurementTest, RunEndingWithoutItsEndFrameOffersWhatWasMeasured) {
    struct Case {
        const char* name;
        // Ends the run after six sample frames without an end frame; each case does so in a
        // different way.
        void (*end)(DocMeasurementTest&);
        const char* message;  // "" when no message box is expected
        int connects;         // connections made once the next Start has run
    };
    const Case cases[] = {
        {"connection closed", [](DocMeasurementTest& t) { t.transport.listener->OnDisconnected(); },
         "Analizator odłączony", 2},
        {"read error",
         [](DocMeasurementTest& t) {
             t.transport.readError = 104;
             // One byte is enough to make the link read and so meet the error. The error is
             // cleared afterwards so that the next connection can work.
             t.transport.Deliver(std::vector<uint8_t>{1});
             t.transport.readError = 0;
         },
         "Analizator odłączony", 2},
        {"stopped, no answer",
         [](DocMeasurementTest& t) {
             t.doc.Measurement().StopMeasurement();
             // The first 2000 ms after Stop are still within the wait for the end frame, so
             // nothing is asked. The second tick brings the total to 4000 ms, which must be past
             // the limit and close the run.
             t.doc.Measurement().MeasurementTick(2000);
             ASSERT_TRUE(t.op.questions.empty());
             t.doc.Measurement().MeasurementTick(2000);
         },
         "", 2},
        {"stopped, next Start",
         [](DocMeasurementTest& t) { t.doc.Measurement().StopMeasurement(); }, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        transport = test::FakeTransport();
        doc.Measurement().SetAnalyzerTransport(&transport);
        // Empties the store, so that index 0 is the curve of the current case.
        doc.Store().RemoveAll();
        op.messages.clear();
        op.questions.clear();
        Pulse()[slot::StepOrRate] = 10;  // 20 points planned
        ASSERT_TRUE(doc.Measurement().StartMeasurement());
        const int samples = Pulse()[slot::PulseTime];
        transport.Deliver(protocol::EncodeZeroLevel(0));
        for (int p = 0; p < 6; ++p) {
            transport.Deliver(EncodePulseSamples(false, p, 0, std::vector<int16_t>(samples, 100)));
            doc.Measurement().MeasurementRepainted();
        }
        const std::string path = (dir / c.name).string();
        // Queued before the run is ended, because the question comes up inside that call or, in
        // the last case, inside the next Start.
        op.answers.push_back(true);
        op.saves.push_back(Operator::MeasurementSave{path, "part", ""});
        c.end(*this);
        // True only for the case that merely stops: nothing has closed its run yet, so the next
        // Start must first offer the old points and then begin the new run.
        const bool viaStart = op.questions.empty();
        if (viaStart) {
            ASSERT_TRUE(doc.Measurement().StartMeasurement());
        }
        EXPECT_EQ(op.questions, std::vector<std::string>{"Czy zapisać wynik pomiaru?"});
        // Compares emptiness on both sides: a lost connection must show a message, a stopped run
        // must not.
        EXPECT_EQ(op.messages.empty(), std::string(c.message).empty());
        if (!op.messages.empty()) {
            EXPECT_EQ(op.messages.back(), c.message);
        }
        EXPECT_FALSE(doc.Measurement().LastMeasurementComplete());
        // Where Start closed the old run, a new one is already in progress; in the other cases the
        // document is idle.
        EXPECT_EQ(doc.Measurement().IsMeasuring(), viaStart);
        ASSERT_EQ(doc.Store().Count(), 1);
        const int measured = doc.Store().At(0)->GetCount();
        EXPECT_GT(measured, 0);
        EXPECT_LT(measured, 20);
        EXPECT_EQ(doc.Store().At(0)->GetParam(slot::PointCount), measured);
        CurveStore reread;
        ASSERT_EQ(LoadCurveFile(path + ".volt", 0, CurveFileKind::Volt, reread).status,
                  LoadResult::Status::Done);
        EXPECT_EQ(reread.At(0)->GetCount(), measured);
        if (!viaStart) {
            ASSERT_TRUE(doc.Measurement().StartMeasurement());
        }
        // Two in every case: the first Start and the one after the run ended. A stop that was
        // never answered also costs the connection, so the old one is not reused.
        EXPECT_EQ(transport.connects, c.connects);
        // Ends the run opened by the last Start, so the next case begins idle. It has no points,
        // so its end frame asks nothing.
        doc.Measurement().StopMeasurement();
        transport.Deliver(EncodePulseSamples(true, 1, 0, {}));
    }
}

TEST_F(DocMeasurementTest, LostConnectionWithNothingMeasuredAsksNothing) {
    ASSERT_TRUE(doc.Measurement().StartMeasurement());
    // No sample frame has been delivered, so the pending curve is dropped without a question,
    // although the message still appears and the controls are unlocked.
    transport.listener->OnDisconnected();
    EXPECT_FALSE(doc.Measurement().IsMeasuring());
    EXPECT_EQ(view.status.back(), "Analizator odłączony");
    EXPECT_EQ(op.messages, std::vector<std::string>{"Analizator odłączony"});
    EXPECT_TRUE(op.questions.empty());
    EXPECT_EQ(doc.Store().PendingCount(), 0);
    EXPECT_FALSE(view.locked);
    ASSERT_TRUE(doc.Measurement().StartMeasurement());
    EXPECT_EQ(transport.connects, 2);
}

TEST_F(DocMeasurementTest, MultiElectrodeCyclicCurvesAreNamedByChannel) {
    Pulse()[slot::Electrode] = electrode::MultiElectrode;
    // Bits count from 0 while channels count from 1, so bits 0 and 7 select channels 1 and 8 and
    // match indexes 0 and 7 of channelNames below.
    Pulse()[slot::ChannelMask] = 0b10000001;  // channels 1 and 8
    Pulse()[slot::SweepMode] = sweep::Cyclic;
    Pulse()[slot::StepOrRate] = 50;
    doc.Measurement().MeasurementParams().channelNames[0] = "Au";
    doc.Measurement().MeasurementParams().channelNames[7] = "Pt";
    Pulse()[slot::CurrentRange] = 3;
    ASSERT_TRUE(doc.Measurement().StartMeasurement());
    // Two channels, each with a forward and a reverse curve.
    ASSERT_EQ(doc.Measurement().Measurement().run.CurveCount(), 4);
    EXPECT_EQ(doc.Store().UnitCode(), 10);  // "5 nA" of the microelectrode list
    // One answer covers both openings of the form: after a failed write the form comes back, but
    // the yes/no question does not.
    op.answers.push_back(true);
    // A folder that does not exist cannot be written: the form opens again, and cancelling
    // it keeps the curves unsaved.
    const Operator::MeasurementSave unwritable{(dir / "none" / "x.volt").string(), "", ""};
    op.saves.push_back(unwritable);
    op.saves.push_back(std::nullopt);
    FeedWholePulseMeasurement(10);
    EXPECT_EQ(op.messages, std::vector<std::string>{"Błąd podczas zapisu krzywej do pliku"});
    ASSERT_EQ(doc.Store().Count(), 4);
    // All four curves are kept and the last of them becomes the active one.
    EXPECT_EQ(doc.Store().CurrentIndex(), 3);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(doc.Store().At(i)->GetFileName(), "(nie zapisano w pliku)") << i;
    }

    ASSERT_TRUE(doc.Measurement().StartMeasurement());
    op.answers.push_back(true);
    op.saves.push_back(unwritable);
    op.saves.push_back(Operator::MeasurementSave{(dir / "multi.VOLT").string(), "", "c"});
    FeedWholePulseMeasurement(10);
    ASSERT_EQ(doc.Store().Count(), 8);
    std::vector<std::string> names;
    // Starts at 4 because the first measurement left its four unsaved curves at 0 to 3.
    for (int i = 4; i < 8; ++i) names.push_back(doc.Store().At(i)->GetName());
    // With an empty name in the form, names are built from the channel names. The forward curves
    // of all channels come first, then the reverse ones with "r" in front.
    EXPECT_EQ(names, (std::vector<std::string>{"Au:USER", "Pt:USER", "rAu:USER", "rPt:USER"}));
    // An extension in capitals is accepted as it stands, and the file name is kept as typed.
    EXPECT_TRUE(std::filesystem::exists(dir / "multi.VOLT"));
    EXPECT_EQ(doc.Store().At(7)->GetFileName(), (dir / "multi.VOLT").string());
}

TEST_F(DocMeasurementTest, EveryPointIsDrawnBeforeTheSaveQuestion) {
    Pulse()[slot::StepOrRate] = 10;  // 20 points
    ASSERT_TRUE(doc.Measurement().StartMeasurement());
    std::vector<std::pair<int, int>> drawnAtQuestion;
    // Copies the list while the question is open, so draws made after it cannot hide a missing
    // one.
    op.onQuestion = [&] { drawnAtQuestion = view.drawn; };
    const int samples = Pulse()[slot::PulseTime];
    transport.Deliver(protocol::EncodeZeroLevel(0));
    // No repaint is reported between the points: the coalesced refresh stops after the first.
    for (int p = 0; p < 20; ++p) {
        transport.Deliver(EncodePulseSamples(false, p, 0, std::vector<int16_t>(samples, 100)));
    }
    transport.Deliver(EncodePulseSamples(true, 20, 0, {}));
    EXPECT_EQ(view.pointRefreshes, 1);
    ASSERT_EQ(op.questions.size(), 1u);
    // A single direct draw, for curve 0 at its last point, index 19, had been made before the
    // operator was asked.
    EXPECT_EQ(drawnAtQuestion, (std::vector<std::pair<int, int>>{{0, 19}}));
}

TEST_F(DocMeasurementTest, SilentAnalyzerEndsTheRunKeepingWhatWasMeasured) {
    Pulse()[slot::StepOrRate] = 10;  // 20 points of 2 (tp + tw) = 80 ms
    Pulse()[slot::StirTime] = 5;
    ASSERT_TRUE(doc.Measurement().StartMeasurement());
    // The controls stay locked for as long as the run lasts; the timeout below must release them.
    EXPECT_TRUE(view.locked);
    const int samples = Pulse()[slot::PulseTime];
    transport.Deliver(protocol::EncodeZeroLevel(0));
    for (int p = 0; p < 6; ++p) {
        transport.Deliver(EncodePulseSamples(false, p, 0, std::vector<int16_t>(samples, 100)));
        doc.Measurement().MeasurementRepainted();
    }
    // Stirring (5 s), one point and a margin of seconds can be explained; each frame starts the
    // count again.
    for (int i = 0; i < 2; ++i) {
        // The two ticks in this loop add up to 28000 ms, so the run survives only because the
        // frame delivered after each tick restarts the count.
        doc.Measurement().MeasurementTick(14000);
        ASSERT_TRUE(doc.Measurement().IsMeasuring());
        transport.Deliver(EncodePulseSamples(false, 6 + i, 0, std::vector<int16_t>(samples, 100)));
    }
    doc.Measurement().MeasurementTick(14000);
    ASSERT_TRUE(doc.Measurement().IsMeasuring());
    EXPECT_TRUE(op.messages.empty());

    const std::string path = (dir / "cisza").string();
    // Queued before the tick, because the tick that exceeds the limit closes the run and asks the
    // question itself.
    op.answers.push_back(true);
    op.saves.push_back(Operator::MeasurementSave{path, "cisza", ""});
    // Brings the silence since the last frame to 14000 + 3000 = 17000 ms. The limit for this run
    // therefore lies above 14000 and no higher than 17000.
    doc.Measurement().MeasurementTick(3000);
    EXPECT_FALSE(doc.Measurement().IsMeasuring());
    EXPECT_EQ(op.messages, std::vector<std::string>{"Analizator odłączony"});
    EXPECT_EQ(op.questions, std::vector<std::string>{"Czy zapisać wynik pomiaru?"});
    EXPECT_FALSE(view.locked);
    EXPECT_EQ(view.modes.back(), false);
    EXPECT_EQ(view.status.back(), "Analizator odłączony");
    // The silent link is dropped as well, which is why the Start at the end has to make a second
    // connection.
    EXPECT_FALSE(doc.Measurement().Measurement().link->IsConnected());
    ASSERT_EQ(doc.Store().Count(), 1);
    const int measured = doc.Store().At(0)->GetCount();
    EXPECT_EQ(measured, 7);  // the eighth point is completed only by a later frame
    EXPECT_EQ(doc.Store().At(0)->GetParam(slot::PointCount), measured);
    CurveStore reread;
    ASSERT_EQ(LoadCurveFile(path + ".volt", 0, CurveFileKind::Volt, reread).status,
              LoadResult::Status::Done);
    EXPECT_EQ(reread.At(0)->GetCount(), measured);

    // Ticks of an idle document do nothing; the next Start connects afresh.
    doc.Measurement().MeasurementTick(100000);
    // Still the one message from the timeout, even after a tick far longer than the limit.
    EXPECT_EQ(op.messages.size(), 1u);
    ASSERT_TRUE(doc.Measurement().StartMeasurement());
    EXPECT_EQ(transport.connects, 2);
}

}  // namespace
}  // namespace quorvel
