// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated analyzer over TCP, driven with raw bytes from a blocking socket: the server runs
// on a thread of its own (SimServerThread).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpSocket>
#include <vector>

#include "analyzer/parameter_set.h"
#include "analyzer/pulse_timing.h"
#include "sim/sim_server.h"

namespace quorvel::sim {
namespace {

using protocol::FrameBytes;

// Drives the simulated analyzer's TCP server as a client would, with command bytes going out and
// frames coming back. Each test starts a SimServerThread, connects to the port that Start
// returned, writes commands and collects the replies with ReadUntilEnd. The tests cover a command
// that arrives in pieces, pacing in real time, a hang-up after a set number of frames, and a
// connection dropped by the server. These options give a server that does not wait for real time;
// tests that need pacing switch that off.
SimServerOptions FastQuiet() {
    SimServerOptions o;
    o.asFastAsPossible = true;
    o.cell = QuietCopy(DefaultCell());
    return o;
}

// The sweep runs from 0 mV in the default step of 1 mV, so its end potential in mV is also the
// number of points.
QByteArray PulseCommand(int points) {
    CurveParams set = DefaultPulseSet();
    set[slot::StartPotential] = 0;
    set[slot::EndPotential] = points;
    EXPECT_TRUE(DerivePulseSet(set));
    PulseTimingMemory memory;
    const PulseTiming timing = ComputePulseTiming(set, {}, memory);
    protocol::CommandBytes bytes{};
    protocol::WritePulseCommand(MakePulseCommand(set, timing, 0), bytes);
    // QByteArray copies the bytes, so the result stays valid after the local array is gone.
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), protocol::kCommandSize);
}

QByteArray StopCommand() {
    protocol::CommandBytes bytes{};
    protocol::WriteStopCommand(bytes);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), protocol::kCommandSize);
}

// Reads frames until one carries the end flag, the analyzer hangs up, or the time runs out.
std::vector<protocol::Frame> ReadUntilEnd(QTcpSocket& socket, int timeoutMs = 10000) {
    std::vector<protocol::Frame> frames;
    QByteArray buffer;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        // Waits just when nothing is buffered, so data that came before a hang-up is still read.
        // The short wait of 200 ms lets the loop look at the total time again.
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(200)) {
            if (socket.state() != QAbstractSocket::ConnectedState) break;
            continue;
        }
        buffer.append(socket.readAll());
        // TCP does not keep frame borders: one read may bring part of a frame or several. Whole
        // frames are cut off the front and the rest waits for the next read.
        while (buffer.size() >= protocol::kFrameSize) {
            frames.push_back(
                protocol::DecodeFrame(reinterpret_cast<const uint8_t*>(buffer.constData())));
            buffer.remove(0, protocol::kFrameSize);
            const auto& f = frames.back();
            if ((f.type == protocol::frame::PulseSamples ||
                 f.type == protocol::frame::LinearSamples) &&
                f.end) {
                return frames;
            }
        }
    }
    // Reached on a timeout or hang-up, so the last frame need not carry the end flag; callers have
    // to check that themselves.
    return frames;
}

bool Connect(QTcpSocket& socket, quint16 port) {
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(3000);
}

TEST(SimServer, AnswersACommandSentInPiecesWithTheWholeMeasurement) {
    SimServerThread server(FastQuiet());
    const quint16 port = server.Start();
    ASSERT_NE(port, 0);
    QTcpSocket socket;
    ASSERT_TRUE(Connect(socket, port));
    // A command split across writes is taken once complete.
    const QByteArray cmd = PulseCommand(30);
    // The pieces follow each other without a gap: 1 + 200 + 119 = 320 bytes.
    for (const auto& [from, n] : {std::pair{0, 1}, std::pair{1, 200}, std::pair{201, 119}}) {
        socket.write(cmd.mid(from, n));
        socket.flush();
        socket.waitForBytesWritten(1000);
        // A short pause after each write makes it likely that the server sees the pieces
        // separately and not joined into one read.
        QThread::msleep(20);
    }
    const auto frames = ReadUntilEnd(socket);
    ASSERT_FALSE(frames.empty());
    EXPECT_TRUE(frames.back().end);
    EXPECT_EQ(frames.front().type, protocol::frame::ZeroLevel);
    std::set<int> points;
    for (const auto& f : frames) {
        if (f.type == protocol::frame::PulseSamples && f.sampleCount > 0) {
            EXPECT_EQ(f.sampleCount, 20);
            points.insert(f.point);
        }
    }
    // A set, so a point that came in several frames counts once.
    EXPECT_EQ(points.size(), 30u);
    // Three writes were taken as one command.
    EXPECT_EQ(server.MeasurementsStarted(), 1);
}

