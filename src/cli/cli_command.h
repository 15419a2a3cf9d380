// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCommandLineParser>
#include <QStringList>

#include <string>

#include "document/operator.h"

namespace quorvel::cli {

// Exit codes of every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// One sub-command of quorvel-cli. args[0] is "quorvel-cli <name>", the rest its own arguments,
// ready for QCommandLineParser::parse.
struct CliCommand {
    const char* name;
    const char* summary;
    int (*run)(const QStringList& args);
};

// A command group registers its commands with a static CliRegistration in its own file.
class CliRegistration {
  public:
    explicit CliRegistration(CliCommand command);
};

const std::vector<CliCommand>& RegisteredCommands();

// Parses args; on an error prints it with the usage text to stderr and returns false.
bool ParseArguments(QCommandLineParser& parser, const QStringList& args);
// Prints a usage error with the parser's help text; returns kExitUsage.
int UsageError(const QCommandLineParser& parser, const QString& message);

// The operator of the command line: messages go to stderr; questions take a fixed answer.
class ConsoleOperator : public Operator {
  public:
    explicit ConsoleOperator(bool answerYes = false) : answerYes_(answerYes) {}
    void ShowMessage(const std::string& text, const std::string& caption = "") override;
    bool AskYesNo(const std::string& text, const std::string& caption = "") override;
    int MessageCount() const { return messageCount_; }

  private:
    bool answerYes_;
    int messageCount_ = 0;
};

}  // namespace quorvel::cli
