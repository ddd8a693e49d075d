// The TCP value channel: the packet codec, server and client components against raw loopback
// peers and against each other, the reconnect schedule, the listening address and allowed peers,
// the record, the pins and the property page.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>

#include "common/ChildProcess.h"
#include "common/CircuitHarness.h"
#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "core/files/ProjectFile.h"
#include "core/board/Schaltung.h"
#include "core/run/RunServices.h"
#include "hardware/protocols/io_TCP.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "hardware/protocols/test_TcpPeers.h"

namespace nemrix::hwtest {
namespace {

using test::CircuitHarness;
using test::TTestSource;

using hwtest::ToBytes;
using hwtest::ToData;
// Overloads for the codec's fixed packet type. The using declarations above are needed beside
// them: a function declared in this inner namespace hides those of the same name outside it.
Bytes ToBytes(const TTcpPacketBytes& packet) { return Bytes(packet.begin(), packet.end()); }
// The inner call turns the packet into Bytes, so the outer one picks the Bytes overload and does
// not call itself.
QByteArray ToData(const TTcpPacketBytes& packet) { return ToData(ToBytes(packet)); }

// Access settings and registries are shared by the whole process. Each test therefore starts from
// empty settings and new registries, and TearDown undoes the steps in reverse so that nothing
// carries over into the next test.
class TcpTest : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterTcpInterface();
        SetTcpAccessSettings({});
        CreateTcpRegistries();
    }
    void TearDown() override {
        FreeTcpRegistries();
        SetTcpAccessSettings({});
        HardwareTest::TearDown();
    }

    // A hosted TCP component placed in the circuit with a source on its inputs.
    struct TEndpoint {
        // Borrowed pointers: the circuit takes over the component and the source, so an endpoint
        // must not be used after its harness is gone.
        TBTHardware* hardware = nullptr;
        TTestSource* source = nullptr;
        // The cast is unchecked; it holds because Place puts a TTCP into the component.
        TTCP& Driver() const { return static_cast<TTCP&>(*hardware->Driver); }
        // Component outputs: 0 = CN, then the receive pins from the last one down.
        long double Connected() const { return CircuitHarness::Out(*hardware, 0); }
        long double Received() const { return CircuitHarness::Out(*hardware, 1); }
        long double ReceivedLine(int line) const { return CircuitHarness::Out(*hardware, 16 - line); }
    };

    // Type 0 is the client and 1 the server; signal 0 is analog and 1 digital. Both ends need the
    // same channel to exchange values.
    TEndpoint Place(CircuitHarness& h, uint8_t type, uint8_t signal, uint16_t port, uint8_t channel) {
        auto driver = NewObject<TTCP>();
        driver->Type = type;
        // Set before the component takes the driver over, because the signal decides the pins: 2
        // inputs for analog, 17 for digital. The source below is sized from the component's
        // inputs.
        driver->SetSignal(signal);
        driver->Port = port;
        driver->Channel = channel;
        auto hardware = NewObject<TBTHardware>();
        hardware->SetDriver(std::move(driver));
        TEndpoint endpoint;
        endpoint.hardware = &h.Place(h.Main(), std::move(hardware));
        const int inputs = static_cast<int>(endpoint.hardware->Inputs.size());
        endpoint.source = &h.Add<TTestSource>(inputs);
        for (int k = 0; k < inputs; ++k) h.Connect(*endpoint.source, k, *endpoint.hardware, k);
        // EN is the last input in both layouts, index 1 for analog and 16 for digital. Without it
        // the endpoint would send no values.
        endpoint.source->Set(inputs - 1, 5.0L);  // EN high
        return endpoint;
    }

    // Steps the circuit until the condition holds.
    bool StepUntil(CircuitHarness& h, const std::function<bool()>& condition) {
        // The step is part of the polled condition, since pins change only when the circuit is
        // stepped while the sockets work in real time. At least one step runs even if the
        // condition already holds, and the time limit is that of WaitUntil.
        return WaitUntil([&] {
            h.Step();
            return condition();
        });
    }