TEST(SimServer, PacesInRealTimeAndStopsWithAnEndFrame) {
    SimServerOptions options = FastQuiet();
    options.asFastAsPossible = false;
    options.speed = 1.0;
    SimServerThread server(options);
    const quint16 port = server.Start();
    ASSERT_NE(port, 0);
    QTcpSocket socket;
    ASSERT_TRUE(Connect(socket, port));
    socket.write(PulseCommand(200));  // 16 s of measurement in real time
    socket.waitForBytesWritten(1000);
    // The points arrive paced: after the first delay of 0.5 s, one point every 80 ms.
    QThread::msleep(1000);
    socket.write(StopCommand());
    socket.waitForBytesWritten(1000);
    // Frames sent before the stop are still waiting in the socket and are read first; the end
    // frame comes behind them.
    const auto frames = ReadUntilEnd(socket, 5000);
    ASSERT_FALSE(frames.empty());
    EXPECT_TRUE(frames.back().end);
    // Paced: a second into a measurement of 200 points only its first few went out.
    int dataFrames = 0;
    // Adds 1 for each data frame. The end frame is of this type as well, so more than 1 means that
    // measured points arrived too.
    for (const auto& f : frames) dataFrames += f.type == protocol::frame::PulseSamples;
    EXPECT_GT(dataFrames, 1);
    // About (1000 - 500) / 80 = 6 points are due after one second. The wide limit allows for a
    // slow machine but still fails if the 200 points are sent unpaced.
    EXPECT_LT(dataFrames, 150);
}

TEST(SimServer, ClosesOnAFaultAndServesTheNextConnection) {
    SimServerOptions options = FastQuiet();
    options.closeAfterFrames = 5;
    SimServerThread server(options);
    const quint16 port = server.Start();
    ASSERT_NE(port, 0);
    {
        QTcpSocket socket;
        ASSERT_TRUE(Connect(socket, port));
        socket.write(PulseCommand(50));
        socket.waitForBytesWritten(1000);
        const auto frames = ReadUntilEnd(socket, 3000);
        EXPECT_EQ(frames.size(), 5u);  // then the analyzer hung up, without an end frame
        // The hang-up may already have been noticed while reading, and waitForDisconnected returns
        // false on a socket that is no longer connected.
        if (socket.state() == QAbstractSocket::ConnectedState) {
            EXPECT_TRUE(socket.waitForDisconnected(3000));
        }
    }
    // A new connection gets a fresh measurement (and the same fault again).
    QTcpSocket again;
    ASSERT_TRUE(Connect(again, port));
    again.write(PulseCommand(50));
    again.waitForBytesWritten(1000);
    // The frame count for the fault starts again with each connection.
    EXPECT_EQ(ReadUntilEnd(again, 3000).size(), 5u);
    // Both counters run over the life of the server, not per connection.
    EXPECT_EQ(server.Connections(), 2);
    EXPECT_EQ(server.MeasurementsStarted(), 2);
}

TEST(SimServer, DroppedConnectionEndsTheRunSilently) {
    SimServerOptions options = FastQuiet();
    // At real-time pace the 200 points take 16 s, so the measurement is still running when the
    // connection is dropped.
    options.asFastAsPossible = false;
    SimServerThread server(options);
    const quint16 port = server.Start();
    ASSERT_NE(port, 0);
    QTcpSocket socket;
    ASSERT_TRUE(Connect(socket, port));
    socket.write(PulseCommand(200));
    socket.waitForBytesWritten(1000);
    QThread::msleep(200);
    server.DropConnection();
    // Either the socket has already seen the close or it does so within 3 s.
    EXPECT_TRUE(socket.state() == QAbstractSocket::UnconnectedState ||
                socket.waitForDisconnected(3000));
    QTcpSocket next;
    ASSERT_TRUE(Connect(next, port));
    // A stop during a measurement is answered with an end frame, so silence here shows that the
    // run ended with the old connection.
    next.write(StopCommand());  // nothing runs: no frame comes back
    next.waitForBytesWritten(1000);
    EXPECT_FALSE(next.waitForReadyRead(500));
}

}  // namespace
}  // namespace quorvel::sim

int main(int argc, char** argv) {
    // Created before the tests run, since Qt's sockets expect an application object. The event
    // loop is not started here: the client side uses the blocking waitFor calls.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
