// The Meilhaus IDS driver against a stand-in IDS library built with the tests. The stand-in plays
// two devices from a table (see fakelib/FakeMeIDS.c) and logs every call with its arguments, so a
// test follows the exact calls of the dialog, the configuration and each step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "core/stream/ObjectStream.h"
#include "hardware/boards/BoardDrivers.h"
#include "hardware/boards/DLL_meIDS.h"
#include "hardware/boards/io_Meilhaus_IDS.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "platform/VendorLibrary.h"

namespace nemrix::hwtest {
namespace {

using Lines = std::vector<std::string>;

// Device numbers in the list: 1 the stand-in's device 0, 2 its device 1.
enum { kBoard0 = 1, kBoard1 = 2 };
// Subdevices of device 0 and of device 1.
enum { kDio24 = 0, kAnalogIn = 1, kAnalogOut = 2, kDigitalOut = 3, kCounter = 4 };
// Subdevice numbers serve both as the row in the subdevice list and as the number passed to the
// library, because that list has no leading "NONE". Device numbers are shifted by one: kBoard1 is
// row 2 and device 1 in the logged calls.
enum { kIrq = 0, kUnknown = 1, kDioBits = 2, kDio32 = 3 };

// One entry of a logged "meIOSingle": device, subdevice, channel, direction, value, flags.
std::string Entry(int device, int subdevice, int channel, bool output, int value, int flags) {
    // The leading blank lets entries be joined without a separator. Entry(0, 0, 9, true, 1, 1)
    // gives " {0,0,9,0xF0002,1,0,1}"; the 0 before the flags is a fixed field. For an input the
    // value is the one the fake library answered, so it has to match FAKE_IDS_IN.
    char text[96];
    std::snprintf(text, sizeof text, " {%d,%d,%d,0x%X,%d,0,%d}", device, subdevice, channel,
                  output ? 0xF0002 : 0xF0001, value, flags);
    return text;
}

// The count is written as given and not checked against the entries, so both must be changed
// together. Single(1, Entry(0, 4, 0, false, 1234, 0)) gives "meIOSingle(1,0)
// {0,4,0,0xF0001,1234,0,0}".
std::string Single(int count, const std::string& entries) {
    return "meIOSingle(" + std::to_string(count) + ",0)" + entries;
}

// The trigger arguments default to 0, as the digital and unsupported subdevices pass them; analog
// channels pass 0x70001 and 0x80001, the counter 0x70001 alone.
std::string Config(int device, int subdevice, int channel, int config, int ref, int trigChan = 0, int trigType = 0) {
    char text[128];
    // Device, subdevice and channel are decimal so that -1 stays readable; the codes are
    // hexadecimal. Config(0, 1, 3, 2, 0x50002, 0x70001, 0x80001) gives
    // "meIOSingleConfig(0,1,3,0x2,0x50002,0x70001,0x80001,0,0)".
    std::snprintf(text, sizeof text, "meIOSingleConfig(%d,%d,%d,0x%X,0x%X,0x%X,0x%X,0,0)", device, subdevice, channel,
                  config, ref, trigChan, trigType);
    return text;
}

// The IDS component between a test source and a test probe, set up by its dialog's choices before
// it is wired: its pins follow the chosen subdevice.
using IdsBench = Bench<TIDSInterface>;

// Gives each test the registered drivers, the "full" fake library and an empty message list. The
// library, the two hooks and the environment variables are process-wide, so whatever a test
// changes there has to be undone in TearDown().
class MeilhausIDSTest : public HardwareTest {
protected:
    // The library folder is set before a test can open a dialog or start a run, since either may
    // load the library. Both hooks write to the same list, so an empty `messages` means that
    // neither the driver nor the loader reported anything.
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterBoardDrivers();
        UseLibrary("full");
        SetDriverMessageHook([this](const std::string& caption, const std::string&) { messages.push_back(caption); });
        platform::SetMissingLibraryHook([this](const std::string& caption) { messages.push_back(caption); });
    }
    // Unloading makes the next test load the library, and log its "meOpen", for itself. The hooks
    // captured this fixture and have to go before it is destroyed. The environment variables would
    // otherwise carry a bus type or input values into the next test.
    void TearDown() override {
        MeIDSLibrary().Unload();
        platform::SetVendorLibraryFolder("");
        SetDriverMessageHook(nullptr);
        platform::SetMissingLibraryHook(nullptr);
        unsetenv("FAKE_IDS_BUS");
        unsetenv("FAKE_IDS_IN");
        HardwareTest::TearDown();
    }

    // The variant is appended without a separator, so the folder macro has to end in one. This
    // sets the folder only; a test that changes the variant after a successful load calls Unload()
    // first.
    static void UseLibrary(const std::string& variant) {
        platform::SetVendorLibraryFolder(std::string(NEMRIX_MEIDS_FAKE_DIR) + variant);
    }

    // Hands over the calls logged since the previous call and leaves the log empty. A bare Calls()
    // therefore drops what came before, so that the next comparison covers just the step under
    // test.
    Lines Calls() { return log_.Calls(); }

    // The property dialog of the component: `main` plays it, `pinDialog` each one-pin dialog it
    // opens. The modal result.
    int Edit(TBTHardware& hardware, const std::function<int(TIDSInterface&, TPropDialog&)>& main,
             const std::function<int(TPropDialog&)>& pinDialog = {}) {
        // The cast is unchecked: the hardware has to carry an IDS driver.
        auto& driver = static_cast<TIDSInterface&>(*hardware.Driver);
        TScriptedPresenter presenter;
        TScopedPresenter scope(presenter);
        // Both kinds of dialog arrive at the same script and are told apart by address: the
        // driver's own property dialog goes to `main`, another one to `pinDialog`. Without a
        // `pinDialog` a pin dialog is cancelled with 2; 1 confirms.
        presenter.script = [&](TPropDialog& dialog) {
            if (&dialog == driver.PropertyDialog.get()) return main(driver, dialog);
            return pinDialog ? pinDialog(dialog) : 2;
        };
        return hardware.EditProperties();
    }

    // Chooses a device and subdevice in the dialog, runs `more` and confirms.
    void Choose(TBTHardware& hardware, int device, int subdevice,
                const std::function<void(TIDSInterface&)>& more = {}) {
        // The order matters: choosing the device fills the subdevice list, and choosing the
        // subdevice decides which further rows are shown and which pins exist. `more` works on
        // those rows and pins, so it comes last.
        Edit(hardware, [&](TIDSInterface& driver, TPropDialog&) {
            driver.DeviceRow->UserSelect(device);
            driver.SubdeviceRow->UserSelect(subdevice);
            if (more) more(driver);
            return 1;
        });
    }

