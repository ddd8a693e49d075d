// The Kolter ISA cards against the port device, with small card models behind its hooks: the
// AD12LC's three-step conversion and 8255 control word, the Opto-3's inverted inputs, the ADGVT's
// serial read-out, the DAC-4's words and message, the no-card guard below 255, the pages, the
// records, and the one warning with the vendor page when there is no road to the ports.
#include <gtest/gtest.h>

#include "core/model/Props.h"
#include "hardware/modules/IO_Kolter_ISA.h"
#include "hardware/modules/PortCardFixture.h"
#include "platform/ShellOpen.h"

namespace nemrix::hwtest {
namespace {

using Access = platform::FakePortIoDevice::Access;

// The tests compare the exact order of port accesses. An Access holds a write flag, a word flag,
// the port and the value, and the three small builders fill in the flags, so an expected list
// reads like the log.
class KolterIsaTest : public PortCardTest {
protected:
    // The base address is set before SimStart, because the start itself already reaches for the
    // card. The caller owns the driver and ends the run with SimStop.
    template <class Driver>
    std::unique_ptr<Driver> Started(uint16_t base) {
        auto driver = NewObject<Driver>();
        SetBase(*driver, base);
        driver->SimStart();
        return driver;
    }
    // The accesses since the last call.
    std::vector<Access> Taken() {
        std::vector<Access> log = device.log;
        // The log is emptied with each call, so a test can call this once per action and see just
        // the accesses of that action. A call whose result is dropped serves to skip what came
        // before.
        device.log.clear();
        return log;
    }
    static Access Write(uint16_t port, uint16_t value) { return {true, false, port, value}; }
    static Access WriteWord(uint16_t port, uint16_t value) { return {true, true, port, value}; }
    static Access Read(uint16_t port, uint16_t value) { return {false, false, port, value}; }
};

TEST_F(KolterIsaTest, IdentityTextsPinsAndAddressesAtCreation) {
    const struct {
        int language;
        const char* opto;
        const char* ad12Description;
        const char* adgvtPort;
        const char* dacDescription;
    } languages[] = {
        {0, "Kolter Opto-3 Karte", "Analog 15", "ADGVT Analogeing\xE4nge", "Kanal 4"},
        {1, "Kolter Opto-3 card", "Analogue 15", "ADGVT analogue inputs", "Channel 4"},
        {2, "Carte Kolter Opto-3", "Analogique 15", "Entr\xE9" "es analogiques ADGVT", "Canal 4"},
    };
    for (const auto& l : languages) {
        SetLanguageIndex(l.language);
        // Each driver here is a temporary created after the language was set, so its texts come
        // from that language and not from an earlier row.
        EXPECT_EQ(TOpto3().Name, l.opto);
        EXPECT_EQ(TAD12LC().AnalogPort().Pins[15]->Description, l.ad12Description);
        EXPECT_EQ(TADGVT().Port().Name, l.adgvtPort);
        EXPECT_EQ(TDAC4().SubPorts[0]->Pins[3]->Description, l.dacDescription);
    }
    SetLanguageIndex(0);

    TAD12LC ad12;
    EXPECT_EQ(ad12.BiboName(), "Kolter\rAD12LC");
    EXPECT_EQ(ad12.BaseAddress, 0);
    EXPECT_EQ(ad12.DigitalPort().Name, "IO-Port");
    EXPECT_TRUE(ad12.DigitalPort().IsInputPort);
    EXPECT_EQ(Labels(ad12.DigitalPort()), (std::vector<std::string>{"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8"}));
    EXPECT_EQ(ad12.DigitalPort().Pins[7]->Description, "Port A - Bit 7");
    EXPECT_EQ(ad12.InputCount, 0);

    TOpto3 opto;
    // The connector pin is not the index plus a constant over both ports: index 9 of the outputs
    // is pin 16, index 15 of the inputs is pin 10.
    EXPECT_EQ(Descriptions(*opto.SubPorts[0])[9], "Pin 16");
    EXPECT_EQ(Descriptions(*opto.SubPorts[1])[15], "Pin 10");
    EXPECT_EQ(Labels(*opto.SubPorts[1])[15], "OI15");
    EXPECT_EQ(opto.InputCount, 16);

    TADGVT adgvt;
    EXPECT_EQ(adgvt.BaseAddress, 0x300);
    EXPECT_EQ(adgvt.Port().Pins[15]->Label, "K16");
    EXPECT_EQ(adgvt.Port().Pins[0]->RangeMax, 10.0L);
    EXPECT_EQ(adgvt.Port().Pins[0]->RawMax, 65535);

    TDAC4 dac;
    EXPECT_EQ(dac.BaseAddress, 0x300);
    EXPECT_EQ(dac.Beschriftung(), "DAC-4");
    EXPECT_EQ(dac.InputCount, 4);
}

TEST_F(KolterIsaTest, AD12ConvertsOneActionPerStep) {
    // A new card reads 0..5 V over the counts 0..4095 before any dialog.
    auto driver = NewObject<TAD12LC>();
    EXPECT_EQ(driver->AnalogPort().Pins[0]->RangeMin, 0.0L);
    EXPECT_EQ(driver->AnalogPort().Pins[0]->RangeMax, 5.0L);
    EXPECT_EQ(driver->AnalogPort().Pins[0]->RawMax, 4095);

    // The card model: ready after the start, FF F0 in the result registers.
    bool converting = false;
    // Reading 0x304 is what starts a conversion, so the read has a side effect here and the value
    // it returns does not matter.
    device.SetReadHook(0x304, [&](uint16_t) -> uint8_t {
        converting = true;
        return 0;
    });
    // Bit 7 of the status is set while no conversion has been started and clear once a result can
    // be fetched.
    device.SetReadHook(0x302, [&](uint16_t) -> uint8_t { return converting ? 0x00 : 0x80; });
    // The result has twelve bits: the upper eight at 0x306 and the lower four in the high half of
    // 0x307. FF and F0 give 0xFFF = 4095, full scale, which is 5 V unipolar and 2.5 V bipolar.
    device.SetRegister(0x306, 0xFF);
    device.SetRegister(0x307, 0xF0);
    for (bool unipolar : {true, false}) {
        converting = false;
        // The driver moves to the next channel before it selects, so starting from 0 makes each
        // pass select and read channel 1.
        driver->AnalogPort().Channel = 0;
        driver->AnalogPort().SetPolarity(unipolar);
        SetBase(*driver, 0x300);
        driver->SimStart();
        // Throws away the accesses of the run start, so that the first list compared belongs to
        // the first action alone.
        Taken();
        driver->AnalogPort().MachEsJetzt();
        // Each call reads the status first and then takes one action. Three calls are needed for
        // one value: select the channel, start the conversion, fetch the two bytes.
        EXPECT_EQ(Taken(), (std::vector<Access>{Read(0x302, 0x80), Write(0x301, 1)}));
        converting = false;
        driver->AnalogPort().MachEsJetzt();
        EXPECT_EQ(Taken(), (std::vector<Access>{Read(0x302, 0x80), Read(0x304, 0)}));
        driver->AnalogPort().MachEsJetzt();
        EXPECT_EQ(Taken(), (std::vector<Access>{Read(0x302, 0x00), Read(0x306, 0xFF), Read(0x307, 0xF0)}));
        // The same count of 4095 lands at the top of the pin's range in both passes; only the
        // range differs.
        EXPECT_EQ(driver->AnalogPort().Pins[1]->Value, unipolar ? 5.0L : 2.5L);
        driver->SimStop();
    }

    // A card that never reports ready: the pins stay.
    converting = false;
    device.SetReadHook(0x302, [](uint16_t) -> uint8_t { return 0x80; });
    driver->AnalogPort().Channel = 0;
    driver->SimStart();
    // A mark that a finished conversion would replace. Five calls are more than the three that a
    // conversion takes when the card answers.
    driver->AnalogPort().Pins[1]->SetValue(1.0L);
    for (int step = 0; step < 5; ++step) driver->AnalogPort().MachEsJetzt();
    EXPECT_EQ(driver->AnalogPort().Pins[1]->Value, 1.0L);
    driver->SimStop();

    // A second run goes on with the channel after the last one selected; the reset forgets the
    // conversion but not the channel.
    device.log.clear();
    driver->SimStart();
    EXPECT_FALSE(driver->AnalogPort().Selected);
    driver->AnalogPort().MachEsJetzt();
    // The run before had selected channel 1 and was stopped while it waited for the result, so
    // this one begins with channel 2.
    EXPECT_EQ(WritesTo(0x301), (std::vector<uint16_t>{2}));
    driver->SimStop();
}

TEST_F(KolterIsaTest, AD12ControlWordAndDigitalPortFollowThePage) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<TAD12LC> bench;
    TAD12LC& driver = bench.driver();
    // The two control words differ in bit 4 alone, 0x10, which makes port A of an 8255 an input.
    // Direction 1 is output and gives 0x88, direction 0 is input and gives 0x98. Polarity 1 is
    // bipolar and puts the low end at -2.5 V.
    const struct {
        int polarity;
        int direction;
        uint8_t control;
        long double low;
    } cases[] = {{0, 1, 0x88, 0.0L}, {1, 0, 0x98, -2.5L}};
    for (const auto& c : cases) {
        // The script runs inside EditProperties and plays the user: it fills the rows, and its
        // return value of 1 confirms the dialog.
        presenter.script = [&](TPropDialog& dialog) {
            static_cast<TEditProp*>(FindRow(dialog.Page(), "Basisadresse [hex]"))->EditEditor().SetText("300");
            static_cast<TComboProp*>(FindRow(dialog.Page(), "Analog"))->ComboEditor().UserSelect(c.polarity);
            static_cast<TComboProp*>(FindRow(dialog.Page(), "Digital"))->ComboEditor().UserSelect(c.direction);
            return 1;
        };
        EXPECT_EQ(bench.hardware->EditProperties(), 1);
        EXPECT_EQ(driver.ControlWord, c.control);
        EXPECT_EQ(driver.DigitalPort().IsInputPort, c.direction == 0);
        EXPECT_EQ(driver.DigitalPort().Name, "IO-Port");
        EXPECT_EQ(driver.AnalogPort().Pins[3]->RangeMin, c.low);
        device.log.clear();
        driver.SimStart();
        // The control word has to be the very first access of the run, since it sets the direction
        // of the ports used afterwards.
        EXPECT_EQ(device.log.at(0), Write(0x303, c.control));
        driver.SimStop();
    }

