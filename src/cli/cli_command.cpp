// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_command.h"
#include "cli/option_values.h"

#include <QCoreApplication>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace quorvel::cli {

namespace {
// Holds the plumbing that the commands share. Static CliRegistration objects fill one list, which
// a function-local static creates on first use, so registrations in other source files may run in
// any order before main. A command then calls ParseCommandLine, which remembers the typed name
// that HelpText and UsageError later print. The remaining helpers turn option text into codes,
// write JSON and count the messages shown to the operator.
std::vector<CliCommand>& Commands() {
    static std::vector<CliCommand> commands;
    return commands;
}

// "quorvel-cli <command>", as main passes it in args[0].
QString& CommandLineName() {
    static QString name;
    return name;
}
}  // namespace

CliRegistration::CliRegistration(CliCommand command) {
    Commands().push_back(command);
}

const std::vector<CliCommand>& RegisteredCommands() {
    return Commands();
}

std::optional<int> ParseCommandLine(QCommandLineParser& parser, const QStringList& args) {
    // Stored before parsing, so the usage text after a parse error already names the command.
    if (!args.isEmpty()) CommandLineName() = args.first();
    parser.addHelpOption();
    // parse() hands errors back, where process() would exit the program itself.
    if (!parser.parse(args)) return UsageError(parser, parser.errorText());
    if (parser.isSet("help") || parser.isSet("help-all")) {
        std::fputs(HelpText(parser).toUtf8().constData(), stdout);
        return kExitOk;
    }
    return std::nullopt;
}

QString HelpText(const QCommandLineParser& parser) {
    QString text = parser.helpText();
    // The parser names the executable file; the usage line must show the command as typed.
    const QStringList appArgs = QCoreApplication::arguments();
    const QString executable = "Usage: " + (appArgs.isEmpty() ? QString() : appArgs.first());
    // The trailing space makes the whole executable name match. With "quorvel-cli info" typed,
    // "Usage: ./quorvel-cli [options]" becomes "Usage: quorvel-cli info [options]"; text that
    // starts otherwise stays as it is.
    if (!CommandLineName().isEmpty() && !appArgs.isEmpty() && text.startsWith(executable + " "))
        text.replace(0, executable.size(), "Usage: " + CommandLineName());
    return text;
}

int UsageError(const QCommandLineParser& parser, const QString& message) {
    std::fprintf(stderr, "%s\n\n%s", message.toUtf8().constData(),
                 HelpText(parser).toUtf8().constData());
    return kExitUsage;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return kExitFailure;
}

std::optional<int> ToInt(const QString& text, int min, int max) {
    return ParseInt(text.toStdString(), min, max);
}

int Choice(const QString& text, std::initializer_list<std::pair<const char*, int>> choices) {
    // The match is exact and case-sensitive, and the first pair wins: with potential=0 and time=1,
    // "time" gives 1 and "Time" gives -1. Codes must not be negative, or callers take them for no
    // match.
    for (const auto& [name, code] : choices)
        if (text == QLatin1String(name)) return code;
    return -1;
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    // Unsigned, because UTF-8 bytes from 0x80 up would be negative in a signed char and fall into
    // the control character branch.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string JsonNumber(double value) {
    if (!std::isfinite(value)) return "null";
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    // to_chars writes no terminator, so result.ptr marks the end.
    return std::string(buf, result.ptr);
}

void ConsoleOperator::ShowMessage(const std::string& text, const std::string& caption) {
    (void)caption;
    // Commands compare this count with zero to learn whether a document call reported a problem.
    ++messageCount_;
    std::fprintf(stderr, "%s\n", text.c_str());
}

bool ConsoleOperator::AskYesNo(const std::string& text, const std::string& caption) {
    (void)caption;
    // Echoes the fixed answer beside the question; messageCount_ stays unchanged, so a question
    // alone is not taken for a failure.
    std::fprintf(stderr, "%s %s\n", text.c_str(), answerYes_ ? "Tak" : "Nie");
    return answerYes_;
}

}  // namespace quorvel::cli
