// The AVR-NET-IO driver: reply parsing, the command cycle against a loopback board that answers
// the board's text commands, time-outs on the fake clock, reconnect tries, record and property page.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <deque>
#include <map>
#include <memory>
#include <set>

#include "common/CircuitHarness.h"
#include "core/run/RunServices.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "hardware/protocols/IO_NetAVR.h"
#include "hardware/protocols/io_TCP.h"
#include "hardware/protocols/test_TcpPeers.h"

namespace nemrix::hwtest {
namespace {

// ------------------------------------------------------------------------------- replies

TEST(NetAvrReply, IntegersAndLines) {
    // The sign is optional but needs a digit after it, and the whole text must be the number:
    // "12a" and " 12" give no value rather than 12. Both ends of the 32-bit range are tried, so
    // 2147483647 is read and 2147483648 is refused instead of wrapping to a negative number.
    const struct {
        const char* text;
        std::optional<int32_t> value;
    } numbers[] = {{"512", 512},     {"0", 0},          {"+7", 7},           {"-3", -3},
                   {"", std::nullopt}, {"-", std::nullopt}, {"abc", std::nullopt}, {"12a", std::nullopt},
                   {" 12", std::nullopt}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
                   {"2147483648", std::nullopt}, {"99999999999999999999", std::nullopt}};
    for (const auto& c : numbers) EXPECT_EQ(NetAvrInteger(c.text), c.value) << c.text;

    // A line ends at LF, and one CR directly before it is dropped, while a CR elsewhere stays in
    // the text. Without an LF nothing is taken and the pending bytes wait for more. The exception
    // is an overlong text: 70000 bytes without an LF give a line of 65536 and leave 4464 pending.
    const struct {
        std::string pending;
        bool complete;
        std::string line;
        std::string rest;
    } lines[] = {
        {"512\r\nX", true, "512", "X"},
        {"1\n", true, "1", ""},
        {"\r\n\r\n", true, "", "\r\n"},
        {"a\rb\r\n", true, "a\rb", ""},
        {"12", false, "", "12"},
        {std::string(70000, 'z'), true, std::string(65536, 'z'), std::string(70000 - 65536, 'z')},
    };
    for (const auto& c : lines) {
        QByteArray pending(c.pending.data(), static_cast<qsizetype>(c.pending.size()));
        std::string line;
        EXPECT_EQ(TakeNetAvrLine(pending, line), c.complete) << c.pending.substr(0, 10);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(pending.toStdString(), c.rest);
    }
}

// ------------------------------------------------------------------------------- board

// A board on a loopback port: splits the command stream by its grammar (no terminators), logs
// every command and answers each with a line ending in CR LF, unless told to stay silent, to hold
// its replies back or to close the connection on a command.
class TBoard {
public:
    // Port 0 lets the system pick a free port, so several boards can listen side by side. Port()
    // tells the driver which one it became.
    TBoard() { EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0)); }
    uint16_t Port() const { return server_.serverPort(); }

    // Both arrays count from 0 and the commands from 1: adc[0] answers "GETADC 1" and inputs[3]
    // answers "GETPORT 4".
    int adc[4] = {0, 0, 0, 0};
    std::string inputs[4] = {"0", "0", "0", "0"};
    std::map<std::string, std::string> replies;  // command → reply line instead of the usual
    std::set<std::string> silentOn;              // commands left unanswered
    bool silent = false;
    std::set<std::string> lateOn;                // replies to these wait for Release
    std::string closeOn;                          // the connection closes on this command
    std::vector<std::string> log;
    int connections = 0;

