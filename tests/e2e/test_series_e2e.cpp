// SPDX-License-Identifier: GPL-3.0-or-later
// quorvel-cli series against the simulated analyzer on loopback: a whole program saved as it
// says, without a window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QString>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/curve_store.h"
#include "files/curve_file_loader.h"
#include "sim/sim_server.h"

namespace quorvel {
namespace {

#ifdef QUORVEL_CLI_PATH
// Drives the command-line program as a child process against a simulated analyzer, which a server
// thread in this test offers on a loopback port. A series file of three blocks is written to a
// temporary directory and run to its end. The exit code, the messages on both output streams and
// the curves loaded back from the saved files are then checked in that order.
TEST(SeriesE2e, HeadlessSeriesSavesEveryMeasurementUnderItsEntry) {
    // The server thread needs the application object (the other tests of this program may
    // have made it already).
    if (QCoreApplication::instance() == nullptr) {
        // QCoreApplication keeps references to argc and argv, so both must outlive this block, as
        // the object itself does.
        static int argc = 1;
        static char name[] = "tests_e2e_series";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    sim::SimServerOptions options;
    options.asFastAsPossible = true;
    options.cell = sim::QuietCopy(sim::DefaultCell());
    sim::SimServerThread server(options);
    const quint16 port = server.Start();
    ASSERT_NE(port, 0);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qv_series_e2e_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string entry =
        "nr2:\"2\";nr5:\"4\";nr7:\"1\";nr9:\"-100\";nr10:\"100\";nr11:\"20\";nr12:\"50\";"
        "nr13:\"20\";nr14:\"20\";nr15:\"100\";";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // program starts. The second block carries *:"2" and its file must hold two curves; the third
    // has no such key and gives one, reported as number 3.
    std::ofstream(dir / "s.qvcfg", std::ios::binary)
        << "1:1\n{" << entry << "}\n{" << entry
        << "*:\"2\";cdelay:\"1\";bwaitinput:\"1\";fname:\"a\";cname:\"A\";ccomment:\"x\";}\n{"
        << entry << "fname:\"b.volt\";cname:\"B\";}\n";

    QProcess cli;
    // The fname values are relative. Running from "/" proves that they resolve beside the series
    // file and not in the working directory.
    cli.setWorkingDirectory("/");
    cli.start(QUORVEL_CLI_PATH,
              {"series", QString::fromStdString((dir / "s.qvcfg").string()), "--analyzer",
               QString("127.0.0.1:%1").arg(port), "--no-wait", "--timeout", "60"});
    ASSERT_TRUE(cli.waitForFinished(90000));
    const std::string err = cli.readAllStandardError().toStdString();
    const std::string out = cli.readAllStandardOutput().toStdString();
    ASSERT_EQ(cli.exitCode(), 0) << err;
    EXPECT_NE(err.find("Oczekiwanie na użytkownika (pominięte)"), std::string::npos) << err;
    EXPECT_NE(err.find("Oczekiwanie: 01s/01s"), std::string::npos) << err;
    // One line per measured curve.
    EXPECT_NE(out.find("1: A \"x\" -> " + (dir / "a.volt").string()), std::string::npos) << out;
    EXPECT_NE(out.find("3: B \"\" -> " + (dir / "b.volt").string()), std::string::npos) << out;

    CurveStore a, b;
    ASSERT_EQ(LoadCurveFile((dir / "a.volt").string(), 0, CurveFileKind::Volt, a).status,
              LoadResult::Status::Done);
    ASSERT_EQ(LoadCurveFile((dir / "b.volt").string(), 0, CurveFileKind::Volt, b).status,
              LoadResult::Status::Done);
    EXPECT_EQ(a.Count(), 2);
    EXPECT_EQ(b.Count(), 1);
    EXPECT_EQ(b.At(0)->GetCount(), 10);
    std::filesystem::remove_all(dir);
}
#endif

}  // namespace
}  // namespace quorvel
