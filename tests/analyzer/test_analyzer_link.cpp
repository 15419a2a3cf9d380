// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "analyzer/analyzer_link.h"
#include "analyzer/fake_transport.h"

namespace quorvel {
namespace {

// Checks AnalyzerLink in both directions over a fake transport: incoming bytes are gathered into
// 60-byte frames whatever the size of the pieces, and 320-byte commands stay pending until the
// transport accepts them. The fixture joins transport, link and recorder; a test feeds bytes with
// Deliver or signals through the listener methods, then reads what the recorder and the transport
// kept. The failure tests require the link to end up not connected, because that state is what
// makes the next EnsureConnected open a new connection.
struct RecordingEvents : LinkEvents {
    void OnFrame(const uint8_t* frame) override {
        // Copies the bytes, so earlier frames can still be compared after the callback has
        // returned.
        frames.emplace_back(frame, frame + protocol::kFrameSize);
    }
    void OnSendError(int error) override { sendErrors.push_back(error); }
    void OnReadError(int error) override { readErrors.push_back(error); }
    void OnConnectionLost() override { ++lost; }
    std::vector<std::vector<uint8_t>> frames;
    std::vector<int> sendErrors;
    std::vector<int> readErrors;
    int lost = 0;
};

class LinkTest : public testing::Test {
  public:
    LinkTest() : link(transport) {
        link.SetEvents(&events);
        link.SetAddress("10.0.0.5", 7001);
    }
    // Counts up from first and wraps at 256. Numbered(60, 60) therefore equals the second half of
    // Numbered(120), which is how the second of two joined frames is recognised.
    static std::vector<uint8_t> Numbered(size_t n, uint8_t first = 0) {
        std::vector<uint8_t> v(n);
        for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(first + i);
        return v;
    }
    // Must stay declared before link, whose initializer uses it.
    test::FakeTransport transport;
    AnalyzerLink link;
    RecordingEvents events;
};

TEST_F(LinkTest, FrameInPiecesIsDispatchedOnceAfterTheLastPiece) {
    ASSERT_TRUE(link.EnsureConnected());
    const std::vector<uint8_t> frame = Numbered(60);
    // The pieces are 1, 20 and 39 bytes: 21 are held after the second, and the third completes the
    // 60.
    transport.Deliver({frame.begin(), frame.begin() + 1});
    transport.Deliver({frame.begin() + 1, frame.begin() + 21});
    EXPECT_TRUE(events.frames.empty());
    EXPECT_EQ(link.ReceiveCount(), 21);
    transport.Deliver({frame.begin() + 21, frame.end()});
    ASSERT_EQ(events.frames.size(), 1u);
    EXPECT_EQ(events.frames[0], frame);
    EXPECT_EQ(link.ReceiveCount(), 0);
}

TEST_F(LinkTest, BackToBackFramesComeOnSuccessiveNotifications) {
    ASSERT_TRUE(link.EnsureConnected());
    transport.Deliver(Numbered(120));
    ASSERT_EQ(events.frames.size(), 1u);
    EXPECT_EQ(transport.incoming.size(), 60u);  // the second frame waits in the socket
    transport.Drain();
    ASSERT_EQ(events.frames.size(), 2u);
    EXPECT_EQ(events.frames[1], Numbered(60, 60));
}

TEST_F(LinkTest, PartialSendFinishesOnWritableNotification) {
    ASSERT_TRUE(link.EnsureConnected());
    EXPECT_EQ(transport.lastHost, "10.0.0.5");
    for (int i = 0; i < protocol::kCommandSize; ++i) link.SendBuffer()[i] = static_cast<uint8_t>(i);
    transport.acceptLimit = 100;
    ASSERT_TRUE(link.Send());
    // 320 bytes less the 100 accepted leaves 220 for the writable notification.
    EXPECT_EQ(link.SendPending(), 220u);
    transport.acceptLimit = -1;
    link.OnWritable();
    EXPECT_EQ(link.SendPending(), 0u);
    ASSERT_EQ(transport.sent.size(), 320u);
    for (int i = 0; i < protocol::kCommandSize; ++i) {
        ASSERT_EQ(transport.sent[i], static_cast<uint8_t>(i)) << i;
    }
    link.OnWritable();  // nothing pending: no further send
    EXPECT_EQ(transport.sendCalls, 2);
}

TEST_F(LinkTest, CommandsWrittenWhileOneIsPendingAreNotLost) {
    ASSERT_TRUE(link.EnsureConnected());
    // Accepting nothing keeps the whole first command pending, so the second must be written
    // behind it and not over it.
    transport.acceptLimit = 0;
    protocol::WriteStopCommand(link.SendBuffer());
    ASSERT_TRUE(link.Send());
    protocol::WriteDropTestEnd(link.SendBuffer());
    ASSERT_TRUE(link.Send());
    transport.acceptLimit = -1;
    link.OnWritable();
    const auto commands = transport.Commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0][0], protocol::command::Stop);
    EXPECT_EQ(commands[1][0], protocol::command::DropTestEnd);
}

TEST_F(LinkTest, FailuresLeaveTheLinkNotConnectedSoTheNextStartConnectsAgain) {
    struct Case {
        const char* name;
        void (*fail)(LinkTest&);
    };
    const Case cases[] = {
        {"send error",
         [](LinkTest& t) {
             t.transport.sendError = 10054;
             EXPECT_FALSE(t.link.Send());
             EXPECT_EQ(t.events.sendErrors, std::vector<int>{10054});
         }},
        {"read error",
         [](LinkTest& t) {
             t.transport.Deliver(std::vector<uint8_t>(10, 1));
             t.transport.readError = 10053;
             t.transport.listener->OnReadable();
             EXPECT_EQ(t.events.readErrors, std::vector<int>{10053});
             EXPECT_EQ(t.link.ReceiveCount(), 10);  // the partial frame stays
         }},
        {"closed by the analyzer",
         [](LinkTest& t) {
             t.transport.listener->OnDisconnected();
             EXPECT_EQ(t.events.lost, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkTest& t = *this;
        t.transport = test::FakeTransport();
        // The assignment above replaces the listener too, so the link has to be attached again
        // before the case can notify it.
        t.transport.listener = &t.link;
        t.events = RecordingEvents();
        ASSERT_TRUE(t.link.EnsureConnected());
        // Read after the first connection, so that the final check counts the reconnect alone.
        const int connects = t.transport.connects;
        c.fail(t);
        EXPECT_FALSE(t.link.IsConnected());
        t.transport.sendError = t.transport.readError = 0;
        EXPECT_TRUE(t.link.EnsureConnected());
        EXPECT_EQ(t.transport.connects, connects + 1);
    }
}

TEST_F(LinkTest, FailedConnectReportsTheErrorAndStaysDisconnected) {
    transport.connectError = 10061;
    EXPECT_EQ(link.Connect(), 10061);
    EXPECT_FALSE(link.IsConnected());
    EXPECT_FALSE(link.EnsureConnected());
    // Connect and EnsureConnected each made one attempt; a failed one does not block the next.
    EXPECT_EQ(transport.connects, 2);
}

}  // namespace
}  // namespace quorvel
