// SPDX-License-Identifier: GPL-3.0-or-later
// An analyzer that goes on sending while the save question is open: the program stops reading
// then, and what the socket buffers must stay bounded however much arrives.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "document/cquorvel_doc.h"
#include "document/scripted_operator.h"
#include "transport/qt_tcp_transport.h"

namespace quorvel {
namespace {

// A peer on loopback that, once a client connects, sends a one-point measurement with its end
// frame and then pulse-number frames without pause, up to a total it is given.
class FloodingPeer {
  public:
    explicit FloodingPeer(size_t totalBytes) : total_(totalBytes) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
            ::listen(listener_, 1) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            return;
        }
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~FloodingPeer() {
        stop_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }
    uint16_t Port() const { return port_; }
    size_t Sent() const { return sent_.load(); }

  private:
    void Run() {
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) return;
        std::vector<uint8_t> bytes;
        auto add = [&](const protocol::FrameBytes& f) {
            bytes.insert(bytes.end(), f.begin(), f.end());
        };
        add(protocol::EncodeZeroLevel(0));
        add(protocol::EncodePulseSamples(false, 0, 0, std::vector<int16_t>(20, 100)));
        add(protocol::EncodePulseSamples(true, 1, 0, {}));
        std::vector<uint8_t> flood;
        for (int i = 0; i < 1000; ++i) {
            const auto f = protocol::EncodePulseNumber(static_cast<uint16_t>(i));
            flood.insert(flood.end(), f.begin(), f.end());
        }
        size_t offset = 0;
        while (!stop_ && sent_ < total_) {
            if (offset == bytes.size()) {
                bytes = flood;
                offset = 0;
            }
            const ssize_t n = ::send(client, bytes.data() + offset, bytes.size() - offset,
                                     MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) {
                offset += static_cast<size_t>(n);
                sent_ += static_cast<size_t>(n);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        ::close(client);
    }

    int listener_ = -1;
    uint16_t port_ = 0;
    size_t total_;
    std::atomic<bool> stop_{false};
    std::atomic<size_t> sent_{0};
    std::thread thread_;
};

// Keeps the save question open for a while, running the event loop as a message box does, and
// notes the most the socket held meanwhile.
struct SlowOperator : test::ScriptedOperator {
    bool AskYesNo(const std::string& text, const std::string& caption = "") override {
        QEventLoop loop;
        QTimer sample;
        QElapsedTimer open;
        open.start();
        QObject::connect(&sample, &QTimer::timeout, [&] {
            most = std::max(most, transport->BufferedBytes());
            if (open.elapsed() > 1500) loop.quit();
        });
        sample.start(5);
        loop.exec();
        return ScriptedOperator::AskYesNo(text, caption);
    }
    QtTcpTransport* transport = nullptr;
    qint64 most = 0;
};

TEST(SocketBacklog, WhatArrivesWhileTheSaveQuestionIsOpenStaysBounded) {
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "tests_e2e_backlog";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    FloodingPeer peer(size_t{256} << 20);
    ASSERT_NE(peer.Port(), 0);
    SlowOperator op;
    QtTcpTransport transport;
    op.transport = &transport;
    CQuorvelDoc doc(op);
    doc.Measurement().SetAnalyzerTransport(&transport);
    doc.Measurement().SetAnalyzerAddress("127.0.0.1", peer.Port());
    doc.Measurement().MeasurementParams().pulse[slot::StepOrRate] = 10;
    ASSERT_TRUE(doc.Measurement().StartMeasurement());

    QEventLoop loop;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!op.questions.empty() || clock.elapsed() > 10000) loop.quit();
    });
    poll.start(5);
    loop.exec();
    ASSERT_EQ(op.questions.size(), 1u);
    // The peer was not held back by a growing buffer only: it sent well beyond the bound.
    EXPECT_GT(peer.Sent(), size_t{4} * QtTcpTransport::kReadBufferBytes);
    EXPECT_GT(op.most, 0);
    EXPECT_LE(op.most, QtTcpTransport::kReadBufferBytes);
    EXPECT_FALSE(doc.Measurement().IsMeasuring());
    doc.Measurement().SetAnalyzerTransport(nullptr);
}

}  // namespace
}  // namespace quorvel
