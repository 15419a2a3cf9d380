// SPDX-License-Identifier: GPL-3.0-or-later
// Exit status and messages of every command group: 1 for a failure with its message on
// stderr, 2 for a usage error with the command's usage text, 0 for --help on stdout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_test_support.h"
#include "core/curve_params.h"

namespace quorvel::test {
namespace {

// Runs the program once per row of a table of wrong and help calls, and compares the exit status
// and a piece of the message. Two small curve files are written first; then the rows run one after
// another in the same folder, so relative names in their arguments refer to it. The expected
// status also decides what else is checked: help must leave stderr empty, a failed command must
// leave no o.volt, and a usage error must show a usage text. A new command or option needs just a
// new row.
struct ExitCase {
    // The program name is left out, so an empty list is a call without a command.
    std::vector<std::string> args;
    int exitCode;
    std::string message;  // must stand in stderr (stdout for --help)
};

TEST(CliExitCodes, FailuresAndUsageErrorsOfEveryCommand) {
    ScratchDir dir;
    std::vector<std::unique_ptr<Curve>> curves;
    // The curves have 8 and 9 points. That difference makes average refuse the file, and index 8
    // lies outside the first curve but inside the second, so the messages have to name curve 0.
    curves.push_back(MakeCurve("krotka", technique::DifferentialPulse, {1, 2, 3, 4, 5, 6, 7, 8}));
    curves.push_back(MakeCurve("dluga", technique::DifferentialPulse, {1, 2, 3, 4, 5, 6, 7, 8, 9}));
    WriteCurves(dir.File("two.volt"), curves);
    std::vector<std::unique_ptr<Curve>> one;
    // A single curve of 8 points, with indexes 0 to 7: of the markers 0,1,6,8 only the last one is
    // outside. As the file can be read, the rows that use it with a wrong option fail because of
    // that option.
    one.push_back(MakeCurve("jedna", technique::DifferentialPulse, {1, 3, 2, 5, 4, 6, 5, 7}));
    WriteCurves(dir.File("one.volt"), one);

    // The names notes.txt, missing.volt, brak.cal and the folder brak are not created, and the
    // rows that use them rely on that. The status cannot be guessed from the fault alone: info
    // refuses the ending of notes.txt as a usage error, while smooth reports the same name as a
    // failure. For calibrate, a malformed standard such as "1" gives 2, but one well-formed
    // standard, too few for a line, gives 1. Likewise a missing --volume gives 2, and a --v0 of 0,
    // which can be read but not computed with, gives 1.
    const std::vector<ExitCase> cases = {
        {{}, 2, "Usage: quorvel-cli COMMAND"},
        {{"nosuch"}, 2, "Unknown command: nosuch"},
        // info, dump, export, demo
        {{"info"}, 2, "Exactly one FILE is needed."},
        {{"info", "notes.txt"}, 2, "FILE must end in .volt or .vol."},
        {{"info", "missing.volt"}, 1, "Plik nie zawiera danych"},
        {{"dump", "two.volt", "--bogus"}, 2, "Unknown option 'bogus'."},
        {{"export", "two.volt"}, 2, "Give exactly one of --csv OUT and --txt OUT."},
        {{"export", "two.volt", "--csv", "a", "--x", "depth"}, 2, "--x takes potential or time."},
        {{"demo", "a.volt", "b.volt"}, 2, "Exactly one OUT file is needed."},
        {{"info", "--help"}, 0, "Usage: quorvel-cli info [options] FILE"},
        // processing
        {{"smooth", "one.volt"}, 2, "Expected IN and OUT."},
        {{"smooth", "one.volt", "o.volt", "--method", "spline"},
         2,
         "--method takes sg, fft, median or adaptive."},
        {{"smooth", "one.volt", "o.volt", "--method", "sg", "--degree", "x"},
         2,
         "--degree takes a whole number."},
        {{"smooth", "one.volt", "o.volt", "--method", "sg", "--confidence", "90"},
         2,
         "--confidence takes 95 or 99."},
        {{"smooth", "notes.txt", "o.volt", "--method", "sg"},
         1,
         "Not a curve file (.volt or .vol): notes.txt"},
        {{"smooth", "missing.volt", "o.volt", "--method", "sg"},
         1,
         "Cannot read the curves of missing.volt"},
        {{"despike", "one.volt", "o.volt", "--model-degree", "4"},
         2,
         "--model-degree takes 1, 2 or 3."},
        {{"background", "one.volt", "o.volt", "--markers", "0,1,2"},
         2,
         "--markers takes four point indexes I1,I2,I3,I4."},
        {{"background", "one.volt", "o.volt", "--markers", "0,1,6,8"},
         1,
         "Curve 0 has 8 points; marker 8 is outside it."},
        {{"average", "two.volt", "o.volt"},
         1,
         "The curves differ in their number of points; nothing was averaged."},
        {{"peaks", "one.volt", "extra"}, 2, "Expected IN."},
        {{"height", "one.volt", "--from", "1"}, 2, "--from and --to take point indexes."},
        {{"height", "one.volt", "--from", "1", "--to", "2", "--shape", "step"},
         2,
         "--shape takes peak or wave."},
        {{"height", "two.volt", "--from", "0", "--to", "8"},
         1,
         "Curve 0 has 8 points; the markers are outside it."},
        {{"smooth", "--help"}, 0, "Usage: quorvel-cli smooth [options] IN OUT"},
        // calibrate
        {{"calibrate"}, 2, "At least one --standard C:H or a --cal file is needed."},
        {{"calibrate", "--cal", "brak.cal"}, 1, "Próba otwarcia pliku nie powiodła się"},
        {{"calibrate", "--standard", ":2", "--standard", "2:3"}, 2, "Not a standard C:H: :2"},
        {{"calibrate", "--standard", "1:2", "--v0", "10", "--volume", "0.1"},
         2,
         "A standard addition needs --v0, --cw and a --volume per standard."},
        {{"calibrate", "--standard", ":2", "--standard", ":3", "--v0", "10", "--cw", "1",
          "--volume", "0.1"},
         2,
         "Give one --volume per standard (2)."},
        {{"calibrate", "--standard", ":2", "--standard", ":3", "--v0", "0", "--cw", "1", "--volume",
          "0.1", "--volume", "0.2", "--ignore-standard-volume"},
         1,
         "Niepoprawne dane"},
        {{"calibrate", "--standard", "1:2", "--standard", "2:3", "--save-cal", "brak/x.cal"},
         1,
         "Błąd podczas zapisu kalibracji do pliku"},
        {{"calibrate", "--standard", "1"}, 2, "Not a standard C:H: 1"},
        {{"calibrate", "--standard", "1:2", "--standard", "2:3", "--method", "guess"},
         2,
         "Unknown method: guess"},
        {{"calibrate", "--standard", "1:2", "--standard", "2:3", "--through-zero", "maybe"},
         2,
         "--through-zero takes yes or no."},
        {{"calibrate", "--standard", "1:2", "--standard", "2:3", "--blank-sd", "0"},
         2,
         "--blank-sd takes a number above 0 (nA)."},
        {{"calibrate", "--standard", "1:2.1"}, 1, "Brak krzywych do kalibracji"},
        {{"calibrate", "--help"}, 0, "Usage: quorvel-cli calibrate [options]"},
        // statistics
        {{"statistics", "two.volt"}, 2, "--from and --to take point indexes."},
        {{"statistics", "two.volt", "--from", "0", "--to", "8"},
         1,
         "Curve 0 has 8 points; the markers are outside it."},
        {{"statistics", "two.volt", "--from", "0", "--to", "3", "--curve", "2"},
         2,
         "--curve takes the index of a curve of IN."},
        {{"statistics", "two.volt", "--cal", "brak.cal"},
         1,
         "Próba otwarcia pliku nie powiodła się"},
        {{"statistics", "two.volt", "--from", "0", "--to", "3", "--standard", "1:2"},
         1,
         "Brak krzywych do kalibracji"},
    };
    // The folder outlives the single rows. If one of them wrongly wrote o.volt, the later failing
    // rows would report it too, so the first failure is the one to look at.
    for (const ExitCase& c : cases) {
        std::string line;
        // The joined arguments name the row in a failure report, as the table has no labels. The
        // row without arguments shows an empty trace.
        for (const std::string& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        const CliRun run = RunCli(c.args, dir.Path());
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        // Both sides are strings of run, so this binds to one of them without a copy, and run must
        // outlive it.
        const std::string& text = c.exitCode == 0 ? run.out : run.err;
        // The message may stand anywhere in the text, since a usage text can follow it.
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        if (c.exitCode == 0) {
            // Help that was asked for is a success and belongs on stdout alone.
            EXPECT_EQ(run.err, "");
        } else {
            // Nothing is written for a command that did not succeed.
            EXPECT_FALSE(std::filesystem::exists(dir.File("o.volt")));
        }
        // A usage error shows the usage text after its message.
        if (c.exitCode == 2) {
            // The beginning shared by the general usage text and those of the commands, so this
            // holds for an unknown command as well.
            EXPECT_NE(run.err.find("Usage: quorvel-cli"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace quorvel::test
