// The BMC boards against fake device controls (tests/common/FakeActiveX.h): every dispatch call is
// logged with its arguments, and reads answer from the test's script. Without a test host the
// platform's host creates no control, as on every Linux machine.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QVariant>

#include "common/FakeActiveX.h"
#include "core/model/GrundBT.h"
#include "core/stream/IniFile.h"
#include "core/text/TextUtils.h"
#include "hardware/boards/BoardDrivers.h"
#include "hardware/boards/IO_BMC_Device.h"
#include "hardware/boards/IO_BMC_LIBADX.h"
#include "hardware/boards/IO_BMC_PC20.h"
#include "hardware/boards/IO_BMC_USB_AD16f.h"
#include "hardware/boards/IO_BMC_iM_AD25a.h"
#include "hardware/boards/IO_MEMPIO.h"
#include "hardware/boards/io_BMC_memADDA.h"
#include "hardware/boards/io_BMC_memADfo.h"
#include "hardware/framework/test_HardwareFixture.h"

namespace nemrix::hwtest {
namespace {

using platform::ActiveXCall;
using test::FakeActiveXRecord;

// One expected call: dispatch id, kind, arguments.
struct Expected {
    // The dispatch id alone does not tell a read from a write, since one id can serve both; the
    // kind decides.
    int dispId;
    ActiveXCall kind;
    QVariantList args;
};

// Wraps a 16-bit argument. Same compares the types of the variants too, so a plain int 1 would not
// match a control argument passed as a qint16 1.
QVariant I16(int value) { return QVariant::fromValue(static_cast<qint16>(value)); }

// Reduces the records to the three parts that are compared and keeps their order, which Same
// checks as well.
std::vector<Expected> Strip(const std::vector<FakeActiveXRecord>& calls) {
    std::vector<Expected> out;
    for (const auto& call : calls) out.push_back({call.dispId, call.kind, call.args});
    return out;
}

// Prints the type name behind each value, because two calls that differ only in int against short
// would otherwise read the same in a failure message.
std::string Describe(const std::vector<Expected>& calls) {
    std::string text;
    for (const auto& call : calls) {
        text += std::to_string(call.dispId) + "/" + std::to_string(static_cast<int>(call.kind)) + "(";
        for (const QVariant& arg : call.args) text += arg.toString().toStdString() + ":" + arg.typeName() + " ";
        text += ") ";
    }
    return text;
}

// Two lists are the same if they have equal length and agree position by position. Arguments are
// compared by type before value, since QVariant's own comparison converts between number types and
// would take 1 as int for 1 as short.
bool Same(const std::vector<Expected>& a, const std::vector<Expected>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].dispId != b[i].dispId || a[i].kind != b[i].kind || a[i].args.size() != b[i].args.size()) return false;
        for (int k = 0; k < a[i].args.size(); ++k) {
            if (a[i].args[k].metaType() != b[i].args[k].metaType() || a[i].args[k] != b[i].args[k]) return false;
        }
    }
    return true;
}

// The expected list is variadic because the preprocessor splits a braced list at its commas. The
// first argument is evaluated once, so a call that empties the log, such as host.log.Take(), can
// be passed directly.
#define EXPECT_CALLS(actual, ...)                                                      \
    do {                                                                               \
        const std::vector<Expected> expected_ = __VA_ARGS__;                           \
        const std::vector<Expected> actual_ = Strip(actual);                           \
        EXPECT_TRUE(Same(actual_, expected_)) << "actual:   " << Describe(actual_)     \
                                              << "\nexpected: " << Describe(expected_); \
    } while (0)

constexpr ActiveXCall kGet = ActiveXCall::PropertyGet;
constexpr ActiveXCall kPut = ActiveXCall::PropertyPut;
constexpr ActiveXCall kMethod = ActiveXCall::Method;

// Common ground of the board tests: it registers the drivers, collects the captions of driver
// messages and owns a fake control host. The host takes part only in tests that install it with
// ScopedActiveXHost; the others run against the platform's host.
class BMCTest : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterBoardDrivers();
        // The hook holds this fixture's address, so TearDown has to remove it before the fixture
        // goes away.
        SetDriverMessageHook([this](const std::string& caption, const std::string&) { messages.push_back(caption); });
    }
    void TearDown() override {
        SetDriverMessageHook(nullptr);
        // Some tests end with the running flag set, which shortens the dialogs; left on, it would
        // carry over into the next test.
        SetRunningFlag(false);
        HardwareTest::TearDown();
    }

    // The rows of a dialog by caption.
    static TComboPropEditor* Combo(TPropDialog& dialog, const std::string& caption) {
        // A missing caption and a row of another kind both end as nullptr, because dynamic_cast
        // passes a null pointer through.
        auto* row = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), caption));
        return row == nullptr ? nullptr : &row->ComboEditor();
    }
    static TEditProp* Edit(TPropDialog& dialog, const std::string& caption) {
        return dynamic_cast<TEditProp*>(FindRow(dialog.Page(), caption));
    }
    // The captions come in the order of the rows, so comparing the list checks which rows exist
    // and how they are arranged.
    static std::vector<std::string> Captions(TPropDialog& dialog) {
        std::vector<std::string> captions;
        for (TProp* row : dialog.Page().Rows()) captions.push_back(row->Caption());
        return captions;
    }

    // The driver's record and the record of a fresh driver that read it.
    template <class Driver>
    static void ExpectRoundTrip(Driver& driver) {
        // Writes the driver, reads the bytes into a new driver and writes that one again. Equal
        // bytes show that reader and writer agree on order and width of the fields, without naming
        // a single field here.
        const QByteArray stored = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
        Driver copy;
        ReadRecord(stored, [&](QIODevice* s, TReader& r) { copy.readFromStream(s, r); });
        EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { copy.writeToStream(s, w); }), stored);
    }

    // Tests replace its answer function to script what the control returns; its log gathers the
    // calls of the controls it made.
    test::FakeActiveXHost host;
    std::vector<std::string> messages;
};

// ===================================================================================== meM-PIO

class MemPioTest : public BMCTest {
protected:
    void SetUp() override {
        BMCTest::SetUp();
        // PortIn answers with the member as it stands at the time of the call, so a test can
        // change the input pattern between two steps. Other calls get an empty variant.
        host.answer = [this](test::FakeActiveXCall& call) -> QVariant {
            if (call.dispId == MemPioDispId::PortIn) return portIn;
            return {};
        };
    }
    int portIn = 0;
};

