// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "document/cquorvel_doc.h"
#include "document/scripted_operator.h"
#include "files/measurement_journal.h"

namespace quorvel {
namespace {

struct ChildPoint {
    int64_t ns = 0;
    double current = 0;
};

// What the child printed: the time and current of every point it completed.
std::vector<ChildPoint> ParseChild(const std::string& text) {
    std::vector<ChildPoint> points;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        int index = 0;
        long long ns = 0;
        char current[64] = {};
        if (std::sscanf(line.c_str(), "%d %lld %63s", &index, &ns, current) != 3) continue;
        if (index != static_cast<int>(points.size())) break;
        points.push_back({ns, std::strtod(current, nullptr)});
    }
    return points;
}

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The measuring program is killed at random moments; at the next start the journal gives back
// every point measured more than the flush interval (and a scheduling margin) before the kill,
// each with its measured value.
TEST(JournalKill, KilledMeasurementIsRestoredAtTheNextStart) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("qv_journal_kill_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::mt19937 rng(20261218);
    std::uniform_int_distribution<int> delayMs(30, 1500);
    constexpr int64_t kGuaranteeNs = 1'000'000'000;
    int rounds = 0;
    int withPoints = 0;
    int beyondGuarantee = 0;
    int guaranteedRounds = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            execl(QV_MEASURE_CHILD, QV_MEASURE_CHILD, dir.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(out[1]);
        std::string printed;
        std::thread reader([&] {
            char buffer[4096];
            ssize_t n = 0;
            while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) printed.append(buffer, n);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
        const int64_t killedAt = NowNs();
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        reader.join();
        ::close(out[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own, status " << status;
        ASSERT_EQ(printed.find("end"), std::string::npos) << "the child ran out of points";
        const std::vector<ChildPoint> measured = ParseChild(printed);
        int guaranteed = 0;
        while (guaranteed < static_cast<int>(measured.size()) &&
               measured[static_cast<size_t>(guaranteed)].ns < killedAt - kGuaranteeNs)
            ++guaranteed;

        test::ScriptedOperator op;
        View view;
        CQuorvelDoc doc(op);
        doc.AddView(&view);
        doc.Measurement().SetDataFolder(dir.string());
        op.answers.push_back(true);
        const bool offered = doc.Measurement().OfferRecovery();
        ++rounds;
        if (guaranteed > 0) ++guaranteedRounds;
        int restored = 0;
        if (offered) {
            ++withPoints;
            ASSERT_EQ(doc.Store().Count(), 1);
            const Curve& c = *doc.Store().At(0);
            restored = c.GetCount();
            // A point may reach the journal just before the child prints it.
            ASSERT_LE(restored, static_cast<int>(measured.size()) + 1);
            for (int i = 0; i < std::min(restored, static_cast<int>(measured.size())); ++i)
                ASSERT_EQ(c.GetCurrent(i), measured[static_cast<size_t>(i)].current) << i;
            if (restored > guaranteed) ++beyondGuarantee;
            // The operator cancelled the save form: the journal stays for the next start.
            doc.Store().RemoveAll();
        }
        EXPECT_GE(restored, guaranteed) << "measured " << measured.size();
        for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove(e);
    }
    std::filesystem::remove_all(dir);
    RecordProperty("rounds", rounds);
    RecordProperty("rounds_with_points", withPoints);
    std::printf("kill rounds %d, with points restored %d, with points due %d, more than due %d\n",
                rounds, withPoints, guaranteedRounds, beyondGuarantee);
    // Without rounds that had points due, the guarantee above would have checked nothing.
    EXPECT_GT(guaranteedRounds, 0);
}

}  // namespace
}  // namespace quorvel
