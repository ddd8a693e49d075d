// The 8255 card and the PIO-32 card against the port device: the control word and the directions
// from the property page, the port C set/reset commands, the byte ports, the PIO-32's words and
// bytes, the info lines, the control word only at a card address, and the record.
#include <gtest/gtest.h>

#include "core/model/Props.h"
#include "hardware/modules/Io_8255.h"
#include "hardware/modules/Io_pio32.h"
#include "hardware/modules/PortCardFixture.h"

namespace nemrix::hwtest {
namespace {

// A chip at base 0x300 has port A at 0x300, B at 0x301, C at 0x302 and the control register at
// 0x303. The device's log keeps the accesses in order, so a test clears it after the start to see
// one step alone.
class Chip8255Test : public PortCardTest {
protected:
    // A started chip at 0x300 with the control word the page gives for the directions
    // (A, B, CL, CH; 1 output).
    std::unique_ptr<T8255Interface> Started(std::array<int, 4> directions, uint16_t base = 0x300) {
        // Address and directions are set first because ApplyConfig takes them over and makes the
        // control word, which SimStart then writes to the card. Stopping the run is left to the
        // caller.
        auto driver = NewObject<T8255Interface>();
        driver->BaseAddressText = WordToHex4(base);
        driver->Directions = directions;
        driver->ApplyConfig();
        driver->SimStart();
        return driver;
    }
    // Fills the pins from number 0 on. Pins beyond the list keep their value, and the list must
    // not be longer than the port.
    static void SetPins(TIOPort& port, std::initializer_list<long double> values) {
        int i = 0;
        for (long double v : values) port.Pins[static_cast<std::size_t>(i++)]->SetValue(v);
    }
};

TEST_F(Chip8255Test, IdentityPortsAndNames) {
    // The names are Latin-1, where \xE9 is an accented e. The literal is split after it because a
    // following e would be read as one more hex digit.
    const struct {
        int language;
        const char* bibo;
        const char* aOut;
        const char* bIn;
        const char* clOut;
        const char* chIn;
    } languages[] = {
        {0, "8255-Port", "8255 Port A als Ausgang", "8255 Port B als Eingang", "8255 Port C als Ausgang (Bit 0..3)",
         "8255 Port C als Eingang (Bit 4..7)"},
        {1, "8255 port", "8255 Port A as output", "8255 Port B as input", "8255 Port C as output (Bit 0..3)",
         "8255 Port C as input (Bit 4..7)"},
        {2, "Port 8255", "8255 Port A comme sortie", "8255 Port B comme entr\xE9" "e",
         "8255 Port C comme sortie (Bit 0..3)", "8255 Port C comme entr\xE9" "e (Bit 4..7)"},
    };
    for (const auto& l : languages) {
        SetLanguageIndex(l.language);
        T8255Interface driver;
        EXPECT_EQ(driver.BiboName(), l.bibo);
        EXPECT_EQ(driver.Port(0).Name, l.aOut);
        EXPECT_EQ(driver.Port(1).Name, l.bIn);
        EXPECT_EQ(driver.Port(2).Name, l.clOut);
        EXPECT_EQ(driver.Port(3).Name, l.chIn);
    }
    SetLanguageIndex(0);
    T8255Interface driver;
    EXPECT_EQ(driver.Name, "8255-Chip");
    EXPECT_EQ(driver.Praefix(), "8255-");
    EXPECT_EQ(driver.Beschriftung(), "8255");
    EXPECT_EQ(driver.HelpContext, 18760);
    EXPECT_TRUE(driver.IsLegacy);
    // Pins of output ports are inputs of the component, since the circuit drives them: port A with
    // 8 and the low half of C with 4 make 12. The word 0x8A says the same: 0x80 marks a mode word,
    // 0x08 makes CH an input and 0x02 makes B one.
    EXPECT_EQ(driver.InputCount, 12);
    EXPECT_EQ(driver.BaseAddress, 0);
    EXPECT_EQ(driver.ControlWord, 0x8A);
    EXPECT_EQ(Labels(driver.Port(2)), (std::vector<std::string>{"C0", "C1", "C2", "C3"}));
    EXPECT_EQ(Labels(driver.Port(3)), (std::vector<std::string>{"C4", "C5", "C6", "C7"}));
    EXPECT_EQ(driver.Port(0).Pins[7]->Description, "Port A - Bit 7");
    EXPECT_EQ(driver.Port(3).Pins[0]->Description, "Port C - Bit 4");
    EXPECT_EQ(driver.Port(1).Pins[0]->Label, "B0");
}

TEST_F(Chip8255Test, PagesDirectionsMakeTheControlWord) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<T8255Interface> bench;
    T8255Interface& driver = bench.driver();
    const char* const rows[] = {"Port A", "Port B", "Port CL", "Port CH"};

