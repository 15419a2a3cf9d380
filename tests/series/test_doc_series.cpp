// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <string>
#include <vector>

#include "files/curve_file_loader.h"
#include "series/series_fixture.h"

namespace quorvel {
namespace {

using test::StaircaseEntry;

// Loads series files into the document and runs them from Start to the end in virtual time,
// covering delays, operator confirmations, stops and failures. A series begins either with an
// explicit Load followed by Start, or with Start alone when the measurement parameters name a
// program file. Results are checked in what the analyzer received, in the status texts and
// messages, and in the curve files read back from the test's folder. In the files used here the
// first entry is the scene: it counts as loaded but is not measured, so a file needs a second
// entry to run.
class DocSeriesTest : public test::SeriesFixture {
  public:
    // The returned pointers come from the store passed in, so that store has to outlive them. The
    // file name is taken relative to the test's own folder.
    std::vector<const Curve*> CurvesOf(const std::string& file, CurveStore& into) {
        EXPECT_EQ(LoadCurveFile((dir / file).string(), 0, CurveFileKind::Volt, into).status,
                  LoadResult::Status::Done)
            << file;
        std::vector<const Curve*> out;
        for (int i = 0; i < into.Count(); ++i) out.push_back(into.At(i));
        return out;
    }
    int CountdownTexts() const {
        // The view keeps every status text it was given, so this counts all countdown steps since
        // the test began; rfind at position 0 is a prefix test.
        return static_cast<int>(std::count_if(view.status.begin(), view.status.end(), [](auto& s) {
            return s.rfind("Oczekiwanie: ", 0) == 0;
        }));
    }
};

TEST_F(DocSeriesTest, ThreeEntriesRunUnattendedAndSaveUnderTheirNames) {
    // Values different from the 99 in the entries, so the commands checked below show which source
    // won.
    Pulse()[slot::StirrerSpeed] = 41;
    Pulse()[slot::HammerForce] = 42;
    Pulse()[slot::HammerPulseTime] = 43;
    Pulse()[slot::RawDataFlag] = 0;
    // The entries try to set the accessories and raw data; the series leaves them alone.
    const std::string keep = "nr50:\"99\";nr51:\"99\";nr52:\"99\";nr60:\"1\";";
    // Four entries give 2 + 1 + 2 = 5 measurements, as the scene is not run. The comment with \xF3
    // is a single-byte Polish letter that must come back as UTF-8. Its literal is split because
    // the following b is a hex digit and would otherwise be read as part of the escape.
    const std::string path = WriteFile(
        "seria.qvcfg",
        "1:1\n" + StaircaseEntry("mesname:\"scena\";") +
            StaircaseEntry(keep + "*:\"2\";cfirstdelay:\"3\";cdelay:\"2\";fname:\"wzorce\";"
                                  "cname:\"STD\";ccomment:\"wzorzec Pb\";") +
            StaircaseEntry(keep + "bwaitinput:\"1\";fname:\"prog.volt\";cname:\"PROG\";"
                                  "potentialProgram:\"-100,-50,0,50,100,150\";") +
            StaircaseEntry(keep + "*:\"2\";fname:\"wzorce\";cname:\"PRB\";ccomment:\"pr\xF3"
                                  "bka\";"));
    ASSERT_TRUE(doc.Series().Load(path));
    EXPECT_EQ(op.messages.back(), "Wczytano 4 serii krzywych, rozpoczynam serię pomiarów");

    // The first measurement waits its three seconds first; nothing is sent meanwhile.
    EXPECT_FALSE(doc.Measurement().StartMeasurement());
    EXPECT_EQ(view.status.back(), "Oczekiwanie: 01s/03s");
    EXPECT_TRUE(transport.commands.empty());

    // Two measurements of the first entry, then the second waits for the operator.
    ASSERT_TRUE(RunUntil([&] { return op.pendingConfirm != nullptr; }));
    EXPECT_EQ(op.confirmations, std::vector<std::string>{"Oczekiwanie na użytkownika"});
    // A condition that is never true just lets a minute of virtual time pass, to show that the
    // series does not go on without the operator.
    RunUntil([] { return false; }, 60000);
    EXPECT_EQ(transport.Sim().MeasurementsStarted(), 2);
    EXPECT_FALSE(doc.Measurement().IsMeasuring());
    EXPECT_FALSE(view.locked);
    op.pendingConfirm();

    ASSERT_TRUE(RunUntil([&] { return !doc.Series().IsActive(); }));
    EXPECT_EQ(transport.Sim().MeasurementsStarted(), 5);
    EXPECT_TRUE(op.questions.empty());  // no save question in a series
    // One text per second of waiting: three for the first delay and two for the delay between the
    // first entry's two measurements. The other entries set no delay.
    EXPECT_EQ(CountdownTexts(), 3 + 2);

    const auto pulses = transport.CommandsOf(protocol::command::PulseParams);
    ASSERT_EQ(pulses.size(), 5u);
    const std::vector<int> programFlags = {0, 0, 1, 0, 0};
    for (size_t i = 0; i < pulses.size(); ++i) {
        const auto cmd = protocol::ReadPulseCommand(pulses[i]);
        ASSERT_TRUE(cmd);
        EXPECT_EQ(cmd->params[slot::ProgramFlag], programFlags[i]) << i;
        EXPECT_EQ(cmd->params[slot::StirrerSpeed], 41) << i;
        EXPECT_EQ(cmd->params[slot::HammerForce], 42) << i;
        EXPECT_EQ(cmd->params[slot::HammerPulseTime], 43) << i;
        EXPECT_EQ(cmd->params[slot::RawDataFlag], 0) << i;
    }
    const auto chunks = transport.CommandsOf(protocol::command::ProgramContinuation);
    ASSERT_EQ(chunks.size(), 1u);
    // The program has six values, and the continuation carries them from the third on.
    EXPECT_EQ(protocol::ReadProgramChunk(chunks[0])->values,
              (std::vector<int16_t>{0, 50, 100, 150}));

    CurveStore standards;
    const auto saved = CurvesOf("wzorce.volt", standards);
    ASSERT_EQ(saved.size(), 4u);
    // A name already in the file gets the files' numbered suffix.
    const std::vector<std::pair<std::string, std::string>> names = {
        {"STD", "wzorzec Pb"}, {"STD00", "wzorzec Pb"}, {"PRB", "próbka"}, {"PRB00", "próbka"}};
    for (size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(saved[i]->GetName(), names[i].first) << i;
        EXPECT_EQ(saved[i]->GetComment(), names[i].second) << i;
        EXPECT_EQ(saved[i]->GetCount(), 10) << i;
    }
    CurveStore programmed;
    const auto prog = CurvesOf("prog.volt", programmed);
    ASSERT_EQ(prog.size(), 1u);
    EXPECT_EQ(prog[0]->GetName(), "PROG");
    EXPECT_EQ(prog[0]->GetParam(slot::Technique), technique::DifferentialPulse);
    // One point per program value, so index 5 is the last one, 150 mV, and not the 100 mV where
    // the staircase range ends.
    EXPECT_EQ(prog[0]->GetCount(), 6);
    EXPECT_DOUBLE_EQ(prog[0]->GetPotential(5), 150.0);
    EXPECT_EQ(doc.Store().Count(), 5);

    EXPECT_EQ(sound.tones, (std::vector<std::pair<int, int>>{{70, 2000}}));
    EXPECT_TRUE(sound.files.empty());  // the file follows the tone
    // The series is already inactive here, yet the sound file is still scheduled. Only the
    // scheduler is advanced, as the analyzer has no part in it.
    scheduler.AdvanceBy(2000);
    ASSERT_EQ(sound.files.size(), 1u);
    EXPECT_EQ(sound.files[0], std::make_pair(std::string("/usr/share/quorvel/koniec.wav"), 2000));
    EXPECT_EQ(sound.fileAt[0] - sound.toneAt[0], 2000);

    // The series leaves the accessories and raw data of the pulse set as they were, and the
    // next Start is an ordinary measurement.
    EXPECT_EQ(Pulse()[slot::StirrerSpeed], 41);
    EXPECT_EQ(Pulse()[slot::HammerPulseTime], 43);
    EXPECT_EQ(Pulse()[slot::RawDataFlag], 0);
    EXPECT_EQ(Pulse()[slot::ProgramFlag], 0);
    EXPECT_TRUE(doc.Measurement().Measurement().program.empty());
}

TEST_F(DocSeriesTest, StopDuringACountdownEndsTheSeriesAndLeavesTheWindowUsable) {
    const std::string path = WriteFile(
        "seria.qvcfg", "1:1\n" + StaircaseEntry("") +
                           StaircaseEntry("*:\"3\";cdelay:\"30\";fname:\"a\";cname:\"A\";"));
    ASSERT_TRUE(doc.Series().Load(path));
    EXPECT_TRUE(doc.Measurement().StartMeasurement());  // no first delay: measures at once
    // IsWaiting alone is not enough: the test needs the pause between two measurements, with the
    // first one finished.
    ASSERT_TRUE(
        RunUntil([&] { return doc.Series().IsWaiting() && !doc.Measurement().IsMeasuring(); }));
    RunUntil([] { return false; }, 5000);
    // The count starts at 01s as soon as the wait begins, so five seconds later it reads 06s.
    EXPECT_EQ(view.status.back(), "Oczekiwanie: 06s/30s");
    const size_t messages = op.messages.size();

    doc.Measurement().StopMeasurement();
    EXPECT_FALSE(doc.Series().IsActive());
    EXPECT_EQ(view.status.back(), "");
    EXPECT_EQ(op.messages.size(), messages);  // no "Pomiar nie został zainicjowany"
    // Two minutes outlast the 30 s delay, so a countdown that survived the stop would show up as a
    // second measurement.
    RunUntil([] { return false; }, 120000);
    EXPECT_EQ(transport.Sim().MeasurementsStarted(), 1);
    EXPECT_EQ(scheduler.PendingCount(), 0u);

    // The window goes on: the next Start is an ordinary measurement with the save question.
    op.answers.push_back(false);
    ASSERT_TRUE(doc.Measurement().StartMeasurement());
    ASSERT_TRUE(RunUntil([&] { return !doc.Measurement().IsMeasuring(); }));
    EXPECT_EQ(op.questions, std::vector<std::string>{"Czy zapisać wynik pomiaru?"});
    EXPECT_TRUE(sound.tones.empty());
}

TEST_F(DocSeriesTest, StopWhileWaitingForTheOperatorIgnoresALateConfirmation) {
    const std::string path = WriteFile(
        "seria.qvcfg", "1:1\n" + StaircaseEntry("") + StaircaseEntry("bwaitinput:\"1\";"));
    ASSERT_TRUE(doc.Series().Load(path));
    EXPECT_FALSE(doc.Measurement().StartMeasurement());
    ASSERT_TRUE(op.pendingConfirm);
    // A second Start while the series waits is refused.
    EXPECT_FALSE(doc.Measurement().StartMeasurement());
    EXPECT_EQ(op.messages.back(), "Operacja niedozwolona");
    doc.Measurement().StopMeasurement();
    EXPECT_EQ(op.withdrawn, 1);
    // The fixture's operator only counts withdrawals and keeps the callback, so the test can still
    // call it, like a click that arrives after the stop.
    op.pendingConfirm();
    RunUntil([] { return false; }, 10000);
    EXPECT_EQ(transport.Sim().MeasurementsStarted(), 0);
    EXPECT_FALSE(doc.Series().IsActive());
}

TEST_F(DocSeriesTest, FailedParameterSendEndsTheSeries) {
    const std::string path =
        WriteFile("seria.qvcfg", "1:1\n" + StaircaseEntry("") + StaircaseEntry("*:\"5\";"));
    ASSERT_TRUE(doc.Series().Load(path));
    // Connecting first makes the parameter send the step that fails, not the connection.
    ASSERT_TRUE(doc.Measurement().Measurement().link->EnsureConnected());
    transport.sendError = 104;
    EXPECT_FALSE(doc.Measurement().StartMeasurement());
    EXPECT_EQ(op.messages.back(), "Analizator odłączony");
    EXPECT_FALSE(doc.Series().IsActive());
    EXPECT_EQ(doc.Measurement().Measurement().run.CurveCount(), 0);
}

TEST_F(DocSeriesTest, FailedProgramChunkEndsTheMeasurementAndTheSeries) {
    std::string program;
    // 150 values, from -75 to 74, are too many for one continuation command, so the error can be
    // set between two chunks.
    for (int i = 0; i < 150; ++i) program += (i ? "," : "") + std::to_string(i - 75);
    const std::string path = WriteFile(
        "seria.qvcfg", "1:1\n" + StaircaseEntry("") +
                           StaircaseEntry("*:\"2\";potentialProgram:\"" + program + "\";"));
    ASSERT_TRUE(doc.Series().Load(path));
    ASSERT_TRUE(doc.Measurement().StartMeasurement());
    // Chunks go out on scheduler steps. The analyzer's clock is not advanced, so no measurement
    // data arrives between them.
    scheduler.AdvanceBy(1);  // the first chunk goes out
    transport.sendError = 104;
    scheduler.AdvanceBy(1);
    EXPECT_EQ(op.messages.back(), "Analizator odłączony");
    EXPECT_FALSE(doc.Measurement().IsMeasuring());
    EXPECT_FALSE(view.locked);
    EXPECT_FALSE(doc.Series().IsActive());
    EXPECT_EQ(doc.Measurement().Measurement().run.CurveCount(), 0);
    // The transport records a command only after a successful send, so just the first chunk is
    // listed.
    EXPECT_EQ(transport.CommandsOf(protocol::command::ProgramContinuation).size(), 1u);
}

// One file text with the messages it must produce. An @ in a message stands for the file's path,
// which is known only at run time because the folder name contains the process id.
struct LoadCase {
    const char* what;
    std::string text;
    bool atStart;
    std::vector<std::string> messages;  // the messages after the reading, in order
};

TEST_F(DocSeriesTest, ReadingFailuresShowTheirMessagesAndLeaveNoSeries) {
    const std::string scene = StaircaseEntry("");
    const std::vector<LoadCase> cases = {
        {"scene only",
         "1:1\n" + scene,
         false,
         {"Wczytano 1 serii krzywych, rozpoczynam serię pomiarów",
          "Nie udało się rozpocząć pomiaru"}},
        {"empty", "", false, {"Wczytano 0 krzywych, nie kontynuuję"}},
        {"format", "1:2\n" + scene, false, {"Plik niekompatybilny z tą wersją Quorvel"}},
        {"bad line", "1:1\n{nr0:\"1\";\n", false, {"Błąd odczytu krzywej z pliku"}},
        {"limit by the command",
         "1:1\n{nr62:\"1\";}\n",
         false,
         {"OTRZYMANO: 1", "Błąd podczas otwierania pliku@; "}},
        {"limit at Start",
         "1:1\n{*:\"60\";}\n",
         true,
         {"OTRZYMANO): 1", "Błąd podczas otwierania pliku@; ",
          "Nie udało się wczytać pliku pomiarowego. Sprawdź ustawienia zaawansowane."}},
        {"scene only at Start",
         "1:1\n" + scene,
         true,
         {"Wczytano 1 serii krzywych, rozpoczynam serię pomiarów",
          "Nie udało się rozpocząć pomiaru"}},
    };
    for (const LoadCase& c : cases) {
        const std::string path = WriteFile("case.qvcfg", c.text);
        // The operator is shared by all cases, so messages of the previous one must go before the
        // exact comparison.
        op.messages.clear();
        if (c.atStart) {
            doc.Measurement().MeasurementParams().programInFile = true;
            doc.Measurement().MeasurementParams().programFilePath = path;
            EXPECT_FALSE(doc.Measurement().StartMeasurement()) << c.what;
            // Switched off again so that the setting does not carry over into the cases that
            // follow.
            doc.Measurement().MeasurementParams().programInFile = false;
        } else {
            EXPECT_FALSE(doc.Series().Load(path)) << c.what;
        }
        std::vector<std::string> expected = c.messages;
        for (std::string& m : expected) {
            if (const size_t at = m.find('@'); at != std::string::npos) m.replace(at, 1, path);
        }
        EXPECT_EQ(op.messages, expected) << c.what;
        EXPECT_FALSE(doc.Series().IsActive()) << c.what;
    }
    // Holds for the whole table: a file that gives no runnable series sends nothing to the
    // analyzer, even when Start was used.
    EXPECT_TRUE(transport.commands.empty());
}

TEST_F(DocSeriesTest, ProgramFileAtStartRunsTheSeriesFromItsOwnFolder) {
    // Entry files are found beside the program file, whatever the working folder is.
    const std::string path = WriteFile(
        "nocna.qvcfg", "1:1\n" + StaircaseEntry("") + StaircaseEntry("fname:\"wyniki.volt\";"));
    doc.Measurement().MeasurementParams().programInFile = true;
    doc.Measurement().MeasurementParams().programFilePath = path;
    // Taken before Start, to show both that the series leaves the working folder alone and that
    // the results do not land there.
    const auto cwd = std::filesystem::current_path();
    EXPECT_TRUE(doc.Measurement().StartMeasurement());
    EXPECT_EQ(std::filesystem::current_path(), cwd);
    ASSERT_TRUE(RunUntil([&] { return !doc.Series().IsActive(); }));
    EXPECT_TRUE(std::filesystem::exists(dir / "wyniki.volt"));
    EXPECT_FALSE(std::filesystem::exists(cwd / "wyniki.volt"));
    EXPECT_EQ(sound.tones.size(), 1u);
}

TEST_F(DocSeriesTest, MissingProgramFileNamesTheFile) {
    // The path is built without writing the file; the fixture empties its folder before each test,
    // so nothing is there.
    const std::string path = (dir / "brak.qvcfg").string();
    EXPECT_FALSE(doc.Series().Load(path));
    ASSERT_EQ(op.messages.size(), 1u);
    EXPECT_EQ(op.messages[0], "Błąd podczas otwierania pliku" + path + "; nie ma takiego pliku");
}

}  // namespace
}  // namespace quorvel
