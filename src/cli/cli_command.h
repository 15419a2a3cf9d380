// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCommandLineParser>
#include <QStringList>

#include <climits>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
    // The command paints with the toolkit (a PDF), which needs a GUI application object.
    bool needsGui = false;
};

// A command group registers its commands with a static CliRegistration in its own file.
class CliRegistration {
  public:
    explicit CliRegistration(CliCommand command);
};

const std::vector<CliCommand>& RegisteredCommands();

// Parses args (adding --help). Gives the exit status when parsing ends the command: kExitUsage
// after a parse error, printed with the usage text to stderr, or kExitOk after --help, whose
// text goes to stdout. Gives nothing when the command goes on.
std::optional<int> ParseCommandLine(QCommandLineParser& parser, const QStringList& args);
// The parser's help text, its usage line naming the command rather than the executable.
QString HelpText(const QCommandLineParser& parser);
// Prints a usage error with the parser's help text; returns kExitUsage.
int UsageError(const QCommandLineParser& parser, const QString& message);
// Prints a failure message to stderr; returns kExitFailure.
int Fail(const std::string& message);

// A whole number within [min, max] written exactly as one (see option_values.h), or nothing.
std::optional<int> ToInt(const QString& text, int min = INT32_MIN, int max = INT32_MAX);
// The code paired with text among the choices of an option, or -1 when it names none of them.
int Choice(const QString& text, std::initializer_list<std::pair<const char*, int>> choices);

// JSON text of a string (UTF-8 passes through) and of a number in its shortest form that reads
// back to the same double; null for an infinite or undefined number.
std::string JsonString(const std::string& text);
std::string JsonNumber(double value);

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
