// SPDX-License-Identifier: GPL-3.0-or-later
// Saving into folders that other people and programs use at the same time: temporary files
// that cannot be hijacked or left behind, links written through, concurrent appends that all
// land, and a lock held too long.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "calibration/calibration_file.h"
#include "core/curve_store.h"
#include "files/crash_curve.h"
#include "files/curve_file_loader.h"
#include "files/file_builder.h"
#include "files/file_io.h"
#include "files/volt_append.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

int Append(const std::string& path, int index, AppendMode mode = AppendMode::Append,
           int waitMs = kFileLockWaitMs) {
    auto curve = test::CrashCurve(index);
    Curve* list[] = {curve.get()};
    return AppendVoltCurves(path, list, mode, waitMs).code;
}

std::vector<std::string> StoredNames(const std::string& path) {
    CurveStore store;
    LoadCurveFile(path, 0, CurveFileKind::Volt, store);
    std::vector<std::string> names;
    for (int k = 0; k < store.Count(); ++k) names.push_back(store.At(k)->GetName());
    return names;
}

mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Every way a file is saved: appended in place, created, replaced (save as), a .cal file.
struct Saver {
    const char* what;
    bool (*save)(const std::string& path);
};
const Saver kSavers[] = {
    {"append", [](const std::string& p) { return Append(p, 1) == append_code::Ok; }},
    {"replace",
     [](const std::string& p) { return Append(p, 2, AppendMode::Replace) == append_code::Ok; }},
    {"calibration",
     [](const std::string& p) {
         Calibration cal;
         cal.rows[0] = {1, 2.0, 1.0, 0.0};
         return WriteCalibrationFile(cal, p) == CalibrationStatus::Ok;
     }},
};

TEST(SharedFolder, PlantedTemporaryNamesNeitherBlockNorReceiveTheSave) {
    for (const Saver& saver : kSavers) {
        SCOPED_TRACE(saver.what);
        test::TempDir dir;
        const fs::path target = dir / "a.volt";
        ASSERT_EQ(Append(target.string(), 0), append_code::Ok);
        // What an older version or another user may have left: the fixed temporary name as a
        // stale file, as a folder, and as a link to a file of someone else.
        test::WriteFile(dir / "victim", {1, 2, 3});
        fs::create_directory(dir / "a.volt.tmp");
        fs::create_symlink(dir / "victim", dir / ".a.volt.tmp");
        test::WriteFile(dir / "a.volt.tmp.old", {9});
        const std::set<std::string> before = Names(dir.Path());

        ASSERT_TRUE(saver.save(target.string()));
        EXPECT_EQ(test::ReadFile(dir / "victim"), (std::vector<uint8_t>{1, 2, 3}));
        EXPECT_EQ(Names(dir.Path()), before) << "a temporary file was left behind";
    }
}

TEST(SharedFolder, SaveKeepsTheTargetsPermissions) {
    for (const Saver& saver : kSavers) {
        for (const mode_t mode : {mode_t{0640}, mode_t{0664}, mode_t{0600}}) {
            SCOPED_TRACE(std::string(saver.what) + " mode " + std::to_string(mode));
            test::TempDir dir;
            const fs::path target = dir / "a.volt";
            ASSERT_EQ(Append(target.string(), 0), append_code::Ok);
            ASSERT_EQ(::chmod(target.c_str(), mode), 0);
            ASSERT_TRUE(saver.save(target.string()));
            EXPECT_EQ(ModeOf(target), mode);
        }
    }
}

TEST(SharedFolder, FailedReplaceRemovesItsTemporaryFile) {
    test::TempDir dir;
    // A folder holding a file cannot be renamed over: the replace fails at its last step.
    const fs::path target = dir / "busy.volt";
    fs::create_directory(target);
    test::WriteFile(target / "inside", {1});
    {
        SafeFileWriter writer(target.string());
        ASSERT_TRUE(writer.Open());
        ASSERT_TRUE(writer.Write(std::string("data")));
        ASSERT_TRUE(writer.Finish());
        EXPECT_FALSE(writer.Replace());
        EXPECT_FALSE(fs::exists(writer.TempPath()));
    }
    {
        // Abandoned half-way (an error of the caller between the steps).
        SafeFileWriter writer((dir / "other.volt").string());
        ASSERT_TRUE(writer.Open());
        ASSERT_TRUE(writer.Write(std::string("part")));
    }
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"busy.volt"});
    EXPECT_EQ(Append(target.string(), 0, AppendMode::Replace), append_code::CannotReplace);
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"busy.volt"});
}

