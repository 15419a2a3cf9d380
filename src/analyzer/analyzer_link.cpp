// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyzer/analyzer_link.h"

#include <algorithm>
#include <vector>

namespace quorvel {

// Turns a byte transport into whole commands going out and whole frames coming in. Send queues the
// send buffer in outgoing_ and Flush hands over what the transport takes, with OnWritable flushing
// the rest. OnReadable fills receiveBuffer_ over as many reads as a frame needs. A socket error on
// either path goes through Lose before it is reported. The link registers itself as listener here
// and deregisters in its destructor, so the transport must outlive it.
AnalyzerLink::AnalyzerLink(Transport& transport) : transport_(transport) {
    transport_.SetListener(this);
}

AnalyzerLink::~AnalyzerLink() {
    transport_.SetListener(nullptr);
}

void AnalyzerLink::SetAddress(const std::string& host, uint16_t port) {
    host_ = host;
    port_ = port;
}

int AnalyzerLink::Connect() {
    // The rest of a half-sent command or a partial frame would shift every boundary on the new
    // stream.
    outgoing_.clear();
    receiveCount_ = 0;
    const int error = transport_.Connect(host_, port_);
    connected_ = error == 0;
    lastError_ = error;
    return error;
}

bool AnalyzerLink::EnsureConnected() {
    return connected_ || Connect() == 0;
}

void AnalyzerLink::Disconnect() {
    transport_.Close();
    connected_ = false;
    outgoing_.clear();
    receiveCount_ = 0;
}

// Leaves the pending bytes and the partial frame for Connect to clear. With connected_ already
// false, an OnDisconnected raised during Close reports nothing.
void AnalyzerLink::Lose() {
    connected_ = false;
    transport_.Close();
}

bool AnalyzerLink::Send() {
    outgoing_.insert(outgoing_.end(), sendBuffer_.begin(), sendBuffer_.end());
    return Flush();
}

bool AnalyzerLink::Flush() {
    if (outgoing_.empty()) return true;
    // The deque is not contiguous; one send call takes a contiguous copy of the pending bytes.
    std::vector<uint8_t> bytes(outgoing_.begin(), outgoing_.end());
    const long sent = transport_.Send(bytes.data(), bytes.size());
    if (sent < 0) {
        lastError_ = static_cast<int>(-sent);
        Lose();
        if (events_) events_->OnSendError(lastError_);
        return false;
    }
    outgoing_.erase(outgoing_.begin(),
                    outgoing_.begin() + std::min<long>(sent, static_cast<long>(outgoing_.size())));
    return true;
}

void AnalyzerLink::OnReadable() {
    const size_t missing = protocol::kFrameSize - static_cast<size_t>(receiveCount_);
    const long got = transport_.Read(receiveBuffer_.data() + receiveCount_, missing);
    if (got < 0) {
        lastError_ = static_cast<int>(-got);
        Lose();
        if (events_) events_->OnReadError(lastError_);
        return;
    }
    receiveCount_ += static_cast<int>(std::min<long>(got, static_cast<long>(missing)));
    if (receiveCount_ < protocol::kFrameSize) return;
    receiveCount_ = 0;
    // A copy, so a handler that reads more frames cannot change this one under it.
    const protocol::FrameBytes frame = receiveBuffer_;
    if (events_) events_->OnFrame(frame.data());
}

void AnalyzerLink::OnWritable() {
    if (connected_) Flush();
}

void AnalyzerLink::OnDisconnected() {
    if (!connected_) return;
    connected_ = false;
    if (events_) events_->OnConnectionLost();
}

}  // namespace quorvel
