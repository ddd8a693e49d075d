// The ELV converter cards against small card models behind the port device: the ADA8's two-step
// D/A latch, its eight conversions per step and the control shadow shared by the drivers of one
// card only; the ADA16-2's D/A bytes, the conversion start, ready, over-range and sign, the
// resolution row and record.
#include <gtest/gtest.h>

#include "core/model/Props.h"
#include "hardware/modules/IO_ADA16_2.h"
#include "hardware/modules/IO_ADA8.h"
#include "hardware/modules/PortCardFixture.h"

namespace nemrix::hwtest {
namespace {

// Drives the ports of the two converter drivers step by step and compares the logged port writes
// with the expected sequences, while read hooks play the card's answers. Both fixtures have a
// Started helper that configures a driver and starts it; the test then clears the log, so that
// writes from the start do not count, and calls MachEsJetzt on a single port to keep the other
// direction out of the log. The order of the writes matters as much as their values, since control
// and data bytes belong together.
class Ada8Test : public PortCardTest {
protected:
    std::unique_ptr<TADA8> Started(uint16_t base) {
        auto driver = NewObject<TADA8>();
        // The address has to be in place before SimStart. The caller owns the driver and stops it.
        SetBase(*driver, base);
        driver->SimStart();
        return driver;
    }
    TIOPort& Out(TADA8& driver) { return *driver.SubPorts[0]; }
    TIOPort& In(TADA8& driver) { return *driver.SubPorts[1]; }
};

TEST_F(Ada8Test, IdentityAndPins) {
    // The French literal is split after \xB4 because the e that follows would be read as part of
    // the hex escape.
    const char* const names[] = {"ELV ADA8 Wandlerkarte", "ELV ADA8 extension card", "Carte d\xB4" "exetension ELV ADA8"};
    const char* const channels[] = {"Kanal 0", "Channel 0", "Canal 0"};
    const char* const ports[] = {"Analogausg\xE4nge", "Analogue outputs", "Sorties analogiques"};
    for (int language : {0, 1, 2}) {
        SetLanguageIndex(language);
        TADA8 driver;
        EXPECT_EQ(driver.Name, names[language]);
        EXPECT_EQ(driver.SubPorts[0]->Name, ports[language]);
        EXPECT_EQ(driver.SubPorts[1]->Pins[0]->Description, channels[language]);
    }
    SetLanguageIndex(0);
    TADA8 driver;
    EXPECT_EQ(driver.BaseAddress, 0x300);
    EXPECT_EQ(driver.Praefix(), "ADA8-");
    EXPECT_EQ(driver.BiboName(), "ELV - ADA 8");
    EXPECT_EQ(Out(driver).Pins[7]->Label, "DA7");
    EXPECT_EQ(In(driver).Pins[0]->Label, "AD0");
    // 255 raw steps of 0.01 make the 2.55 range of the 8-bit inputs.
    EXPECT_EQ(In(driver).Pins[0]->RangeMax, 2.55L);
    EXPECT_TRUE(In(driver).Pins[0]->RangeEditable);
    EXPECT_EQ(driver.InputCount, 8);
}

TEST_F(Ada8Test, DaValueLatchedOverTwoStepsAndEveryChannelEvery16Steps) {
    auto driver = Started(0x300);
    // Channel n gets the raw value n + 1, so a value sent to the wrong channel is noticed.
    for (int n = 0; n < 8; ++n) Out(*driver).Pins[static_cast<std::size_t>(n)]->SetValue(0.01L * (n + 1));
    TIOPort& out = Out(*driver);
    device.log.clear();
    out.MachEsJetzt();
    // The first step writes the control byte with bit 0x40 set and then the data byte; the next
    // step clears the bit again. One channel thus takes two steps.
    EXPECT_EQ(Writes(), (std::vector<PortWrite>{{0x303, 0x40}, {0x303, 0x40}, {0x302, 1}}));
    device.log.clear();
    out.MachEsJetzt();
    EXPECT_EQ(Writes(), (std::vector<PortWrite>{{0x303, 0x00}}));

    // Over 16 steps each channel gets its value once, with its number in the control bits.
    std::vector<PortWrite> latched;
    device.log.clear();
    for (int step = 0; step < 16; ++step) out.MachEsJetzt();
    const auto writes = Writes();
    // Starts at 1 because each data write is paired with the control write just before it, whose
    // low three bits hold the channel: 0x41 followed by 2 gives {1, 2}. The list begins with
    // channel 1, as channel 0 had its two steps above, and ends when channel 0 comes round again.
    for (std::size_t i = 1; i < writes.size(); ++i) {
        if (writes[i].first == 0x302) latched.emplace_back(writes[i - 1].second & 0x07, writes[i].second);
    }
    EXPECT_EQ(latched, (std::vector<PortWrite>{{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {0, 1}}));
    driver->SimStop();
}

TEST_F(Ada8Test, EightConversionsPerStepThroughTheMultiplexer) {
    auto driver = Started(0x300);
    // The card: the result of a conversion is 10 times its multiplexer channel plus 3.
    device.SetReadHook(0x300, [this](uint16_t) -> uint8_t { return ((device.Register(0x303) >> 3) & 7) * 10 + 3; });
    device.log.clear();
    In(*driver).MachEsJetzt();
    std::vector<PortWrite> expected;
    for (int n = 0; n < 8; ++n) {
        // The multiplexer channel sits in bits 3 to 5, so channel 2 is written as 0x10, and the
        // write to the base address then starts the conversion. The read hook takes the channel
        // back out of the same bits and answers 23.
        expected.emplace_back(0x303, n * 8);
        expected.emplace_back(0x300, 0);
    }
    EXPECT_EQ(Writes(), expected);
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(In(*driver).Pins[static_cast<std::size_t>(n)]->GetRawValue(), n * 10 + 3) << n;
    }
    EXPECT_EQ(In(*driver).Pins[1]->GetValue(), 13 * 0.01L);
    driver->SimStop();
}

TEST_F(Ada8Test, DriversOfOneCardShareTheMultiplexerBitsOthersDoNot) {
    auto first = Started(0x300);
    auto second = Started(0x300);
    auto other = Started(0x310);
    // The control byte holds both the multiplexer bits and the output bits, so an output write has
    // to keep what the inputs left. The second driver at 0x300 therefore writes 0x40 + 0x38 =
    // 0x78, although another object set the 0x38; the card at 0x310 writes a plain 0x40.
    In(*first).MachEsJetzt();  // leaves multiplexer channel 7 (0x38)
    device.log.clear();
    Out(*second).MachEsJetzt();
    Out(*other).MachEsJetzt();
    EXPECT_EQ(WritesTo(0x303), (std::vector<uint16_t>{0x78, 0x78}));
    EXPECT_EQ(WritesTo(0x313), (std::vector<uint16_t>{0x40, 0x40}));
    first->SimStop();
    second->SimStop();
    other->SimStop();
}

TEST_F(Ada8Test, WithoutAnAddressNothingIsTouched) {
    auto driver = Started(0);
    driver->MachEsJetzt();
    driver->MachEsJetzt();
    // The log is not cleared after the start here, so the check covers SimStart as well as the two
    // steps.
    EXPECT_TRUE(device.log.empty());
    driver->SimStop();
}

// ===================================================================================== ADA16-2

class Ada162Test : public PortCardTest {
protected:
    std::unique_ptr<TADA162> Started(int resolution = 0) {
        auto driver = NewObject<TADA162>();
        // The resolution is an index into the list of the property page, where 0 is 16 bit and 4
        // is 12 bit.
        driver->InPort().SetResolution(resolution);
        driver->SimStart();
        return driver;
    }
};

TEST_F(Ada162Test, IdentityAndPins) {
    const char* const names[] = {"ELV ADA16-2 Karte", "ELV ADA16-2 card", "Carte ELV ADA16-2"};
    for (int language : {0, 1, 2}) {
        SetLanguageIndex(language);
        EXPECT_EQ(TADA162().Name, names[language]);
    }
    SetLanguageIndex(0);
    TADA162 driver;
    EXPECT_EQ(driver.BaseAddress, 0x300);
    EXPECT_EQ(driver.Praefix(), "ADA16-");
    EXPECT_EQ(driver.Beschriftung(), "ELV ADA 16-2");
    EXPECT_EQ(driver.OutPort().Pins[0]->RangeMin, -2.0L);
    EXPECT_EQ(driver.OutPort().Pins[0]->RawMax, 4095);
    EXPECT_EQ(driver.InPort().Pins[0]->RawMax, 0xFFFF);
    EXPECT_EQ(driver.InPort().Pins[3]->Label, "AD3");
}

TEST_F(Ada162Test, OneOutputChannelPerStep) {
    auto driver = Started();
    // Raw 4095 is split into 0x1F, channel 1 in the high half and the top four bits in the low
    // half, and 0xFF for the lower eight bits. The other channels stay at 0.0 V, which falls on
    // 2047.5 and goes out as 2048, or 0x800, giving 0x08 and 0x00 for channel 0.
    driver->OutPort().Pins[1]->SetValue(2.0L);
    device.log.clear();
    for (int step = 0; step < 4; ++step) driver->OutPort().MachEsJetzt();
    // Channel 3 at 0.0 V: raw 2048 (range -2 .. 2 over 0 .. 4095).
    EXPECT_EQ(Writes(), (std::vector<PortWrite>{{0x302, 0x08}, {0x301, 0x00}, {0x302, 0x1F}, {0x301, 0xFF},
                                                {0x302, 0x28}, {0x301, 0x00}, {0x302, 0x38}, {0x301, 0x00}}));
    driver->SimStop();
}

TEST_F(Ada162Test, ConversionReadyOverRangeAndSign) {
    // In the status byte, bit 0 means ready, bit 1 over range and bit 2 a positive sign. Over
    // range wins over the result bytes, which is why 0x0010 still reads 2.0. With 12 bit, 0x0800
    // is 2048 of 4095 steps, about -1.0002 when the sign bit is clear.
    const struct {
        int resolution;
        uint8_t status, high, low;
        long double value;
    } cases[] = {
        {4, 0x05, 0x0F, 0xFF, 2.0L},                          // "12 Bit", positive
        {0, 0x07, 0x00, 0x10, 2.0L},                          // over range: the range maximum
        {4, 0x01, 0x08, 0x00, -2048.0L * 2.0L / 4095.0L},     // sign bit clear: negative
        {0, 0x05, 0xFF, 0xFF, 0.0L},                          // FFFF reads 0
        {0, 0x04, 0x12, 0x34, 1.5L},                          // not ready: unchanged
    };
    for (const auto& c : cases) {
        auto driver = Started(c.resolution);
        TPin& pin = *driver->InPort().Pins[0];
        // A start value that differs from what the ready cases expect, so that an unchanged pin is
        // recognised in the last row.
        pin.Value = 1.5L;
        // The card's read side: status and result bytes, apart from what the driver writes.
        device.SetReadHook(0x302, [&c](uint16_t) { return c.status; });
        device.SetReadHook(0x301, [&c](uint16_t) { return c.high; });
        device.SetReadHook(0x300, [&c](uint16_t) { return c.low; });
        device.log.clear();
        driver->InPort().MachEsJetzt();  // starts channel 0 and waits 2 ms
        EXPECT_EQ(Writes(), (std::vector<PortWrite>{{0x300, static_cast<uint16_t>(c.resolution * 16)}}));
        driver->InPort().MachEsJetzt();
        EXPECT_NEAR(static_cast<double>(pin.Value), static_cast<double>(c.value), 1e-12) << int(c.status);
        // Ready: the next channel's conversion starts.
        const auto writes = WritesTo(0x300);
        // The start byte is the resolution times 16 plus the channel: 12 bit on channel 1 is 0x41.
        // Without the ready bit the driver stays on channel 0 and writes nothing further.
        EXPECT_EQ(writes.size(), c.status & 1 ? 2u : 1u);
        if (c.status & 1) { EXPECT_EQ(writes.back(), c.resolution * 16 + 1); }
        driver->SimStop();
    }
}

TEST_F(Ada162Test, ResolutionRowAndRecord) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<TADA162> bench;
    TADA162& driver = bench.driver();
    presenter.script = [&](TPropDialog& dialog) {
        auto* row = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Aufl\xF6sung"));
        EXPECT_NE(row, nullptr);
        if (row == nullptr) return 2;
        EXPECT_EQ(row->ComboEditor().Items(), TADA162AInPort::ResolutionList());
        EXPECT_EQ(row->ComboEditor().Text(), "16 Bit");
        // Each index takes one bit off the 16, so entry 7 leaves 9 bits and a raw maximum of 511.
        row->ComboEditor().UserSelect(7);
        static_cast<TEditProp*>(FindRow(dialog.Page(), "Basisadresse [hex]"))->EditEditor().SetText("310");
        return 1;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    EXPECT_EQ(driver.InPort().Resolution, 7);
    EXPECT_EQ(driver.InPort().Pins[5]->RawMax, 511);
    EXPECT_EQ(driver.InPort().BaseAddress, 0x310);
    EXPECT_EQ(driver.OutPort().BaseAddress, 0x310);

    const QByteArray record = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    TADA162 read;
    ReadRecord(record, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
    EXPECT_EQ(read.InPort().Resolution, 7);
    // Checks that reading applies the resolution to the pins too, not just to the field.
    EXPECT_EQ(read.InPort().Pins[0]->RawMax, 511);

    // A resolution outside the list is refused.
    TADA162 bad;
    // Set directly in the field, so that the value 8 gets into the record; the list ends at 7.
    bad.InPort().Resolution = 8;
    const QByteArray badRecord = WriteRecord([&](QIODevice* s, TWriter& w) { bad.writeToStream(s, w); });
    TADA162 target;
    EXPECT_THROW(ReadRecord(badRecord, [&](QIODevice* s, TReader& r) { target.readFromStream(s, r); }), EReadError);
}

}  // namespace
}  // namespace nemrix::hwtest