    // A bench whose driver is set to the subdevice before the circuit is wired.
    std::unique_ptr<IdsBench> BenchFor(int device, int subdevice,
                                       const std::function<void(TIDSInterface&)>& more = {}) {
        // The lambda runs while the bench is being built, which is why the references to `more`
        // and the numbers are still valid.
        auto bench =
            std::make_unique<IdsBench>([&](TBTHardware& hardware) { Choose(hardware, device, subdevice, more); });
        // Drops "meOpen" and the queries the dialog made, so a test's first Calls() starts with
        // its own actions.
        Calls();
        return bench;
    }

    // Labels of the visible rows of a page.
    static Lines VisibleRows(TPropScrollbox& page) {
        // Hidden rows stay in the page, so visibility is asked of each row's editor. The order of
        // the page is kept, and the tests compare it too.
        Lines rows;
        for (TProp* row : page.Rows()) {
            if (row->Editor().Visible()) rows.push_back(row->Caption());
        }
        return rows;
    }

    // Captions from both hooks in the order they came. The text of a driver message is dropped.
    std::vector<std::string> messages;

private:
    FakeLibraryLog log_;
};

// ===================================================================================== loading

TEST_F(MeilhausIDSTest, IdentityAndNoLoadingAtConstruction) {
    // No dialog is played here, so these are the values of a fresh driver: an undefined port with
    // a single output "nc", whose range ends at 5.
    Bench<TIDSInterface> bench;
    TIDSInterface& driver = bench.driver();
    EXPECT_EQ(driver.Name, "IDS");
    EXPECT_EQ(driver.Praefix(), "IDS");
    EXPECT_EQ(driver.Beschriftung(), "IDS");
    EXPECT_EQ(driver.HelpContext, 36018);
    EXPECT_EQ(bench.hardware->HelpContext, 36018);
    EXPECT_EQ(driver.ClockSourceCode, 0x40004);
    EXPECT_EQ(driver.Port().Name, "Not defined");
    ASSERT_EQ(bench.hardware->Outputs.size(), 1u);
    EXPECT_EQ(bench.hardware->Outputs[0]->PinLabel, "nc");
    EXPECT_EQ(driver.Port().Pins[0]->RangeMax, 5.0L);
    EXPECT_TRUE(bench.hardware->Inputs.empty());
    // Building and wiring the component must not touch the library, so a circuit can hold it on a
    // machine without the vendor's files.
    EXPECT_FALSE(MeIDSLibraryLoaded());
    EXPECT_TRUE(Calls().empty());
    // Indexed by language: 0 German, 1 English, 2 French. The "\r" separates the two lines of the
    // caption.
    const Lines captions = {"Meilhaus\rKarten mit IDS", "Meilhaus\rCards with IDS", "Meilhaus\rCartes avec IDS"};
    for (int language = 0; language < 3; ++language) {
        SetLanguageIndex(language);
        EXPECT_EQ(driver.BiboName(), captions[static_cast<std::size_t>(language)]);
    }
    // The language index outlives the driver, and the other tests compare German texts such as
    // "Zur Laufzeit einstellbar".
    SetLanguageIndex(0);
}

// Goes through three variants of the library in one process: complete, without an optional entry,
// and without a needed one. It shows that a load is shared by the drivers, and that a failed load
// can be tried again.
TEST_F(MeilhausIDSTest, TheLoaderOpensTheLibraryOnceAndNeedsTheCalledEntries) {
    ASSERT_TRUE(LoadMeIDSLibrary());
    TIDSInterface a;
    TIDSInterface b;
    a.SimStart();
    b.SimStart();
    a.SimStop();
    b.SimStop();
    ASSERT_TRUE(LoadMeIDSLibrary());
    const Lines calls = Calls();
    // Two direct loads and two drivers that start and stop still give a single "meOpen(0)".
    // SimStop() does not close the library for the other driver.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "meOpen(0)"), 1);
    EXPECT_EQ(calls.front(), "meOpen(0)");
    EXPECT_NE(meids::meIOIrgWait, nullptr);
    EXPECT_TRUE(messages.empty());

    // "meIOIrgWait" is never called: a library without it is fine.
    MeIDSLibrary().Unload();
    UseLibrary("noirqwait");
    ASSERT_TRUE(LoadMeIDSLibrary());
    // The load succeeds with this pointer null, so code that wants to use the entry has to test it
    // first.
    EXPECT_EQ(meids::meIOIrgWait, nullptr);
    EXPECT_EQ(Calls(), (Lines{"meOpen(0)"}));

    // Without an entry the driver calls the library counts as missing: nothing is called, and the
    // check reports it with the driver's caption.
    MeIDSLibrary().Unload();
    UseLibrary("nosingle");
    EXPECT_FALSE(LoadMeIDSLibrary());
    // A refused load leaves no entry pointer behind, not even for a function this variant does
    // export.
    EXPECT_EQ(meids::meOpen, nullptr);
    EXPECT_FALSE(a.CheckLibrary());
    // One message after two failed attempts: LoadMeIDSLibrary() just returns false, while
    // CheckLibrary() also reports.
    EXPECT_EQ(messages, (Lines{"Meilhaus IDS (meIDSmain.dll)"}));
    EXPECT_TRUE(Calls().empty());

    // Installed while the program runs: the next check finds it.
    UseLibrary("full");
    // No Unload() is needed before this: the failure is not remembered, and the next check looks
    // in the folder again.
    EXPECT_TRUE(a.CheckLibrary());
    EXPECT_EQ(Calls(), (Lines{"meOpen(0)"}));
}

// ===================================================================================== dialog

TEST_F(MeilhausIDSTest, DeviceAndSubdeviceListsFollowTheLibrary) {
    Bench<TIDSInterface> bench;
    Lines devices, subdevices, pins;
    std::string caption, portCaption;
    // Starts as true so that the later EXPECT_FALSE also fails if the script never ran.
    bool pinsButtonBefore = true;
    Edit(*bench.hardware, [&](TIDSInterface& driver, TPropDialog& dialog) {
        devices = driver.DeviceRow->Items();
        EXPECT_EQ(dialog.Caption.toStdString(), "Meilhaus IDS");
        pinsButtonBefore = dialog.PinBtnEnabled;
        EXPECT_EQ(driver.DeviceRow->ComboWidth(), 300);
        driver.DeviceRow->UserSelect(kBoard1);
        caption = dialog.Caption.toStdString();
        subdevices = driver.SubdeviceRow->Items();
        // A new device leaves the subdevice open, and the pin button stays disabled until one is
        // chosen, because the pins depend on the subdevice.
        EXPECT_EQ(driver.SubdeviceRow->ItemIndex(), -1);
        EXPECT_FALSE(dialog.PinBtnEnabled);
        driver.SubdeviceRow->UserSelect(kUnknown);
        EXPECT_TRUE(dialog.PinBtnEnabled);
        portCaption = driver.Port().Name;
        for (const auto& pin : driver.Port().Pins) pins.push_back(pin->Description + "/" + pin->Label);
        return 1;
    });
    // "NONE" takes row 0, so row n stands for the library's device n - 1.
    EXPECT_EQ(devices, (Lines{"NONE", "DEVICE 0: ME-4680is", "DEVICE 1: ME-1000"}));
    EXPECT_FALSE(pinsButtonBefore);  // nothing chosen in a new driver's device row
    EXPECT_EQ(caption, "IDS DEVICE 1: ME-1000");
    EXPECT_EQ(subdevices, (Lines{"SUBDEVICE 0; IRQ; CHANNELS: 1", "SUBDEVICE 1; UNBEKANNT; CHANNELS: 2",
                                 "SUBDEVICE 2: DIGITAL I/O; CHANNELS: 8", "SUBDEVICE 3: DIGITAL I/O; CHANNELS: 32"}));
    // The port's name is not the list text: the list says "UNBEKANNT" for this subdevice, the port
    // "NOT SUPPORTED".
    EXPECT_EQ(portCaption, "SUBDEVICE 1; NOT SUPPORTED");
    // "\xDC" is a single Latin-1 byte, so these captions are compared as Latin-1 and not as UTF-8.
    EXPECT_EQ(pins, (Lines{"NICHT UNTERST\xDCTZT" "0/nc0", "NICHT UNTERST\xDCTZT" "1/nc1"}));
    TIDSInterface& driver = bench.driver();
    // The stored device number counts from 1, with 0 for none, while the subdevice index counts
    // from 0. Row 2 is kept as 2 and passed to the library as 1.
    EXPECT_EQ(driver.DeviceNumber, 2);
    EXPECT_EQ(driver.SubdeviceIndex, 1);
    EXPECT_EQ(bench.hardware->Outputs.size(), 2u);

    // Every later call passes the library's device 1.
    Calls();
    driver.Configure();
    // Three queries come first, then one configuration per pin. An unsupported subdevice has no
    // channel to name and passes -1, so its two pins give two equal calls.
    EXPECT_EQ(Calls(), (Lines{"meQueryInfoDevice(1)", "meQuerySubdeviceCaps(1,1)", "meQuerySubdeviceType(1,1)",
                              Config(1, 1, -1, 0, 0x50001), Config(1, 1, -1, 0, 0x50001)}));

    SetLanguageIndex(1);
    // The list is built anew when the dialog opens, so a changed language shows at once. The
    // script returns 2 and keeps nothing.
    Edit(*bench.hardware, [&](TIDSInterface& d, TPropDialog&) {
        subdevices = d.SubdeviceRow->Items();
        return 2;
    });
    EXPECT_EQ(subdevices[1], "SUBDEVICE 1; UNKNOWN; CHANNELS: 2");
    SetLanguageIndex(2);
    TIDSPort port;
    // A type the driver does not know, set by hand on a port without a device, leads to the "not
    // supported" pin texts.
    port.SubdeviceType = 0x180099;
    port.BuildPins(1);
    // The literal has to be split: without the gap the "0" would be read as a further digit of the
    // hexadecimal escape "\xC9".
    EXPECT_EQ(port.Pins[0]->Description, "NON SUPPORT\xC9" "0");
    SetLanguageIndex(0);
}

TEST_F(MeilhausIDSTest, RowsFollowTheSubdeviceTypeAndCapabilities) {
    // The rows shown as long as no subdevice is chosen; the others appear with the subdevice.
    const Lines fixed = {"Device", "Subdevice", "Zur Laufzeit einstellbar"};
    struct Case {
        const char* name;
        int device, subdevice;
        Lines extra;  // visible rows between "Subdevice" and the run-time row
        const char* port;
    };
    const Case cases[] = {
        {"24 channels by byte", kBoard0, kDio24, {"DIR  0..7", "DIR  8..15", "DIR 16..23"}, "SUBDEVICE 0: DIGITAL I/O"},
        {"32 channels by 16", kBoard1, kDio32, {"DIR  0..15", "DIR 16..31"}, "SUBDEVICE 3: DIGITAL I/O"},
        {"by bit", kBoard1, kDioBits, {}, "SUBDEVICE 2: DIGITAL I/O"},
        {"driver mode", kBoard0, kDigitalOut, {"Mode"}, "SUBDEVICE 3: DIGITAL OUT"},
        {"counter", kBoard0, kCounter, {"Mode", "Clock source"}, "SUBDEVICE 4: COUNTER"},
        {"analog input", kBoard0, kAnalogIn, {}, "SUBDEVICE 1: ADC IN"},
        {"interrupt", kBoard1, kIrq, {}, "SUBDEVICE 0: IRQ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bench for each case, so that no row or stored choice is left over from the case
        // before.
        Bench<TIDSInterface> bench;
        Lines rows;
        Lines clocks;
        std::vector<intptr_t> codes;
        std::string port;
        Edit(*bench.hardware, [&](TIDSInterface& driver, TPropDialog& dialog) {
            driver.DeviceRow->UserSelect(c.device);
            // Choosing a device alone must not bring up direction, mode or clock rows, since they
            // depend on the subdevice's type and capabilities.
            EXPECT_EQ(VisibleRows(dialog.Page()), fixed);
            driver.SubdeviceRow->UserSelect(c.subdevice);
            rows = VisibleRows(dialog.Page());
            clocks = driver.ClockRow->Items();
            codes = driver.ClockRow->ItemObjects();
            port = driver.Port().Name;
            if (c.subdevice == kCounter) {
                // The clock list opens on its first entry, so a counter has a valid clock even if
                // the user never touches the row.
                EXPECT_EQ(driver.ClockRow->ItemIndex(), 0);
            }
            return 1;
        });
        Lines expected = {"Device", "Subdevice"};
        expected.insert(expected.end(), c.extra.begin(), c.extra.end());
        expected.push_back("Zur Laufzeit einstellbar");
        EXPECT_EQ(rows, expected);
        EXPECT_EQ(port, c.port);
        if (c.device == kBoard0 && c.subdevice == kCounter) {
            EXPECT_EQ(clocks, (Lines{"EXTERNAL", "INTERNAL 1MHz"}));
            // The code travels with the item as its object. The row number cannot stand for it:
            // row 0 is 0x40004 and row 1 is 0x40002.
            EXPECT_EQ(codes, (std::vector<intptr_t>{0x40004, 0x40002}));
        }
        // Reopened on the stored choice: the same rows.
        Edit(*bench.hardware, [&](TIDSInterface&, TPropDialog& dialog) {
            EXPECT_EQ(VisibleRows(dialog.Page()), expected);
            EXPECT_EQ(dialog.Caption.toStdString(),
                      c.device == kBoard0 ? "IDS DEVICE 0: ME-4680is" : "IDS DEVICE 1: ME-1000");
            return 2;
        });
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(MeilhausIDSTest, ClockChoicesFollowTheCapabilityBits) {
    const auto texts = [](int32_t caps) {
        Lines lines;
        for (const TIDSClockChoice& choice : IDSClockChoices(caps)) {
            // Subtracting 0x40000 leaves the last digit of the code: 0x40004 becomes "EXTERNAL=4".
            lines.push_back(choice.text + "=" + std::to_string(choice.code - 0x40000));
        }
        return lines;
    };
    // The list keeps its own order, neither that of the codes nor that of the bits. With 0x5, bits
    // 0 and 2, "INTERNAL 10MHz" and "PREVIOUS" remain, so the other two hang on bits 1 and 3.
    EXPECT_EQ(texts(0xF), (Lines{"EXTERNAL=4", "INTERNAL 1MHz=2", "INTERNAL 10MHz=3", "PREVIOUS=1"}));
    EXPECT_EQ(texts(0x5), (Lines{"INTERNAL 10MHz=3", "PREVIOUS=1"}));
    EXPECT_TRUE(texts(0).empty());
    // The group is the number of neighbouring pins that share one direction. The lowest set bit
    // wins: 3 has bits 0 and 1 and gives 1, 6 gives 8, 12 gives 16. Without one of the four lowest
    // bits, as with 0x10, there is no group.
    const std::pair<int32_t, int> groups[] = {{0, 0},   {1, 1},   {3, 1},  {2, 8},   {6, 8},
                                              {4, 16}, {12, 16}, {8, 32}, {0x10, 0}};
    for (const auto& [caps, group] : groups) EXPECT_EQ(IDSDirectionGroup(caps), group) << caps;
}

TEST_F(MeilhausIDSTest, TheCounterClockIsChosenAndKept) {
    auto bench = BenchFor(kBoard0, kCounter, [](TIDSInterface& driver) {
        // Row 1 is "INTERNAL 1MHz" on this counter, stored as code 0x40002 together with its row.
        driver.ClockRow->UserSelect(1);
        driver.CounterModeRow->UserSelect(3);
    });
    TIDSInterface& driver = bench->driver();
    EXPECT_EQ(driver.ClockSourceCode, 0x40002);
    EXPECT_EQ(driver.ClockRowIndex, 1);
    EXPECT_EQ(driver.CounterMode, 3);
    // Reopened, the list shows the stored clock.
    Edit(*bench->hardware, [&](TIDSInterface& d, TPropDialog&) {
        EXPECT_EQ(d.ClockRow->ItemIndex(), 1);
        return 2;
    });
    Calls();
    bench->h.Start();
    // The counter has several pins but is configured once, on channel 0. Mode row 3 arrives as
    // 0xE0004, and the clock code takes the place where analog channels pass their reference.
    EXPECT_EQ(Calls(), (Lines{"meQueryInfoDevice(0)", "meQuerySubdeviceCaps(0,4)", "meQuerySubdeviceType(0,4)",
                              Config(0, 4, 0, 0xE0004, 0x40002, 0x70001)}));
    bench->h.Stop();
}

// ===================================================================================== digital

TEST_F(MeilhausIDSTest, ByteDirectionsMakePinsInputsAndConfigureEachChannel) {
    // Row 1 covers pins 8 to 15, and choice 1 is output.
    auto bench = BenchFor(kBoard0, kDio24, [](TIDSInterface& driver) { driver.DirRows[1]->UserSelect(1); });
    Lines inputs;
    for (const auto& pin : bench->hardware->Inputs) inputs.push_back(pin->PinLabel);
    // Directions are seen from the board: a board output takes its level from the circuit and is
    // therefore an input of the component. The other two bytes stay component outputs.
    EXPECT_EQ(inputs, (Lines{"D8", "D9", "D10", "D11", "D12", "D13", "D14", "D15"}));
    EXPECT_EQ(bench->hardware->Outputs.size(), 16u);

    bench->h.Start();
    Lines expected = {"meQueryInfoDevice(0)", "meQuerySubdeviceCaps(0,0)", "meQuerySubdeviceType(0,0)"};
    // One call per pin although a channel is a whole byte, so each channel is configured eight
    // times. Pin 9 gives channel 9 / 8 = 1 with 0xD0002 for output; pin 16 gives channel 2 with
    // 0xD0001 for input.
    for (int i = 0; i < 24; ++i) expected.push_back(Config(0, 0, i / 8, i >= 8 && i < 16 ? 0xD0002 : 0xD0001, 0));
    EXPECT_EQ(Calls(), expected);

    // Item n is the fake library's answer for channel n. The items for channels 8 to 15 are not
    // used here, as those are written.
    setenv("FAKE_IDS_IN", "1,0,3,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,2", 1);
    bench->Set("D9", 5.0L);
    bench->h.Step();
    std::string entries;
    for (int i = 0; i < 24; ++i) {
        const bool output = i >= 8 && i < 16;
        // The same numbers as in FAKE_IDS_IN above; the two lists have to be changed together.
        const int in[24] = {1, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
        entries += Entry(0, 0, i, output, output ? (i == 9 ? 1 : 0) : in[i], 1);
    }
    // A step passes all 24 pins in one call, inputs and outputs mixed. The 5 V on D9 is sent as 1,
    // and digital entries carry flag 1.
    EXPECT_EQ(Calls(), (Lines{Single(24, entries)}));
    EXPECT_EQ(bench->Read("D0"), 5.0L);
    EXPECT_EQ(bench->Read("D1"), 0.0L);
    EXPECT_EQ(bench->Read("D2"), 5.0L);   // bit 0 of 3
    EXPECT_EQ(bench->Read("D23"), 0.0L);  // bit 0 of 2
    bench->h.Stop();
}

TEST_F(MeilhausIDSTest, BitDirectionsAreSetPerPinAndResetWhenTheDialogOpens) {
    auto bench = BenchFor(kBoard1, kDioBits, [](TIDSInterface& driver) {
        for (const auto& pin : driver.Port().Pins) EXPECT_TRUE(pin->RangeEditable);
    });
    // Directions per pin through the pin dialog of the open property dialog.
    IdsBench& b = *bench;
    Lines pinCaptions, pinRows;
    Edit(
        *b.hardware,
        [&](TIDSInterface& driver, TPropDialog&) {
            // Grid row 0 is the header, so rows 6 and 8 are pins 5 and 7.
            for (int row : {6, 8}) {
                PinEdit().GridClick(row);
                PinEdit().ConfigurePin();
            }
            // The pin dialog writes to the port at once, before the property dialog around it is
            // confirmed.
            EXPECT_EQ(driver.Port().Pins[5]->Direction, 1);
            EXPECT_EQ(driver.Port().Pins[7]->Direction, 1);
            return 1;
        },
        [&](TPropDialog& dialog) {
            pinCaptions.push_back(dialog.Caption.toStdString());
            EXPECT_EQ(dialog.HelpContext, 36018);
            EXPECT_FALSE(dialog.PinBtnVisible);
            auto* row = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Richtung"));
            EXPECT_NE(row, nullptr);
            // The script has to leave by hand: EXPECT_NE goes on after a failure, and ASSERT_NE
            // cannot be used in a lambda that returns int.
            if (row == nullptr) return 2;
            pinRows = row->ComboEditor().Items();
            EXPECT_EQ(row->ComboEditor().ComboWidth(), 200);
            row->ComboEditor().UserSelect(1);
            return 1;
        });
    EXPECT_EQ(pinCaptions, (Lines{"DIO 5", "DIO 7"}));
    EXPECT_EQ(pinRows, (Lines{"INPUT", "OUTPUT"}));
    Lines inputs;
    for (const auto& pin : b.hardware->Inputs) inputs.push_back(pin->PinLabel);
    EXPECT_EQ(inputs, (Lines{"D5", "D7"}));
    // The handler is the driver's again after each pin dialog.
    EXPECT_TRUE(messages.empty());

    Calls();
    b.h.Start();
    Lines expected = {"meQueryInfoDevice(1)", "meQuerySubdeviceCaps(1,2)", "meQuerySubdeviceType(1,2)"};
    // With a direction per bit the channel is the pin number itself, unlike the byte groups of
    // device 0, where it is i / 8.
    for (int i = 0; i < 8; ++i) expected.push_back(Config(1, 2, i, i == 5 || i == 7 ? 0xD0002 : 0xD0001, 0));
    EXPECT_EQ(Calls(), expected);
    b.h.Stop();

    // Opening the dialog again sets every pin back to input (kept as the library's boards expect).
    Edit(*b.hardware, [&](TIDSInterface& driver, TPropDialog&) {
        for (const auto& pin : driver.Port().Pins) EXPECT_EQ(pin->Direction, 0);
        return 1;
    });
    // Confirming the reopened dialog stores the reset directions, so D5 and D7 become component
    // outputs again.
    EXPECT_TRUE(b.hardware->Inputs.empty());
}

TEST_F(MeilhausIDSTest, DriverModeIsConfiguredBeforeEachChannel) {
    // Mode row 1 arrives at the library as 0xD0005.
    auto bench = BenchFor(kBoard0, kDigitalOut, [](TIDSInterface& driver) { driver.DriverModeRow->UserSelect(1); });
    EXPECT_EQ(bench->driver().DriverMode, 1);
    EXPECT_EQ(bench->hardware->Inputs.size(), 8u);
    bench->h.Start();
    Lines expected = {"meQueryInfoDevice(0)", "meQuerySubdeviceCaps(0,3)", "meQuerySubdeviceType(0,3)"};
    // Capability 0x10 alone gives no direction group: the channels are not configured.
    for (int i = 0; i < 8; ++i) expected.push_back(Config(0, 3, 0, 0xD0005, 0));
    // The mode is sent once per pin but on channel 0 each time, which gives eight equal calls.
    EXPECT_EQ(Calls(), expected);
    bench->Set("DO2", 5.0L);
    bench->h.Step();
    std::string entries;
    for (int i = 0; i < 8; ++i) entries += Entry(0, 3, i, true, i == 2 ? 1 : 0, 1);
    EXPECT_EQ(Calls(), (Lines{Single(8, entries)}));
    bench->h.Stop();
}

// ===================================================================================== analog

TEST_F(MeilhausIDSTest, AnalogInputRangesModesAndTheDifferentialRule) {
    auto bench = BenchFor(kBoard0, kAnalogIn);
    IdsBench& b = *bench;
    Lines ranges;
    std::vector<Lines> pinDialogs;
    Edit(
        *b.hardware,
        [&](TIDSInterface& driver, TPropDialog&) {
            for (int row : {13, 4}) {  // channels 12 and 3
                PinEdit().GridClick(row);
                PinEdit().ConfigurePin();
            }
            // The grid still stands on row 4, so this is the text of channel 3, the pin edited
            // last.
            EXPECT_EQ(PinEdit().RangeText().substr(0, 15), "0.000 ... 2.500");
            EXPECT_EQ(driver.Port().Pins[3]->RangeMax, 2.5L);
            return 1;
        },
        [&](TPropDialog& dialog) {
            pinDialogs.push_back(VisibleRows(dialog.Page()));
            auto* range = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Bereich"));
            if (range == nullptr) return 2;
            ranges = range->ComboEditor().Items();
            // Row 3 is "0.00V ... 2.50V", the range that cannot be kept in differential mode.
            range->ComboEditor().UserSelect(3);
            if (auto* mode = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Modus"))) {
                EXPECT_EQ(mode->ComboEditor().Items(),
                          (Lines{"SINGLE ENDED (all devices)", "DIFFERENTIAL (if supported by device)"}));
                mode->ComboEditor().UserSelect(1);
            }
            return 1;
        });
    // Channel 12 was opened first and offers no mode; channel 3 offers both rows. So channel 12
    // stays single ended with Option1 at 0.
    EXPECT_EQ(pinDialogs, (std::vector<Lines>{{"Bereich"}, {"Bereich", "Modus"}}));
    EXPECT_EQ(ranges, (Lines{"      -10.00V ... 10.00V", "        0.00V ... 10.00V", "       -2.50V ... 2.50V",
                             "        0.00V ... 2.50V"}));
    TIDSPort& port = b.driver().Port();
    EXPECT_EQ(TIDSPort::RangeIndex(*port.Pins[3]), 3);
    EXPECT_EQ(port.Pins[3]->Option1, 1);
    EXPECT_EQ(port.Pins[12]->Option1, 0);
    EXPECT_EQ(port.Pins[12]->RangeMin, 0.0L);
    EXPECT_EQ(port.Pins[12]->RangeMax, 2.5L);
    EXPECT_EQ(TIDSPort::MaxData(*port.Pins[12]), 65535);

    Calls();
    b.h.Start();
    Lines expected = {"meQueryInfoDevice(0)", "meQuerySubdeviceCaps(0,1)", "meQuerySubdeviceType(0,1)"};
    for (int i = 0; i < 16; ++i) {
        // Channel 3 is differential (0x50002) and was set to range 3, 0 to 2.5 V. Configuring
        // turns that into range 2, -2.5 to 2.5 V. Channel 12 is single ended and keeps range 3;
        // the others use range 0.
        const int range = i == 3 ? 2 : i == 12 ? 3 : 0;
        expected.push_back("meQueryRangeInfo(0,1," + std::to_string(range) + ")");
        expected.push_back(Config(0, 1, i, range, i == 3 ? 0x50002 : 0x50001, 0x70001, 0x80001));
    }
    EXPECT_EQ(Calls(), expected);
    // The replaced range is written back to the pin, index and limits alike, so later conversions
    // use what the board was really set to.
    EXPECT_EQ(TIDSPort::RangeIndex(*port.Pins[3]), 2);
    EXPECT_EQ(port.Pins[3]->RangeMin, -2.5L);

    // Bus 0x1A0001: every channel in one call, then the conversion of each input.
    setenv("FAKE_IDS_IN", "65535,0,32768", 1);
    b.h.Step();
    const Lines calls = Calls();
    // One read for all channels plus 16 conversions, so calls[1 + i] belongs to channel i:
    // calls[4] is channel 3 and calls[13] is channel 12.
    ASSERT_EQ(calls.size(), 17u);
    std::string entries;
    // FAKE_IDS_IN names three channels; the rest read as 0.
    for (int i = 0; i < 16; ++i) entries += Entry(0, 1, i, false, i == 0 ? 65535 : i == 2 ? 32768 : 0, 0);
    EXPECT_EQ(calls[0], Single(16, entries));
    EXPECT_EQ(calls[1], "meUtilityDigitalToPhysical(-10,10,65535,65535,0,0)");
    EXPECT_EQ(calls[4], "meUtilityDigitalToPhysical(-2.5,2.5,65535,0,0,0)");
    EXPECT_EQ(calls[13], "meUtilityDigitalToPhysical(0,2.5,65535,0,0,0)");
    EXPECT_NEAR(double(b.Read("AI0")), 10.0, 1e-12);
    EXPECT_NEAR(double(b.Read("AI1")), -10.0, 1e-12);
    // Raw 32768 lies half a step above the middle: 32768 * 20 / 65535 - 10 is about 0.00015 V, not
    // 0.
    EXPECT_NEAR(double(b.Read("AI2")), 32768.0 * 20.0 / 65535.0 - 10.0, 1e-12);
    b.h.Stop();
}

TEST_F(MeilhausIDSTest, OneCallPerChannelWaitsAfterEach) {
    // Replaces the bus type the fake library reports for device 0, and is set before the driver
    // asks for it. With this bus the channels are read one at a time.
    setenv("FAKE_IDS_BUS", "0x1A0002", 1);
    auto bench = BenchFor(kBoard0, kAnalogIn);
    IdsBench& b = *bench;
    b.h.Start();
    Calls();
    setenv("FAKE_IDS_IN", "65535", 1);
    const int steps = b.probe->Steps;
    const int64_t before = clock.PerformanceCounter();
    b.h.Step();
    // Each 0.1 ms wait is one pass of the wait loop: one nested step of the circuit, one 1 ms sleep.
    EXPECT_EQ(clock.PerformanceCounter() - before, 16 * 1000000);
    // The 16 nested steps plus the one asked for.
    EXPECT_EQ(b.probe->Steps, steps + 17);
    const Lines calls = Calls();
    // Reads and conversions alternate: calls[2 * i] reads channel i and calls[2 * i + 1] converts
    // it, so calls[30] is the read of channel 15.
    ASSERT_EQ(calls.size(), 32u);
    EXPECT_EQ(calls[0], Single(1, Entry(0, 1, 0, false, 65535, 0)));
    EXPECT_EQ(calls[1], "meUtilityDigitalToPhysical(-10,10,65535,65535,0,0)");
    EXPECT_EQ(calls[30], Single(1, Entry(0, 1, 15, false, 0, 0)));
    EXPECT_NEAR(double(b.Read("AI0")), 10.0, 1e-12);
    EXPECT_NEAR(double(b.Read("AI15")), -10.0, 1e-12);

    // A stop inside a wait ends the step.
    b.driver().SetWaitCallbacks([&] { b.driver().SimStop(); });
    b.driver().MachEsJetzt();
    // The read and conversion of channel 0; the other fifteen channels are no longer touched.
    // Without the check after the wait there would be 32 calls.
    EXPECT_EQ(Calls().size(), 2u);
    b.h.Stop();
}

TEST_F(MeilhausIDSTest, AnalogOutputsGoThroughTheirRange) {
    auto bench = BenchFor(kBoard0, kAnalogOut);
    IdsBench& b = *bench;
    // The second channel on the current range.
    Edit(
        *b.hardware,
        [&](TIDSInterface&, TPropDialog&) {
            // Row 2 is channel 1, as the header takes row 0.
            PinEdit().GridClick(2);
            PinEdit().ConfigurePin();
            return 1;
        },
        [&](TPropDialog& dialog) {
            auto* range = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Bereich"));
            EXPECT_EQ(FindRow(dialog.Page(), "Modus"), nullptr);  // an output has no mode
            if (range == nullptr) return 2;
            EXPECT_EQ(range->ComboEditor().Items(), (Lines{"      -10.00V ... 10.00V", "        0.00A ... 0.02A"}));
            range->ComboEditor().UserSelect(1);
            return 1;
        });
    Calls();
    b.h.Start();
    // Each channel asks for its range just before it is configured. Outputs pass 0x60001 where
    // inputs pass 0x50001 or 0x50002.
    EXPECT_EQ(Calls(), (Lines{"meQueryInfoDevice(0)", "meQuerySubdeviceCaps(0,2)", "meQuerySubdeviceType(0,2)",
                              "meQueryRangeInfo(0,2,0)", Config(0, 2, 0, 0, 0x60001, 0x70001, 0x80001),
                              "meQueryRangeInfo(0,2,1)", Config(0, 2, 1, 1, 0x60001, 0x70001, 0x80001)}));
    b.Set("AO0", 5.0L);
    b.Set("AO1", 0.01L);
    b.h.Step();
    // All values are converted first and then written in one call. 5 V in -10 to 10 V is 15 / 20 *
    // 65535 = 49151.25, sent as 49151; 0.01 A in 0 to 0.02 A is 0.5 * 4095 = 2047.5, sent as 2048.
    EXPECT_EQ(Calls(), (Lines{"meUtilityPhysicalToDigital(-10,10,65535,5)", "meUtilityPhysicalToDigital(0,0.02,4095,0.01)",
                              Single(2, Entry(0, 2, 0, true, 49151, 0) + Entry(0, 2, 1, true, 2048, 0))}));
    b.h.Stop();
}

// ===================================================================================== counter

TEST_F(MeilhausIDSTest, CounterResetsLoadsAndReads) {
    auto bench = BenchFor(kBoard0, kCounter);
    IdsBench& b = *bench;
    Lines inputs;
    for (const auto& pin : b.hardware->Inputs) inputs.push_back(pin->PinLabel);
    EXPECT_EQ(inputs, (Lines{"CW", "|LD", "|RST"}));
    // Load and reset act on a falling edge. Both inputs are raised before the start so that the
    // first step sees none and simply reads.
    b.Set("|LD", 5.0L);
    b.Set("|RST", 5.0L);
    b.h.Start();
    Calls();
    setenv("FAKE_IDS_IN", "1234", 1);
    const std::string read = Single(1, Entry(0, 4, 0, false, 1234, 0));
    b.h.Step();
    EXPECT_EQ(Calls(), (Lines{read}));
    // The count is passed on as it is, without range or conversion.
    EXPECT_EQ(b.Read("CR"), 1234.0L);

    // Both fall in one step: the reset only.
    b.Set("|RST", 0.0L);
    b.Set("|LD", 0.0L);
    b.Set("CW", 2.5L);
    b.h.Step();
    // The reset is followed by writing 65535, and CW is not used in this step.
    EXPECT_EQ(Calls(), (Lines{"meIOResetSubdevice(0,4,0)", Single(1, Entry(0, 4, 0, true, 65535, 0))}));
    // The next step sees the load's falling edge: round half to even.
    b.h.Step();
    // CW is 2.5 and becomes 2. The load that fell together with the reset is put off by a step,
    // not lost.
    EXPECT_EQ(Calls(), (Lines{Single(1, Entry(0, 4, 0, true, 2, 0))}));
    b.h.Step();
    // "|LD" is still low, but without a new edge the step goes back to reading. The rising edge
    // further down does not load either.
    EXPECT_EQ(Calls(), (Lines{read}));
    b.Set("|LD", 5.0L);
    b.h.Step();
    EXPECT_EQ(Calls(), (Lines{read}));
    b.Set("|LD", 0.0L);
    b.Set("CW", 70000.0L);  // as an unsigned 16-bit value
    b.h.Step();
    // The value wraps instead of being limited: 70000 - 65536 = 4464.
    EXPECT_EQ(Calls(), (Lines{Single(1, Entry(0, 4, 0, true, 70000 & 0xFFFF, 0))}));
    b.h.Stop();
}

// ===================================================================================== others

TEST_F(MeilhausIDSTest, UnsupportedAndInterruptSubdevices) {
    auto bench = BenchFor(kBoard1, kUnknown);
    IdsBench& b = *bench;
    b.h.Start();
    EXPECT_EQ(Calls(), (Lines{"meQueryInfoDevice(1)", "meQuerySubdeviceCaps(1,1)", "meQuerySubdeviceType(1,1)",
                              Config(1, 1, -1, 0, 0x50001), Config(1, 1, -1, 0, 0x50001)}));
    setenv("FAKE_IDS_IN", "3,4", 1);
    const int64_t before = clock.PerformanceCounter();
    b.h.Step();
    EXPECT_EQ(clock.PerformanceCounter() - before, 2 * 1000000);  // bus 0x1A0002
    // No range: the conversion is asked with a maximum raw value of 0 and answers nothing.
    EXPECT_EQ(Calls(), (Lines{Single(1, Entry(1, 1, 0, false, 3, 0)), "meUtilityDigitalToPhysical(0,0,0,3,0,0)",
                              Single(1, Entry(1, 1, 1, false, 4, 0)), "meUtilityDigitalToPhysical(0,0,0,4,0,0)"}));
    // The raw value 4 was read, but without a range the pin stays at 0.
    EXPECT_EQ(b.Read("nc1"), 0.0L);
    b.h.Stop();

    auto irq = BenchFor(kBoard1, kIrq);
    irq->h.Start();
    // An interrupt subdevice is queried like the others but gets no configuration call, and its
    // steps call nothing.
    EXPECT_EQ(Calls(), (Lines{"meQueryInfoDevice(1)", "meQuerySubdeviceCaps(1,0)", "meQuerySubdeviceType(1,0)"}));
    irq->h.Step(2);
    EXPECT_TRUE(Calls().empty());
    irq->h.Stop();
}

TEST_F(MeilhausIDSTest, NoDeviceConfiguresWithIndexMinusOneAndStepsNothing) {
    Bench<TIDSInterface> bench;
    // Loading here puts "meOpen(0)" in the log, where the next line drops it; the start below then
    // shows its own calls alone.
    ASSERT_TRUE(LoadMeIDSLibrary());
    Calls();
    bench.h.Start();
    // Device number 0 becomes index -1, and the queries are still made with it. The single "nc"
    // pin gives one configuration call.
    EXPECT_EQ(Calls(), (Lines{"meQueryInfoDevice(-1)", "meQuerySubdeviceCaps(-1,0)", "meQuerySubdeviceType(-1,0)",
                              Config(-1, 0, -1, 0, 0x50001)}));
    bench.h.Step(2);
    EXPECT_TRUE(Calls().empty());
    bench.h.Stop();
}

// ===================================================================================== record

TEST_F(MeilhausIDSTest, RecordRoundTripsAndConfiguresWhenRead) {
    auto bench = BenchFor(kBoard0, kAnalogIn);
    TIDSInterface& driver = bench->driver();
    driver.Configure();
    driver.Port().Pins[2]->Option1 = 1;
    // RangeIndex() returns a reference into the pin. Range 3 on a differential channel is set here
    // without configuring again, so the record holds a pair that reading has to correct.
    TIDSPort::RangeIndex(*driver.Port().Pins[2]) = 3;
    driver.Dir = {1, 0, 1, 0};
    driver.CounterMode = 4;
    driver.Reserved = 77;
    driver.BuildPinTable();
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    // The driver's sixteen Integers come first.
    {
        TIDSInterface plain;
        ReadRecord(data, [&](QIODevice*, TReader& r) {
            std::vector<int32_t> head;
            for (int k = 0; k < 16; ++k) head.push_back(r.ReadInteger());
            // In order: device 1 and subdevice 1, the four directions 1, 0, 1, 0, then the counter
            // mode 4 in eighth place, the clock code 0x40004 and, in eleventh place, Reserved with
            // 77. A change of this order would make stored circuits unreadable.
            EXPECT_EQ(head, (std::vector<int32_t>{1, 1, 1, 0, 1, 0, 0, 4, 0x40004, 0, 77, 0x70001, 0x80001, 0, 0, 0}));
        });
    }
    Calls();
    TIDSInterface copy;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { copy.readFromStream(s, r); });
    const Lines calls = Calls();
    // Reading a record configures the board at once: three queries, then a range query and a
    // configuration for each of 16 channels. Channel i starts at calls[3 + 2 * i], so channel 2 is
    // at 7 and 8.
    ASSERT_EQ(calls.size(), 3u + 32u);
    EXPECT_EQ(calls[0], "meQueryInfoDevice(0)");
    EXPECT_EQ(calls[7], "meQueryRangeInfo(0,1,2)");  // channel 2, differential: range 3 becomes 2
    EXPECT_EQ(calls[8], Config(0, 1, 2, 2, 0x50002, 0x70001, 0x80001));
    EXPECT_EQ(copy.Port().PinCount(), 16);
    EXPECT_EQ(copy.Port().SubdeviceType, 0x180002);
    EXPECT_EQ(copy.BusType, 0x1A0001);
    // Byte for byte, once the same configuration ran on both.
    driver.Configure();
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { copy.writeToStream(s, w); }),
              WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); }));

    // A record that breaks off anywhere is refused and changes nothing.
    TIDSInterface target;
    // A value unlike the 77 in the record, so that a partly applied read would show in the
    // comparison.
    target.Reserved = 5;
    const QByteArray original = WriteRecord([&](QIODevice* s, TWriter& w) { target.writeToStream(s, w); });
    // Breaks near the start, further in, in the middle and just before the end. The last one
    // matters most: nearly everything has been read by then, and still nothing may be applied.
    for (qsizetype cut : {qsizetype{10}, qsizetype{64}, data.size() / 2, data.size() - 3}) {
        SCOPED_TRACE(cut);
        EXPECT_THROW(ReadRecord(data.left(cut), [&](QIODevice* s, TReader& r) { target.readFromStream(s, r); }),
                     EReadError);
        EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { target.writeToStream(s, w); }), original);
    }
    Calls();
    // The next run start configures again.
    bench->h.Start();
    // The driver was configured twice before, yet the start makes all 3 + 32 calls again.
    EXPECT_EQ(Calls().size(), 35u);
    bench->h.Stop();
}

