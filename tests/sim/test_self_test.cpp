// SPDX-License-Identifier: GPL-3.0-or-later
// The self-test's own verdicts: a measurement that disagrees with theory and one that cannot
// run must both fail the test, and a passing one passes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <string>
#include <vector>

#include "core/curve_params.h"
#include "sim/self_test.h"

namespace quorvel::sim {
namespace {

struct Outcome {
    bool finished = false;
    bool passed = false;
    std::vector<SelfTestRow> rows;
};

Outcome RunCases(std::vector<SelfTestCase> cases) {
    SelfTest test(std::move(cases));
    Outcome out;
    QEventLoop loop;
    QObject::connect(&test, &SelfTest::Finished, [&](bool passed) {
        out.finished = true;
        out.passed = passed;
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    test.Start();
    loop.exec();
    out.rows = test.Rows();
    EXPECT_EQ(out.passed, test.AllPassed());
    return out;
}

TEST(SelfTest, VerdictsOfPassingWrongAndFailedMeasurements) {
    const SelfTestCase good = SelfTestCases().at(0);  // the reversible sweep
    SelfTestCase wrong = good;
    // A slow couple under the reversible couple's theory: its peak is far lower.
    wrong.cell.couples.at(0).rateConstant = 1e-5;
    SelfTestCase broken = good;
    broken.set[slot::EndPotential] = broken.set[slot::StartPotential];  // refused: no sweep

    const Outcome pass = RunCases({good});
    ASSERT_TRUE(pass.finished);
    EXPECT_TRUE(pass.passed);
    ASSERT_FALSE(pass.rows.empty());
    for (const SelfTestRow& r : pass.rows) EXPECT_TRUE(r.passed) << r.name;

    const Outcome fail = RunCases({good, wrong});
    ASSERT_TRUE(fail.finished);
    EXPECT_FALSE(fail.passed);
    ASSERT_EQ(fail.rows.size(), 2 * pass.rows.size());
    EXPECT_FALSE(fail.rows[pass.rows.size()].passed);
    EXPECT_LT(fail.rows[pass.rows.size()].deviation, -10.0);
    const std::string table = SelfTest::FormatTable(fail.rows);
    EXPECT_NE(table.find("BŁĄD"), std::string::npos);
    EXPECT_NE(table.find("Wynik: test programu NIE przeszedł."), std::string::npos);

    const Outcome refused = RunCases({broken, good});
    ASSERT_TRUE(refused.finished);
    EXPECT_FALSE(refused.passed);
    ASSERT_EQ(refused.rows.size(), 1 + pass.rows.size());
    EXPECT_FALSE(refused.rows[0].passed);
    EXPECT_FALSE(refused.rows[0].error.empty());
    EXPECT_EQ(refused.rows[0].name, good.title);
    // The next measurement runs regardless.
    EXPECT_TRUE(refused.rows[1].passed);
}

}  // namespace
}  // namespace quorvel::sim

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
