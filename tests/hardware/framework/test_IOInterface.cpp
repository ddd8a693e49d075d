// Hardware drivers: the flat pin table, forwarding, the step with waiting sub-ports, run start and
// stop, the property edit with its cancel snapshot, settings keys and the driver record.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/stream/IniFile.h"
#include "hardware/framework/DRV_Port.h"
#include "hardware/framework/test_HardwareFixture.h"

namespace nemrix::hwtest {
namespace {

using DriverTest = HardwareTest;

// The flat table lists the output port's pins (the driver's inputs) first and the input port's
// pins after them, so output i sits at flat index InputCount + i. With 8 inputs, output 0 is
// Pins[8], which routes to pin 0 of sub-port 1.
TEST_F(DriverTest, DirectionNotPortOrderDecidesTheSide) {
    TTestDriver driver;
    EXPECT_EQ(driver.InputCount, 8);
    EXPECT_EQ(driver.PinCountOfPorts(), 12);
    EXPECT_EQ(driver.OutputCount(), 4);
    // Read a second time because counting the outputs must leave this field as it was.
    EXPECT_EQ(driver.InputCount, 8);
    ASSERT_EQ(driver.PinCount(), 12);
    EXPECT_EQ(driver.Pins[0]->Label, "DO0");
    EXPECT_EQ(driver.Pins[8]->Label, "AI0");
    EXPECT_EQ(driver.Pins[8]->PortIndex, 1);
    EXPECT_EQ(driver.Pins[8]->PinIndex, 0);
    // Four different values, so a shifted or swapped index shows up. They reach the pins only
    // through the port's own step, which has to run before the driver's outputs are read.
    driver.In().deviceValues = {1.0L, 2.0L, 3.0L, 4.0L};
    driver.In().MachEsJetzt();
    EXPECT_EQ(driver.GetOutputValue(0), 1.0L);  // output 0 is the input port's pin 0
    EXPECT_EQ(driver.GetOutputValue(3), 4.0L);

    // The same ports the other way round give the same table.
    TIOInterface reversed;
    // The input port now has index 0. Its labels must still come last, as AI0@0 to AI3@0, because
    // only PortIndex follows the order of the sub-ports. No table rebuild is called here, so the
    // table must be filled by the time the loop reads it.
    reversed.SubPorts.push_back(std::make_unique<TTestInPort>());
    reversed.SubPorts.push_back(std::make_unique<TDOutPort>());
    EXPECT_EQ(reversed.OutputCount(), 4);
    EXPECT_EQ(reversed.InputCount, 8);
    std::vector<std::string> labels;
    for (auto& pin : reversed.Pins) labels.push_back(pin->Label + "@" + std::to_string(pin->PortIndex));
    EXPECT_EQ(labels, (std::vector<std::string>{"DO0@1", "DO1@1", "DO2@1", "DO3@1", "DO4@1", "DO5@1", "DO6@1",
                                                "DO7@1", "AI0@0", "AI1@0", "AI2@0", "AI3@0"}));
}

TEST_F(DriverTest, PinNamesAndLabelsOfMissingPins) {
    TTestDriver driver;
    EXPECT_EQ(driver.InputPinName(0), "Bit 0");
    EXPECT_EQ(driver.InputPinLabel(7), "DO7");
    EXPECT_EQ(driver.OutputPinName(3), "Kanal 3");
    EXPECT_EQ(driver.OutputPinLabel(0), "AI0");
    // Index 8 exists in the flat table (it is AI0) but is no input, so the limit is the number of
    // inputs and not the table size. In the same way output -1 would land on flat index 7, DO7,
    // and must still be reported as missing.
    EXPECT_EQ(driver.InputPinName(8), "Pin nicht vorhanden!");
    EXPECT_EQ(driver.InputPinName(-1), "Pin nicht vorhanden!");
    EXPECT_EQ(driver.InputPinLabel(8), "!!!");
    EXPECT_EQ(driver.OutputPinName(4), "Pin nicht vorhanden!");
    EXPECT_EQ(driver.OutputPinLabel(4), "!!!");
    EXPECT_EQ(driver.OutputPinLabel(-1), "!!!");
}

TEST_F(DriverTest, ForwardingThroughTheFlatTable) {
    TTestDriver driver;
    // Moves the clock off its start so that the time stamp checked below is distinct: 2 ms reads
    // back as 2'000'000, which makes the unit nanoseconds.
    clock.AdvanceMs(2);
    driver.SetPinValue(3, 5.0L);
    EXPECT_EQ(driver.Out().Pins[3]->Value, 5.0L);
    EXPECT_EQ(driver.GetPinValue(3), 5.0L);
    driver.SetPinString(2, "abc");
    EXPECT_EQ(driver.Out().Pins[2]->TextValue, "abc");
    // Written at the port and read through the driver: index 1 counts from the first output, so it
    // goes through flat index 8 + 1 = 9.
    driver.In().SetPinString(1, "xyz");
    EXPECT_EQ(driver.getStringInput(1), "xyz");
    driver.In().SetPinValue(1, 1.0L);
    EXPECT_EQ(driver.GetPinTime(1), 2'000'000);
    driver.SetPinWired(4, true);
    EXPECT_TRUE(driver.Out().Pins[4]->Wired);
    driver.SetOutputPinWired(2, true);
    EXPECT_TRUE(driver.In().Pins[2]->Wired);
    EXPECT_FALSE(driver.Pins[8 + 2]->Wired);  // the flat table holds routing, not state

    // Unlike the name and label queries, which answer with a placeholder text, value access
    // outside the table throws. Index 12 is the first past the end, output 4 gives 8 + 4 = 12, and
    // -9 gives 8 - 9 = -1.
    EXPECT_THROW(driver.SetPinValue(12, 1.0L), EListError);
    EXPECT_THROW(driver.GetOutputValue(4), EListError);
    EXPECT_THROW(driver.getStringInput(-9), EListError);
    EXPECT_THROW(driver.SetOutputPinWired(4, true), EListError);

    driver.ClearPins();
    EXPECT_EQ(driver.Out().Pins[3]->Value, 0.0L);
    EXPECT_EQ(driver.In().Pins[1]->Value, 0.0L);

    driver.BaseAddress = 0x300;
    // The info lines show each port's address, so the driver's new address has to be handed to the
    // sub-ports before the lines are built.
    driver.UpdatePorts();
    driver.BuildInfoLines();
    EXPECT_EQ(driver.InfoLines, (std::vector<std::string>{"Digitalausg\xE4nge: 0300", "Eingang: 0300"}));
    EXPECT_EQ(driver.Praefix(), "TST");
    TIOInterface base;
    EXPECT_EQ(base.Praefix(), "HW");
    EXPECT_EQ(base.BiboName(), "Hardware");
    EXPECT_EQ(base.Beschriftung(), "Interface");
    EXPECT_EQ(base.HelpContext, 35500);
    EXPECT_EQ(base.InputCount, 8);
    EXPECT_FALSE(base.IsLegacy);
}

TEST_F(DriverTest, AWaitingSubPortStopsTheNestedStep) {
    TTestDriver driver;
    int nested = 0;
    // The callback plays the board's part: each millisecond of waiting steps the circuit, which
    // reaches this driver again while its outer step is still open. If that nested step served the
    // ports, the waiting port could start another wait inside the first one.
    driver.SetWaitCallbacks([&] {
        ++nested;
        driver.MachEsJetzt();  // the board steps again and reaches this driver
    });
    driver.SimStart();
    driver.In().waitMs = 3;
    driver.MachEsJetzt();
    EXPECT_EQ(nested, 3);
    EXPECT_EQ(driver.Out().steps, 1);  // no sub-port was served by the nested steps
    EXPECT_EQ(driver.In().steps, 1);
    // A second step without a wait shows that the block on nested steps ended with the outer step:
    // both counters go from 1 to 2.
    driver.In().waitMs = 0;
    driver.MachEsJetzt();
    EXPECT_EQ(driver.Out().steps, 2);
    EXPECT_EQ(driver.In().steps, 2);
}

TEST_F(DriverTest, RunStartAndStop) {
    TTestDriver driver;
    // Both pins start with the same value and only pin 1 is wired, so the run start must tell them
    // apart by the wiring alone.
    driver.In().Pins[0]->SetValue(7.0L);
    driver.In().Pins[1]->SetValue(7.0L);
    driver.In().Pins[1]->Wired = true;
    driver.SetWaitCallbacks([] {});
    // Taken as a baseline, so the check below counts only the activation made by this run start.
    const int activations = device.Activations();
    // Set beforehand, so that a start which wrongly cleared the flag would be noticed.
    SetDirectPortAccess(true);
    driver.SimStart();
    EXPECT_TRUE(DirectPortAccess());  // a driver without I/O ports leaves the flag alone
    EXPECT_TRUE(driver.Running);
    EXPECT_TRUE(driver.Out().Running);
    EXPECT_TRUE(driver.In().Running);
    EXPECT_EQ(driver.In().WiredCount, 1);
    EXPECT_EQ(driver.In().Pins[0]->Value, 0.0L);  // unwired: cleared
    EXPECT_EQ(driver.In().Pins[1]->Value, 7.0L);
    EXPECT_EQ(device.Activations(), activations + 1);

    // Stopping also drops the wait callbacks of the driver and its ports, so they have to be set
    // again before a later run that needs them.
    driver.SimStop();
    EXPECT_FALSE(driver.Running);
    EXPECT_FALSE(driver.In().Running);
    EXPECT_FALSE(driver.WaitCallback);
    EXPECT_FALSE(driver.Out().WaitCallback);
    EXPECT_FALSE(driver.In().WaitCallback);

    TTestPortDriver ports;
    // Answer 0 leaves direct access on after the start, answer 5 leaves it off. The flag is false
    // before the first start, so the true seen afterwards comes from that start.
    ports.answer = 0;
    SetDirectPortAccess(false);
    ports.SimStart();
    EXPECT_EQ(ports.requests, 1);
    EXPECT_TRUE(DirectPortAccess());
    ports.SimStop();
    ports.answer = 5;
    ports.SimStart();
    EXPECT_FALSE(DirectPortAccess());
    ports.SimStop();
}

TEST_F(DriverTest, SettingsKeys) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TIniFile ini((dir.path() + "/HARDWARE.INI").toStdString());
    TTestDriver driver;
    driver.WriteSettings(ini, "1.TST1");
    EXPECT_EQ(ini.ReadString("1.TST1", "Name", ""), "Testger\xE4t");
    EXPECT_EQ(ini.ReadString("1.TST1", "Basisadresse", ""), "0378");

