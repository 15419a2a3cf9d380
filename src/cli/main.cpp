// SPDX-License-Identifier: GPL-3.0-or-later
// quorvel-cli: batch work and headless measurement over the same document as the desktop
// program.
#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "cli/cli_command.h"

using quorvel::cli::RegisteredCommands;

namespace {

void PrintUsage(FILE* out) {
    std::fprintf(out, "Usage: quorvel-cli COMMAND [ARGUMENTS]\n\nCommands:\n");
    auto commands = RegisteredCommands();
    std::sort(commands.begin(), commands.end(),
              [](const auto& a, const auto& b) { return std::strcmp(a.name, b.name) < 0; });
    for (const auto& command : commands)
        std::fprintf(out, "  %-12s %s\n", command.name, command.summary);
    std::fprintf(out, "\nquorvel-cli COMMAND --help shows the arguments of a command.\n");
}

// Painting needs a GUI application; the command line draws off the screen whatever display
// there is, unless the platform is chosen explicitly.
std::unique_ptr<QCoreApplication> MakeApplication(int& argc, char** argv) {
    for (const auto& command : RegisteredCommands()) {
        if (argc < 2 || std::strcmp(argv[1], command.name) != 0 || !command.needsGui) continue;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QGuiApplication>(argc, argv);
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    const std::unique_ptr<QCoreApplication> app = MakeApplication(argc, argv);
    QCoreApplication::setApplicationName("quorvel-cli");
    QCoreApplication::setOrganizationName("Quorvel");
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        PrintUsage(stderr);
        return quorvel::cli::kExitUsage;
    }
    const QString name = args.at(1);
    if (name == "--help" || name == "-h" || name == "help") {
        PrintUsage(stdout);
        return quorvel::cli::kExitOk;
    }
    for (const auto& command : RegisteredCommands()) {
        if (name == command.name) {
            QStringList rest = args.mid(2);
            rest.prepend(QStringLiteral("quorvel-cli ") + name);
            return command.run(rest);
        }
    }
    std::fprintf(stderr, "Unknown command: %s\n\n", name.toUtf8().constData());
    PrintUsage(stderr);
    return quorvel::cli::kExitUsage;
}
