// The MIDI drivers on the fake MIDI devices: identity and pins, the dialogs (kind switch, filter
// rows, Cancel), the record and the settings, device sharing through the administrator, THRU,
// messages injected from another thread during runs, and the ALSA layer where a sequencer exists.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/model/GrundBT.h"
#include "core/stream/IniFile.h"
#include "hardware/framework/HardwareDevices.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "hardware/protocols/IO_MIDI.h"
#include "platform/MidiDevices.h"

#include <RtMidi.h>

namespace nemrix::hwtest {
namespace {

using Bytes = std::vector<uint8_t>;

// A driver keeps its inputs first: pins below InputCount are inputs, the rest outputs. With kind 2
// and the channel filter on, the split is CHN on one side and CTL, VAL and |CLK on the other.
std::vector<std::string> Labels(const TIOInterface& driver, bool inputs) {
    std::vector<std::string> labels;
    for (int i = 0; i < driver.PinCount(); ++i) {
        if ((i < driver.InputCount) == inputs) labels.push_back(driver.PinAt(i).Label);
    }
    return labels;
}

// Puts fake devices in place for the whole life of a test. The drivers count devices from 1 with 0
// for none, while the fake counts from 0: BaseAddress 2 on an IN driver is "Pads", which the fake
// addresses as input 1.
class MidiTest : public HardwareTest {
protected:
    // The scope refers to devices, which works because devices is declared first: it is
    // constructed before the scope and destroyed after it.
    MidiTest() : devicesScope_(devices) {
        devices.inputs = {"Keyboard", "Pads", "Drums"};
        devices.outputs = {"Synth", "Sampler"};
    }
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterMidiInterfaces();
        // The administrator is shared by all drivers of the process, so each test drops it before
        // and after its run; clients left by one test would otherwise count in the next.
        FreeMidiAdministrator();
    }
    void TearDown() override {
        // Happens while the fake is still installed, since the fixture's members are destroyed
        // only after TearDown.
        FreeMidiAdministrator();
        HardwareTest::TearDown();
    }

    // A driver set to a device (1-based; 0 none).
    template <class Driver>
    std::unique_ptr<Driver> Make(int device, int kind = 0) {
        auto driver = std::make_unique<Driver>();
        // The kind is set before UpdatePorts, so the driver that is handed out already has the
        // port and pins of that kind.
        driver->SetMessageKind(kind);
        driver->BaseAddress = static_cast<uint16_t>(device);
        driver->UpdatePorts();
        return driver;
    }