    // The board has no thread of its own: it accepts, reads and answers just while a test calls
    // this, so each wait loop that needs an answer has to poll. A new connection replaces the old
    // socket, and the buffer is emptied with it so that half a command from the old connection
    // can't run into the first one of the new.
    void Poll() {
        while (server_.hasPendingConnections()) {
            socket_.reset(server_.nextPendingConnection());
            buffer_.clear();
            ++connections;
        }
        if (!socket_) return;
        // Waits at most 1 ms, so polling a quiet connection hardly slows the loop. The wait also
        // lets the socket take in arrived bytes without a running event loop.
        if (socket_->bytesAvailable() == 0) socket_->waitForReadyRead(1);
        buffer_ += socket_->readAll().toStdString();
        for (;;) {
            std::size_t size = 0;
            // With no terminators the length comes from the prefix: "SETPORT 3.1" has 11
            // characters, "GETPORT 1" has 9 and "GETADC 1" has 8. The longest prefix is 8
            // characters, so 8 bytes that match none can't be the start of a command, while fewer
            // may still become one and are left in the buffer.
            if (buffer_.rfind("SETPORT ", 0) == 0) size = 11;
            else if (buffer_.rfind("GETPORT ", 0) == 0) size = 9;
            else if (buffer_.rfind("GETADC ", 0) == 0) size = 8;
            else if (buffer_.size() >= 8) {
                ADD_FAILURE() << "no command: " << buffer_;
                // Dropping one byte at a time finds the next good prefix, so a stray byte fails
                // the test without hanging the loop.
                buffer_.erase(0, 1);
                continue;
            }
            if (size == 0 || buffer_.size() < size) return;
            const std::string command = buffer_.substr(0, size);
            buffer_.erase(0, size);
            log.push_back(command);
            // The command is already in the log but gets no reply. Clearing closeOn first makes
            // this happen once, so the same command is answered after a reconnect.
            if (command == closeOn) {
                closeOn.clear();
                socket_->abort();
                socket_.reset();
                return;
            }
            if (silent || silentOn.count(command) != 0) continue;
            std::string reply = "ACK";
            // "SETPORT" also has a 'P' at index 3, so the first letter is needed to tell the two
            // port commands apart. The digit must be 1 to 4, as it indexes the four entries:
            // "GETPORT 3" gives '3' - '1' = 2.
            if (command[0] == 'G' && command[3] == 'P') reply = inputs[command[8] - '1'];
            if (command[3] == 'A') reply = std::to_string(adc[command[7] - '1']);
            // A reply set for the exact command text, number included, wins over the usual one. It
            // can be held back like any other.
            if (replies.count(command) != 0) reply = replies[command];
            if (lateOn.count(command) != 0) {
                // The text is fixed when the command arrives, so changing adc or inputs later
                // doesn't alter a reply that is waiting.
                held_.push_back(reply + "\r\n");
            } else {
                Send(reply + "\r\n");
            }
        }
    }
    // Held replies go out in the order of their commands, over whatever connection is open at that
    // moment. With none open they are dropped.
    void Release() {
        for (const std::string& reply : held_) Send(reply);
        held_.clear();
    }
    void Send(const std::string& text) {
        if (!socket_) return;
        socket_->write(text.data(), static_cast<qint64>(text.size()));
        // write only queues the bytes. The flush hands them to the system at once, since no event
        // loop is sure to run before the driver looks for them.
        socket_->flush();
    }
    void Close() {
        if (socket_) socket_->abort();
        socket_.reset();
    }
    bool HasPeer() const { return socket_ != nullptr; }

private:
    // The accepted socket is a child object of the server, so it has to be destroyed first.
    // Members go in reverse order of declaration, which is why server_ stands before socket_.
    QTcpServer server_;
    std::unique_ptr<QTcpSocket> socket_;
    std::string buffer_;
    std::deque<std::string> held_;
};

