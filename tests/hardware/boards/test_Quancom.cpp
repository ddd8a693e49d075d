// The Quancom drivers (the USB relay and opto boxes and the four QLIB functions) against a
// stand-in "QLIB32" library built with the tests.
#include <gtest/gtest.h>

#include <algorithm>

#include <QTemporaryDir>

#include <cstdlib>

#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "hardware/boards/BoardDrivers.h"
#include "hardware/boards/QLIB.h"
#include "hardware/boards/io_Quancom_ReadAD.h"
#include "hardware/boards/io_Quancom_ReadDI.h"
#include "hardware/boards/io_Quancom_USBREL8.h"
#include "hardware/boards/io_Quancom_WriteDA.h"
#include "hardware/boards/io_Quancom_WriteDO.h"
#include "hardware/boards/VendorBoardFixture.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "platform/VendorLibrary.h"

namespace nemrix::hwtest {
namespace {

using Lines = std::vector<std::string>;

// The component's pins follow a type or function set before the bench wires it, as the dialog's
// OK makes them follow.
void FollowDriver(TBTHardware& hardware) {
    // Counts come before names, since the naming needs the pins to exist. A driver that writes to
    // its card fills the component's inputs and one that reads fills its outputs, so a change of
    // type can empty one side and fill the other.
    hardware.SetInputCount(hardware.Driver->InputCount);
    hardware.SetOutputCount(hardware.Driver->OutputCount());
    hardware.NameInputPins();
    hardware.NameOutputPins();
}

// Fixture for the Quancom drivers. The variables it names steer the fake library: the handle that
// opening a card returns, the low and high words of the digital inputs, and the analogue reading.
// Calls() gives the log, in which this library's lines begin with QLIB.
class QuancomTest : public VendorBoardTest {
protected:
    QuancomTest() : VendorBoardTest(&QLib32Library, NEMRIX_QUANCOM_FAKE_DIR, {"FAKE_QLIB_HANDLE", "FAKE_QLIB_DI", "FAKE_QLIB_DI_HIGH", "FAKE_QLIB_AD"}) {}

