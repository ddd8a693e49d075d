// The Kolter PCI analog card and the PCI-DAC 416/412 against the port device: the port sets of the
// four card types (in the dialog, on apply, on loading, after Cancel), the conversion with its
// settling wait in fake time, the analog and digital lines, the DAC's ranges, and the records.
#include <gtest/gtest.h>

#include "core/model/GrundBT.h"
#include "core/model/Props.h"
#include "hardware/framework/Pin_edit.h"
#include "hardware/modules/IO_Kolter_DAC416.h"
#include "hardware/modules/IO_Kolter_PCI_Analog.h"
#include "hardware/modules/PortCardFixture.h"

namespace nemrix::hwtest {
namespace {

// The card's ports depend on its type, so the tests read the port list anew after each change of
// type and do not hold on to ports from before.
class KolterPciAnalogTest : public PortCardTest {
protected:
    static std::vector<std::string> PortNames(const TIOInterface& driver) {
        std::vector<std::string> names;
        for (const auto& port : driver.SubPorts) names.push_back(port->Name);
        return names;
    }
    static TComboProp* Combo(TPropDialog& dialog, const std::string& caption) {
        // Gives null when the row is missing or is no combo box, so a test can check for a row
        // that may be absent before using it.
        return dynamic_cast<TComboProp*>(FindRow(dialog.Page(), caption));
    }
};

TEST_F(KolterPciAnalogTest, EachTypeBuildsItsPortsAndTheRangeRowFollows) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<TPCIAnalogkarte> bench;
    TPCIAnalogkarte& driver = bench.driver();
    // A new card is of type 1, the one with all four kinds of port.
    EXPECT_EQ(driver.CardType, 1);
    EXPECT_EQ(PortNames(driver), (std::vector<std::string>{"Analogeing\xE4nge", "Analogausg\xE4nge", "Digitalausgang",
                                                           "Digitaleingang"}));

    // Type 2 has no analog inputs: its range row is disabled, and its settling time of 0 is never
    // compared. The settling times are in milliseconds.
    const struct {
        int type;
        std::vector<int> pinCounts;
        bool rangeEnabled;
        double settlingMs;
    } types[] = {
        {0, {16, 1, 1}, true, 0.05},
        {1, {16, 4, 1, 1}, true, 0.05},
        {2, {4, 1, 1}, false, 0.0},
        {3, {16}, true, 0.3},
    };
    // All rows run on the same driver, so each type is built over the ports of the one before, as
    // when a user changes the type again and again.
    for (const auto& t : types) {
        SCOPED_TRACE(t.type);
        presenter.script = [&](TPropDialog& dialog) {
            TComboProp* type = Combo(dialog, "Typ");
            TComboProp* range = Combo(dialog, "Bereich [Jumper]");
            EXPECT_NE(type, nullptr);
            EXPECT_NE(range, nullptr);
            // The gtest ASSERT macros return without a value and cannot be used in a script that
            // returns a number, so a missing row is handled by hand: the dialog is cancelled with
            // 2 before a null pointer is used.
            if (type == nullptr || range == nullptr) return 2;
            type->ComboEditor().UserSelect(t.type);
            // The ports change at once, and the pin dialog lists the new ones.
            EXPECT_EQ(static_cast<int>(driver.SubPorts.size()), static_cast<int>(t.pinCounts.size()));
            // The old ports are replaced when the type changes. A pin dialog still listing them
            // would work on ports the card no longer has.
            EXPECT_EQ(PinEdit().Portliste(), driver.PortPointers());
            EXPECT_EQ(range->ComboEditor().Enabled(), t.rangeEnabled);
            if (t.rangeEnabled) range->ComboEditor().UserSelect(3);
            return 1;
        };
        EXPECT_EQ(bench.hardware->EditProperties(), 1);
        std::vector<int> counts;
        for (const auto& port : driver.SubPorts) counts.push_back(static_cast<int>(port->Pins.size()));
        EXPECT_EQ(counts, t.pinCounts);
        // Null for type 2, so its row skips the two checks of the inputs.
        if (driver.InputPort() != nullptr) {
            EXPECT_EQ(driver.InputPort()->SettlingMs, t.settlingMs);
            // Range 3 ends at 5 V. The ports are rebuilt for each type, so the chosen range has to
            // reach the new pins too.
            EXPECT_EQ(driver.InputPort()->Pins[0]->RangeMax, 5.0L);
        }
        EXPECT_EQ(driver.JumperRange, 3);  // "PCI-DA" keeps the stored range
    }