TEST_F(MemPioTest, ConstructionSwitchesErrorsOffAndSelectsNoCard) {
    platform::ScopedActiveXHost scoped(host);
    for (const char* name : {"TBMCMEMPIO", "TBMCUSBPIO"}) {
        SCOPED_TRACE(name);
        // Empties the log so that the second name is not compared with calls left from the first.
        host.log.Take();
        std::unique_ptr<TBauteil> object = CreateComponentByName(name);
        // These casts are unchecked: both names must create a TBTHardware whose driver is a
        // TBMCMEMPIO or derived from it.
        auto& driver = static_cast<TBMCMEMPIO&>(*static_cast<TBTHardware&>(*object).Driver);
        EXPECT_EQ(host.classIds.back(), "{EF954698-F5A8-11D3-8314-00105A3831C1}");
        // Order counts: errors are switched off before the first card number, 0, is set.
        EXPECT_CALLS(host.log.Take(), {{9, kPut, {true}}, {3, kPut, {0}}});
        EXPECT_TRUE(driver.IsLegacy);
        // 0x8A is 0x80, the value with every port an output, plus 0x02 for port B and 0x08 for the
        // upper half of port C as inputs. The port checks that follow show the same split.
        EXPECT_EQ(driver.Directions, 0x8A);
        EXPECT_FALSE(driver.PortA().IsInputPort);
        EXPECT_TRUE(driver.PortB().IsInputPort);
        EXPECT_FALSE(driver.PortCL().IsInputPort);
        EXPECT_TRUE(driver.PortCH().IsInputPort);
        // The upper half counts its pins from 0 while the labels go on from the lower half, so pin
        // 0 is C4.
        EXPECT_EQ(driver.PortCH().Pins[0]->Label, "C4");
        EXPECT_EQ(driver.PortA().Pins[7]->Description, "Port A - Bit 7");
        EXPECT_EQ(driver.PortA().Name, "Port A als Ausgang");
        EXPECT_EQ(driver.PortCH().Name, "Port C als Eingang (Bit 4..7)");
    }
    TBMCUSBPIO usb;
    EXPECT_EQ(usb.Name, "BMC USB-PIO");
    EXPECT_EQ(usb.BiboName(), "BMC\rUSB-PIO");
    EXPECT_EQ(usb.Praefix(), "USB-PIO-");
    // Set before the next driver is built, because the constructor already fills in the port
    // names.
    SetLanguageIndex(2);
    TBMCMEMPIO french;
    // The literal is split because a hex escape takes in all hex digits that follow: written in
    // one piece, the last e would become part of the escape.
    EXPECT_EQ(french.PortB().Name, "Port B en entr\xE9" "e");
    EXPECT_EQ(french.PortCL().Name, "Port C en sortie (Bit 0..3)");
    SetLanguageIndex(1);
    // The driver built under the French setting gets its names in the new language here.
    french.UpdatePorts();
    EXPECT_EQ(french.PortCL().Name, "Port C as output (Bit 0..3)");
    // BMCTest's own TearDown does not touch the language, so the test puts it back itself.
    SetLanguageIndex(0);
}

TEST_F(MemPioTest, DeviceZeroNeverReachesTheControlInAStep) {
    platform::ScopedActiveXHost scoped(host);
    Bench<TBMCMEMPIO> bench;
    // Drops the calls made during construction; what follows belongs to the start alone.
    host.log.Take();
    bench.h.Start();
    EXPECT_CALLS(host.log.Take(), {{3, kPut, {0}}});
    bench.Set("A0", 5.0L);
    for (int i = 0; i < 5; ++i) {
        // 60 ms is past the 50 ms poll interval, so a poll would be due in each of these steps.
        // The log stays empty because of device 0, not because of the time.
        clock.AdvanceMs(60);
        bench.h.Step();
    }
    EXPECT_TRUE(host.log.Take().empty());
    bench.h.Stop();
}

TEST_F(MemPioTest, StartSetsCardAndDirectionsAndPortsWriteOnlyChanges) {
    platform::ScopedActiveXHost scoped(host);
    Bench<TBMCMEMPIO> bench;
    bench.driver().BaseAddress = 0x12;
    host.log.Take();
    bench.h.Start();
    // After the card number come the directions of A, B, C low and C high, 1 for an output and 0
    // for an input. The default 0x8A therefore gives 1, 0, 1, 0.
    EXPECT_CALLS(host.log.Take(), {{3, kPut, {0x12}}, {5, kPut, {1}}, {6, kPut, {0}}, {7, kPut, {1}}, {8, kPut, {0}}});

    // C low output, C high input: port C carries the low pattern with bits 4..7 zero whatever the
    // high half reads.
    portIn = 0xF3;
    bench.Set("A1", 5.0L);
    bench.Set("C0", 5.0L);
    bench.Set("C2", 5.0L);
    bench.h.Step();
    // Port C is read for its input half before its output half is written. C0 and C2 give 0x01 +
    // 0x04 = 0x05; the 0xF read in the upper half does not get into the written value.
    EXPECT_CALLS(host.log.Take(), {{14, kPut, {I16(1), 0x02}},
                                   {17, kGet, {I16(2)}},
                                   {17, kGet, {I16(3)}},
                                   {14, kPut, {I16(3), 0x05}}});
    EXPECT_EQ(bench.Read("B0"), 5.0L);
    EXPECT_EQ(bench.Read("B2"), 0.0L);
    EXPECT_EQ(bench.Read("C4"), 5.0L);
    EXPECT_EQ(bench.Read("C7"), 5.0L);

    // Unchanged outputs are not written again; a changed low half is.
    bench.h.Step(3);
    // The log was emptied after the first step, so the count covers just these three steps.
    EXPECT_EQ(host.log.Count(14), 0);
    bench.Set("C2", 0.0L);
    bench.h.Step();
    // Filtered by id, because the input reads go on in each step and would fill the full log.
    EXPECT_CALLS(host.log.With(14), {{14, kPut, {I16(3), 0x01}}});
    bench.h.Stop();

    // The next run writes its outputs again at its first step.
    bench.h.Start();
    host.log.Take();
    bench.h.Step();
    // Two writes, port A and port C, although no pin has changed since the last run: what was sent
    // last does not carry over from one run to the next.
    EXPECT_EQ(host.log.Count(14), 2);
    bench.h.Stop();
}

TEST_F(MemPioTest, AllOutputsWriteBothHalvesOfPortCOncePerStep) {
    platform::ScopedActiveXHost scoped(host);
    Bench<TBMCMEMPIO> bench([](TBTHardware& hw) {
        auto& driver = static_cast<TBMCMEMPIO&>(*hw.Driver);
        // The order matters: the ports follow the directions, the pin table follows the ports, and
        // the hardware takes its pin counts from the rebuilt table before it names the pins.
        driver.Directions = 0x80;  // every port an output
        driver.UpdatePorts();
        driver.BuildPinTable();
        hw.SetInputCount(driver.InputCount);
        hw.SetOutputCount(driver.OutputCount());
        hw.NameInputPins();
        hw.NameOutputPins();
    });
    // A device other than 0 is needed, since device 0 would keep the steps from calling the
    // control.
    bench.driver().BaseAddress = 1;
    bench.h.Start();
    bench.Set("C1", 5.0L);
    bench.Set("C6", 5.0L);
    host.log.Take();
    bench.h.Step();
    // C1 gives 0x02 and C6 gives 0x40, joined into one write of 0x42. Ports A and B are written
    // too although they are 0, because the first step of a run sends its outputs whatever they
    // hold.
    EXPECT_CALLS(host.log.Take(), {{14, kPut, {I16(1), 0}}, {14, kPut, {I16(2), 0}}, {14, kPut, {I16(3), 0x42}}});
    bench.h.Stop();
}