    // Writes a driver through its concrete type and returns the bytes. Comparing two such records
    // checks everything that is stored, without naming the fields.
    template <class Driver>
    static QByteArray Record(Driver& driver) {
        return WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    }
};

TEST_F(QuancomTest, Identity) {
    struct Case {
        const char* cls;
        const char* name;
        const char* praefix;
        const char* bibo;
        const char* caption;
        int help;
        Lines inputs;
        Lines outputs;
    };
    // The last two columns are the pins as the component shows them. The relay box and the writing
    // functions have inputs only, the reading ones outputs only. ReadDI lists its pins from IN8
    // down to IN1, although pin 0 of its port is the first input.
    const Case cases[] = {
        {"TQuancom_USBREL8", "Quancom", "QCOM", "Quancom", "Quancom", 37000,
         {"R1", "R2", "R3", "R4", "R5", "R6", "R7", "R8"}, {}},
        {"TQuancom_ReadDI", "QLIB - Read Digital Inputs", "QLIB", "QLIB\rRead DI", "QLIB", 36014, {},
         {"IN8", "IN7", "IN6", "IN5", "IN4", "IN3", "IN2", "IN1"}},
        {"TQuancom_WriteDO", "QLIB - Write Digital Outputs", "QLIB", "QLIB\rWrite DO", "QLIB", 36014,
         {"DO1", "DO2", "DO3", "DO4", "DO5", "DO6", "DO7", "DO8"}, {}},
        {"TQuancom_WriteDA", "QLIB - Write Analogue Output", "QLIB", "QLIB\rWrite DA", "QLIB", 36014, {"DA"}, {}},
        {"TQuancom_ReadAD", "QLIB - Read Analogue Input", "QLIB", "QLIB\rRead AD", "QLIB", 36014, {}, {"AD"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        std::unique_ptr<TBauteil> object = CreateComponentByName(c.cls);
        auto& hardware = dynamic_cast<TBTHardware&>(*object);
        TIOInterface& d = *hardware.Driver;
        EXPECT_EQ(d.Name, c.name);
        EXPECT_EQ(d.Praefix(), c.praefix);
        EXPECT_EQ(d.BiboName(), c.bibo);
        EXPECT_EQ(d.Beschriftung(), c.caption);
        EXPECT_EQ(d.HelpContext, c.help);
        EXPECT_FALSE(d.IsLegacy);
        Lines inputs, outputs;
        for (const auto& pin : hardware.Inputs) inputs.push_back(pin->PinLabel);
        for (const auto& pin : hardware.Outputs) outputs.push_back(pin->PinLabel);
        EXPECT_EQ(inputs, c.inputs);
        EXPECT_EQ(outputs, c.outputs);
    }
    TQuancom_USBREL8 box;
    EXPECT_EQ(box.Port().Name, "Relais");
    EXPECT_EQ(box.Port().Pins[2]->Description, "Relais3");
    // Changing the type renames the port and relabels its pins on the existing driver: relay 8
    // becomes opto input 8.
    box.SetBoardType(2);
    EXPECT_EQ(box.Port().Name, "Opto IN");
    EXPECT_EQ(box.Port().Pins[7]->Description, "Opto IN8");
    EXPECT_EQ(box.Port().Pins[7]->Label, "IN8");
    SetLanguageIndex(1);
    TQuancom_USBREL8 english;
    EXPECT_EQ(english.Port().Name, "Relay");
    EXPECT_EQ(english.Port().Pins[0]->Description, "Relay1");
    SetLanguageIndex(0);
    TQuancom_ReadDI di;
    EXPECT_EQ(di.Port().Name, "DIN");
    EXPECT_EQ(di.Port().Pins[0]->Description, "DIN1");
    EXPECT_EQ(QLibCardTypeName(0), "PAR8DA");
    EXPECT_EQ(QLibCardTypeName(64), "USBREL8");
    EXPECT_EQ(QLibCardTypeName(68), "USBOPTO8LC");
    // 113 is the last code with a name of its own here. The codes on either side of the table, 114
    // and -1, give RESERVED, so a code from a record or dialog can be looked up without a range
    // check first.
    EXPECT_EQ(QLibCardTypeName(113), "PCIEXPPROTO1");
    EXPECT_EQ(QLibCardTypeName(114), "RESERVED");
    EXPECT_EQ(QLibCardTypeName(-1), "RESERVED");
}

TEST_F(QuancomTest, RelayBoxSwitchesOnChangeAndOffAtStop) {
    Bench<TQuancom_USBREL8> bench;
    bench.driver().BaseAddress = 1;
    bench.h.Start();
    // The board type decides the first argument, 64 for a USBREL8, and the base address is the
    // card number.
    EXPECT_EQ(Calls(), (Lines{"QLIB load", "QLIB QAPIExtOpenCard(64,1)"}));
    // All relays off as last written: nothing to write, no wait.
    EXPECT_EQ(TimedStep(bench), 0.0);
    EXPECT_TRUE(Calls().empty());
    // R1 is bit 0 and R8 is bit 7, so both together are 1 + 128 = 129, written in one call for the
    // whole box.
    bench.Set("R1", 5.0L);
    bench.Set("R8", 5.0L);
    EXPECT_EQ(TimedStep(bench), 10.0);
    EXPECT_EQ(Calls(), (Lines{"QLIB QAPIExtWriteDO8(77,0,129,0)"}));
    // The second step finds the same 129 as last written and leaves the card alone.
    bench.h.Step();
    EXPECT_TRUE(Calls().empty());
    bench.h.Stop();
    // The relays are switched off with a write of 0 before the card is closed, since the write
    // needs the open handle. The handle is then set to 0.
    EXPECT_EQ(Calls(), (Lines{"QLIB QAPIExtWriteDO8(77,0,0,0)", "QLIB QAPIExtCloseCard(77)"}));
    EXPECT_EQ(bench.driver().Handle, 0u);
    EXPECT_TRUE(messages.empty());
}

TEST_F(QuancomTest, OptoBoxOnCardTwo) {
    Bench<TQuancom_USBREL8> bench([](TBTHardware& hardware) {
        auto& box = static_cast<TQuancom_USBREL8&>(*hardware.Driver);
        // The type comes before FollowDriver: it turns the port's relays into inputs, and the
        // component's pins are then counted from that.
        box.SetBoardType(3);
        box.BaseAddress = 2;
        FollowDriver(hardware);
    });
    ASSERT_EQ(bench.hardware->Inputs.size(), 0u);
    ASSERT_EQ(bench.hardware->Outputs.size(), 8u);
    // 0x85 is binary 10000101: bits 0, 2 and 7 are set, so IN1, IN3 and IN8 read 5 and the others
    // 0.
    setenv("FAKE_QLIB_DI", "0x85", 1);
    bench.h.Start();
    // Type 3 opens with code 68. The code is looked up and not counted on from the relay box's 64,
    // which would give 67.
    EXPECT_EQ(Calls(), (Lines{"QLIB load", "QLIB QAPIExtOpenCard(68,2)"}));
    EXPECT_EQ(TimedStep(bench), 10.0);
    EXPECT_EQ(Calls(), (Lines{"QLIB QAPIExtReadDI8(77,0,0)"}));
    EXPECT_EQ(bench.Read("IN1"), 5.0L);
    EXPECT_EQ(bench.Read("IN2"), 0.0L);
    EXPECT_EQ(bench.Read("IN3"), 5.0L);
    EXPECT_EQ(bench.Read("IN8"), 5.0L);
    bench.h.Stop();
    Calls();

    // The record carries the type in the high byte of the base address, the settings the card.
    TQuancom_USBREL8& box = bench.driver();
    const QByteArray record = Record(box);
    // The combined value exists in the record alone. After writing, the driver's own base address
    // is still the plain card number.
    EXPECT_EQ(box.BaseAddress, 2);
    TIOPort head;
    // Reads just the part of the record that the base class writes, so the stored address appears
    // before the driver takes it apart: 0x0302 is type 3 in the high byte and card 2 in the low
    // byte.
    ReadRecord(record, [&](QIODevice* s, TReader& r) { head.TIOPort::readFromStream(s, r); });
    EXPECT_EQ(head.BaseAddress, 0x0302);
    TQuancom_USBREL8 copy;
    ReadRecord(record, [&](QIODevice* s, TReader& r) { copy.readFromStream(s, r); });
    EXPECT_EQ(copy.BoardType(), 3);
    EXPECT_EQ(copy.BaseAddress, 2);
    // The label IN1, where a new box would have R1, shows that loading applied the type to the
    // pins and did more than store the number.
    EXPECT_EQ(copy.Port().Pins[0]->Label, "IN1");
    EXPECT_EQ(Record(copy), record);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TIniFile ini((dir.path() + "/HARDWARE.INI").toStdString());
    box.WriteSettings(ini, "1.QCOM1");
    // The type does not enter the settings: this is 0002 and not 0302.
    EXPECT_EQ(ini.ReadString("1.QCOM1", "Device", ""), "0002");
}

TEST_F(QuancomTest, DamagedBoardTypeIsRefused) {
    TQuancom_USBREL8 damaged;
    damaged.SetBoardType(7);  // no model has it: the record's high byte says 7
    const QByteArray record = Record(damaged);
    TQuancom_USBREL8 target;
    // The setter takes the 7 without complaint, so the check lies in the reading. It ends with
    // EReadError before a box without a model can be used.
    EXPECT_THROW(ReadRecord(record, [&](QIODevice* s, TReader& r) { target.readFromStream(s, r); }), EReadError);
}

TEST_F(QuancomTest, TypeChoiceTurnsRelaysIntoInputs) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    std::unique_ptr<TBauteil> object = CreateComponentByName("TQuancom_USBREL8");
    auto& hardware = dynamic_cast<TBTHardware&>(*object);
    ASSERT_EQ(hardware.Inputs.size(), 8u);
    ASSERT_EQ(hardware.Outputs.size(), 0u);
    presenter.script = [&](TPropDialog& dialog) {
        auto* card = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Karte"));
        auto* type = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Typ"));
        EXPECT_NE(card, nullptr);
        EXPECT_NE(type, nullptr);
        // The two expectations above do not end the script, so a missing row has to be caught here
        // before it is dereferenced.
        if (card == nullptr || type == nullptr) return 2;
        EXPECT_EQ(card->ComboEditor().Items(), (Lines{"Karte #0", "Karte #1", "Karte #2", "Karte #3"}));
        EXPECT_EQ(type->ComboEditor().Items(), (Lines{"USBREL8", "USBREL8LC", "USBOPTO8", "USBOPTO8LC"}));
        // The position in the list is the value stored: entry 3 becomes card 3, and entry 2
        // becomes type 2, the USBOPTO8.
        card->ComboEditor().UserSelect(3);
        type->ComboEditor().UserSelect(2);
        return 1;
    };
    EXPECT_EQ(hardware.EditProperties(), 1);
    auto& box = static_cast<TQuancom_USBREL8&>(*hardware.Driver);
    EXPECT_EQ(box.BoardType(), 2);
    EXPECT_EQ(box.BaseAddress, 3);
    // No FollowDriver here. Accepting the dialog has itself removed the component's 8 inputs and
    // given it 8 outputs.
    EXPECT_EQ(hardware.Inputs.size(), 0u);
    EXPECT_EQ(hardware.Outputs.size(), 8u);
    EXPECT_TRUE(messages.empty());
}

TEST_F(QuancomTest, WriteDOWritesOnChangeAndOnceAtEveryStart) {
    Bench<TQuancom_WriteDO> bench([](TBTHardware& hardware) {
        auto& d = static_cast<TQuancom_WriteDO&>(*hardware.Driver);
        // The function sets the width of the port, so it has to be applied before FollowDriver
        // counts the pins. Channel and mode do not change the pins; they return as arguments of
        // the write call.
        d.ApplyFunction(4);  // WriteDO64
        d.CardType = 12;
        d.DevNo = 3;
        d.Port().Channel = 5;
        d.Port().Mode = 1;
        FollowDriver(hardware);
    });
    ASSERT_EQ(bench.hardware->Inputs.size(), 64u);
    // Two runs with the outputs untouched. The write of zeros in the second shows that the last
    // written value is forgotten at each start, so the card is brought in line with the pins even
    // if nothing changed in between.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        bench.h.Start();
        // The library is loaded once and stays loaded between the runs, while the card is opened
        // and closed in each.
        EXPECT_EQ(Calls(), run == 0 ? (Lines{"QLIB load", "QLIB QAPIExtOpenCard(12,3)"})
                                    : (Lines{"QLIB QAPIExtOpenCard(12,3)"}));
        EXPECT_EQ(TimedStep(bench), 10.0);
        // The arguments are the handle, the channel, the low 32 bits, the high 32 bits and the
        // mode.
        EXPECT_EQ(Calls(), (Lines{"QLIB QAPIExtWriteDO64(77,5,0,0,1)"}));
        EXPECT_EQ(TimedStep(bench), 10.0);  // unchanged: no write, still the wait
        EXPECT_TRUE(Calls().empty());
        bench.h.Stop();
        // Unlike the relay box, this driver writes no zeros at the stop; it just closes the card.
        EXPECT_EQ(Calls(), (Lines{"QLIB QAPIExtCloseCard(77)"}));
    }
    // DO33 is the first bit of the high word, so the low word stays 0 and the high one becomes 1.
    bench.Set("DO33", 5.0L);
    bench.h.Start();
    bench.h.Step();
    EXPECT_EQ(Calls(), (Lines{"QLIB QAPIExtOpenCard(12,3)", "QLIB QAPIExtWriteDO64(77,5,0,1,1)"}));
    bench.Set("DO1", 5.0L);
    bench.Set("DO32", 5.0L);
    bench.h.Step();
    // DO1 is bit 0 and DO32 is bit 31: 1 + 2147483648 = 2147483649. It has to stay unsigned, as
    // the top bit would make a signed 32-bit value negative. The high word repeats the 1 for DO33.
    EXPECT_EQ(Calls(), (Lines{"QLIB QAPIExtWriteDO64(77,5,2147483649,1,1)"}));
    bench.h.Stop();
    Calls();
    EXPECT_TRUE(messages.empty());
}

TEST_F(QuancomTest, ReadDIUpToSixtyFourBits) {
    struct Case {
        int function;
        const char* call;
        int pins;
    };
    // The function number picks both the library call and the width, from 1 to 64 bits.
    for (const Case& c : {Case{0, "QAPIExtReadDI1", 1}, Case{1, "QAPIExtReadDI8", 8}, Case{2, "QAPIExtReadDI16", 16},
                          Case{3, "QAPIExtReadDI32", 32}, Case{4, "QAPIExtReadDI64", 64}}) {
        SCOPED_TRACE(c.call);
        Bench<TQuancom_ReadDI> bench([&](TBTHardware& hardware) {
            auto& d = static_cast<TQuancom_ReadDI&>(*hardware.Driver);
            d.ApplyFunction(c.function);
            d.Port().Channel = 2;
            FollowDriver(hardware);
        });
        ASSERT_EQ(bench.hardware->Outputs.size(), static_cast<std::size_t>(c.pins));
        // The same words serve all widths. The low one has bits 0 and 31 set, for IN1 and IN32.
        // The high one has bits 1 and 31 set, for IN34 and IN64. Had the two words been swapped,
        // IN1 would read 0.
        setenv("FAKE_QLIB_DI", "0x80000001", 1);
        setenv("FAKE_QLIB_DI_HIGH", "0x80000002", 1);
        bench.h.Start();
        Calls();
        EXPECT_EQ(TimedStep(bench), 10.0);
        // One call per step whatever the width; for 64 bits the high word comes with the same
        // call.
        EXPECT_EQ(Calls(), (Lines{std::string("QLIB ") + c.call + "(77,2,0)"}));
        EXPECT_EQ(bench.Read("IN1"), 5.0L);
        // The narrower functions have no pin IN32, so the upper bits are checked where the port is
        // wide enough to show them.
        if (c.pins >= 32) {
            EXPECT_EQ(bench.Read("IN2"), 0.0L);
            EXPECT_EQ(bench.Read("IN32"), 5.0L);
        }
        if (c.pins == 64) {
            EXPECT_EQ(bench.Read("IN33"), 0.0L);
            EXPECT_EQ(bench.Read("IN34"), 5.0L);
            EXPECT_EQ(bench.Read("IN64"), 5.0L);
        }
        bench.h.Stop();
        Calls();
    }
}

TEST_F(QuancomTest, WriteDAWithLatchAndReadADUnscaled) {
    Bench<TQuancom_WriteDA> da([](TBTHardware& hardware) {
        // Function 1 is the output with the latch: each written value is followed by a latch call.
        // The default function writes without it.
        static_cast<TQuancom_WriteDA&>(*hardware.Driver).ApplyFunction(1);
        FollowDriver(hardware);
    });
    da.Set("DA", 2047.5L);  // to the nearest, halves to even: 2048
    da.h.Start();
    Calls();
    EXPECT_EQ(TimedStep(da), 10.0);
    EXPECT_EQ(Calls(), (Lines{"QLIB QAPIExtWriteDA(77,0,2048,0)", "QLIB QAPIExtLatchDA(77)"}));
    EXPECT_EQ(TimedStep(da), 10.0);
    // An unchanged value causes neither the write nor the latch, but the step still waits its 10
    // ms.
    EXPECT_TRUE(Calls().empty());
    da.h.Stop();
    Calls();

    Bench<TQuancom_ReadAD> ad([](TBTHardware& hardware) {
        // The channel changes no pins, so the component needs no FollowDriver after it.
        static_cast<TQuancom_ReadAD&>(*hardware.Driver).Port().Channel = 7;
    });
    setenv("FAKE_QLIB_AD", "-1234", 1);
    ad.h.Start();
    Calls();
    ad.h.Step();
    EXPECT_EQ(Calls(), (Lines{"QLIB QAPIExtReadAD(77,7,0)"}));
    // The reading reaches the pin with its sign and without scaling.
    EXPECT_EQ(ad.Read("AD"), -1234.0L);
    ad.h.Stop();
}

TEST_F(QuancomTest, CardIdRowsAndRecord) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    std::unique_ptr<TBauteil> object = CreateComponentByName("TQuancom_ReadDI");
    auto& hardware = dynamic_cast<TBTHardware&>(*object);
    auto& d = static_cast<TQuancom_ReadDI&>(*hardware.Driver);
    presenter.script = [&](TPropDialog& dialog) {
        auto* function = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Funktion"));
        auto* card = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "CardID"));
        auto* device = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "DevNo"));
        auto* channel = dynamic_cast<TSpinProp*>(FindRow(dialog.Page(), "Channel"));
        auto* mode = dynamic_cast<TSpinProp*>(FindRow(dialog.Page(), "Mode"));
        EXPECT_NE(FindRow(dialog.Page(), "QUANCOM QLIB"), nullptr);
        EXPECT_NE(FindRow(dialog.Page(), "Parameter (QLIB)"), nullptr);
        EXPECT_NE(FindRow(dialog.Page(), "Optionen"), nullptr);
        // The rows differ in type, and a row of the wrong type comes out of the cast as null just
        // like a missing one. Leaving here keeps the lines below from using it.
        if (!function || !card || !device || !channel || !mode) {
            ADD_FAILURE() << "row missing";
            return 2;
        }
        // A new ReadDI stands at function 1, the 8 inputs; the script moves it to function 2 with
        // 16.
        EXPECT_EQ(function->ComboEditor().ItemIndex(), 1);
        EXPECT_EQ(card->ComboEditor().Items().size(), 256u);
        // The list covers codes 0 to 255, including those without a name. Code 200 is chosen on
        // purpose further down, to show that a reserved code is stored and opened like the others.
        EXPECT_EQ(card->ComboEditor().Items()[200], "200 = RESERVED");
        EXPECT_EQ(card->ComboEditor().Items()[65], "65 = USBOPTO8");
        EXPECT_EQ(device->ComboEditor().Items().size(), 16u);
        EXPECT_EQ(device->ComboEditor().Items()[15], "Device #15");
        EXPECT_EQ(channel->SpinEditor().MaxValue(), 255);
        function->ComboEditor().UserSelect(2);
        card->ComboEditor().UserSelect(200);
        device->ComboEditor().UserSelect(4);
        channel->SpinEditor().SetValue(9);
        mode->SpinEditor().SetValue(3);
        return 1;
    };
    EXPECT_EQ(hardware.EditProperties(), 1);
    EXPECT_EQ(d.Function(), 2);
    EXPECT_EQ(d.CardType, 200);
    EXPECT_EQ(d.DevNo, 4);
    EXPECT_EQ(d.Port().Channel, 9);
    EXPECT_EQ(d.Port().Mode, 3);
    // The accepted dialog has widened the component from 8 to 16 outputs along with the function.
    EXPECT_EQ(hardware.Outputs.size(), 16u);
    EXPECT_TRUE(messages.empty());

    // The run opens code 200.
    d.SimStart();
    EXPECT_EQ(Calls(), (Lines{"QLIB load", "QLIB QAPIExtOpenCard(200,4)"}));
    d.SimStop();
    Calls();

    // Five Integers after the driver record; the copy reads back byte for byte.
    const QByteArray record = Record(d);
    TQuancom_ReadDI copy;
    ReadRecord(record, [&](QIODevice* s, TReader& r) { copy.readFromStream(s, r); });
    EXPECT_EQ(copy.Function(), 2);
    // The 16 pins show that the function read from the record was applied to the port, which a new
    // driver starts with 8.
    EXPECT_EQ(copy.Port().PinCount(), 16);
    EXPECT_EQ(copy.CardType, 200);
    EXPECT_EQ(copy.DevNo, 4);
    EXPECT_EQ(copy.Port().Channel, 9);
    EXPECT_EQ(copy.Port().Mode, 3);
    EXPECT_EQ(Record(copy), record);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TIniFile ini((dir.path() + "/HARDWARE.INI").toStdString());
    d.WriteSettings(ini, "1.QLIB1");
    // For the QLIB functions the Device entry is the device number, in four hexadecimal digits.
    // The 000F read back below therefore gives 15.
    EXPECT_EQ(ini.ReadString("1.QLIB1", "Device", ""), "0004");
    ini.WriteString("1.QLIB2", "Device", "000F");
    copy.ReadSettings(ini, "1.QLIB2");
    EXPECT_EQ(copy.DevNo, 15);
}