// Each test gets a fresh board and fresh TCP registries on top of the base fixture. The test body
// itself drives both sides in turn, polling the board and stepping the circuit, while time-outs
// and delays follow the fake clock.
class NetAvrTest : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterNetAvrInterface();
        SetTcpAccessSettings({});
        CreateTcpRegistries();
        CreatePureTcpRegistries();
        clock.AdvanceMs(1000);  // second 1: no reconnect tries unless a test moves there
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the registries created last go first, and the base
        // fixture is torn down after both.
        FreePureTcpRegistries();
        FreeTcpRegistries();
        HardwareTest::TearDown();
    }

    struct TRig {
        Bench<TNetAVRTCP> bench;
        TNetAVRTCP& Driver() { return bench.driver(); }
        long double Pin(TIOPort& port, int i) { return port.Pins[static_cast<std::size_t>(i)]->Value; }
    };

    // Host and port are set before the run starts, because the driver connects to them then. The
    // 200 ms time-out is what the silent-board test moves the clock by.
    std::unique_ptr<TRig> Place(int requestDelay = 0) {
        auto rig = std::make_unique<TRig>();
        rig->Driver().Host = "127.0.0.1";
        rig->Driver().Port = board.Port();
        rig->Driver().RequestDelay = requestDelay;
        rig->Driver().TimeOut = 200;
        return rig;
    }
    // Waits for the connection by polling the board without stepping the circuit, so a test can
    // still preset pins before the first service. A failed ASSERT here leaves just this helper,
    // and the test body goes on.
    void Start(TRig& rig) {
        rig.bench.h.Start();
        ASSERT_TRUE(WaitUntil([&] {
            board.Poll();
            return board.HasPeer();
        }));
    }
    void Stop(TRig& rig) {
        rig.bench.h.Stop();
        CloseTcpRegistries();
    }
    // Steps (polling the board) until the board has logged n commands in all.
    bool StepUntilLogged(TRig& rig, std::size_t n) {
        // n counts from the creation of the board, not from the call, so later waits add to the
        // log size they start from. A logged command may still be waiting for its reply to be
        // handled.
        return StepUntil(rig, [&] { return board.log.size() >= n; });
    }
    // The condition is checked after a poll and a step, so at least one step is made even if it
    // already holds. FinishService therefore has to test for an idle driver before calling this.
    bool StepUntil(TRig& rig, const std::function<bool()>& condition) {
        return WaitUntil([&] {
            board.Poll();
            rig.bench.h.Step();
            return condition();
        });
    }
    // Steps until the current service has ended (no step when none runs: a step would start one).
    bool FinishService(TRig& rig) {
        if (!rig.Driver().Serving()) return true;
        return StepUntil(rig, [&] { return !rig.Driver().Serving(); });
    }
    std::vector<std::string> Logged(std::size_t from) const {
        return std::vector<std::string>(board.log.begin() + static_cast<std::ptrdiff_t>(from), board.log.end());
    }

    TBoard board;
};

using Commands = std::vector<std::string>;

TEST_F(NetAvrTest, IdentityPortsAndPins) {
    auto owned = NewObject<TNetAVRTCP>();
    TNetAVRTCP& driver = *owned;
    EXPECT_EQ(driver.Name, "AVR-NET-IO");
    EXPECT_EQ(driver.Praefix(), "AVRNETIO-");
    EXPECT_EQ(driver.BiboName(), "Pollin\rAVR-NET-IO");
    EXPECT_EQ(driver.Beschriftung(), "AVR-NET-IO");
    EXPECT_EQ(driver.HelpContext, 35500);
    EXPECT_EQ(driver.Host, "192.168.0.90");
    EXPECT_EQ(driver.Port, 50290);
    EXPECT_EQ(driver.FramingMode, kPureFrameSeparator);
    EXPECT_EQ(driver.InputCount, 8);
    ASSERT_EQ(driver.SubPorts.size(), 3u);
    EXPECT_EQ(driver.SubPorts[0]->Name, "Analog IN");
    EXPECT_EQ(driver.SubPorts[1]->Name, "Digital OUT");
    EXPECT_EQ(driver.SubPorts[2]->Name, "Digital IN");
    EXPECT_EQ(driver.AnalogPort().ReferenceVoltage, 5000);
    EXPECT_EQ(driver.AnalogPort().Pins[2]->Description, "Analog In 2");
    EXPECT_EQ(driver.OutputPort().Pins[7]->Description, "Digital Out 7");
    EXPECT_EQ(driver.InputPort().Pins[3]->Description, "Digital In 3");
    std::vector<std::string> inputs;
    // Labels are seen from the circuit: the board's eight digital outputs are the driver's inputs.
    // On the other side indexes 0 to 3 are the analog channels and 4 to 7 the digital inputs, so
    // index 4 is "DI0".
    for (int i = 0; i < 8; ++i) inputs.push_back(driver.InputPinLabel(i));
    EXPECT_EQ(inputs, (Commands{"DO0", "DO1", "DO2", "DO3", "DO4", "DO5", "DO6", "DO7"}));
    std::vector<std::string> outputs;
    for (int i = 0; i < 8; ++i) outputs.push_back(driver.OutputPinLabel(i));
    EXPECT_EQ(outputs, (Commands{"AI0", "AI1", "AI2", "AI3", "DI0", "DI1", "DI2", "DI3"}));

    SetLanguageIndex(2);
    BuildTranslationTable();
    // A second object is made after the table is rebuilt, so its port names and pin descriptions
    // come from the new language.
    auto french = NewObject<TNetAVRTCP>();
    EXPECT_EQ(french->SubPorts[0]->Name, "Analogique IN");
    EXPECT_EQ(french->AnalogPort().Pins[0]->Description, "Analogique In 0");
}

