// The HYGROSENS USB board drivers against stand-in libraries built with the tests: each logs
// every call and answers from environment variables (a table of boards by device index, the input
// byte, the blocks read).
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>

#include "core/stream/IniFile.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "hardware/modules/DLL_HygroSens_USB.h"
#include "hardware/modules/IO_HygroSens_USB_32In_32Out.h"
#include "hardware/modules/IO_HygroSens_USB_OUT8_IN8_AD4_DA.h"
#include "hardware/modules/IO_HygroSens_USB_Relaiskarte.h"
#include "hardware/modules/ModuleDrivers.h"
#include "platform/VendorLibrary.h"

namespace nemrix::hwtest {
namespace {

using Lines = std::vector<std::string>;

// The calls FindBoard makes for the indexes from..to of a library, each answering.
Lines Probes(const std::string& lib, int from, int to, bool answering = true) {
    Lines lines;
    for (int i = from; i <= to; ++i) {
        lines.push_back(lib + " OpenDevice(" + std::to_string(i) + ",EZUSB,0,0)");
        lines.push_back(lib + " GetDeviceError(" + std::to_string(i) + ")");
        // An index where no board answers is opened and asked for its error but not closed, so
        // answering = false leaves out this line and such an index gives two calls instead of
        // three.
        if (answering) lines.push_back(lib + " CloseDevice(" + std::to_string(i) + ")");
    }
    return lines;
}

// Joins the parts in the order given. The tests compare the log as a whole, so the order of the
// parts is part of what is expected.
Lines Concat(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

class HygroSensUsbTest : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterModuleDrivers();
        UseLibraries("full");
        // Both hooks capture this fixture, so TearDown has to clear them before the object goes.
        // Only the caption is kept, and the two kinds of report land in the same list.
        SetDriverMessageHook([this](const std::string& caption, const std::string&) { messages.push_back(caption); });
        platform::SetMissingLibraryHook([this](const std::string& caption) { messages.push_back(caption); });
        // The clock's tick starts far from zero, as a computer's does.
        clock.SetTickBase(5000000);
    }
    void TearDown() override {
        FreeUSB8IOLibrary();
        FreeUSB32IOLibrary();
        USB8IOADD().Library.Unload();
        platform::SetVendorLibraryFolder("");
        SetDriverMessageHook(nullptr);
        platform::SetMissingLibraryHook(nullptr);
        // The environment belongs to the whole process; a table of boards left behind would answer
        // in the next test too.
        for (const char* name : {"FAKE_HYGRO_IDS", "FAKE_HYGRO_IN", "FAKE_HYGRO_BLOCK", "FAKE_HYGRO_I2C"}) unsetenv(name);
        HardwareTest::TearDown();
    }

    // Changes only the folder and unloads nothing. A test that changes the variant therefore frees
    // the library first. The variant is appended without a separator, so the macro's text must end
    // where the variant's name begins.
    static void UseLibraries(const std::string& variant) {
        platform::SetVendorLibraryFolder(std::string(NEMRIX_HYGROSENS_FAKE_DIR) + variant);
    }

    // Gives the calls logged since the last time it was asked. A bare Calls() in a test therefore
    // discards what came before, so that the next comparison sees only the step under test.
    Lines Calls() { return log_.Calls(); }

