// The Modbus TCP and RTU components: request frames and answer checks as tables, the components
// against a Modbus server run by the test (Debian's pymodbus on 127.0.0.1 or as an RTU slave on
// bridged pseudo-terminals) and against raw peers scripted here for malformed, split, foreign and
// exception answers; scheduling, pages and records.
#include <gtest/gtest.h>

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "common/ChildProcess.h"
#include "common/CircuitHarness.h"
#include "common/PtyPeer.h"
#include "core/run/RunServices.h"
#include "hardware/protocols/IO_ModbusRTU.h"
#include "hardware/protocols/IO_ModbusTCP.h"
#include "hardware/protocols/io_TCP.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "hardware/protocols/test_TcpPeers.h"

namespace nemrix::hwtest {
namespace {

using test::CircuitHarness;
using test::TTestSource;

// The COM number every RTU component here is given. The tests map the same number to a
// pseudo-terminal with test::MapComPort before the run starts, so both sides have to use this
// constant.
constexpr int kCom = 9;

// ------------------------------------------------------------------------------- frames

TEST(ModbusFrames, RequestsByteForByte) {
    // Joins the two layers under test: the PDU built from function, address and values, then the
    // TCP header around it. For the reading functions only the number of values counts: {0, 0}
    // asks for two registers and gives the quantity 2.
    auto tcp = [](uint16_t id, uint8_t unit, int function, int32_t address, std::vector<long double> values) {
        return ModbusTcpFrame(id, unit, ModbusRequestPdu(function, address, values));
    };
    // The same PDU in the serial frame: the unit in front and the CRC behind, with no transaction
    // id and no length field.
    auto rtu = [](uint8_t unit, int function, int32_t address, std::vector<long double> values) {
        return ModbusRtuFrame(unit, ModbusRequestPdu(function, address, values));
    };
    // Ten coils with 1, 3, 9 and 10 high. Coils are packed lowest bit first, so the first byte is
    // 1 + 4 = 0x05 and the second, holding coils 9 and 10, is 1 + 2 = 0x03.
    std::vector<long double> coils(10, 0.0L);
    for (int i : {0, 2, 8, 9}) coils[static_cast<std::size_t>(i)] = 5.0L;
    // Addresses are given from 1 and sent from 0, so 65536 is the highest one and goes out as 0xFF
    // 0xFF. The TCP length field counts the unit and the PDU: writing ten coils has 1 + 2 + 2 + 1
    // + 2 = 8 PDU bytes, so the field is 9. Register values are limited to 0..65535, NaN becomes
    // 0, and a coil is high at 5.0 but not at 2.5. The transaction id is the one TCP field sent
    // low byte first.
    const struct {
        const char* what;
        Bytes frame;
        Bytes expected;
    } cases[] = {
        {"TCP read holding registers", tcp(7, 255, 3, 1, {0, 0}), {0x07, 0, 0, 0, 0, 6, 0xFF, 3, 0, 0, 0, 2}},
        {"TCP address 65536", tcp(1, 1, 3, 65536, {0}), {1, 0, 0, 0, 0, 6, 1, 3, 0xFF, 0xFF, 0, 1}},
        {"transaction id low byte first", tcp(0x1234, 1, 1, 1, {0}), {0x34, 0x12, 0, 0, 0, 6, 1, 1, 0, 0, 0, 1}},
        {"write register 70000", tcp(1, 1, 6, 1, {70000}), {1, 0, 0, 0, 0, 6, 1, 6, 0, 0, 0xFF, 0xFF}},
        {"write register -3", tcp(1, 1, 6, 1, {-3}), {1, 0, 0, 0, 0, 6, 1, 6, 0, 0, 0, 0}},
        {"write register 2.5 (tie to even)", tcp(1, 1, 6, 1, {2.5L}), {1, 0, 0, 0, 0, 6, 1, 6, 0, 0, 0, 2}},
        {"write register NaN", tcp(1, 1, 6, 1, {std::numeric_limits<long double>::quiet_NaN()}),
         {1, 0, 0, 0, 0, 6, 1, 6, 0, 0, 0, 0}},
        {"write coil high", tcp(1, 1, 5, 3, {5.0L}), {1, 0, 0, 0, 0, 6, 1, 5, 0, 2, 0xFF, 0}},
        {"write coil at 2.5 is low", tcp(1, 1, 5, 3, {2.5L}), {1, 0, 0, 0, 0, 6, 1, 5, 0, 2, 0, 0}},
        {"write 10 coils", tcp(1, 1, 15, 1, coils), {1, 0, 0, 0, 0, 9, 1, 15, 0, 0, 0, 10, 2, 0x05, 0x03}},
        {"write 2 registers", tcp(1, 1, 16, 1, {1, 65536}),
         {1, 0, 0, 0, 0, 11, 1, 16, 0, 0, 0, 2, 4, 0, 1, 0xFF, 0xFF}},
        {"RTU read holding registers", rtu(1, 3, 1, {0, 0}), {1, 3, 0, 0, 0, 2, 0xC4, 0x0B}},
        {"RTU write single register", rtu(1, 6, 10, {65535}), {1, 6, 0, 9, 0xFF, 0xFF, 0x58, 0x78}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.frame, c.expected) << c.what;
}

TEST(ModbusFrames, AnswerChecks) {
    // Appends a matching CRC, low byte first. A case built with it can be refused only for the
    // fault its name gives and not for its checksum.
    auto rtuAnswer = [](Bytes bytes) {
        const uint16_t crc = ModbusCrc(bytes.data(), bytes.size());
        bytes.push_back(static_cast<uint8_t>(crc & 0xFF));
        bytes.push_back(static_cast<uint8_t>(crc >> 8));
        return bytes;
    };
    // Ties the helper to a frame written out in full. Without this, a change in ModbusCrc would
    // alter the built answers and the check alike, and the cases that use the helper would still
    // pass.
    EXPECT_EQ(rtuAnswer({1, 3, 4, 0, 0x0A, 1, 2}), (Bytes{1, 3, 4, 0, 0x0A, 1, 2, 0x5A, 0x60}));
    // Unit, function and channels are what the request asked for, and the answer is judged against
    // them. An exception repeats the function with the top bit set, so 3 comes back as 0x83. Two
    // registers need the byte count 4, which is why 2 is wrong. A coil that is set reads as 5.0.
    const struct {
        const char* what;
        Bytes answer;
        uint8_t unit;
        int function, channels;
        TModbusAnswer::TStatus status;
        int exception;
        std::vector<long double> values;
    } cases[] = {
        {"two registers", {1, 3, 4, 0, 0x0A, 1, 2, 0x5A, 0x60}, 1, 3, 2, TModbusAnswer::Ok, 0, {10, 258}},
        {"exception 2", {1, 0x83, 2, 0xC0, 0xF1}, 1, 3, 2, TModbusAnswer::Exception, 2, {}},
        {"exception 3", {1, 0x83, 3, 0x01, 0x31}, 1, 3, 2, TModbusAnswer::Exception, 3, {}},
        {"bad CRC", {1, 3, 4, 0, 0x0A, 1, 2, 0x5A, 0x61}, 1, 3, 2, TModbusAnswer::Wrong, 0, {}},
        {"another unit", rtuAnswer({2, 3, 4, 0, 0x0A, 1, 2}), 1, 3, 2, TModbusAnswer::Wrong, 0, {}},
        {"another function", rtuAnswer({1, 4, 4, 0, 0x0A, 1, 2}), 1, 3, 2, TModbusAnswer::Wrong, 0, {}},
        {"byte count 2 for two registers", rtuAnswer({1, 3, 2, 0, 0x0A}), 1, 3, 2, TModbusAnswer::Wrong, 0, {}},
        {"short", {1, 3, 4, 0, 0x0A}, 1, 3, 2, TModbusAnswer::Wrong, 0, {}},
        {"coils 1, 3, 9, 10 of 10", rtuAnswer({1, 1, 2, 0x05, 0x03}), 1, 1, 10, TModbusAnswer::Ok, 0,
         {5, 0, 5, 0, 0, 0, 0, 0, 5, 5}},
        {"write echo", rtuAnswer({1, 6, 0, 9, 0xFF, 0xFF}), 1, 6, 1, TModbusAnswer::Ok, 0, {}},
        {"trailing bytes ignored", Concat({rtuAnswer({1, 6, 0, 9, 0xFF, 0xFF}), {0xAA, 0xBB}}), 1, 6, 1,
         TModbusAnswer::Ok, 0, {}},
    };
    // Status, exception code and values are all compared in each case, so a refused answer must
    // also leave the exception code at 0 and deliver no values.
    for (const auto& c : cases) {
        const TModbusAnswer answer = CheckModbusRtuAnswer(c.answer.data(), c.answer.size(), c.unit, c.function, c.channels);
        EXPECT_EQ(answer.Status, c.status) << c.what;
        EXPECT_EQ(answer.ExceptionCode, c.exception) << c.what;
        EXPECT_EQ(answer.Values, c.values) << c.what;
    }

    // TCP: answers to transaction 7, read holding registers with two channels.
    const Bytes good = {7, 0, 0, 0, 0, 7, 0xFF, 3, 4, 0, 0x0A, 1, 2};
    // Complete and well formed, but for transaction 8. Its registers would read as 2313 (0x0909),
    // so taking it by mistake could not be confused with the 10 and 258 of the good answer.
    const Bytes foreign = {8, 0, 0, 0, 0, 7, 0xFF, 3, 4, 9, 9, 9, 9};
    // The last column is the number of bytes that stay in the buffer. An incomplete answer is left
    // there for the next call, 9 of 9 bytes, while a finished or wrong one empties the buffer,
    // trailing bytes included. A length field of 9 with only 7 bytes behind it counts as wrong,
    // not as incomplete, so the caller does not go on waiting for the rest.
    const struct {
        const char* what;
        Bytes buffer;
        TModbusAnswer::TStatus status;
        int exception;
        std::vector<long double> values;
        int left;
    } tcpCases[] = {
        {"whole", good, TModbusAnswer::Ok, 0, {10, 258}, 0},
        {"first part", Bytes(good.begin(), good.begin() + 9), TModbusAnswer::Incomplete, 0, {}, 9},
        {"another id first", Concat({foreign, good}), TModbusAnswer::Ok, 0, {10, 258}, 0},
        {"another id, partly there", Bytes(foreign.begin(), foreign.begin() + 8), TModbusAnswer::Incomplete, 0, {}, 8},
        {"another unit", {7, 0, 0, 0, 0, 7, 0x11, 3, 4, 0, 0x0A, 1, 2}, TModbusAnswer::Ok, 0, {10, 258}, 0},
        {"exception", {7, 0, 0, 0, 0, 3, 0xFF, 0x83, 2}, TModbusAnswer::Exception, 2, {}, 0},
        {"wrong function", {7, 0, 0, 0, 0, 7, 0xFF, 4, 4, 0, 0x0A, 1, 2}, TModbusAnswer::Wrong, 0, {}, 0},
        {"wrong byte count", {7, 0, 0, 0, 0, 5, 0xFF, 3, 2, 0, 0x0A}, TModbusAnswer::Wrong, 0, {}, 0},
        {"wrong length field", {7, 0, 0, 0, 0, 9, 0xFF, 3, 4, 0, 0x0A, 1, 2}, TModbusAnswer::Wrong, 0, {}, 0},
        {"protocol id 1", {7, 0, 0, 1, 0, 7, 0xFF, 3, 4, 0, 0x0A, 1, 2}, TModbusAnswer::Wrong, 0, {}, 0},
        {"trailing bytes dropped", Concat({good, {1, 2, 3}}), TModbusAnswer::Ok, 0, {10, 258}, 0},
    };
    for (const auto& c : tcpCases) {
        // A fresh buffer for each case, because TakeModbusTcpAnswer removes what it has used from
        // the one it is given.
        QByteArray buffer = ToData(c.buffer);
        // Transaction 7, function 3, two channels. No unit is passed in, which is why an answer
        // from unit 0x11 is accepted here while the RTU check refuses another unit.
        const TModbusAnswer answer = TakeModbusTcpAnswer(buffer, 7, 3, 2);
        EXPECT_EQ(answer.Status, c.status) << c.what;
        EXPECT_EQ(answer.ExceptionCode, c.exception) << c.what;
        EXPECT_EQ(answer.Values, c.values) << c.what;
        EXPECT_EQ(buffer.size(), c.left) << c.what;
    }
}

// ------------------------------------------------------------------------------- fixture

// A Modbus server of Debian's pymodbus: coils 1 0 1 1 0 0 0 1 0 1, inputs 0 1 1 0 1, holding
// registers 10, 258, 1000, 1001 ..., input registers 7 8 9 (start address 1 = the first of each).
constexpr char kServerScript[] = R"PY(
import asyncio, os, select, sys, threading, tty
from pymodbus.datastore import ModbusSequentialDataBlock, ModbusSlaveContext, ModbusServerContext
from pymodbus.server import StartAsyncSerialServer, StartAsyncTcpServer
from pymodbus.transaction import ModbusRtuFramer

slave = ModbusSlaveContext(
    co=ModbusSequentialDataBlock(0, [1, 0, 1, 1, 0, 0, 0, 1, 0, 1] + [0] * 90),
    di=ModbusSequentialDataBlock(0, [0, 1, 1, 0, 1] + [0] * 95),
    hr=ModbusSequentialDataBlock(0, [10, 258] + list(range(1000, 1098))),
    ir=ModbusSequentialDataBlock(0, [7, 8, 9] + [0] * 97),
    zero_mode=True)
context = ModbusServerContext(slaves=slave, single=True)
if sys.argv[1] == "tcp":
    asyncio.run(StartAsyncTcpServer(context=context, address=("127.0.0.1", int(sys.argv[2]))))
else:
    # Two pseudo-terminals bridged: the server on one, the program on the other.
    m1, s1 = os.openpty()
    m2, s2 = os.openpty()
    tty.setraw(s1)
    tty.setraw(s2)
    def bridge():
        while True:
            ready, _, _ = select.select([m1, m2], [], [])
            for source, target in ((m1, m2), (m2, m1)):
                if source in ready:
                    os.write(target, os.read(source, 4096))
    threading.Thread(target=bridge, daemon=True).start()
    print(os.ttyname(s2), flush=True)
    asyncio.run(StartAsyncSerialServer(context=context, framer=ModbusRtuFramer, port=os.ttyname(s1),
                                       baudrate=int(sys.argv[2])))
)PY";

// Runs the script above as a child process for as long as the object lives. The constructor does
// not wait for the server to be ready: the TCP test polls the port, and the RTU test reads the
// terminal name that the script prints.
class ModbusServer {
public:
    // The arguments become sys.argv of the script: "tcp" and a port, or "rtu" and a baud rate. A
    // failure is only recorded, since gtest's ASSERT macros cannot be used in a constructor, and
    // the caller notices it when the server does not come up.
    explicit ModbusServer(const std::vector<std::string>& arguments) {
        const QString script = dir_.path() + "/server.py";
        QFile file(script);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kServerScript);
        // Closing writes out Qt's buffer. The interpreter started below opens the file by its path
        // and would otherwise find it empty or cut off.
        file.close();
        std::vector<std::string> all{script.toStdString()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        EXPECT_TRUE(process_.Start("/usr/bin/python3", all)) << std::strerror(process_.error());
    }
    // The first line the server printed.
    std::string Line() { return process_.FirstLine(20000); }
    // Put into the failure messages of the tests, so that a missing Python module shows up as such
    // and not just as a server that never answered.
    std::string Errors() const { return process_.Errors(); }

private:
    // Declared before the process so that it is destroyed after it: members go in reverse order,
    // and the directory with the script is removed last.
    QTemporaryDir dir_;
    test::ChildProcess process_;
};

// The common ground of the Modbus tests. It sets up the class registration, the TCP registries and
// the serial port table, and offers the cycle the tests are made of: place a component with a
// source on its inputs, give it a clock edge, step until its transaction is over, then read the
// status and data pins.
class ModbusTest : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        // Place looks the components up by class name in ClassRegistry, so both families have to
        // be registered before a test places anything.
        RegisterModbusTcpInterfaces();
        RegisterModbusRtuInterfaces();
        SetTcpAccessSettings({});
        CreateTcpRegistries();
        CreatePureTcpRegistries();
        // The port table is reached through a function and is no member of the fixture, so it
        // outlives a single test. It is emptied here and again in TearDown, so that no test gets a
        // port with the settings of another.
        SerialPortTable().FreeAll();
    }
    void TearDown() override {
        // The registries are freed in the reverse order of their creation, and the base fixture,
        // which was set up first, is taken down last.
        FreePureTcpRegistries();
        FreeTcpRegistries();
        SerialPortTable().FreeAll();
        ResetComDevices();
        HardwareTest::TearDown();
    }

