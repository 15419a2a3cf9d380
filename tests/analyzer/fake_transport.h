// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "analyzer/protocol.h"
#include "analyzer/transport.h"

namespace quorvel::test {

// An in-memory transport: records what is sent, serves scripted bytes to reads and lets the
// test decide how much a send accepts and when errors happen.
class FakeTransport : public Transport {
  public:
    int Connect(const std::string& host, uint16_t port) override {
        ++connects;
        lastHost = host;
        lastPort = port;
        open = connectError == 0;
        return connectError;
    }
    void Close() override {
        open = false;
        ++closes;
    }
    long Send(const uint8_t* data, size_t size) override {
        ++sendCalls;
        if (sendError != 0) return -sendError;
        const size_t n = acceptLimit < 0 ? size : std::min(size, static_cast<size_t>(acceptLimit));
        sent.insert(sent.end(), data, data + n);
        return static_cast<long>(n);
    }
    long Read(uint8_t* data, size_t maxSize) override {
        ++readCalls;
        if (readError != 0) return -readError;
        const size_t n = std::min(maxSize, incoming.size());
        std::copy_n(incoming.begin(), n, data);
        incoming.erase(incoming.begin(), incoming.begin() + static_cast<long>(n));
        return static_cast<long>(n);
    }
    void SetListener(TransportListener* l) override { listener = l; }

    // Queues bytes and notifies once, as a socket announces new data.
    void Deliver(const std::vector<uint8_t>& bytes) {
        incoming.insert(incoming.end(), bytes.begin(), bytes.end());
        if (listener) listener->OnReadable();
    }
    void Deliver(const protocol::FrameBytes& frame) {
        Deliver(std::vector<uint8_t>(frame.begin(), frame.end()));
    }
    // Notifies while bytes wait, as the socket adapter does.
    void Drain() {
        while (listener && !incoming.empty()) listener->OnReadable();
    }
    // The commands sent so far, cut into 320-byte pieces.
    std::vector<protocol::CommandBytes> Commands() const {
        std::vector<protocol::CommandBytes> out;
        for (size_t i = 0; i + protocol::kCommandSize <= sent.size(); i += protocol::kCommandSize) {
            protocol::CommandBytes c;
            std::copy_n(sent.begin() + static_cast<long>(i), protocol::kCommandSize, c.begin());
            out.push_back(c);
        }
        return out;
    }

    TransportListener* listener = nullptr;
    std::vector<uint8_t> sent;
    std::deque<uint8_t> incoming;
    int connectError = 0;
    int sendError = 0;
    int readError = 0;
    long acceptLimit = -1;
    int connects = 0;
    int closes = 0;
    int sendCalls = 0;
    int readCalls = 0;
    bool open = false;
    std::string lastHost;
    uint16_t lastPort = 0;
};

}  // namespace quorvel::test