    std::vector<std::string> messages;

private:
    FakeLibraryLog log_;
};

// ===================================================================================== identity

TEST_F(HygroSensUsbTest, IdentityPinsAndPorts) {
    struct Case {
        const char* driverClass;
        const char* name;
        const char* prefix;
        const char* bibo;
        const char* caption;
        // Counted from the component's side, where a driver output is an input. The 8841 board has
        // 9 inputs (8 digital outputs and DA) and 12 outputs (8 digital inputs and the 4 analogue
        // inputs of mode 0).
        int inputs;
        int outputs;
        Lines firstInputs;  // component inputs (driver outputs), the first ones
        const char* lastOutput;
        int help;
    };
    const Case cases[] = {
        {"THT_USB_REL", "USB-Relaiskarte", "USBREL-", "HYGROSENS\rREL8HC-IN8-USB", "REL8HC-IN8-USB", 8, 8,
         {"R1", "R2"}, "DI0", 37000},
        {"THT_USB_32In32Out", "USB IN32-OUT32", "USB32-", "HYGROSENS\rIN32-OUT32", "HYGROSENS USB IN32-OUT32", 32, 32,
         {"DO1", "DO2"}, "DI0", 35500},
        {"THT_USB_8841", "OUT8-IN8-AD4-DA", "HSADDA-", "HYGROSENS\rOUT8-IN8-AD4-DA", "HYGROSENS OUT8-IN8-AD4-DA", 9, 12,
         {"DO1", "DO2"}, "DI0", 35500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driverClass);
        std::unique_ptr<TBauteil> object = CreateComponentByName(c.driverClass);
        // A cast to a reference throws std::bad_cast if the name creates some other kind of
        // component, so the checks below never run on a wrong object.
        auto& hardware = dynamic_cast<TBTHardware&>(*object);
        TIOInterface& driver = *hardware.Driver;
        EXPECT_EQ(driver.Name, c.name);
        EXPECT_EQ(driver.Praefix(), c.prefix);
        EXPECT_EQ(driver.BiboName(), c.bibo);
        EXPECT_EQ(driver.Beschriftung(), c.caption);
        EXPECT_EQ(driver.HelpContext, c.help);
        EXPECT_EQ(driver.BaseAddress, 0);
        // The sizes are asserted, not just expected, because the lines below index into both lists
        // and call back().
        ASSERT_EQ(hardware.Inputs.size(), std::size_t(c.inputs));
        ASSERT_EQ(hardware.Outputs.size(), std::size_t(c.outputs));
        EXPECT_EQ(hardware.Inputs[0]->PinLabel, c.firstInputs[0]);
        EXPECT_EQ(hardware.Inputs[1]->PinLabel, c.firstInputs[1]);
        EXPECT_EQ(hardware.Outputs.back()->PinLabel, c.lastOutput);
    }
    THT_USB_REL rel;
    EXPECT_EQ(rel.Relays().Name, "Relais");
    // Relays are numbered from 1 and digital inputs from 0, so the same pin index 7 reads "Relais
    // 8" here and "Digital IN 7" below.
    EXPECT_EQ(rel.Relays().Pins[7]->Description, "Relais 8");
    EXPECT_EQ(rel.Inputs().Name, "Digitaleing\xE4nge");
    EXPECT_EQ(rel.Inputs().Pins[7]->Description, "Digital IN 7");
    THT_USB_32In32Out board32;
    EXPECT_EQ(board32.Outputs().Pins[31]->Description, "OUT 32");
    EXPECT_EQ(board32.Outputs().Pins[31]->Label, "DO32");
    EXPECT_EQ(board32.Inputs().Pins[31]->Description, "IN 31");
    THT_USB_8841 board;
    EXPECT_EQ(board.Outputs().Pins[0]->Description, "DO 1");
    EXPECT_EQ(board.Inputs().Pins[7]->Description, "DI 7");
    const TPin& da = *board.AnalogOutput().Pins[0];
    EXPECT_EQ(da.Label, "DA");
    // The range of 2.5 is spread over 255 raw steps: 0.5 gives 0.5 / 2.5 * 255 = 51, the byte 33
    // hex that the converter test expects.
    EXPECT_EQ(da.RangeMax, 2.5L);
    EXPECT_TRUE(da.RangeEditable);
    EXPECT_EQ(da.RawMax, 255);
    EXPECT_EQ(board.AnalogInputs().Name, "Analogeing\xE4nge");
    EXPECT_EQ(board.AnalogOutput().Name, "Analogausg\xE4nge");

    // The language is chosen before the driver is built, so each language gets a new object. The
    // index is global and goes back to 0 at the end, because other tests look for the German
    // texts.
    SetLanguageIndex(1);
    THT_USB_REL english;
    EXPECT_EQ(english.Name, "USB relay card");
    EXPECT_EQ(english.Relays().Name, "Relays");
    EXPECT_EQ(english.Relays().Pins[0]->Description, "Relay 1");
    EXPECT_EQ(english.Inputs().Name, "Digital inputs");
    SetLanguageIndex(2);
    THT_USB_REL french;
    EXPECT_EQ(french.Name, "Carte relais USB");
    // The literal is split because a hex escape takes every hex digit that follows: without the
    // break the "e" of "es" would be read as part of the character code.
    EXPECT_EQ(french.Inputs().Name, "Entr\xE9" "es digitales");
    EXPECT_EQ(THT_USB_8841().AnalogOutput().Name, "Sorties analogiques");
    SetLanguageIndex(0);
}

// ===================================================================================== finding the board

TEST_F(HygroSensUsbTest, FindBoardAsksEveryIndexForTypeAndCard) {
    // Index 0 a 32-channel board, 1 relay card 5, 2 relay card 3, 3 no board, 4 relay card 3 again.
    setenv("FAKE_HYGRO_IDS", "0x200,0x105,0x103,0,0x103", 1);
    ASSERT_TRUE(LoadUSB8IOLibrary());
    EXPECT_EQ(Calls(), Lines{"USB8IO load"});
    // In the table's numbers the upper part is the board type and the low byte the card: 0x103 is
    // type 1, card 3. Index 0 fails by type, index 1 by card, index 2 matches, and the search ends
    // there, so the second card 3 at index 4 is not asked.
    EXPECT_EQ(FindBoard(USB8IO(), 3), 2);
    EXPECT_EQ(Calls(), Probes("USB8IO", 0, 2));
    EXPECT_EQ(FindBoard(USB8IO(), 5), 1);
    Calls();
    // No match: all 32 indexes asked, only the answering ones closed again.
    EXPECT_EQ(FindBoard(USB8IO(), 7), kNoHygroSensBoard);
    EXPECT_EQ(Calls(), Concat({Probes("USB8IO", 0, 2), Probes("USB8IO", 3, 3, false), Probes("USB8IO", 4, 4),
                               Probes("USB8IO", 5, 31, false)}));
    // The type code counts: card 0 of the 32-channel library is index 0.
    ASSERT_TRUE(LoadUSB32IOLibrary());
    EXPECT_EQ(FindBoard(USB32IO(), 0), 0);
    EXPECT_EQ(FindBoard(USB8IOADD(), 0), kNoHygroSensBoard);  // not loaded: nothing asked
    Calls();
}

// A missing library, one without an entry the drivers call, and a card that no board answers
// give no board: nothing is called in the run; a missing library is reported once at the run start,
// an absent board not at all.
TEST_F(HygroSensUsbTest, WithoutLibraryOrBoardTheRunStaysIdleAndAMissingLibraryIsReportedOnce) {
    setenv("FAKE_HYGRO_IDS", "0x103", 1);
    // With all input bits set, a single read would turn DI0 to 5. The 0 expected after the run
    // therefore shows that no input byte was taken.
    setenv("FAKE_HYGRO_IN", "0xFF", 1);
    struct Case {
        const char* variant;
        int card;
        Lines preparation;
        Lines reports;
    };
    // The expected preparation differs by case: a missing library logs nothing, one without a
    // needed entry is loaded and unloaded again, and the full one is searched over all 32 indexes,
    // where only index 0 answers, as card 3 instead of 4.
    const Case cases[] = {
        {"absent", 3, {}, {"USB-Relaiskarte"}},
        {"noerror", 3, {"USB8IO load", "USB8IO unload"}, {"USB-Relaiskarte"}},
        {"full", 4, Concat({Lines{"USB8IO load"}, Probes("USB8IO", 0, 0), Probes("USB8IO", 1, 31, false)}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        // No library may be left loaded when the folder changes, so that the start of this pass
        // loads from its own variant. The bare Calls() below drops any unload entry this leaves.
        FreeUSB8IOLibrary();
        UseLibraries(c.variant);
        Calls();
        Bench<THT_USB_REL> bench;
        bench.driver().BaseAddress = static_cast<uint16_t>(c.card);
        bench.h.Start();
        EXPECT_EQ(bench.driver().BoardIndex, kNoHygroSensBoard);
        for (int i = 0; i < 3; ++i) {
            // 150 ms is longer than the 100 ms between two exchanges, so an exchange would be due
            // in each step; the silence comes from the missing board and not from the wait.
            clock.AdvanceMs(150);
            bench.h.Step();
        }
        bench.h.Stop();
        // Compared after the stop, so it also shows that a driver without a board closes nothing.
        EXPECT_EQ(Calls(), c.preparation);
        EXPECT_EQ(bench.Read("DI0"), 0.0L);
        // The rest of the circuit goes on stepping although the driver has no board.
        EXPECT_EQ(bench.probe->Steps, 3);
        EXPECT_EQ(messages, c.reports);
        messages.clear();
    }
}

// ===================================================================================== runs

TEST_F(HygroSensUsbTest, RelayBoardWritesRelaysAndReadsInputsEvery100Ms) {
    setenv("FAKE_HYGRO_IDS", "0x200,0x101,0x103", 1);
    setenv("FAKE_HYGRO_IN", "0x81", 1);
    Bench<THT_USB_REL> bench;
    bench.driver().BaseAddress = 3;
    bench.Set("R1", 5.0L);
    // 3.0 already counts as on. R1 is bit 0 and R8 bit 7, so the relay byte is 0x01 + 0x80 = 0x81.
    bench.Set("R8", 3.0L);
    bench.h.Start();
    EXPECT_EQ(Calls(), Concat({Lines{"USB8IO load"}, Probes("USB8IO", 0, 2),
                               Lines{"USB8IO OpenDevice(2,EZUSB,0,0)", "USB8IO SetDeviceEnabled(2,1)"}}));
    bench.h.Step();
    // One call does both directions: it carries the relay byte 81 and returns the input byte. The
    // answer 0x81 sets bits 0 and 7, hence DI0 and DI7 at 5 and DI1 at 0.
    EXPECT_EQ(Calls(), Lines{"USB8IO PB_ReadByte(2,81)"});
    EXPECT_EQ(bench.Read("DI0"), 5.0L);
    EXPECT_EQ(bench.Read("DI1"), 0.0L);
    EXPECT_EQ(bench.Read("DI7"), 5.0L);

    // The next exchange waits for 100 ms; the inputs keep the byte meanwhile.
    bench.Set("R8", 0.0L);
    // 99 ms and then 1 ms more test the limit itself. R8 was switched off before the wait, but the
    // board learns of it only with the next exchange, as byte 01.
    clock.AdvanceMs(99);
    bench.h.Step();
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(bench.Read("DI7"), 5.0L);
    clock.AdvanceMs(1);
    setenv("FAKE_HYGRO_IN", "0x02", 1);
    bench.h.Step();
    EXPECT_EQ(Calls(), Lines{"USB8IO PB_ReadByte(2,01)"});
    EXPECT_EQ(bench.Read("DI1"), 5.0L);
    EXPECT_EQ(bench.Read("DI7"), 0.0L);

    // A tick earlier than the last exchange (the counter wrapped) starts the wait afresh.
    clock.SetTickBase(0);
    bench.h.Step();
    // The step before made no exchange and only took the new tick as its start. 99 ms from there
    // are still too short, and the following 1 ms releases the call.
    clock.AdvanceMs(99);
    bench.h.Step();
    EXPECT_TRUE(Calls().empty());
    clock.AdvanceMs(1);
    bench.h.Step();
    EXPECT_EQ(Calls(), Lines{"USB8IO PB_ReadByte(2,01)"});

    bench.h.Stop();
    EXPECT_EQ(Calls(), Lines{"USB8IO CloseDevice(2)"});
    EXPECT_TRUE(messages.empty());
}

// Two drivers on one relay board, one stopped and started again inside the run (as a window of
// the run does it): the board stays open and enabled for the other, which goes on reading it.
TEST_F(HygroSensUsbTest, ADriverStartedAgainInsideTheRunLeavesTheBoardOpenForTheOther) {
    setenv("FAKE_HYGRO_IDS", "0x200,0x101,0x103", 1);
    setenv("FAKE_HYGRO_IN", "0x81", 1);
    Bench<THT_USB_REL> first;
    Bench<THT_USB_REL> second;
    first.driver().BaseAddress = 3;
    second.driver().BaseAddress = 3;
    first.h.Start();
    second.h.Start();
    Calls();
    RestartInsideTheRun(*second.hardware);
    // The restart prepares as the run's start does: it looks for its board again, but the board the
    // other driver holds open is neither asked nor closed nor opened again.
    for (const std::string& call : Calls()) EXPECT_EQ(call.find("(2"), std::string::npos) << call;
    // The restarted driver still ends up with index 2, although the board was not asked again.
    EXPECT_EQ(second.driver().BoardIndex, 2);
    first.h.Step();
    const Lines calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    // rfind from position 0 tests for a prefix. The relay byte that follows is left out, since
    // only the board and the kind of call matter here.
    EXPECT_EQ(calls[0].rfind("USB8IO PB_ReadByte(2,", 0), 0u) << calls[0];
    EXPECT_EQ(first.Read("DI7"), 5.0L);
    first.h.Stop();
    second.h.Stop();
    // Each driver closes the board at its own stop, so the same index is closed twice.
    EXPECT_EQ(Calls(), (Lines{"USB8IO CloseDevice(2)", "USB8IO CloseDevice(2)"}));
    EXPECT_TRUE(messages.empty());
}

// The two ports of this board take turns, one block call a step: the outputs go out as six bytes,
// the inputs come in as four. Each port also keeps its own 100 ms wait, so a step can pass without
// a call.
TEST_F(HygroSensUsbTest, ThirtyTwoChannelBoardAlternatesBlockWriteAndRead) {
    setenv("FAKE_HYGRO_IDS", "0x101,0x201", 1);
    setenv("FAKE_HYGRO_BLOCK", "0x01,0x00,0x00,0x80", 1);  // the words 0001 and 8000
    Bench<THT_USB_32In32Out> bench;
    bench.driver().BaseAddress = 1;
    bench.Set("DO1", 5.0L);
    // DO1 is bit 0 of the first word and DO17 bit 0 of the second. Words go low byte first, so the
    // block starts 01 00 01 00; the last two bytes stay 0.
    bench.Set("DO17", 5.0L);
    bench.h.Start();
    EXPECT_EQ(Calls(), Concat({Lines{"USB32IO load"}, Probes("USB32IO", 0, 1),
                               Lines{"USB32IO OpenDevice(1,EZUSB,0,0)", "USB32IO SetDeviceEnabled(1,1)"}}));
    // Both ports' 100 ms start with the run.
    bench.h.Step(2);
    EXPECT_TRUE(Calls().empty());
    clock.AdvanceMs(100);
    bench.h.Step();
    EXPECT_EQ(Calls(), Lines{"USB32IO PB_WriteBlockInc(1,00,6): 01 00 01 00 00 00"});
    // No time has passed since the write, yet the read follows at once: the inputs' wait began
    // with the run and is over as well.
    bench.h.Step();
    EXPECT_EQ(Calls(), Lines{"USB32IO PB_ReadBlockInc(1,00,4)"});
    // The words 0001 and 8000 set the lowest bit of the first and the highest of the second, which
    // are inputs 0 and 31.
    for (int n = 0; n < 32; ++n) {
        EXPECT_EQ(bench.Read("DI" + std::to_string(n)), n == 0 || n == 31 ? 5.0L : 0.0L) << n;
    }
    // The outputs' turn comes again before their 100 ms have passed.
    clock.AdvanceMs(50);
    bench.h.Step(2);
    EXPECT_TRUE(Calls().empty());
    clock.AdvanceMs(50);
    bench.Set("DO1", 0.0L);
    // DO17 is still on, so with DO32 the second word is 8001, sent as 01 80. The first word is 0
    // now that DO1 is off.
    bench.Set("DO32", 5.0L);
    bench.h.Step();
    EXPECT_EQ(Calls(), Lines{"USB32IO PB_WriteBlockInc(1,00,6): 00 00 01 80 00 00"});
    bench.h.Stop();
    EXPECT_EQ(Calls(), Lines{"USB32IO CloseDevice(1)"});
}

// For each converter mode, one step must read the digital inputs, fetch the converter block and
// then write the control byte with the analogue output. The mode reaches the driver through a
// record, so the pins it rebuilds on reading are tested too.
TEST_F(HygroSensUsbTest, AnalogueBoardReadsItsConverterByMode) {
    setenv("FAKE_HYGRO_IDS", "0x400", 1);
    setenv("FAKE_HYGRO_IN", "0x10", 1);
    setenv("FAKE_HYGRO_I2C", "0x99,0x10,0x20,0xFF,0x80", 1);
    struct Case {
        int mode;
        const char* control;
        Lines labels;
        std::vector<long double> values;
    };
    // The control byte rises by 10 hex with each mode, from 44 to 74. The same byte FF is 255 on a
    // pin whose range starts at 0 and -1 on a pin with a negative range, such as AD23 in mode 2.
    const Case cases[] = {
        {0, "44", {"AD0", "AD1", "AD2", "AD3"}, {16, 32, 255, 128}},
        {1, "54", {"AD03", "AD13", "AD23"}, {16, 32, -1}},
        {2, "64", {"AD0", "AD1", "AD23"}, {16, 32, -1}},
        {3, "74", {"AD01", "AD23"}, {16, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        FreeUSB8IOLibrary();
        USB8IOADD().Library.Unload();
        THT_USB_8841 prototype;
        prototype.Mode = c.mode;
        // Setting Mode does not touch the pins, so they are built to match before the record is
        // written.
        prototype.AnalogInputs().BuildPins(c.mode);
        const QByteArray record = WriteRecord([&](QIODevice* s, TWriter& w) { prototype.writeToStream(s, w); });
        THT_USB_8841 driver;
        ReadRecord(record, [&](QIODevice* s, TReader& r) { driver.readFromStream(s, r); });
        ASSERT_EQ(driver.AnalogInputs().PinCount(), int(c.labels.size()));
        Calls();
        driver.AnalogOutput().Pins[0]->SetValue(0.5L);  // raw 51
        // The second output is bit 1, which gives the byte 02 in the digital exchange.
        driver.Outputs().Pins[1]->SetValue(5.0L);

        driver.SimPrepare();
        driver.SimStart();
        Calls();
        driver.MachEsJetzt();
        // One byte more than there are pins is read, because the first byte of the block goes to
        // no pin: 99 is skipped and AD0 gets 10 hex = 16. Mode 0 reads 5 bytes, mode 3 reads 3.
        const std::string count = std::to_string(c.labels.size() + 1);
        EXPECT_EQ(Calls(), (Lines{"USB8IOADD PB_ReadByte(0,02)", "USB8IOADD I2C_ReadBlock(0,90," + count + ")",
                                  std::string("USB8IOADD I2C_WriteBlock(0,90,2): ") + c.control + " 33"}));
        for (std::size_t k = 0; k < c.labels.size(); ++k) {
            const TPin& pin = *driver.AnalogInputs().Pins[k];
            EXPECT_EQ(pin.Label, c.labels[k]);
            EXPECT_EQ(pin.GetValue(), c.values[k]) << pin.Label;
            EXPECT_EQ(pin.Option1, pin.RangeMin < 0 ? 1 : 0);
        }
        // The input byte 0x10 has only bit 4 set, which is the pin at index 4.
        EXPECT_EQ(driver.Inputs().Pins[4]->GetValue(), 5.0L);
        driver.SimStop();
        EXPECT_EQ(Calls(), Lines{"USB8IOADD CloseDevice(0)"});
    }
}

// The mode row rebuilds the analogue inputs at once; OK keeps them, Cancel restores the old ones.
TEST_F(HygroSensUsbTest, ModeRowRebuildsThePinsAndTheRecordKeepsTheMode) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<THT_USB_8841> bench;
    THT_USB_8841& driver = bench.driver();
    driver.BaseAddress = 4;
    int answer = 1;
    // The script stands in for the user and runs while the dialogue is open. It reads answer by
    // reference, so the same steps end once with Cancel (2) and once with OK (1).
    presenter.script = [&](TPropDialog& dialog) {
        auto* mode = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Modus"));
        auto* card = dynamic_cast<TSpinProp*>(FindRow(dialog.Page(), "Karte # [0..31]"));
        EXPECT_NE(mode, nullptr);
        EXPECT_NE(card, nullptr);
        // The missing row has already been reported; returning 2 closes the dialogue before a null
        // pointer is used.
        if (mode == nullptr || card == nullptr) return 2;
        EXPECT_EQ(mode->ComboEditor().Items(), THT_USB_8841::ModeNames());
        EXPECT_EQ(card->SpinEditor().MaxValue(), 31);
        EXPECT_EQ(card->SpinEditor().Value(), 4);
        mode->ComboEditor().UserSelect(3);
        // Checked inside the script: the driver's pins change with the selection, before the
        // dialogue is answered. Cancel therefore has pins to restore, not just a number.
        EXPECT_EQ(driver.AnalogInputs().PinCount(), 2);
        EXPECT_EQ(driver.AnalogInputs().Pins[0]->Label, "AD01");
        card->SpinEditor().SetValue(31);
        return answer;
    };
    answer = 2;
    EXPECT_EQ(bench.hardware->EditProperties(), 2);
    EXPECT_EQ(driver.Mode, 0);
    EXPECT_EQ(driver.AnalogInputs().PinCount(), 4);
    EXPECT_EQ(driver.BaseAddress, 4);
    // Back to 8 digital and 4 analogue inputs. After OK with mode 3, only 2 analogue inputs remain
    // and the count is 10.
    EXPECT_EQ(bench.hardware->Outputs.size(), 12u);

    answer = 1;
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    EXPECT_EQ(driver.Mode, 3);
    EXPECT_EQ(driver.BaseAddress, 31);
    EXPECT_EQ(bench.hardware->Outputs.size(), 10u);
    EXPECT_EQ(bench.hardware->Outputs.front()->PinLabel, "AD23");

    const QByteArray record = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    THT_USB_8841 read;
    ReadRecord(record, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
    EXPECT_EQ(read.Mode, 3);
    EXPECT_EQ(read.BaseAddress, 31);
    ASSERT_EQ(read.AnalogInputs().PinCount(), 2);
    EXPECT_EQ(read.AnalogInputs().Pins[1]->Label, "AD23");
    EXPECT_EQ(read.AnalogInputs().Pins[1]->Option1, 1);

    // A mode no board has is a damaged record.
    THT_USB_8841 bad;
    bad.Mode = kHygroSensAdModes;
    // Writing accepts the mode as it is; the check is made on reading, which throws EReadError.
    const QByteArray damaged = WriteRecord([&](QIODevice* s, TWriter& w) { bad.writeToStream(s, w); });
    EXPECT_THROW(ReadRecord(damaged, [&](QIODevice* s, TReader& r) { bad.readFromStream(s, r); }), EReadError);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TIniFile ini((dir.path() + "/HARDWARE.INI").toStdString());
    driver.WriteSettings(ini, "1.HSADDA-1");
    // The address is stored as four hex digits: card 31 becomes 001F.
    EXPECT_EQ(ini.ReadString("1.HSADDA-1", "Device", ""), "001F");
    EXPECT_EQ(ini.ReadString("1.HSADDA-1", "Name", ""), "OUT8-IN8-AD4-DA");
    ini.WriteString("2", "Device", "0002");
    read.ReadSettings(ini, "2");
    EXPECT_EQ(read.BaseAddress, 2);
    // The address read from the settings is passed on to the analogue port as well, not only kept
    // in the driver.
    EXPECT_EQ(read.AnalogOutput().BaseAddress, 2);
}

}  // namespace
}  // namespace nemrix::hwtest