    // Cancel brings back the stored type and its ports.
    presenter.script = [&](TPropDialog& dialog) {
        Combo(dialog, "Typ")->ComboEditor().UserSelect(0);
        // While the dialog is open, the card really has the three ports of type 0. Cancel
        // therefore has to rebuild the ports and not just put back a number.
        EXPECT_EQ(driver.SubPorts.size(), 3u);
        return 2;
    };
    bench.hardware->EditProperties();
    EXPECT_EQ(driver.CardType, 3);
    EXPECT_EQ(driver.SubPorts.size(), 1u);

    // During a run, or in runtime mode, there is no type row.
    for (bool runtime : {false, true}) {
        // Exactly one of the two flags is set in each pass, so each of them is shown to hide the
        // type row by itself.
        driver.EditedWhileRunning = !runtime;
        driver.EditedInRuntimeMode = runtime;
        driver.CreateConfigDialog();
        driver.getKonfigData();
        EXPECT_EQ(FindRow(driver.ConfigPage(), "Typ"), nullptr);
        EXPECT_NE(FindRow(driver.ConfigPage(), "Bereich [Jumper]"), nullptr);
        // The order matters: the stored settings come back first, then the page is freed. The rows
        // found above must not be used after that.
        driver.RestoreConfig();
        driver.FreeConfigDialog();
        EXPECT_EQ(driver.CardType, 3);
    }
}

// The card's converter: bit 0 of base + 1 reports ready; writing 1 to base puts the high byte
// there, writing 3 the low byte.
struct TPciConverterModel {
    uint16_t count = 0;
    uint8_t selector = 0;
    // The hooks keep a pointer to the model, so it has to stay alive until they are cleared. The
    // ready bit is a plain register, which lets a test make the card busy by writing 0 there.
    void Attach(platform::FakePortIoDevice& device, uint16_t base) {
        device.SetWriteHook(base, [this](uint16_t, uint8_t value) { selector = value; });
        device.SetReadHook(base, [this](uint16_t) -> uint8_t {
            // The selector is the last value written to the base. For 0xC350 a 1 gives 0xC3 and a
            // 3 gives 0x50.
            return static_cast<uint8_t>(selector == 3 ? count & 0xFF : count >> 8);
        });
        device.SetRegister(static_cast<uint16_t>(base + 1), 0x01);
    }
};

TEST_F(KolterPciAnalogTest, ConversionWaitsTheSettlingTimeAfterEachSelection) {
    SetRunFastMode(true);  // the wait is the settling time alone, without the pause of each pass
    // The two types differ in their settling time, 0.05 ms for type 0 and 0.3 ms for type 3.
    for (int type : {0, 3}) {
        SCOPED_TRACE(type);
        TPCIAnalogkarte driver;
        // The ports of the type are built before the pin table and before the start, because the
        // input port used below belongs to that type.
        driver.BuildPorts(type);
        driver.BuildPinTable();
        SetBase(driver, 0xE000);
        TPciConverterModel card;
        card.count = 0xC350;  // 50000
        card.Attach(device, 0xE000);
        driver.SimStart();
        device.log.clear();
        const int64_t before = clock.PerformanceCounter();
        driver.InputPort()->MachEsJetzt();  // channel 1 selected, then the wait
        const int64_t waited = clock.PerformanceCounter() - before;
        EXPECT_EQ(WritesTo(0xE004), (std::vector<uint16_t>{1}));
        // The counter runs in nanoseconds, so 0.3 ms is 300000 and 0.05 ms is 50000. The upper
        // bounds leave 50000 more, which is too little for a second wait of either length.
        EXPECT_GE(waited, type == 3 ? 300000 : 50000);
        EXPECT_LT(waited, type == 3 ? 350000 : 100000);
        device.log.clear();
        driver.InputPort()->MachEsJetzt();  // the start pulse
        // The start is a pulse, 1 and then 0 at the base, the same register that later selects the
        // byte to read.
        EXPECT_EQ(WritesTo(0xE000), (std::vector<uint16_t>{1, 0}));
        device.log.clear();
        driver.InputPort()->MachEsJetzt();
        // The card is ready, so the third call fetches the high byte with 1 and the low byte with
        // 3: 0xC3 * 256 + 0x50 = 50000.
        EXPECT_EQ(WritesTo(0xE000), (std::vector<uint16_t>{1, 3}));
        EXPECT_EQ(driver.InputPort()->Pins[1]->GetRawValue(), 50000);
        // Not ready: nothing happens to the next channel's selection until the card reports.
        device.SetRegister(0xE001, 0x00);
        // With the ready bit clear, selecting and starting still go ahead; it is the fetch that
        // waits for the bit. The third call then writes nothing, neither a byte selection nor a
        // new channel.
        driver.InputPort()->MachEsJetzt();  // channel 2 selected
        driver.InputPort()->MachEsJetzt();  // started
        device.log.clear();
        driver.InputPort()->MachEsJetzt();
        EXPECT_TRUE(Writes().empty());
        driver.SimStop();
        // The card model ends with this pass, and the hooks would otherwise point at it in the
        // next one.
        device.ClearHooks();
    }
}

TEST_F(KolterPciAnalogTest, AnalogAndDigitalLines) {
    TPCIAnalogkarte driver;  // type 1
    SetBase(driver, 0xE000);
    driver.SimStart();
    TIOPort& outputs = *driver.SubPorts[1];
    // 0x0ABC goes out as two bytes, 0xBC at 0xE020 and 0x0A at 0xE024. Each output has its pair 8
    // further on, so the fourth is at 0xE020 + 3 * 8 = 0xE038 and 0xE03C.
    outputs.Pins[0]->SetRawValue(0x0ABC);
    // 10 V is the top of the range, count 4095 or 0x0FFF, which splits into 0xFF and 0x0F.
    outputs.Pins[3]->SetValue(10.0L);
    driver.SubPorts[2]->Pins[0]->SetValue(5.0L);
    // The digital input is bit 1 of 0xE011.
    device.SetRegister(0xE011, 0x02);
    device.log.clear();
    outputs.MachEsJetzt();
    EXPECT_EQ(WritesTo(0xE020), (std::vector<uint16_t>{0xBC}));
    EXPECT_EQ(WritesTo(0xE024), (std::vector<uint16_t>{0x0A}));
    EXPECT_EQ(WritesTo(0xE038), (std::vector<uint16_t>{0xFF}));
    EXPECT_EQ(WritesTo(0xE03C), (std::vector<uint16_t>{0x0F}));
    // The read at 0xE01D has to come last, after the bytes of all four outputs.
    EXPECT_EQ(device.log.back(), (platform::FakePortIoDevice::Access{false, false, 0xE01D, 0}));
    driver.SubPorts[2]->MachEsJetzt();
    driver.SubPorts[3]->MachEsJetzt();
    EXPECT_EQ(WritesTo(0xE010), (std::vector<uint16_t>{1}));
    EXPECT_EQ(driver.SubPorts[3]->Pins[0]->Value, 5.0L);
    // 0xFD has every bit set but bit 1, so a low pin shows that the other bits are ignored.
    device.SetRegister(0xE011, 0xFD);
    driver.SubPorts[3]->MachEsJetzt();
    EXPECT_EQ(driver.SubPorts[3]->Pins[0]->Value, 0.0L);
    driver.SimStop();
}

TEST_F(KolterPciAnalogTest, LoadingBuildsTheStoredTypesPortsBeforeThePins) {
    TPCIAnalogkarte stored;
    stored.BuildPorts(0);
    stored.JumperRange = 4;
    stored.InputPort()->SetRange(4);
    // The text sits on the one analog output of type 0. A new card has four outputs at this place,
    // so the pins fit the record only if the ports of type 0 are built before they are read.
    stored.SubPorts[1]->Pins[0]->Description = "Pumpe";
    stored.BuildPinTable();
    // BuildPorts above made the ports; the stored type is a field of its own and is set here, so
    // that the record names the type whose ports it holds.
    stored.CardType = 0;
    const QByteArray record = WriteRecord([&](QIODevice* s, TWriter& w) { stored.writeToStream(s, w); });
    TPCIAnalogkarte read;
    ReadRecord(record, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
    EXPECT_EQ(read.CardType, 0);
    ASSERT_EQ(read.SubPorts.size(), 3u);
    EXPECT_EQ(read.SubPorts[1]->Pins[0]->Description, "Pumpe");
    // Range 4 ends at 2.5 V. The range is read back into the pins of the rebuilt port, not only
    // into the card's field.
    EXPECT_EQ(read.InputPort()->Pins[0]->RangeMax, 2.5L);
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { read.writeToStream(s, w); }), record);

