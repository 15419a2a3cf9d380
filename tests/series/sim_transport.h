// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The simulated analyzer behind an in-memory transport: commands the document sends reach the
// simulator at once, and its frames come back when the test advances the simulator's clock, so
// a document test runs real measurements in virtual time.

#include <deque>
#include <memory>
#include <vector>

#include "analyzer/protocol.h"
#include "analyzer/transport.h"
#include "sim/sim_analyzer.h"

namespace quorvel::test {

class SimTransport : public Transport {
  public:
    explicit SimTransport(sim::CellConfig cell)
        : sim_(std::make_unique<sim::SimAnalyzer>(std::move(cell))) {}

    sim::SimAnalyzer& Sim() { return *sim_; }
    // Another instrument on the same connection (another cell).
    void ReplaceAnalyzer(sim::CellConfig cell) {
        sim_ = std::make_unique<sim::SimAnalyzer>(std::move(cell));
    }

    int Connect(const std::string&, uint16_t) override {
        open = connectError == 0;
        return connectError;
    }
    void Close() override { open = false; }
    long Send(const uint8_t* data, size_t size) override {
        if (!open || sendError != 0) return -(sendError != 0 ? sendError : 32);
        pending.insert(pending.end(), data, data + size);
        while (pending.size() >= protocol::kCommandSize) {
            protocol::CommandBytes c;
            std::copy_n(pending.begin(), protocol::kCommandSize, c.begin());
            pending.erase(pending.begin(), pending.begin() + protocol::kCommandSize);
            commands.push_back(c);
            sim_->OnCommand(c);
        }
        return static_cast<long>(size);
    }
    long Read(uint8_t* data, size_t maxSize) override {
        const size_t n = std::min(maxSize, incoming.size());
        std::copy_n(incoming.begin(), n, data);
        incoming.erase(incoming.begin(), incoming.begin() + static_cast<long>(n));
        return static_cast<long>(n);
    }
    void SetListener(TransportListener* l) override { listener = l; }

    // Runs the analyzer for ms of its clock and hands everything it sent to the link.
    void Advance(int64_t ms) {
        std::vector<protocol::FrameBytes> frames;
        sim_->Advance(ms, frames);
        for (const auto& f : frames) incoming.insert(incoming.end(), f.begin(), f.end());
        while (listener != nullptr && !incoming.empty()) listener->OnReadable();
    }
    // Commands of one code, in the order sent.
    std::vector<protocol::CommandBytes> CommandsOf(uint8_t code) const {
        std::vector<protocol::CommandBytes> out;
        for (const auto& c : commands)
            if (c[0] == code) out.push_back(c);
        return out;
    }

  private:
    std::unique_ptr<sim::SimAnalyzer> sim_;

  public:
    TransportListener* listener = nullptr;
    std::vector<uint8_t> pending;
    std::deque<uint8_t> incoming;
    std::vector<protocol::CommandBytes> commands;
    bool open = false;
    int connectError = 0;
    int sendError = 0;
};

}  // namespace quorvel::test