TEST_F(NetAvrTest, ServesAnalogOutputsAndInputsInTurn) {
    // Readings scale as value × reference / 1023. Full scale 1023 gives 5 V, 512 gives 512 × 5 /
    // 1023 = 2.502444 V and 100 gives 0.488759 V.
    board.adc[0] = 1023;
    board.adc[1] = 0;
    board.adc[2] = 512;
    board.adc[3] = 100;
    board.inputs[1] = "1";
    board.inputs[2] = "x";
    auto rig = Place();
    TNetAVRTCP& d = rig->Driver();
    Start(*rig);
    // The pin starts high so that an ignored "x" can be told from one read as low, which would
    // leave 0 V.
    d.InputPort().Pins[2]->SetValue(5.0L);

    // Analog, outputs (nothing changed since creation: nothing sent), inputs, analog again.
    ASSERT_TRUE(StepUntilLogged(*rig, 14));
    // An analog service takes five commands, as channel 1 is asked twice. With no commands for the
    // outputs and four for the inputs, one round and the next analog service make 5 + 0 + 4 + 5 =
    // 14.
    EXPECT_EQ(Logged(0), (Commands{"GETADC 1", "GETADC 1", "GETADC 2", "GETADC 3", "GETADC 4", "GETPORT 1",
                                   "GETPORT 2", "GETPORT 3", "GETPORT 4", "GETADC 1", "GETADC 1", "GETADC 2",
                                   "GETADC 3", "GETADC 4"}));
    EXPECT_EQ(rig->Pin(d.AnalogPort(), 0), 5.0L);
    EXPECT_EQ(rig->Pin(d.AnalogPort(), 1), 0.0L);
    EXPECT_NEAR(static_cast<double>(rig->Pin(d.AnalogPort(), 2)), 2.502444, 1e-6);
    EXPECT_NEAR(static_cast<double>(rig->Pin(d.AnalogPort(), 3)), 0.488759, 1e-6);
    EXPECT_EQ(rig->Pin(d.InputPort(), 0), 0.0L);
    EXPECT_EQ(rig->Pin(d.InputPort(), 1), 5.0L);
    EXPECT_EQ(rig->Pin(d.InputPort(), 2), 5.0L);  // "x": unchanged

    // Replies that are no number leave the analog pins; another reference voltage scales.
    ASSERT_TRUE(FinishService(*rig));
    board.replies["GETADC 2"] = "abc";
    board.replies["GETADC 3"] = "12a";
    board.adc[0] = 1023;
    d.AnalogPort().ReferenceVoltage = 2560;
    const std::size_t before = board.log.size();
    ASSERT_TRUE(StepUntilLogged(*rig, before + 9));  // inputs, then analog
    ASSERT_TRUE(FinishService(*rig));
    EXPECT_NEAR(static_cast<double>(rig->Pin(d.AnalogPort(), 0)), 2.56, 1e-12);
    EXPECT_EQ(rig->Pin(d.AnalogPort(), 1), 0.0L);
    // The pin keeps the voltage worked out with the old reference. Scaling 512 again with 2560 mV
    // would give about 1.28 V.
    EXPECT_NEAR(static_cast<double>(rig->Pin(d.AnalogPort(), 2)), 2.502444, 1e-6);
    Stop(*rig);
}