TEST_F(MemPioTest, PollsAtMostOncePer50ms) {
    platform::ScopedActiveXHost scoped(host);
    Bench<TBMCMEMPIO> bench;
    bench.driver().BaseAddress = 1;
    bench.h.Start();
    // The step width is chosen to meet the limit exactly: if 50 ms were already enough, the 300 ms
    // would hold 6 polls instead of 5.
    for (int i = 0; i < 30; ++i) {  // 300 ms in steps of 10 ms
        clock.AdvanceMs(10);
        bench.h.Step();
    }
    // More than 50 ms must have passed: at 60, 120, 180, 240, 300.
    EXPECT_EQ(host.log.Count(MemPioDispId::PollDevice), 5);
    bench.h.Stop();
}

TEST_F(MemPioTest, DialogSetsDeviceAndDirectionsAndHidesThemDuringARun) {
    platform::ScopedActiveXHost scoped(host);
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<TBMCMEMPIO> bench;
    TBMCMEMPIO& driver = bench.driver();
    // The presenter runs this in place of a user while the dialog is open. The result stands for
    // the button: 1 accepts, 2 cancels.
    presenter.script = [&](TPropDialog& dialog) {
        TEditProp* device = Edit(dialog, "Ger\xE4t [hex]");
        EXPECT_NE(device, nullptr);
        // EXPECT_NE carries on after a failure, and gtest's ASSERT macros cannot be used in a
        // function that returns a value, so the script leaves by hand before it would use a null
        // row.
        if (device == nullptr) return 2;
        EXPECT_EQ(device->EditEditor().Text(), "0000");
        // The field is read as hexadecimal and takes small letters: 00a1 becomes 0xA1, which is
        // 161.
        device->EditEditor().SetText("00a1");
        EXPECT_EQ(Captions(dialog), (std::vector<std::string>{"Ger\xE4t [hex]", "Richtung", "Port A", "Port B",
                                                              "Port CL", "Port CH", "Zur Laufzeit einstellbar"}));
        if (Combo(dialog, "Port CH") == nullptr) return 2;
        EXPECT_EQ(Combo(dialog, "Port A")->ItemIndex(), 1);
        EXPECT_EQ(Combo(dialog, "Port B")->ItemIndex(), 0);
        // Item 0 is input and item 1 is output, as the two checks of the default directions above
        // show.
        Combo(dialog, "Port A")->UserSelect(0);
        EXPECT_TRUE(driver.PortA().IsInputPort);  // at once
        Combo(dialog, "Port CH")->UserSelect(1);
        return 1;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    EXPECT_EQ(driver.BaseAddress, 0xA1);
    // The device number must reach the sub-ports as well as the driver.
    EXPECT_EQ(driver.PortCH().BaseAddress, 0xA1);
    // Port A is now an input, which adds 0x10; port B keeps 0x02; the upper half of port C became
    // an output and loses its 0x08. The sum is 0x92.
    EXPECT_EQ(driver.Directions, 0x80 | 0x10 | 0x02);
    EXPECT_TRUE(driver.PortA().IsInputPort);
    EXPECT_FALSE(driver.PortCH().IsInputPort);
    ExpectRoundTrip(driver);

    // Cancelled, the directions chosen at once go back.
    presenter.script = [&](TPropDialog& dialog) {
        // The choice reaches the driver while the dialog is still open, so cancelling has to undo
        // it and not merely skip a final copy.
        Combo(dialog, "Port B")->UserSelect(1);
        EXPECT_FALSE(driver.PortB().IsInputPort);
        return 2;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 2);
    EXPECT_TRUE(driver.PortB().IsInputPort);

    // During a run only the device row.
    SetRunningFlag(true);
    presenter.script = [&](TPropDialog& dialog) {
        EXPECT_EQ(Captions(dialog), std::vector<std::string>{"Ger\xE4t [hex]"});
        return 1;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    // Accepting a dialog without direction rows must leave the directions as they were.
    EXPECT_EQ(driver.Directions, 0x80 | 0x10 | 0x02);
    EXPECT_TRUE(messages.empty());
}

// ===================================================================================== meM-ADDA, meM-ADfo

class MemAnalogTest : public BMCTest {
protected:
    void SetUp() override {
        BMCTest::SetUp();
        host.answer = [this](test::FakeActiveXCall& call) -> QVariant {
            if (call.dispId == MemAnalogDispId::PortIn) return portIn;
            // Answers half the channel number as a float, so channel 16 reads 8.0 and a swapped
            // channel would show in its pin.
            if (call.dispId == MemAnalogDispId::AnalogIn) return QVariant(0.5f * call.args.value(0).toFloat());
            return {};
        };
    }
    int portIn = 0;
};

TEST_F(MemAnalogTest, AddaLimitsItsOutputAndWritesOnlyChanges) {
    platform::ScopedActiveXHost scoped(host);
    Bench<TBMCMEMADDA> bench;
    EXPECT_EQ(host.classIds.back(), "{5653F80C-009B-11D4-831F-00105A3831C1}");
    // The same two steps as on the meM-PIO, errors off and then card 0, but under this control's
    // own dispatch ids.
    EXPECT_CALLS(host.log.Take(), {{5, kPut, {true}}, {1, kPut, {0}}});
    bench.driver().BaseAddress = 0x0B;
    bench.h.Start();
    EXPECT_CALLS(host.log.Take(), {{1, kPut, {0x0B}}});

    // The first step writes the output and the digital outputs, reads everything else.
    portIn = 0x1F3;
    bench.Set("AO1", 7.5L);
    bench.h.Step();
    std::vector<Expected> first;
    for (int n = 1; n <= 16; ++n) first.push_back({9, kGet, {n}});
    // The pin holds 7.5 V but 5 V goes out. The argument is a float variant, because a double 5.0
    // would fail the type comparison.
    first.push_back({10, kPut, {1, QVariant(5.0f)}});
    // Digital port 1 is read and port 2 is written, after the analog part of the step.
    first.push_back({16, kGet, {I16(1)}});
    first.push_back({14, kPut, {I16(2), 0}});
    EXPECT_CALLS(host.log.Take(), first);
    EXPECT_EQ(bench.Read("AI16"), 8.0L);
    EXPECT_EQ(bench.Read("DI1"), 5.0L);
    EXPECT_EQ(bench.Read("DI2"), 5.0L);
    EXPECT_EQ(bench.Read("DI3"), 0.0L);
    EXPECT_EQ(bench.Read("DI4"), 0.0L);
    EXPECT_EQ(bench.driver().AOut().Pins[0]->Value, 7.5L);  // the pin keeps its value

    // 6 V is still 5 V at the module: nothing new. A changed output goes out.
    bench.Set("AO1", 6.0L);
    bench.Set("DO3", 5.0L);
    bench.h.Step();
    EXPECT_EQ(host.log.Count(MemAnalogDispId::AnalogOut), 0);
    // DO3 is the third line, bit 2, hence 0x04.
    EXPECT_CALLS(host.log.With(14), {{14, kPut, {I16(2), 0x04}}});
    bench.Set("AO1", -1.25L);
    // Clears the calls of the step before, so the filter finds the new output alone.
    host.log.Take();
    bench.h.Step();
    // -1.25 lies inside the limits and is exact in a float, so it arrives unchanged.
    EXPECT_CALLS(host.log.With(10), {{10, kPut, {1, QVariant(-1.25f)}}});
    bench.h.Stop();
}

TEST_F(MemAnalogTest, AddaPollsAlsoWithDeviceZero) {
    platform::ScopedActiveXHost scoped(host);
    Bench<TBMCMEMADDA> bench;
    bench.h.Start();
    host.log.Take();
    for (int i = 0; i < 12; ++i) {
        clock.AdvanceMs(10);
        bench.h.Step();
    }
    // The steps cover 120 ms, with polls at 60 and 120 ms. The analog inputs do not wait for the
    // poll: 16 reads in each of the 12 steps.
    EXPECT_EQ(host.log.Count(MemAnalogDispId::PollDevice), 2);
    EXPECT_EQ(host.log.Count(MemAnalogDispId::AnalogIn), 12 * 16);
    bench.h.Stop();
}

TEST_F(MemAnalogTest, NamesOfTheThreeModules) {
    platform::ScopedActiveXHost scoped(host);
    // The carriage return divides the two lines of the name on the symbol; Beschriftung gives the
    // same text on one line.
    TBMC_USB_AD12 usb;
    EXPECT_EQ(usb.Name, "BMC\rUSB-AD12");
    EXPECT_EQ(usb.BiboName(), "BMC\rUSB-AD12");
    EXPECT_EQ(usb.Beschriftung(), "BMC USB-AD12");
    EXPECT_EQ(usb.Praefix(), "USB-AD12-");
    TBMCMEMADDA adda;
    EXPECT_EQ(adda.Name, "BMC\rmeM-ADDA");
    EXPECT_EQ(adda.Beschriftung(), "BMC meM-ADDA");
    EXPECT_TRUE(adda.IsLegacy);
    EXPECT_EQ(adda.AIn().Pins[0]->Description, "Analog IN1");
    EXPECT_EQ(adda.DOut().Pins[3]->Label, "DO4");
    EXPECT_EQ(adda.DIn().Pins[0]->Description, "DIn 1");
    // Changed before the ADfo is built, so that its ports are named in English from the start. The
    // ADDA above keeps the names it was built with.
    SetLanguageIndex(1);
    TBMCMEMADFO adfo;
    EXPECT_EQ(host.classIds.back(), "{119E24F6-A019-11D4-83B3-00105A3831C1}");
    EXPECT_EQ(adfo.Name, "BMC meM-ADfo");
    EXPECT_EQ(adfo.Relays().Name, "Relays");
    EXPECT_EQ(adfo.Relays().Pins[7]->Description, "Relay 8");
    EXPECT_EQ(adfo.Opto().Pins[0]->Label, "D1");
    EXPECT_EQ(adfo.AIn().Pins[0]->Description, "Analogue IN1");
    EXPECT_EQ(adfo.AOut().Pins[0]->Description, "Analogue OUT1");
    SetLanguageIndex(0);
    // Run after the language is back at 0, so both the original and the copy work under the same
    // setting.
    ExpectRoundTrip(adda);
}

TEST_F(MemAnalogTest, AdfoRelaysAndOptoInputs) {
    platform::ScopedActiveXHost scoped(host);
    Bench<TBMCMEMADFO> bench;
    bench.h.Start();
    // 0x81 sets bits 0 and 7, which are D1 and D8.
    portIn = 0x81;
    bench.Set("R2", 5.0L);
    bench.Set("R8", 5.0L);
    host.log.Take();
    bench.h.Step();
    // R2 is bit 1 and R8 is bit 7: 0x02 + 0x80 = 0x82.
    EXPECT_CALLS(host.log.With(14), {{14, kPut, {I16(2), 0x82}}});
    EXPECT_CALLS(host.log.With(16), {{16, kGet, {I16(1)}}});
    EXPECT_EQ(bench.Read("D1"), 5.0L);
    EXPECT_EQ(bench.Read("D2"), 0.0L);
    EXPECT_EQ(bench.Read("D8"), 5.0L);
    bench.h.Step();
    // The log was not emptied between the two steps, so a count of 1 covers both: the second step
    // did not write the unchanged relays again.
    EXPECT_EQ(host.log.Count(14), 1);
    bench.h.Stop();
}

// ===================================================================================== PC20

class PC20Test : public BMCTest {
protected:
    void SetUp() override {
        BMCTest::SetUp();
        host.answer = [](test::FakeActiveXCall& call) -> QVariant {
            // A quarter of the channel number as a double; this control's analog values are
            // doubles, where the meM controls use floats.
            if (call.dispId == PC20DispId::AnalogIn) return QVariant(0.25 * call.args.value(0).toInt());
            // One id serves both reading and writing a line, so the kind is checked too. Odd lines
            // read high, even ones low.
            if (call.dispId == PC20DispId::Digital && call.kind == kGet) return call.args.value(0).toInt() % 2;
            return {};
        };
    }
};

TEST_F(PC20Test, DeviceZeroStartsNothingYetItsPortsCallTheControl) {
    platform::ScopedActiveXHost scoped(host);
    Bench<TBMC_PC20> bench;
    EXPECT_TRUE(host.log.Take().empty());  // no DisableErrors, no card
    bench.h.Start();
    EXPECT_TRUE(host.log.Take().empty());
    // The start leaves Running false for device 0, yet the step below still reads the 16 analog
    // channels.
    EXPECT_FALSE(bench.driver().Running);
    bench.h.Step();
    EXPECT_EQ(host.log.Count(PC20DispId::AnalogIn), 16);
    bench.h.Stop();
}

TEST_F(PC20Test, StartConfiguresTheCardAndEveryStepWritesEveryOutput) {
    platform::ScopedActiveXHost scoped(host);
    Bench<TBMC_PC20> bench([](TBTHardware& hw) {
        auto& driver = static_cast<TBMC_PC20&>(*hw.Driver);
        // The digital ports are groups of eight lines counted from 0. The pin table, counts and
        // names must be rebuilt after the change, in this order, or the bench could not find D10
        // as an input.
        driver.Digital(1).SetIsInput(false);  // lines 9..16 outputs
        driver.BuildPinTable();
        hw.SetInputCount(driver.InputCount);
        hw.SetOutputCount(driver.OutputCount());
        hw.NameInputPins();
        hw.NameOutputPins();
    });
    TBMC_PC20& driver = bench.driver();
    driver.BaseAddress = 3;
    driver.RangeIndex = 2;
    bench.h.Start();
    // Card, then range, then one direction for each group of eight lines. The 1 belongs to the
    // second group, the one turned into outputs above.
    EXPECT_CALLS(host.log.Take(), {{2, kPut, {3}}, {10, kPut, {2}}, {6, kPut, {0}}, {7, kPut, {1}}, {8, kPut, {0}},
                                   {9, kPut, {0}}});
    EXPECT_EQ(driver.Digital(3).BaseAddress, 3);

    bench.Set("AO2", 7.5L);
    bench.Set("D10", 5.0L);
    bench.Set("D11", 2.5L);  // exactly 2.5 is low at the hardware
    // The outputs stay the same in both rounds and the same list is expected twice. Unlike the meM
    // boards, this one does not hold back unchanged values.
    for (int step = 0; step < 2; ++step) {
        bench.h.Step();
        const auto calls = host.log.Take();
        std::vector<Expected> expected;
        for (int n = 1; n <= 16; ++n) expected.push_back({3, kGet, {I16(n)}});
        expected.push_back({4, kPut, {I16(1), 0.0}});
        // 7.5 V goes out as it is; the 5 V limit of the meM-ADDA does not apply here.
        expected.push_back({4, kPut, {I16(2), 7.5}});
        for (int line = 1; line <= 32; ++line) {
            if (line >= 9 && line <= 16) {
                // D10 at 5 V sends 1, D11 at exactly 2.5 V sends 0, so the threshold itself counts
                // as low.
                expected.push_back({5, kPut, {I16(line), line == 10 ? 1 : 0}});
            } else {
                expected.push_back({5, kGet, {I16(line)}});
            }
        }
        EXPECT_CALLS(calls, expected);
    }
    // Channel 4 answers 0.25 * 4 = 1.0. D1 and D25 are odd lines and read 5 V.
    EXPECT_EQ(bench.Read("An4"), 1.0L);
    EXPECT_EQ(bench.Read("D1"), 5.0L);
    EXPECT_EQ(bench.Read("D2"), 0.0L);
    EXPECT_EQ(bench.Read("D25"), 5.0L);
    bench.h.Stop();
}

TEST_F(PC20Test, DialogRowsAndRecord) {
    platform::ScopedActiveXHost scoped(host);
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<TBMC_PC20> bench;
    TBMC_PC20& driver = bench.driver();
    presenter.script = [&](TPropDialog& dialog) {
        EXPECT_EQ(Captions(dialog), (std::vector<std::string>{"Ger\xE4t", "Spannung", "Bereich [Jumper]", "Richtung",
                                                              "Digital [01..08]", "Digital [09..16]",
                                                              "Digital [17..24]", "Digital [25..32]",
                                                              "Zur Laufzeit einstellbar"}));
        // The leading blanks are part of the item texts.
        EXPECT_EQ(Combo(dialog, "Bereich [Jumper]")->Items(),
                  (std::vector<std::string>{"10 V", " 5 V", " 2 V", " 1 V"}));
        // This field is read as decimal, unlike the hexadecimal one of the meM-PIO: 12 stays 12.
        Edit(dialog, "Ger\xE4t")->EditEditor().SetText("12");
        Combo(dialog, "Bereich [Jumper]")->UserSelect(3);
        Combo(dialog, "Digital [25..32]")->UserSelect(1);
        return 1;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    EXPECT_EQ(driver.BaseAddress, 12);
    EXPECT_EQ(driver.RangeIndex, 3);
    EXPECT_FALSE(driver.Digital(3).IsInputPort);
    EXPECT_EQ(bench.hardware->Inputs.size(), 2u + 8u);
    ExpectRoundTrip(driver);

    // A device that is no number changes nothing.
    presenter.script = [&](TPropDialog& dialog) {
        Edit(dialog, "Ger\xE4t")->EditEditor().SetText("1x");
        // This choice is valid on its own, but it must not be stored, because the device text
        // fails to convert. The driver therefore has to convert the number before it takes over
        // anything.
        Combo(dialog, "Bereich [Jumper]")->UserSelect(0);
        return 1;
    };
    EXPECT_THROW(bench.hardware->EditProperties(), EConvertError);
    EXPECT_EQ(driver.BaseAddress, 12);
    EXPECT_EQ(driver.RangeIndex, 3);

    SetRunningFlag(true);
    presenter.script = [&](TPropDialog& dialog) {
        // During a run the direction rows and the run-time option are gone, while device and range
        // can still be changed.
        EXPECT_EQ(Captions(dialog), (std::vector<std::string>{"Ger\xE4t", "Spannung", "Bereich [Jumper]"}));
        return 2;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 2);
    EXPECT_TRUE(messages.empty());
}

TEST_F(PC20Test, NamesInThreeLanguages) {
    // No fake host is installed here: names do not depend on a control.
    SetLanguageIndex(2);
    TBMC_PC20 french;
    EXPECT_EQ(french.Digital(0).Name, "Digitale 1..8");
    EXPECT_EQ(french.Digital(3).Pins[7]->Description, "Digitale 32");
    EXPECT_EQ(french.AIn().Pins[0]->Description, "Analogique In1");
    EXPECT_EQ(french.AOut().Pins[1]->Label, "AO2");
    SetLanguageIndex(1);
    TBMC_PC20 english;
    EXPECT_EQ(english.Digital(1).Name, "Digital 9..16");
    EXPECT_EQ(english.AIn().Name, "Analogue inputs");
    EXPECT_EQ(english.BiboName(), "BMC\rPC16/PC20");
    EXPECT_EQ(english.Beschriftung(), "BMC-PC16/PC20");
    SetLanguageIndex(0);
}

// ===================================================================================== LIBADX

class LibadxTest : public BMCTest {
protected:
    void SetUp() override {
        BMCTest::SetUp();
        host.answer = [this](test::FakeActiveXCall& call) -> QVariant {
            switch (call.dispId) {
                case LibadxDispId::OpenDevice:
                    // Lets a test refuse the opening of a device although its control could be
                    // created.
                    return opens;
                case LibadxDispId::AnalogIn:
                    // Raises the error a control reports in the middle of a read, so a test can
                    // see how the board deals with it.
                    if (throws) throw platform::ActiveXError("device gone");
                    return QVariant(analogIn ? analogIn(call.args.value(0).toInt(), call.args.value(1).toInt())
                                             : 1.5f);
                case LibadxDispId::DigitalInLine:
                    return call.args.value(1).toInt() == 2;
                default:
                    return {};
            }
        };
    }
    // The steps (from 1) in which the board called its control.
    template <class Driver>
    std::vector<int> ServedSteps(Driver& driver, int steps) {
        std::vector<int> served;
        for (int step = 1; step <= steps; ++step) {
            // Emptied before each step, so a step counts as served only by calls of its own. After
            // the loop the log holds just the last step's calls.
            host.log.Take();
            driver.MachEsJetzt();
            if (!host.log.calls.empty()) served.push_back(step);
        }
        return served;
    }
    bool opens = true;
    bool throws = false;
    std::function<float(int channel, int range)> analogIn;
};

TEST_F(LibadxTest, BoardsOfOneDeviceShareOneControl) {
    platform::ScopedActiveXHost scoped(host);
    TBMC_LIBADX a, b, c;
    // The pool finds controls by this name, so it decides which boards share one.
    a.OpenName = "USB-AD share";
    b.OpenName = "USB-AD share";
    c.OpenName = "usb-ad share";
    a.SimStart();
    b.SimStart();
    c.SimStart();
    EXPECT_TRUE(a.Running);
    EXPECT_TRUE(b.Running);
    EXPECT_TRUE(c.Running);
    EXPECT_EQ(host.log.created, 2);  // letter case makes another device
    EXPECT_EQ(a.Control(), b.Control());
    EXPECT_NE(a.Control(), c.Control());
    // a and b count as two users of one control, and the last of them to stop closes it.
    EXPECT_EQ(TLibadxManager::Instance().UseCount("USB-AD share"), 2);
    a.SimStop();
    // Stopping a must not close the device, since b still works with it.
    EXPECT_EQ(host.log.Count(LibadxDispId::CloseDevice), 0);
    b.SimStop();
    c.SimStop();
    // One close for each of the two controls, not one for each of the three boards.
    EXPECT_EQ(host.log.Count(LibadxDispId::CloseDevice), 2);
    EXPECT_EQ(host.log.destroyed, 2);
    EXPECT_EQ(TLibadxManager::Instance().UseCount("USB-AD share"), 0);
    EXPECT_EQ(b.Port().Control, nullptr);
}

TEST_F(LibadxTest, ADeviceThatDoesNotOpenDoesNotStart) {
    platform::ScopedActiveXHost scoped(host);
    opens = false;
    TBMC_LIBADX board;
    board.OpenName = "closed";
    board.SimStart();
    EXPECT_FALSE(board.Running);
    EXPECT_EQ(board.Port().Control, nullptr);
    // Stepping and stopping a board that did not start must be allowed, and the stop must not give
    // the control back a second time.
    board.MachEsJetzt();
    board.SimStop();
    EXPECT_EQ(TLibadxManager::Instance().UseCount("closed"), 0);  // given back all the same
    // The control was created for the attempt to open the device, so it has to be destroyed again
    // after the refusal.
    EXPECT_EQ(host.log.destroyed, 1);
}

TEST_F(LibadxTest, ServedOnTheFirstStepAndEvery101stAndOutputsOnlyOnChange) {
    platform::ScopedActiveXHost scoped(host);
    TBMC_LIBADX board;
    board.OpenName = "steps";
    board.Port().SetFunction(TBMC_LIBADXPort::AnalogIn);
    board.Port().Index = 4;
    board.Port().RangeOrLine = 2;
    board.SimStart();
    host.log.Take();
    // Steps 2 to 101 are left out after the first, so the next served step is 1 + 101 = 102 and
    // the one after it 203.
    EXPECT_EQ(ServedSteps(board, 203), (std::vector<int>{1, 102, 203}));
    EXPECT_EQ(board.Port().Pins[0]->Value, 1.5L);
    board.SimStop();

    // A DigitalOut pin that stays the same all run is sent once.
    board.Port().SetFunction(TBMC_LIBADXPort::DigitalOut);
    board.Port().Pins[0]->SetValue(3.0L);
    board.SimStart();
    host.log.Take();
    const int64_t before = clock.PerformanceCounter();
    // Steps 102 and 203 are served as well, but the value is unchanged and nothing is sent, so
    // only step 1 shows up.
    EXPECT_EQ(ServedSteps(board, 303), std::vector<int>{1});
    // Holds the calls of step 303 alone, because ServedSteps empties the log before each step.
    EXPECT_CALLS(host.log.calls, {});
    board.SimStop();
    board.SimStart();
    host.log.Take();
    board.MachEsJetzt();
    // Index 4 and the pin's 3.0 as the integer 3, sent again because a new run has begun.
    EXPECT_CALLS(host.log.Take(), {{18, kPut, {4, 3}}});
    // Every served step waits 5 ms.
    EXPECT_GE(clock.PerformanceCounter() - before, 4 * 5 * 1000000LL);
    board.SimStop();
}

TEST_F(LibadxTest, EachFunctionCallsItsMember) {
    platform::ScopedActiveXHost scoped(host);
    struct Case {
        // One row of the table: the port function, the word on its pin, its direction, the pin's
        // value before the step, the calls expected from it and the pin's value after it.
        uint8_t function;
        const char* word;
        bool input;
        long double pinValue;
        std::vector<Expected> calls;
        long double after;
    };
    const std::vector<Case> cases = {
        {TBMC_LIBADXPort::AnalogIn, "AIN", true, 0.0L, {{15, kGet, {7, 3}}}, 1.5L},
        {TBMC_LIBADXPort::AnalogOut, "AOUT", false, 2.25L, {{16, kPut, {7, 3, QVariant(2.25f)}}}, 2.25L},
        {TBMC_LIBADXPort::DigitalIn, "DIN", true, 0.0L, {{17, kGet, {7}}}, 0.0L},
        {TBMC_LIBADXPort::DigitalOut, "DOUT", false, 3.5L, {{18, kPut, {7, 4}}}, 3.5L},
        {TBMC_LIBADXPort::DigitalInLine, "DIN", true, 0.0L, {{19, kGet, {7, 3}}}, 0.0L},
        {TBMC_LIBADXPort::DigitalOutLine, "DOUT", false, 5.0L, {{20, kPut, {7, 3, true}}}, 5.0L},
        {TBMC_LIBADXPort::DigitalDirection, "DIR", false, 1.0L, {{21, kPut, {7, 1}}}, 1.0L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        TBMC_LIBADX board;
        board.OpenName = "functions";
        board.Port().SetFunction(c.function);
        // An ASSERT, because the lines below use pin 0 and would reach outside the list without
        // it.
        ASSERT_EQ(board.Port().PinCount(), 1);
        EXPECT_EQ(board.Port().Pins[0]->Label, c.word);
        EXPECT_EQ(board.Port().Pins[0]->Description, c.word);
        EXPECT_EQ(board.Port().IsInputPort, c.input);
        board.Port().Index = 7;
        board.Port().RangeOrLine = 3;
        board.Port().Pins[0]->SetValue(c.pinValue);
        board.SimStart();
        host.log.Take();
        board.MachEsJetzt();
        EXPECT_CALLS(host.log.Take(), c.calls);
        EXPECT_EQ(board.Port().Pins[0]->Value, c.after);
        board.SimStop();
    }
    // An error of the control sets the pin to 0.
    throws = true;
    TBMC_LIBADX board;
    board.OpenName = "functions";
    board.Port().SetFunction(TBMC_LIBADXPort::AnalogIn);
    board.Port().Pins[0]->SetValue(4.0L);
    board.SimStart();
    board.MachEsJetzt();
    EXPECT_EQ(board.Port().Pins[0]->Value, 0.0L);
    board.SimStop();
}

TEST_F(LibadxTest, DialogTakesFunctionAndNumbersOrNothing) {
    platform::ScopedActiveXHost scoped(host);
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<TBMC_LIBADX> bench;
    TBMC_LIBADX& board = bench.driver();
    presenter.script = [&](TPropDialog& dialog) {
        EXPECT_EQ(Combo(dialog, "Function")->Items(), LibadxFunctionNames());
        EXPECT_EQ(Combo(dialog, "Function")->ItemIndex(), 3);
        EXPECT_EQ(Edit(dialog, "Index")->EditEditor().Text(), "0");
        Edit(dialog, "Open")->EditEditor().SetText("USB-AD16f");
        Combo(dialog, "Function")->UserSelect(0);
        Edit(dialog, "Index")->EditEditor().SetText("12");
        Edit(dialog, "Range/Line")->EditEditor().SetText("-3");
        return 1;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    EXPECT_EQ(board.OpenName, "USB-AD16f");
    EXPECT_EQ(board.Port().Function, TBMC_LIBADXPort::AnalogIn);
    EXPECT_EQ(board.Port().Index, 12);
    EXPECT_EQ(board.Port().RangeOrLine, -3);
    // The AnalogIn function reads from the device, so its pin is an output of the component, and
    // the input of the former function is gone.
    EXPECT_EQ(bench.hardware->Outputs.size(), 1u);
    EXPECT_EQ(bench.hardware->Inputs.size(), 0u);
    ExpectRoundTrip(board);

    presenter.script = [&](TPropDialog& dialog) {
        // Function and range are both valid here. They are dropped all the same, because the index
        // does not convert and the dialog takes over either the whole set or none of it.
        Combo(dialog, "Function")->UserSelect(5);
        Edit(dialog, "Index")->EditEditor().SetText("abc");
        Edit(dialog, "Range/Line")->EditEditor().SetText("9");
        return 1;
    };
    EXPECT_THROW(bench.hardware->EditProperties(), EConvertError);
    EXPECT_EQ(board.Port().Function, TBMC_LIBADXPort::AnalogIn);
    EXPECT_EQ(board.Port().Index, 12);
    EXPECT_EQ(board.Port().RangeOrLine, -3);

    // Settings: the device name to open is "ADDRESS".
    QTemporaryDir dir;
    // The file lies in a temporary directory that removes itself when the test ends.
    TIniFile ini(dir.path() + "/HARDWARE.INI", false);
    board.WriteSettings(ini, "HW1");
    EXPECT_EQ(ini.ReadString("HW1", "ADDRESS", ""), "USB-AD16f");
    EXPECT_EQ(ini.ReadString("HW1", "Name", ""), "BMC-LIBADX V4");
    TBMC_LIBADX other;
    other.ReadSettings(ini, "HW1");
    EXPECT_EQ(other.OpenName, "USB-AD16f");
}

TEST_F(LibadxTest, AD25AReadsAllChannelsInOneServedStep) {
    platform::ScopedActiveXHost scoped(host);
    TBMC_AD25A board;
    EXPECT_TRUE(board.IsLegacy);
    EXPECT_EQ(board.OpenName, "0.0.0.0");
    board.OpenName = "10.0.0.7";
    analogIn = [](int channel, int) { return 0.5f * static_cast<float>(channel); };
    board.DOut().Pins[2]->SetValue(5.0L);
    board.SimStart();
    EXPECT_CALLS(host.log.Take(), {{1, kMethod, {QString("im:10.0.0.7")}}});  // the pool opens it, no check
    const int64_t before = clock.PerformanceCounter();
    board.MachEsJetzt();
    const auto calls = host.log.Take();
    std::vector<Expected> expected;
    // Channels are counted from 1 at the control, and the range is 1 for each of them.
    for (int n = 1; n <= 16; ++n) expected.push_back({15, kGet, {n, 1}});
    expected.push_back({20, kPut, {1, 2, true}});
    EXPECT_CALLS(calls, expected);
    // 16 reads and one write make 17 calls with a wait of 25 ms each, 425 ms in one step.
    EXPECT_GE(clock.PerformanceCounter() - before, 17 * 25 * 1000000LL);
    EXPECT_EQ(board.AIn().Pins[15]->Value, 8.0L);
    // The second step falls between two served ones and does not call the control.
    board.MachEsJetzt();
    EXPECT_TRUE(host.log.Take().empty());
    board.SimStop();
    EXPECT_EQ(host.log.Count(LibadxDispId::CloseDevice), 1);
}

TEST_F(LibadxTest, AD16fRangesEachChannelAutomatically) {
    platform::ScopedActiveXHost scoped(host);
    TAD16f board;
    EXPECT_EQ(board.BiboName(), "BMC\rUSB-AD16f");
    EXPECT_EQ(board.Praefix(), "AD16f-");
    board.OpenName = "autorange";
    TAinPort& ain = board.AIn();
    // Without a circuit around the board nothing marks its pins as wired, so the test does it; an
    // unwired channel is passed over.
    for (auto& pin : ain.Pins) pin->Wired = true;
    ain.Pins[1]->Wired = false;
    board.SimStart();
    float volts = 0.5f;
    // Reads the local variable by reference, so the test can change the voltage between steps.
    analogIn = [&](int, int) { return volts; };
    // Channel 0 last read 0.5 V on range step 3: read on step 0.
    ain.Pins[0]->SetValue(0.5L);
    // The start puts the channel on step 3. The checks below build on that, so the test stops here
    // if it does not hold.
    ASSERT_EQ(ain.RangeSteps[0], 3);
    host.log.Take();
    // Puts the clock past the 50 ms that must lie between two readings.
    clock.AdvanceMs(60);
    ain.MachEsJetzt();
    // One channel is read in a step. Channel 0 of the port is channel 1 at the control, and the
    // range step was chosen from the 0.5 V left in the pin before the read.
    EXPECT_CALLS(host.log.Take(), {{15, kGet, {1, 0}}});
    EXPECT_EQ(ain.RangeSteps[0], 0);
    // Channel 1 is not wired: no reading, no waiting, the next step goes on with channel 2.
    ain.MachEsJetzt();
    EXPECT_TRUE(host.log.Take().empty());
    EXPECT_EQ(ain.Channel, 2);
    // Within 50 ms nothing.
    clock.AdvanceMs(10);
    ain.MachEsJetzt();
    EXPECT_TRUE(host.log.Take().empty());
    // Channel 2 at 7 V on step 0 is read again on steps 1, 2 and 3 at once.
    ain.RangeSteps[2] = 0;
    volts = 7.0f;
    clock.AdvanceMs(60);
    ain.MachEsJetzt();
    // 7 V is too much for steps 0, 1 and 2, so the reading is repeated one step higher until step
    // 3 is reached, within a single call and without a further wait.
    EXPECT_CALLS(host.log.Take(), {{15, kGet, {3, 0}}, {15, kGet, {3, 1}}, {15, kGet, {3, 2}}, {15, kGet, {3, 3}}});
    EXPECT_EQ(ain.Pins[2]->Value, 7.0L);
    EXPECT_EQ(ain.RangeSteps[2], 3);

    // The other ports: outputs on change, digital inputs line by line.
    board.AOut().Pins[1]->SetValue(-2.5L);
    board.DOut().Pins[3]->SetValue(5.0L);
    clock.AdvanceMs(60);
    board.AOut().MachEsJetzt();
    board.DIn().MachEsJetzt();
    board.DOut().MachEsJetzt();
    EXPECT_CALLS(host.log.Take(), {{16, kPut, {2, 0, QVariant(-2.5f)}},
                                   {19, kGet, {1, 0}}, {19, kGet, {1, 1}}, {19, kGet, {1, 2}}, {19, kGet, {1, 3}},
                                   {20, kPut, {2, 3, true}}});
    EXPECT_EQ(board.DIn().Pins[2]->Value, 5.0L);
    // Moves the clock on far enough for a new write, so the empty log comes from unchanged values
    // and not from the interval.
    clock.AdvanceMs(60);
    board.AOut().MachEsJetzt();
    board.DOut().MachEsJetzt();
    EXPECT_TRUE(host.log.Take().empty());
    board.SimStop();
}

TEST_F(LibadxTest, DeviceDialogHasOnlyTheOpenRow) {
    platform::ScopedActiveXHost scoped(host);
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<TAD16f> bench;
    presenter.script = [&](TPropDialog& dialog) {
        EXPECT_FALSE(dialog.PinBtnVisible);
        // The row offers a name although the driver has none yet. Cancelling must leave the
        // driver's name empty, which the check after the dialog covers.
        EXPECT_EQ(Edit(dialog, "Open")->EditEditor().Text(), "usbbase");
        return 2;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 2);
    EXPECT_EQ(bench.driver().OpenName, "");
    presenter.script = [&](TPropDialog& dialog) {
        Edit(dialog, "Open")->EditEditor().SetText("usb2");
        return 1;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    EXPECT_EQ(bench.driver().OpenName, "usb2");
    ExpectRoundTrip(bench.driver());
    TBMC_Device device;
    EXPECT_EQ(device.BiboName(), "BMC\rBMC Device");
    EXPECT_FALSE(device.IsLegacy);
    EXPECT_EQ(device.PinCount(), 0);
}

TEST_F(BMCTest, WithoutControlLibadxBoardsDoNotStart) {
    TBMC_LIBADX libadx;
    libadx.OpenName = "platform host libadx";
    TBMC_Device device;
    device.OpenName = "platform host device";
    TAD16f ad16f;
    ad16f.OpenName = "platform host ad16f";
    TBMC_AD25A ad25a;
    ad25a.OpenName = "platform host";
    // The boards are handled through their common base, since they differ in type but must behave
    // alike. The AD25A is tested separately below because it starts even without a control.
    for (TIOInterface* board : std::initializer_list<TIOInterface*>{&libadx, &device, &ad16f}) {
        board->SimStart();
        EXPECT_FALSE(board->Running);
        board->MachEsJetzt();
        board->SimStop();
    }
    ad25a.AIn().Pins[0]->SetValue(2.0L);
    ad25a.SimStart();
    EXPECT_TRUE(ad25a.Running);  // with idle ports
    ad25a.MachEsJetzt();
    EXPECT_EQ(ad25a.AIn().Pins[0]->Value, 0.0L);  // unwired input cleared at the start, nothing read
    ad25a.SimStop();
    // Starting without a control is silent; the message belongs to the dialogs.
    EXPECT_TRUE(messages.empty());
    ExpectRoundTrip(libadx);
    ExpectRoundTrip(ad25a);
}

// ===================================================================================== no control

TEST_F(BMCTest, WithoutControlTheMemBoardsWarnAndStayInert) {
    // The platform's host: no control.
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    for (const char* name : {"TBMCMEMPIO", "TBMCUSBPIO", "TBMCMEMADDA", "TBMC_USB_AD12", "TBMCMEMADFO"}) {
        SCOPED_TRACE(name);
        messages.clear();
        presenter.shown = 0;
        test::CircuitHarness h;
        std::unique_ptr<TBauteil> object = CreateComponentByName(name);
        // The hardware passes from the factory's pointer to the circuit by release, so it has one
        // owner throughout. The cast is unchecked and needs each name to make a TBTHardware.
        auto& hardware = h.Place(h.Main(), std::unique_ptr<TBTHardware>(static_cast<TBTHardware*>(object.release())));
        TIOInterface& driver = *hardware.Driver;
        // The answer is that of a cancelled dialog although none was shown; the single message
        // carries the driver's name as its caption.
        EXPECT_EQ(hardware.EditProperties(), 2);
        EXPECT_EQ(presenter.shown, 0);
        EXPECT_EQ(messages, std::vector<std::string>{driver.Name});

        driver.BaseAddress = 1;
        driver.UpdatePorts();
        for (auto& port : driver.SubPorts) {
            // 2.0 is neither the 0 V nor the 5 V that a digital read puts into a pin, so a port
            // that touched its pins would be noticed.
            for (auto& pin : port->Pins) pin->SetValue(2.0L);
        }
        driver.SimStart();
        for (auto& port : driver.SubPorts) {
            // Set again because the start may change pins, as it clears unwired inputs on the
            // AD25A; the check below is about the steps alone.
            for (auto& pin : port->Pins) pin->SetValue(2.0L);
        }
        for (int i = 0; i < 3; ++i) {
            // 100 ms is beyond the 50 ms poll interval, so the steps also pass the point where a
            // poll is due.
            clock.AdvanceMs(100);
            driver.MachEsJetzt();
        }
        for (auto& port : driver.SubPorts) {
            for (auto& pin : port->Pins) EXPECT_EQ(pin->Value, 2.0L);
        }
        driver.SimStop();
    }
}

TEST_F(BMCTest, WithoutControlTheDialogsThatOpenAnywayWarnFirst) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    for (const char* name : {"TBMC_PC20"}) {
        SCOPED_TRACE(name);
        messages.clear();
        presenter.shown = 0;
        test::CircuitHarness h;
        std::unique_ptr<TBauteil> object = CreateComponentByName(name);
        auto& hardware = h.Place(h.Main(), std::unique_ptr<TBTHardware>(static_cast<TBTHardware*>(object.release())));
        TIOInterface& driver = *hardware.Driver;
        presenter.script = [&](TPropDialog&) {
            // Checked while the dialog is open, which proves that the warning came before it and
            // not afterwards.
            EXPECT_EQ(messages, std::vector<std::string>{driver.Name});
            return 1;
        };
        EXPECT_EQ(hardware.EditProperties(), 1);
        // In contrast to the meM boards the dialog does appear, and its accepted result is passed
        // on.
        EXPECT_EQ(presenter.shown, 1);

        driver.BaseAddress = 1;
        driver.UpdatePorts();
        driver.SimStart();
        // The pins are filled after the start, so a value that differs later can only come from
        // the steps.
        for (auto& port : driver.SubPorts) {
            for (auto& pin : port->Pins) pin->SetValue(2.0L);
        }
        for (int i = 0; i < 3; ++i) {
            clock.AdvanceMs(200);
            driver.MachEsJetzt();
        }
        for (auto& port : driver.SubPorts) {
            for (auto& pin : port->Pins) EXPECT_EQ(pin->Value, 2.0L);
        }
        driver.SimStop();
    }
}

TEST_F(BMCTest, WithoutControlTheRecordsRoundTrip) {
    TBMCMEMPIO pio;
    // 0x93 differs from the default 0x8A. A record with default values would compare equal even if
    // the reader skipped the field.
    pio.Directions = 0x93;
    // Ports and pin table must match the new directions before the record is written.
    pio.UpdatePorts();
    pio.BuildPinTable();
    ExpectRoundTrip(pio);
    TBMCMEMADFO adfo;
    ExpectRoundTrip(adfo);
    TBMC_PC20 pc20;
    // Range and direction are moved away from what a new driver holds, so the copy matches only if
    // both were really read back.
    pc20.RangeIndex = 2;
    pc20.Digital(2).SetIsInput(false);
    pc20.BuildPinTable();
    ExpectRoundTrip(pc20);
}

}  // namespace
}  // namespace nemrix::hwtest