    // Lower case and without the leading zero that writing produces: the text is read as
    // hexadecimal either way. Reading also passes the address on to the sub-ports, with no
    // UpdatePorts call by the caller.
    ini.WriteString("1.TST2", "Basisadresse", "3f8");
    driver.ReadSettings(ini, "1.TST2");
    EXPECT_EQ(driver.BaseAddress, 0x3F8);
    EXPECT_EQ(driver.Out().BaseAddress, 0x3F8);
    EXPECT_EQ(driver.In().BaseAddress, 0x3F8);
    // A missing section does not keep the 0x3F8 read before; the address falls to 0 in the driver
    // and its ports.
    driver.ReadSettings(ini, "missing");
    EXPECT_EQ(driver.BaseAddress, 0);
    EXPECT_EQ(driver.In().BaseAddress, 0);
}

TEST_F(DriverTest, CancelRestoresTheSnapshot) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    TTestDriver driver;
    TPropDialog* dialog = driver.CreateConfigDialog();
    // The caption is a QString and toStdString gives UTF-8, hence two bytes for the umlaut, where
    // the driver's own name holds the single byte E4.
    EXPECT_EQ(dialog->Caption.toStdString(), "Testger\xC3\xA4t");
    EXPECT_EQ(dialog->HelpContext, 0);
    EXPECT_TRUE(dialog->PinBtnVisible);
    // Takes the snapshot that a cancel returns to, so it must run before anything in the dialog
    // changes the driver.
    driver.getKonfigData();
    EXPECT_EQ(driver.BaseAddressText, "0378");
    EXPECT_EQ(driver.SelectedBoard, 0x378);
    ASSERT_EQ(BoardList().size(), 128u);
    EXPECT_EQ(BoardList()[127], "Board #127");
    EXPECT_TRUE(driver.HasConfigSnapshot());
    EXPECT_EQ(PinEdit().Portliste().size(), 2u);