    // The default page: Ausgang, Eingang, Ausgang, Eingang under "Richtung".
    presenter.script = [&](TPropDialog& dialog) {
        EXPECT_NE(FindRow(dialog.Page(), "Basisadresse [hex]"), nullptr);
        EXPECT_NE(FindRow(dialog.Page(), "Richtung"), nullptr);
        std::vector<std::string> shown;
        for (const char* row : rows) {
            auto* combo = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), row));
            EXPECT_NE(combo, nullptr) << row;
            if (combo != nullptr) shown.push_back(combo->ComboEditor().Text());
        }
        EXPECT_EQ(shown, (std::vector<std::string>{"Ausgang", "Eingang", "Ausgang", "Eingang"}));
        return 2;
    };
    bench.hardware->EditProperties();

    // Input bits add up on 0x80: 0x10 for A, 0x08 for CH, 0x02 for B and 0x01 for CL, together
    // 0x9B. The all-output case must come last, because the Cancel part below starts from it.
    const struct { int choice; uint8_t control; int componentInputs; } cases[] = {
        {0, 0x9B, 0},   // all Eingang
        {1, 0x80, 24},  // all Ausgang
    };
    for (const auto& c : cases) {
        presenter.script = [&](TPropDialog& dialog) {
            for (int p = 0; p < 4; ++p) {
                auto& combo = static_cast<TComboProp*>(FindRow(dialog.Page(), rows[p]))->ComboEditor();
                combo.UserSelect(c.choice);
                // The port switches at once, and the pin dialog lists it with its new name.
                EXPECT_EQ(driver.Port(p).IsInputPort, c.choice == 0) << rows[p];
                EXPECT_EQ(PinEdit().Portliste(), driver.PortPointers());
            }
            return 1;
        };
        EXPECT_EQ(bench.hardware->EditProperties(), 1);
        EXPECT_EQ(driver.ControlWord, c.control);
        EXPECT_EQ(static_cast<int>(bench.hardware->Inputs.size()), c.componentInputs);
        EXPECT_EQ(static_cast<int>(bench.hardware->Outputs.size()), 24 - c.componentInputs);
    }

    // A changed row and Cancel: the stored directions come back.
    presenter.script = [&](TPropDialog& dialog) {
        // The row has already turned port B round when Cancel comes, so the port and its name must
        // be turned back as well.
        static_cast<TComboProp*>(FindRow(dialog.Page(), "Port B"))->ComboEditor().UserSelect(0);
        EXPECT_TRUE(driver.Port(1).IsInputPort);
        return 2;
    };
    bench.hardware->EditProperties();
    EXPECT_EQ(driver.ControlWord, 0x80);
    EXPECT_FALSE(driver.Port(1).IsInputPort);
    EXPECT_EQ(driver.Port(1).Name, "8255 Port B als Ausgang");
}

// With either flag alone the direction rows are not made, and OK must leave the control word as it
// was. 0x83 differs from the default 0x8A, so a fall back to the default would show. The two
// halves of port C are turned by hand to match it.
TEST_F(Chip8255Test, DialogDuringARunKeepsControlWordAndDirections) {
    for (bool runtime : {false, true}) {
        auto driver = NewObject<T8255Interface>();
        driver->ControlWord = 0x83;  // A, CH outputs; B, CL inputs
        driver->Port(2).SetAsInput();
        driver->Port(3).SetAsOutput();
        driver->BuildPinTable();
        driver->EditedWhileRunning = !runtime;
        driver->EditedInRuntimeMode = runtime;
        driver->CreateConfigDialog();
        driver->getKonfigData();
        EXPECT_EQ(FindRow(driver->ConfigPage(), "Richtung"), nullptr);
        EXPECT_EQ(FindRow(driver->ConfigPage(), "Port A"), nullptr);
        driver->ApplyConfig();
        driver->FreeConfigDialog();
        EXPECT_EQ(driver->ControlWord, 0x83);
        EXPECT_EQ(driver->Directions, (std::array<int, 4>{1, 0, 0, 1}));
        EXPECT_FALSE(driver->Port(0).IsInputPort);
        EXPECT_TRUE(driver->Port(2).IsInputPort);
    }
}

