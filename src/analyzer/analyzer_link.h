// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The connection to the analyzer: one 320-byte send buffer that commands are written into, the
// bytes still to be sent, and the cutting of the received byte stream into 60-byte frames.

#include <cstdint>
#include <deque>
#include <string>

#include "analyzer/protocol.h"
#include "analyzer/transport.h"

namespace quorvel {

inline constexpr const char* kDefaultAnalyzerHost = "127.0.0.1";
inline constexpr uint16_t kDefaultAnalyzerPort = 7001;

// What the link reports; called from the transport's notifications.
class LinkEvents {
  public:
    virtual ~LinkEvents() = default;
    // A complete frame; the link's state is consistent while this runs, so it may send.
    virtual void OnFrame(const uint8_t* frame) = 0;
    // A send failed with a socket error; the link is no longer connected.
    virtual void OnSendError(int error) { (void)error; }
    // A read failed; the bytes of the partial frame are kept, the link is no longer connected.
    virtual void OnReadError(int error) { (void)error; }
    // The analyzer closed the connection.
    virtual void OnConnectionLost() {}
};

class AnalyzerLink : public TransportListener {
  public:
    explicit AnalyzerLink(Transport& transport);
    ~AnalyzerLink() override;
    AnalyzerLink(const AnalyzerLink&) = delete;
    AnalyzerLink& operator=(const AnalyzerLink&) = delete;

    void SetEvents(LinkEvents* events) { events_ = events; }
    void SetAddress(const std::string& host, uint16_t port);
    const std::string& Host() const { return host_; }
    uint16_t Port() const { return port_; }

    // Opens a new connection (bounded by the transport); 0 or the connect error.
    int Connect();
    // True at once when connected, otherwise connects.
    bool EnsureConnected();
    bool IsConnected() const { return connected_; }
    // Closes the connection; the next EnsureConnected connects afresh.
    void Disconnect();

    // The buffer the next command is written into; earlier commands' bytes stay as filler.
    protocol::CommandBytes& SendBuffer() { return sendBuffer_; }
    // Sends the 320 bytes of the send buffer behind any bytes still pending. One send call is
    // made; what the transport does not accept goes out on the next writable notification.
    // False on a socket error (the link then counts as not connected).
    bool Send();
    size_t SendPending() const { return outgoing_.size(); }
    int LastError() const { return lastError_; }

    int ReceiveCount() const { return receiveCount_; }

    // Transport notifications. Each readable notification makes one read of at most the bytes
    // missing from the current frame; the transport notifies again while bytes are waiting.
    void OnReadable() override;
    void OnWritable() override;
    void OnDisconnected() override;

  private:
    bool Flush();
    void Lose();

    Transport& transport_;
    LinkEvents* events_ = nullptr;
    std::string host_ = kDefaultAnalyzerHost;
    uint16_t port_ = kDefaultAnalyzerPort;
    bool connected_ = false;
    protocol::CommandBytes sendBuffer_{};
    // Commands queue up here instead of overwriting each other while the transport is busy.
    std::deque<uint8_t> outgoing_;
    protocol::FrameBytes receiveBuffer_{};
    int receiveCount_ = 0;
    int lastError_ = 0;
};

}  // namespace quorvel