    // A type the card does not have is refused.
    stored.CardType = 9;
    const QByteArray bad = WriteRecord([&](QIODevice* s, TWriter& w) { stored.writeToStream(s, w); });
    TPCIAnalogkarte refused;
    // The type decides which ports are built and how many pins follow, so with an unknown one the
    // rest of the record could not be read.
    EXPECT_THROW(ReadRecord(bad, [&](QIODevice* s, TReader& r) { refused.readFromStream(s, r); }), EReadError);
}

// A dialog during a run leaves the card at work on the ports the run started, with its settling
// waits: the range row changed (it acts at once) and cancelled, looked at and cancelled, confirmed
// as it came up. The range cancelled is the stored one again.
TEST_F(KolterPciAnalogTest, ADialogDuringARunLeavesTheCardOnItsRunningPortsWithItsWaits) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<TPCIAnalogkarte> bench;
    TPCIAnalogkarte& driver = bench.driver();
    SetBase(driver, 0xE000);
    bench.h.Start();
    SetRunningFlag(true);
    // Stops the test here if the run did not start, since everything below depends on a running
    // card.
    ASSERT_TRUE(driver.Running);
    // The three rows run one after another in the same run, so damage left by one dialog would
    // show in the next.
    const struct {
        const char* name;
        int rangeChosen;  // -1: the row left as it came up
        int result;       // 1 OK, 2 "Abbrechen"
    } roads[] = {
        {"the range changed, then cancelled", 4, 2},
        {"looked at and cancelled", -1, 2},
        {"confirmed untouched", -1, 1},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        presenter.script = [&](TPropDialog& dialog) {
            TComboProp* range = Combo(dialog, "Bereich [Jumper]");
            EXPECT_NE(range, nullptr);
            if (range != nullptr && road.rangeChosen >= 0) {
                range->ComboEditor().UserSelect(road.rangeChosen);
                // Range 4 reaches the pins while the dialog is still open, so the 10 V found after
                // Cancel has been brought back and was not simply never changed.
                EXPECT_EQ(driver.InputPort()->Pins[0]->RangeMax, 2.5L);  // at once
            }
            return road.result;
        };
        EXPECT_EQ(bench.hardware->EditProperties(), road.result);
        // Holds for all three rows: the one change is cancelled, and the confirmed dialog had
        // nothing altered.
        EXPECT_EQ(driver.JumperRange, 0);
        EXPECT_EQ(driver.InputPort()->Pins[0]->RangeMax, 10.0L);
        EXPECT_TRUE(driver.Running);
        for (const auto& port : driver.SubPorts) {
            SCOPED_TRACE(port->Name);
            EXPECT_TRUE(port->Running);
            // A port rebuilt by the dialog would come back without the run's state and without
            // this callback, and the delay below would then not take its time.
            EXPECT_TRUE(static_cast<bool>(port->WaitCallback));
            const int64_t before = clock.PerformanceCounter();
            port->Delay(0.05);
            // 0.05 ms is 50000 ns on the fake clock, so the clock must really have moved on by the
            // whole delay.
            EXPECT_GE(clock.PerformanceCounter() - before, 50000);
        }
        bench.h.Step();
    }
    SetRunningFlag(false);
    bench.h.Stop();
}