    // The dialog changes the driver in place (a live update, the pin editor); Cancel.
    presenter.script = [&](TPropDialog&) {
        // Touches an address, a pin's text and the number of pins. After the pop the input port
        // has 3 pins and the flat table 11, so the restore must bring back 4 and 12.
        driver.BaseAddress = 0x2F8;
        driver.UpdatePorts();
        driver.In().Pins[0]->Description = "Umbenannt";
        driver.In().Pins.pop_back();
        driver.BuildPinTable();
        return 2;
    };
    EXPECT_EQ(driver.RunConfigDialog(), 2);
    EXPECT_FALSE(driver.HasConfigSnapshot());
    EXPECT_EQ(driver.BaseAddress, 0x378);
    EXPECT_EQ(driver.In().BaseAddress, 0x378);
    EXPECT_EQ(driver.In().Pins[0]->Description, "Kanal 0");
    EXPECT_EQ(driver.In().PinCount(), 4);
    EXPECT_EQ(driver.PinCount(), 12);
    driver.FreeConfigDialog();
    EXPECT_TRUE(PinEdit().Portliste().empty());

    // OK: the address row's text is taken over and the snapshot dropped.
    driver.CreateConfigDialog();
    driver.getKonfigData();
    presenter.script = [&](TPropDialog& d) {
        // EXPECT and a null check, because ASSERT_NE returns without a value and cannot be used in
        // a lambda that returns int.
        TProp* row = FindRow(d.Page(), "Basisadresse [hex]");
        EXPECT_NE(row, nullptr);
        if (row) static_cast<TEditProp*>(row)->EditEditor().SetText("3f8");
        return 1;
    };
    EXPECT_EQ(driver.RunConfigDialog(), 1);
    driver.ApplyConfig();
    EXPECT_EQ(driver.BaseAddress, 0x3F8);
    EXPECT_FALSE(driver.HasConfigSnapshot());
    driver.FreeConfigDialog();
}