TEST_F(NetAvrTest, OutputsGoOutOnAChangeOfLevelOnly) {
    auto rig = Place();
    TNetAVRTCP& d = rig->Driver();
    // Starting with the output service makes a SETPORT the first command in the log, so the check
    // of the log's front shows that the seven unchanged outputs were not sent.
    d.RoundRobin = TNetAVRTCP::kOutputPort;
    Start(*rig);
    rig->bench.Set("DO2", 5.0L);
    // Pin labels count from 0 and the board's ports from 1, so DO2 going high becomes "SETPORT
    // 3.1".
    ASSERT_TRUE(StepUntil(*rig, [&] { return !board.log.empty() && board.log.back() == "SETPORT 3.1"; }));
    EXPECT_EQ(board.log.front(), "SETPORT 3.1");  // the first output service
    ASSERT_TRUE(FinishService(*rig));
    // Inputs and analog go by; the next output service sends nothing; then the fall.
    ASSERT_TRUE(StepUntil(*rig, [&] { return d.RoundRobin == TNetAVRTCP::kInputPort && !d.Serving(); }));
    std::size_t mark = board.log.size();
    // The first wait ends with the output service due, the second once the index has moved past
    // it. The log from the mark on thus covers a whole output service in which no level changed.
    ASSERT_TRUE(StepUntil(*rig, [&] { return d.RoundRobin == TNetAVRTCP::kOutputPort && !d.Serving(); }));
    ASSERT_TRUE(StepUntil(*rig, [&] { return d.RoundRobin == TNetAVRTCP::kInputPort; }));
    for (const std::string& command : Logged(mark)) EXPECT_NE(command.substr(0, 7), "SETPORT");
    rig->bench.Set("DO2", 0.0L);
    rig->bench.Set("DO7", 5.0L);
    mark = board.log.size();
    ASSERT_TRUE(StepUntil(*rig, [&] { return board.log.size() > mark && board.log.back() == "SETPORT 8.1"; }));
    // Input and analog services run before the next output service, so their commands are filtered
    // out. What stays is one command for each changed output, in port order, whichever way the
    // level went.
    const Commands sets = [&] {
        Commands s;
        for (const std::string& command : Logged(mark)) {
            if (command.rfind("SETPORT", 0) == 0) s.push_back(command);
        }
        return s;
    }();
    EXPECT_EQ(sets, (Commands{"SETPORT 3.0", "SETPORT 8.1"}));

    // Stop and start keep the last sent levels (and the round-robin index).
    ASSERT_TRUE(FinishService(*rig));
    const int32_t next = d.RoundRobin;
    Stop(*rig);
    EXPECT_EQ(d.RoundRobin, next);
    mark = board.log.size();
    Start(*rig);
    // The wait is for the index to come round to the inputs with no service running, so that the
    // restarted driver passes its output service too. Had it forgotten the levels sent before the
    // stop, a SETPORT would turn up in the log.
    ASSERT_TRUE(StepUntil(*rig, [&] { return d.RoundRobin == TNetAVRTCP::kInputPort && !d.Serving(); }));
    // The log must have grown, because the entry at the mark is read next.
    ASSERT_GT(board.log.size(), mark);
    EXPECT_EQ(board.log[mark], "GETPORT 1");  // the index went on from where it was
    for (const std::string& command : Logged(mark)) EXPECT_NE(command.substr(0, 7), "SETPORT");
    Stop(*rig);
}

