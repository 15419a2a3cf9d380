// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_command.h"

#include <cstdio>

namespace quorvel::cli {

namespace {
std::vector<CliCommand>& Commands() {
    static std::vector<CliCommand> commands;
    return commands;
}
}  // namespace

CliRegistration::CliRegistration(CliCommand command) {
    Commands().push_back(command);
}

const std::vector<CliCommand>& RegisteredCommands() {
    return Commands();
}

bool ParseArguments(QCommandLineParser& parser, const QStringList& args) {
    parser.addHelpOption();
    if (parser.parse(args)) return true;
    UsageError(parser, parser.errorText());
    return false;
}

int UsageError(const QCommandLineParser& parser, const QString& message) {
    std::fprintf(stderr, "%s\n\n%s", message.toUtf8().constData(),
                 parser.helpText().toUtf8().constData());
    return kExitUsage;
}

void ConsoleOperator::ShowMessage(const std::string& text, const std::string& caption) {
    (void)caption;
    ++messageCount_;
    std::fprintf(stderr, "%s\n", text.c_str());
}

bool ConsoleOperator::AskYesNo(const std::string& text, const std::string& caption) {
    (void)caption;
    std::fprintf(stderr, "%s %s\n", text.c_str(), answerYes_ ? "Tak" : "Nie");
    return answerYes_;
}

}  // namespace quorvel::cli
