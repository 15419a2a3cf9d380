// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "core/curve_store.h"
#include "files/crash_curve.h"
#include "files/curve_file_loader.h"
#include "files/file_builder.h"
#include "files/volt_append.h"
#include "files/volt_file.h"

namespace quorvel {
namespace {

// Checks that the file holds exactly curves 0 .. n-1 of the child's sequence; gives n or -1.
// Bytes after the counted records (an append cut short) are allowed: nothing reads them.
int CheckedRecordCount(const std::string& path) {
    const std::vector<uint8_t> bytes = test::ReadFile(path);
    const int64_t walked = WalkVoltRecords(bytes);
    if (walked < 240 || walked > static_cast<int64_t>(bytes.size())) return -1;
    CurveStore store;
    // Any status but Done counts as damage, so a partly read file is not taken for a shorter sound
    // one.
    if (LoadCurveFile(path, 0, CurveFileKind::Volt, store).status != LoadResult::Status::Done)
        return -1;
    // A lost, doubled or swapped record shows at its position: curve 8 must be named c8, have 2100
    // points and start at current 8000.
    for (int i = 0; i < store.Count(); ++i) {
        const auto expected = test::CrashCurve(i);
        const Curve& read = *store.At(i);
        if (read.GetName() != expected->GetName() ||
            read.CopyCurrents() != expected->CopyCurrents() ||
            read.CopyPotentials() != expected->CopyPotentials())
            return -1;
    }
    return store.Count();
}

TEST(CrashSafety, KilledAppendLeavesEitherTheOldOrTheNewFile) {
    test::TempDir dir;
    const std::string path = (dir / "crash.volt").string();
    auto first = test::CrashCurve(0);
    Curve* list[] = {first.get()};
    ASSERT_EQ(AppendVoltCurves(path, list).code, append_code::Ok);

    // The fixed seed repeats the delays, though not the point an append has reached when the
    // signal comes.
    std::mt19937 rng(20261218);
    std::uniform_int_distribution<int> delayUs(0, 60000);
    int count = 1;
    int grewAfterKill = 0;
    for (int round = 0; round < 30; ++round) {
        // Made before the fork, so that the child has nothing to do but start the new program.
        const std::string firstIndex = std::to_string(count);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Without a COUNT argument the program appends until it is killed; an end of its own
            // means an error.
            execl(QV_APPEND_CHILD, QV_APPEND_CHILD, path.c_str(), firstIndex.c_str(),
                  static_cast<char*>(nullptr));
            // Reached only when execl fails; _exit skips the exit handlers and buffered output
            // copied from the test process.
            _exit(127);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        kill(child, SIGKILL);
        int status = 0;
        // Waiting here makes sure that the writer is gone before the file is read.
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own, status " << status;

        SCOPED_TRACE("round " + std::to_string(round));
        const int now = CheckedRecordCount(path);
        // An equal count is fine, since the kill may come before an append is complete. Damage
        // gives -1 and fails here too.
        ASSERT_GE(now, count) << "the file lost or damaged records";
        if (now > count) ++grewAfterKill;
        // The next child goes on from the count found, which keeps the sequence without gaps.
        count = now;
    }
    // Without appends that got through, the rounds would have shown nothing.
    EXPECT_GT(grewAfterKill, 0);
    EXPECT_GT(count, 1);
}

}  // namespace
}  // namespace quorvel
