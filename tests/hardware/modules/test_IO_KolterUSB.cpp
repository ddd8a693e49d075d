// The Kolter USB mini modules against a module model behind the shared serial port object: bit
// frames under RTS, reads after the load pulse, one port per step, the last values, the record.
#include <gtest/gtest.h>

#include "core/text/Translator.h"
#include "hardware/modules/IO_KolterUSB.h"
#include "hardware/modules/VModulModel.h"

namespace nemrix::hwtest {
namespace {

// Each test starts and ends with an emptied shared serial port table, so a COM port opened in one
// test is not found open by the next. The table is emptied before the base class tears down, in
// the reverse order of the set-up.
class KolterUsbTest : public VModulTest {
protected:
    void SetUp() override {
        VModulTest::SetUp();
        SerialPortTable().FreeAll();
    }
    void TearDown() override {
        SerialPortTable().FreeAll();
        VModulTest::TearDown();
    }
    // The COM number goes in before UpdatePorts, which is to work with it. The step callback holds
    // the bench by reference, so the model must not ask for steps once the test's bench is gone.
    template <class Driver>
    void OnSerialCom(Bench<Driver>& bench, int com = kCom) {
        bench.driver().SetComPort(com);
        bench.driver().UpdatePorts();
        model.steps = [&bench] { return bench.probe->Steps; };
    }
};

TEST_F(KolterUsbTest, IdentityPortsAndPins) {
    struct Case {
        // A factory and not a ready driver: the table is filled before the language is switched,
        // and the driver has to be created after that to show the English texts.
        std::function<std::unique_ptr<TKolterUSBInterface>()> make;
        const char* name;
        const char* praefix;
        const char* bibo;
        const char* caption;
        std::vector<std::string> ports;  // English
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {[] { return std::make_unique<TMini_Counter>(); }, "Kolter USB-Counter", "CNT", "Kolter mini\rUSB-Counter ",
         "CNT", {"Counter", "Reset"}, {"Z", "RST"}},
        {[] { return std::make_unique<TMini_DAC>(); }, "Kolter USB-DAC1", "DAC", "Kolter mini\rVModul-D/A-USB", "DAC",
         {"DAC output"}, {"DAC"}},
        {[] { return std::make_unique<TMini_IO>(); }, "Kolter USB-IO", "I/O", "Kolter mini\rVModul-I/O-USB", "I/O",
         {"Relay outputs", "Opto inputs"}, {"R1", "R2", "O1", "O2"}},
        {[] { return std::make_unique<TMini_Proto>(); }, "Kolter USB-Proto", "I/O", "Kolter mini\rVModul-Proto-USB",
         "USB-PROTO", {"TTL outputs", "TTL inputs"}, {"O0", "O15", "I0", "I15"}},
        {[] { return std::make_unique<TOpto4Out>(); }, "Kolter USB Opto-4 Out", "OUT", "Kolter mini\rUSB OPTO-4 OUT",
         "OPTO-4", {"Outputs"}, {"O1", "O4"}},
        {[] { return std::make_unique<TOpto4In>(); }, "Kolter USB Opto-4 In", "INP", "Kolter mini\rUSB OPTO-4 INP",
         "OPTO-4", {"Inputs"}, {"O1", "O4"}},
    };
    SetLanguageIndex(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TKolterUSBInterface> driver = c.make();
        EXPECT_EQ(driver->Name, c.name);
        EXPECT_EQ(driver->Praefix(), c.praefix);
        EXPECT_EQ(driver->BiboName(), c.bibo);
        EXPECT_EQ(driver->Beschriftung(), c.caption);
        EXPECT_EQ(driver->HelpContext, 38000);
        std::vector<std::string> ports;
        std::vector<std::string> labels;
        for (const auto& port : driver->SubPorts) {
            ports.push_back(port->Name);
            labels.push_back(port->Pins.front()->Label);
            // With one pin, front and back are the same pin, so its label goes in once. The
            // counter thus gives Z and RST, while the two 16-pin ports give O0, O15, I0 and I15.
            if (port->Pins.size() > 1) labels.push_back(port->Pins.back()->Label);
        }
        EXPECT_EQ(ports, c.ports);
        EXPECT_EQ(labels, c.labels);
    }
    SetLanguageIndex(2);
    TMini_Proto proto;
    // The literal is split after \xE9 because a hex escape takes every hex digit that follows, and
    // the next letter, e, is one. The text holds one byte per accented letter.
    EXPECT_EQ(proto.SubPorts[1]->Pins[3]->Description, "Entr\xE9" "e TTL 3");
    TMini_Counter counter;
    EXPECT_EQ(counter.SubPorts[0]->Name, "Compteur");
    SetLanguageIndex(0);
    TMini_Counter german;
    EXPECT_EQ(german.SubPorts[0]->Pins[0]->Description, "Z\xE4hlerstand");
}

TEST_F(KolterUsbTest, RunStartResetsTheModuleAndServesPortOneFirst) {
    Bench<TMini_IO> bench;
    OnSerialCom(bench);
    model.inputs = 0x2;
    bench.h.Start();
    // Three events followed by eight groups of four make 35 in all. The whole event list is
    // compared, so anything sent before Start or after the reset fails here as well.
    std::vector<std::string> reset = {"B-", "D-", "R-"};
    for (int i = 0; i < 8; ++i) reset.insert(reset.end(), {"D-", "R+", "D-", "R-"});
    EXPECT_EQ(model.events, reset);
    EXPECT_EQ(model.state.baudRate, 256000u);
    EXPECT_EQ(model.state.byteSize, 7);

    // R2 is already high when the first step runs, so the empty frame list after that step shows
    // that the port order, and not a lack of change, holds the output back.
    bench.Set("R2", 5.0L);
    bench.h.Step();
    // Port 1 (the inputs) first: two bits read, nothing sent.
    EXPECT_EQ(model.loads, 1);
    EXPECT_TRUE(model.frames.empty());
    EXPECT_EQ(bench.Read("O1"), 0.0L);
    EXPECT_EQ(bench.Read("O2"), 5.0L);
    bench.h.Step();
    ASSERT_EQ(model.frames.size(), 1u);
    // R2 is bit 1, which gives the word 2, and the frame is two bits long, one for each relay. The
    // load count stays at 1 because an output step reads nothing.
    EXPECT_EQ(model.frames[0], 2u);
    EXPECT_EQ(model.frameLengths[0], 2);
    EXPECT_EQ(model.loads, 1);
}

TEST_F(KolterUsbTest, SendBitsClocksSixMillisecondBreaksUnderRts) {
    Bench<TOpto4Out> bench;
    OnSerialCom(bench);
    bench.h.Start();
    // Drops the reset of the run start, which has R+ events of its own that EventsFrom would find
    // first.
    model.events.clear();
    bench.Set("O1", 5.0L);
    bench.Set("O3", 5.0L);
    const int64_t before = clock.PerformanceCounter();
    bench.h.Step();
    const double ms = static_cast<double>(clock.PerformanceCounter() - before) / 1e6;
    std::vector<std::string> expected = {"R+"};
    // O1 and O3 make the word 0101. The lowest bit goes first, so the data events run D+, D-, D+,
    // D-; highest bit first would begin with D-.
    for (int i = 0; i < 4; ++i) expected.insert(expected.end(), {i % 2 == 0 ? "D+" : "D-", "B-", "B+", "B-"});
    expected.push_back("R-");
    EXPECT_EQ(model.EventsFrom("R+", expected.size()), expected);
    ASSERT_EQ(model.frames.size(), 1u);
    EXPECT_EQ(model.frames[0], 0x5u);
    // The counter difference is in nanoseconds, hence the division by 1e6. Four breaks of six
    // milliseconds make 24, so the bound of 26 also asks for waiting around them.
    EXPECT_GE(ms, 26.0);
    EXPECT_GT(model.stepsAt.back(), model.stepsAt.front());  // the board stepped during the waits
    bench.h.Step();
    EXPECT_EQ(model.frames.size(), 1u);  // unchanged: not sent again
}

TEST_F(KolterUsbTest, CounterReadsTwoHalvesAndResetsOnTheFallingEdge) {
    Bench<TMini_Counter> bench;
    OnSerialCom(bench);
    // The answer depends on the frame sent last: 0x8000 brings the upper half of the count, 1, and
    // 0x0000 the lower half, 0x2345. Together they are 1 * 65536 + 9029 = 74565.
    model.inputsFor = [](uint32_t frame) { return frame == 0x8000 ? 0x0001u : 0x2345u; };
    bench.h.Start();
    bench.h.Step();  // port 1: the reset level, low as at run start: nothing
    EXPECT_TRUE(model.frames.empty());
    bench.h.Step();  // port 0: the count
    EXPECT_EQ(model.frames, (std::vector<uint32_t>{0x0000, 0x8000}));
    EXPECT_EQ(model.loads, 2);
    EXPECT_EQ(bench.Read("Z"), 74565.0L);

    struct Case {
        long double rst;
        std::vector<uint32_t> frames;
    };
    // The rows build on each other: high sends nothing, the fall to low sends the two frames, and
    // staying low sends nothing more.
    const Case cases[] = {{5.0L, {}}, {0.0L, {0x6000, 0x0000}}, {0.0L, {}}};
    for (const Case& c : cases) {
        model.frames.clear();
        bench.Set("RST", c.rst);
        bench.h.Step();  // port 1
        EXPECT_EQ(model.frames, c.frames) << "RST " << static_cast<double>(c.rst);
        // Uses up the turn of port 0, so that the next row's step is again one of port 1. Its
        // count frames are dropped by the clear at the top of the loop.
        bench.h.Step();  // port 0 again
    }
}

TEST_F(KolterUsbTest, DacSendsTheInvertedWordAndKeepsItsLastWordForItsLife) {
    Bench<TMini_DAC> bench;
    OnSerialCom(bench);
    bench.h.Start();
    struct Case {
        // The word falls as the voltage rises, from 65535 at -10 V to 0 at +10 V. For +5 V it is
        // (10 - 5) / 20 * 65535 = 16383.75, rounded to 16384.
        long double volts;
        std::vector<uint32_t> frames;
    };
    // A first +10 V in the object's life is word 0, the word it starts from: not sent.
    const Case cases[] = {{10.0L, {}}, {-10.0L, {65535}}, {5.0L, {16384}}, {10.0L, {0}}};
    for (const Case& c : cases) {
        model.frames.clear();
        bench.Set("DAC", c.volts);
        bench.h.Step();
        EXPECT_EQ(model.frames, c.frames) << static_cast<double>(c.volts);
    }
    bench.h.Stop();
    bench.h.Start();
    model.frames.clear();
    bench.h.Step();  // still +10 V: the last word survived the run start
    EXPECT_TRUE(model.frames.empty());
}

TEST_F(KolterUsbTest, ProtoWithAllOutputsHighSendsNothingUntilAPinChanges) {
    Bench<TMini_Proto> bench;
    OnSerialCom(bench);
    model.inputs = 0x8001;
    // All sixteen outputs high make 0xFFFF. That this is not sent shows it to be the word the
    // driver starts from, where the DAC starts from 0.
    for (int n = 0; n < 16; ++n) bench.Set("O" + std::to_string(n), 5.0L);
    bench.h.Start();
    bench.h.Step(2);
    EXPECT_TRUE(model.frames.empty());
    EXPECT_EQ(bench.Read("I0"), 5.0L);
    EXPECT_EQ(bench.Read("I15"), 5.0L);
    EXPECT_EQ(bench.Read("I1"), 0.0L);
    bench.Set("O4", 0.0L);
    // Two steps give both ports a turn, whichever is next. Clearing bit 4 turns 0xFFFF into
    // 0xFFEF, and the single frame shows that it went out once.
    bench.h.Step(2);
    ASSERT_EQ(model.frames.size(), 1u);
    EXPECT_EQ(model.frames[0], 0xFFEFu);
    EXPECT_EQ(model.frameLengths[0], 16);
}

TEST_F(KolterUsbTest, Opto4InReadsFourBits) {
    Bench<TOpto4In> bench;
    OnSerialCom(bench);
    // 0xA is binary 1010, so bits 1 and 3 are set and O2 and O4 read high.
    model.inputs = 0xA;
    bench.h.Start();
    bench.h.Step();
    EXPECT_EQ(bench.Read("O1"), 0.0L);
    EXPECT_EQ(bench.Read("O2"), 5.0L);
    EXPECT_EQ(bench.Read("O3"), 0.0L);
    EXPECT_EQ(bench.Read("O4"), 5.0L);
    EXPECT_EQ(model.Count("B+"), 4);
}

TEST_F(KolterUsbTest, APortThatIsNotOpenDoesNothingAndThePinsKeepTheirValues) {
    Bench<TMini_IO> bench;
    OnSerialCom(bench, 5);  // nothing behind COM 5
    bench.Set("R1", 5.0L);
    bench.h.Start();
    // A value that a read of the closed port would be free to overwrite; R1 high likewise gives
    // the output port something to send. Four steps then give each of the two ports two turns.
    bench.driver().SubPorts[1]->Pins[1]->SetValue(5.0L);
    bench.h.Step(4);
    EXPECT_EQ(model.opens, 0);
    EXPECT_TRUE(model.events.empty());
    EXPECT_EQ(bench.Read("O2"), 5.0L);
}

TEST_F(KolterUsbTest, RecordEndsWithTheComNumberAsOneRawByte) {
    TOpto4Out driver;
    driver.SetComPort(9);
    const QByteArray record = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    ASSERT_FALSE(record.isEmpty());
    EXPECT_EQ(static_cast<uint8_t>(record.back()), 9);
    TOpto4Out read;
    ReadRecord(record, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
    EXPECT_EQ(read.ComNumber(), 9);
    // Loading brings the number back in both places, as the COM number and as the base address.
    EXPECT_EQ(read.BaseAddress, 9);
}

}  // namespace
}  // namespace nemrix::hwtest