TEST_F(QuancomTest, AClosedCardLeavesThePortsSilent) {
    // A handle of 0 stands for a card that did not open.
    setenv("FAKE_QLIB_HANDLE", "0", 1);
    Bench<TQuancom_WriteDO> bench;
    bench.Set("DO1", 5.0L);
    bench.h.Start();
    EXPECT_EQ(TimedStep(bench), 0.0);
    bench.h.Stop();
    // The open call is the last one: no write although DO1 is on, no wait, and no close at the
    // stop, as there is no handle to close. The user gets no message, unlike with a missing
    // library.
    EXPECT_EQ(Calls(), (Lines{"QLIB load", "QLIB QAPIExtOpenCard(0,0)"}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(QuancomTest, MissingLibraryWarnsAtEveryStartAndBeforeTheDialog) {
    {
        UseLibraries("none");
        messages.clear();
        TScriptedPresenter presenter;
        TScopedPresenter scope(presenter);
        for (const char* cls : {"TQuancom_USBREL8", "TQuancom_WriteDA"}) {
            std::unique_ptr<TBauteil> object = CreateComponentByName(cls);
            auto& hardware = dynamic_cast<TBTHardware&>(*object);
            // The presenter has no script here, so nothing accepts the dialog and the result is 2.
            EXPECT_EQ(hardware.EditProperties(), 2);
        }
        EXPECT_EQ(presenter.shown, 2);  // the dialogs open regardless
        EXPECT_EQ(messages, (Lines{"Quancom", "QLIB"}));
        messages.clear();

        Bench<TQuancom_ReadAD> bench;
        // A value that a reading would replace. It has to survive both runs, which shows that the
        // steps leave the pin alone without the library.
        bench.driver().Port().Pins[0]->SetValue(3.25L);
        for (int run = 0; run < 2; ++run) {
            bench.h.Start();
            EXPECT_EQ(TimedStep(bench), 0.0);
            EXPECT_EQ(bench.Read("AD"), 3.25L);
            bench.h.Stop();
        }
        // One warning per start; the steps and the stops add none.
        EXPECT_EQ(messages, (Lines{"QLIB", "QLIB"}));
        const Lines calls = Calls();
        // Loading and unloading may appear in the log, but a call to a QAPI function would fail
        // the test.
        for (const std::string& call : calls) EXPECT_TRUE(call == "QLIB load" || call == "QLIB unload") << call;
    }
    // A library without QAPIExtLatchDA: only the analogue output with the latch says so, by the
    // file and the entry, and stays stopped; the other analogue output and the input run.
    UseLibraries("nolatch");
    messages.clear();
    // Three drivers share the library without the latch entry. They differ in whether their
    // function needs that entry, so one must stay stopped while the others run.
    Bench<TQuancom_WriteDA> latch;
    latch.driver().ApplyFunction(1);
    Bench<TQuancom_WriteDA> plain;
    Bench<TQuancom_ReadAD> reader;
    latch.h.Start();
    EXPECT_FALSE(latch.driver().Running);
    latch.h.Stop();
    // The two run one after the other, each with start, step and stop, so their open calls can be
    // counted below.
    for (auto* h : {&plain.h, &reader.h}) {
        h->Start();
        h->Step();
        h->Stop();
    }
    EXPECT_EQ(messages, Lines{"QLIB: libQLIB32.so: QAPIExtLatchDA"});
    const Lines calls = Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "QLIB QAPIExtReadAD(77,0,0)"), calls.end())
        << ::testing::PrintToString(calls);
    // rfind with position 0 tests whether the text starts with the prefix. The channel, value and
    // mode after the handle are left open, as it matters here only that the write took place.
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(),
                            [](const std::string& call) { return call.rfind("QLIB QAPIExtWriteDA(77,", 0) == 0; }))
        << ::testing::PrintToString(calls);
    // Two openings, for the plain output and the reader. The latch output was stopped before it
    // opened a card.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& call) { return call.rfind("QLIB QAPIExtOpenCard", 0) == 0; }),
              2);
}

}  // namespace
}  // namespace nemrix::hwtest
