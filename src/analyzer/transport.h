// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvel {

// Notifications of a transport, delivered on the thread that runs the user interface.
class TransportListener {
  public:
    virtual ~TransportListener() = default;
    // Bytes can be read.
    virtual void OnReadable() = 0;
    // Earlier bytes went out; more can be sent.
    virtual void OnWritable() = 0;
    // The peer closed the connection or the connection broke.
    virtual void OnDisconnected() = 0;
};

// A byte-stream connection to the analyzer. The desktop program and the CLI use a TCP socket;
// the tests use in-memory fakes.
class Transport {
  public:
    virtual ~Transport() = default;
    // Connects within a bounded time (a few seconds at most); 0 on success, otherwise a
    // positive error number. A previous connection is closed first.
    virtual int Connect(const std::string& host, uint16_t port) = 0;
    virtual void Close() = 0;
    // Bytes accepted (0..size), or a negative error number.
    virtual long Send(const uint8_t* data, size_t size) = 0;
    // Bytes read (0 when none are waiting), or a negative error number.
    virtual long Read(uint8_t* data, size_t maxSize) = 0;
    // nullptr stops the notifications.
    virtual void SetListener(TransportListener* listener) = 0;
};

}  // namespace quorvel
