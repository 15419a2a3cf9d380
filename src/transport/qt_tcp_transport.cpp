// SPDX-License-Identifier: GPL-3.0-or-later
#include "transport/qt_tcp_transport.h"

#include <cerrno>

namespace quorvel {

QtTcpTransport::QtTcpTransport(QObject* parent) : QObject(parent) {}

QtTcpTransport::~QtTcpTransport() {
    Close();
}

int QtTcpTransport::ErrorNumber(QAbstractSocket::SocketError error) {
    switch (error) {
        case QAbstractSocket::ConnectionRefusedError:
            return ECONNREFUSED;
        case QAbstractSocket::RemoteHostClosedError:
            return ECONNRESET;
        case QAbstractSocket::HostNotFoundError:
            return EHOSTUNREACH;
        case QAbstractSocket::SocketTimeoutError:
            return ETIMEDOUT;
        case QAbstractSocket::NetworkError:
            return ENETUNREACH;
        default:
            return EIO;
    }
}

int QtTcpTransport::Connect(const std::string& host, uint16_t port) {
    Close();
    auto* socket = new QTcpSocket(this);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket->setReadBufferSize(kReadBufferBytes);
    socket->connectToHost(QString::fromStdString(host), port);
    if (!socket->waitForConnected(connectTimeoutMs_)) {
        const QAbstractSocket::SocketError error = socket->error();
        socket->abort();
        socket->deleteLater();
        return error == QAbstractSocket::UnknownSocketError ? ETIMEDOUT : ErrorNumber(error);
    }
    socket_ = socket;
    connect(socket, &QTcpSocket::readyRead, this, &QtTcpTransport::OnReadyRead);
    connect(socket, &QTcpSocket::bytesWritten, this, [this](qint64) {
        if (listener_) listener_->OnWritable();
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        if (socket_ == socket && listener_) listener_->OnDisconnected();
    });
    return 0;
}

void QtTcpTransport::Close() {
    if (!socket_) return;
    QTcpSocket* socket = socket_;
    socket_ = nullptr;
    socket->disconnect(this);
    socket->abort();
    // Close may be called from inside one of the socket's own signals.
    socket->deleteLater();
}

long QtTcpTransport::Send(const uint8_t* data, size_t size) {
    if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState) return -ENOTCONN;
    const qint64 written =
        socket_->write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    if (written < 0) return -ErrorNumber(socket_->error());
    return static_cast<long>(written);
}

long QtTcpTransport::Read(uint8_t* data, size_t maxSize) {
    if (!socket_) return -ENOTCONN;
    const qint64 got = socket_->read(reinterpret_cast<char*>(data), static_cast<qint64>(maxSize));
    if (got < 0) return -ErrorNumber(socket_->error());
    return static_cast<long>(got);
}

qint64 QtTcpTransport::BufferedBytes() const {
    return socket_ ? socket_->bytesAvailable() : 0;
}

void QtTcpTransport::OnReadyRead() {
    // Qt announces new bytes once; the link takes one frame's worth per notification, so keep
    // notifying while bytes wait. A nested event loop (a question at the end of a measurement)
    // may deliver readyRead again; that inner call leaves the draining to this one.
    if (reading_) return;
    reading_ = true;
    while (socket_ && listener_ && socket_->bytesAvailable() > 0) listener_->OnReadable();
    reading_ = false;
}

}  // namespace quorvel