// ===================================================================================== missing

TEST_F(MeilhausIDSTest, WithoutTheLibraryTheDialogIsEmptyAndTheBoardInert) {
    UseLibrary("nosingle");
    Bench<TIDSInterface> bench;
    Lines rows;
    Edit(*bench.hardware, [&](TIDSInterface& driver, TPropDialog& dialog) {
        rows = VisibleRows(dialog.Page());
        // The device row is not even created without the library, so code that uses it has to
        // allow for null.
        EXPECT_EQ(driver.DeviceRow, nullptr);
        return 1;
    });
    EXPECT_EQ(rows, (Lines{"Zur Laufzeit einstellbar"}));
    EXPECT_EQ(messages, (Lines{"Meilhaus IDS (meIDSmain.dll)"}));
    messages.clear();

    TIDSInterface& driver = bench.driver();
    // A device is set by hand so that the board stays idle because of the missing library and not
    // because none was chosen.
    driver.DeviceNumber = 1;
    for (int run = 0; run < 2; ++run) {
        bench.h.Start();
        driver.Port().Pins[0]->SetValue(1.5L);
        bench.h.Step(2);
        // The steps leave the pin alone, so the value set by hand is still there.
        EXPECT_EQ(bench.Read("nc"), 1.5L);
        bench.h.Stop();
    }
    // Each start reports the missing library once; the steps do not repeat it.
    EXPECT_EQ(messages, (Lines{"Meilhaus IDS (meIDSmain.dll)", "Meilhaus IDS (meIDSmain.dll)"}));
    EXPECT_TRUE(Calls().empty());
}

TEST_F(MeilhausIDSTest, RangeTexts) {
    struct Case {
        int32_t unit;
        double minimum, maximum;
        const char* text;
    };
    // The minimum is right-aligned to 12 characters and the maximum is not padded. 0x170001 adds
    // "V", 0x170002 adds "A", and other units leave a blank in that place. Two decimals are kept:
    // 0.004 shows as 0.00 and 0.126 as 0.13.
    for (const Case& c : {Case{0x170001, -10, 10, "      -10.00V ... 10.00V"},
                          Case{0x170002, 0.004, 0.02, "        0.00A ... 0.02A"},
                          Case{0x170009, -1234567.891, 1e3, " -1234567.89  ... 1000.00 "},
                          Case{0, -0.25, 0.126, "       -0.25  ... 0.13 "}}) {
        EXPECT_EQ(IDSRangeText(c.unit, c.minimum, c.maximum), c.text);
    }
}

}  // namespace
}  // namespace nemrix::hwtest
