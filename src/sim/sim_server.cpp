// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/sim_server.h"

#include <QMetaObject>
#include <algorithm>
#include <vector>

namespace quorvel::sim {

namespace {

// Feeds a client's bytes into the analyzer engine and writes the engine's frames back, using a
// timer to decide how much simulated time passes per turn. Commands arrive in OnReadyRead, which
// starts the timer and runs one tick itself; OnTick then advances the engine until it is idle.
// Replacing or losing the client aborts the engine and clears half-received commands, so no run
// outlives its connection. SimServerThread runs the same server on its own thread and reaches it
// through blocking queued calls.
constexpr int kTickMs = 5;
// As fast as possible: simulated time per event-loop turn, so that the loop stays responsive.
constexpr int64_t kFastSliceMs = 20000;
// Real-time pacing never catches up more than this in one turn (after a stall of the loop).
constexpr int64_t kMaxSliceMs = 5000;
// Frames wait while the socket still holds this much unsent data.
constexpr qint64 kMaxBacklog = 1 << 20;

}  // namespace

// engine_ is built from options_, so options_ must stay declared before it in the class.
SimServer::SimServer(SimServerOptions options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      server_(this),
      engine_(options_.cell, options_.seed),
      timer_(this) {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&server_, &QTcpServer::newConnection, this, &SimServer::OnNewConnection);
    connect(&timer_, &QTimer::timeout, this, &SimServer::OnTick);
    wall_.start();
}

SimServer::~SimServer() {
    if (client_) client_->abort();
}

quint16 SimServer::Start() {
    // setAddress parses numeric addresses and resolves no names, so "localhost" fails here.
    QHostAddress address;
    if (!address.setAddress(options_.host)) {
        error_ = QStringLiteral("not an IP address: ") + options_.host;
        return 0;
    }
    if (!server_.listen(address, options_.port)) {
        error_ = server_.errorString();
        return 0;
    }
    port_ = server_.serverPort();
    return port_;
}

void SimServer::DropConnection() {
    if (client_) client_->abort();
}

void SimServer::OnNewConnection() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // One program at a time, like the instrument: a new connection replaces the old one.
        if (client_) {
            // Detach before aborting: abort emits disconnected, and OnDisconnected would set
            // client_ to null before the deleteLater below uses it.
            client_->disconnect(this);
            client_->abort();
            client_->deleteLater();
        }
        engine_.Abort();
        pending_.Clear();
        client_ = socket;
        ++connections_;
        connect(socket, &QTcpSocket::readyRead, this, &SimServer::OnReadyRead);
        connect(socket, &QTcpSocket::disconnected, this, &SimServer::OnDisconnected);
        connect(socket, &QTcpSocket::bytesWritten, this, [this] {
            if (options_.asFastAsPossible && engine_.Busy()) timer_.start(0);
        });
    }
}

void SimServer::OnDisconnected() {
    auto* socket = qobject_cast<QTcpSocket*>(sender());
    // A signal from a socket that is no longer the current client must not end the new client's
    // run.
    if (socket != client_) return;
    // Without a program to send to, the run ends silently.
    engine_.Abort();
    pending_.Clear();
    client_->deleteLater();
    client_ = nullptr;
    timer_.stop();
}

void SimServer::OnReadyRead() {
    if (!client_) return;
    const QByteArray piece = client_->readAll();
    // TCP keeps no command boundaries, so a piece may hold part of a command or several; the
    // remainder waits in pending_ for the next call.
    pending_.Append(reinterpret_cast<const uint8_t*>(piece.constData()),
                    static_cast<size_t>(piece.size()));
    bool any = false;
    protocol::CommandBytes bytes{};
    while (pending_.Next(bytes)) {
        // A command does not report whether it began a measurement, so a change in the engine's
        // counter shows it.
        const int before = engine_.MeasurementsStarted();
        engine_.OnCommand(bytes);
        if (engine_.MeasurementsStarted() != before) {
            framesThisRun_ = 0;
            ++measurements_;
            Q_EMIT MeasurementStarted();
        }
        any = true;
    }
    if (any && (engine_.Busy() || engine_.Measuring())) {
        // Anchoring only when the timer was idle keeps idle wall time out of the run, while a
        // command during a run leaves the pacing undisturbed.
        if (!timer_.isActive()) Anchor();
        timer_.start(options_.asFastAsPossible ? 0 : kTickMs);
    }
    // A stop request ends the run at once; send its frame without waiting for the next tick.
    if (any) OnTick();
}

