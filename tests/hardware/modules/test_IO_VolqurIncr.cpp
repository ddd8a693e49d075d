// The Kivra Trenlo module on a pseudo-terminal: the commands in their order of precedence with
// edges that wait their turn, the first requests of a run, the reply with signed counts, the
// counter ports, the page and the record.
#include <gtest/gtest.h>

#include "hardware/modules/IO_VolqurIncr.h"
#include "hardware/modules/VolqurFixture.h"

namespace nemrix::hwtest {
namespace {

// Drives the counter module through its five-byte commands, a code followed by four data bytes
// with the low byte first, and its 21-byte replies. Command makes one step and returns what was
// sent, Reply answers and lets the next step take the answer; the two alternate, because nothing
// goes out while a reply is awaited. A pending change is sent as a command of its own, and a poll
// of five zero bytes goes out when nothing is pending and the request delay has passed. The tests
// compare these bytes exactly and so fix the codes and their order.
std::string IncrReply(uint8_t b, uint8_t c, uint8_t d, std::array<int32_t, 3> cn, std::array<int16_t, 3> z) {
    std::string s{static_cast<char>(b), static_cast<char>(c), static_cast<char>(d)};
    for (int32_t v : cn) s += LittleEndian(static_cast<uint32_t>(v), 4);
    for (int16_t v : z) s += LittleEndian(static_cast<uint16_t>(v), 2);
    return s;
}

const std::string kQuietReply = IncrReply(0, 0, 0, {0, 0, 0}, {0, 0, 0});
const std::string kPoll = Bytes({0, 0, 0, 0, 0});

class VolqurIncrTest : public VolqurModuleTest<TVOLQUR_Incr> {
protected:
    // One step that may send a command; what the module received.
    std::string Command() {
        // An empty string means that the driver chose not to send, either because it is awaiting a
        // reply or because the poll is not due.
        driver.MachEsJetzt();
        return Received();
    }
    // The module's reply, taken by the next step.
    void Reply(const std::string& reply = kQuietReply) {
        Answer(driver, reply);
        // This step only takes the reply. The next request needs another step, so no command gets
        // lost between Reply and the following Command. Unlike the FREQ module, no time has to
        // pass first.
        driver.MachEsJetzt();
        EXPECT_FALSE(driver.Awaiting);
    }
    TPin& CounterPin(int port, int pin) { return driver.CounterPort(port).PinAt(pin); }
};

TEST_F(VolqurIncrTest, ARunStartsWithDirectionsAndPortDThenPollsWhenDue) {
    // The second pass shows that stopping and starting sends the two opening commands again.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        driver.RequestDelay = 50;
        driver.SimStart();
        EXPECT_EQ(driver.Comm()->BaudRate(), TBaudRate::__57600);
        // A direction pin that is high means input and is sent as a 0 bit. With all pins low the
        // byte is therefore 0xFF.
        EXPECT_EQ(Command(), Bytes({0x5A, 0xFF, 0, 0, 0}));
        EXPECT_TRUE(driver.Awaiting);
        EXPECT_EQ(Command(), "");  // awaiting
        Reply();
        // This goes out although the clock has not moved since the last command: the 50 ms delay
        // holds back polls, not pending commands.
        EXPECT_EQ(Command(), Bytes({0x59, 0, 0, 0, 0}));
        Reply();
        clock.AdvanceMs(50);
        EXPECT_EQ(Command(), kPoll);
        Reply();
        // The delay counts from the last poll: nothing after 49 ms, the next poll at 50.
        clock.AdvanceMs(49);
        EXPECT_EQ(Command(), "");  // not due
        clock.AdvanceMs(1);
        EXPECT_EQ(Command(), kPoll);
        Reply();
        driver.SimStop();
    }
}

TEST_F(VolqurIncrTest, CommandsGoOutOneAtATimeInTheirOrder) {
    driver.SimStart();
    // The two opening commands are taken out of the way first, or they would come before
    // everything tested below. The clock stands still in this test, so with the default delay a
    // poll is due whenever nothing else is pending.
    Command();
    Reply();
    Command();
    Reply();

    // Edges to high are only remembered.
    CounterPin(4, TVOLQUR_IncrCounterPort::kReset).SetDigital(true);  // |RST2 of Z2
    CounterPin(0, TVOLQUR_IncrCounterPort::kLoad).SetDigital(true);   // |LD1 of CN1
    CounterPin(0, TVOLQUR_IncrCounterPort::kLoadValue).SetValue(1000);
    EXPECT_EQ(Command(), kPoll);
    Reply();

    // Both fall in one step: the reset first, the load with the next request.
    CounterPin(4, TVOLQUR_IncrCounterPort::kReset).SetDigital(false);
    CounterPin(0, TVOLQUR_IncrCounterPort::kLoad).SetDigital(false);
    EXPECT_EQ(Command(), Bytes({0x45, 0, 0, 0, 0}));
    Reply();
    // The load waited for one request without being forgotten. Its value 1000 is 0x03E8, sent as
    // E8 03 00 00.
    EXPECT_EQ(Command(), Bytes({0x47, 0xE8, 0x03, 0, 0}));
    Reply();

    // Each row builds on the state the rows before it left. Port D pins start at D2, so direction
    // pin 0 clears bit 2 (0xFF becomes 0xFB) and write pin 5 sets bit 7 (0x80). The load value -2
    // goes out as a signed 32-bit number, FE FF FF FF. FREQ = 300 is cut to its low byte, 44. FREQ
    // = 44.4 then rounds to the same 44, and since the byte is unchanged only a poll follows. The
    // empty rows collect the commands that were still waiting.
    const struct {
        std::function<void()> change;
        std::string command;
    } cases[] = {
        {[&] { CounterPin(2, TVOLQUR_IncrCounterPort::kLoadValue).SetValue(-2);
               CounterPin(2, TVOLQUR_IncrCounterPort::kLoad).SetDigital(true); },
         kPoll},
        {[&] { CounterPin(2, TVOLQUR_IncrCounterPort::kLoad).SetDigital(false); }, Bytes({0x49, 0xFE, 0xFF, 0xFF, 0xFF})},
        {[&] { driver.DirectionPortD().PinAt(0).SetDigital(true); }, Bytes({0x5A, 0xFB, 0, 0, 0})},
        {[&] { driver.WritePortD().PinAt(5).SetDigital(true); }, Bytes({0x59, 0x80, 0, 0, 0})},
        {[&] { driver.WritePortD().PinAt(TVOLQUR_Incr::kFreqPin).SetValue(300); }, Bytes({0x58, 44, 0, 0, 0})},
        {[&] { driver.WritePortD().PinAt(TVOLQUR_Incr::kFreqPin).SetValue(44.4L); }, kPoll},
        // All three at once: direction, then port D, then FREQ.
        {[&] { driver.DirectionPortD().PinAt(0).SetDigital(false);
               driver.WritePortD().PinAt(5).SetDigital(false);
               driver.WritePortD().PinAt(TVOLQUR_Incr::kFreqPin).SetValue(1); },
         Bytes({0x5A, 0xFF, 0, 0, 0})},
        {[] {}, Bytes({0x59, 0x00, 0, 0, 0})},
        {[] {}, Bytes({0x58, 0x01, 0, 0, 0})},
        {[] {}, kPoll},
    };
    for (const auto& c : cases) {
        c.change();
        EXPECT_EQ(Command(), c.command);
        Reply();
    }
}

TEST_F(VolqurIncrTest, TheReplyGivesPortsAndSignedCounts) {
    driver.SimStart();
    Command();
    // The counts of CN1 to CN3 have 32 bits and those of Z1 to Z3 have 16, so -1 and -2 check the
    // sign of both widths. The cut removes the last byte, the high byte of the 16 for Z3.
    Answer(driver, IncrReply(0x01, 0x02, 0xFC, {12345, -1, 0}, {-2, 0, 16}).substr(0, 20));
    driver.MachEsJetzt();
    EXPECT_TRUE(driver.Awaiting);  // twenty bytes are not a reply
    // The missing byte is 0, and a literal "\0" would convert to an empty string, hence the
    // constructor with a length.
    Answer(driver, std::string(1, '\0'));
    driver.MachEsJetzt();
    EXPECT_FALSE(driver.Awaiting);
    const long double counts[] = {12345, -1, 0, -2, 0, 16};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(CounterPin(i, TVOLQUR_IncrCounterPort::kCount).Value, counts[i]) << i;
    EXPECT_EQ(driver.ReadPort(0).GetPinsAsWord(), 0x01);
    EXPECT_EQ(driver.ReadPort(1).GetPinsAsWord(), 0x02);
    // The lowest two bits are not pins of port D: 0xFC shifted right by two is 0x3F.
    EXPECT_EQ(driver.ReadPort(2).GetPinsAsWord(), 0x3F);
}

TEST_F(VolqurIncrTest, PortsPageAndRecord) {
    const std::vector<std::string> names{"Counter CN1",    "Counter CN2",    "Counter CN3",    "Counter Z1",
                                         "Counter Z2",     "Counter Z3",     "Port B (read) ", "Port C (read) ",
                                         "Port D (read) ", "Port D (write) ", "Data Direction D (HI=INPUT)"};
    ASSERT_EQ(driver.SubPorts.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(driver.SubPorts[i]->Name, names[i]);
    const struct {
        int pin;
        const char* description;
        const char* label;
        int direction;
    } z3[] = {{0, "Count Z3 (read)", "Z3", 0}, {1, "Count Z3 (write)", "Z3", 1}, {2, "Load Z3", "|LD3", 1},
              {3, "Reset Z3", "|RST3", 1}};
    for (const auto& p : z3) {
        EXPECT_EQ(CounterPin(5, p.pin).Description, p.description);
        EXPECT_EQ(CounterPin(5, p.pin).Label, p.label);
        EXPECT_EQ(CounterPin(5, p.pin).Direction, p.direction);
    }
    const TPin& freq = driver.WritePortD().PinAt(TVOLQUR_Incr::kFreqPin);
    EXPECT_EQ(freq.Description, "FREQ D6");
    EXPECT_EQ(freq.Label, "FREQ");
    EXPECT_EQ(freq.RangeMax, 255.0L);
    EXPECT_EQ(freq.Direction, 1);
    EXPECT_EQ(freq.DirectionSelectable, 0);
    // No inputs are counted on a newly built driver; the 31 checked further down appear once a
    // record has been read.
    EXPECT_EQ(driver.InputCount, 0);
    EXPECT_EQ(driver.Name, "Kivra / Trenlo");

    EXPECT_EQ(PageRows(driver), (std::vector<std::string>{"caption|Optionen", "spin|Request Delay [ms] |120|0..5300"}));

    driver.RequestDelay = 1234;
    driver.SetComPort(kCom);
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    // The COM number takes a single byte here, not the 32-bit integer of the FREQ record, and the
    // delay follows it. Changing either width would make stored records unreadable.
    const QByteArray expected = WriteRecord([&](QIODevice* s, TWriter& w) {
        driver.TIOInterface::writeToStream(s, w);
        const uint8_t com = kCom;
        w.Write(&com, 1);
        w.WriteInteger(int32_t{1234});
    });
    EXPECT_EQ(data, expected);
    TVOLQUR_Incr read;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
    EXPECT_EQ(read.ComNumber(), kCom);
    EXPECT_EQ(read.RequestDelay, 1234);
    // The counter ports must use the port object of the driver that was loaded.
    EXPECT_EQ(read.CounterPort(0).Comm, read.Comm());
    // 6 x (write, |LD, |RST), write port D with FREQ, data direction D.
    EXPECT_EQ(read.InputCount, 18 + 7 + 6);
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { read.writeToStream(s, w); }), data);
}

}  // namespace
}  // namespace nemrix::hwtest