    // A component of the class, fed by a source placed before it (inputs in the driver's order).
    struct TPlaced {
        // Both pointers refer to objects the harness owns, so a TPlaced can be copied freely but
        // must not be used once its CircuitHarness is gone.
        TTestSource* source = nullptr;
        TBTHardware* hardware = nullptr;
        TIOInterface& Driver() const { return *hardware->Driver; }
        // An unchecked cast, as in Rtu below: the caller has to know which family was placed. Code
        // that handles both families, like Finish, tests with dynamic_cast first.
        TModbusTCP& Tcp() const { return static_cast<TModbusTCP&>(Driver()); }
        TModbusRTU& Rtu() const { return static_cast<TModbusRTU&>(Driver()); }
        // The sub-ports have fixed places: 0 is the control port, 1 the status port with ERR, CN
        // and BSY in this order, and 2 the data port.
        TIOPort& Status() const { return *Driver().SubPorts[1]; }
        TIOPort& Data() const { return *Driver().SubPorts[2]; }
        // ERR is a number and not a level. As the tests below pin it down, 0 is success and 256
        // plus the code is a Modbus exception, so exception 2 gives 258. Over TCP, 512 means still
        // waiting, 5.0 a wrong answer, a time-out or a peer lost on the way, and 768 no
        // connection. Over RTU, 512 stands for a wrong answer as well as for silence.
        long double Err() const { return Status().Pins[0]->Value; }
        long double Cn() const { return Status().Pins[1]->Value; }
        long double Bsy() const { return Status().Pins[2]->Value; }
        // One value per channel in pin order. For the writing functions these are the pins being
        // sent, so only the tests of reading components compare them.
        std::vector<long double> Values() const {
            std::vector<long double> values;
            for (const auto& pin : Data().Pins) values.push_back(pin->Value);
            return values;
        }
        // 0 for TCP and 1 for RTU, whose input 0 is the UID. The data inputs follow the clock, so
        // they start at 1 for TCP and at 2 for RTU.
        int clock = 0;  // input index of |CLK
    };