    // As input the port takes the byte at base; as output it writes its low byte there.
    driver.DigitalPort().SetAsInput();
    // 0x81 has bits 0 and 7 set, so the first and the last pin go high.
    device.SetRegister(0x300, 0x81);
    driver.SimStart();
    driver.DigitalPort().MachEsJetzt();
    EXPECT_TRUE(driver.DigitalPort().Pins[0]->IsHigh());
    EXPECT_FALSE(driver.DigitalPort().Pins[1]->IsHigh());
    EXPECT_TRUE(driver.DigitalPort().Pins[7]->IsHigh());
    // The direction changes during the run without a new start. The pins keep what they read
    // before, so raising pin 2 adds 4 to 0x81 and the port writes 0x85.
    driver.DigitalPort().SetAsOutput();
    driver.DigitalPort().Pins[2]->SetValue(5.0L);
    device.log.clear();
    driver.DigitalPort().MachEsJetzt();
    EXPECT_EQ(WritesTo(0x300), (std::vector<uint16_t>{0x85}));
    driver.SimStop();
}

TEST_F(KolterIsaTest, NoRegisterIsTouchedBelowTheFirstCardAddress) {
    // The guard sits between 0xFE and 0xFF: 255 is the lowest base at which registers are
    // accessed.
    const struct {
        uint16_t base;
        bool touched;
    } cases[] = {{0x00FF, true}, {0x00FE, false}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        std::vector<std::unique_ptr<TKolterPortInterface>> cards;
        cards.push_back(Started<TAD12LC>(c.base));
        cards.push_back(Started<TOpto3>(c.base));
        cards.push_back(Started<TADGVT>(c.base));
        cards.push_back(Started<TDAC4>(c.base));
        for (auto& card : cards) {
            // Clearing the pins is tried as well as the normal step, because either could reach
            // the registers.
            card->MachEsJetzt();
            card->ClearPins();
        }
        // One log serves all four cards. An empty log therefore proves that none of them made an
        // access, while a filled one proves it for at least one card.
        EXPECT_EQ(!device.log.empty(), c.touched);
        // The cards stop before the log is emptied, so accesses made while stopping do not count
        // for the next row.
        for (auto& card : cards) card->SimStop();
        device.log.clear();
    }
    // The ADGVT below a card address asks for no ports and counts the request as done.
    TADGVT adgvt;
    SetBase(adgvt, 0x50);
    EXPECT_EQ(adgvt.RequestPortAccess(), 0u);
    EXPECT_FALSE(device.Granted(0x50));
}

TEST_F(KolterIsaTest, Opto3WritesOneWordAndReadsInvertedBytes) {
    Bench<TOpto3> bench;
    SetBase(bench.driver(), 0x300);
    bench.Set("OA0", 5.0L);
    bench.Set("OA15", 5.0L);
    // The inputs are inverted: 0x01 reads as 0xFE, so OI0 is low and OI1 to OI7 are high, and 0xFF
    // makes the whole second byte low.
    device.SetRegister(0x300, 0x01);
    device.SetRegister(0x301, 0xFF);
    bench.h.Start();
    for (uint16_t port = 0x300; port <= 0x306; ++port) EXPECT_TRUE(device.Granted(port)) << port;
    device.log.clear();
    bench.h.Step();
    const std::vector<PortWrite> writes = Writes();
    ASSERT_GE(writes.size(), 2u);
    // The 0 to 0x304 comes before the output word. OA0 and OA15 are bits 0 and 15 of that word,
    // hence 0x8001.
    EXPECT_EQ(writes[0], (PortWrite{0x304, 0}));
    EXPECT_EQ(writes[1], (PortWrite{0x302, 0x8001}));
    bench.h.Step();
    EXPECT_EQ(bench.Read("OI0"), 0.0L);
    for (const char* high : {"OI1", "OI7"}) EXPECT_EQ(bench.Read(high), 5.0L) << high;
    EXPECT_EQ(bench.Read("OI8"), 0.0L);
    bench.h.Stop();
}

// The ADGVT card: after the latch pulse the count shifts out one bit per clock pulse (3 written
// to base + 1), most significant bit first; a 1 bit reads FF at base. Otherwise base reads ready.
struct TAdgvtModel {
    uint16_t count = 0;
    uint8_t zero = 0x00;  // what a 0 bit reads
    // Never set back, so one model object serves one read-out. The test makes a new one for each
    // row.
    int pulses = 0;
    uint8_t clock = 0;
    // The hooks keep a pointer to this model, so they must be cleared before it goes out of scope.
    void Attach(platform::FakePortIoDevice& device, uint16_t base) {
        device.SetWriteHook(static_cast<uint16_t>(base + 1), [this](uint16_t, uint8_t value) {
            // Only the change to 3 counts as a pulse. The driver repeats each write six times, and
            // counting every write would shift six bits for one clock.
            if (value == 3 && clock != 3) ++pulses;
            clock = value;
        });
        device.SetReadHook(base, [this](uint16_t) -> uint8_t {
            // Pulse 1 brings no bit yet. Pulses 2 to 17 bring bits 15 down to 0: at pulse 2 the
            // shift is 17 - 2 = 15, at pulse 17 it is 0.
            if (pulses < 2 || pulses > 17) return 0x00;
            return (count >> (17 - pulses)) & 1 ? 0xFF : zero;
        });
    }
};

TEST_F(KolterIsaTest, AdgvtRepeatsEveryWriteAndReadsTheCountSerially) {
    // Range 2 runs from -10 to 10 V: 42435 / 65535 * 20 - 10 = 2.9503. Range 1 runs from -5 to 5
    // V, where 0x8001 lies one and a half counts above the middle, about 0.000229 V.
    const struct {
        uint16_t count;
        uint8_t zero;
        int range;
        int32_t raw;
        long double volts;
    } cases[] = {
        {0xA5C3, 0x00, 2, 42435, 2.9503L},
        {0xFFFF, 0xFE, 2, 65535, 10.0L},
        {0x8001, 0xFE, 1, 0x8001, 0.000229L},  // FE reads as a 0 bit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        auto driver = NewObject<TADGVT>();
        driver->Port().SetRange(c.range);
        TAdgvtModel card;
        card.count = c.count;
        card.zero = c.zero;
        card.Attach(device, 0x300);
        driver->SimStart();
        device.log.clear();
        driver->MachEsJetzt();  // channel 1 selected
        // Every write to the card goes out six times, so one selection of channel 1 appears as six
        // equal writes.
        EXPECT_EQ(WritesTo(0x300), std::vector<uint16_t>(6, 1));
        device.log.clear();
        driver->MachEsJetzt();  // the start pulse
        std::vector<uint16_t> pulse;
        // The start pulse is the sequence 0, 2, 0, again with each value written six times, which
        // makes 18 writes.
        for (uint16_t v : {0, 2, 0}) pulse.insert(pulse.end(), 6, v);
        EXPECT_EQ(WritesTo(0x301), pulse);
        device.log.clear();
        driver->MachEsJetzt();  // the read-out
        // Three writes come on top of two for each of the 16 bits, so 35 values written six times
        // each give 210.
        EXPECT_EQ(WritesTo(0x301).size(), static_cast<std::size_t>(6 * (3 + 2 * 16)));
        EXPECT_EQ(driver->Port().Pins[1]->GetRawValue(), c.raw);
        EXPECT_NEAR(static_cast<double>(driver->Port().Pins[1]->Value), static_cast<double>(c.volts), 1e-4);
        driver->SimStop();
        // The hooks still point at this pass's card model, which ends with the loop body.
        device.ClearHooks();
    }
}

TEST_F(KolterIsaTest, Dac4WritesFourWordsThenTransfers) {
    Bench<TDAC4> bench;
    // The count is (volts + 10) / 20 * 4095. For 0 V that is 2047.5, rounded to 2048, and 12 V is
    // held at the top of the range, 4095.
    const struct {
        const char* label;
        long double volts;
        uint16_t raw;
    } outputs[] = {{"K1", 10.0L, 4095}, {"K2", -10.0L, 0}, {"K3", 0.0L, 2048}, {"K4", 12.0L, 4095}};
    // No base is set here, because the card starts out at 0x300.
    bench.h.Start();
    device.log.clear();
    bench.h.Step();  // the first step writes the cleared pins: 0 V everywhere
    EXPECT_EQ(WritesTo(0x300), (std::vector<uint16_t>{2048}));
    for (const auto& o : outputs) bench.Set(o.label, o.volts);
    bench.h.Step();
    device.log.clear();
    bench.h.Step();
    // A step makes exactly five accesses: the four words at 0x300, 0x302, 0x304 and 0x306, then
    // one read at the base. The read follows the words because it is what transfers them.
    ASSERT_EQ(device.log.size(), 5u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(device.log[static_cast<std::size_t>(i)], WriteWord(static_cast<uint16_t>(0x300 + 2 * i), outputs[i].raw))
            << outputs[i].label;
    }
    EXPECT_FALSE(device.log[4].write);
    EXPECT_EQ(device.log[4].port, 0x300);
    bench.h.Stop();

    // The property action is a message in the user's language, confirmed.
    std::vector<std::string> messages;
    // The hook writes into a local list, so it is taken out again before the test ends.
    SetDriverMessageHook([&](const std::string& caption, const std::string& text) {
        messages.push_back(caption + "|" + text);
    });
    const char* const firstLines[] = {"4 Analogausg\xE4nge\r", "4 Anlogue outputs\r", "4 sorties analogiques\r"};
    for (int language : {0, 1, 2}) {
        SetLanguageIndex(language);
        messages.clear();
        EXPECT_EQ(bench.hardware->EditProperties(), 1);
        ASSERT_EQ(messages.size(), 1u);
        // Searching from the back with position 0 can match only at the very start, so this asks
        // whether the message begins with the expected text.
        EXPECT_EQ(messages[0].rfind(std::string("Kolter DAC-4|") + firstLines[language], 0), 0u) << messages[0];
    }
    // The list is emptied at the start of each pass, so what is left is the message of the last
    // language, French.
    EXPECT_NE(messages[0].find("Adresse port:   $300 (fixed)"), std::string::npos);
    SetLanguageIndex(0);
    SetDriverMessageHook(nullptr);
}

TEST_F(KolterIsaTest, TwoCardsWithoutARoadWarnOnceAndOpenTheVendorPageOnce) {
    platform::FakeShellOpener opener;
    // Puts the recording opener in place of the system's one for the length of the test, so no
    // browser opens.
    platform::ScopedShellOpener openerScope(opener);
    // Set before the drivers start, since the road to the ports is tried when a run starts.
    device.openResult = platform::kPortDeviceNotOpen;
    auto opto = Started<TOpto3>(0x300);
    auto dac = Started<TDAC4>(0x300);
    opto->SubPorts[0]->Pins[0]->SetValue(5.0L);
    opto->MachEsJetzt();
    dac->MachEsJetzt();
    // The warning carries the name of the card that started first; the second card adds neither a
    // warning nor a page.
    EXPECT_EQ(warnings, (std::vector<std::string>{"Kolter Opto-3 Karte|Port access failed!"}));
    EXPECT_EQ(opener.opened.size(), 1u);
    // Reads answer 3 (bits 0 and 1 set: OI0, OI1 low through the inverted inputs), nothing is
    // written.
    EXPECT_EQ(opto->SubPorts[1]->Pins[0]->Value, 0.0L);
    // Bit 2 of the answer 3 is clear, so the inversion makes OI2 high.
    EXPECT_EQ(opto->SubPorts[1]->Pins[2]->Value, 5.0L);
    // OA0 is high, so a write that got through would have left a 1 in this register.
    EXPECT_EQ(device.Register(0x302), 0);
    EXPECT_EQ(device.Register(0x304), 0);
    opto->SimStop();
    dac->SimStop();
}

TEST_F(KolterIsaTest, RecordsKeepControlWordPolarityAndRange) {
    TAD12LC ad12;
    ad12.ControlWord = 0x88;
    ad12.DigitalPort().SetAsOutput();
    ad12.AnalogPort().SetPolarity(false);
    ad12.BuildPinTable();
    const QByteArray record = WriteRecord([&](QIODevice* s, TWriter& w) { ad12.writeToStream(s, w); });
    TAD12LC read;
    ReadRecord(record, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
    EXPECT_EQ(read.ControlWord, 0x88);
    EXPECT_FALSE(read.DigitalPort().IsInputPort);
    EXPECT_FALSE(read.AnalogPort().Unipolar);
    EXPECT_EQ(read.AnalogPort().Pins[0]->RangeMin, -2.5L);
    // Writing the loaded card again must give the same bytes, which also covers stored fields that
    // no line here checks by name.
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { read.writeToStream(s, w); }), record);