    platform::FakeMidiDevices devices;

private:
    platform::ScopedMidiDevices devicesScope_;
};

// Checks what a driver has before anything is set. The IN driver carries the labels of the OUT
// driver, but on its output side.
TEST_F(MidiTest, DriversHaveTheirNamesPinsAndHelp) {
    TMIDIInterface out;
    TMIDIReceiveInterface in;
    TMIDIThruInterface thru;
    EXPECT_EQ(out.Name, "MIDI OUT message");
    EXPECT_EQ(in.Name, "MIDI IN message");
    EXPECT_EQ(thru.Name, "MIDI THRU");
    for (TMIDIInterface* driver : std::vector<TMIDIInterface*>{&out, &in, &thru}) {
        EXPECT_EQ(driver->Praefix(), "MIDI-");
        EXPECT_EQ(driver->Beschriftung(), "MIDI");
        EXPECT_EQ(driver->HelpContext, 35991);
        EXPECT_EQ(driver->MessageKind, 0);
    }
    EXPECT_EQ(out.BiboName(), "MIDI OUT");
    EXPECT_EQ(in.BiboName(), "MIDI IN");
    EXPECT_EQ(thru.BiboName(), "MIDI THRU");
    EXPECT_EQ(Labels(out, true), (std::vector<std::string>{"ON", "CHN", "NOTE", "VEL", "|CLK"}));
    EXPECT_TRUE(Labels(in, true).empty());
    EXPECT_EQ(Labels(in, false), (std::vector<std::string>{"ON", "CHN", "NOTE", "VEL", "|CLK"}));
    EXPECT_EQ(thru.PinCount(), 0);
    // THRU has no port at all, so code that holds any of the three through a TMIDIInterface
    // pointer can meet a null Port.
    EXPECT_EQ(thru.Port, nullptr);
    in.SetMessageKind(3);
    EXPECT_EQ(in.Port->Name, "Receive Program Change");
    EXPECT_EQ(Labels(in, false), (std::vector<std::string>{"CHN", "PRG", "|CLK"}));
}

// Writes a driver of kind 3, reads it into one that starts with kind 0, then patches the kind
// inside the record to show that reading refuses a number outside the known kinds.
TEST_F(MidiTest, AStoredKindBringsItsPortWithTheStoredPinsAndABadKindIsRefused) {
    auto stored = Make<TMIDIInterface>(2, 3);
    stored->Name = "Programs";
    // Set only to show that it is lost: the loaded pin has 0 again, while the description and
    // range set below come back.
    stored->PinAt(0).FilterLength = 3;
    // What the pin dialog gives the port's pins.
    stored->Port->Pins[0]->Description = "Lautstaerke";
    stored->Port->Pins[0]->RangeMax = 127.0L;
    const QByteArray record = WriteRecord([&](QIODevice* s, TWriter& w) { stored->writeToStream(s, w); });

    TMIDIInterface loaded;
    ReadRecord(record, [&](QIODevice* s, TReader& r) { loaded.readFromStream(s, r); });
    EXPECT_EQ(loaded.MessageKind, 3);
    EXPECT_EQ(loaded.Port->Name, "Send Program Change");
    EXPECT_EQ(Labels(loaded, true), (std::vector<std::string>{"CHN", "PRG", "|CLK"}));
    // The pins are the ones stored with the kind; the filter length is no part of the record.
    EXPECT_EQ(loaded.Port->Pins[0]->Description, "Lautstaerke");
    EXPECT_EQ(double(loaded.Port->Pins[0]->RangeMax), 127.0);
    EXPECT_EQ(loaded.Port->Pins[0]->FilterLength, 0);
    EXPECT_EQ(loaded.Name, "Programs");
    EXPECT_EQ(loaded.BaseAddress, 2);

    // Kind 20: the record's kind field is the first Integer after the port records.
    QByteArray bad = record;
    // Built with the same writer as the record, so the bytes match however the writer encodes an
    // Integer. Searching for two fields in a row makes a chance match less likely than searching
    // for the 3 alone.
    const QByteArray kindField = WriteRecord([](QIODevice*, TWriter& w) {
        w.WriteInteger(int32_t{3});
        w.WriteInteger(int32_t{0});
    });
    const QByteArray badField = WriteRecord([](QIODevice*, TWriter& w) {
        w.WriteInteger(int32_t{20});
        w.WriteInteger(int32_t{0});
    });
    // Takes the last match, as the same bytes could also occur earlier among the port records. A
    // missing match gives -1 and stops the test in the next line.
    const int at = bad.lastIndexOf(kindField);
    ASSERT_GT(at, 0);
    bad.replace(at, kindField.size(), badField);
    TMIDIInterface refused;
    EXPECT_THROW(ReadRecord(bad, [&](QIODevice* s, TReader& r) { refused.readFromStream(s, r); }), EReadError);
}

// Runs each kind once as OUT and once as IN, because each combination has its own port and pin set
// to restore from the record.
TEST_F(MidiTest, EveryKindInAndOutKeepsItsPinsSettingsThroughItsRecord) {
    for (int kind = 0; kind < kMidiKindCount; ++kind) {
        for (bool receive : {false, true}) {
            SCOPED_TRACE(std::to_string(kind) + (receive ? " in" : " out"));
            std::unique_ptr<TMIDIInterface> stored;
            if (receive) {
                stored = Make<TMIDIReceiveInterface>(1, kind);
            } else {
                stored = Make<TMIDIInterface>(1, kind);
            }
            ASSERT_NE(stored->Port, nullptr);
            // The values are changed on the port's pins directly and differ from what a fresh
            // driver is expected to have, so a pin rebuilt from its kind without reading the
            // record would show.
            for (auto& pin : stored->Port->Pins) {
                pin->Description = "Lautstaerke";
                pin->RangeMax = 127.0L;
                pin->Factor = 2.0L;
                pin->Offset = 1.0L;
            }
            // Follows the direct changes to the port so that the driver's pin table is up to date
            // before it is written.
            stored->BuildPinTable();
            const QByteArray record = WriteRecord([&](QIODevice* s, TWriter& w) { stored->writeToStream(s, w); });
            std::unique_ptr<TMIDIInterface> loaded;
            if (receive) {
                loaded = std::make_unique<TMIDIReceiveInterface>();
            } else {
                loaded = std::make_unique<TMIDIInterface>();
            }
            ReadRecord(record, [&](QIODevice* s, TReader& r) { loaded->readFromStream(s, r); });
            ASSERT_NE(loaded->Port, nullptr);
            EXPECT_EQ(loaded->MessageKind, kind);
            // Has to stop the test on a mismatch, because the loop below uses one index for both
            // pin lists.
            ASSERT_EQ(loaded->Port->Pins.size(), stored->Port->Pins.size());
            for (std::size_t i = 0; i < loaded->Port->Pins.size(); ++i) {
                const TPin& pin = *loaded->Port->Pins[i];
                EXPECT_EQ(pin.Label, stored->Port->Pins[i]->Label);
                EXPECT_EQ(pin.Description, "Lautstaerke");
                EXPECT_EQ(double(pin.RangeMax), 127.0);
                EXPECT_EQ(double(pin.Factor), 2.0);
                EXPECT_EQ(double(pin.Offset), 1.0);
            }
        }
    }
}

// A filter turns an output pin into an input: with the channel filter on, CHN is the value to
// compare with and no longer a received one. The record must bring back the flag and this split of
// the pins.
TEST_F(MidiTest, ReceiveFiltersSurviveTheRecord) {
    auto stored = Make<TMIDIReceiveInterface>(1, 2);
    stored->Port->SetChannelFilter(true);
    stored->BuildPinTable();
    const QByteArray record = WriteRecord([&](QIODevice* s, TWriter& w) { stored->writeToStream(s, w); });
    TMIDIReceiveInterface loaded;
    ReadRecord(record, [&](QIODevice* s, TReader& r) { loaded.readFromStream(s, r); });
    EXPECT_EQ(loaded.MessageKind, 2);
    EXPECT_TRUE(loaded.Port->ChannelFilter);
    // The two flags are checked apart, so restoring one must not switch on the other.
    EXPECT_FALSE(loaded.Port->DataFilter);
    EXPECT_EQ(Labels(loaded, true), std::vector<std::string>{"CHN"});
    EXPECT_EQ(Labels(loaded, false), (std::vector<std::string>{"CTL", "VAL", "|CLK"}));
}

// The rows of the open dialog.
TComboProp* Combo(TPropDialog& dialog, const std::string& caption) {
    // The result is null both when no row has the caption and when the row is not a combo row, so
    // callers that expect a missing row can test for null.
    return dynamic_cast<TComboProp*>(FindRow(dialog.Page(), caption));
}

// Opens the dialog twice on the same driver: first three kind switches ended by Cancel, then one
// ended by OK. The second part relies on the state that Cancel restored.
TEST_F(MidiTest, SwitchingTheKindInTheInDialogChangesPinsAtOnceAndCancelBringsAllBack) {
    Bench<TMIDIReceiveInterface> bench;
    TMIDIReceiveInterface& driver = bench.driver();
    driver.Port->SetChannelFilter(true);
    driver.BuildPinTable();
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    // Runs while the dialog is open, and its return value stands for the button that closes it: 1
    // for OK, 2 for Cancel.
    presenter.script = [&](TPropDialog& dialog) {
        TComboProp* kinds = Combo(dialog, "MSG");
        EXPECT_NE(Combo(dialog, "Eingang"), nullptr);
        // An ASSERT cannot be used here, since it returns without a value and this lambda returns
        // an int; leaving by hand avoids using the null row below.
        if (kinds == nullptr) return 2;
        EXPECT_EQ(kinds->ComboEditor().Items().size(), 15u);
        EXPECT_TRUE(driver.DataRow->Editor().Visible());
        EXPECT_EQ(driver.DataRow->Caption(), "Note");
        EXPECT_EQ(driver.ChannelRow->Caption(), "Channel");
        // Takes effect on the driver at once, before OK, which is why Cancel has something to
        // undo.
        kinds->ComboEditor().UserSelect(5);
        EXPECT_EQ(driver.Port->Name, "Receive Pitchwheel");
        EXPECT_EQ(Labels(driver, false), (std::vector<std::string>{"CHN", "PTCH", "|CLK"}));
        // The channel filter was on for the old kind but is off on the new port: CHN is an output
        // again and no inputs are left.
        EXPECT_TRUE(Labels(driver, true).empty());
        EXPECT_TRUE(driver.ChannelRow->Editor().Visible());
        // Pitchwheel has no data number to filter by, so only the channel row stays visible.
        EXPECT_FALSE(driver.DataRow->Editor().Visible());
        kinds->ComboEditor().UserSelect(8);
        // Kind 8 offers neither filter, so the heading goes with the rows; otherwise it would
        // stand over nothing.
        EXPECT_FALSE(driver.FilterHeading->Editor().Visible());
        EXPECT_FALSE(driver.ChannelRow->Editor().Visible());
        kinds->ComboEditor().UserSelect(2);
        EXPECT_EQ(driver.DataRow->Caption(), "Control");
        return 2;
    };
    bench.hardware->EditProperties();
    EXPECT_EQ(presenter.shown, 1);
    EXPECT_EQ(driver.MessageKind, 0);
    EXPECT_EQ(driver.Port->Name, "Receive Note ON/OFF");
    // The switches had dropped this filter, so Cancel has to restore the filters along with the
    // kind.
    EXPECT_TRUE(driver.Port->ChannelFilter);
    EXPECT_EQ(Labels(driver, true), std::vector<std::string>{"CHN"});
    EXPECT_EQ(Labels(driver, false), (std::vector<std::string>{"ON", "NOTE", "VEL", "|CLK"}));

    // OK keeps the chosen kind and the ticked filters.
    presenter.script = [&](TPropDialog& dialog) {
        Combo(dialog, "MSG")->ComboEditor().UserSelect(3);
        driver.DataRow->CheckEditor().SetChecked(true);
        return 1;
    };
    bench.hardware->EditProperties();
    EXPECT_EQ(driver.MessageKind, 3);
    // The script ticked only the data box. The channel filter was already on when the dialog
    // opened, and its tick outlasts the switch to kind 3.
    EXPECT_TRUE(driver.Port->ChannelFilter);
    EXPECT_TRUE(driver.Port->DataFilter);
    EXPECT_EQ(Labels(driver, true), (std::vector<std::string>{"CHN", "PRG"}));
    // Both CHN and PRG have become inputs, which leaves |CLK as the only output of the hardware in
    // the circuit.
    EXPECT_EQ(bench.hardware->Outputs.size(), 1u);
}

TEST_F(MidiTest, WhileRunningTheDialogOffersNoKindRow) {
    Bench<TMIDIInterface> bench;
    bench.h.Start();
    SetRunningFlag(true);
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    // Starts as true so that the test fails if the script never runs.
    bool sawKind = true;
    presenter.script = [&](TPropDialog& dialog) {
        sawKind = Combo(dialog, "MSG") != nullptr;
        const TComboProp* output = Combo(dialog, "Ausgang");
        EXPECT_NE(output, nullptr);
        if (output != nullptr) {
            // "Kein" takes index 0, so the index in the row equals the 1-based device number that
            // the driver stores.
            EXPECT_EQ(output->ComboEditor().Items(), (std::vector<std::string>{"Kein", "Synth", "Sampler"}));
        }
        return 2;
    };
    bench.hardware->EditProperties();
    // The flag is global, so it is cleared before the checks and does not leak into later tests.
    SetRunningFlag(false);
    EXPECT_FALSE(sawKind);
    bench.h.Stop();
}

// OK writes back what the rows show. If the dialog opened with a wrong entry after loading,
// confirming it unchanged would silently alter the driver, so the shown entries and the stored
// numbers are both checked.
TEST_F(MidiTest, AThruSavedWithInputTwoShowsItAfterLoadingAndOkKeepsIt) {
    auto stored = Make<TMIDIThruInterface>(2);
    stored->ThruOutput = 1;
    const QByteArray record = WriteRecord([&](QIODevice* s, TWriter& w) { stored->writeToStream(s, w); });
    Bench<TMIDIThruInterface> bench;
    TMIDIThruInterface& driver = bench.driver();
    ReadRecord(record, [&](QIODevice* s, TReader& r) { driver.readFromStream(s, r); });
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    presenter.script = [&](TPropDialog& dialog) {
        // A THRU driver has no pins to edit.
        EXPECT_FALSE(dialog.PinBtnVisible);
        EXPECT_EQ(Combo(dialog, "Eingang")->ComboEditor().ItemIndex(), 2);
        EXPECT_EQ(Combo(dialog, "Eingang")->ComboEditor().Text(), "Pads");
        EXPECT_EQ(Combo(dialog, "Thru to")->ComboEditor().ItemIndex(), 1);
        return 1;
    };
    bench.hardware->EditProperties();
    EXPECT_EQ(presenter.shown, 1);
    EXPECT_EQ(driver.BaseAddress, 2);
    EXPECT_EQ(driver.ThruOutput, 1);
}

// The key follows the direction and not the field: BaseAddress is stored as MIDIOUT by the OUT
// driver but as MIDIIN by the IN and THRU drivers, and THRU keeps ThruOutput under MIDIOUT.
TEST_F(MidiTest, EachSettingsSectionGetsOnlyItsKeys) {
    QTemporaryDir dir;
    TIniFile ini((dir.path() + "/hw.ini").toStdString());
    auto out = Make<TMIDIInterface>(2);
    auto in = Make<TMIDIReceiveInterface>(3);
    auto thru = Make<TMIDIThruInterface>(1);
    thru->ThruOutput = 2;
    out->WriteSettings(ini, "O");
    in->WriteSettings(ini, "I");
    thru->WriteSettings(ini, "T");
    EXPECT_EQ(ini.ReadSection("O"), (std::vector<std::string>{"Name", "MIDIOUT"}));
    EXPECT_EQ(ini.ReadSection("I"), (std::vector<std::string>{"Name", "MIDIIN"}));
    EXPECT_EQ(ini.ReadSection("T"), (std::vector<std::string>{"Name", "MIDIIN", "MIDIOUT"}));
    TMIDIInterface out2;
    TMIDIReceiveInterface in2;
    TMIDIThruInterface thru2;
    out2.ReadSettings(ini, "O");
    in2.ReadSettings(ini, "I");
    thru2.ReadSettings(ini, "T");
    EXPECT_EQ(out2.BaseAddress, 2);
    EXPECT_EQ(in2.BaseAddress, 3);
    EXPECT_EQ(thru2.BaseAddress, 1);
    EXPECT_EQ(thru2.ThruOutput, 2);
    // A negative number from the file must end as 0, no device. Merely narrowing -5 to the 16 bits
    // of BaseAddress would give 65531.
    ini.WriteInteger("O", "MIDIOUT", -5);
    out2.ReadSettings(ini, "O");
    EXPECT_EQ(out2.BaseAddress, 0);
}

TEST_F(MidiTest, TheHardwareOverviewListsTheDevicesAndTheDialogsPutKeinFirst) {
    EXPECT_EQ(MidiInputDeviceNames(), (std::vector<std::string>{"Keyboard", "Pads", "Drums"}));
    EXPECT_EQ(MidiOutputDeviceNames(), (std::vector<std::string>{"Synth", "Sampler"}));
    // The name of the empty first entry is translated when the lists are built, so the language is
    // set before ListMidiDevices. The plain device names above carry no such entry: three inputs
    // there, four here.
    SetLanguageIndex(2);
    ListMidiDevices();
    EXPECT_EQ(MidiOutputList(), (std::vector<std::string>{"Aucun", "Synth", "Sampler"}));
    EXPECT_EQ(MidiInputList().size(), 4u);
    // Language is global too; failed EXPECTs do not leave the test early, so this line is still
    // reached.
    SetLanguageIndex(0);
}

// ===================================================================================== runs

TEST_F(MidiTest, AnOutDriverInACircuitSendsItsNotes) {
    Bench<TMIDIInterface> bench;
    // Device 2 is "Sampler", which the fake records under output 1.
    bench.driver().BaseAddress = 2;
    bench.Set("|CLK", 5);
    bench.Set("CHN", 1);
    bench.Set("NOTE", 60);
    bench.Set("VEL", 100);
    bench.h.Start();
    // A step with ON still low, which must send nothing: the six bytes expected below all come
    // from the two later changes of ON.
    bench.h.Step();
    bench.Set("ON", 5);
    bench.h.Step();
    bench.Set("ON", 0);
    bench.h.Step();
    bench.h.Stop();
    // Channel 1 goes into the low half of the status byte: 0x90 + 1 = 0x91 when ON rises and 0x80
    // + 1 = 0x81 when it falls. Note 60 is 0x3C and velocity 100 is 0x64, repeated in the second
    // message.
    EXPECT_EQ(devices.SentBytes(1), (Bytes{0x91, 0x3C, 0x64, 0x81, 0x3C, 0x64}));
    EXPECT_EQ(devices.OutputOpens(), 1);
    EXPECT_EQ(devices.OutputCloses(), 1);
}

TEST_F(MidiTest, AnInDriverInACircuitPresentsWhatTheDeviceSends) {
    Bench<TMIDIReceiveInterface> bench;
    bench.driver().BaseAddress = 1;
    bench.h.Start();
    bench.h.Step();
    devices.Inject(0, PackShortMessage(0x93, 64, 90));
    // The message waits in the port's queue until the circuit works it off, so several steps run
    // before the pins are read.
    bench.h.Step(12);
    EXPECT_EQ(bench.Read("ON"), 5.0L);
    EXPECT_EQ(bench.Read("VEL"), 90.0L);
    bench.h.Stop();
    EXPECT_EQ(devices.OpenInputCount(), 0);
}

// Two drivers use device 1 and one uses device 2, so three clients make two opens. The
// administrator hands both drivers of a device the same handle and closes the device when the last
// client has gone.
TEST_F(MidiTest, DriversShareADeviceAndTheLastOneClosesIt) {
    auto first = Make<TMIDIReceiveInterface>(1, 2);
    auto second = Make<TMIDIReceiveInterface>(1, 2);
    auto other = Make<TMIDIReceiveInterface>(2, 2);
    first->SimStart();
    second->SimStart();
    other->SimStart();
    EXPECT_EQ(devices.InputOpens(), 2);
    EXPECT_EQ(first->DeviceHandle, second->DeviceHandle);
    devices.Inject(0, PackShortMessage(0xB0, 7, 1));
    devices.Inject(0, PackShortMessage(0xB0, 7, 2));
    // Each client has a queue of its own, so one driver reading its messages takes nothing from
    // the other.
    EXPECT_EQ(first->Port->QueueLength(), 2u);
    EXPECT_EQ(second->Port->QueueLength(), 2u);
    EXPECT_EQ(other->Port->QueueLength(), 0u);
    EXPECT_EQ(MidiAdministrator().InputClients().size(), 3u);

    first->SimStop();
    EXPECT_EQ(devices.InputCloses(), 0);
    devices.Inject(0, PackShortMessage(0xB0, 7, 3));
    // The stopped driver keeps what it had queued but gets nothing new, while the device stays
    // open for the second driver.
    EXPECT_EQ(first->Port->QueueLength(), 2u);
    EXPECT_EQ(second->Port->QueueLength(), 3u);
    second->SimStop();
    EXPECT_EQ(devices.InputCloses(), 1);
    other->SimStop();
    EXPECT_EQ(devices.OpenInputCount(), 0);
    EXPECT_TRUE(MidiAdministrator().InputClients().empty());
}

// Four ways to have no device: none chosen, an output number past the two that exist, an input
// number past the three, and an input that refuses to open. Each must leave the handle at 0 and
// let the run go on.
TEST_F(MidiTest, MissingDevicesLeaveTheirDriverIdleAndTheRunGoesOn) {
    auto none = Make<TMIDIInterface>(0, 3);
    auto beyond = Make<TMIDIInterface>(9, 3);
    auto deaf = Make<TMIDIReceiveInterface>(7);
    // The fake counts from 0, so this makes device number 2 of the IN driver fail.
    devices.failingInputs = {1};
    auto failing = Make<TMIDIReceiveInterface>(2);
    for (TMIDIInterface* driver : std::vector<TMIDIInterface*>{none.get(), beyond.get(), deaf.get(), failing.get()}) {
        driver->SimStart();
        driver->SetPinValue(1, 100);
        for (int i = 0; i < 3; ++i) driver->MachEsJetzt();
        EXPECT_EQ(driver->DeviceHandle, 0u);
    }
    // The driver with device 9 is registered although nothing could be opened for it, so SimStop
    // has to remove clients whose handle is 0 as well.
    EXPECT_TRUE(MidiAdministrator().OutputClients().size() == 1u);  // "Kein" makes no client
    EXPECT_EQ(devices.Sent(0).size() + devices.Sent(1).size(), 0u);
    for (TMIDIInterface* driver : std::vector<TMIDIInterface*>{none.get(), beyond.get(), deaf.get(), failing.get()}) driver->SimStop();
    EXPECT_TRUE(MidiAdministrator().InputClients().empty());
    EXPECT_TRUE(MidiAdministrator().OutputClients().empty());
}

TEST_F(MidiTest, ThruPassesItsInputToItsOutputInOrderWhileItRuns) {
    auto thru = Make<TMIDIThruInterface>(3);
    thru->ThruOutput = 2;
    auto in = Make<TMIDIReceiveInterface>(3);
    thru->SimStart();
    in->SimStart();
    const std::vector<uint32_t> messages = {PackShortMessage(0x90, 60, 100), PackShortMessage(0xC0, 5, 0), 0xF8,
                                            PackShortMessage(0x80, 60, 0)};
    // The fake delivers before Inject returns, so the results can be compared without waiting.
    for (uint32_t message : messages) devices.Inject(2, message);
    EXPECT_EQ(devices.Sent(1), messages);
    // Of the four messages, note on and note off belong to kind 0; the program change and the
    // clock only pass through THRU.
    EXPECT_EQ(in->Port->QueueLength(), 2u);  // the IN driver on the same device still gets its kind
    thru->SimStop();
    devices.Inject(2, 0xF8);
    // The device is still open for the IN driver at this point, so it is the stop of THRU that
    // ends the forwarding and not a closed input.
    EXPECT_EQ(devices.Sent(1).size(), messages.size());
    in->SimStop();
    EXPECT_EQ(devices.OpenInputCount(), 0);
}

// The second driver keeps running while the first is stopped and started, so the device stays open
// and messages keep coming. What is tested is that SimStop cuts the first driver off, even with a
// delivery under way in the other thread.
TEST_F(MidiTest, MessagesFromAnotherThreadNeverReachAStoppedPort) {
    auto first = Make<TMIDIReceiveInterface>(1, 2);
    auto second = Make<TMIDIReceiveInterface>(1, 2);
    first->SimStart();
    second->SimStart();
    std::atomic<bool> done{false};
    std::thread sender([&] {
        // The mask keeps the data byte within 0 to 127, the range of a MIDI data byte.
        for (int i = 0; i < 100000; ++i) devices.Inject(0, PackShortMessage(0xB0, 7, static_cast<uint8_t>(i & 0x7F)));
        done = true;
    });
    int rounds = 0;
    // Runs at least three rounds even if the sender is done early, so the stop and the filter
    // switch both happen several times.
    while (!done.load() || rounds < 3) {
        for (int i = 0; i < 50; ++i) {
            first->MachEsJetzt();
            second->MachEsJetzt();
        }
        // The sender can be faster than the two drivers, so the queue has to stay bounded.
        EXPECT_LE(first->Port->QueueLength(), kMidiQueueLimit);
        // Filter on control 7 and off again, as a wire would switch it.
        second->Port->SetDataFilter((rounds & 1) != 0);
        second->Port->Pins[1]->SetValue(7);
        first->SimStop();
        const std::size_t left = first->Port->QueueLength();
        // Gives the sender a chance to run between the two readings; without it they could agree
        // merely because nothing was sent.
        for (int i = 0; i < 20; ++i) std::this_thread::yield();
        EXPECT_EQ(first->Port->QueueLength(), left);  // nothing arrives after the stop
        first->SimStart();
        ++rounds;
    }
    // Joined before the drivers stop and before the captured locals go. The loop uses only EXPECT,
    // because leaving early with the thread unjoined would end the whole program.
    sender.join();
    first->SimStop();
    second->SimStop();
    EXPECT_EQ(devices.OpenInputCount(), 0);
}

// ===================================================================================== ALSA

// Virtual ports of the test's own on the ALSA sequencer; skipped where there is none.
class AlsaMidiTest : public MidiTest {
protected:
    // A skip in SetUp keeps the test body from running, so the tests below can take a sequencer
    // for granted.
    void SetUp() override {
        MidiTest::SetUp();
        if (!platform::AlsaMidiDevices::SequencerAvailable()) GTEST_SKIP() << "no ALSA sequencer (/dev/snd/seq) here";
    }
    // Only created here; each test installs it with its own scope, which replaces the fake for the
    // length of the test body.
    platform::AlsaMidiDevices alsa;
};

// The counterpart of the fixture above: it runs only where there is no sequencer. Handle 0 stands
// for a failed open, and sending or closing with a handle that was never opened must be harmless.
TEST(AlsaMidiLayer, WithoutASequencerTheListsHoldOnlyKeinAndOpeningFails) {
    if (platform::AlsaMidiDevices::SequencerAvailable()) GTEST_SKIP() << "an ALSA sequencer exists here";
    platform::AlsaMidiDevices alsa;
    platform::ScopedMidiDevices scope(alsa);
    EXPECT_TRUE(alsa.InputNames().empty());
    EXPECT_TRUE(alsa.OutputNames().empty());
    EXPECT_EQ(alsa.OpenInput(0, [](int, uint32_t) {}), 0u);
    EXPECT_EQ(alsa.OpenOutput(0), 0u);
    EXPECT_FALSE(alsa.SendShort(1, 0xF8));
    alsa.CloseInput(1);
    ListMidiDevices();
    // The one entry says why there is no other.
    const std::string none = Translate("Kein") + " (kein MIDI-Ger\xE4t gefunden)";
    EXPECT_EQ(MidiInputList(), (std::vector<std::string>{none}));
    EXPECT_EQ(MidiOutputList(), (std::vector<std::string>{none}));
}

// Matches a part of the name, since the sequencer's port names carry more than the name given to
// openVirtualPort. The result is 0-based, hence the + 1 where a driver is made, and -1 if nothing
// matches.
int IndexOf(const std::vector<std::string>& names, const std::string& part) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].find(part) != std::string::npos) return static_cast<int>(i);
    }
    return -1;
}