    TPlaced Place(CircuitHarness& h, const std::string& className, int channels,
                  const std::function<void(TIOInterface&)>& setup) {
        // The steps from here on depend on their order. The function and channel count settle the
        // data pins, the pin table is built from those, the test's own settings follow, and only
        // then is the driver handed to the hardware object whose inputs decide how many outputs
        // the source needs.
        std::unique_ptr<TPersistent> object = ClassRegistry().FindClass(className).Create();
        std::unique_ptr<TIOInterface> owned(dynamic_cast<TIOInterface*>(object.release()));
        EXPECT_NE(owned, nullptr);
        // Stays valid after the move into SetDriver further down, because moving a unique_ptr does
        // not move the object it points to. The clock index is still derived from it at the end.
        TIOInterface& driver = *owned;
        auto& data = static_cast<TModbusTCPDataPort&>(*driver.SubPorts[2]);
        // The function code is fixed by the class. It is read back only because SetFunction takes
        // it together with the channel count, so in effect just the count changes here.
        int function = 0;
        if (auto* tcp = dynamic_cast<TModbusTCP*>(&driver)) function = tcp->FunctionCode;
        if (auto* rtu = dynamic_cast<TModbusRTU*>(&driver)) function = rtu->FunctionCode;
        data.SetFunction(function, channels);
        driver.BuildPinTable();
        if (setup) setup(driver);
        driver.UpdatePorts();
        auto hardwareObject = NewObject<TBTHardware>();
        hardwareObject->SetDriver(std::move(owned));
        // Released for a moment so that the source can be added to the harness first and step
        // ahead of the hardware. The pointer is wrapped again when the hardware is placed two
        // statements later.
        TBTHardware* hardware = hardwareObject.release();
        TPlaced placed;
        placed.source = &h.Add<TTestSource>(static_cast<int>(hardware->Inputs.size()));
        placed.hardware = &h.Place(h.Main(), std::unique_ptr<TBTHardware>(hardware));
        for (int k = 0; k < static_cast<int>(hardware->Inputs.size()); ++k) h.Connect(*placed.source, k, *hardware, k);
        placed.clock = dynamic_cast<TModbusRTU*>(&driver) != nullptr ? 1 : 0;
        // The clock input rests high. A falling edge starts a request, so leaving it low would
        // blur the state before the first real edge.
        placed.source->Set(placed.clock, 5.0L);
        return placed;
    }

    // Sets the port and a time-out of 2000, then calls the test's setup, which can therefore
    // override both; the silence test brings the time-out down to 50 this way. The host is left at
    // its default.
    TPlaced PlaceTcp(CircuitHarness& h, const std::string& className, uint16_t port, int channels = 1,
                     const std::function<void(TModbusTCP&)>& setup = {}) {
        return Place(h, className, channels, [&](TIOInterface& d) {
            auto& tcp = static_cast<TModbusTCP&>(d);
            tcp.Port = port;
            tcp.TimeOut = 2000;
            if (setup) setup(tcp);
        });
    }

    // Every component placed here shares the one COM port at 9600 baud. The rate matters for more
    // than the line: the wait for the rest of an answer is derived from it, and one test checks
    // that time. The test's own setup runs last and can override these settings.
    TPlaced PlaceRtu(CircuitHarness& h, const std::string& className, int channels = 1,
                     const std::function<void(TModbusRTU&)>& setup = {}) {
        return Place(h, className, channels, [&](TIOInterface& d) {
            auto& rtu = static_cast<TModbusRTU&>(d);
            rtu.SetComPort(kCom);
            rtu.Comm()->SetBaudRate(TBaudRate::___9600);
            if (setup) setup(rtu);
        });
    }

    // A falling CLK edge: the request goes out in the next step.
    void Clock(CircuitHarness& h, TPlaced& p) {
        // The edge takes two steps, one in which the component sees the high level and one in
        // which it sees the low one. The last line raises the input again without a step, which
        // prepares the next edge but is noticed only when the caller steps on.
        p.source->Set(p.clock, 5.0L);
        h.Step();
        p.source->Set(p.clock, 0.0L);
        h.Step();
        p.source->Set(p.clock, 5.0L);
    }

    // Steps until the component's transaction is over (BSY 0 and nothing pending or in flight).
    bool Finish(CircuitHarness& h, TPlaced& p) {
        // BSY alone is not enough, since a request can still be queued or, as a broadcast, never
        // raise it. InFlight is static and shared by all components of a family, so this also
        // waits for another component's transaction. The test for the family the component does
        // not belong to is simply true.
        return WaitUntil([&] {
            // The fake clock moves only when told to. Advancing it in each round lets time-outs
            // run off, so a silent peer ends the wait as well.
            clock.AdvanceMs(1);
            h.Step();
            const bool tcpDone = dynamic_cast<TModbusTCP*>(&p.Driver()) == nullptr ||
                                 (TModbusTCP::InFlight() == nullptr && !p.Tcp().SendPending);
            const bool rtuDone = dynamic_cast<TModbusRTU*>(&p.Driver()) == nullptr ||
                                 (TModbusRTU::InFlight() == nullptr && !p.Rtu().SendPending);
            return tcpDone && rtuDone && p.Bsy() == 0.0L;
        });
    }

    // For peers that answer on their own, as the pymodbus server does. With a scripted peer the
    // test has to send the answer between the request and the wait, so those tests call Clock and
    // Finish themselves.
    void Transact(CircuitHarness& h, TPlaced& p) {
        Clock(h, p);
        h.Step();  // sends
        EXPECT_TRUE(Finish(h, p));
    }

    // TCP tests end a run with this, so that the connections are closed along with it and the next
    // start makes new ones. RTU tests call h.Stop() alone.
    void StopRun(CircuitHarness& h) {
        h.Stop();
        CloseTcpRegistries();
    }
};

// ------------------------------------------------------------------------------- pymodbus, TCP

