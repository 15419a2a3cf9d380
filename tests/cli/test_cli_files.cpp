// SPDX-License-Identifier: GPL-3.0-or-later
// info, dump, export and demo on a file of two known curves.
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_test_support.h"
#include "core/curve_params.h"

namespace quorvel::test {
namespace {

// Runs the commands that list, dump, export and create curve files, and compares what they print
// or write with curves read from the same file. The first test works through a table whose rows
// carry their own check function, called with the run, the folder and the expected curves. The
// other two cover failures: targets that cannot be written, files cut short, and named pipes, on
// which a careless open would wait for ever. There a second thread watches the run and frees a
// blocked program, so the test ends with a failure instead of hanging.
struct FilesCase {
    const char* label;
    std::vector<std::string> args;  // "IN" stands for the fixture file
    // The pointers are borrowed from the test and are valid only while its curves live.
    std::function<void(const CliRun&, const ScratchDir&, const std::vector<Curve*>&)> check;
};

// The format must take exactly one double. Text beyond 63 characters would be cut, far more than
// the formats used here produce.
std::string Fixed(const char* format, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

// The CSV lines of one curve: X values in the given format, then currents that must read
// back as the curve's (the fixture's currents need few decimals).
void ExpectCsvCurve(const std::string& xLine, const std::string& currentLine, const Curve& curve,
                    bool timeAxis) {
    std::string expectedX;
    for (int k = 0; k < curve.GetCount(); ++k) {
        // Commas stand between values only; a trailing one would be an error in the compared line.
        if (k > 0) expectedX += ',';
        expectedX +=
            timeAxis ? Fixed("%.2f", curve.GetTime(k)) : Fixed("%.1f", curve.GetPotential(k));
    }
    EXPECT_EQ(xLine, expectedX);
    const std::vector<std::string> values = Split(currentLine, ",");
    // Guards the indexing below. ASSERT leaves only this helper, so the caller still checks its
    // next curve.
    ASSERT_EQ(values.size(), size_t(curve.GetCount()));
    for (int k = 0; k < curve.GetCount(); ++k)
        EXPECT_DOUBLE_EQ(std::stod(values[k]), curve.GetCurrent(k)) << "point " << k;
}

TEST(CliFiles, CommandsReportAndExportTheCurvesOfAFile) {
    ScratchDir dir;
    const std::string in = dir.File("in.volt");
    std::vector<std::unique_ptr<Curve>> fixture;
    fixture.push_back(
        MakeCurve("dp-a", technique::DifferentialPulse, {0.25, 0.5, 1.75, 0.75, -0.25}));
    // One point shorter than the first curve, which leaves a gap in the --txt columns. The step of
    // 2.5 gives potentials such as -197.5, so the decimal in the export matters. The currents are
    // sums of powers of two and are held exactly.
    fixture.push_back(
        MakeCurve("lsv-b", technique::LinearSweep, {-1.5, -0.75, 0.0, 2.25}, -200.0, 2.5));
    // MakeCurve leaves these two slots at 0; other values show that the dump really carries them.
    fixture[1]->SetParam(slot::Cell, 3);
    fixture[1]->SetParam(slot::StirTime, 45);
    WriteCurves(in, fixture);
    // The expected values come from the stored file, so a change made by storing it is not blamed
    // on the commands.
    const std::vector<std::unique_ptr<Curve>> stored = ReadCurves(in);
    ASSERT_EQ(stored.size(), 2u);
    std::vector<Curve*> curves{stored[0].get(), stored[1].get()};

    const auto csv = [](std::string out, bool timeAxis) {
        // The check runs after csv has returned, so out and timeAxis are captured by copy;
        // references to them would dangle.
        return [out, timeAxis](const CliRun&, const ScratchDir& d, const std::vector<Curve*>& c) {
            // CSV lines end in CR LF, unlike those of --txt. Two curves with two lines each give
            // the four lines.
            const std::vector<std::string> lines = Split(ReadWhole(d.File(out)), "\r\n");
            ASSERT_EQ(lines.size(), 4u);
            ExpectCsvCurve(lines[0], lines[1], *c[0], timeAxis);
            ExpectCsvCurve(lines[2], lines[3], *c[1], timeAxis);
        };
    };
    const std::vector<FilesCase> cases = {
        {"info lists index, name, points, technique and file",
         {"info", "IN"},
         [&](const CliRun& run, const ScratchDir&, const std::vector<Curve*>&) {
             // The file column repeats the path as it was given, here the full one that replaced
             // IN.
             EXPECT_EQ(run.out, "0\tdp-a\t5\tDP\t" + in + "\n1\tlsv-b\t4\tLSV\t" + in + "\n");
         }},
        {"dump --json holds every slot, point and text of each curve",
         {"dump", "IN", "--json"},
         [](const CliRun& run, const ScratchDir&, const std::vector<Curve*>& c) {
             const QJsonArray json = ParseJson(run.out).object()["curves"].toArray();
             // ASSERT inside a check leaves only the check; the test then goes on with the next
             // row.
             ASSERT_EQ(json.size(), 2);
             for (int i = 0; i < 2; ++i) {
                 const QJsonObject curve = json[i].toObject();
                 EXPECT_EQ(curve["name"].toString().toStdString(), c[i]->GetName());
                 EXPECT_EQ(curve["comment"].toString().toStdString(), c[i]->GetComment());
                 const QJsonArray params = curve["params"].toArray();
                 ASSERT_EQ(params.size(), kSlotCount);
                 // Slots are compared by position, so the array must follow the slot order of the
                 // curve and leave none out.
                 for (int s = 0; s < kSlotCount; ++s)
                     EXPECT_EQ(params[s].toInt(), c[i]->GetParam(s)) << "slot " << s;
                 const QJsonArray points = curve["points"].toArray();
                 ASSERT_EQ(points.size(), c[i]->GetCount());
                 for (int k = 0; k < c[i]->GetCount(); ++k) {
                     const QJsonArray p = points[k].toArray();
                     // A point is an array in the order time, potential, current.
                     EXPECT_DOUBLE_EQ(p[0].toDouble(), c[i]->GetTime(k));
                     EXPECT_DOUBLE_EQ(p[1].toDouble(), c[i]->GetPotential(k));
                     EXPECT_DOUBLE_EQ(p[2].toDouble(), c[i]->GetCurrent(k));
                 }
             }
         }},
        {"export --csv adds .csv and writes an X and a current line per curve",
         {"export", "IN", "--csv", "out"},
         csv("out.csv", false)},
        {"export --csv --x time writes times",
         {"export", "IN", "--csv", "t.csv", "--x", "time"},
         csv("t.csv", true)},
        {"export --txt writes the first potential and every current, LF lines",
         {"export", "IN", "--txt", "cols"},
         [](const CliRun&, const ScratchDir& d, const std::vector<Curve*>& c) {
             const std::string text = ReadWhole(d.File("cols.txt"));
             EXPECT_EQ(text.find('\r'), std::string::npos);
             const std::vector<std::string> lines = Split(text, "\n");
             ASSERT_EQ(lines.size(), 5u);  // the longer curve's points
             for (int k = 0; k < 5; ++k) {
                 std::string expected = Fixed("%10.5f", c[0]->GetPotential(k)) + "   " +
                                        Fixed("%10.5f", c[0]->GetCurrent(k)) + "   ";
                 // A cell is 10 characters wide and is followed by 3 spaces. The second curve has
                 // no fifth point, so its cell in the last line is 13 spaces, which keeps the
                 // columns aligned.
                 expected +=
                     k < 4 ? Fixed("%10.5f", c[1]->GetCurrent(k)) + "   " : std::string(13, ' ');
                 // Only the beginning of the line is compared; whatever follows the last column is
                 // left open.
                 EXPECT_EQ(lines[k].substr(0, expected.size()), expected) << "line " << k;
             }
         }},
        {"demo writes the sample, two additions and a linear sweep pair",
         {"demo", "demo.volt"},
         [](const CliRun& run, const ScratchDir& d, const std::vector<Curve*>&) {
             EXPECT_EQ(run.out, "demo.volt: 5 curves\n");
             const auto demo = ReadCurves(d.File("demo.volt"));
             const std::vector<std::pair<std::string, int>> expected = {{"próbka", 141},
                                                                        {"dodatek 1", 141},
                                                                        {"dodatek 2", 141},
                                                                        {"LSV", 1400},
                                                                        {"rLSV", 1400}};
             ASSERT_EQ(demo.size(), expected.size());
             for (size_t i = 0; i < demo.size(); ++i) {
                 EXPECT_EQ(demo[i]->GetName(), expected[i].first);
                 EXPECT_EQ(demo[i]->GetCount(), expected[i].second);
                 // The count in the parameters has to agree with the points that are really
                 // stored.
                 EXPECT_EQ(demo[i]->GetParam(slot::PointCount), expected[i].second);
             }
             // Each standard addition raises the cadmium peak near -600 mV.
             EXPECT_LT(demo[0]->GetCurrent(60), demo[1]->GetCurrent(60));
             EXPECT_LT(demo[1]->GetCurrent(60), demo[2]->GetCurrent(60));
         }},
    };
    for (const FilesCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The row is const, so its arguments are copied before IN is replaced. Only an argument
        // that is exactly IN is changed.
        std::vector<std::string> args = c.args;
        for (std::string& a : args)
            if (a == "IN") a = in;
        const CliRun run = RunCli(args, dir.Path());
        // The checks read files the command should have written, so there is no use in going on
        // after a failure.
        ASSERT_EQ(run.exitCode, 0) << run.err;
        c.check(run, dir, curves);
    }
}

TEST(CliFiles, FailuresPrintTheirMessageAndExitNonZero) {
    ScratchDir dir;
    const std::string in = dir.File("in.volt");
    std::vector<std::unique_ptr<Curve>> fixture;
    fixture.push_back(MakeCurve("dp-a", technique::DifferentialPulse, {0.25, 0.5, 1.75}));
    WriteCurves(in, fixture);
    // Opening the stream already creates the file, and nothing is written to it.
    std::ofstream(dir.File("empty.volt"), std::ios::binary).flush();
    // The length is given because the bytes contain zeros; without it the string would end after
    // the first byte.
    std::ofstream(dir.File("three.volt"), std::ios::binary) << std::string("\x01\0\0", 3);
    std::ofstream(dir.File("two.vol"), std::ios::binary) << std::string("\x01", 1);
    std::filesystem::create_directory(dir.Path() / "locked");
    // The folder can be listed and entered, but the missing write permission keeps new files out.
    std::filesystem::permissions(dir.Path() / "locked", std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::owner_exec);
    const std::string pipe = dir.File("pipe.volt");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    struct Case {
        const char* label;
        std::vector<std::string> args;
        const char* message;
    };
    // The rows share one folder, and the failing exports must leave in.volt intact for the rows
    // after them. One row uses in.volt itself as if it were a folder.
    std::vector<Case> cases = {
        {"export into a missing folder",
         {"export", in, "--csv", "missing/out"},
         "Próba otwarcia pliku nie powiodła się"},
        {"export below a file, not a folder",
         {"export", in, "--txt", "in.volt/out"},
         "Próba otwarcia pliku nie powiodła się"},
        {"export onto a named pipe",
         {"export", in, "--csv", "pipe.volt.csv"},
         "Próba otwarcia pliku nie powiodła się"},
        {"an empty curve file", {"info", "empty.volt"}, "Plik nie zawiera danych"},
        {"a curve file cut inside its count", {"info", "three.volt"}, "Plik nie zawiera danych"},
        {"a legacy file cut inside its count", {"info", "two.vol"}, "Plik nie zawiera danych"},
        {"a named pipe as the curve file", {"info", pipe}, "Plik nie zawiera danych"},
    };
    // A second pipe under the name that the export row writes to; it must exist before the loop
    // starts.
    ASSERT_EQ(::mkfifo(dir.File("pipe.volt.csv").c_str(), 0600), 0);
    // The superuser writes into any folder, so the read-only one only shows the fault for others.
    if (::geteuid() != 0)
        cases.push_back({"export into a read-only folder",
                         {"export", in, "--csv", "locked/out"},
                         "Próba otwarcia pliku nie powiodła się"});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A command that waits on a pipe is freed by a writer that then says so, so a fault
        // ends the test instead of hanging it.
        std::atomic<bool> done{false};
        // Set by the guard thread and read after the join. It tells a run that ended by itself
        // from one that had to be freed.
        std::atomic<bool> waitedOnPipe{false};
        // The thread uses the local variables by reference, so it has to be joined before they go
        // out of scope.
        std::thread guard([&] {
            for (int tick = 0; !done; ++tick) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                // The first 100 ticks of 50 ms give the command about 5 seconds. done is read
                // again because the run may have ended during the sleep.
                if (tick < 100 || done) continue;
                waitedOnPipe = true;
                for (const std::string& fifo : {pipe, dir.File("pipe.volt.csv")}) {
                    // On Linux, opening a pipe for reading and writing does not wait for another
                    // side, and it counts as both reader and writer. It therefore releases a
                    // program blocked in either kind of open, and closing it lets a reader see the
                    // end of the data.
                    const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
                    if (fd >= 0) ::close(fd);
                }
            }
        });
        const CliRun run = RunCli(c.args, dir.Path());
        // This must come before the join, or the guard would loop for ever. The join then takes at
        // most about one tick.
        done = true;
        guard.join();
        EXPECT_FALSE(waitedOnPipe);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    // The name includes the .csv that export adds. For the superuser the row is not run, so the
    // check holds there as well.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "locked" / "out.csv"));
}

// info and dump list and stream a sound file from its records; a damaged one must still end in
// the read error of the full load, with nothing on stdout (no half-written JSON either).
TEST(CliFiles, ADamagedFileFailsInfoAndDumpWithoutOutput) {
    ScratchDir dir;
    std::vector<std::unique_ptr<Curve>> fixture;
    fixture.push_back(MakeCurve("a", technique::DifferentialPulse, {1, 2, 3}));
    fixture.push_back(MakeCurve("b", technique::DifferentialPulse, {4, 5, 6}));
    const std::string whole = dir.File("whole.volt");
    WriteCurves(whole, fixture);
    const std::string cut = dir.File("cut.volt");
    std::filesystem::copy_file(whole, cut);
    // Eight bytes off the end leave the beginning of the file as it was. A command that printed
    // curves while still reading could already have sent the first one to stdout when it met the
    // damage.
    std::filesystem::resize_file(cut, std::filesystem::file_size(whole) - 8);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"info", cut}, std::vector<std::string>{"dump", cut, "--json"}}) {
        SCOPED_TRACE(args[0]);
        const CliRun run = RunCli(args, dir.Path());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("Błąd odczytu krzywej z pliku"), std::string::npos) << run.err;
        // For dump this also rules out an opening part of the JSON printed before the error.
        EXPECT_EQ(run.out, "");
    }
    // The sound file shows that the same command works on undamaged data. Without --json the
    // output is JSON too.
    const QJsonArray json =
        ParseJson(RunCli({"dump", whole}, dir.Path()).out).object()["curves"].toArray();
    ASSERT_EQ(json.size(), 2);
    // As with info, the path is repeated as it was given on the command line.
    EXPECT_EQ(json[1].toObject()["fileName"].toString().toStdString(), whole);
}

}  // namespace
}  // namespace quorvel::test
