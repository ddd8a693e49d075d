#pragma once
// Loopback peers for the network drivers' tests: a free port on 127.0.0.1, polling with a
// generous real-time limit, exact reads from a raw socket (stepping a circuit while waiting).
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <thread>
#include <vector>

#include "common/CircuitHarness.h"

namespace nemrix::hwtest {

using Bytes = std::vector<uint8_t>;

inline Bytes ToBytes(const QByteArray& data) { return Bytes(data.begin(), data.end()); }
inline QByteArray ToData(const Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A port that was free a moment ago on 127.0.0.1.
inline uint16_t FreePort() {
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    return probe.serverPort();
}

// Polls the condition (processing events) until it holds or a generous real-time limit passes.
inline bool WaitUntil(const std::function<bool()>& condition, int limitMs = 5000) {
    QDeadlineTimer deadline(limitMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Reads exactly n bytes from a raw peer, stepping the circuit (when given) while it waits.
inline Bytes ReadExactly(QTcpSocket& socket, int n, test::CircuitHarness* h = nullptr) {
    QByteArray data;
    QDeadlineTimer deadline(5000);
    while (data.size() < n && !deadline.hasExpired()) {
        if (h != nullptr) h->Step();
        if (socket.bytesAvailable() == 0) socket.waitForReadyRead(h != nullptr ? 2 : 50);
        data += socket.read(n - data.size());
    }
    return ToBytes(data);
}

inline void SendRaw(QTcpSocket& socket, const QByteArray& data) {
    socket.write(data);
    ASSERT_TRUE(socket.waitForBytesWritten(2000));
}

}  // namespace nemrix::hwtest