TEST_F(NetAvrTest, SilentBoardTimesOutOnTheFakeClockAndLateRepliesAreDropped) {
    board.inputs[0] = "1";
    board.inputs[2] = "1";
    board.inputs[3] = "1";
    board.silentOn = {"GETPORT 2"};
    auto rig = Place();
    TNetAVRTCP& d = rig->Driver();
    d.RoundRobin = TNetAVRTCP::kInputPort;
    Start(*rig);
    // Each preset is the opposite of what the board would report. Pins 2 and 3 staying low show
    // that their inputs were not asked, and pin 1 staying high shows that a time-out doesn't count
    // as a low level.
    d.InputPort().Pins[2]->SetValue(0.0L);
    d.InputPort().Pins[3]->SetValue(0.0L);
    d.InputPort().Pins[1]->SetValue(5.0L);
    ASSERT_TRUE(StepUntilLogged(*rig, 2));
    // No reply to "GETPORT 2": steps return at once and the service waits until the fake clock
    // passes the read time-out (200 ms).
    for (int k = 0; k < 50; ++k) {
        board.Poll();
        rig->bench.h.Step();
    }
    EXPECT_TRUE(d.Serving());
    // 199 ms is one short of the time-out and the service still waits. The next millisecond makes
    // exactly 200, which already counts as timed out.
    clock.AdvanceMs(199);
    rig->bench.h.Step();
    EXPECT_TRUE(d.Serving());
    clock.AdvanceMs(1);
    rig->bench.h.Step();
    EXPECT_FALSE(d.Serving());
    // A time-out gives up the rest of the input service, so "GETPORT 3" and "GETPORT 4" aren't
    // sent, but the turn still passes to the analog port.
    EXPECT_EQ(d.RoundRobin, TNetAVRTCP::kAnalogPort);
    EXPECT_EQ(Logged(0), (Commands{"GETPORT 1", "GETPORT 2"}));
    EXPECT_EQ(rig->Pin(d.InputPort(), 0), 5.0L);
    EXPECT_EQ(rig->Pin(d.InputPort(), 1), 5.0L);
    EXPECT_EQ(rig->Pin(d.InputPort(), 2), 0.0L);
    EXPECT_EQ(rig->Pin(d.InputPort(), 3), 0.0L);

    // A reply that comes after its time-out is dropped: the next command gets its own reply.
    board.silentOn.clear();
    board.adc[0] = 1023;
    board.adc[1] = 300;
    board.adc[2] = 600;
    board.lateOn = {"GETADC 2"};
    ASSERT_TRUE(StepUntilLogged(*rig, 5));  // GETADC 1, 1, 2
    EXPECT_EQ(board.log.back(), "GETADC 2");
    // The clock passes the time-out and the reply "300" is let go before any step is made. Waiting
    // for raw bytes at the client makes sure that the next step meets both at once: a command that
    // has timed out and its reply already in the buffer.
    clock.AdvanceMs(200);
    board.Release();
    ASSERT_TRUE(WaitUntil([&] { return d.Client->RawSize() > 0; }));
    ASSERT_TRUE(FinishService(*rig));
    // Unlike the input service, the analog service goes on after a time-out and still asks
    // channels 3 and 4.
    EXPECT_EQ(Logged(2), (Commands{"GETADC 1", "GETADC 1", "GETADC 2", "GETADC 3", "GETADC 4"}));
    EXPECT_EQ(rig->Pin(d.AnalogPort(), 0), 5.0L);
    EXPECT_EQ(rig->Pin(d.AnalogPort(), 1), 0.0L);  // the late "300" was dropped
    // Channel 3 gets its own 600, about 2.93 V. Had the late "300" been taken for its reply, the
    // pin would show about 1.47 V.
    EXPECT_NEAR(static_cast<double>(rig->Pin(d.AnalogPort(), 2)), 600 * 5.0 / 1023, 1e-12);
    Stop(*rig);
}

TEST_F(NetAvrTest, RequestDelaySpacesTheServices) {
    // The delay covers a whole round and is shared by its three services, so 300 ms puts their
    // starts 100 ms apart.
    auto rig = Place(300);
    TNetAVRTCP& d = rig->Driver();
    Start(*rig);
    std::vector<uint32_t> starts;
    uint32_t last = d.TimeStamp;
    ASSERT_TRUE(WaitUntil([&] {
        board.Poll();
        // Time stands still while a service runs, so its real duration doesn't enter the spacing.
        // Steps of 10 ms divide 100 evenly, which lets the gaps be compared exactly.
        if (!d.Serving()) clock.AdvanceMs(10);
        rig->bench.h.Step();
        // A changed time stamp marks the start of a service. The assignment inside the call
        // records it and remembers it for the next comparison.
        if (d.TimeStamp != last) starts.push_back(last = d.TimeStamp);
        return starts.size() >= 6;
    }));
    for (std::size_t i = 1; i < starts.size(); ++i) EXPECT_EQ(starts[i] - starts[i - 1], 100u) << i;
    Stop(*rig);
}