// ===================================================================================== DAC 416/412

TEST_F(KolterPciAnalogTest, Dac416RangesModesAndWrites) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<TDAC416> bench;
    TDAC416& driver = bench.driver();
    EXPECT_EQ(driver.AnalogPort().Pins[0]->RangeMin, -2.5L);
    EXPECT_EQ(driver.AnalogPort().Pins[0]->RangeMax, 2.5L);
    EXPECT_TRUE(driver.AnalogPort().Pins[0]->RangeEditable);

    // Mode 0 starts at 0 V and mode 1 is symmetric. The count spreads over 65535: 0 V is 0 in mode
    // 0, but the middle, 32767.5 rounded to 32768, in mode 1. With range 1, -5 V is the lower end
    // and gives 0.
    const struct {
        int range;
        int mode;
        long double volts;
        uint16_t raw;
    } cases[] = {
        {2, 0, 0.0L, 0}, {2, 0, 10.0L, 65535}, {0, 1, 0.0L, 32768}, {1, 1, -5.0L, 0},
    };
    for (const auto& c : cases) {
        presenter.script = [&](TPropDialog& dialog) {
            // The text is taken as hexadecimal, so the accesses below start at 0xD000.
            static_cast<TEditProp*>(FindRow(dialog.Page(), "Basisadresse [hex]"))->EditEditor().SetText("D000");
            Combo(dialog, "Bereich")->ComboEditor().UserSelect(c.range);
            Combo(dialog, "Modus")->ComboEditor().UserSelect(c.mode);
            // The pin dialog shows the new range at once.
            EXPECT_EQ(driver.AnalogPort().Pins[0]->RangeMin, c.mode == 0 ? 0.0L : -driver.AnalogPort().Pins[0]->RangeMax);
            return 1;
        };
        EXPECT_EQ(bench.hardware->EditProperties(), 1);
        bench.Set("DA1", c.volts);
        bench.Set("D0", 5.0L);
        bench.Set("D1", 5.0L);
        bench.h.Start();
        bench.h.Step();
        // The log then holds one whole step in the middle of the run, without the accesses of the
        // start or the first step.
        device.log.clear();
        bench.h.Step();
        // Six accesses in a fixed order: the four analog words, 4 apart from 0xD000 to 0xD00C,
        // then a byte 0 at 0xD038, and the digital byte at 0xD03C last.
        ASSERT_EQ(device.log.size(), 6u);
        EXPECT_EQ(device.log[0], (platform::FakePortIoDevice::Access{true, true, 0xD000, c.raw}));
        for (int i = 1; i < 4; ++i) EXPECT_EQ(device.log[static_cast<std::size_t>(i)].port, 0xD000 + 4 * i);
        EXPECT_EQ(device.log[4], (platform::FakePortIoDevice::Access{true, false, 0xD038, 0}));
        // D0 and D1 are bits 0 and 1, so both high give 1 + 2 = 3.
        EXPECT_EQ(device.log[5], (platform::FakePortIoDevice::Access{true, false, 0xD03C, 3}));
        bench.h.Stop();
    }

    const QByteArray record = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    TDAC416 read;
    ReadRecord(record, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
    // The card still has the settings of the last table row, range 1 in mode 1, so the loaded pins
    // must run from -5 V.
    EXPECT_EQ(read.AnalogPort().Range, 1);
    EXPECT_FALSE(read.AnalogPort().Unipolar);
    EXPECT_EQ(read.AnalogPort().Pins[0]->RangeMin, -5.0L);
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { read.writeToStream(s, w); }), record);
}

}  // namespace
}  // namespace nemrix::hwtest
