// SPDX-License-Identifier: GPL-3.0-or-later
// quorvel-cli selftest: the fixed measurements of the self-test against the simulated analyzer
// in this process, compared with theory; exit 0 only when every comparison passes.
#include <QCoreApplication>
#include <QEventLoop>

#include <cstdio>

#include "cli/cli_command.h"
#include "sim/self_test.h"

namespace quorvel::cli {
namespace {

int RunSelfTest(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Runs fixed measurements against the built-in simulated analyzer and compares peak "
        "currents, potentials and plateaus with theory.");
    if (const auto end = ParseCommandLine(parser, args)) return *end;
    if (!parser.positionalArguments().isEmpty()) {
        return UsageError(parser, "selftest takes no arguments.");
    }
    sim::SelfTest test;
    QEventLoop loop;
    QObject::connect(&test, &sim::SelfTest::RowsChanged, [&test] {
        if (test.CasesDone() > 0) {
            std::fprintf(stderr, "pomiar %d z %d zakończony\n", test.CasesDone(), test.CaseCount());
        }
    });
    QObject::connect(&test, &sim::SelfTest::Finished, &loop, &QEventLoop::quit);
    test.Start();
    loop.exec();
    std::fputs(sim::SelfTest::FormatTable(test.Rows()).c_str(), stdout);
    return test.AllPassed() ? kExitOk : kExitFailure;
}

const CliRegistration kSelfTest({"selftest", "Check the computations against theory",
                                 &RunSelfTest});

}  // namespace
}  // namespace quorvel::cli