void SimServer::Anchor() {
    anchorWall_ = wall_.elapsed();
    anchorClock_ = engine_.Clock();
}

void SimServer::OnTick() {
    if (!client_) {
        timer_.stop();
        return;
    }
    if (client_->bytesToWrite() > kMaxBacklog) return;
    int64_t slice = 0;
    if (options_.asFastAsPossible) {
        slice = kFastSliceMs;
    } else {
        // Works from the total since the anchor, so late ticks add no drift: at speed 2, with 100
        // ms elapsed and the clock 190 ms past the anchor, the slice is 200 - 190 = 10 ms.
        const double target = (wall_.elapsed() - anchorWall_) * options_.speed;
        slice = std::clamp<int64_t>(static_cast<int64_t>(target) - (engine_.Clock() - anchorClock_),
                                    0, kMaxSliceMs);
        if (slice == kMaxSliceMs) Anchor();
    }
    std::vector<protocol::FrameBytes> frames;
    const bool busyBefore = engine_.Busy();
    engine_.Advance(slice, frames);
    for (const auto& f : frames) {
        client_->write(reinterpret_cast<const char*>(f.data()), protocol::kFrameSize);
        // With closeAfterFrames = 3 the third frame is still written, then the connection closes
        // and the rest of this batch is dropped.
        if (options_.closeAfterFrames >= 0 && ++framesThisRun_ >= options_.closeAfterFrames) {
            client_->flush();
            client_->disconnectFromHost();
            engine_.Abort();
            timer_.stop();
            return;
        }
    }
    if (busyBefore && !engine_.Busy()) Q_EMIT MeasurementFinished();
    if (!engine_.Busy()) timer_.stop();
}

SimServerThread::SimServerThread(SimServerOptions options) : options_(std::move(options)) {}

SimServerThread::~SimServerThread() {
    if (server_) {
        // Sockets and timers must be destroyed on the thread they live in, so the delete runs
        // there and must finish before the event loop is told to quit.
        QMetaObject::invokeMethod(
            server_, [this] { delete server_; }, Qt::BlockingQueuedConnection);
        server_ = nullptr;
    }
    thread_.quit();
    thread_.wait();
}

quint16 SimServerThread::Start() {
    // A repeated call returns the first call's result, including 0 after a failure, without
    // listening again.
    if (server_) return server_->Port();
    server_ = new SimServer(options_);
    server_->moveToThread(&thread_);
    thread_.start();
    quint16 port = 0;
    // Blocks until the server has listened, so port is set on return; calling this from the
    // server's own thread would deadlock.
    QMetaObject::invokeMethod(
        server_, [&] { port = server_->Start(); }, Qt::BlockingQueuedConnection);
    return port;
}

void SimServerThread::DropConnection() {
    if (!server_) return;
    QMetaObject::invokeMethod(
        server_, [this] { server_->DropConnection(); }, Qt::BlockingQueuedConnection);
}

int SimServerThread::MeasurementsStarted() const {
    // Reads an atomic counter, so it needs no queued call and does not wait for the server's event
    // loop.
    return server_ ? server_->MeasurementsStarted() : 0;
}

int SimServerThread::Connections() const {
    return server_ ? server_->Connections() : 0;
}

}  // namespace quorvel::sim
