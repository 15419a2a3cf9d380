// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The simulated analyzer on TCP: one client at a time, 320-byte commands in, 60-byte frames
// out, paced in real time or faster. SimServer lives on the Qt event loop of the thread that
// owns it; SimServerThread runs one on a thread of its own, for callers that block (tests
// waiting on a socket, a program that wants the analyzer in-process).

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdint>

#include "sim/cell_config.h"
#include "sim/command_framer.h"
#include "sim/sim_analyzer.h"

namespace quorvel::sim {

struct SimServerOptions {
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 0;    // 0: any free port
    double speed = 1.0;  // simulated ms per real ms
    bool asFastAsPossible = false;
    CellConfig cell = DefaultCell();
    uint64_t seed = 1;
    // A fault for tests: after this many frames of a measurement the connection is closed
    // (negative: never).
    int closeAfterFrames = -1;
};

class SimServer : public QObject {
    Q_OBJECT
  public:
    explicit SimServer(SimServerOptions options, QObject* parent = nullptr);
    ~SimServer() override;

    // Listens on the configured address; returns the bound port, 0 on failure (ErrorString).
    quint16 Start();
    quint16 Port() const { return port_; }
    QString ErrorString() const { return error_; }
    // Closes the client's connection at once, as a switched-off analyzer would.
    void DropConnection();
    int MeasurementsStarted() const { return measurements_.load(); }
    int Connections() const { return connections_.load(); }

  Q_SIGNALS:
    void MeasurementStarted();
    void MeasurementFinished();

  private:
    void OnNewConnection();
    void OnReadyRead();
    void OnDisconnected();
    void OnTick();
    void Anchor();

    SimServerOptions options_;
    QTcpServer server_;
    QPointer<QTcpSocket> client_;
    CommandFramer pending_;
    SimAnalyzer engine_;
    QTimer timer_;
    QElapsedTimer wall_;
    int64_t anchorWall_ = 0;
    int64_t anchorClock_ = 0;
    int framesThisRun_ = 0;
    bool wasBusy_ = false;
    quint16 port_ = 0;
    QString error_;
    std::atomic<int> measurements_{0};
    std::atomic<int> connections_{0};
};

class SimServerThread {
  public:
    explicit SimServerThread(SimServerOptions options);
    ~SimServerThread();
    SimServerThread(const SimServerThread&) = delete;
    SimServerThread& operator=(const SimServerThread&) = delete;

    // Starts the thread and the server on it; returns the bound port (0 on failure).
    quint16 Start();
    void DropConnection();
    int MeasurementsStarted() const;
    int Connections() const;

  private:
    SimServerOptions options_;
    QThread thread_;
    SimServer* server_ = nullptr;
};

}  // namespace quorvel::sim