TEST_F(DriverTest, TheSnapshotBelongsToOneDriver) {
    TTestDriver first;
    TTestDriver second;
    first.CreateConfigDialog();
    first.getKonfigData();
    // Changed after the first driver's snapshot was taken; if the restore used that foreign
    // snapshot, this text would be lost.
    second.In().Pins[0]->Description = "Zweiter";
    second.RestoreConfig();  // not its snapshot: only the table is rebuilt
    EXPECT_EQ(second.In().Pins[0]->Description, "Zweiter");
    EXPECT_TRUE(first.HasConfigSnapshot());
    {
        TTestDriver third;
        third.CreateConfigDialog();
        third.getKonfigData();  // a new edit replaces the snapshot
        EXPECT_FALSE(first.HasConfigSnapshot());
    }
    // The end of the third driver does not hand the replaced snapshot back to the first one.
    EXPECT_FALSE(first.HasConfigSnapshot());  // gone with its driver
}

TEST_F(DriverTest, RecordRoundTrip) {
    TTestDriver driver;
    driver.BaseAddress = 0x2F8;
    driver.UpdatePorts();
    driver.Mode = 42;
    driver.Out().Pins[1]->Description = "Pumpe";
    driver.In().Pins[3]->RangeMax = 20.0L;
    driver.In().Pins[3]->SetValue(12.5L);
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });

    TTestDriver read;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
    EXPECT_EQ(read.Name, "Testger\xE4t");
    EXPECT_EQ(read.BaseAddress, 0x2F8);
    EXPECT_EQ(read.Out().BaseAddress, 0x2F8);
    EXPECT_EQ(read.Mode, 42);
    EXPECT_EQ(read.Out().Pins[1]->Description, "Pumpe");
    EXPECT_EQ(read.In().Pins[3]->RangeMax, 20.0L);
    EXPECT_EQ(read.In().Pins[3]->Value, 12.5L);
    ASSERT_EQ(read.PinCount(), 12);  // rebuilt from the sub-ports
    EXPECT_EQ(read.Pins[1]->Description, "Pumpe");
    EXPECT_EQ(read.InputCount, 8);

    // Each proper prefix of the record must throw, from the empty one up to the one lacking just
    // the last byte, so no part of the tail is optional. A new driver per cut keeps a
    // half-finished read from affecting the next.
    for (int cut = 0; cut < data.size(); ++cut) {
        TTestDriver partial;
        EXPECT_THROW(ReadRecord(data.left(cut), [&](QIODevice* s, TReader& r) { partial.readFromStream(s, r); }),
                     EReadError)
            << "cut at " << cut;
    }
}

// Only the drivers whose name is the device the user chose keep the stored name (the meter drivers'
// tests show that with the real classes); every other driver takes its constructor's name.
TEST_F(DriverTest, OtherDriversTakeTheirOwnNameOverTheStoredOne) {
    // The foreign name goes only into the written driver and so into the record. If the reading
    // driver took it over, the returned name would show it.
    auto readBack = [](TIOInterface& written, TIOInterface& read) {
        written.Name = "Metex M-3850";
        const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { written.writeToStream(s, w); });
        ReadRecord(data, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
        return read.Name;
    };
    TTestDriver driver;
    TTestDriver readDriver;
    EXPECT_EQ(readBack(driver, readDriver), "Testger\xE4t");
    TTestMeterDriver meter;
    TTestMeterDriver readMeter;
    EXPECT_EQ(readBack(meter, readMeter), "Multimeter");
}

}  // namespace
}  // namespace nemrix::hwtest
