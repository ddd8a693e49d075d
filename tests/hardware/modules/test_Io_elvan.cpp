// The two ELV devices on the parallel port against small card models behind the port device: the
// analyser's output sequence and input scan on alternating steps, its clearing at start and the
// stop value; the CSI 7001's relay byte, its shifted inputs and control pulses, and old records
// with a strobe pin; both without any road to the ports.
#include <gtest/gtest.h>

#include "hardware/modules/IO_CSI7001.h"
#include "hardware/modules/Io_elvan.h"
#include "hardware/modules/PortCardFixture.h"

namespace nemrix::hwtest {
namespace {

// Data, status and control registers lie at the base address plus 0, 1 and 2.
constexpr uint16_t kData = 0x378;
constexpr uint16_t kStatus = 0x379;
constexpr uint16_t kControl = 0x37A;

class ElvAnalyserTest : public PortCardTest {
protected:
    // The base address has to be set before SimStart, since the start already writes the clearing
    // sequence to the card. A base of 0 stands for no card.
    std::unique_ptr<TELVAnalyser> Started(uint16_t base = kData) {
        auto driver = NewObject<TELVAnalyser>();
        SetBase(*driver, base);
        driver->SimStart();
        return driver;
    }
    // Plays the analyser's selector: ACK is low (input high) while a selector of the set is on
    // the data lines.
    void AckLowFor(std::vector<int> inputs) {
        // The hook is asked at every status read and compares the selector that is on the data
        // lines at that moment. The list is captured by value because the hook outlives this call.
        device.SetReadHook(kStatus, [this, inputs](uint16_t) -> uint8_t {
            for (int n : inputs) {
                if (device.Register(kData) == TELVAnalyserDInPort::Selector(n)) return 0x00;
            }
            // Bit 6 is the ACK line. Left high it means a low input, so an input not in the list
            // reads as low.
            return 0x40;
        });
    }
    // One character per input, E1 first, so a failed comparison shows at once which pin is wrong.
    static std::string HighInputs(const TELVAnalyser& driver) {
        std::string bits;
        for (const auto& pin : driver.InPort().Pins) bits += pin->IsHigh() ? '1' : '0';
        return bits;
    }
};

TEST_F(ElvAnalyserTest, PortsAndNames) {
    const struct { int language; const char* out; const char* a1; const char* e12; } languages[] = {
        {0, "Digitalausg\xE4nge", "Ausgang A1", "Eingang E12"},
        {1, "Digital outputs", "Output A1", "Input E12"},
        {2, "Sorties digitales", "Sortie A1", "Entr\xE9" "e E12"},
    };
    for (const auto& l : languages) {
        SetLanguageIndex(l.language);
        TELVAnalyser driver;
        EXPECT_EQ(driver.OutPort().Name, l.out);
        EXPECT_EQ(driver.OutPort().Pins[0]->Description, l.a1);
        EXPECT_EQ(driver.InPort().Pins[11]->Description, l.e12);
    }
    SetLanguageIndex(0);
    TELVAnalyser driver;
    EXPECT_EQ(driver.Name, "ELV-Analyzer");
    EXPECT_EQ(driver.Praefix(), "Analyzer");
    EXPECT_EQ(driver.InputCount, 12);
    EXPECT_EQ(driver.OutputCount(), 12);
    EXPECT_EQ(driver.OutPort().Pins[11]->Label, "A12");
    EXPECT_EQ(driver.InPort().Pins[0]->Label, "E1");
    EXPECT_EQ(driver.SubPorts.size(), 2u);
    EXPECT_FALSE(driver.PortToggle);
}

TEST_F(ElvAnalyserTest, OutputSequenceWithStrobesAndTheSettlingWait) {
    auto driver = Started();
    // The run start clears the outputs through the same sequence.
    EXPECT_EQ(Writes(), (std::vector<PortWrite>{{kData, 0x00}, {kControl, 0}, {kControl, 6}, {kData, 0x00},
                                                {kControl, 5}, {kControl, 6}, {kData, 0}}));
    // Inputs and outputs take turns, and the first step after a fresh start belongs to the inputs;
    // without it the writes checked below would come one step later.
    driver->MachEsJetzt();  // the first step serves the inputs
    driver->OutPort().Pins[0]->SetValue(5.0L);
    driver->OutPort().Pins[11]->SetValue(5.0L);
    int64_t strobeDone = 0;
    int64_t dataCleared = 0;
    // Each control write overwrites the time, so what remains is the moment of the last strobe.
    // The data hook likewise keeps the time of the last zero, the one that ends the sequence.
    device.SetWriteHook(kControl, [&](uint16_t, uint8_t) { strobeDone = clock.PerformanceCounter(); });
    device.SetWriteHook(kData, [&](uint16_t, uint8_t value) {
        if (value == 0) dataCleared = clock.PerformanceCounter();
    });
    device.log.clear();
    driver->MachEsJetzt();
    // The twelve outputs go out in two bytes: A1 is bit 0 of the first, and A12, index 11, is bit
    // 11 - 8 = 3 of the second, hence 0x08.
    EXPECT_EQ(Writes(), (std::vector<PortWrite>{{kData, 0x01}, {kControl, 0}, {kControl, 6}, {kData, 0x08},
                                                {kControl, 5}, {kControl, 6}, {kData, 0}}));
    // The data lines must hold the second byte for at least a millisecond after the last strobe.
    // The counter frequency is in ticks per second, so a thousandth of it is that span.
    EXPECT_GE(dataCleared - strobeDone, clock.PerformanceFrequency() / 1000);  // 1 ms
    device.log.clear();
    driver->SimStop();
    // Stopping writes the control value 4 and leaves the data lines alone.
    EXPECT_EQ(Writes(), (std::vector<PortWrite>{{kControl, 4}}));
}

TEST_F(ElvAnalyserTest, InputScanSelectorsAndAck) {
    auto driver = Started();
    device.log.clear();
    // With ACK low for the whole set every input must read high, whatever the order of the scan.
    AckLowFor({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    driver->MachEsJetzt();
    std::vector<uint16_t> selectors;
    for (uint16_t value : WritesTo(kData)) {
        // Zeros on the data lines select no input and are left out, so that the list holds the
        // selectors in the order of the scan.
        if (value != 0) selectors.push_back(value);
    }
    EXPECT_EQ(selectors, (std::vector<uint16_t>{0x38, 0x28, 0x18, 0x08, 0x87, 0x86, 0x85, 0x84, 0x83, 0x82, 0x81,
                                                0x80}));
    EXPECT_EQ(HighInputs(*driver), "111111111111");

    // Each input lands on its own pin.
    const struct { std::vector<int> low; const char* high; } cases[] = {
        {{1}, "100000000000"}, {{8}, "000000010000"}, {{9, 12}, "000000001001"}, {{}, "000000000000"},
    };
    for (const auto& c : cases) {
        // Installing a new hook replaces the previous selector set; the pins keep their old levels
        // until the next input step.
        AckLowFor(c.low);
        // The step before this one served the inputs, so the outputs are due first. Each round
        // ends on an input step again, which keeps the pairs in line for the next case.
        driver->MachEsJetzt();  // outputs
        driver->MachEsJetzt();  // inputs
        EXPECT_EQ(HighInputs(*driver), c.high);
    }
    driver->SimStop();
}

TEST_F(ElvAnalyserTest, OutputsAndInputsAlternateInARunningCircuit) {
    Bench<TELVAnalyser> bench;
    SetBase(bench.driver(), kData);
    bench.h.Start();
    std::string served;
    for (int step = 0; step < 5; ++step) {
        // The log is emptied before every step, so the writes found afterwards belong to that step
        // alone.
        device.log.clear();
        bench.h.Step();
        const auto control = WritesTo(kControl);
        // The strobe value 5 marks an output step, the selector 0x80 an input scan. No output is
        // switched on here, so the output bytes are zero and cannot be mistaken for a selector.
        const bool outputs = std::find(control.begin(), control.end(), 5) != control.end();
        const auto data = WritesTo(kData);
        const bool inputs = std::find(data.begin(), data.end(), 0x80) != data.end();
        // A step that did both or neither becomes '?', which matches neither of the accepted
        // strings.
        served += outputs && !inputs ? 'O' : !outputs && inputs ? 'I' : '?';
    }
    // The run's preparation may already have served one of them: what counts is the alternation.
    EXPECT_TRUE(served == "IOIOI" || served == "OIOIO") << served;
    bench.h.Stop();
}

// With base address 0 neither start, steps, clearing nor stop may reach the port device, not even
// with a read.
TEST_F(ElvAnalyserTest, NoCardAddressTouchesNothing) {
    auto driver = Started(0);
    for (int step = 0; step < 3; ++step) driver->MachEsJetzt();
    driver->ClearPins();
    driver->SimStop();
    EXPECT_TRUE(device.log.empty());
}

TEST_F(ElvAnalyserTest, ClearingOutsideARunGoesThroughTheStartSequence) {
    auto driver = NewObject<TELVAnalyser>();
    SetBase(*driver, kData);
    // Set while no run is on, so the level can only be removed by the clearing itself.
    driver->OutPort().Pins[0]->SetValue(5.0L);
    driver->ClearPins();
    EXPECT_FALSE(driver->Running);
    EXPECT_EQ(driver->OutPort().Pins[0]->GetValue(), 0.0L);
    const auto writes = Writes();
    ASSERT_FALSE(writes.empty());
    // The writes open with the zero data byte of the start sequence and end with the stop value 4:
    // the clearing starts the driver, lets it clear the card and stops it again.
    EXPECT_EQ(writes.front(), (PortWrite{kData, 0x00}));
    EXPECT_EQ(writes.back(), (PortWrite{kControl, 4}));
}

// ===================================================================================== CSI 7001

class Csi7001Test : public PortCardTest {
protected:
    std::unique_ptr<TCSI7001> Started() {
        auto driver = NewObject<TCSI7001>();
        SetBase(*driver, kData);
        driver->SimStart();
        return driver;
    }
};

TEST_F(Csi7001Test, PortsAndNames) {
    const struct { int language; const char* out; const char* in; const char* r1; const char* in8; } languages[] = {
        {0, "Relaisaug\xE4nge", "Optoeing\xE4nge", "Relais 1", "Optoeingang 8"},
        {1, "Relay outputs", "Opto inputs", "Relay 1", "Input 8"},
        {2, "Sorties relais", "Entr\xE9" "es opto", "Relais 1", "Entr\xE9" "e 8"},
    };
    for (const auto& l : languages) {
        SetLanguageIndex(l.language);
        TCSI7001 driver;
        EXPECT_EQ(driver.SubPorts[0]->Name, l.out);
        EXPECT_EQ(driver.SubPorts[1]->Name, l.in);
        EXPECT_EQ(driver.SubPorts[0]->Pins[0]->Description, l.r1);
        EXPECT_EQ(driver.SubPorts[1]->Pins[7]->Description, l.in8);
    }
    SetLanguageIndex(0);
    TCSI7001 driver;
    EXPECT_EQ(driver.Name, "ELV-CSI 7001");
    EXPECT_EQ(driver.BiboName(), "ELV-CSI-7001");
    EXPECT_EQ(driver.Praefix(), "CSI");
    EXPECT_EQ(driver.InputCount, 8);
    EXPECT_EQ(Labels(*driver.SubPorts[0]), (std::vector<std::string>{"R1", "R2", "R3", "R4", "R5", "R6", "R7", "R8"}));
    EXPECT_EQ(driver.SubPorts[1]->Pins[0]->Label, "IN1");
}

TEST_F(Csi7001Test, RelaysShiftedInputsAndControlPulses) {
    auto driver = Started();
    // R1 is bit 0 and R3 is bit 2, which makes the relay byte 0x01 + 0x04 = 0x05.
    driver->SubPorts[0]->Pins[0]->SetValue(5.0L);
    driver->SubPorts[0]->Pins[2]->SetValue(5.0L);
    // The upper bits are preset to show how the pulses treat them: setting bit 1 gives 0xF0 + 0x02
    // = 0xF2, and ending the load pulse leaves 0x00.
    device.SetRegister(kControl, 0xF0);
    int statusReads = 0;
    // ACK is low for the first read and high for the other seven. Low counts as a high input, so
    // exactly one input may come out high.
    device.SetReadHook(kStatus, [&](uint16_t) -> uint8_t { return ++statusReads == 1 ? 0x00 : 0x40; });
    device.log.clear();
    driver->MachEsJetzt();
    EXPECT_EQ(WritesTo(kData), (std::vector<uint16_t>{0x05}));
    // Load pulse, then eight clock pulses; the and-masks clear bits 4 to 7.
    EXPECT_EQ(WritesTo(kControl), (std::vector<uint16_t>{0xF2, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00,
                                                         0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00}));
    // One status read per clock pulse, eight for eight inputs.
    EXPECT_EQ(statusReads, 8);
    // The first bit shifted in is IN8.
    const TIOPort& in = *driver->SubPorts[1];
    EXPECT_TRUE(in.Pins[7]->IsHigh());
    for (int n = 0; n < 7; ++n) EXPECT_FALSE(in.Pins[static_cast<std::size_t>(n)]->IsHigh()) << n;
    driver->SimStop();
}

TEST_F(Csi7001Test, StoredOutputPortWithAStrobePinReadsBackWithEightPins) {
    // Builds a record of the older layout by adding a ninth pin to the output port by hand.
    // Reading it must bring back the eight relay pins, or labels and pin numbers would no longer
    // fit the card.
    TCSI7001 old;
    auto strobe = std::make_unique<TPin>();
    strobe->Label = "STR";
    strobe->Description = "Strobe";
    strobe->Direction = 1;
    old.SubPorts[0]->Pins.push_back(std::move(strobe));
    old.BuildPinTable();
    const QByteArray record = WriteRecord([&](QIODevice* s, TWriter& w) { old.writeToStream(s, w); });
    TCSI7001 read;
    ReadRecord(record, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
    EXPECT_EQ(Labels(*read.SubPorts[0]), (std::vector<std::string>{"R1", "R2", "R3", "R4", "R5", "R6", "R7", "R8"}));
    EXPECT_EQ(read.InputCount, 8);
}

// ===================================================================================== no road

TEST_F(PortCardTest, WithoutARoadOneWarningPerRunAndEveryInputReadsHigh) {
    device.openResult = platform::kPortDeviceNotOpen;
    auto analyser = NewObject<TELVAnalyser>();
    auto csi = NewObject<TCSI7001>();
    SetBase(*analyser, kData);
    // A second base address keeps the two devices off each other's registers.
    SetBase(*csi, 0x278);
    for (int run = 1; run <= 2; ++run) {
        analyser->SimStart();
        csi->SimStart();
        // Two drivers start in each run but only one warning is added, from the analyser, which
        // starts first. The second run warns anew, so the total equals the run number.
        EXPECT_EQ(warnings.size(), static_cast<std::size_t>(run));
        EXPECT_EQ(warnings.back(), "ELV-Analyzer|Port access failed!");
        // The toggle carries over from the run before: two steps serve the inputs once.
        analyser->MachEsJetzt();
        analyser->MachEsJetzt();
        csi->MachEsJetzt();
        for (const auto& pin : analyser->InPort().Pins) EXPECT_TRUE(pin->IsHigh()) << pin->Label;
        for (const auto& pin : csi->SubPorts[1]->Pins) EXPECT_TRUE(pin->IsHigh()) << pin->Label;
        // The control register still holds its initial 0, so none of the strobes reached the card.
        EXPECT_EQ(device.Register(kControl), 0);
        analyser->SimStop();
        csi->SimStop();
    }
}

}  // namespace
}  // namespace nemrix::hwtest
