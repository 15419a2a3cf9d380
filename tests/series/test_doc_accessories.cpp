// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>
#include <string>
#include <vector>

#include "series/series_fixture.h"

namespace quorvel {
namespace {

// Drives the document's accessory settings, the hammer and valve tests and the drop test through
// the simulated transport. The tests check both ends: the exact bytes of the last accessory
// command, and what the document stored or told the operator. Faults are injected by setting the
// transport's connect or send error between calls. The drop test runs in virtual time, so its
// pulse counts come from the simulator and reach the test through the pulse listener.
class DocAccessoriesTest : public test::SeriesFixture {
  public:
    DocAccessories& Acc() { return doc.Accessories(); }
    // The meaningful bytes of the last command 12.
    std::array<uint8_t, protocol::kAccessoryCommandLength> LastAccessoryBytes() {
        const auto sent = transport.CommandsOf(protocol::command::Accessories);
        std::array<uint8_t, protocol::kAccessoryCommandLength> out{};
        // With no command sent the array stays all zero, so a comparison with expected bytes fails
        // on the leading 0x0C instead of reading an empty vector.
        if (!sent.empty()) std::copy_n(sent.back().begin(), out.size(), out.begin());
        return out;
    }
};

using Bytes = std::array<uint8_t, protocol::kAccessoryCommandLength>;

TEST_F(DocAccessoriesTest, EachButtonSendsItsCommand12) {
    const AccessoryValues v{60, 35, 300 - 200, true, false};
    ASSERT_TRUE(Acc().Open());
    // Opening sends the stored values of a new document, no request.
    EXPECT_EQ(LastAccessoryBytes(), (Bytes{0x0C, 20, 0, 10, 0, 30, 0, 0, 0, 0, 0}));

    // One requests object serves all three calls. Bytes 1 to 6 hold the three numbers low byte
    // first, bytes 7 and 8 the two switches, and bytes 9 and 10 the hammer and valve requests. A
    // request is cleared once sent, which is why byte 9 is back to 0 in the valve test.
    AccessoryRequests requests;
    ASSERT_TRUE(Acc().HammerTest(v, requests));
    EXPECT_EQ(LastAccessoryBytes(), (Bytes{0x0C, 60, 0, 35, 0, 100, 0, 1, 0, 1, 0}));
    EXPECT_FALSE(requests.hammerTest);
    ASSERT_TRUE(Acc().ValveTest(v, requests));
    EXPECT_EQ(LastAccessoryBytes(), (Bytes{0x0C, 60, 0, 35, 0, 100, 0, 1, 0, 0, 1}));
    EXPECT_FALSE(requests.valveTest);

    const AccessoryValues confirmed{5, 6, 7, false, true};
    ASSERT_TRUE(Acc().Confirm(confirmed, requests));
    EXPECT_EQ(LastAccessoryBytes(), (Bytes{0x0C, 5, 0, 6, 0, 7, 0, 0, 1, 0, 0}));
    EXPECT_EQ(Acc().Values(), confirmed);
    EXPECT_EQ(Pulse()[slot::HammerPulseTime], 7);
    // The simulated analyzer took the settings.
    EXPECT_EQ(transport.Sim().Accessories().stirrerSpeed, 5);
    EXPECT_TRUE(transport.Sim().Accessories().stirring);
    EXPECT_TRUE(op.messages.empty());
}

TEST_F(DocAccessoriesTest, FailedTestSendKeepsTheRequestForTheNextCommand) {
    transport.connectError = 111;
    EXPECT_FALSE(Acc().Open());
    EXPECT_EQ(op.messages, std::vector<std::string>{"Analizator odłączony"});

    transport.connectError = 0;
    // The link is connected before the send error is set, so the failure below comes from sending
    // and not from connecting.
    ASSERT_TRUE(doc.Measurement().Measurement().link->EnsureConnected());
    transport.sendError = 32;
    AccessoryRequests requests;
    EXPECT_FALSE(Acc().HammerTest({1, 2, 3, false, false}, requests));
    EXPECT_TRUE(requests.hammerTest);
    EXPECT_EQ(op.messages.back(), "Analizator odłączony");
    // The values were stored by the test even though nothing went out.
    EXPECT_EQ(Pulse()[slot::StirrerSpeed], 1);

    transport.sendError = 0;
    ASSERT_TRUE(doc.Measurement().Measurement().link->EnsureConnected());
    ASSERT_TRUE(Acc().Confirm({1, 2, 3, false, false}, requests));
    // Byte 9 is the hammer request: Confirm carries the one left over from the failed test.
    EXPECT_EQ(LastAccessoryBytes()[9], 1);
}

TEST_F(DocAccessoriesTest, TestsAreRefusedWhileMeasuring) {
    ASSERT_TRUE(doc.Measurement().StartMeasurement());
    // Counted after the start, so the measurement's own commands are included and an equal count
    // at the end shows that the refusals sent nothing.
    const size_t sent = transport.commands.size();
    AccessoryRequests requests;
    EXPECT_FALSE(Acc().HammerTest({}, requests));
    EXPECT_EQ(op.messages.back(), "Nie mozna przerwać procedury pomiarowej");
    EXPECT_FALSE(Acc().ValveTest({}, requests));
    EXPECT_EQ(op.messages.back(), "Nie można przerwać procedury pomiarowej");
    EXPECT_FALSE(Acc().StartDropTest({}));
    EXPECT_EQ(op.messages.back(), "Nie mozna przerwać procedury pomiarowej");
    EXPECT_FALSE(Acc().EndDropTest());
    EXPECT_FALSE(requests.hammerTest || requests.valveTest);
    EXPECT_EQ(transport.commands.size(), sent);
}

TEST_F(DocAccessoriesTest, TwoDropTestsAgainstTheAnalyzerGiveTheirStatistics) {
    sim::CellConfig cell = sim::QuietCopy(sim::DefaultCell());
    cell.dropTestSpread = 0.0;  // every drop falls at the same size
    transport.ReplaceAnalyzer(cell);
    std::vector<int> heard;
    Acc().SetPulseListener([&](int n) { heard.push_back(n); });
    Acc().OpenDropTest();
    EXPECT_FALSE(Acc().EndDropTest());  // no test started: nothing sent, nothing recorded
    EXPECT_TRUE(transport.commands.empty());

    // Longer openings feed the drop faster: 12 ms needs fewer pulses than 9 ms.
    for (const int valve : {12, 9}) {
        ASSERT_TRUE(Acc().StartDropTest({valve, 200, -300, true}));
        EXPECT_EQ(Acc().Results().ShownPulses(), 0);
        // The listener appends one number per finished drop, so waiting for the list to grow past
        // this size ends the run on this test's drop and not an earlier one.
        const size_t before = heard.size();
        ASSERT_TRUE(RunUntil([&] { return heard.size() > before; }, 60000));
        ASSERT_TRUE(Acc().EndDropTest());
    }
    EXPECT_EQ(heard, (std::vector<int>{10, 14}));
    EXPECT_EQ(view.status.back(), "Numer impulsu = 14");
    const DropTestResults& r = Acc().Results();
    // From 10 and 14 the mean is 24 / 2 = 12, and the deviation divides by n - 1: sqrt((4 + 4) /
    // 1) = 2.83.
    EXPECT_EQ(r.CountText(), "2 ");
    EXPECT_EQ(r.MeanText(), "12.00 ");
    EXPECT_EQ(r.DeviationText(), " 2.83 ");
    EXPECT_EQ(r.PulsesText(), "14 ");

    const auto starts = transport.CommandsOf(protocol::command::DropTestStart);
    ASSERT_EQ(starts.size(), 2u);
    const auto cmd = protocol::ReadDropTestStart(starts[1]);
    ASSERT_TRUE(cmd);
    EXPECT_EQ(cmd->valveTime, 9);
    EXPECT_EQ(cmd->potential, -300);
    EXPECT_TRUE(cmd->potentialOn);
    EXPECT_EQ(cmd->hammerForce, Pulse()[slot::HammerForce]);
    EXPECT_EQ(transport.CommandsOf(protocol::command::DropTestEnd).size(), 2u);
    EXPECT_FALSE(transport.Sim().DropTestRunning());
    EXPECT_EQ(Acc().DropTest(), (DropTestValues{9, 200, -300, true}));

    // Closing stores the values it is given, not those of the last test started, with the switch
    // kept as 0 or 1 in the last element.
    Acc().CloseDropTest({11, 250, 0, false});
    EXPECT_EQ(view.status.back(), "");
    EXPECT_EQ(doc.Measurement().MeasurementParams().dropTest, (std::array<int, 4>{11, 250, 0, 0}));
}

}  // namespace
}  // namespace quorvel
