// The Kolter PCI digital card and the PCI counter card against the port device: the five variants'
// ports and their registers, the inverted opto inputs, the stored type before the pins, the
// counter's oscillator and clearing at run start, its signed counts and its digital outputs.
#include <gtest/gtest.h>

#include "core/model/Props.h"
#include "hardware/modules/IO_Kolter_PCI_Digital.h"
#include "hardware/modules/PortCardFixture.h"

namespace nemrix::hwtest {
namespace {

// The fixture adds nothing of its own: the fake device and the helpers used below come from the
// shared port card fixture, so a change there reaches the digital card and the counter alike.
class KolterPciDigitalTest : public PortCardTest {};

TEST_F(KolterPciDigitalTest, VariantsBuildTheirPortsAndWriteOneWord) {
    const struct {
        int type;
        std::vector<std::string> firstLabels;  // the first pin of each port
        // InputCount counts the pins the circuit drives, which are the card's outputs. Types 2, 3
        // and 4 also have an input port, yet their count stays at 16.
        int outputPins;
    } variants[] = {
        {0, {"Re1"}, 8},
        {1, {"R1"}, 16},
        {2, {"R1", "OI0"}, 16},
        {3, {"DI0", "DO0"}, 16},
        {4, {"OI0", "OA0"}, 16},
    };
    for (const auto& v : variants) {
        SCOPED_TRACE(v.type);
        TPCIDigitalkarte driver;
        driver.BuildPorts(v.type);
        driver.BuildPinTable();
        std::vector<std::string> labels;
        for (const auto& port : driver.SubPorts) labels.push_back(port->Pins.front()->Label);
        EXPECT_EQ(labels, v.firstLabels);
        EXPECT_EQ(driver.InputCount, v.outputPins);
    }

    // "8 REL": a word whose high byte is always 0.
    TPCIDigitalkarte rel8;
    rel8.BuildPorts(0);
    SetBase(rel8, 0xE000);
    rel8.SimStart();
    // Pins 0 and 7 give 0x01 + 0x80 = 0x81 in the low byte.
    rel8.SubPorts[0]->Pins[0]->SetValue(5.0L);
    rel8.SubPorts[0]->Pins[7]->SetValue(5.0L);
    // Emptied after the start, so the comparison covers this one step and a second access would
    // fail it.
    device.log.clear();
    rel8.MachEsJetzt();
    EXPECT_EQ(device.log, (std::vector<platform::FakePortIoDevice::Access>{{true, true, 0xE000, 0x0081}}));
    rel8.SimStop();
}

TEST_F(KolterPciDigitalTest, OptoInputsAreInvertedTtlInputsAreNot) {
    // Types 4 and 2 invert: a byte of 0xFF gives 0 V on its eight pins, 0x00 gives 5 V. Type 3
    // reads straight. The two bytes differ in each case, so swapped halves fail as surely as a
    // wrong polarity.
    const struct {
        int type;
        int port;
        uint8_t low;
        uint8_t high;
        long double pin0;
        long double pin8;
    } cases[] = {
        {4, 0, 0xFF, 0x00, 0.0L, 5.0L},
        {2, 1, 0x00, 0xFF, 5.0L, 0.0L},
        {3, 0, 0xFF, 0x00, 5.0L, 0.0L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        TPCIDigitalkarte driver;
        driver.BuildPorts(c.type);
        SetBase(driver, 0xE000);
        // The input word lies at base + 4: the byte at 0xE004 feeds pins 0 to 7, the one at 0xE005
        // pins 8 to 15.
        device.SetRegister(0xE004, c.low);
        device.SetRegister(0xE005, c.high);
        driver.SimStart();
        driver.SubPorts[static_cast<std::size_t>(c.port)]->MachEsJetzt();
        const TIOPort& in = *driver.SubPorts[static_cast<std::size_t>(c.port)];
        for (int k = 0; k < 8; ++k) EXPECT_EQ(in.Pins[static_cast<std::size_t>(k)]->Value, c.pin0) << k;
        for (int k = 8; k < 16; ++k) EXPECT_EQ(in.Pins[static_cast<std::size_t>(k)]->Value, c.pin8) << k;
        driver.SimStop();
    }
}

TEST_F(KolterPciDigitalTest, PageTypeAndStoredTypeComeBeforeThePins) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<TPCIDigitalkarte> bench;
    TPCIDigitalkarte& driver = bench.driver();
    // The script runs inside EditProperties and its return value becomes the dialog's result: 1
    // accepts, 2 cancels.
    presenter.script = [&](TPropDialog& dialog) {
        auto* type = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Typ"));
        EXPECT_NE(type, nullptr);
        if (type == nullptr) return 2;
        EXPECT_EQ(type->ComboEditor().Items(), TPCIDigitalkarte::TypeList());
        type->ComboEditor().UserSelect(2);
        // Choosing a type rebuilds the ports at once, while the dialog is still open.
        EXPECT_EQ(driver.SubPorts.size(), 2u);
        static_cast<TEditProp*>(FindRow(dialog.Page(), "Basisadresse [hex]"))->EditEditor().SetText("E000");
        return 1;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    EXPECT_EQ(driver.CardType, 2);
    // Type 2 takes 16 relay pins from the circuit and gives 16 opto pins to it, so the hardware's
    // own pin lists must follow the new type.
    EXPECT_EQ(static_cast<int>(bench.hardware->Inputs.size()), 16);
    EXPECT_EQ(static_cast<int>(bench.hardware->Outputs.size()), 16);
    driver.SubPorts[1]->Pins[3]->Description = "Endschalter";
    driver.BuildPinTable();

    const QByteArray record = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    TPCIDigitalkarte read;  // type 4 until the record says otherwise
    ReadRecord(record, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
    // The description sits on the second port's pin 3. It can land there because the type is read
    // first and the ports are rebuilt before the pin data arrives.
    EXPECT_EQ(read.CardType, 2);
    ASSERT_EQ(read.SubPorts.size(), 2u);
    EXPECT_EQ(read.SubPorts[1]->Pins[3]->Description, "Endschalter");
    EXPECT_EQ(read.BaseAddress, 0xE000);
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { read.writeToStream(s, w); }), record);

    // One past the last type, 4. Only the number changes, the ports stay as they were, so the
    // record is well formed except for its type and the reader has to refuse that.
    driver.CardType = 5;
    const QByteArray bad = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    TPCIDigitalkarte refused;
    EXPECT_THROW(ReadRecord(bad, [&](QIODevice* s, TReader& r) { refused.readFromStream(s, r); }), EReadError);
}

// ===================================================================================== counter

TEST_F(KolterPciDigitalTest, CounterOscillatorClearingCountsAndOutputs) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<TCounter1> bench;
    TCounter1& driver = bench.driver();
    EXPECT_EQ(driver.BaseAddress, 0xC000);
    // The register takes the list index plus one: entry 0 writes 1, entry 2 writes 3.
    const struct {
        int oscillator;
        uint16_t written;
    } oscillators[] = {{0, 1}, {2, 3}};
    for (const auto& o : oscillators) {
        presenter.script = [&](TPropDialog& dialog) {
            auto* row = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Oszillator"));
            EXPECT_NE(row, nullptr);
            if (row != nullptr) row->ComboEditor().UserSelect(o.oscillator);
            return 1;
        };
        EXPECT_EQ(bench.hardware->EditProperties(), 1);
        device.log.clear();
        bench.h.Start();
        // The order is part of the check: first the oscillator at base + 0xF8, then a zero to each
        // of the three counters, whose blocks lie 32 bytes apart.
        EXPECT_EQ(Writes(), (std::vector<PortWrite>{{0xC0F8, o.written}, {0xC000, 0}, {0xC020, 0}, {0xC040, 0}}));
        bench.h.Stop();
    }