    // Closing ends the network side of a run but keeps the registries usable, so a test may start
    // the same circuit again; freeing them is left to TearDown.
    void StopRun(CircuitHarness& h) {
        h.Stop();
        CloseTcpRegistries();
    }
};

// ------------------------------------------------------------------------------- codec

TEST(TcpPacket, EncodesTheFixedLayout) {
    // A packet is 16 bytes: ten for an 80-bit extended value, low byte first, then the kind, the
    // channel and four reserved bytes. 5.0 is 1.25 * 2^2, so its mantissa starts with A0 and its
    // exponent is 16383 + 2 = 0x4001, sent as 01 40. Digital lines travel as a number, TX0 and TX2
    // as 1 + 4 = 5 with 0.1 added. A request has kind 1 and a zero value.
    const struct {
        const char* what;
        TTcpPacketBytes packet;
        Bytes expected;
    } cases[] = {
        {"5.0 on channel 7", EncodeTcpPacket(5.0L, kTcpKindValue, 7),
         {0, 0, 0, 0, 0, 0, 0, 0xA0, 0x01, 0x40, 0, 7, 0, 0, 0, 0}},
        {"1.0", EncodeTcpPacket(1.0L, kTcpKindValue, 0), {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F, 0, 0, 0, 0, 0, 0}},
        {"digital TX0 and TX2", EncodeTcpPacket(5.0L + 0.1L, kTcpKindValue, 1),
         {0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0xA3, 0x01, 0x40, 0, 1, 0, 0, 0, 0}},
        {"request for channel 7", EncodeTcpRequest(7), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 7, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(ToBytes(c.packet), c.expected) << c.what;
}

TEST(TcpPacket, DropsValuesThatAreNoFiniteDouble) {
    // Puts kind 0, channel 7 and four equal reserved bytes behind the ten value bytes, which makes
    // the full 16.
    auto packet = [](std::initializer_list<uint8_t> value, uint8_t reserved) {
        Bytes bytes(value);
        bytes.insert(bytes.end(), {0, 7, reserved, reserved, reserved, reserved});
        return bytes;
    };
    const struct {
        const char* what;
        Bytes bytes;
        bool valid;
        // The exponent bytes decide most rows: 7FFF marks NaN and the infinities, and 0x4400 is
        // 2^1025, above the largest double. The unnormal has an ordinary exponent, but the top
        // mantissa bit, which the extended format stores explicitly, is clear.
        double value;
    } cases[] = {
        {"5.0", packet({0, 0, 0, 0, 0, 0, 0, 0xA0, 0x01, 0x40}, 0x00), true, 5.0},
        {"reserved bytes FF", packet({0, 0, 0, 0, 0, 0, 0, 0xA0, 0x01, 0x40}, 0xFF), true, 5.0},
        {"extended 0.1", packet({0xCD, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xFB, 0x3F}, 0), true, 0.1},
        {"negative zero", packet({0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}, 0), true, 0.0},
        {"NaN", packet({0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F}, 0), false, 0.0},
        {"+infinity", packet({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}, 0), false, 0.0},
        {"-infinity", packet({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xFF}, 0), false, 0.0},
        {"unnormal", packet({0, 0, 0, 0, 0, 0, 0, 0x40, 0x01, 0x40}, 0), false, 0.0},
        {"beyond the double range", packet({0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0x44}, 0), false, 0.0},
    };
    for (const auto& c : cases) {
        const TTcpPacket decoded = DecodeTcpPacket(c.bytes.data());
        EXPECT_EQ(decoded.ValueValid, c.valid) << c.what;
        // Checked for refused values too: a bad value must not keep the decoder from filling in
        // the channel.
        EXPECT_EQ(decoded.Channel, 7) << c.what;
        if (c.valid) {
            // Negative zero compares equal to 0.0, so its sign is not checked. The 0.0 in the
            // invalid rows is a filler that is never compared.
            EXPECT_EQ(decoded.Value, c.value) << c.what;
        }
    }
}

TEST(TcpPacket, DigitalWordIsTheLowSixteenBitsOfTheNearestInteger) {
    const struct {
        // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. 4503599627370501 is 2^52 +
        // 5, where adding 0.5 and cutting off would round up to an even 6. The value above 2^64
        // must be reduced without a 64-bit integer conversion, which would be undefined; -1e300 is
        // a multiple of 2^16, so its word is 0.
        double value;
        uint16_t word;
    } cases[] = {
        {5.1, 5},          {2.5, 2},     {3.5, 4},         {-1.0, 0xFFFF},
        {65536.0 + 7, 7},  {0.4, 0},     {4503599627370501.0, 5},
        {18446744073709563904.0, 0x3000},  // 2^64 + 3 * 2^12: beyond the 64-bit integers
        {-1e300, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(DigitalWordOf(c.value), c.word) << c.value;
}

// ------------------------------------------------------------------------------- server

TEST_F(TcpTest, ServerTakesValuesFromARawPeerAndKeepsInvalidOnesOut) {
    CircuitHarness h;
    const uint16_t port = FreePort();
    TEndpoint server = Place(h, 1, 0, port, 7);
    h.Start();
    // The servers open their ports here and not in the circuit's start, so a peer can connect only
    // after this call.
    StartTcpServers();

    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(peer.waitForConnected(2000));
    // The peer's connect can succeed before the network thread has taken the connection in, so the
    // test waits until CN shows it.
    ASSERT_TRUE(StepUntil(h, [&] { return server.Connected() == 5.0L; }));

    SendRaw(peer, ToData(EncodeTcpPacket(5.0L, kTcpKindValue, 7)));
    ASSERT_TRUE(StepUntil(h, [&] { return server.Received() == 5.0L; }));

    // Extended 0.1 arrives as the double nearest 0.1; NaN, an unnormal and kind 2 change nothing.
    const Bytes nan = {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F, 0, 7, 0, 0, 0, 0};
    const Bytes unnormal = {0, 0, 0, 0, 0, 0, 0, 0x40, 0x01, 0x40, 0, 7, 0, 0, 0, 0};
    Bytes kind2 = ToBytes(EncodeTcpPacket(3.0L, kTcpKindValue, 7));
    // Byte 10 is the kind. Value and channel are good, so the kind alone must cause the packet to
    // be ignored.
    kind2[10] = 2;
    const Bytes tenth = {0xCD, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xFB, 0x3F, 0, 7, 0xFF, 0xFF, 0xFF, 0xFF};
    // All four go out in one write with the valid packet last. TCP keeps their order, so its
    // arrival shows that the three before it have been read.
    SendRaw(peer, ToData(Concat({nan, unnormal, kind2, tenth})));
    ASSERT_TRUE(StepUntil(h, [&] { return server.Received() != 5.0L; }));
    // The expected value is the double 0.1 widened. Comparing with 0.1L would fail where long
    // double has more digits, because the channel rounds what it receives to double.
    EXPECT_EQ(server.Received(), static_cast<long double>(0.1));
    EXPECT_EQ(static_cast<double>(server.Received()), 0.1000000000000000055511151231257827);

    peer.disconnectFromHost();
    EXPECT_TRUE(StepUntil(h, [&] { return server.Connected() == 0.0L; }));
    StopRun(h);
}

TEST_F(TcpTest, ServerBroadcastsChangesOnceAndAnswersRequests) {
    CircuitHarness h;
    const uint16_t port = FreePort();
    TEndpoint server = Place(h, 1, 0, port, 7);
    h.Start();
    StartTcpServers();

    QTcpSocket a, b;
    for (QTcpSocket* peer : {&a, &b}) {
        peer->connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(peer->waitForConnected(2000));
    }
    // CN is already high with one peer, so the server's own count is needed to be sure that both
    // will get the first broadcast.
    ASSERT_TRUE(StepUntil(h, [&] { return server.Driver().Server->PeerCount() == 2; }));

    const Bytes two = ToBytes(EncodeTcpPacket(2.0L, kTcpKindValue, 7));
    const Bytes three = ToBytes(EncodeTcpPacket(3.0L, kTcpKindValue, 7));
    const Bytes four = ToBytes(EncodeTcpPacket(4.0L, kTcpKindValue, 7));

    // A change goes to each peer once; unchanged steps send nothing (the next packet each peer
    // sees is the next change).
    server.source->Set(0, 2.0L);
    // Five steps with one change: sending on every step would put further copies of 2.0 before the
    // 3.0 and break the comparison of the 32 bytes below.
    h.Step(5);
    server.source->Set(0, 3.0L);
    h.Step(5);
    for (QTcpSocket* peer : {&a, &b}) EXPECT_EQ(ReadExactly(*peer, 32), Concat({two, three}));

    // A request for a channel no component serves blocks nothing; a request for channel 7 is
    // answered with the unchanged value, to every peer.
    SendRaw(a, ToData(EncodeTcpRequest(9)));
    // Sent behind the request for channel 9 on the same connection. If that one stalled the
    // connection or drew an answer, the next 16 bytes would not be channel 7's packet. Peer b did
    // not ask and still receives it.
    SendRaw(a, ToData(EncodeTcpRequest(7)));
    for (QTcpSocket* peer : {&a, &b}) EXPECT_EQ(ReadExactly(*peer, 16, &h), three);

    // EN low: nothing is sent while RX and CN keep updating; EN high again sends the new value.
    server.source->Set(1, 0.0L);
    server.source->Set(0, 4.0L);
    SendRaw(b, ToData(EncodeTcpPacket(1.5L, kTcpKindValue, 7)));
    ASSERT_TRUE(StepUntil(h, [&] { return server.Received() == 1.5L; }));
    EXPECT_EQ(server.Connected(), 5.0L);
    // The input has stood at 4.0 all along; what makes it go out now is that it differs from 3.0,
    // the last value sent.
    server.source->Set(1, 5.0L);
    h.Step(3);
    for (QTcpSocket* peer : {&a, &b}) EXPECT_EQ(ReadExactly(*peer, 16, &h), four);
    StopRun(h);

    // The next run starts with the last value sent: nothing goes out until a peer asks.
    a.abort();
    b.abort();
    h.Start();
    StartTcpServers();
    QTcpSocket c;
    c.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(c.waitForConnected(2000));
    ASSERT_TRUE(StepUntil(h, [&] { return server.Connected() == 5.0L; }));
    // Steps with EN high and the input still at 4.0. The last value sent outlives the stop, so
    // these steps see no change.
    h.Step(5);
    SendRaw(c, ToData(EncodeTcpRequest(7)));
    EXPECT_EQ(ReadExactly(c, 16, &h), four);
    StopRun(h);
}

// ------------------------------------------------------------------------------- client

TEST_F(TcpTest, ClientSendsItsValueThenARequestWhenConnected) {
    const struct {
        const char* what;
        uint8_t signal;
        std::vector<int> highInputs;  // analog: input 0 gets 2.0
        Bytes value;
    } cases[] = {
        {"analog 2.0", 0, {}, ToBytes(EncodeTcpPacket(2.0L, kTcpKindValue, 3))},
        {"digital TX0 and TX2", 1, {0, 2},
         {0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0xA3, 0x01, 0x40, 0, 3, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the circuit so that it outlives it. It also owns the socket that
        // nextPendingConnection returns, which is therefore never deleted here.
        QTcpServer capture;
        ASSERT_TRUE(capture.listen(QHostAddress::LocalHost, 0));
        CircuitHarness h;
        TEndpoint client = Place(h, 0, c.signal, capture.serverPort(), 3);
        // The analog row sets a level on TX, while the digital row lists the lines to raise. EN is
        // already high from Place in both.
        if (c.signal == 0) client.source->Set(0, 2.0L);
        for (int k : c.highInputs) client.source->Set(k, 5.0L);
        h.Start();  // connects at once: the capturing server is listening
        ASSERT_TRUE(capture.waitForNewConnection(2000));
        QTcpSocket* peer = capture.nextPendingConnection();
        // 32 bytes are two packets in a fixed order: the client's own value, then the request with
        // which it asks for the server's value on channel 3.
        EXPECT_EQ(ReadExactly(*peer, 32, &h), Concat({c.value, ToBytes(EncodeTcpRequest(3))}));
        EXPECT_EQ(client.Connected(), 5.0L);
        // A stop while the client waits for data ends its connection.
        StopRun(h);
        // The state is tested first because waitForDisconnected returns false on a socket that is
        // already closed, and the end may have arrived by then.
        EXPECT_TRUE(peer->state() == QAbstractSocket::UnconnectedState || peer->waitForDisconnected(2000));
    }
}

TEST_F(TcpTest, TwoEndpointsInOneRunExchangeValues) {
    const struct {
        uint8_t signal;
    } cases[] = {{0}, {1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        CircuitHarness h;
        const uint16_t port = FreePort();
        TEndpoint server = Place(h, 1, c.signal, port, 3);
        TEndpoint client = Place(h, 0, c.signal, port, 3);
        // The two directions carry different values, so an endpoint that merely showed its own
        // value again would fail.
        if (c.signal == 0) {
            server.source->Set(0, 1.5L);
            client.source->Set(0, 2.0L);
        } else {
            client.source->Set(0, 5.0L);  // TX0
            client.source->Set(2, 5.0L);  // TX2
            server.source->Set(1, 5.0L);  // TX1
        }
        h.Start();  // the client finds no listener yet and tries again in second 0
        StartTcpServers();
        ASSERT_TRUE(StepUntil(h, [&] { return client.Connected() == 5.0L && server.Connected() == 5.0L; }));
        if (c.signal == 0) {
            ASSERT_TRUE(StepUntil(h, [&] { return server.Received() == 2.0L && client.Received() == 1.5L; }));
        } else {
            // One line at each end is enough to wait for: all sixteen come out of one packet
            // value, so the loop can check the rest at once.
            ASSERT_TRUE(StepUntil(h, [&] { return server.ReceivedLine(0) == 5.0L && client.ReceivedLine(1) == 5.0L; }));
            for (int line = 0; line < 16; ++line) {
                EXPECT_EQ(server.ReceivedLine(line), line == 0 || line == 2 ? 5.0L : 0.0L) << line;
                EXPECT_EQ(client.ReceivedLine(line), line == 1 ? 5.0L : 0.0L) << line;
            }
        }
        StopRun(h);
    }
}

TEST_F(TcpTest, ClientRetriesOnlyInSecondsZeroTwentyAndForty) {
    CircuitHarness h;
    // Nobody listens on this port until second 50, so each attempt before that is refused.
    const uint16_t port = FreePort();
    TEndpoint client = Place(h, 0, 0, port, 0);
    // Second 1 lies outside the retry seconds, which separates the attempt made by the start
    // itself from the scheduled ones.
    clock.AdvanceMs(1000);  // the run starts in second 1
    h.Start();
    TTcpConnection& connection = client.Driver().Client->Connection();
    EXPECT_EQ(connection.Attempts(), 1);

    std::vector<int> trySeconds;
    QTcpServer server;
    // Counts quarter seconds of the test clock, from second 1 (4 / 4) to second 69 (279 / 4). Each
    // retry second thus gets four steps.
    for (int quarter = 4; quarter < 4 * 70; ++quarter) {
        const int attempts = connection.Attempts();
        h.Step();
        // The attempt runs in real time while the test clock stands still. Waiting for its end
        // keeps a slow refusal from reaching into a later quarter.
        ASSERT_TRUE(WaitUntil([&] { return !connection.Connecting(); }));
        const int second = quarter / 4;
        // The counter was read before the step, so an attempt is booked on the second it was made
        // in. A second attempt in a later quarter of the same second would add that second again.
        if (connection.Attempts() != attempts) trySeconds.push_back(second);
        if (second < 60) {
            EXPECT_EQ(client.Connected(), 0.0L) << second;
        }
        // Opened between the attempts of seconds 40 and 60. CN must stay low until 60 although a
        // server is there from 50 on, which shows that the client does not try in between.
        if (second == 50 && !server.isListening()) {
            ASSERT_TRUE(server.listen(QHostAddress::LocalHost, port));
        }
        clock.AdvanceMs(250);
    }
    EXPECT_EQ(trySeconds, (std::vector<int>{20, 40, 60}));
    h.Step();
    // Still connected at the end of second 69, and no attempt was added after second 60.
    EXPECT_EQ(client.Connected(), 5.0L);
    StopRun(h);
}

TEST_F(TcpTest, ExchangesValuesWithASecondProgram) {
    // A packaged project holding one server component on channel 0 (its open TX and EN inputs
    // read high: it serves 5.0), run by a copy of the program under another name.
    const uint16_t port = FreePort();
    QTemporaryDir package;
    {
        // The inner block ends the project object before the other program starts to read the
        // saved package.
        TProjectFiles files;
        auto driver = NewObject<TTCP>();
        driver->Type = 1;
        driver->Port = port;
        auto hardware = NewObject<TBTHardware>();
        hardware->SetDriver(std::move(driver));
        // Taken before the move below. Only ownership changes hands, the component stays where it
        // is, so the reference remains good for AddPinStubs.
        TBTHardware& placed = *hardware;
        hardware->MoveBy(400, 400);
        files.MainBoard().AppendObject(std::move(hardware));
        files.MainBoard().AddPinStubs(placed);
        ASSERT_TRUE(files.SavePackagedProject(ToCp1252(package.path()) + "/").Ok);
    }
    const QString executable = package.path() + QStringLiteral("/Gegenstelle");
    ASSERT_TRUE(QFile::copy(QStringLiteral(NEMRIX_EXECUTABLE), executable));
    test::ChildProcess process;
    // The offscreen platform lets the program run without a display, and the package is its
    // working directory.
    ASSERT_TRUE(process.Start(executable.toStdString(), {}, {"QT_QPA_PLATFORM=offscreen"}, package.path().toStdString()))
        << std::strerror(process.error());
    // The other program serves once its run has started.
    ASSERT_TRUE(WaitUntil(
        [&] {
            // A new socket for each poll, closed again on leaving the lambda. A refused attempt
            // just leads to the next one while the program is starting, for which 30 seconds are
            // allowed.
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            return probe.waitForConnected(200);
        },
        30000))
        << process.Errors();

    CircuitHarness h;
    // Placed only after the other program has answered, so that the attempt made at the start can
    // succeed and the test need not wait for a retry second.
    TEndpoint client = Place(h, 0, 0, port, 0);
    client.source->Set(0, 1.25L);
    h.Start();
    // 5.0 is what the other side's open TX input reads, so it proves that the value came from
    // there and is not the 1.25 sent from here.
    EXPECT_TRUE(StepUntil(h, [&] { return client.Connected() == 5.0L && client.Received() == 5.0L; }));
    StopRun(h);

    // The program runs until it is told to end, and it has to leave by itself within 20 seconds.
    process.Signal(SIGTERM);
    EXPECT_TRUE(process.WaitForExit(20000));
}

// ------------------------------------------------------------------------------- access

TEST_F(TcpTest, ServerListensOnLoopbackAndRefusesPeersNotAllowed) {
    // Set before the run starts, so that the server opens its port with these settings.
    SetTcpAccessSettings({"127.0.0.1", {"127.0.0.1"}});
    CircuitHarness h;
    const uint16_t port = FreePort();
    TEndpoint server = Place(h, 1, 0, port, 0);
    h.Start();
    StartTcpServers();

    // Not listening on other loopback addresses.
    QTcpSocket elsewhere;
    elsewhere.connectToHost(QHostAddress("127.0.0.2"), port);
    EXPECT_FALSE(elsewhere.waitForConnected(2000));

    // A peer from 127.0.0.2 reaches the listening address but is closed at once, never counted.
    QTcpSocket refused;
    ASSERT_TRUE(refused.bind(QHostAddress("127.0.0.2"), 0));
    refused.connectToHost(QHostAddress::LocalHost, port);
    // The connection is made by the system before the server can look at the peer, so the client
    // may see a short connection or a failure. Both are accepted; what counts is that it ends and
    // that CN stays low.
    if (refused.waitForConnected(2000)) {
        EXPECT_TRUE(refused.state() == QAbstractSocket::UnconnectedState || refused.waitForDisconnected(2000));
    }
    h.Step(3);
    EXPECT_EQ(server.Connected(), 0.0L);

    QTcpSocket allowed;
    allowed.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(allowed.waitForConnected(2000));
    EXPECT_TRUE(StepUntil(h, [&] { return server.Connected() == 5.0L; }));
    StopRun(h);
}

TEST(TcpSettings, ReadFromTheMainSettingsFile) {
    QTemporaryDir dir;
    const std::string name = (dir.path() + "/NEMRIX.INI").toStdString();
    {
        TIniFile ini(name);
        ini.WriteString("TCP", "ListenAddress", "0.0.0.0");
        // Mixes a comma with a blank and a semicolon; both separate entries, and blanks around an
        // address are dropped.
        ini.WriteString("TCP", "AllowedPeers", "10.0.0.2, 10.0.0.3;127.0.0.1");
        LoadTcpSettings(ini);
    }
    const TTcpAccessSettings settings = TcpAccessSettings();
    EXPECT_EQ(settings.ListenAddress, "0.0.0.0");
    EXPECT_EQ(settings.AllowedPeers, (std::vector<std::string>{"10.0.0.2", "10.0.0.3", "127.0.0.1"}));
    // Nothing was written to this file, so loading it must replace both earlier values by the
    // defaults, loopback and no peer list, and not leave them standing.
    TIniFile empty((dir.path() + "/EMPTY.INI").toStdString());
    LoadTcpSettings(empty);
    EXPECT_EQ(TcpAccessSettings().ListenAddress, "127.0.0.1");
    EXPECT_TRUE(TcpAccessSettings().AllowedPeers.empty());
}

// ------------------------------------------------------------------------------- record, pins, page

std::vector<std::string> Labels(const TIOPort& port) {
    std::vector<std::string> labels;
    for (const auto& pin : port.Pins) labels.push_back(pin->Label);
    return labels;
}

TEST_F(TcpTest, PinsFollowTheSignal) {
    auto driver = NewObject<TTCP>();
    EXPECT_EQ(driver->OutPort().Name, "Tranmit");
    EXPECT_EQ(driver->InPort().Name, "Receive");
    // The ports are named from the circuit's side: the pins of OutPort are the component's inputs,
    // and those of InPort its outputs.
    EXPECT_EQ(Labels(driver->OutPort()), (std::vector<std::string>{"TX", "EN"}));
    EXPECT_EQ(Labels(driver->InPort()), (std::vector<std::string>{"RX", "CN"}));
    EXPECT_EQ(driver->InputCount, 2);
    EXPECT_EQ(driver->OutPort().Pins[1]->Description, "Transmit Enable");

    driver->SetSignal(1);
    // Sixteen TX lines plus EN.
    EXPECT_EQ(driver->InputCount, 17);
    EXPECT_EQ(driver->OutPort().Pins[15]->Label, "TX15");
    EXPECT_EQ(driver->OutPort().Pins[15]->Description, "Transmit 15");
    EXPECT_EQ(driver->InPort().Pins[3]->Description, "Receive 3");
    EXPECT_EQ(driver->InPort().Pins.back()->Description, "Connected");

    auto hardware = NewObject<TBTHardware>();
    hardware->SetDriver(std::move(driver));
    ASSERT_EQ(hardware->Inputs.size(), 17u);
    // CN is the last pin of InPort but the component's first output, because outputs are numbered
    // from the last pin down.
    EXPECT_EQ(hardware->Outputs[0]->PinLabel, "CN");
    EXPECT_EQ(hardware->TypeTag, "TCP");
    EXPECT_EQ(hardware->Driver->BaseAddress, 3389);
    EXPECT_EQ(hardware->Driver->HelpContext, 35990);
    EXPECT_EQ(hardware->Driver->BiboName(), "Tessoran TCP");
}

TEST_F(TcpTest, RecordRoundTrips) {
    const struct {
        uint8_t type, signal;
    } cases[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (const auto& c : cases) {
        auto driver = NewObject<TTCP>();
        driver->Type = c.type;
        driver->SetSignal(c.signal);
        driver->Host = "10.1.2.3";
        driver->Port = 4242;
        // Above 127, so a channel read back as a signed byte would show.
        driver->Channel = 200;
        const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver->writeToStream(s, w); });
        auto copy = NewObject<TTCP>();
        ReadRecord(data, [&](QIODevice* s, TReader& r) { copy->readFromStream(s, r); });
        EXPECT_EQ(copy->Type, c.type);
        EXPECT_EQ(copy->Signal, c.signal);
        EXPECT_EQ(copy->Host, "10.1.2.3");
        EXPECT_EQ(copy->Port, 4242);
        EXPECT_EQ(copy->Channel, 200);
        // The signal comes out of the record, so reading must rebuild the pins as SetSignal does.
        // A copy that only stored the number would keep the 2 inputs of a new driver.
        EXPECT_EQ(copy->InputCount, c.signal == 0 ? 2 : 17);
        EXPECT_EQ(Labels(copy->InPort()), Labels(driver->InPort()));
        // Writing the copy again must give identical bytes, which also covers fields of the record
        // that are not compared above.
        EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { copy->writeToStream(s, w); }), data);
    }
}

TEST_F(TcpTest, PropertyPageRowsLiveUpdateAndPortText) {
    auto driver = NewObject<TTCP>();
    driver->CreateConfigDialog();
    driver->getKonfigData();
    TPropScrollbox& page = driver->ConfigPage();
    // The literal is split after DC because a hex escape runs on over hex digits, and the b and e
    // that follow are such digits.
    for (const char* caption : {"Typ", "Port [TCP]", "Host", "\xDC" "bertragung", "Kanal", "Signal"}) {
        EXPECT_NE(FindRow(page, caption), nullptr) << caption;
    }
    EXPECT_TRUE(FindRow(page, "Host")->Editor().Enabled());

    // Live update: server type disables Host, digital signal rebuilds the pins at once.
    driver->TypeRow->UserSelect(1);
    EXPECT_FALSE(FindRow(page, "Host")->Editor().Enabled());
    driver->SignalRow->UserSelect(1);
    EXPECT_EQ(driver->InputCount, 17);

    const struct {
        const char* text;
        bool refused;
        uint16_t port;
    } ports[] = {{"abc", true, 30000}, {"70000", true, 30000}, {"0", true, 30000}, {" 502 ", false, 502}};
    for (const auto& p : ports) {
        // Reset for each row, so that 30000 after a refusal shows that the old port was kept and
        // not replaced by part of a bad text.
        driver->Port = 30000;
        driver->PortText = p.text;
        if (p.refused) {
            EXPECT_THROW(driver->ApplyConfig(), EConvertError) << p.text;
        } else {
            EXPECT_NO_THROW(driver->ApplyConfig()) << p.text;
        }
        EXPECT_EQ(driver->Port, p.port) << p.text;
    }
    // The first page is freed before the second is created for the same driver.
    driver->FreeConfigDialog();

    // While running: no type and signal rows.
    driver->EditedWhileRunning = true;
    driver->CreateConfigDialog();
    driver->getKonfigData();
    EXPECT_EQ(FindRow(driver->ConfigPage(), "Typ"), nullptr);
    EXPECT_EQ(FindRow(driver->ConfigPage(), "Signal"), nullptr);
    EXPECT_NE(FindRow(driver->ConfigPage(), "Kanal"), nullptr);
    driver->FreeConfigDialog();
}

}  // namespace
}  // namespace nemrix::hwtest
