// The serial port object against a real peer: a pseudo-terminal pair whose master end the test
// plays as the device, mapped to a COM number through the settings file's device table.
#include "hardware/framework/DRV_Com.h"

#include "common/PtyPeer.h"
#include "common/TestSupport.h"
#include "core/stream/IniFile.h"
#include "platform/FakeSerialDevice.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace nemrix {
namespace {

using test::SpinUntil;

using test::MapComPort;
using test::PtyPeer;

// ---- pure tables ---------------------------------------------------------------------------

TEST(ComPortNaming, NamesByNumber) {
    const struct { int number; const char* name; } cases[] = {
        {0, "NoPort"}, {1, "COM1"}, {9, "COM9"}, {10, "\\\\.\\COM10"}, {100, "\\\\.\\COM100"}, {128, "COM0"},
        {129, "COM1"},
    };
    for (const auto& c : cases) EXPECT_EQ(ComPortName(c.number), c.name) << c.number;
}

TEST(ComPortNaming, BaudRatesAndEventBits) {
    // Listed in the order of the enumerators, which is not ascending: 256000 stands at index 14,
    // before 230400 at 15. Sorting this list would break the loop below, which casts the index to
    // TBaudRate.
    const uint32_t rates[] = {110,   300,   600,   1200,   2400,   4800,   9600,   14400,  19200,
                              38400, 56000, 57600, 115200, 128000, 256000, 230400, 460800, 921600};
    for (unsigned i = 0; i < std::size(rates); ++i)
        EXPECT_EQ(BaudRateToValue(static_cast<TBaudRate>(i)), rates[i]) << i;
    EXPECT_EQ(BaudRateToValue(TBaudRate::_230400), 230400u);  // index 15
    EXPECT_EQ(BaudRateToValue(TBaudRate::_256000), 256000u);  // index 14
    // Index 200 lies beyond the 18 entries, and the lookup falls back to 9600 instead of reading
    // past its table.
    EXPECT_EQ(BaudRateToValue(static_cast<TBaudRate>(200)), 9600u);

    EXPECT_EQ(CommEventMask(TCommEventType::evBreak), 0x40u);
    EXPECT_EQ(CommEventMask(TCommEventType::evRing), 0x100u);
    EXPECT_EQ(CommEventMask(TCommEventTypes::All()), 0x1FFu);
    // The mask is the OR of the single bits, with the values of the Win32 EV_ constants: 0x01 for
    // a received character and 0x04 for an empty transmit queue make 0x05.
    EXPECT_EQ(CommEventMask(TCommEventTypes{TCommEventType::evRxChar, TCommEventType::evTxEmpty}), 0x05u);
}

TEST(ComDevices, DefaultTableAndSettingsFile) {
    // The device table is shared by the whole process, so the test sets the defaults first instead
    // of relying on what ran before it.
    ResetComDevices();
    // The defaults run in three ranges: 1 to 4 give ttyS(n-1), 5 to 20 give ttyUSB(n-5), 21 to 36
    // give ttyACM(n-21). Numbers past 36 have no device, but 132 is reduced by 128 to 4 and so
    // gives ttyS3.
    const struct { int number; const char* path; } defaults[] = {
        {0, ""}, {1, "/dev/ttyS0"}, {4, "/dev/ttyS3"}, {5, "/dev/ttyUSB0"}, {20, "/dev/ttyUSB15"},
        {21, "/dev/ttyACM0"}, {36, "/dev/ttyACM15"}, {37, ""}, {100, ""}, {128 + 4, "/dev/ttyS3"},
    };
    for (const auto& d : defaults) EXPECT_EQ(ComDevicePath(d.number), d.path) << d.number;

    QTemporaryDir dir;
    TIniFile ini((dir.path() + "/NEMRIX.INI").toStdString());
    // Section and key are in lower case here and in upper case below; both entries must be found,
    // so the lookup may not depend on case.
    ini.WriteString("comports", "com5", "/dev/pts/3");
    ini.WriteString("COMPORTS", "COM77", "/dev/serial/by-id/usb-test");
    ini.WriteString("COMPORTS", "COM6", "");
    LoadComDevices(ini);
    EXPECT_EQ(ComDevicePath(5), "/dev/pts/3");
    // COM77 has no default device, so the settings file can add numbers as well as replace them.
    EXPECT_EQ(ComDevicePath(77), "/dev/serial/by-id/usb-test");
    EXPECT_EQ(ComDevicePath(6), "/dev/ttyUSB1");  // empty value keeps the default
    EXPECT_EQ(ComDevicePath(1), "/dev/ttyS0");
    ResetComDevices();
    EXPECT_EQ(ComDevicePath(5), "/dev/ttyUSB0");
}

// ---- a port that is not open -------------------------------------------------------------------

TEST(ComPortClosed, DefaultsAndHarmlessCalls) {
    TCate c;
    EXPECT_FALSE(c.IsOpen());
    EXPECT_EQ(c.Port(), NoPort);
    EXPECT_EQ(c.ReadTimeout(), 1000u);
    EXPECT_EQ(c.WriteTimeout(), 1000u);
    EXPECT_EQ(c.ReadBufferSize(), 4096);
    EXPECT_EQ(c.WriteBufferSize(), 2048);
    EXPECT_EQ(c.Events(), TCommEventTypes::All());
    EXPECT_EQ(c.BaudRate(), TBaudRate::___9600);
    EXPECT_EQ(c.BaudRateValue(), 9600u);
    EXPECT_TRUE(c.Multimeter());
    EXPECT_FALSE(c.BisteGDM());
    // 17 and 19 are the ASCII control codes DC1 and DC3, the usual XON and XOFF characters.
    EXPECT_EQ(c.EventChars().XonChar(), 17);
    EXPECT_EQ(c.EventChars().XoffChar(), 19);

    char buf[8] = {};
    EXPECT_EQ(c.Read(buf, 0), 0);
    // A closed port answers transfers with 0 bytes, but the queue counts below with -1. That keeps
    // "unknown" apart from the 0 an open port reports for an empty queue.
    EXPECT_EQ(c.Read(buf, 8), 0);
    EXPECT_EQ(c.Write("x", 1), 0);
    EXPECT_EQ(c.InQueCount(), -1);
    EXPECT_EQ(c.OutQueCount(), -1);
    for (int kind = 0; kind <= 5; ++kind) EXPECT_FALSE(c.ModemSignal(kind));
    EXPECT_NO_THROW(c.SetDTR(true));
    EXPECT_NO_THROW(c.SetRTS(true));
    EXPECT_NO_THROW(c.SetBreak(true));
    EXPECT_NO_THROW(c.PurgeIn());
    // Sizes can be changed here because the port is closed; on an open port a different size
    // raises ECommError.
    c.SetReadBufferSize(16000);
    EXPECT_EQ(c.ReadBufferSize(), 16000);
    // The same value raises ECommError on an open line, so while closed the setter must store it
    // without checking it against a device.
    c.SetDatabits(TDataBits::_4);  // nothing applied while closed
    EXPECT_EQ(c.Databits(), TDataBits::_4);
}

TEST(ComPortClosed, DeviceThatDoesNotOpenLeavesPortClosed) {
    QTemporaryDir dir;
    const std::string plainFile = (dir.path() + "/not-a-tty").toStdString();
    { TIniFile f(plainFile); f.WriteString("x", "y", "z"); }
    // Three ways to fail: a path that does not exist, a file that exists but is no terminal, and a
    // number without a device. COM60 is left unmapped below and lies past the default table, which
    // ends at 36.
    const struct { int number; std::string path; } cases[] = {
        {40, "/nonexistent/ttyX"}, {41, plainFile}, {60, ""},
    };
    for (const auto& cs : cases) {
        if (!cs.path.empty()) MapComPort(cs.number, cs.path);
        TCate c;
        // A failed open raises nothing, and Port() still returns the requested number afterwards.
        // A caller has to ask IsOpen() to learn the result.
        EXPECT_NO_THROW(c.SetPort(TPort(cs.number)));
        EXPECT_FALSE(c.IsOpen()) << cs.path;
        EXPECT_EQ(c.Port(), cs.number);
        EXPECT_EQ(c.Write("x", 1), 0);
        EXPECT_EQ(c.InQueCount(), -1);
    }
    // The temporary folder disappears with this test, so its path must not stay in the shared
    // table.
    ResetComDevices();
}

TEST(ComPortClosed, DispatchOrderOfHandlers) {
    TCate c;
    std::vector<std::string> calls;
    c.OnBreak = [&](TCustomComm*) { calls.push_back("Break"); };
    c.OnCts = [&](TCustomComm*) { calls.push_back("Cts"); };
    c.OnDsr = [&](TCustomComm*) { calls.push_back("Dsr"); };
    c.OnErr = [&](TCustomComm*, uint32_t e) { calls.push_back("Err" + std::to_string(e)); };
    c.OnRing = [&](TCustomComm*) { calls.push_back("Ring"); };
    c.OnRlsd = [&](TCustomComm*) { calls.push_back("Rlsd"); };
    c.OnRxChar = [&](TCustomComm*, int32_t) { calls.push_back("RxChar"); };
    c.OnReceive = [&](TCustomComm*) { calls.push_back("Receive"); };
    c.OnRxFlag = [&](TCustomComm*) { calls.push_back("RxFlag"); };
    c.OnTxEmpty = [&](TCustomComm*) { calls.push_back("TxEmpty"); };
    // All nine bits at once show the fixed call order, which does not follow the bit values: break
    // is 0x40 and yet comes first. OnReceive runs once although both the character and the flag
    // bit are set, and without an error pending OnErr gets 0.
    c.DispatchEvents(0x1FF);  // empty (unknown) receive queue: no OnRxChar
    EXPECT_EQ(calls, (std::vector<std::string>{"Break", "Cts", "Dsr", "Err0", "Ring", "Rlsd", "Receive", "RxFlag",
                                               "TxEmpty"}));
    calls.clear();
    // The flag bit alone also calls OnReceive, ahead of OnRxFlag.
    c.DispatchEvents(platform::kEvRxFlag);
    EXPECT_EQ(calls, (std::vector<std::string>{"Receive", "RxFlag"}));
}

// ---- against a pseudo-terminal -------------------------------------------------------------------

class PtyPort : public ::testing::Test {
protected:
    // 50 lies past the default table, so the number has no device until SetUp maps it to the peer.
    static constexpr TPort kCom = 50;
    void SetUp() override {
        // A fatal failure in SetUp makes the framework skip the test body, so no test goes on
        // without a working peer.
        ASSERT_TRUE(peer.Ok());
        MapComPort(kCom, peer.Path());
    }
    void TearDown() override {
        // Objects in the shared table outlive a test body. They are closed here while the peer
        // still exists, since the fixture's members are destroyed after TearDown.
        SerialPortTable().FreeAll();
        ResetComDevices();
    }
    PtyPeer peer;
};

TEST_F(PtyPort, BytesFlowBothWays) {
    TCate c;
    c.SetPort(kCom);
    ASSERT_TRUE(c.IsOpen());
    EXPECT_EQ(c.Port(), kCom);

    // To the device.
    const std::string hello = std::string("hello\r\n\0\xFF", 9);
    // The length is passed because the data holds a zero byte: five letters, CR, LF, NUL and 0xFF
    // make 9. CR and LF must arrive untranslated, so the line has to run raw.
    EXPECT_EQ(c.Write(hello.data(), int32_t(hello.size())), 9);
    EXPECT_EQ(peer.ReceiveCount(9), hello);

    // From the device, through the event path on the GUI thread.
    std::string received;
    // Latched: a single call on another thread makes it false for good, whatever later calls do.
    bool onGuiThread = true;
    c.OnRxChar = [&](TCustomComm* sender, int32_t count) {
        onGuiThread = onGuiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        // Four bytes more than announced, so Read is asked for more than the queue holds. It must
        // return the announced count and not wait for the rest.
        std::vector<char> buf(size_t(count) + 4);
        const int32_t n = sender->Read(buf.data(), int32_t(buf.size()));
        EXPECT_EQ(n, count);
        if (n > 0) received.append(buf.data(), size_t(n));
    };
    // The literal has 13 written bytes, and the 14th is its own terminating NUL, so the data ends
    // in a zero. 0x13 and 0x11 are XOFF and XON; they must arrive as data and not be swallowed as
    // flow control.
    const std::string data = std::string("\x01\x02\0binary\n\r\x13\x11", 14);
    peer.Send(data);
    // The bytes may arrive spread over several events, so the handler appends and the wait is for
    // the total length.
    EXPECT_TRUE(SpinUntil([&] { return received.size() >= data.size(); }));
    EXPECT_EQ(received, data);
    EXPECT_TRUE(onGuiThread);

    // Transmit queue empty after a write.
    int txEmpty = 0;
    // Installed before the write, so the event that follows the write cannot come too early for
    // it.
    c.OnTxEmpty = [&](TCustomComm*) { ++txEmpty; };
    EXPECT_EQ(c.Write("x", 1), 1);
    EXPECT_TRUE(SpinUntil([&] { return txEmpty > 0; }));
    EXPECT_EQ(peer.ReceiveCount(1), "x");
}

TEST_F(PtyPort, ReadReturnsAtOnceWithWhatIsQueued) {
    TCate c;
    c.SetPort(kCom);
    ASSERT_TRUE(c.IsOpen());
    char buf[64];
    // Nothing queued is a normal result of 0 on an open port, not an error.
    EXPECT_EQ(c.Read(buf, sizeof buf), 0);  // silent peer
    EXPECT_EQ(c.InQueCount(), 0);
    EXPECT_EQ(c.OutQueCount(), 0);

    peer.Send("0123456789");
    // Read does not wait for missing bytes, so the test first waits until all ten are queued;
    // otherwise the reads of 4 and 6 could come up short.
    ASSERT_TRUE(SpinUntil([&] { return c.InQueCount() == 10; }));
    EXPECT_EQ(c.Read(buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_EQ(c.Read(buf, sizeof buf), 6);
    EXPECT_EQ(std::string(buf, 6), "456789");
    EXPECT_EQ(c.Read(buf, sizeof buf), 0);
    EXPECT_EQ(c.Read(buf, 0), 0);
}

TEST_F(PtyPort, WriteThatCannotCompleteGivesMinusOne) {
    TCate c;
    c.SetPort(kCom);
    ASSERT_TRUE(c.IsOpen());
    // Shorter than the default of 1000 ms, so the write below, which has to run into its timeout,
    // does not hold up the test.
    c.SetWriteTimeout(100);
    const std::vector<char> big(1 << 20, 'A');  // far more than a pseudo-terminal buffers
    // 1 << 20 is 1048576 bytes. The result is -1 even though part of them went out, so the caller
    // learns nothing about how many; a closed port would give 0.
    EXPECT_EQ(c.Write(big.data(), int32_t(big.size())), -1);
    EXPECT_TRUE(c.IsOpen());

    // Once the device takes what was queued, writing works again; the bytes of the cut-short
    // write that did go out stay in order.
    std::string rest;
    // The reader must run beside the next write: the line is still full of 'A's, and with nobody
    // taking them that write would time out as well.
    std::thread drain([&] { rest = peer.ReceiveUntil("END!"); });
    c.SetWriteTimeout(5000);
    EXPECT_EQ(c.Write("END!", 4), 4);
    // The thread fills the string, so it may be read only after the join.
    drain.join();
    ASSERT_GT(rest.size(), 4u);
    EXPECT_EQ(rest.substr(rest.size() - 4), "END!");
    // The first byte that is not an 'A' must be the 'E' of the end mark, four from the end. Bytes
    // lost from the mark or mixed into it would move that position.
    EXPECT_EQ(rest.find_first_not_of('A'), rest.size() - 4);
}

TEST_F(PtyPort, LineSettingsOnPseudoTerminal) {
    TCate c;
    // Settings made while closed are kept in the object and reach the line when SetPort opens it.
    c.SetDatabits(TDataBits::_7);
    c.SetParity(TParity::Even);
    c.SetStopbits(TStopBits::_2);
    c.SetBaudRate(TBaudRate::_230400);
    c.SetPort(kCom);  // what the pseudo-terminal cannot take is logged, the port opens
    ASSERT_TRUE(c.IsOpen());
    const platform::SerialState& dcb = c.LineSettingsRecord();
    EXPECT_EQ(dcb.byteSize, 7);
    EXPECT_EQ(dcb.parity, 2);
    EXPECT_EQ(dcb.stopBits, 2);
    EXPECT_EQ(dcb.baudRate, 230400u);
    EXPECT_EQ(dcb.flags, 0x11u);  // Multimeter line mode
    // A quarter of the read buffer size: 4096 / 4 = 1024.
    EXPECT_EQ(dcb.xonLim, 1024u);
    EXPECT_EQ(dcb.xoffLim, 1024u);
    EXPECT_EQ(dcb.xonChar, 17);
    EXPECT_EQ(dcb.xoffChar, 19);

    c.SetBaudRate(TBaudRate::_256000);  // a rate outside the standard list
    EXPECT_EQ(c.LineSettingsRecord().baudRate, 256000u);
    // Multimeter is still true from the defaults, so with both set BisteGDM decides. In the flags
    // bit 0x10 gives way to 0x1000, matching the change from raised DTR to raised RTS that the
    // test of the lines sees on its device.
    c.SetBisteGDM(true);
    c.EventChars().SetXonChar(0x21);  // re-applies
    EXPECT_EQ(c.LineSettingsRecord().flags, 0x1001u);
    EXPECT_EQ(c.LineSettingsRecord().xonChar, 0x21);

    // Settings no Linux line can carry.
    for (auto apply : {+[](TCate& p) { p.SetDatabits(TDataBits::_4); },
                       +[](TCate& p) { p.SetStopbits(TStopBits::_1_5); }}) {
        // Each pass starts from values the line accepts, which also replaces what the pass before
        // tried to set. The error can then come only from the one setting that apply makes.
        c.SetDatabits(TDataBits::_8);
        c.SetStopbits(TStopBits::_1);
        try {
            apply(c);
            ADD_FAILURE() << "no error";
        } catch (const ECommError& e) {
            // The blank at the end belongs to the message, and 22 is the number of EINVAL on
            // Linux.
            EXPECT_STREQ(e.what(), "Error updating DataControlBlock (Error: 22) ");
            EXPECT_EQ(e.ErrorCode(), EINVAL);
        }
        EXPECT_TRUE(c.IsOpen());
    }
    // The last pass tried one and a half stop bits, so a valid value is set again before the line
    // is used.
    c.SetStopbits(TStopBits::_1);

    // Still a working line.
    EXPECT_EQ(c.Write("ok", 2), 2);
    EXPECT_EQ(peer.ReceiveCount(2), "ok");

    // Opening with 4 data bits raises and leaves the port open for the caller to close.
    TCate d;
    d.SetDatabits(TDataBits::_4);
    // The device is exclusive. With the first object still holding it, the second would stay
    // closed without an exception and the expected throw would not come.
    c.Close();
    // Unlike a device that does not open, which is reported by IsOpen() alone, refused line
    // settings raise an exception after the device is already open.
    EXPECT_THROW(d.SetPort(kCom), ECommError);
    EXPECT_TRUE(d.IsOpen());
}

TEST_F(PtyPort, XonLimitsFollowReadBufferSize) {
    TCate c;
    // Set before the open because the size is fixed afterwards; the limits become 16000 / 4 =
    // 4000.
    c.SetReadBufferSize(16000);
    c.SetPort(kCom);
    ASSERT_TRUE(c.IsOpen());
    EXPECT_EQ(c.LineSettingsRecord().xonLim, 4000u);
    EXPECT_EQ(c.LineSettingsRecord().xoffLim, 4000u);
}

TEST_F(PtyPort, ModemLinesOnPseudoTerminal) {
    TCate c;
    c.SetPort(kCom);
    ASSERT_TRUE(c.IsOpen());
    // A pseudo-terminal has no modem lines, and asking for one has to give false instead of
    // raising.
    for (int kind = 0; kind <= 5; ++kind) EXPECT_FALSE(c.ModemSignal(kind)) << kind;
    for (auto call : {+[](TCate& p) { p.SetDTR(true); }, +[](TCate& p) { p.SetRTS(false); },
                      +[](TCate& p) { p.SetBreak(true); }, +[](TCate& p) { p.SetBreak(false); }}) {
        // Both outcomes are accepted, success or ECommError. What is fixed is how the message
        // starts and that the port stays open.
        try {
            call(c);
        } catch (const ECommError& e) {
            // rfind with start position 0 can match only at the beginning, so this tests for a
            // prefix.
            EXPECT_EQ(std::string(e.what()).rfind("EscapeCommFunction failure (Error: ", 0), 0u) << e.what();
        }
        EXPECT_TRUE(c.IsOpen());
    }
}

// A port whose DTR and RTS a device's driver has moved away from the line mode's levels (a
// converter clocking bits, a meter powered otherwise): every line setting and special character
// set again as it is writes nothing, and each one changed is written with DTR and RTS where they
// stand. A new line mode takes its levels when applied, as at the open.
TEST(ComPortLines, ASettingSetAgainWritesNothingAndAChangedOneMovesNoLine) {
    const std::string path = "/test/com-lines";
    constexpr int kLinesCom = 9;
    MapComPort(kLinesCom, path);
    // For each setting: set the default again, set another value, and recognise that value in the
    // device's state. Flow control has no such check, so its number of writes after a change is
    // not tested either.
    const struct {
        const char* name;
        void (*again)(TCate&);
        void (*change)(TCate&);
        bool (*changed)(const platform::SerialState&);
    } settings[] = {
        {"baud rate", [](TCate& c) { c.SetBaudRate(TBaudRate::___9600); },
         [](TCate& c) { c.SetBaudRate(TBaudRate::__19200); },
         [](const platform::SerialState& s) { return s.baudRate == 19200; }},
        {"parity", [](TCate& c) { c.SetParity(TParity::None); }, [](TCate& c) { c.SetParity(TParity::Even); },
         [](const platform::SerialState& s) { return s.parity == 2; }},
        {"data bits", [](TCate& c) { c.SetDatabits(TDataBits::_8); }, [](TCate& c) { c.SetDatabits(TDataBits::_7); },
         [](const platform::SerialState& s) { return s.byteSize == 7; }},
        {"stop bits", [](TCate& c) { c.SetStopbits(TStopBits::_1); }, [](TCate& c) { c.SetStopbits(TStopBits::_2); },
         [](const platform::SerialState& s) { return s.stopBits == 2; }},
        {"XON character", [](TCate& c) { c.EventChars().SetXonChar(17); },
         [](TCate& c) { c.EventChars().SetXonChar(0x21); },
         [](const platform::SerialState& s) { return s.xonChar == 0x21; }},
        {"flow control", [](TCate& c) { c.SetFlowControl(TFlowControl::fcDefault); },
         [](TCate& c) { c.SetFlowControl(TFlowControl::fcNone); }, nullptr},
    };
    const struct {
        const char* name;
        bool multimeter, bisteGDM;
    } modes[] = {{"DTR raised, RTS dropped", true, false}, {"RTS raised, DTR dropped", false, true}, {"none", false, false}};
    // Three line modes times six settings give 18 cases, each with a new fake device and a new
    // port object, so nothing carries over.
    for (const auto& mode : modes) {
        for (const auto& setting : settings) {
            SCOPED_TRACE(std::string(mode.name) + ", " + setting.name);
            platform::ScopedFakeSerialDevice fake(path);
            TCate c;
            // The mode must be chosen before SetPort, because the open sets the levels of DTR and
            // RTS from it.
            c.SetMultimeter(mode.multimeter);
            c.SetBisteGDM(mode.bisteGDM);
            c.SetPort(kLinesCom);
            ASSERT_TRUE(c.IsOpen());
            platform::FakeSerialDevice& device = *fake.Device();
            // The driver's levels: both lines the other way than the open left them.
            const bool dtr = !device.Dtr();
            // Both levels are the opposite of what the mode asks for. In the first mode the open
            // leaves DTR up and RTS down, so the driver wants DTR down and RTS up, and a write
            // that applied the mode again would show.
            const bool rts = !device.Rts();
            c.SetDTR(dtr);
            c.SetRTS(rts);
            // The counters are taken after the driver has moved the lines, so the open and those
            // moves do not count below.
            const int writes = device.StateWrites();
            const int moved = device.LinesMovedByState();

            setting.again(c);
            EXPECT_EQ(device.StateWrites(), writes);

            setting.change(c);
            platform::SerialState state;
            // Read back from the device and not from the port object's own record, so the checks
            // see what really arrived.
            ASSERT_EQ(device.GetState(state), 0);
            if (setting.changed != nullptr) {
                EXPECT_EQ(device.StateWrites(), writes + 1);
                EXPECT_TRUE(setting.changed(state));
            }
            // Catches a write that moves a line even if it is moved back later; the two level
            // checks below see just the final state.
            EXPECT_EQ(device.LinesMovedByState(), moved);
            EXPECT_EQ(device.Dtr(), dtr);
            EXPECT_EQ(device.Rts(), rts);
            // Tested in both directions: the new rate must be there in the baud rate case and
            // absent in the others, so no setting disturbs another.
            EXPECT_EQ(state.baudRate == 19200, std::string(setting.name) == "baud rate");
            EXPECT_EQ(state.parity == 2, std::string(setting.name) == "parity");
        }
    }

    // Another line mode applied sets its levels.
    platform::ScopedFakeSerialDevice fake(path);
    TCate c;
    c.SetPort(kLinesCom);
    ASSERT_TRUE(c.IsOpen());
    // A new object is in Multimeter mode, which raises DTR and drops RTS.
    EXPECT_TRUE(fake.Device()->Dtr());
    EXPECT_FALSE(fake.Device()->Rts());
    c.SetBisteGDM(true);
    c.SetBaudRate(TBaudRate::__38400);
    EXPECT_FALSE(fake.Device()->Dtr());
    EXPECT_TRUE(fake.Device()->Rts());
    // DTR is raised by hand against the mode, and applying the whole record drops it again. A
    // driver that needs its own levels has to set them after ApplyLineSettings.
    c.SetDTR(true);
    c.ApplyLineSettings();  // the whole record, the line mode's levels too
    EXPECT_FALSE(fake.Device()->Dtr());
    ResetComDevices();
}

TEST_F(PtyPort, SizesAndEventsChangeOnlyWhileClosed) {
    TCate c;
    c.SetPort(kCom);
    ASSERT_TRUE(c.IsOpen());
    // Setting the value already in force is no change and is allowed while open.
    EXPECT_NO_THROW(c.SetReadBufferSize(4096));
    EXPECT_NO_THROW(c.SetEvents(TCommEventTypes::All()));
    try {
        c.SetReadBufferSize(8192);
        ADD_FAILURE() << "no error";
    } catch (const ECommError& e) {
        EXPECT_STREQ(e.what(), "Port already assigned (open) (Error: -1) ");
        // -1 marks an error of the port object itself; errors from the system carry their errno,
        // such as EINVAL above.
        EXPECT_EQ(e.ErrorCode(), -1);
    }
    // The refused size must not be stored, or the object would report a buffer the open port does
    // not have.
    EXPECT_EQ(c.ReadBufferSize(), 4096);
    EXPECT_THROW(c.SetWriteBufferSize(1), ECommError);
    EXPECT_THROW(c.SetEvents(TCommEventTypes{TCommEventType::evRxChar}), ECommError);
    EXPECT_EQ(c.Events(), TCommEventTypes::All());
}

TEST_F(PtyPort, SameNumberReopensAndDeviceIsExclusive) {
    TCate c;
    c.SetPort(kCom);
    ASSERT_TRUE(c.IsOpen());
    peer.Send("queued");
    // Makes sure the bytes are really queued before the reopen; otherwise the count of 0 below
    // would prove nothing.
    ASSERT_TRUE(SpinUntil([&] { return c.InQueCount() == 6; }));
    c.SetPort(kCom);  // purged, closed and opened again
    EXPECT_TRUE(c.IsOpen());
    EXPECT_EQ(c.InQueCount(), 0);

    TCate other;  // a second object cannot open the same device
    other.SetPort(kCom);
    EXPECT_FALSE(other.IsOpen());
    c.SetPort(NoPort);
    EXPECT_FALSE(c.IsOpen());
    other.SetPort(kCom);
    EXPECT_TRUE(other.IsOpen());
}

TEST_F(PtyPort, CloseFromInsideHandlerAndPendingEventsAreDropped) {
    TCate c;
    c.SetPort(kCom);
    ASSERT_TRUE(c.IsOpen());
    int calls = 0;
    c.OnRxChar = [&](TCustomComm* sender, int32_t) {
        ++calls;
        // Close must not wait here for the event thread to end: that thread is waiting for this
        // handler, and both would hang.
        sender->Close();  // on the GUI thread, while the event thread waits for this handler
    };
    peer.Send("a");
    EXPECT_TRUE(SpinUntil([&] { return !c.IsOpen(); }));
    EXPECT_EQ(calls, 1);

    // An event that reached the GUI thread's queue but was not dispatched before the close.
    c.SetPort(kCom);
    ASSERT_TRUE(c.IsOpen());
    calls = 0;
    c.OnRxChar = [&](TCustomComm*, int32_t) { ++calls; };
    c.OnTxEmpty = [&](TCustomComm*) { ++calls; };  // called whatever the queue holds
    peer.Send("b");
    EXPECT_EQ(c.Write("c", 1), 1);
    // Sleeping does not run the GUI thread's queue, so the event is posted but stays undispatched
    // until after the close.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let the event thread post it
    c.Close();
    // The condition is never true, so this runs for the full 100 ms and gives a leftover event the
    // chance to arrive.
    SpinUntil([] { return false; }, 100);
    EXPECT_EQ(calls, 0);
}

TEST_F(PtyPort, FreedWhileEventPendingOrFromItsOwnHandler) {
    auto owned = std::make_unique<TCate>();
    owned->SetPort(kCom);
    ASSERT_TRUE(owned->IsOpen());
    int calls = 0;
    owned->OnRxChar = [&](TCustomComm*, int32_t) { ++calls; };
    owned->OnTxEmpty = [&](TCustomComm*) { ++calls; };
    peer.Send("x");
    EXPECT_EQ(owned->Write("c", 1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Destroys the object with its event still queued; dispatching that event later must not reach
    // the freed object.
    owned.reset();
    SpinUntil([] { return false; }, 100);
    EXPECT_EQ(calls, 0);

    // A handler that releases the shared entry frees the object it is called for.
    std::shared_ptr<TCate> shared = SerialPortTable().Obtain(kCom);
    shared->SetPort(kCom);
    ASSERT_TRUE(shared->IsOpen());
    // Shows whether the object is gone without keeping it alive, as another shared pointer would.
    std::weak_ptr<TCate> watch = shared;
    bool released = false;
    shared->OnRxChar = [&](TCustomComm*, int32_t) {
        // This drops the last share in the middle of the dispatch. The next statement still uses
        // the handler's captures, so the handler must outlive the object that owned it.
        SerialPortTable().Release(kCom);
        released = true;
    };
    // OnReceive is next in the order after OnRxChar, so it would be the first handler called on a
    // freed object.
    shared->OnReceive = [&](TCustomComm*) { ADD_FAILURE() << "dispatch went on after the object was freed"; };
    shared.reset();  // the table holds the only share
    peer.Send("y");
    EXPECT_TRUE(SpinUntil([&] { return released; }));
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(SerialPortTable().Entry(kCom), nullptr);
}

TEST_F(PtyPort, SharedTableGivesOneObjectPerNumber) {
    TSerialPortTable& table = SerialPortTable();
    bool created = false;
    // Valid numbers end at 100, and those outside give nullptr instead of an object. Obtain
    // creates a missing object, while Entry just looks.
    EXPECT_EQ(table.Obtain(-1), nullptr);
    EXPECT_EQ(table.Obtain(101), nullptr);
    EXPECT_EQ(table.Entry(101), nullptr);
    EXPECT_EQ(table.Entry(kCom), nullptr);

    // Two drivers on one COM number.
    std::shared_ptr<TCate> first = table.Obtain(kCom, &created);
    EXPECT_TRUE(created);
    std::shared_ptr<TCate> second = table.Obtain(kCom, &created);
    EXPECT_FALSE(created);
    ASSERT_EQ(first, second);
    EXPECT_NE(table.Obtain(100), nullptr);

    first->SetPort(kCom);
    EXPECT_TRUE(second->IsOpen());  // the second finds it open
    EXPECT_EQ(first->Write("one,", 4), 4);
    EXPECT_EQ(second->Write("two", 3), 3);
    EXPECT_EQ(peer.ReceiveCount(7), "one,two");

    // Releasing the entry closes the object; a holder keeps a closed, harmless object.
    table.Release(kCom);
    // Release closes the object even though two holders still share it, which frees the device for
    // the new object below.
    EXPECT_FALSE(first->IsOpen());
    EXPECT_EQ(first->Write("x", 1), 0);
    EXPECT_EQ(table.Entry(kCom), nullptr);
    std::shared_ptr<TCate> fresh = table.Obtain(kCom, &created);
    EXPECT_TRUE(created);
    // The old object is still held, so its address cannot have been reused and the comparison is
    // meaningful.
    EXPECT_NE(fresh, first);
    fresh->SetPort(kCom);
    EXPECT_TRUE(fresh->IsOpen());

    table.FreeAll();
    EXPECT_FALSE(fresh->IsOpen());
    for (int n = 0; n < TSerialPortTable::kSize; ++n) EXPECT_EQ(table.Entry(n), nullptr) << n;
}

TEST_F(PtyPort, WritersOnTwoThreadsKeepTheirTransfersWhole) {
    TCate c;
    c.SetPort(kCom);
    ASSERT_TRUE(c.IsOpen());
    constexpr int kBlocks = 200, kSize = 16;
    std::string collected;
    // Takes 2 * 200 * 16 = 6400 bytes while the writers run, so a full line does not hold them up
    // until their timeout.
    std::thread reader([&] { collected = peer.ReceiveCount(2 * kBlocks * kSize); });
    auto writer = [&](char letter) {
        const std::string block(kSize, letter);
        for (int i = 0; i < kBlocks; ++i) EXPECT_EQ(c.Write(block.data(), kSize), kSize);
    };
    std::thread a(writer, 'a'), b(writer, 'b');
    a.join();
    b.join();
    reader.join();
    ASSERT_EQ(collected.size(), size_t(2 * kBlocks * kSize));
    // Each 16-byte block must consist of its first letter alone; two mixed transfers would put
    // both letters into one block. Which thread comes first is left open.
    for (size_t i = 0; i < collected.size(); i += kSize)
        EXPECT_EQ(collected.substr(i, kSize), std::string(kSize, collected[i])) << "block at " << i;
}

TEST_F(PtyPort, OpenStreamCloseInALoop) {
    TCate c;
    std::string received;
    c.OnRxChar = [&](TCustomComm* sender, int32_t count) {
        std::vector<char> buf(static_cast<size_t>(count));
        const int32_t n = sender->Read(buf.data(), count);
        if (n > 0) received.append(buf.data(), size_t(n));
    };
    // A second thread keeps using the object while it opens and closes, as a meter's timer does.
    std::atomic<bool> stop{false};
    std::thread user([&] {
        char b[4];
        while (!stop) {
            c.InQueCount();
            c.OutQueCount();
            // Length 0, so the call overlaps with opening and closing without adding bytes to what
            // the peer receives.
            c.Write(b, 0);
            c.ModemSignal(1);
            std::this_thread::yield();
        }
    });
    // ASSERT_TRUE leaves the test body on failure, and destroying a thread that is still joinable
    // ends the program. Declared after the thread, this guard is destroyed first, stops the loop
    // and joins.
    struct Joiner {
        std::atomic<bool>& stop;
        std::thread& thread;
        ~Joiner() { stop = true; thread.join(); }
    } joiner{stop, user};
    for (int i = 0; i < 40; ++i) {
        c.SetPort(kCom);
        ASSERT_TRUE(c.IsOpen()) << i;
        // Drops whatever the round before may still have delivered, so the comparison below sees
        // this round's bytes alone.
        received.clear();
        const std::string ping = "ping" + std::to_string(i) + ";";
        peer.Send(ping);
        ASSERT_TRUE(SpinUntil([&] { return received.size() >= ping.size(); })) << i;
        EXPECT_EQ(received, ping);
        const std::string pong = "pong" + std::to_string(i) + ";";
        EXPECT_EQ(c.Write(pong.data(), int32_t(pong.size())), int32_t(pong.size()));
        EXPECT_EQ(peer.ReceiveUntil(pong), pong);
        // Every second round closes with unread input; if it survived the close, it would turn up
        // in front of the next round's ping.
        if (i % 2) peer.Send("late");  // left for the close to discard
        c.SetPort(NoPort);
        EXPECT_FALSE(c.IsOpen());
        SpinUntil([] { return false; }, 5);
    }
}

TEST_F(PtyPort, PeerThatHangsUp) {
    TCate c;
    c.SetPort(kCom);
    ASSERT_TRUE(c.IsOpen());
    int calls = 0;
    c.OnRxChar = [&](TCustomComm*, int32_t) { ++calls; };
    peer.CloseMaster();
    SpinUntil([] { return false; }, 50);
    char buf[4];
    // After the hang-up a read may find the end of the data or fail with a system error, so 0 and
    // a read error are both accepted.
    try {
        EXPECT_EQ(c.Read(buf, 4), 0);
    } catch (const ECommError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Read error (Error: ", 0), 0u);
    }
    // Closing must still work although the other end is gone.
    c.Close();
    EXPECT_FALSE(c.IsOpen());
}

}  // namespace
}  // namespace nemrix
