// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated analyzer as the desktop program meets it at "--speed max": the server on its
// own thread, a client on loopback sending the command and reading every frame up to the end
// frame. 10 minutes of instrument time with one and with eight channels; BM_TenMinutesPulse of
// bench_sim runs the same cell without the event loop and the socket around it.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>

#include "analyzer/parameter_set.h"
#include "analyzer/protocol.h"
#include "analyzer/pulse_timing.h"
#include "sim/sim_server.h"
#include "ten_minute_pulse.h"

namespace {

using namespace quorvel;

QByteArray TenMinutePulse(bool eightChannels) {
    const protocol::CommandBytes bytes = bench::TenMinutePulseCommand(eightChannels);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), protocol::kCommandSize);
}

// Reads frames until the end frame of the measurement; gives the number of frames, or -1 when
// the connection ends or a minute passes first.
int64_t ReadToEnd(QTcpSocket& socket) {
    QByteArray buffer;
    int64_t frames = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(200)) {
            if (socket.state() != QAbstractSocket::ConnectedState) return -1;
            continue;
        }
        buffer.append(socket.readAll());
        qsizetype used = 0;
        for (; buffer.size() - used >= protocol::kFrameSize; used += protocol::kFrameSize) {
            ++frames;
            const protocol::Frame f =
                protocol::DecodeFrame(reinterpret_cast<const uint8_t*>(buffer.constData() + used));
            if (f.type == protocol::frame::PulseSamples && f.end) return frames;
        }
        buffer.remove(0, used);
    }
    return -1;
}

void BM_ServerTenMinutesPulse(benchmark::State& state) {
    const QByteArray command = TenMinutePulse(state.range(0) == 8);
    int64_t frames = 0;
    for (auto _ : state) {
        sim::SimServerOptions options;
        options.asFastAsPossible = true;
        sim::SimServerThread server(options);
        const quint16 port = server.Start();
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (port == 0 || !socket.waitForConnected(3000)) {
            state.SkipWithError("no connection to the simulated analyzer");
            return;
        }
        socket.write(command);
        socket.waitForBytesWritten(3000);
        frames = ReadToEnd(socket);
        if (frames < 0) {
            state.SkipWithError("the measurement did not end");
            return;
        }
    }
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_ServerTenMinutesPulse)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