TEST_F(AlsaMidiTest, TheInDriverReceivesFromAVirtualPort) {
    platform::ScopedMidiDevices scope(alsa);
    // An output of the test is an input for the driver, so its port is looked up among InputNames,
    // and only after it has been opened.
    RtMidiOut source(RtMidi::LINUX_ALSA, "NEMRIX test");
    source.openVirtualPort("nemrix-test-source");
    const int index = IndexOf(alsa.InputNames(), "nemrix-test-source");
    ASSERT_GE(index, 0);
    auto in = Make<TMIDIReceiveInterface>(index + 1, 0);
    in->SimStart();
    ASSERT_NE(in->DeviceHandle, 0u);
    // A second driver on the same port, set to the clock messages, shows that each driver queues
    // only its own kind.
    auto clock = Make<TMIDIReceiveInterface>(index + 1, 7);
    clock->SimStart();
    const std::vector<unsigned char> note = {0x90, 0x3C, 0x64};
    const std::vector<unsigned char> tick = {0xF8};
    source.sendMessage(&note);
    source.sendMessage(&tick);
    // Delivery through ALSA is asynchronous, so this polls for at most 500 times 2 ms, about one
    // second, and stops as soon as both have a message.
    for (int i = 0; i < 500 && (in->Port->QueueLength() < 1 || clock->Port->QueueLength() < 1); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(in->Port->QueueLength(), 1u);
    EXPECT_EQ(clock->Port->QueueLength(), 1u);
    in->SimStop();
    clock->SimStop();
}

TEST_F(AlsaMidiTest, TheOutDriverSendsAProgramToAVirtualPort) {
    platform::ScopedMidiDevices scope(alsa);
    RtMidiIn sink(RtMidi::LINUX_ALSA, "NEMRIX test");
    sink.openVirtualPort("nemrix-test-sink");
    const int index = IndexOf(alsa.OutputNames(), "nemrix-test-sink");
    ASSERT_GE(index, 0);
    auto out = Make<TMIDIInterface>(index + 1, 3);
    out->SimStart();
    ASSERT_NE(out->DeviceHandle, 0u);
    // Pin numbers start at 0 with CHN, which stays at 0; pin 1 is PRG and pin 2 is |CLK. Program
    // 100 on channel 0 gives the expected bytes 0xC0 and 0x64.
    out->SetPinValue(1, 100);
    out->SetPinValue(2, 5);
    out->MachEsJetzt();
    std::vector<unsigned char> received;
    for (int i = 0; i < 500 && received.empty(); ++i) {
        // Does not block: with nothing queued it leaves the vector empty, so the loop sleeps and
        // tries again.
        sink.getMessage(&received);
        if (received.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(received, (std::vector<unsigned char>{0xC0, 0x64}));
    out->SimStop();
}

}  // namespace
}  // namespace nemrix::hwtest
