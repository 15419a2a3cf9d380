// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QTcpSocket>

#include "analyzer/transport.h"

namespace quorvel {

// The analyzer link's socket: a QTcpSocket whose notifications reach the link on the thread
// that owns this object (the user-interface thread), as socket messages reached the main
// window. Connecting waits a bounded time, so an unreachable analyzer fails instead of
// freezing the program.
class QtTcpTransport : public QObject, public Transport {
    Q_OBJECT
  public:
    static constexpr int kDefaultConnectTimeoutMs = 3000;
    // What the socket buffers of unread bytes at most. While a question of the end of a
    // measurement is open nothing reads, and an analyzer that goes on sending would otherwise
    // fill memory; beyond this the system's flow control holds the sender back.
    static constexpr qint64 kReadBufferBytes = 64 * 1024;

    explicit QtTcpTransport(QObject* parent = nullptr);
    ~QtTcpTransport() override;

    void SetConnectTimeout(int milliseconds) { connectTimeoutMs_ = milliseconds; }

    int Connect(const std::string& host, uint16_t port) override;
    void Close() override;
    long Send(const uint8_t* data, size_t size) override;
    long Read(uint8_t* data, size_t maxSize) override;
    void SetListener(TransportListener* listener) override { listener_ = listener; }

    // Unread bytes the socket holds (0 when not connected).
    qint64 BufferedBytes() const;

    // Error numbers reported by Connect, Send and Read (errno values of the same meaning).
    static int ErrorNumber(QAbstractSocket::SocketError error);

  private:
    void OnReadyRead();

    QPointer<QTcpSocket> socket_;
    TransportListener* listener_ = nullptr;
    int connectTimeoutMs_ = kDefaultConnectTimeoutMs;
    bool reading_ = false;
};

}  // namespace quorvel
