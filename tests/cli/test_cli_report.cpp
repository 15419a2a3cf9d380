// SPDX-License-Identifier: GPL-3.0-or-later
// report: the PDF of each kind, read back as text with the system's PDF tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "cli/cli_test_support.h"
#include "core/curve_params.h"

namespace quorvel::test {
namespace {

// Output of a shell command, or "" when it could not run.
std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        // The buffer has no terminating zero, so each block is appended with the count fread
        // returned. The loop ends when fread returns 0, at the end of the command's output.
        char buffer[4096];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
        ::pclose(pipe);
    }
    return out;
}

// Returns -1 when pdfinfo prints no page line, for instance because the file is missing; no case
// expects that number, so the comparison fails cleanly.
int PageCount(const std::string& pdf) {
    const std::string info = Capture("pdfinfo '" + pdf + "' 2>/dev/null");
    const size_t at = info.find("Pages:");
    // Six is the length of "Pages:". std::stoi skips the padding spaces and stops after the
    // digits, so "Pages:   3" gives 3.
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

// A calibration file: markers, unit 0 (mM) and the (concentration, height) records.
void WriteCalibration(const std::string& path, int32_t from, int32_t to,
                      const std::vector<std::pair<double, double>>& points) {
    std::ofstream out(path, std::ios::binary);
    // Writes the bytes of the value as they lie in memory, so the argument's type decides the
    // width of the field. The exact types below are therefore part of the format: a plain 0 in
    // place of int16_t{0} would shift everything after it.
    auto put = [&out](const auto& value) {
        out.write(reinterpret_cast<const char*>(&value), sizeof value);
    };
    put(from);
    put(to);
    put(to);
    put(int32_t{0});
    put(int16_t{0});
    // The header takes 20 bytes up to and including this count, and each record adds two doubles,
    // 16 bytes. The three points used here make a file of 68 bytes.
    put(static_cast<uint16_t>(points.size()));
    for (const auto& [c, h] : points) {
        put(c);
        put(h);
    }
}

// GoogleTest builds a new fixture for each test, so each starts with its own folder and freshly
// written input files.
class CliReport : public testing::Test {
  protected:
    void SetUp() override {
        std::vector<double> currents;
        // A triangular peak of 3 µA at point 100 on a zero baseline.
        for (int k = 0; k < 200; ++k)
            currents.push_back(std::max(0.0, 3.0 - 0.3 * std::abs(k - 100)));
        std::vector<std::unique_ptr<Curve>> curves;
        // Order matters: --curve 1 in the tests means the second curve. The accented letter in the
        // first name checks that the report can put it in capitals, as PRÓBKA.
        curves.push_back(MakeCurve("próbka", technique::DifferentialPulse, currents));
        curves.push_back(MakeCurve("inna", technique::LinearSweep, currents));
        WriteCurves(dir.File("pomiar.volt"), curves);
        WriteCalibration(dir.File("olow.cal"), 80, 120, {{1, 2.1}, {2, 3.9}, {3, 6.0}});
    }
    ScratchDir dir;
};

TEST_F(CliReport, EachKindAsPdfText) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int pages;
        std::vector<std::string> lines;
    };
    // The calibration result can be followed by hand. The least-squares line through (1, 2.1), (2,
    // 3.9) and (3, 6.0) has slope 1.95 and intercept 0.1, so a peak height of 3 gives (3 - 0.1) /
    // 1.95 = 1.48718.
    const std::vector<Case> cases = {
        {"curve and parameters",
         {"--kind", "0"},
         1,
         {"Quorvel 1.1", "PARAMETRY POMIARU", "Nazwa krzywej : PRÓBKA", "POTENCJAŁ",
          "Próbkowanie : pojedyncze, 200 punktów", "Strona 1/1"}},
        {"standard with calibration and description",
         {"--kind", "1", "--cal", "olow.cal", "--description", "Woda z kranu", "--sample", "P-17",
          "--operator", "J. Nowak", "--validation", "zatwierdzono"},
         1,
         {"Opis: Woda z kranu", "Próbka: P-17", "Operator: J. Nowak", "Walidacja: zatwierdzono",
          "Metoda: krzywa kalibracyjna", "KALIBRACJA", "l. punktów = 3", "Stężenie",
          "Wynik oznaczenia otrzymany dla krzywej PRÓBKA", "wynosi 1.48718 # 0.965857 mM."}},
        {"full with its table pages",
         {"--kind", "2"},
         3,
         {"PARAMETRY POMIARU", "nr punktu", "E / mV", "i / nA", "155.", "199.", "Strona 2/3",
          "Strona 3/3"}},
        {"a linear curve chosen by index",
         {"--kind", "1", "--curve", "1"},
         1,
         {"Technika : LSV", "Nazwa krzywej : INNA", "Metoda: "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"report", "pomiar.volt", "--pdf", "out.pdf"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The cases share one output name. Without the removal, a run that wrote nothing could
        // pass on the previous case's PDF. Removing a file that does not exist is no error, so the
        // first pass works too.
        std::filesystem::remove(dir.File("out.pdf"));
        const CliRun run = RunCli(args, dir.Path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(PageCount(dir.File("out.pdf")), c.pages);
        // -layout keeps text that stands on one printed line together, so phrases made of several
        // pieces can be found, and the final dash sends the text to standard output.
        const std::string text = Capture("pdftotext -layout '" + dir.File("out.pdf") + "' -");
        for (const std::string& line : c.lines)
            EXPECT_NE(text.find(line), std::string::npos) << line;
    }
}

TEST_F(CliReport, StandardReportWithoutCalibrationSaysSoAndStillWrites) {
    const CliRun run =
        RunCli({"report", "pomiar.volt", "--kind", "1", "--pdf", "out.pdf"}, dir.Path());
    EXPECT_EQ(run.exitCode, 0);
    // The missing calibration is a message on the error stream, not a failure: the exit code stays
    // 0 and the PDF is written.
    EXPECT_NE(run.err.find("Brak krzywych do obliczeń"), std::string::npos);
    const std::string text = Capture("pdftotext '" + dir.File("out.pdf") + "' -");
    // This has to hold for the next check to mean anything, because an empty text would contain no
    // KALIBRACJA either.
    EXPECT_NE(text.find("PARAMETRY POMIARU"), std::string::npos);
    EXPECT_EQ(text.find("KALIBRACJA"), std::string::npos);
}

TEST_F(CliReport, RefusesWhatItCannotPrint) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
    };
    // Exit code 2 stands for a command line that is wrong in itself, 1 for a well-formed one that
    // fails on its data or files. The input holds curves 0 and 1, so index 2 is the first one past
    // the end.
    const std::vector<Case> cases = {
        {"kind outside 0-2", {"report", "pomiar.volt", "--kind", "3", "--pdf", "x.pdf"}, 2},
        {"no PDF named", {"report", "pomiar.volt", "--kind", "0"}, 2},
        {"curve index past the file",
         {"report", "pomiar.volt", "--kind", "0", "--curve", "2", "--pdf", "x.pdf"},
         1},
        {"missing calibration file",
         {"report", "pomiar.volt", "--kind", "1", "--cal", "brak.cal", "--pdf", "x.pdf"},
         1},
        {"unwritable PDF",
         {"report", "pomiar.volt", "--kind", "0", "--pdf", "no/such/dir/x.pdf"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = RunCli(c.args, dir.Path());
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        // A refused report must not leave a PDF behind. The name is shared by the cases, so a
        // stray file would also fail those after it.
        EXPECT_FALSE(std::filesystem::exists(dir.File("x.pdf")));
    }
}

}  // namespace
}  // namespace quorvel::test