    TADGVT adgvt;
    adgvt.Port().SetRange(0);
    adgvt.BuildPinTable();
    const QByteArray adgvtRecord = WriteRecord([&](QIODevice* s, TWriter& w) { adgvt.writeToStream(s, w); });
    TADGVT adgvtRead;
    ReadRecord(adgvtRecord, [&](QIODevice* s, TReader& r) { adgvtRead.readFromStream(s, r); });
    EXPECT_EQ(adgvtRead.Port().Range, 0);
    // An exact comparison works because both sides are the same long double quotient, with no
    // rounding on the way through the record.
    EXPECT_EQ(adgvtRead.Port().Pins[0]->RangeMax, 10.0L / 3.0L);
    const QByteArray again = WriteRecord([&](QIODevice* s, TWriter& w) { adgvtRead.writeToStream(s, w); });
    EXPECT_EQ(again, adgvtRecord);

    // A range outside the list is refused.
    adgvt.Port().Range = 7;
    // The range of 7 was put straight into the field and not through SetRange, so it reaches the
    // record and the refusal has to come from the reader.
    const QByteArray bad = WriteRecord([&](QIODevice* s, TWriter& w) { adgvt.writeToStream(s, w); });
    TADGVT refused;
    EXPECT_THROW(ReadRecord(bad, [&](QIODevice* s, TReader& r) { refused.readFromStream(s, r); }), EReadError);
}

}  // namespace
}  // namespace nemrix::hwtest
