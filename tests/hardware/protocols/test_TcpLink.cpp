// The network thread of the TCP drivers: work handed over from several threads runs there in each
// sender's order, stopping runs what was queued before and joins, calls wait and nest, a
// stopped thread starts again with a working event loop for the sockets, and the thread takes
// work and stops after the application object has gone. The number texts of ports and settings.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpSocket>
#include <cstdlib>
#include <memory>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "hardware/protocols/TcpLink.h"
#include "hardware/protocols/test_TcpPeers.h"

namespace nemrix::hwtest {
namespace {

class NetworkThread : public ::testing::Test {
protected:
    void TearDown() override { StopNetworkThread(); }

    static std::thread::id NetworkThreadId() {
        std::thread::id id;
        CallInNetworkThread([&] { id = std::this_thread::get_id(); });
        return id;
    }
};

TEST_F(NetworkThread, WorkFromSeveralThreadsRunsThereInEachSendersOrderAndStopRunsItAll) {
    constexpr int kSenders = 4;
    constexpr int kItems = 2000;
    const std::thread::id network = NetworkThreadId();
    // Touched in the network thread only until the thread is stopped.
    std::vector<std::pair<int, int>> ran;
    int foreign = 0;
    std::vector<std::thread> senders;
    for (int sender = 0; sender < kSenders; ++sender) {
        senders.emplace_back([&, sender] {
            for (int k = 0; k < kItems; ++k) {
                std::vector<int> payload(8, k);  // owned by the work, freed in the network thread
                RunInNetworkThread([&, sender, k, payload = std::move(payload)] {
                    if (std::this_thread::get_id() != network) ++foreign;
                    ran.emplace_back(sender, payload.back() == k ? k : -1);
                });
            }
        });
    }
    for (std::thread& sender : senders) sender.join();
    StopNetworkThread();

    ASSERT_EQ(ran.size(), std::size_t{kSenders * kItems});
    EXPECT_EQ(foreign, 0);
    std::vector<int> next(kSenders, 0);
    for (const auto& [sender, k] : ran) {
        ASSERT_EQ(k, next[sender]) << "sender " << sender;
        ++next[sender];
    }
}

TEST_F(NetworkThread, CallWaitsForTheWorkAndRunsAtOnceInsideTheThread) {
    std::vector<int> order;
    CallInNetworkThread([&] {
        order.push_back(1);
        RunInNetworkThread([&] { order.push_back(3); });
        CallInNetworkThread([&] { order.push_back(2); });  // nested: no dead lock
    });
    CallInNetworkThread([&] { order.push_back(4); });
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(NetworkThread, StartsAgainAfterStopWithSocketsWorking) {
    EXPECT_NE(NetworkThreadId(), std::this_thread::get_id());
    StopNetworkThread();
    EXPECT_NE(NetworkThreadId(), std::this_thread::get_id());

    const uint16_t port = FreePort();
    {
        TTcpListener listener(port, [](int, QByteArray& pending) { pending.clear(); });
        ASSERT_TRUE(listener.SetActive(true));
        QTcpSocket peer;
        peer.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(peer.waitForConnected(5000));
        EXPECT_TRUE(WaitUntil([&] { return listener.PeerCount() == 1; }));
        peer.abort();
        EXPECT_TRUE(WaitUntil([&] { return listener.PeerCount() == 0; }));
    }
}

// At the program's end the application object goes before the exit handlers end the network
// thread, and a connection may still be open then, its peer gone. Qt hands on no events once the
// application object has gone; the thread still runs the work handed to it (the connection's
// closing) and takes its stop. In a child process, which ends its application object itself; a
// thread that did not stop would leave the child to the alarm.
TEST_F(NetworkThread, RunsWorkAndStopsAfterTheApplicationObjectHasGone) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::alarm(60);
            const uint16_t port = FreePort();
            auto listener = std::make_unique<TTcpListener>(port, [](int, QByteArray& pending) { pending.clear(); });
            auto connection = std::make_unique<TTcpConnection>("127.0.0.1", port, [](QByteArray& pending) { pending.clear(); });
            if (!listener->SetActive(true) || !connection->Connect(5000)) std::_Exit(2);
            connection->Write("GETPORT 1\r\n");
            listener.reset();
            QCoreApplication::instance()->~QCoreApplication();
            bool ran = false;
            CallInNetworkThread([&] { ran = true; });
            connection.reset();
            StopNetworkThread();
            std::_Exit(ran ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(NumberText, WholeNumbersAndPortsOrTheConversionError) {
    struct Case {
        const char* text;
        bool valid;
        int32_t value;
    };
    for (const Case& c : std::vector<Case>{{"5", true, 5},
                                           {" 42 ", true, 42},
                                           {"+7", true, 7},
                                           {"-3", true, -3},
                                           {"2147483647", true, 2147483647},
                                           {"2147483648", false, 0},
                                           {"x", false, 0},
                                           {"", false, 0},
                                           {"+", false, 0},
                                           {"+-1", false, 0},
                                           {"$10", false, 0},
                                           {"1 2", false, 0}}) {
        if (c.valid) {
            EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
        } else {
            try {
                StrToInt(c.text);
                ADD_FAILURE() << c.text;
            } catch (const EConvertError& e) {
                EXPECT_EQ(std::string(e.what()), std::string("'") + c.text + "' ist kein g\xFCltiger Integerwert");
            }
        }
    }
    EXPECT_EQ(TcpPortFromText(" 65535"), 65535);
    EXPECT_THROW(TcpPortFromText("0"), EConvertError);
    EXPECT_THROW(TcpPortFromText("70000"), EConvertError);
}

}  // namespace
}  // namespace nemrix::hwtest