// A command below 0x80 sets or clears a single bit of port C: bits 1 to 3 hold the bit number and
// bit 0 its new level. C7 high is 7 x 2 + 1 = 0x0F, C1 low is 1 x 2 = 0x02. One half of the port
// can thus be written without the other.
TEST_F(Chip8255Test, PortCWrittenBitByBitThroughTheControlRegister) {
    const struct {
        std::array<int, 4> directions;
        int port;
        std::initializer_list<long double> pins;
        std::vector<uint16_t> commands;
    } cases[] = {
        {{1, 0, 1, 0}, 2, {5.0L, 0.0L, 0.0L, 0.0L}, {0x01, 0x02, 0x04, 0x06}},
        {{1, 1, 1, 1}, 3, {0.0L, 0.0L, 0.0L, 5.0L}, {0x08, 0x0A, 0x0C, 0x0F}},
        {{0, 0, 1, 1}, 2, {2.5L, 2.51L, 5.0L, 0.0L}, {0x00, 0x03, 0x05, 0x06}},  // 2.5 is low
    };
    for (const auto& c : cases) {
        auto driver = Started(c.directions);
        SetPins(driver->Port(c.port), c.pins);
        // Drops the control word of the start, which is 0x80 or more and would otherwise pass the
        // filter for the upper half below.
        device.log.clear();
        driver->MachEsJetzt();
        std::vector<uint16_t> commands;
        for (uint16_t value : WritesTo(0x303)) {
            // With both halves as outputs, the commands of both go to 0x303. Those for bits 0 to 3
            // end at 0x07, those for bits 4 to 7 begin at 0x08.
            if (c.port == 2 ? value < 0x08 : value >= 0x08) commands.push_back(value);
        }
        EXPECT_EQ(commands, c.commands) << c.port;
        driver->SimStop();
    }
}

// The pins of a port as '1' (high) and '0'.
std::string HighBits(const TIOPort& port) {
    // Pin 0 comes first, so the string runs opposite to a written binary number: 5 on four pins
    // gives 1010.
    std::string bits;
    for (const auto& pin : port.Pins) bits += pin->IsHigh() ? '1' : '0';
    return bits;
}

TEST_F(Chip8255Test, ByteAndHalfPortReads) {
    auto driver = Started({0, 0, 0, 0});
    device.SetRegister(0x300, 0x81);
    device.SetRegister(0x301, 0x7E);
    device.SetRegister(0x302, 0x5A);  // CL: 1010 -> C1, C3; CH: 0101 -> C4, C6
    driver->MachEsJetzt();
    EXPECT_EQ(HighBits(driver->Port(0)), "10000001");
    EXPECT_EQ(HighBits(driver->Port(1)), "01111110");
    EXPECT_EQ(HighBits(driver->Port(2)), "0101");
    EXPECT_EQ(HighBits(driver->Port(3)), "1010");
    driver->SimStop();

    // Port C low with 05 at base + 2: C0 and C2 high.
    auto low = Started({1, 0, 0, 0});
    device.SetRegister(0x302, 0x05);
    low->MachEsJetzt();
    EXPECT_EQ(HighBits(low->Port(2)), "1010");
    low->SimStop();
}

TEST_F(Chip8255Test, PortAOutputAndTheControlWordOnlyAtACardAddress) {
    auto driver = Started({1, 1, 0, 0});
    EXPECT_EQ(Writes().front(), (PortWrite{0x303, 0x89}));  // written at run start
    // Pins A0 and A7 make 0x01 + 0x80 = 0x81. Port B is written as well, although its pins are all
    // low.
    SetPins(driver->Port(0), {5.0L, 0, 0, 0, 0, 0, 0, 5.0L});
    device.log.clear();
    driver->MachEsJetzt();
    EXPECT_EQ(WritesTo(0x300), (std::vector<uint16_t>{0x81}));
    EXPECT_EQ(WritesTo(0x301), (std::vector<uint16_t>{0x00}));
    // Clearing the pins writes the word again.
    device.log.clear();
    driver->ClearPins();
    EXPECT_EQ(Writes().front(), (PortWrite{0x303, 0x89}));
    driver->SimStop();

    // Neither base counts as a card address, and the driver may then not touch a port at all. The
    // log is cleared before the start, so it covers the start, a step and ClearPins.
    for (uint16_t base : {uint16_t{0}, uint16_t{254}}) {
        device.log.clear();
        auto idle = Started({1, 1, 1, 1}, base);
        idle->MachEsJetzt();
        idle->ClearPins();
        EXPECT_TRUE(device.log.empty()) << base;
        idle->SimStop();
    }
}