    // Counter 2's block at base + 32: bytes 01 02 03 and a sign byte.
    device.SetRegister(0xC024, 0x01);
    device.SetRegister(0xC028, 0x02);
    device.SetRegister(0xC02C, 0x03);
    device.SetRegister(0xC030, 0x01);
    device.SetRegister(0xC004, 0x10);
    bench.Set("DIO1", 5.0L);
    bench.Set("DIO3", 5.0L);
    bench.h.Start();
    device.log.clear();
    bench.h.Step();
    // DIO1 and DIO3 are bits 0 and 2, hence 0x05, written once in the step.
    EXPECT_EQ(WritesTo(0xC0FC), (std::vector<uint16_t>{0x05}));
    bench.h.Step();
    EXPECT_EQ(bench.Read("Z1"), 16.0L);
    EXPECT_EQ(bench.Read("Z2"), -197121.0L);
    EXPECT_EQ(bench.Read("Z3"), 0.0L);
    bench.h.Stop();

    const QByteArray record = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    TCounter1 read;
    ReadRecord(record, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
    // Entry 2 was the last one chosen in the loop above.
    EXPECT_EQ(read.Oscillator, 2);
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { read.writeToStream(s, w); }), record);
}

}  // namespace
}  // namespace nemrix::hwtest