TEST_F(NetAvrTest, LostBoardIsTriedAgainInSecondsThirtyAndZero) {
    board.adc[0] = 1;
    // The connection drops in the middle of an analog service, after channels 1, 1 and 2 were
    // answered.
    board.closeOn = "GETADC 3";
    auto rig = Place();
    TNetAVRTCP& d = rig->Driver();
    Start(*rig);
    ASSERT_TRUE(StepUntil(*rig, [&] { return !d.Client->Connection().Connected(); }));
    EXPECT_EQ(d.RoundRobin, TNetAVRTCP::kAnalogPort);  // the failed analog service comes first again
    const std::size_t logged = board.log.size();
    const int attempts = d.Client->Connection().Attempts();

    // Second 15: no try, nothing written.
    clock.AdvanceMs(14000);
    for (int k = 0; k < 20; ++k) {
        board.Poll();
        rig->bench.h.Step();
    }
    EXPECT_EQ(d.Client->Connection().Attempts(), attempts);
    EXPECT_EQ(board.log.size(), logged);

    // Second 30: one try in the first step, none while it runs; then service resumes with the analog port.
    clock.AdvanceMs(15000);
    rig->bench.h.Step();
    EXPECT_EQ(d.Client->Connection().Attempts(), attempts + 1);
    // Five new commands make a whole analog service: it starts over at channel 1 instead of going
    // on at channel 3, where the connection was lost.
    ASSERT_TRUE(StepUntil(*rig, [&] { return board.connections == 2 && board.log.size() >= logged + 5; }));
    EXPECT_EQ(d.Client->Connection().Attempts(), attempts + 1);
    EXPECT_EQ(Logged(logged), (Commands{"GETADC 1", "GETADC 1", "GETADC 2", "GETADC 3", "GETADC 4"}));
    Stop(*rig);
}

// The page's host and port confirmed during a run, and in the packaged program, hold at once: the
// driver connects to the address entered and its next commands go there, the first board gets no
// more. OK with the address as it was keeps the connection; a port text that is no port is
// refused and changes nothing.
TEST_F(NetAvrTest, AddressConfirmedDuringARunOrInThePackagedProgramHoldsAtOnce) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    for (const bool packaged : {false, true}) {
        SCOPED_TRACE(packaged ? "packaged program" : "run");
        TBoard first, second;
        auto rig = Place();
        TNetAVRTCP& d = rig->Driver();
        // Place has put in the port of the fixture's board, which this test doesn't use. The Start
        // helper waits for that board too, so the run is started directly below.
        d.Port = first.Port();
        const auto step = [&](const std::function<bool()>& condition) {
            return WaitUntil([&] {
                first.Poll();
                second.Poll();
                rig->bench.h.Step();
                return condition();
            });
        };
        // Plays the user: opens the properties, types both texts and confirms. The result is true
        // if the entry was refused with a conversion error.
        const auto edit = [&](const std::string& host, const std::string& port) {
            // host and port are copied into the script, so it doesn't depend on the parameters of
            // this call while it stays stored in the presenter.
            presenter.script = [&, host, port](TPropDialog& dialog) {
                auto* hostRow = dynamic_cast<TEditProp*>(FindRow(dialog.Page(), "Host [IP]"));
                auto* portRow = dynamic_cast<TEditProp*>(FindRow(dialog.Page(), "Port [TCP]"));
                EXPECT_TRUE(hostRow != nullptr && portRow != nullptr);
                if (hostRow == nullptr || portRow == nullptr) return 2;
                hostRow->EditEditor().SetText(QString::fromStdString(host));
                portRow->EditEditor().SetText(QString::fromStdString(port));
                return 1;
            };
            // Exactly one of the two conditions holds in each pass, so each is shown to be enough
            // by itself. Both are put back after the edit, also when it was refused, so neither
            // leaks into the next pass.
            SetRunningFlag(!packaged);
            if (packaged) PropServices().RuntimeMode = [] { return true; };
            bool refused = false;
            try {
                rig->bench.hardware->EditProperties();
            } catch (const EConvertError&) {
                refused = true;
            }
            SetRunningFlag(false);
            PropServices().RuntimeMode = nullptr;
            return refused;
        };
        rig->bench.h.Start();
        ASSERT_TRUE(step([&] { return first.log.size() >= 5; }));

        // Confirms the address unchanged. The count of one connection at the first board, checked
        // further down, shows that this didn't reconnect.
        EXPECT_FALSE(edit("127.0.0.1", std::to_string(first.Port())));
        EXPECT_FALSE(edit("127.0.0.1", std::to_string(second.Port())));
        EXPECT_EQ(d.Host, "127.0.0.1");
        EXPECT_EQ(d.Port, second.Port());
        ASSERT_TRUE(step([&] { return !second.log.empty(); }));
        // Counted once the second board has been asked, so commands sent to the first board before
        // the switch don't matter. Ten commands at the second board then give the driver time to
        // show any stray one.
        const std::size_t firstAsked = first.log.size();
        ASSERT_TRUE(step([&] { return second.log.size() >= 10; }));
        EXPECT_EQ(first.log.size(), firstAsked);
        EXPECT_EQ(first.connections, 1);
        EXPECT_EQ(second.connections, 1);

        // 70000 is above 65535, the highest TCP port. The old port stays and the commands that
        // follow still arrive over the same connection.
        EXPECT_TRUE(edit("127.0.0.1", "70000"));
        EXPECT_EQ(d.Port, second.Port());
        const std::size_t secondAsked = second.log.size();
        ASSERT_TRUE(step([&] { return second.log.size() >= secondAsked + 5; }));
        EXPECT_EQ(second.connections, 1);
        Stop(*rig);
    }
}