// The record is read into a driver with the default 0x8A, where A and CL are outputs. Reading must
// turn those two round, give port A its input name and count the component's inputs again, which
// are then 0.
TEST_F(Chip8255Test, RecordKeepsTheControlWordAndItsDirections) {
    T8255Interface stored;
    stored.ControlWord = 0x9B;
    for (int p = 0; p < 4; ++p) stored.Port(p).SetAsInput();
    stored.BuildPinTable();
    const QByteArray record = WriteRecord([&](QIODevice* s, TWriter& w) { stored.writeToStream(s, w); });
    T8255Interface read;
    ReadRecord(record, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
    EXPECT_EQ(read.ControlWord, 0x9B);
    for (int p = 0; p < 4; ++p) EXPECT_TRUE(read.Port(p).IsInputPort) << p;
    EXPECT_EQ(read.InputCount, 0);
    EXPECT_EQ(read.Port(0).Name, "8255 Port A als Eingang");
}

// ===================================================================================== PIO-32

class Pio32Test : public PortCardTest {};

TEST_F(Pio32Test, PinsOfTheThreeConnectors) {
    TPIO32 driver;
    const auto out = Labels(*driver.SubPorts[0]);
    const auto in = Labels(*driver.SubPorts[1]);
    ASSERT_EQ(out.size(), 32u);
    ASSERT_EQ(in.size(), 32u);
    // The cases take the first and last pin of each connector: 0 to 15 on connector 1, 16 to 23 on
    // 2 and 24 to 31 on 3. The numbers count on within a connector: pin 23 is 7 past 16, so 2 + 7
    // gives 2A9 and 15 + 7 gives 2E22.
    const struct { int pin; const char* outLabel; const char* inLabel; const char* outName; } cases[] = {
        {0, "1A1", "1E20", "Bu 1 - Pin 1"},   {15, "1A16", "1E35", "Bu 1 - Pin 16"},
        {16, "2A2", "2E15", "Bu 2 - Pin 2"},  {23, "2A9", "2E22", "Bu 2 - Pin 9"},
        {24, "3A2", "3E15", "Bu 3 - Pin 2"},  {31, "3A9", "3E22", "Bu 3 - Pin 9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(out[static_cast<std::size_t>(c.pin)], c.outLabel);
        EXPECT_EQ(in[static_cast<std::size_t>(c.pin)], c.inLabel);
        EXPECT_EQ(driver.SubPorts[0]->Pins[static_cast<std::size_t>(c.pin)]->Description, c.outName);
    }
    EXPECT_EQ(driver.SubPorts[1]->Pins[0]->Description, "Bu 1 - Pin 20");
    EXPECT_EQ(driver.InputCount, 32);
    EXPECT_EQ(driver.Praefix(), "PIO-");
    EXPECT_EQ(driver.Beschriftung(), "ELV-PIO-32");
    const char* const names[] = {"ELV-PIO32-Karte", "ELV-PIO32 extension card", "Carte d\xB4" "extension ELV-PIO32"};
    for (int language : {0, 1, 2}) {
        SetLanguageIndex(language);
        EXPECT_EQ(TPIO32().Name, names[language]);
    }
    SetLanguageIndex(0);
}

TEST_F(Pio32Test, OutputWordsAndInputBytes) {
    Bench<TPIO32> bench;
    SetBase(bench.driver(), 0x300);
    // Output 16 is bit 0 of the second word, so 0x0001 has to go to base + 2 and 0x0000 to the
    // base.
    bench.Set("2A2", 5.0L);  // output 16 alone
    bench.h.Start();
    for (uint16_t port = 0x300; port <= 0x304; ++port) EXPECT_TRUE(device.Granted(port)) << port;
    // The card's input bytes; its output words land in registers of their own.
    device.SetReadHook(0x302, [](uint16_t) -> uint8_t { return 0x81; });
    device.log.clear();
    bench.h.Step();
    EXPECT_EQ(device.log.at(0), (platform::FakePortIoDevice::Access{true, true, 0x300, 0x0000}));
    EXPECT_EQ(device.log.at(1), (platform::FakePortIoDevice::Access{true, true, 0x302, 0x0001}));
    bench.h.Step();  // the probe reads what the step before set
    // The byte at base + 2 serves inputs 16 to 23. 0x81 raises 16 and 23, labelled 2E15 and 2E22,
    // while 17 and input 0 stay low.
    EXPECT_EQ(bench.Read("2E15"), 5.0L);
    EXPECT_EQ(bench.Read("2E22"), 5.0L);
    EXPECT_EQ(bench.Read("2E16"), 0.0L);
    EXPECT_EQ(bench.Read("1E20"), 0.0L);
    bench.h.Stop();
}

TEST_F(Pio32Test, InfoLinesAndNoCardBelow255) {
    TPIO32 driver;
    SetBase(driver, 0x300);
    driver.BuildInfoLines();
    EXPECT_EQ(driver.InfoLines,
              (std::vector<std::string>{"ELV-PIO32-Karte: $0300", "ELV-PIO32-Karte: $0301", "ELV-PIO32-Karte: $0302",
                                        "ELV-PIO32-Karte: $0303"}));
    SetBase(driver, 0);
    // The list is built anew, not added to: after the change to base 0 the four address lines are
    // gone and one line is left.
    driver.BuildInfoLines();
    EXPECT_EQ(driver.InfoLines, (std::vector<std::string>{"ELV-PIO32-Karte: keine"}));
    driver.SimStart();
    driver.MachEsJetzt();
    EXPECT_TRUE(device.log.empty());
    driver.SimStop();
}

}  // namespace
}  // namespace nemrix::hwtest
