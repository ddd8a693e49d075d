// The plain TCP text component: frame cutting, server and client against raw loopback peers,
// sending, the shared connection, reconnect tries, the listening address, record, settings and
// property page.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <thread>

#include "common/CircuitHarness.h"
#include "core/stream/IniFile.h"
#include "core/run/RunServices.h"
#include "hardware/protocols/IO_TCP_Pure.h"
#include "hardware/protocols/io_TCP.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "hardware/protocols/test_TcpPeers.h"

namespace nemrix::hwtest {
namespace {

using test::CircuitHarness;
using test::TTestSource;

// The size is passed along, so zero bytes inside the text survive and an empty string gives an
// empty array.
QByteArray Text(const std::string& text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

// ------------------------------------------------------------------------------- frames

TEST(PureTcpFrame, CutsFramesBySeparatorOrLength) {
    // Longer than the 65536 bytes one frame may hold: the cut takes the first 65536 and leaves
    // 70000 - 65536 = 4464 bytes pending.
    const std::string line70k(70000, 'x');
    const struct {
        const char* what;
        int mode;
        std::string separator;
        // The number of bytes per frame in mode 1. With 4, "abcdefg" gives "abcd" and keeps "efg",
        // which is then too short for another frame.
        int length;
        std::string pending;
        bool complete;
        std::string frame;
        std::string rest;
    } cases[] = {
        {"separator 13", 0, "\r", 1, "ABC\rD", true, "ABC", "D"},
        {"separator not yet there", 0, "\r", 1, "ABC", false, "", "ABC"},
        {"two-byte separator", 0, "\r\n", 1, "ab\rc\r\nd", true, "ab\rc", "d"},
        {"empty line", 0, "\r", 1, "\rX", true, "", "X"},
        {"empty separator: one byte", 0, "", 1, "xyz", true, "x", "yz"},
        {"empty separator, nothing there", 0, "", 1, "", false, "", ""},
        {"fixed 4", 1, "\r", 4, "abcdefg", true, "abcd", "efg"},
        {"fixed 4, three there", 1, "\r", 4, "efg", false, "", "efg"},
        {"fixed length ignores the separator", 1, "\r", 2, "\r\r\r", true, "\r\r", "\r"},
        {"line of 70000 without separator", 0, "\r", 1, line70k, true, std::string(65536, 'x'),
         std::string(70000 - 65536, 'x')},
        {"separator right after 65536 bytes", 0, "\r", 1, std::string(65536, 'y') + "\rz", true,
         std::string(65536, 'y'), "z"},
    };
    // TakePureFrame cuts `pending` in place, so the rest is compared in the incomplete cases too:
    // there nothing may be removed and the frame stays empty. In the last case the separator
    // stands at index 65536 and is still consumed with its frame, since the limit counts the text
    // without the separator; otherwise "\rz" would stay and the next cut would give an empty line.
    for (const auto& c : cases) {
        TPureFraming framing;
        framing.Mode = c.mode;
        framing.Separator = Text(c.separator);
        framing.FixedLength = c.length;
        QByteArray pending = Text(c.pending);
        std::string frame;
        EXPECT_EQ(TakePureFrame(pending, framing, frame), c.complete) << c.what;
        EXPECT_EQ(frame, c.frame) << c.what;
        EXPECT_EQ(pending, Text(c.rest)) << c.what;
    }
}

// ------------------------------------------------------------------------------- fixture

class PureTcpTest : public HardwareTest {
protected:
    // The access settings outlive a single test, so each test begins from the default ones, set
    // before the registries exist.
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterPureTcpInterface();
        SetTcpAccessSettings({});
        CreateTcpRegistries();
        CreatePureTcpRegistries();
    }
    // Undoes SetUp in reverse order. The settings are reset once more because the listening test
    // replaces them and a later test must not inherit its allowed list.
    void TearDown() override {
        FreePureTcpRegistries();
        FreeTcpRegistries();
        SetTcpAccessSettings({});
        HardwareTest::TearDown();
    }

    // A hosted "$TCP" component with a source on $TX, |SND and |REC.
    struct TEndpoint {
        // Borrowed pointers: Place moves the component into the harness, so an endpoint may be
        // used only while that harness lives.
        TBTHardware* hardware = nullptr;
        TTestSource* source = nullptr;
        // The cast is unchecked; it holds because Place puts a TPureTCP into the component.
        TPureTCP& Driver() const { return static_cast<TPureTCP&>(*hardware->Driver); }
        // Component outputs from the last driver output: BSY, CN, $RX.
        long double Busy() const { return CircuitHarness::Out(*hardware, 0); }
        // Levels are 5.0 for high and 0.0 for low, compared exactly.
        long double Connected() const { return CircuitHarness::Out(*hardware, 1); }
        const std::string& Received() const { return CircuitHarness::OutText(*hardware, 2); }
        void SetText(const std::string& text) const { source->SetText(0, text); }
        // Sets only the source's level; the component sees it in the next step. The indices 1 and
        // 2 are those of |SND and |REC, as Place wires source output k to component input k.
        void SendLevel(bool high) const { source->Set(1, high ? 5.0L : 0.0L); }
        void ReceiveLevel(bool high) const { source->Set(2, high ? 5.0L : 0.0L); }
    };

    // Builds a server for type 1 and a client for type 0. `setup` runs after type and port are set
    // and before the driver goes into the component, so it can override both and the component
    // gets the finished driver. |SND and |REC are left high, so that the first low level is a
    // falling edge.
    TEndpoint Place(CircuitHarness& h, uint8_t type, uint16_t port, const std::function<void(TPureTCP&)>& setup = {}) {
        auto driver = NewObject<TPureTCP>();
        driver->Type = type;
        driver->Port = port;
        if (setup) setup(*driver);
        auto hardware = NewObject<TBTHardware>();
        hardware->SetDriver(std::move(driver));
        TEndpoint endpoint;
        // The source first: the component sees its levels in the same step.
        endpoint.source = &h.Add<TTestSource>(3);
        endpoint.hardware = &h.Place(h.Main(), std::move(hardware));
        endpoint.source->SetText(0, "");
        for (int k = 0; k < 3; ++k) h.Connect(*endpoint.source, k, *endpoint.hardware, k);
        endpoint.SendLevel(true);
        endpoint.ReceiveLevel(true);
        return endpoint;
    }

    // One step a millisecond later on the fake clock.
    void Tick(CircuitHarness& h, int n = 1) {
        // The clock moves before each step, so n steps see n different milliseconds. That matters
        // for sending, which is limited to one text per millisecond; a test that needs two steps
        // in the same millisecond calls h.Step() itself.
        for (int k = 0; k < n; ++k) {
            clock.AdvanceMs(1);
            h.Step();
        }
    }

    // The condition is tested after a step, so at least one step runs even if it holds already.
    // How many fake milliseconds pass depends on the sockets; a test that needs an exact time must
    // set the clock afterwards.
    bool TickUntil(CircuitHarness& h, const std::function<bool()>& condition) {
        return WaitUntil([&] {
            Tick(h);
            return condition();
        });
    }

    // A falling REC edge: BSY goes high in that step.
    void Arm(CircuitHarness& h, const TEndpoint& e) {
        // REC is still low from an earlier arming, so it is raised for one step first; without
        // that there would be no edge. BSY is high after the edge even if a complete frame is
        // already waiting: that frame is handed over in a later step.
        e.ReceiveLevel(true);
        Tick(h);
        e.ReceiveLevel(false);
        Tick(h);
        EXPECT_EQ(e.Busy(), 5.0L);
    }

    // Leaves SND low, hence the raised step at the start. It doesn't check that anything went out;
    // the callers read that from the peer.
    void FallingSend(CircuitHarness& h, const TEndpoint& e) {
        e.SendLevel(true);
        Tick(h);
        e.SendLevel(false);
        Tick(h);
    }

    // Waits for the received text; BSY is 0 in the step that shows it.
    void ExpectReceived(CircuitHarness& h, const TEndpoint& e, const std::string& text) {
        // Needs an Arm before it: with BSY already 0 the wait would end in its first step and
        // compare the text of the previous frame. A failed wait leaves only this helper, not the
        // calling test.
        ASSERT_TRUE(TickUntil(h, [&] { return e.Busy() == 0.0L; })) << text;
        EXPECT_EQ(e.Received(), text);
    }

    // For tests with a server component: peers can connect only after StartTcpServers. The client
    // tests use h.Start() alone, as their listener is a plain QTcpServer.
    void StartRun(CircuitHarness& h) {
        h.Start();
        StartTcpServers();
    }

    // The run is stopped first, then the connections are closed, so no step works on a closed
    // registry.
    void StopRun(CircuitHarness& h) {
        h.Stop();
        CloseTcpRegistries();
    }

    // Blocks in real time while the fake clock stands. Being connected here means only that the
    // system completed the connection; the component may not have counted the peer yet, so tests
    // wait for CN or PeerCount before they rely on it. The check is an EXPECT because an ASSERT
    // cannot leave a function that returns a value.
    std::unique_ptr<QTcpSocket> Peer(uint16_t port) {
        auto peer = std::make_unique<QTcpSocket>();
        peer->connectToHost(QHostAddress::LocalHost, port);
        EXPECT_TRUE(peer->waitForConnected(2000));
        return peer;
    }
};

// ------------------------------------------------------------------------------- server

TEST_F(PureTcpTest, ServerReceivesFramesOnlyWhenArmed) {
    const struct {
        const char* what;
        int mode;
        std::string separator;
        int length;
        // Each round: bytes the peer sends (before the arming when early is set), the text expected.
        struct TRound {
            // Empty when the expected text must come from bytes left over by an earlier round.
            std::string send;
            bool early;
            // Empty together with bytes to send means that the frame is still open after this
            // round.
            std::string expect;
        };
        // Rounds share one connection, so bytes carry over. With fixed length 4, "abcdefg" shows
        // "abcd" and "efg" waits; the "h" of the next round completes "efgh". With the empty
        // separator one "xyz" serves three armings, a byte each.
        std::vector<TRound> rounds;
    } cases[] = {
        {"separator 13", 0, "13", 1, {{"A", false, ""}, {"B", false, ""}, {"C\r", false, "ABC"}}},
        {"sent before the arming", 0, "13", 1, {{"early\r", true, "early"}}},
        {"fixed length 4", 1, "13", 4, {{"abcdefg", false, "abcd"}, {"h", false, "efgh"}}},
        {"empty separator", 0, "", 1, {{"xyz", false, "x"}, {"", false, "y"}, {"", false, "z"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CircuitHarness h;
        const uint16_t port = FreePort();
        TEndpoint server = Place(h, 1, port, [&](TPureTCP& d) {
            d.FramingMode = c.mode;
            d.SeparatorText = c.separator;
            d.FixedLength = c.length;
        });
        StartRun(h);
        auto peer = Peer(port);
        // The peer must be taken in before the first round, or the steps spent on connecting would
        // blur what the 20 steps below show.
        ASSERT_TRUE(TickUntil(h, [&] { return server.Connected() == 5.0L; }));
        for (const auto& round : c.rounds) {
            if (round.early) {
                SendRaw(*peer, Text(round.send));
                Tick(h, 20);
                EXPECT_EQ(server.Received(), "");  // waits for the arming
            }
            Arm(h, server);
            // An open frame: BSY must still be high after 20 steps. The next round arms again, and
            // the bytes received so far must survive that, or "A", "B" and "C\r" would not give
            // "ABC".
            if (round.expect.empty() && !round.send.empty()) {
                SendRaw(*peer, Text(round.send));
                Tick(h, 20);
                EXPECT_EQ(server.Busy(), 5.0L);
                continue;
            }
            // Early bytes are already on their way, and sending them twice would leave a second
            // frame behind.
            if (!round.early && !round.send.empty()) SendRaw(*peer, Text(round.send));
            ExpectReceived(h, server, round.expect);
        }
        StopRun(h);
    }
}

// Each peer has its own receive buffer, so the open text of one never mixes with the frame of
// another. CN is high while at least one peer is connected.
TEST_F(PureTcpTest, FirstCompletedFrameOfAnyPeerWinsAndConnectedCountsPeers) {
    CircuitHarness h;
    const uint16_t port = FreePort();
    TEndpoint server = Place(h, 1, port);
    StartRun(h);
    Tick(h);
    EXPECT_EQ(server.Connected(), 0.0L);
    auto a = Peer(port);
    auto b = Peer(port);
    // CN goes high with the first peer already, so only the count shows that both are there.
    ASSERT_TRUE(TickUntil(h, [&] { return server.Driver().Server->PeerCount() == 2; }));
    EXPECT_EQ(server.Connected(), 5.0L);

    Arm(h, server);
    // Sent first but without its separator, so it must not hold up the complete frame of b.
    SendRaw(*a, "from a, not yet ended");
    SendRaw(*b, "from b\r");
    ExpectReceived(h, server, "from b");
    // The other peer's frame waits for the next arming.
    SendRaw(*a, "\r");
    // Twenty steps without an arming: a's frame is now complete, but $RX keeps the old text.
    Tick(h, 20);
    EXPECT_EQ(server.Received(), "from b");
    Arm(h, server);
    ExpectReceived(h, server, "from a, not yet ended");

    a->disconnectFromHost();
    // One peer gone lowers the count, while CN must stay high for the other.
    ASSERT_TRUE(TickUntil(h, [&] { return server.Driver().Server->PeerCount() == 1; }));
    EXPECT_EQ(server.Connected(), 5.0L);
    b->disconnectFromHost();
    EXPECT_TRUE(TickUntil(h, [&] { return server.Connected() == 0.0L; }));
    StopRun(h);
}

// ------------------------------------------------------------------------------- sending

TEST_F(PureTcpTest, ServerSendsFramedTextToEveryPeerAtMostOnceAMillisecond) {
    CircuitHarness h;
    const uint16_t port = FreePort();
    // "$02" and "$03" are hexadecimal byte notations: the peer sees the single bytes 0x02 and 0x03
    // around the text.
    auto frame = [](TPureTCP& d) {
        d.PrefixText = "$02";
        d.SuffixText = "$03";
    };
    TEndpoint first = Place(h, 1, port, frame);
    // On the same port and without prefix or suffix. Both components share one server, so the
    // peers counted through the first one also get the second one's text.
    TEndpoint second = Place(h, 1, port);
    first.SetText("ABC");
    second.SetText("xyz");
    StartRun(h);
    auto a = Peer(port);
    auto b = Peer(port);
    // A peer not yet counted would miss the first text.
    ASSERT_TRUE(TickUntil(h, [&] { return first.Driver().Server->PeerCount() == 2; }));

    // One falling edge of the first component: every peer gets prefix, text and suffix.
    FallingSend(h, first);
    const Bytes framed = {0x02, 0x41, 0x42, 0x43, 0x03};
    for (QTcpSocket* peer : {a.get(), b.get()}) EXPECT_EQ(ReadExactly(*peer, 5), framed);

    // Both fall in one step (the same millisecond): the second one's text goes out a step later.
    first.SendLevel(true);
    second.SendLevel(true);
    // Both inputs are high for one step, so both fall together in the next one.
    Tick(h);
    first.SendLevel(false);
    second.SendLevel(false);
    // Clock and step are moved separately here instead of by Tick, so that the second step below
    // falls into the same millisecond.
    clock.AdvanceMs(1);
    h.Step();  // the first component takes this millisecond's send
    EXPECT_EQ(ReadExactly(*a, 5), framed);
    // Waits in real time; nothing may arrive, which shows that the second component's text was
    // held back.
    EXPECT_FALSE(a->waitForReadyRead(100));
    h.Step();  // still the same millisecond: the second one keeps its edge
    EXPECT_FALSE(a->waitForReadyRead(100));
    // The next millisecond frees the send, and the kept edge goes out although SND did not fall
    // again.
    Tick(h);
    EXPECT_EQ(ReadExactly(*a, 3), (Bytes{'x', 'y', 'z'}));
    // b was not read since the first text, so both later ones are waiting: 5 framed bytes, then 3
    // plain ones.
    EXPECT_EQ(ReadExactly(*b, 8), Concat({framed, {'x', 'y', 'z'}}));

    // A peer that closed its socket is dropped; the run goes on for the other one.
    b->abort();
    FallingSend(h, first);
    // The count may drop only some steps after the abort, so the text above may still meet the
    // dead connection; a must get it all the same.
    ASSERT_TRUE(TickUntil(h, [&] { return first.Driver().Server->PeerCount() == 1; }));
    EXPECT_EQ(ReadExactly(*a, 5), framed);
    FallingSend(h, first);
    EXPECT_EQ(ReadExactly(*a, 5), framed);
    StopRun(h);
}

// ------------------------------------------------------------------------------- client

TEST_F(PureTcpTest, ClientsShareAConnectionAndReceiveFrames) {
    // A plain Qt listener plays the remote side, so the test sees exactly how many connections the
    // components open.
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    const uint16_t port = listener.serverPort();
    CircuitHarness h;
    TEndpoint one = Place(h, 0, port, [](TPureTCP& d) { d.SuffixText = "13"; });
    TEndpoint two = Place(h, 0, port);
    one.SetText("hello");
    h.Start();  // connects at once; the second run start finds the connection up
    ASSERT_TRUE(listener.waitForNewConnection(2000));
    QTcpSocket* server = listener.nextPendingConnection();
    // No second connection arrives within 200 ms, though two client components have started.
    EXPECT_FALSE(listener.waitForNewConnection(200));
    // Same host and port give the same client object, and its single attempt shows that the second
    // start did not connect again.
    EXPECT_EQ(one.Driver().Client, two.Driver().Client);
    EXPECT_EQ(one.Driver().Client->Connection().Attempts(), 1);
    Tick(h);
    EXPECT_EQ(one.Connected(), 5.0L);
    EXPECT_EQ(two.Connected(), 5.0L);

    FallingSend(h, one);
    // The suffix "13" is the decimal notation of a carriage return, so five letters become six
    // bytes.
    EXPECT_EQ(ReadExactly(*server, 6), ToBytes(QByteArray("hello\r")));

    Arm(h, one);
    SendRaw(*server, "xy\r");
    ExpectReceived(h, one, "xy");

    // A line longer than a frame arrives as its first 64 KiB.
    Arm(h, one);
    // No separator is sent, so only the length limit can end this frame; the remaining 4464 bytes
    // stay pending.
    SendRaw(*server, QByteArray(70000, 'L'));
    ExpectReceived(h, one, std::string(65536, 'L'));
    StopRun(h);
}

TEST_F(PureTcpTest, ClientRetriesInSecondsThatAreMultiplesOfThirtyWithoutHoldingTheStep) {
    auto listener = std::make_unique<QTcpServer>();
    ASSERT_TRUE(listener->listen(QHostAddress::LocalHost, 0));
    const uint16_t port = listener->serverPort();
    CircuitHarness h;
    TEndpoint client = Place(h, 0, port);
    clock.AdvanceMs(1000);  // the run starts in second 1
    h.Start();
    ASSERT_TRUE(listener->waitForNewConnection(2000));
    // Qt makes this socket a child of the listener. It is declared after the listener and so
    // destroyed first; the other way round it would be deleted twice.
    std::unique_ptr<QTcpSocket> peer(listener->nextPendingConnection());
    TTcpConnection& connection = client.Driver().Client->Connection();
    Tick(h);
    EXPECT_EQ(client.Connected(), 5.0L);

    // The server side closes: CN 0; no try before second 30.
    peer->abort();
    ASSERT_TRUE(TickUntil(h, [&] { return client.Connected() == 0.0L; }));
    // Taken after the loss is seen, so that only later tries count.
    const int attempts = connection.Attempts();
    // 28 steps of one second: from second 1 the last one falls in second 29, just short of the
    // next multiple of thirty.
    for (int second = 2; second < 30; ++second) {
        clock.AdvanceMs(1000);
        h.Step();
    }
    EXPECT_EQ(connection.Attempts(), attempts);

    // Second 30: the try starts and the step returns at once (the fake clock does not move).
    clock.AdvanceMs(30000 - clock.Now().time().second() * 1000 - clock.Now().time().msec());
    ASSERT_EQ(clock.Now().time().second(), 30);
    h.Step();
    // Counted straight after one step, before the listener has taken the connection: the step
    // starts the try and does not wait for its result.
    EXPECT_EQ(connection.Attempts(), attempts + 1);
    ASSERT_TRUE(listener->waitForNewConnection(2000));
    peer.reset(listener->nextPendingConnection());
    // Plain steps, without moving the clock: the connection must come up from the one try made in
    // second 30.
    EXPECT_TRUE(WaitUntil([&] {
        h.Step();
        return client.Connected() == 5.0L;
    }));
    StopRun(h);
}

// ------------------------------------------------------------------------------- listening

TEST_F(PureTcpTest, ServerListensOnLoopbackAndRefusesPeersNotAllowed) {
    const struct {
        const char* what;
        std::vector<std::string> allowed;
        // Whether the server takes the peer in, which CN shows.
        bool counted;
    } cases[] = {
        {"default: any loopback peer", {}, true},
        {"another address allowed", {"10.9.8.7"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the server is placed and starts to listen. The first value is the address to
        // listen on, the second the list of allowed peers; an empty list still lets the loopback
        // peer in.
        SetTcpAccessSettings({"127.0.0.1", c.allowed});
        CircuitHarness h;
        const uint16_t port = FreePort();
        TEndpoint server = Place(h, 1, port);
        StartRun(h);
        QTcpSocket elsewhere;
        elsewhere.connectToHost(QHostAddress("127.0.0.2"), port);
        EXPECT_FALSE(elsewhere.waitForConnected(1000));

        QTcpSocket peer;
        peer.connectToHost(QHostAddress::LocalHost, port);
        if (c.counted) {
            ASSERT_TRUE(peer.waitForConnected(2000));
            EXPECT_TRUE(TickUntil(h, [&] { return server.Connected() == 5.0L; }));
        } else {
            // A refused peer may fail to connect, or connect and then be dropped, as the system
            // can complete a connection before the server looks at the sender. The state is tested
            // first because waitForDisconnected returns false on a socket that is already closed.
            if (peer.waitForConnected(2000)) {
                EXPECT_TRUE(peer.state() == QAbstractSocket::UnconnectedState || peer.waitForDisconnected(2000));
            }
            // Gives a wrongly counted peer some steps to show up in CN.
            Tick(h, 5);
            EXPECT_EQ(server.Connected(), 0.0L);
        }
        StopRun(h);
    }
}

// ------------------------------------------------------------------------------- threads

// Peers send without pause while the steps arm, read $RX and the run stops (a case for the
// thread sanitizer).
TEST_F(PureTcpTest, ReceptionAndStopWhilePeersKeepSending) {
    for (int run = 0; run < 3; ++run) {
        CircuitHarness h;
        const uint16_t port = FreePort();
        // Frames of three bytes match the chunks the peers write, so an undisturbed frame consists
        // of one letter.
        TEndpoint server = Place(h, 1, port, [](TPureTCP& d) { d.FramingMode = kPureFrameFixed; d.FixedLength = 3; });
        StartRun(h);
        // Shared with the peer threads, hence atomic.
        std::atomic<bool> stop{false};
        std::atomic<int> connected{0};
        std::vector<std::thread> peers;
        for (int p = 0; p < 2; ++p) {
            // `p` is captured by value because the loop changes it. Each socket is created and
            // used in its own thread, and with no event loop there the waitFor calls do the
            // reading and writing.
            peers.emplace_back([&, p] {
                QTcpSocket socket;
                socket.connectToHost(QHostAddress::LocalHost, port);
                if (!socket.waitForConnected(2000)) return;
                ++connected;
                const QByteArray chunk(3, static_cast<char>('a' + p));
                // Ends either on the flag or when the stopped run closes the connection.
                while (!stop && socket.state() == QAbstractSocket::ConnectedState) {
                    socket.write(chunk);
                    socket.waitForBytesWritten(50);
                }
            });
        }
        ASSERT_TRUE(WaitUntil([&] { return connected == 2; }));
        int frames = 0;
        int k = 0;
        EXPECT_TRUE(WaitUntil([&] {
            // REC is low on odd and high on even steps, so it falls on every second step and arms
            // again without waiting for the previous frame.
            server.ReceiveLevel(++k % 2 == 0);
            Tick(h);
            const std::string& text = server.Received();
            // Counts the steps that show a text while BSY is low. A text such as "aab" would mean
            // that bytes of two peers were mixed in one frame.
            if (server.Busy() == 0.0L && !text.empty()) {
                EXPECT_TRUE(text == "aaa" || text == "bbb") << text;
                ++frames;
            }
            return frames >= 20;
        }));
        EXPECT_GT(frames, 0);
        StopRun(h);  // the peers are still sending
        // Set only after the run has stopped, so that closing the connections meets active
        // writers. The threads use locals of this round by reference and must be joined before it
        // ends.
        stop = true;
        for (auto& t : peers) t.join();
    }
}

// ------------------------------------------------------------------------------- record, page

std::vector<std::string> Labels(const TIOPort& port) {
    // Keeps the order of the pins, so the comparisons check their positions as well as their
    // names.
    std::vector<std::string> labels;
    for (const auto& pin : port.Pins) labels.push_back(pin->Label);
    return labels;
}

TEST_F(PureTcpTest, ComponentPinsAndNames) {
    auto driver = NewObject<TPureTCP>();
    EXPECT_EQ(driver->TransmitPort().Name, "Transmit");
    EXPECT_EQ(driver->ReceivePort().Name, "Receive");
    EXPECT_EQ(Labels(driver->TransmitPort()), (std::vector<std::string>{"$TX", "|SND", "|REC"}));
    EXPECT_EQ(Labels(driver->ReceivePort()), (std::vector<std::string>{"$RX", "CN", "BSY"}));
    EXPECT_EQ(driver->InputCount, 3);
    EXPECT_EQ(driver->Port, 31000);
    EXPECT_EQ(driver->Host, "127.0.0.1");
    EXPECT_EQ(driver->SeparatorText, "13");
    EXPECT_EQ(driver->TimeOut, 1000);
    auto hardware = NewObject<TBTHardware>();
    // The driver now belongs to the component, so the checks below go through hardware->Driver.
    hardware->SetDriver(std::move(driver));
    EXPECT_EQ(hardware->TypeTag, "$TCP");
    EXPECT_EQ(hardware->Driver->BaseAddress, 3389);
    EXPECT_EQ(hardware->Driver->HelpContext, 35990);
    EXPECT_EQ(hardware->Driver->BiboName(), "$TCP");
    ASSERT_EQ(hardware->Outputs.size(), 3u);
    // The component's outputs run opposite to the receive port's pins: $RX is first in the port
    // but has index 2 here, the index TEndpoint reads.
    EXPECT_EQ(hardware->Outputs[2]->PinLabel, "$RX");
}

TEST_F(PureTcpTest, RecordAndSettingsRoundTrip) {
    auto driver = NewObject<TPureTCP>();
    // The values differ from the defaults, such as port 31000, separator "13" and time-out 1000,
    // so a field lost on the way would show.
    driver->Type = 1;
    driver->Host = "10.1.2.3";
    driver->Port = 4242;
    driver->FramingMode = 1;
    driver->FixedLength = 999;
    driver->SeparatorText = "13 10";
    driver->PrefixText = "\"<\" $02";
    driver->SuffixText = "$03";
    driver->TimeOut = 2500;
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver->writeToStream(s, w); });
    auto copy = NewObject<TPureTCP>();
    ReadRecord(data, [&](QIODevice* s, TReader& r) { copy->readFromStream(s, r); });
    EXPECT_EQ(copy->Type, 1);
    EXPECT_EQ(copy->Host, "10.1.2.3");
    EXPECT_EQ(copy->Port, 4242);
    EXPECT_EQ(copy->FramingMode, 1);
    EXPECT_EQ(copy->FixedLength, 999);
    EXPECT_EQ(copy->SeparatorText, "13 10");
    EXPECT_EQ(copy->PrefixText, "\"<\" $02");
    EXPECT_EQ(copy->SuffixText, "$03");
    EXPECT_EQ(copy->TimeOut, 2500);
    // Writing the copy again must give the same bytes, which also covers record contents that are
    // not compared one by one.
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { copy->writeToStream(s, w); }), data);

    // A fixed length outside 1..1000 in a record is refused and changes nothing.
    auto bad = NewObject<TPureTCP>();
    // One above the upper limit. Writing lets it through; the range is checked on reading.
    bad->FixedLength = 1001;
    const QByteArray badData = WriteRecord([&](QIODevice* s, TWriter& w) { bad->writeToStream(s, w); });
    auto target = NewObject<TPureTCP>();
    EXPECT_THROW(ReadRecord(badData, [&](QIODevice* s, TReader& r) { target->readFromStream(s, r); }), EReadError);
    // 1 is the value a new driver starts with.
    EXPECT_EQ(target->FixedLength, 1);

    QTemporaryDir dir;
    TIniFile ini((dir.path() + "/Hardware.ini").toStdString());
    driver->WriteSettings(ini, "HW1");
    EXPECT_EQ(ini.ReadString("HW1", "Name", ""), "$TCP");
    EXPECT_EQ(ini.ReadString("HW1", "ADDRESS", ""), "10.1.2.3");
    // Overwritten first, so the address can only come back from the file.
    copy->Host = "x";
    copy->ReadSettings(ini, "HW1");
    EXPECT_EQ(copy->Host, "10.1.2.3");
    // There is no section HW2: the host becomes "0" and does not keep its previous value.
    copy->ReadSettings(ini, "HW2");
    EXPECT_EQ(copy->Host, "0");
}

TEST_F(PureTcpTest, PropertyPageShowsRowsByTypeAndFraming) {
    auto driver = NewObject<TPureTCP>();
    // The rows exist only between CreateConfigDialog and FreeConfigDialog; getKonfigData follows
    // the creation.
    driver->CreateConfigDialog();
    driver->getKonfigData();
    TPropScrollbox& page = driver->ConfigPage();
    for (const char* caption : {"TCP", "Typ", "Host", "Port [TCP]", "RX", "Synchronisation", "Trennzeichen",
                                "Fest (n Bytes)", "TX", "Rahmen", "Optionen"}) {
        EXPECT_NE(FindRow(page, caption), nullptr) << caption;
    }
    // Pairs the two signs of an inactive row, locked and grey, so one comparison checks that they
    // change together. The caption must exist, which the loop above has checked.
    auto state = [&](const char* caption) {
        const TPropEditor& editor = FindRow(page, caption)->Editor();
        return std::make_pair(editor.Enabled(), editor.CaptionColor());
    };
    constexpr int kBlack = 0x000000;
    constexpr int kGrey = 0x808080;
    // A new driver is a client cutting by separator: host and separator can be edited, the fixed
    // length cannot.
    EXPECT_EQ(state("Host"), std::make_pair(true, kBlack));
    EXPECT_EQ(state("Trennzeichen"), std::make_pair(true, kBlack));
    EXPECT_EQ(state("Fest (n Bytes)"), std::make_pair(false, kGrey));

    // A server has no remote host to name, so the host row is locked.
    driver->TypeRow->UserSelect(1);
    EXPECT_EQ(state("Host"), std::make_pair(false, kGrey));
    driver->FramingRow->UserSelect(1);
    EXPECT_EQ(state("Trennzeichen"), std::make_pair(false, kGrey));
    EXPECT_EQ(state("Fest (n Bytes)"), std::make_pair(true, kBlack));

    // 70000 does not fit into 16 bits and 0 is refused as well; blanks around a valid number are
    // accepted, so " 502 " gives 502.
    const struct {
        const char* text;
        bool refused;
        uint16_t port;
    } ports[] = {{"abc", true, 31000}, {"70000", true, 31000}, {"0", true, 31000}, {" 502 ", false, 502}};
    // Done once before the loop: a later write-back would replace the port texts set there with
    // the text of the row.
    for (TProp* row : page.Rows()) row->WriteBack();  // OK
    for (const auto& p : ports) {
        // Reset each time, so that a refused text is seen to leave the port as it was.
        driver->Port = 31000;
        driver->PortText = p.text;
        if (p.refused) {
            EXPECT_THROW(driver->ApplyConfig(), EConvertError) << p.text;
        } else {
            EXPECT_NO_THROW(driver->ApplyConfig()) << p.text;
        }
        EXPECT_EQ(driver->Port, p.port) << p.text;
        // Type and framing keep the choices made on the page even when the port text is refused.
        EXPECT_EQ(driver->Type, 1) << p.text;
        EXPECT_EQ(driver->FramingMode, 1) << p.text;
    }
    driver->FreeConfigDialog();

    // While running: no type, host or port rows.
    driver->EditedWhileRunning = true;
    // The flag is set before the dialog is built, as it decides which rows the page gets; the
    // framing rows remain available during a run.
    driver->CreateConfigDialog();
    driver->getKonfigData();
    for (const char* caption : {"Typ", "Host", "Port [TCP]"}) EXPECT_EQ(FindRow(driver->ConfigPage(), caption), nullptr);
    EXPECT_NE(FindRow(driver->ConfigPage(), "Synchronisation"), nullptr);
    driver->FreeConfigDialog();
}

}  // namespace
}  // namespace nemrix::hwtest