TEST_F(NetAvrTest, RecordAndPropertyPage) {
    auto driver = NewObject<TNetAVRTCP>();
    driver->Host = "10.0.0.7";
    driver->Port = 4000;
    driver->RequestDelay = 750;
    driver->AnalogPort().ReferenceVoltage = 2560;
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver->writeToStream(s, w); });
    auto copy = NewObject<TNetAVRTCP>();
    ReadRecord(data, [&](QIODevice* s, TReader& r) { copy->readFromStream(s, r); });
    EXPECT_EQ(copy->Host, "10.0.0.7");
    EXPECT_EQ(copy->Port, 4000);
    EXPECT_EQ(copy->RequestDelay, 750);
    EXPECT_EQ(copy->AnalogPort().ReferenceVoltage, 2560);
    // Writing the copy again must give the same bytes, which also covers fields that aren't
    // compared one by one above.
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { copy->writeToStream(s, w); }), data);

    // A request delay outside 0..1000 in a record is refused.
    driver->RequestDelay = 1001;
    const QByteArray bad = WriteRecord([&](QIODevice* s, TWriter& w) { driver->writeToStream(s, w); });
    auto target = NewObject<TNetAVRTCP>();
    EXPECT_THROW(ReadRecord(bad, [&](QIODevice* s, TReader& r) { target->readFromStream(s, r); }), EReadError);
    EXPECT_EQ(target->RequestDelay, 0);

    driver->RequestDelay = 0;
    driver->CreateConfigDialog();
    driver->getKonfigData();
    TPropScrollbox& page = driver->ConfigPage();
    std::vector<std::string> captions;
    for (TProp* row : page.Rows()) captions.push_back(row->Caption());
    EXPECT_EQ(captions, (Commands{"TCP", "Host [IP]", "Port [TCP]", "Optionen", "Request Delay [ms]", "Vref [mV]"}));
    // Writes back rows that nobody edited, as OK on an untouched page would. The port text is then
    // set directly, in place of typing into the row.
    for (TProp* row : page.Rows()) row->WriteBack();  // OK
    driver->PortText = "70000";
    EXPECT_THROW(driver->ApplyConfig(), EConvertError);
    // The refused text leaves the port from before, and a valid one is still accepted afterwards,
    // so a failed apply doesn't block the page.
    EXPECT_EQ(driver->Port, 4000);
    driver->PortText = "502";
    EXPECT_NO_THROW(driver->ApplyConfig());
    EXPECT_EQ(driver->Port, 502);
    EXPECT_EQ(driver->Type, 0);
    EXPECT_EQ(driver->FramingMode, kPureFrameSeparator);
    // Four analog inputs, eight digital outputs and four digital inputs make 16.
    EXPECT_EQ(driver->PinCountOfPorts(), 16);
    driver->FreeConfigDialog();
}

}  // namespace
}  // namespace nemrix::hwtest