TEST_F(ModbusTest, TcpReadsAndWritesAModbusServer) {
    // The port is chosen here and passed to the script, so the components and the server agree on
    // it without the server having to report anything.
    const uint16_t port = FreePort();
    ModbusServer server({"tcp", std::to_string(port)});
    ASSERT_TRUE(WaitUntil(
        [&] {
            // A new socket for each try, so that a refused attempt leaves no state behind.
            // Starting Python and importing pymodbus takes a while, hence the long limit on the
            // whole wait.
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            return probe.waitForConnected(200);
        },
        30000))
        << server.Errors();

    CircuitHarness h;
    TPlaced coils = PlaceTcp(h, "TModbus_ReadCoils", port, 10);
    TPlaced inputs = PlaceTcp(h, "TModbus_ReadDiscreteInputs", port, 5);
    TPlaced holding = PlaceTcp(h, "TModbus_ReadRegs", port, 2);
    TPlaced inputRegs = PlaceTcp(h, "TModbus_ReadInputRegs", port, 3);
    // The start addresses of the four writers do not overlap: coil 2, coils 5 to 7, register 3 and
    // registers 4 to 5. Each write can therefore be told apart in the values read back.
    TPlaced writeCoil = PlaceTcp(h, "TModbus_WriteSingleCoil", port, 1, [](TModbusTCP& d) { d.StartAddress = 2; });
    TPlaced writeReg = PlaceTcp(h, "TModbus_WriteSingleReg", port, 1, [](TModbusTCP& d) { d.StartAddress = 3; });
    TPlaced writeCoils = PlaceTcp(h, "TModbus_WriteCoils", port, 3, [](TModbusTCP& d) { d.StartAddress = 5; });
    TPlaced writeRegs = PlaceTcp(h, "TModbus_WriteRegs", port, 2, [](TModbusTCP& d) { d.StartAddress = 4; });
    h.Start();

    // The server's start values as the pins show them: a set bit as 5, a clear one as 0, and
    // registers as plain numbers.
    const struct {
        TPlaced* component;
        std::vector<long double> values;
    } reads[] = {
        {&coils, {5, 0, 5, 5, 0, 0, 0, 5, 0, 5}},
        {&inputs, {0, 5, 5, 0, 5}},
        {&holding, {10, 258}},
        {&inputRegs, {7, 8, 9}},
    };
    for (const auto& r : reads) {
        Transact(h, *r.component);
        EXPECT_EQ(r.component->Err(), 0.0L) << r.component->Driver().Name;
        EXPECT_EQ(r.component->Cn(), 5.0L);
        EXPECT_EQ(r.component->Values(), r.values) << r.component->Driver().Name;
    }

    // Writes: coil 2 high, register 3 := 4321, coils 5..7 := 1 1 0, registers 4..5 := 77, 65535.
    writeCoil.source->Set(1, 5.0L);  // the data inputs follow |CLK
    writeReg.source->Set(1, 4321.0L);
    writeCoils.source->Set(1, 5.0L);
    writeCoils.source->Set(2, 5.0L);
    writeCoils.source->Set(3, 0.0L);
    writeRegs.source->Set(1, 77.0L);
    // Beyond the range of a register. It is sent as 65535, which is what the read at the end
    // expects.
    writeRegs.source->Set(2, 70000.0L);
    for (TPlaced* w : {&writeCoil, &writeReg, &writeCoils, &writeRegs}) {
        Transact(h, *w);
        EXPECT_EQ(w->Err(), 0.0L) << w->Driver().Name;
    }
    // The same reader is clocked once more. From 1 0 1 1 0 0 0 1 0 1, coil 2 has become 1 and
    // coils 5 to 7 have become 1 1 0; the other five must be unchanged.
    Transact(h, coils);
    EXPECT_EQ(coils.Values(), (std::vector<long double>{5, 5, 5, 5, 5, 5, 0, 5, 0, 5}));
    // Placed while the run is on, so the run is stopped and started again to include it. The
    // server is a process of its own and keeps the written registers meanwhile.
    TPlaced readBack = PlaceTcp(h, "TModbus_ReadRegs", port, 5);
    StopRun(h);
    h.Start();
    Transact(h, readBack);
    EXPECT_EQ(readBack.Values(), (std::vector<long double>{10, 258, 4321, 77, 65535}));
    StopRun(h);
}

// ------------------------------------------------------------------------------- raw TCP peer

class ModbusTcpPeerTest : public ModbusTest {
protected:
    void SetUp() override {
        ModbusTest::SetUp();
        // Port 0 lets the system choose a free one. The tests ask serverPort() for it when they
        // place a component, so listening has to begin before that.
        ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    }
    // Starts the run and takes the component's connection.
    void Start(CircuitHarness& h) {
        // The connection is made at the start of the run, not with the first request. That is why
        // the peer can be taken here, before anything is clocked.
        h.Start();
        ASSERT_TRUE(listener.waitForNewConnection(2000));
        peer.reset(listener.nextPendingConnection());
    }
    // Reads one request (12 bytes for reads and single writes) while stepping.
    Bytes Request(CircuitHarness& h, int size = 12) { return ReadExactly(*peer, size, &h); }
    // Repeats the two id bytes of the request as they came, so the byte order of the id does not
    // matter here. The length covers the unit and the PDU: six PDU bytes give 7. Only its low byte
    // is filled in, which is enough for the short answers in these tests.
    Bytes Answer(const Bytes& request, const Bytes& pdu, uint8_t unit = 0xFF) {
        Bytes answer = {request[0], request[1], 0, 0, 0, static_cast<uint8_t>(pdu.size() + 1), unit};
        for (const uint8_t b : pdu) answer.push_back(b);
        return answer;
    }

    QTcpServer listener;
    // Qt makes an accepted socket a child of its server. Declared after the listener, this pointer
    // is destroyed first and the socket leaves its parent in time; the other way round the
    // listener would delete it and the pointer would delete it again.
    std::unique_ptr<QTcpSocket> peer;
};