TEST(SharedFolder, LinkedTargetIsWrittenThroughAndStaysALink) {
    for (const Saver& saver : kSavers) {
        for (const bool relative : {false, true}) {
            SCOPED_TRACE(std::string(saver.what) + (relative ? " relative" : " absolute"));
            test::TempDir dir;
            fs::create_directory(dir / "real");
            const fs::path real = dir / "real" / "a.volt";
            ASSERT_EQ(Append(real.string(), 0), append_code::Ok);
            const fs::path link = dir / "link.volt";
            fs::create_symlink(relative ? fs::path("real/a.volt") : real, link);

            ASSERT_TRUE(saver.save(link.string()));
            EXPECT_TRUE(fs::is_symlink(link));
            EXPECT_EQ(test::ReadFile(link), test::ReadFile(real));
            EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"real", "link.volt"}));
            EXPECT_EQ(Names(dir / "real"), std::set<std::string>{"a.volt"});
        }
    }
    // A link whose file does not exist yet: the save creates that file.
    test::TempDir dir;
    fs::create_symlink("made.volt", dir / "link.volt");
    ASSERT_EQ(Append((dir / "link.volt").string(), 3), append_code::Ok);
    EXPECT_TRUE(fs::is_symlink(dir / "link.volt"));
    EXPECT_EQ(StoredNames((dir / "made.volt").string()), std::vector<std::string>{"c3"});
}

TEST(SharedFolder, TwoProgramsAppendingConcurrentlyLoseNoCurve) {
    test::TempDir dir;
    const std::string path = (dir / "shared.volt").string();
    constexpr int kEach = 120;
    // Both start on a file that does not exist yet, so they also race to create it.
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        const std::string first = std::to_string(c * 1000);
        const std::string count = std::to_string(kEach);
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            execl(QV_APPEND_CHILD, QV_APPEND_CHILD, path.c_str(), first.c_str(), count.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    for (const pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    const std::vector<std::string> names = StoredNames(path);
    EXPECT_EQ(names.size(), size_t{2 * kEach});
    std::set<std::string> expected;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kEach; ++i) expected.insert("c" + std::to_string(c * 1000 + i));
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
    EXPECT_TRUE(VerifyVoltFile(path));
}

TEST(SharedFolder, LockHeldTooLongGivesBusyAndKeepsTheFile) {
    test::TempDir dir;
    const std::string path = (dir / "held.volt").string();
    ASSERT_EQ(Append(path, 0), append_code::Ok);
    const std::vector<uint8_t> before = test::ReadFile(path);
    const int holder = ::open(path.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    EXPECT_EQ(Append(path, 1, AppendMode::Append, 50), append_code::Busy);
    EXPECT_EQ(Append(path, 1, AppendMode::Replace, 50), append_code::Busy);
    EXPECT_EQ(test::ReadFile(path), before);
    ::close(holder);
    EXPECT_EQ(Append(path, 1, AppendMode::Append, 50), append_code::Ok);
    EXPECT_EQ(StoredNames(path), (std::vector<std::string>{"c0", "c1"}));
}

TEST(SharedFolder, AppendGrowsTheFileInPlaceAndDropsAnUnfinishedTail) {
    test::TempDir dir;
    const std::string path = (dir / "grow.volt").string();
    ASSERT_EQ(Append(path, 0), append_code::Ok);
    const std::vector<uint8_t> one = test::ReadFile(path);
    // A second name for the file shows that it is the same file that grew, not a copy.
    fs::create_hard_link(path, dir / "same.volt");
    // What a crash between writing a record and counting it leaves behind.
    std::vector<uint8_t> torn = one;
    torn.insert(torn.end(), {7, 7, 7, 7, 7});
    test::WriteFile(path, torn);

    ASSERT_EQ(Append(path, 1), append_code::Ok);
    const std::vector<uint8_t> two = test::ReadFile(path);
    EXPECT_EQ(test::ReadFile(dir / "same.volt"), two);
    EXPECT_TRUE(VerifyVoltFile(path));
    EXPECT_EQ(StoredNames(path), (std::vector<std::string>{"c0", "c1"}));
    EXPECT_TRUE(std::equal(one.begin() + 4, one.end(), two.begin() + 4));
}

TEST(SharedFolder, CalibrationSaveReplacesTheFileInsteadOfTruncatingIt) {
    test::TempDir dir;
    const fs::path path = dir / "k.cal";
    Calibration cal;
    cal.rows[0] = {1, 2.0, 1.0, 0.0};
    ASSERT_EQ(WriteCalibrationFile(cal, path.string()), CalibrationStatus::Ok);
    const std::vector<uint8_t> first = test::ReadFile(path);
    // The old version stays whole under a second name: the new one was written beside it and
    // renamed, so no moment existed in which the file was empty.
    fs::create_hard_link(path, dir / "old.cal");
    cal.rows[1] = {1, 4.0, 3.0, 0.0};
    ASSERT_EQ(WriteCalibrationFile(cal, path.string()), CalibrationStatus::Ok);
    EXPECT_EQ(test::ReadFile(dir / "old.cal"), first);
    EXPECT_EQ(test::ReadFile(path).size(), size_t{20 + 2 * 16});
}

}  // namespace
}  // namespace quorvel
