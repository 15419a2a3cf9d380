// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "core/curve_params.h"
#include "files/curve_file_loader.h"
#include "files/volt_append.h"

// Starts the command line program as a child process, and builds, stores and reads back the curves
// it works on. A test makes a ScratchDir, puts its input there with MakeCurve and WriteCurves, and
// hands the same folder to RunCli, which returns the exit status and both output texts. Split and
// ParseJson then take those texts apart. The child gets the environment of the test process
// through environ.
extern char** environ;

namespace quorvel::test {

CliRun RunCli(const std::vector<std::string>& args, const std::filesystem::path& dir) {
    CliRun run;
    // Files take the output instead of pipes, so a child that prints a lot cannot block on a full
    // pipe while waitpid waits for it. Two runs at once in one folder would clash on these names.
    const std::string outPath = (dir / ".cli_stdout").string();
    const std::string errPath = (dir / ".cli_stderr").string();
    std::vector<std::string> argv{QUORVEL_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    // The pointers aim into the strings of argv, which must stay unchanged until posix_spawn
    // returns.
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Actions run in the order added. A relative dir makes outPath relative to the test's own
    // folder, so the opens must come before this change of folder.
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error instead of setting errno. The run then keeps exitCode -1 and
    // empty texts.
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << cargv[0];
        return run;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, which no normal exit can yield.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadWhole(outPath);
    run.err = ReadWhole(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return run;
}

ScratchDir::ScratchDir() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("quorvel-cli-test-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    // An exception leaving a destructor would end the test program, so the overload that reports
    // through an error_code is used.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::unique_ptr<Curve> MakeCurve(const std::string& name, int technique,
                                 const std::vector<double>& currents, double start, double step) {
    const int n = static_cast<int>(currents.size());
    auto curve = std::make_unique<Curve>(n);
    CurveParams p{};
    p[slot::Technique] = technique;
    p[slot::CurrentRange] = 3;
    p[slot::MeasurementMode] = 1;
    p[slot::Electrode] = electrode::Stationary;
    p[slot::StartPotential] = static_cast<int32_t>(start);
    // One step past the last point, cut to whole mV: five points from -500 in steps of 4 end at
    // -484 and give -480 here.
    p[slot::EndPotential] = static_cast<int32_t>(start + step * n);
    p[slot::StepOrRate] = 4;
    p[slot::PointCount] = n;
    p[slot::Day] = 1;
    p[slot::Month] = 6;
    p[slot::Year] = 2026;
    curve->SetParams(p);
    curve->SetName(name);
    curve->SetComment("komentarz " + name);
    for (int k = 0; k < n; ++k) curve->AddPoint(10.0 * k, start + step * k, currents[k]);
    return curve;
}

void WriteCurves(const std::string& path, const std::vector<std::unique_ptr<Curve>>& curves) {
    std::vector<Curve*> list;
    for (const auto& curve : curves) list.push_back(curve.get());
    // ASSERT leaves only this function; the calling test goes on after a failure.
    ASSERT_EQ(AppendVoltCurves(path, list, AppendMode::Replace).code, append_code::Ok) << path;
}

std::vector<std::unique_ptr<Curve>> ReadCurves(const std::string& path) {
    CurveStore store;
    const LoadResult result = LoadCurveFile(path, 0, CurveFileKindOf(path), store);
    EXPECT_EQ(result.status, LoadResult::Status::Done) << path;
    // Curves are taken from the back and put in front, which keeps the file's order: C, then B C,
    // then A B C.
    std::vector<std::unique_ptr<Curve>> curves;
    while (store.Count() > 0) curves.insert(curves.begin(), store.Detach(store.Count() - 1));
    return curves;
}

std::vector<double> Currents(const Curve& curve) {
    std::vector<double> values;
    for (int k = 0; k < curve.GetCount(); ++k) values.push_back(curve.GetCurrent(k));
    return values;
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    size_t from = 0;
    // "a,,b," gives "a", "" and "b"; an empty text gives no pieces. The separator must not be
    // empty, or from would not advance.
    while (from < text.size()) {
        const size_t at = text.find(separator, from);
        if (at == std::string::npos) {
            parts.push_back(text.substr(from));
            break;
        }
        parts.push_back(text.substr(from, at - from));
        from = at + separator.size();
    }
    return parts;
}

QJsonDocument ParseJson(const std::string& text) {
    QJsonParseError error;
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray(text.data(), qsizetype(text.size())), &error);
    // ASSERT cannot be used in a function that returns a value. After a parse error doc is null,
    // and its object and array are empty.
    EXPECT_EQ(error.error, QJsonParseError::NoError)
        << error.errorString().toStdString() << " in " << text.substr(0, 200);
    return doc;
}

}  // namespace quorvel::test