TEST_F(ModbusTcpPeerTest, AnswersAreCheckedBeforeTheyAreTaken) {
    const Bytes registers = {3, 4, 0, 0x0A, 1, 2};
    // The cases of AnswerChecks once more, now through a whole component. What counts here is how
    // the result reaches the pins: an answer that is taken gives ERR 0 and new values, while an
    // exception or a malformed one sets ERR and leaves the data pins at the 1 they were given.
    const struct {
        const char* what;
        // The answer from the request (its first two bytes are the transaction id).
        std::function<Bytes(const Bytes&)> answer;
        long double err;
        std::vector<long double> values;
    } cases[] = {
        {"good", [&](const Bytes& r) { return Answer(r, registers); }, 0.0L, {10, 258}},
        {"another unit id", [&](const Bytes& r) { return Answer(r, registers, 0x11); }, 0.0L, {10, 258}},
        {"exception 2", [&](const Bytes& r) { return Answer(r, {0x83, 2}); }, 258.0L, {1, 1}},
        {"wrong function", [&](const Bytes& r) { return Answer(r, {4, 4, 0, 0x0A, 1, 2}); }, 5.0L, {1, 1}},
        {"wrong byte count", [&](const Bytes& r) { return Answer(r, {3, 2, 0, 0x0A}); }, 5.0L, {1, 1}},
        {"wrong length field",
         [&](const Bytes& r) {
             Bytes a = Answer(r, registers);
             // The right length is 7. Everything else, the transaction id included, stays correct,
             // so the length field is the only reason to refuse this answer.
             a[5] = 9;
             return a;
         },
         5.0L, {1, 1}},
        {"another transaction first",
         [&](const Bytes& r) {
             // Sent in one piece with the real answer. The component has to skip the first frame
             // and still find the second in the same data; taking the wrong one would show 2313 on
             // both pins.
             Bytes foreign = Answer(r, {3, 4, 9, 9, 9, 9});
             foreign[0] = static_cast<uint8_t>(foreign[0] + 1);
             return Concat({foreign, Answer(r, registers)});
         },
         0.0L, {10, 258}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CircuitHarness h;
        TPlaced reg = PlaceTcp(h, "TModbus_ReadRegs", listener.serverPort(), 2);
        Start(h);
        // A value that neither the good answer nor an emptied pin would give, so pins left alone
        // can be told from pins overwritten. It is set after the start and before the clock.
        reg.Data().Pins[0]->SetValue(1);
        reg.Data().Pins[1]->SetValue(1);
        Clock(h, reg);
        // Reading steps the harness meanwhile, since the request goes out only in a step after the
        // edge.
        const Bytes request = Request(h);
        ASSERT_EQ(request.size(), 12u);
        SendRaw(*peer, ToData(c.answer(request)));
        EXPECT_TRUE(Finish(h, reg));
        EXPECT_EQ(reg.Err(), c.err);
        EXPECT_EQ(reg.Values(), c.values);
        StopRun(h);
        // Listening anew gives the next case its own port and drops whatever connection might
        // still be queued from this one.
        listener.close();
        ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    }
}

TEST_F(ModbusTcpPeerTest, SplitAnswerAndSilence) {
    CircuitHarness h;
    TPlaced reg = PlaceTcp(h, "TModbus_ReadRegs", listener.serverPort(), 2, [](TModbusTCP& d) { d.TimeOut = 50; });
    Start(h);

    // An answer in two parts: ERR 512 while the first part is there.
    Clock(h, reg);
    Bytes request = Request(h);
    // 13 bytes: 7 of header and unit, the function, the byte count and 4 of data. The cut after 9
    // falls just behind the byte count, so the component knows how much is to come but has no
    // register yet.
    const Bytes answer = Answer(request, {3, 4, 0, 0x0A, 1, 2});
    SendRaw(*peer, ToData(Bytes(answer.begin(), answer.begin() + 9)));
    ASSERT_TRUE(WaitUntil([&] {
        h.Step();
        return reg.Err() == 512.0L && reg.Driver().Running;
    }));
    // An incomplete answer keeps the transaction open. ERR 512 is not an end state here, and BSY
    // has to stay high until the rest has arrived.
    EXPECT_EQ(reg.Bsy(), 5.0L);
    SendRaw(*peer, ToData(Bytes(answer.begin() + 9, answer.end())));
    EXPECT_TRUE(Finish(h, reg));
    EXPECT_EQ(reg.Err(), 0.0L);
    EXPECT_EQ(reg.Values(), (std::vector<long double>{10, 258}));

    // Silence, time-out 50: waiting steps 1 to 50 give ERR 512, the 51st ERR 5.0; each step
    // returns after its 1 ms wait on the fake clock.
    Clock(h, reg);
    h.Step();
    request = Request(h);
    ASSERT_EQ(request.size(), 12u);
    ASSERT_EQ(TModbusTCP::InFlight(), &reg.Tcp());
    // Reading the request has already used up some waiting steps, and how many depends on timing.
    // The loop therefore starts from the component's own counter: after 3 steps, for example, it
    // checks steps 4 to 51. The limit of 10 makes sure that most of the wait is really observed.
    const int before = reg.Tcp().WaitCounter;
    ASSERT_LT(before, 10);
    for (int step = before + 1; step <= 51; ++step) {
        const int64_t start = clock.PerformanceCounter();
        h.Step();
        // The counter runs in nanoseconds, so this is exactly 1 ms for each step.
        EXPECT_EQ(clock.PerformanceCounter() - start, 1000000) << step;
        EXPECT_EQ(reg.Err(), step <= 50 ? 512.0L : 5.0L) << step;
    }
    EXPECT_EQ(reg.Bsy(), 0.0L);
    EXPECT_EQ(TModbusTCP::InFlight(), nullptr);
    // A time-out leaves the values of the last good answer on the pins.
    EXPECT_EQ(reg.Values(), (std::vector<long double>{10, 258}));
    StopRun(h);
}

TEST_F(ModbusTcpPeerTest, PeerClosingInFlightAndSchedulingAndCounter) {
    CircuitHarness h;
    // Same host and port, so both components use the one connection the peer accepts, and their
    // requests have to take turns on it.
    TPlaced first = PlaceTcp(h, "TModbus_ReadRegs", listener.serverPort(), 1);
    TPlaced second = PlaceTcp(h, "TModbus_ReadInputRegs", listener.serverPort(), 1);
    // The next request takes 30000, the last id before the counter returns to 1. Sent low byte
    // first, 30000 = 0x7530 appears as 0x30 0x75.
    TModbusTCP::SetTransactionCounter(29999);
    clock.AdvanceMs(1000);  // second 1: no reconnect try when the peer has gone
    Start(h);

    // Both clocked in one step: the first in step order sends; the second once the first is done.
    h.Step();
    // Set by hand and not with Clock, which steps in between and would put the two edges into
    // different steps.
    first.source->Set(0, 0.0L);
    second.source->Set(0, 0.0L);
    h.Step();
    Bytes request = Request(h);
    EXPECT_EQ(request, (Bytes{0x30, 0x75, 0, 0, 0, 6, 0xFF, 3, 0, 0, 0, 1}));  // id 30000
    // Nothing may follow the first request yet. The check is repeated after three more steps, so
    // that the second request is seen to wait for the answer and not merely for the next step.
    EXPECT_FALSE(peer->waitForReadyRead(100));
    h.Step(3);
    EXPECT_FALSE(peer->waitForReadyRead(100));
    SendRaw(*peer, ToData(Answer(request, {3, 2, 0, 5})));
    // The answer to the first has ended its transaction, and the waiting component now sends
    // without another clock edge.
    request = Request(h);
    EXPECT_EQ(request, (Bytes{1, 0, 0, 0, 0, 6, 0xFF, 4, 0, 0, 0, 1}));  // id 1 after 30000
    EXPECT_EQ(first.Values(), (std::vector<long double>{5}));

    // The peer closes while the second one's transaction is in flight.
    peer->abort();
    // Two stages are expected. The lost transaction first ends with ERR 5.0 and BSY low, and the
    // step after that reports the missing connection with 768 and CN 0.
    ASSERT_TRUE(WaitUntil([&] {
        h.Step();
        return second.Err() == 5.0L;
    }));
    EXPECT_EQ(second.Bsy(), 0.0L);
    h.Step();
    EXPECT_EQ(second.Err(), 768.0L);
    EXPECT_EQ(second.Cn(), 0.0L);
    StopRun(h);
}

TEST_F(ModbusTcpPeerTest, ReconnectTryToASilentAddressReturnsAtOnce) {
    // A listening socket whose backlog is full: further connection attempts get no answer.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Nobody ever calls accept on this socket. The connections made below stay in its queue until
    // that is full.
    ASSERT_EQ(::listen(silent, 0), 0);
    socklen_t length = sizeof address;
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
    const uint16_t port = ntohs(address.sin_port);
    // Held until the end of the test, so that the places they take in the queue stay taken. The
    // later ones are expected not to connect, so the result of the wait is not looked at.
    std::vector<std::unique_ptr<QTcpSocket>> fillers;
    for (int k = 0; k < 4; ++k) {
        fillers.push_back(std::make_unique<QTcpSocket>());
        fillers.back()->connectToHost(QHostAddress::LocalHost, port);
        fillers.back()->waitForConnected(300);
    }

    CircuitHarness h;
    TPlaced reg = PlaceTcp(h, "TModbus_ReadRegs", FreePort(), 1);  // nobody there at run start
    clock.AdvanceMs(1000);  // the run starts in second 1
    h.Start();
    TModbusTCP& driver = reg.Tcp();
    // The attempt made at the start of the run, to a port where nobody listens, has to be over
    // first. Otherwise it could be mistaken for the later try to the silent address.
    ASSERT_TRUE(WaitUntil([&] { return !driver.Client->Connection().Connecting(); }));
    h.Step();
    EXPECT_EQ(reg.Err(), 768.0L);
    // Changed on the running driver. The next reconnect try picks it up, which is checked through
    // the client's port below.
    driver.Port = port;  // the silent one
    // From second 1 to second 30, the moment at which a new try is due.
    clock.AdvanceMs(29000);
    h.Step();  // second 30: the try starts and the step goes on
    ASSERT_EQ(driver.Client->Port(), port);
    // How many connections a full queue still accepts is up to the system. If it accepted this one
    // as well, there is no silent peer and nothing to test.
    if (driver.Client->Connection().Connected()) GTEST_SKIP() << "the backlog took the connection";
    EXPECT_EQ(driver.Client->Connection().Attempts(), 1);
    // Still connecting after the step has returned: the step started the try but did not wait for
    // its outcome.
    EXPECT_TRUE(driver.Client->Connection().Connecting());
    EXPECT_EQ(reg.Err(), 768.0L);
    StopRun(h);
    ::close(silent);
}

// ------------------------------------------------------------------------------- RTU, raw peer

class ModbusRtuPeerTest : public ModbusTest {
protected:
    void SetUp() override {
        ModbusTest::SetUp();
        ASSERT_TRUE(pty.Ok());
        // Has to come before the start of a run, which opens the COM port by its number.
        test::MapComPort(kCom, pty.Path());
    }
    // The pseudo-terminal peer works with strings and the frames are byte vectors. Both
    // conversions go by begin and end and not by a terminator, so the many zero bytes in Modbus
    // frames survive.
    std::string Str(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
    Bytes FromStr(const std::string& s) { return Bytes(s.begin(), s.end()); }
    // A register reader (unit 1, two channels, the response time-out given) and a single-register
    // writer (UID 300: unit 255; address 10, value 65535) on the port.
    std::pair<TPlaced, TPlaced> PlaceReaderAndWriter(CircuitHarness& h, int32_t readerTimeOut = 2000) {
        TPlaced reader =
            PlaceRtu(h, "TModbusRTU_ReadRegs", 2, [=](TModbusRTU& d) { d.ResponseTimeOut = readerTimeOut; });
        TPlaced writer = PlaceRtu(h, "TModbusRTU_WriteSingleReg", 1, [](TModbusRTU& d) { d.StartAddress = 10; });
        // The unit comes from input 0 in RTU, not from a setting. The writer's 300 is above the
        // range and is sent as 255; its value sits on input 2, behind the UID and the clock.
        reader.source->Set(0, 1.0L);
        writer.source->Set(0, 300.0L);
        writer.source->Set(2, 65535.0L);
        return {reader, writer};
    }
    // Steps (1 ms apart) until the device has received `count` bytes; what it received.
    std::string StepUntilReceived(CircuitHarness& h, std::size_t count) {
        // A frame may arrive in pieces, so they are collected over several steps. The result can
        // be longer than asked for, and comparing it with the exact frame then reveals a second
        // request that came too early.
        std::string got;
        EXPECT_TRUE(WaitUntil([&] {
            clock.AdvanceMs(1);
            h.Step();
            got += pty.ReceiveAll(1);
            return got.size() >= count;
        }));
        return got;
    }

    test::PtyPeer pty;
};

TEST_F(ModbusRtuPeerTest, AnswersExceptionsAndWrongAnswers) {
    const Bytes good = {1, 3, 4, 0, 0x0A, 1, 2, 0x5A, 0x60};
    // In RTU every refused answer ends as 512, whatever the reason, and only a real exception
    // carries its own code: 256 + 2 = 258 and 256 + 3 = 259. The data pins keep their 1 in both
    // cases.
    const struct {
        const char* what;
        Bytes answer;
        long double err;
        std::vector<long double> values;
    } cases[] = {
        {"registers", good, 0.0L, {10, 258}},
        {"exception 2", {1, 0x83, 2, 0xC0, 0xF1}, 258.0L, {1, 1}},
        {"exception 3", {1, 0x83, 3, 0x01, 0x31}, 259.0L, {1, 1}},
        {"bad CRC", {1, 3, 4, 0, 0x0A, 1, 2, 0x5A, 0x61}, 512.0L, {1, 1}},
        {"another unit", {2, 3, 4, 0, 0x0A, 1, 2, 0x5A, 0x60}, 512.0L, {1, 1}},
        {"another function", {1, 4, 4, 0, 0x0A, 1, 2, 0x5A, 0x60}, 512.0L, {1, 1}},
        {"byte count 2", ModbusRtuFrame(1, {3, 2, 0, 0x0A}), 512.0L, {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CircuitHarness h;
        TPlaced reg = PlaceRtu(h, "TModbusRTU_ReadRegs", 2);
        reg.source->Set(0, 1.0L);  // UID
        h.Start();
        reg.Data().Pins[0]->SetValue(1);
        reg.Data().Pins[1]->SetValue(1);
        Clock(h, reg);
        h.Step();
        EXPECT_EQ(pty.ReceiveCount(8), Str({1, 3, 0, 0, 0, 2, 0xC4, 0x0B}));
        EXPECT_EQ(reg.Bsy(), 5.0L);
        pty.Send(Str(c.answer));
        // Taken after sending, which loses nothing: the fake clock stands still until the
        // component is stepped again. 200000 / 9600 is 20.833 ms, in nanoseconds the 20833333
        // below.
        const int64_t start = clock.PerformanceCounter();
        EXPECT_TRUE(Finish(h, reg));
        // The read waits 200000 / 9600 ms of fake time for the rest of the answer.
        EXPECT_GE(clock.PerformanceCounter() - start, 20833333);
        EXPECT_EQ(reg.Err(), c.err);
        EXPECT_EQ(reg.Values(), c.values);
        // CN stays high even after an exception or a wrong answer, since something did answer.
        // Only silence lowers it, as the next test shows.
        EXPECT_EQ(reg.Cn(), 5.0L);
        h.Stop();
    }
}

TEST_F(ModbusRtuPeerTest, SilenceGarbageBroadcastAndScheduling) {
    CircuitHarness h;
    auto [first, second] = PlaceReaderAndWriter(h, 100);
    h.Start();

    // Silence: CN 0 and ERR 512 once the time-out has passed.
    Clock(h, first);
    h.Step();
    EXPECT_EQ(pty.ReceiveCount(8).size(), 8u);
    // Half of the time-out of 100: the component must still be waiting. The 51 ms that follow
    // bring the total to 101 and past the limit.
    clock.AdvanceMs(50);
    h.Step();
    EXPECT_EQ(first.Bsy(), 5.0L);
    clock.AdvanceMs(51);
    h.Step();
    EXPECT_EQ(first.Cn(), 0.0L);
    EXPECT_EQ(first.Err(), 512.0L);
    EXPECT_EQ(first.Bsy(), 0.0L);

    // A good answer followed by garbage: the garbage is not taken by the next request.
    Clock(h, first);
    h.Step();
    pty.ReceiveCount(8);
    // The garbage is itself a valid exception frame for the same unit and function. Left in the
    // port's buffer, it would end the next request with ERR 258, so the ERR 0 further down proves
    // it was thrown away.
    pty.Send(Str(Concat({{1, 3, 4, 0, 0x0A, 1, 2, 0x5A, 0x60}, {1, 0x83, 2, 0xC0, 0xF1}})));
    EXPECT_TRUE(Finish(h, first));
    EXPECT_EQ(first.Err(), 0.0L);
    Clock(h, first);
    h.Step();
    pty.ReceiveCount(8);
    // The data is complete and only the two CRC bytes are missing, so BSY has to stay high over
    // the next steps. The values 11 and 259 differ from the 10 and 258 read before, so old values
    // on the pins could not pass for this answer.
    pty.Send(Str({1, 3, 4, 0, 0x0B, 1, 3}));  // without its CRC yet
    h.Step(3);
    EXPECT_EQ(first.Bsy(), 5.0L);
    const uint16_t crc = ModbusCrc(FromStr(Str({1, 3, 4, 0, 0x0B, 1, 3})).data(), 7);
    pty.Send(Str({static_cast<uint8_t>(crc & 0xFF), static_cast<uint8_t>(crc >> 8)}));
    EXPECT_TRUE(Finish(h, first));
    EXPECT_EQ(first.Err(), 0.0L);
    EXPECT_EQ(first.Values(), (std::vector<long double>{11, 259}));

    // Both clocked in one step: the first sends; the second (UID 300: unit 255) after its answer.
    first.source->Set(first.clock, 5.0L);
    second.source->Set(second.clock, 5.0L);
    h.Step();
    first.source->Set(first.clock, 0.0L);
    second.source->Set(second.clock, 0.0L);
    h.Step();
    h.Step();
    EXPECT_EQ(pty.ReceiveCount(8), Str({1, 3, 0, 0, 0, 2, 0xC4, 0x0B}));
    h.Step(3);
    EXPECT_EQ(pty.ReceiveAll(50), "");
    pty.Send(Str({1, 3, 4, 0, 0x0A, 1, 2, 0x5A, 0x60}));
    // Unit 255 from the UID 300, and address 10 sent as 9. A device confirms this function by
    // repeating the request, so the same frame is later sent back as the answer.
    const std::vector<uint8_t> write = ModbusRtuFrame(255, {6, 0, 9, 0xFF, 0xFF});
    EXPECT_EQ(StepUntilReceived(h, 8), Str(write));
    pty.Send(Str(write));
    EXPECT_TRUE(Finish(h, second));
    EXPECT_EQ(second.Err(), 0.0L);

    // UID -1: a broadcast; ERR 0 at once, BSY stays 0, nothing awaited.
    second.source->Set(0, -1.0L);
    // Set to a value the component would not give by itself, so the 0 expected below must have
    // been written by the broadcast and is not a leftover.
    second.Status().Pins[0]->SetValue(99);
    Clock(h, second);
    h.Step();
    // The UID of -1 is sent as unit 0, to which no device replies. That is why the transaction
    // ends with the sending and nothing may be in flight afterwards.
    EXPECT_EQ(pty.ReceiveCount(8), Str(ModbusRtuFrame(0, {6, 0, 9, 0xFF, 0xFF})));
    EXPECT_EQ(second.Err(), 0.0L);
    EXPECT_EQ(second.Bsy(), 0.0L);
    EXPECT_EQ(TModbusRTU::InFlight(), nullptr);
    h.Stop();
}

// Two RTU components on one COM port, one of them stopped and started again inside the run (as a
// window of the run does it) while the first awaits its answer: the port stays open, and no other
// request goes out before that answer is in, so each reads only its own answer, as after a fresh
// start. The restarted first one's answer is taken off the port and dropped.
TEST_F(ModbusRtuPeerTest, AComponentStartedAgainInsideTheRunLeavesTheTransactionInFlight) {
    const Bytes answer = {1, 3, 4, 0, 0x0A, 1, 2, 0x5A, 0x60};
    const std::vector<uint8_t> write = ModbusRtuFrame(255, {6, 0, 9, 0xFF, 0xFF});
    const struct {
        const char* name;
        bool firstRestarts;
    } cases[] = {{"the other starts again", false}, {"the one awaiting its answer starts again", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CircuitHarness h;
        auto [first, second] = PlaceReaderAndWriter(h);
        h.Start();
        Clock(h, first);
        h.Step();
        EXPECT_EQ(pty.ReceiveCount(8), Str({1, 3, 0, 0, 0, 2, 0xC4, 0x0B}));
        EXPECT_EQ(first.Bsy(), 5.0L);
        // At this point the first component's request is on the line and its answer still open, in
        // both cases. The table only decides which of the two is started again.
        RestartInsideTheRun(*(c.firstRestarts ? first.hardware : second.hardware));
        // Clocked after the restart, since in one case it is this component that was started again
        // and needs a fresh edge.
        Clock(h, second);
        h.Step(3);
        EXPECT_EQ(pty.ReceiveAll(50), "");  // the first's answer is awaited still
        pty.Send(Str(answer));
        // The answer has to be taken off the port even if its own component no longer wants it.
        // Only then is the line free and the waiting write sent.
        EXPECT_EQ(StepUntilReceived(h, 8), Str(write));
        pty.Send(Str(write));
        EXPECT_TRUE(Finish(h, second));
        EXPECT_EQ(second.Err(), 0.0L);
        EXPECT_EQ(second.Cn(), 5.0L);
        // Checked only where the first component ran on. After its restart the answer is dropped
        // and there are no values to expect from it.
        if (!c.firstRestarts) {
            EXPECT_EQ(first.Err(), 0.0L);
            EXPECT_EQ(first.Values(), (std::vector<long double>{10, 258}));
        }
        h.Stop();
    }
}

// ------------------------------------------------------------------------------- pymodbus, RTU

TEST_F(ModbusTest, RtuReadsAndWritesAModbusSlave) {
    ModbusServer server({"rtu", "9600"});
    // The script prints the name of the second pseudo-terminal, the end meant for the program; the
    // server itself sits on the first. An empty line means the script did not get that far.
    const std::string path = server.Line();
    ASSERT_FALSE(path.empty()) << server.Errors();
    test::MapComPort(kCom, path);

    CircuitHarness h;
    // Sets only the time-out. The unit is put on input 0 of each component further down, before
    // the start.
    auto unitOne = [](TModbusRTU& d) { d.ResponseTimeOut = 2000; };
    TPlaced coils = PlaceRtu(h, "TModbusRTU_ReadCoils", 10, unitOne);
    TPlaced inputs = PlaceRtu(h, "TModbusRTU_ReadDiscreteInputs", 5, unitOne);
    // 64 registers make an answer of 3 + 128 + 2 = 133 bytes, by far the longest in these tests,
    // so it also exercises the reading of a long frame.
    TPlaced holding = PlaceRtu(h, "TModbusRTU_ReadRegs", 64, unitOne);
    TPlaced inputRegs = PlaceRtu(h, "TModbusRTU_ReadInputRegs", 3, unitOne);
    TPlaced writeReg = PlaceRtu(h, "TModbusRTU_WriteSingleReg", 1, [](TModbusRTU& d) { d.StartAddress = 3; });
    TPlaced writeCoils = PlaceRtu(h, "TModbusRTU_WriteCoils", 2, [](TModbusRTU& d) { d.StartAddress = 1; });
    for (TPlaced* p : {&coils, &inputs, &holding, &inputRegs, &writeReg, &writeCoils}) p->source->Set(0, 1.0L);
    h.Start();

    std::vector<long double> registers = {10, 258};
    for (int i = 0; i < 62; ++i) registers.push_back(1000 + i);
    const struct {
        TPlaced* component;
        std::vector<long double> values;
    } reads[] = {
        {&coils, {5, 0, 5, 5, 0, 0, 0, 5, 0, 5}},
        {&inputs, {0, 5, 5, 0, 5}},
        {&holding, registers},
        {&inputRegs, {7, 8, 9}},
    };
    // The slave takes a moment to come up: a first transaction may time out.
    for (int k = 0; k < 3; ++k) {
        // The outcome is not asserted here. If all three tries fail, the loop below reports it
        // with the name of the component.
        Transact(h, inputRegs);
        if (inputRegs.Err() == 0.0L) break;
    }
    for (const auto& r : reads) {
        Transact(h, *r.component);
        EXPECT_EQ(r.component->Err(), 0.0L) << r.component->Driver().Name;
        EXPECT_EQ(r.component->Values(), r.values) << r.component->Driver().Name;
    }

    // Input 2 is the first data input in RTU, behind the UID and the clock, so the two coils sit
    // on inputs 2 and 3.
    writeReg.source->Set(2, 4321.0L);
    writeCoils.source->Set(2, 0.0L);
    writeCoils.source->Set(3, 5.0L);
    for (TPlaced* w : {&writeReg, &writeCoils}) {
        Transact(h, *w);
        EXPECT_EQ(w->Err(), 0.0L) << w->Driver().Name;
    }
    Transact(h, coils);
    // Coils 1 and 2 have changed from 1 0 to 0 1, and the remaining eight are as the server
    // started.
    EXPECT_EQ(coils.Values(), (std::vector<long double>{0, 5, 5, 5, 0, 0, 0, 5, 0, 5}));
    Transact(h, holding);
    EXPECT_EQ(holding.Values()[2], 4321.0L);
    h.Stop();
}

// ------------------------------------------------------------------------------- pages, records

TEST_F(ModbusTest, NamesPinsPagesAndRecords) {
    // Both families are checked against the same row, as they differ only in prefix and page. The
    // last column is true for the reading functions, whose data port is an input port: data comes
    // from the device into the circuit.
    const struct {
        const char* tcpClass;
        const char* rtuClass;
        int function;
        const char* caption;
        const char* firstLabel;
        bool outputs;
    } classes[] = {
        {"TModbus_ReadCoils", "TModbusRTU_ReadCoils", 1, "Read Coils", "CL1", true},
        {"TModbus_ReadDiscreteInputs", "TModbusRTU_ReadDiscreteInputs", 2, "Read Discrete Inputs", "IN1", true},
        {"TModbus_ReadRegs", "TModbusRTU_ReadRegs", 3, "Read Holding Registers", "REG1", true},
        {"TModbus_ReadInputRegs", "TModbusRTU_ReadInputRegs", 4, "Read Input Registers", "REG1", true},
        {"TModbus_WriteSingleCoil", "TModbusRTU_WriteSingleCoil", 5, "Write Single Coil", "CL", false},
        {"TModbus_WriteSingleReg", "TModbusRTU_WriteSingleReg", 6, "Write Single Register", "REG", false},
        {"TModbus_WriteCoils", "TModbusRTU_WriteCoils", 15, "Write Multiple Coils", "CL1", false},
        {"TModbus_WriteRegs", "TModbusRTU_WriteRegs", 16, "Write Multiple Registers", "REG1", false},
    };
    EXPECT_EQ(ModbusFunctionText(7), "Unsupported function 7");
    for (const auto& c : classes) {
        SCOPED_TRACE(c.tcpClass);
        for (const char* className : {c.tcpClass, c.rtuClass}) {
            std::unique_ptr<TPersistent> object = ClassRegistry().FindClass(className).Create();
            auto* driver = dynamic_cast<TIOInterface*>(object.get());
            ASSERT_NE(driver, nullptr);
            // Told from the class name, and used below for what differs: TCP has the unit on its
            // page, while RTU takes it from an input and shows the baud rate instead.
            const bool rtu = std::string(className).find("RTU") != std::string::npos;
            EXPECT_EQ(driver->Name, std::string(rtu ? "Modbus/RTU-" : "Modbus/TCP-") + c.caption);
            EXPECT_EQ(driver->Beschriftung(), c.caption);
            EXPECT_EQ(driver->BiboName(), "Funktion " + ModbusFunctionText(c.function).substr(0, 2) + "\r" + c.caption);
            EXPECT_EQ(driver->Praefix(), rtu ? "MBRTU-" : "MBTCP-");
            EXPECT_EQ(driver->HelpContext, 36010);
            TIOPort& data = *driver->SubPorts[2];
            EXPECT_EQ(data.Name, "Transfer Data");
            EXPECT_EQ(data.Pins[0]->Label, c.firstLabel);
            EXPECT_EQ(data.IsInputPort, c.outputs);
            EXPECT_EQ(driver->SubPorts[1]->Pins[0]->Label, "ERR");
            EXPECT_EQ(driver->SubPorts[0]->Name, "Control");

            // Page: the channel row only where the function has channels; the time-out row 0..20000.
            driver->CreateConfigDialog();
            driver->getKonfigData();
            TPropScrollbox& page = driver->ConfigPage();
            // The label is in a single-byte encoding, with the umlaut as 0xE4. A UTF-8 literal
            // would not match and the row would seem to be missing.
            EXPECT_EQ(FindRow(page, "Kan\xE4le") != nullptr, c.function != 5 && c.function != 6);
            auto& timeout = static_cast<TSpinPropEditor&>(FindRow(page, "Response timeout [ms]")->Editor());
            EXPECT_EQ(timeout.MinValue(), 0);
            EXPECT_EQ(timeout.MaxValue(), 20000);
            EXPECT_NE(FindRow(page, "Funktion " + ModbusFunctionText(c.function)), nullptr);
            EXPECT_EQ(FindRow(page, "Unit ID") != nullptr, !rtu);
            EXPECT_EQ(FindRow(page, "Baud") != nullptr, rtu);
            driver->FreeConfigDialog();
        }
    }

    // Records: every field, the channel count from the stored data pins, the RTU line settings.
    auto tcp = NewObject<TModbus_WriteRegs>();
    // Seven channels, so that the count restored from the record cannot be a default of one. The
    // pin table has to be rebuilt after the change, as in Place.
    tcp->DataPort().SetFunction(16, 7);
    tcp->BuildPinTable();
    tcp->Host = "10.0.0.5";
    tcp->Port = 1502;
    tcp->UnitId = 17;
    // The highest address. It does not fit into 16 bits, so a record that stored it in two bytes
    // would fail here.
    tcp->StartAddress = 65536;
    tcp->TimeOut = 300;
    const QByteArray tcpData = WriteRecord([&](QIODevice* s, TWriter& w) { tcp->writeToStream(s, w); });
    auto tcpCopy = NewObject<TModbus_WriteRegs>();
    ReadRecord(tcpData, [&](QIODevice* s, TReader& r) { tcpCopy->readFromStream(s, r); });
    EXPECT_EQ(tcpCopy->Host, "10.0.0.5");
    EXPECT_EQ(tcpCopy->Port, 1502);
    EXPECT_EQ(tcpCopy->UnitId, 17);
    EXPECT_EQ(tcpCopy->StartAddress, 65536);
    EXPECT_EQ(tcpCopy->TimeOut, 300);
    EXPECT_EQ(tcpCopy->Channels, 7);
    EXPECT_EQ(tcpCopy->FunctionCode, 16);
    // The clock and seven data inputs.
    EXPECT_EQ(tcpCopy->InputCount, 8);
    // Writing the copy again must give the same bytes. This also covers stored fields that the
    // comparisons above do not name.
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { tcpCopy->writeToStream(s, w); }), tcpData);

    auto rtu = NewObject<TModbusRTU_ReadCoils>();
    rtu->DataPort().SetFunction(1, 12);
    rtu->BuildPinTable();
    rtu->SetComPort(4);
    rtu->Comm()->SetBaudRate(TBaudRate::__19200);
    rtu->Comm()->SetParity(TParity::Even);
    rtu->Comm()->SetDatabits(TDataBits::_7);
    rtu->Comm()->SetStopbits(TStopBits::_2);
    rtu->UnitId = 3;
    rtu->StartAddress = 100;
    rtu->ResponseTimeOut = 750;
    const QByteArray rtuData = WriteRecord([&](QIODevice* s, TWriter& w) { rtu->writeToStream(s, w); });
    // Empties the port table between writing and reading, so that the line settings of the copy
    // must come from the record and not from a COM 4 already set up. The first component is not
    // used after this.
    SerialPortTable().FreeAll();
    auto rtuCopy = NewObject<TModbusRTU_ReadCoils>();
    ReadRecord(rtuData, [&](QIODevice* s, TReader& r) { rtuCopy->readFromStream(s, r); });
    EXPECT_EQ(rtuCopy->ComNumber(), 4);
    EXPECT_EQ(rtuCopy->Comm()->BaudRate(), TBaudRate::__19200);
    EXPECT_EQ(rtuCopy->Comm()->Parity(), TParity::Even);
    EXPECT_EQ(rtuCopy->Comm()->Databits(), TDataBits::_7);
    EXPECT_EQ(rtuCopy->Comm()->Stopbits(), TStopBits::_2);
    EXPECT_EQ(rtuCopy->UnitId, 3);
    EXPECT_EQ(rtuCopy->StartAddress, 100);
    EXPECT_EQ(rtuCopy->ResponseTimeOut, 750);
    EXPECT_EQ(rtuCopy->Channels, 12);
    EXPECT_EQ(rtuCopy->DataPort().PinCount(), 12);
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { rtuCopy->writeToStream(s, w); }), rtuData);
}

// A pin's comment, range, scale and value, as the pin dialog and a reading give them.
std::string PinState(const TPin& pin) {
    // One string for the whole state, so that a single comparison covers all fields and a failure
    // shows which one changed.
    return pin.Label + " \"" + pin.Description + "\" " + std::to_string(double(pin.RangeMin)) + ".." +
           std::to_string(double(pin.RangeMax)) + " *" + std::to_string(double(pin.Factor)) + " +" +
           std::to_string(double(pin.Offset)) + " = " + std::to_string(double(pin.Value));
}

// The property dialog's OK, untouched or with another channel count, keeps every data pin that
// remains as the pin dialog and the last reading left it (the same pin); pins added are new ones.
TEST_F(ModbusTest, AnOkKeepsTheDataPinsThatRemain) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    const char* const classes[] = {
        "TModbus_ReadCoils",         "TModbus_ReadDiscreteInputs",    "TModbus_ReadRegs",
        "TModbus_ReadInputRegs",     "TModbus_WriteSingleCoil",       "TModbus_WriteSingleReg",
        "TModbus_WriteCoils",        "TModbus_WriteRegs",             "TModbusRTU_ReadCoils",
        "TModbusRTU_ReadDiscreteInputs", "TModbusRTU_ReadRegs",       "TModbusRTU_ReadInputRegs",
        "TModbusRTU_WriteSingleCoil", "TModbusRTU_WriteSingleReg",    "TModbusRTU_WriteCoils",
        "TModbusRTU_WriteRegs",
    };
    // The channel count the OK confirms, one after the other (0: the dialog untouched).
    const int counts[] = {0, 3, 0, 5, 2, 0};
    for (const char* className : classes) {
        SCOPED_TRACE(className);
        std::unique_ptr<TPersistent> object = ClassRegistry().FindClass(className).Create();
        std::unique_ptr<TIOInterface> owned(dynamic_cast<TIOInterface*>(object.release()));
        ASSERT_NE(owned, nullptr);
        auto hardware = NewObject<TBTHardware>();
        hardware->SetDriver(std::move(owned));
        TIOInterface& driver = *hardware->Driver;
        TIOPort& data = *driver.SubPorts[2];
        const bool channels = std::string(className).find("Single") == std::string::npos;
        int expected = 1;
        for (int count : counts) {
            SCOPED_TRACE(count);
            // What the pin dialog and a reading gave every pin.
            std::vector<const TPin*> pins;
            std::vector<std::string> states;
            // Every pin gets values of its own, so that pins that changed places would be noticed:
            // pin 2 has the range -3 to 102, the offset 2.25 and the value 1236.
            for (std::size_t i = 0; i < data.Pins.size(); ++i) {
                TPin& pin = *data.Pins[i];
                pin.Description = "Kessel " + std::to_string(i);
                pin.RangeMin = -1.0L - i;
                pin.RangeMax = 100.0L + i;
                pin.Factor = 2.5L;
                pin.Offset = 0.25L + i;
                pin.SetValue(1234.0L + i);
                pins.push_back(&pin);
                states.push_back(PinState(pin));
            }
            // Runs while the dialog is open and plays the user: it changes the channel count if
            // the row is there, then returns 1 for OK. It has to be set before EditProperties is
            // called, and is set anew in each round because it refers to this round's count.
            presenter.script = [&](TPropDialog& dialog) {
                TProp* row = FindRow(dialog.Page(), "Kan\xE4le");
                EXPECT_EQ(row != nullptr, channels);
                if (row != nullptr && count > 0) static_cast<TSpinPropEditor&>(row->Editor()).SetValue(count);
                return 1;
            };
            ASSERT_EQ(hardware->EditProperties(), 1);
            // With a count of 0 the dialog was confirmed unchanged, so the number from the round
            // before still applies.
            if (channels && count > 0) expected = count;
            ASSERT_EQ(data.PinCount(), expected);
            for (std::size_t i = 0; i < data.Pins.size(); ++i) {
                const TPin& pin = *data.Pins[i];
                // Pins that remain must be the very same objects, not equal copies. Going from 3
                // to 5, pins 0 to 2 are compared and 3 and 4 have to be blank; going from 5 to 2,
                // only 0 and 1 are looked at, so the stored pointers to removed pins are never
                // followed.
                if (i < pins.size()) {
                    EXPECT_EQ(&pin, pins[i]) << i;
                    EXPECT_EQ(PinState(pin), states[i]);
                } else {
                    EXPECT_EQ(pin.Description.rfind("Kessel", 0), std::string::npos) << i;
                    EXPECT_EQ(pin.Value, 0.0L) << i;
                }
            }
            // The hardware object keeps pin lists of its own, and these have to follow the driver
            // whenever the channel count changes.
            EXPECT_EQ(hardware->Outputs.size() + hardware->Inputs.size(),
                      static_cast<std::size_t>(driver.InputCount + driver.OutputCount()));
        }
    }
}

}  // namespace
}  // namespace nemrix::hwtest
