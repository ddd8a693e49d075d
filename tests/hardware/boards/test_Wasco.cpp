// The Wasco register-access driver against a stand-in Wasco library built with the tests (see
// fakelib/FakeWasco.c): two boards, handles 0x101 and 0x102, every call logged.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "core/stream/ObjectStream.h"
#include "hardware/boards/BoardDrivers.h"
#include "hardware/boards/DLL_Wasco.h"
#include "hardware/boards/IO_WASCO_PCI.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "platform/VendorLibrary.h"

namespace nemrix::hwtest {
namespace {

using Lines = std::vector<std::string>;

// Function numbers in the order of the dialog's function list, so that kWriteWord, 4, is the entry
// "Write Port (WORD)". They also go into the record, where only 0 to 5 are accepted.
enum { kReadByte, kReadWord, kReadDWord, kWriteByte, kWriteWord, kWriteDWord };
// Both constants are indices into the register table, not offsets: index 100 is TTL_OUT_16 at
// offset 0x60, index 110 is read at offset 0x40.
constexpr int kTtlOut16 = 100;
constexpr int kTtlInA32 = 110;

class WascoTest : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterBoardDrivers();
        UseLibrary("full");
        // Driver warnings and missing-library warnings land in the same list, with the caption
        // alone, so a test can count them together whichever hook reported them.
        SetDriverMessageHook([this](const std::string& caption, const std::string&) { messages.push_back(caption); });
        platform::SetMissingLibraryHook([this](const std::string& caption) { messages.push_back(caption); });
    }
    // The hooks capture this and the environment variables belong to the whole process. Left in
    // place, the hooks would point into a destroyed fixture and the next test would get this one's
    // fake input value or long board name.
    void TearDown() override {
        FreeWascoLibrary();
        platform::SetVendorLibraryFolder("");
        SetDriverMessageHook(nullptr);
        platform::SetMissingLibraryHook(nullptr);
        unsetenv("FAKE_WASCO_IN");
        unsetenv("FAKE_WASCO_LONG_NAME");
        HardwareTest::TearDown();
    }

    // The loaded library is freed before the folder changes, so the next load has to search the
    // new folder. The variant is appended without a separator, so the macro must end where the
    // variant's name can follow.
    static void UseLibrary(const std::string& variant) {
        FreeWascoLibrary();
        platform::SetVendorLibraryFolder(std::string(NEMRIX_WASCO_FAKE_DIR) + variant);
    }

    // Returns the calls logged since the last time it was asked. A bare Calls() whose result is
    // dropped therefore clears the log before the step under test.
    Lines Calls() { return log_.Calls(); }

    // Plays the component's property dialog; the modal result.
    int Edit(TBTHardware& hardware, const std::function<int(TWasco&)>& play) {
        // The cast is unchecked: the hardware passed in must hold a TWasco.
        auto& driver = static_cast<TWasco&>(*hardware.Driver);
        TScriptedPresenter presenter;
        TScopedPresenter scope(presenter);
        // The script captures play and driver by reference, which holds because it runs inside
        // EditProperties, before this function returns. Tests return 1 from play where the
        // selections must be kept and 2 where they only look at the dialog.
        presenter.script = [&](TPropDialog&) { return play(driver); };
        return hardware.EditProperties();
    }

    // A bench whose component was set in its dialog to board, function and register.
    std::unique_ptr<Bench<TWasco>> BenchFor(int board, int function, int registerIndex) {
        auto bench = std::make_unique<Bench<TWasco>>([&](TBTHardware& hardware) {
            Edit(hardware, [&](TWasco& driver) {
                driver.BoardRow->UserSelect(board);
                driver.FunctionRow->UserSelect(function);
                driver.RegisterRow->UserSelect(registerIndex);
                return 1;
            });
        });
        // Drops the library calls made while the dialog was open, so the caller's log begins with
        // the run.
        Calls();
        return bench;
    }

    Lines messages;

private:
    FakeLibraryLog log_;
};

// ===================================================================================== the model

TEST_F(WascoTest, IdentityRegisterTableAndPinsOfEachFunction) {
    TWasco driver;
    EXPECT_EQ(driver.Name, "WASCO PCI PORT");
    EXPECT_EQ(driver.Praefix(), "WSCO-");
    EXPECT_EQ(driver.BiboName(), "WASCO\rPCI PORT");
    EXPECT_EQ(driver.Beschriftung(), "WASCO PCI PORT");
    EXPECT_EQ(driver.HelpContext, 35500);
    EXPECT_FALSE(driver.IsLegacy);
    EXPECT_EQ(driver.Port().Name, "WASCO Port");
    EXPECT_EQ(driver.Port().RegisterIndex, 15);
    EXPECT_STREQ(WascoRegisters()[15].name, "OPTO_IN_A");
    EXPECT_EQ(WascoRegisterOffset(15), 0x00u);
    // Read byte: RB0 .. RB7 are the component's outputs, the clock its one input.
    EXPECT_EQ(driver.InputCount, 1);
    // Eight data bits and the clock.
    EXPECT_EQ(driver.Port().PinCount(), 9);

    struct Spot {
        int index;
        const char* name;
        uint32_t offset;
    };
    // Different registers share offsets (AD_CON_1 and PIO1_PORT_A are both 0x00), and offsets do
    // not rise with the index. Only the index names a register, so inserting or moving a table row
    // changes what a stored index means.
    for (const Spot& spot : {Spot{0, "AD_CON_1", 0x00}, Spot{4, "AD_CON_5", 0x0E}, Spot{21, "OPT0_INT_RESET", 0x20},
                             Spot{31, "PIO1_PORT_A", 0x00}, Spot{39, "PIO3_PORT_A", 0x0C}, Spot{58, "PIO7_CTRL", 0x1F},
                             Spot{59, "PIO_RESET", 0x2F}, Spot{74, "DAOUT4", 0x26}, Spot{90, "DAOUT16_16", 0x1E},
                             Spot{100, "TTL_OUT_16", 0x60}, Spot{109, "OPTOIN_RESET_16", 0xC0},
                             Spot{114, "TTL_IN_E_32", 0x50}, Spot{125, "TIMER_INT_RESET_32", 0xBC},
                             Spot{128, "DIGIN_RESET_32", 0xC0}}) {
        EXPECT_STREQ(WascoRegisters()[static_cast<std::size_t>(spot.index)].name, spot.name) << spot.index;
        EXPECT_EQ(WascoRegisterOffset(spot.index), spot.offset) << spot.name;
    }
    // The table covers 0 to 128. Outside it the answer is 0, which is also the offset of real
    // registers, so a caller cannot recognise a bad index by the result.
    EXPECT_EQ(WascoRegisterOffset(-1), 0u);
    EXPECT_EQ(WascoRegisterOffset(129), 0u);

    struct Shape {
        int function;
        int pins;
        const char* first;
        const char* description;
        int inputs;
    };
    // Pins are the data bits plus the clock. When reading, the data pins are outputs and the clock
    // is the one input; when writing, all are inputs, so a word gives 16 + 1 = 17.
    for (const Shape& shape : {Shape{kReadByte, 9, "RB0", "Read Bit0", 1}, Shape{kReadWord, 17, "RB0", "Read Bit0", 1},
                               Shape{kReadDWord, 33, "RB0", "Read Bit0", 1}, Shape{kWriteByte, 9, "WB0", "Write Bit0", 9},
                               Shape{kWriteWord, 17, "WB0", "Write Bit0", 17},
                               Shape{kWriteDWord, 33, "WB0", "Write Bit0", 33}}) {
        driver.Port().SetFunction(shape.function);
        // SetFunction alone already changes the port's pin count, as the end of this test shows;
        // InputCount belongs to the driver and is compared after the table is rebuilt.
        driver.BuildPinTable();
        TWascoFunctionPort& port = driver.Port();
        ASSERT_EQ(port.PinCount(), shape.pins) << shape.function;
        EXPECT_EQ(port.Pins[0]->Label, shape.first);
        EXPECT_EQ(port.Pins[0]->Description, shape.description);
        EXPECT_EQ(port.Pins.back()->Label, "|CLK");
        EXPECT_EQ(port.Pins.back()->Description, "Clock");
        EXPECT_EQ(port.Pins.back()->Direction, 1);
        EXPECT_FALSE(port.Pins[0]->RangeEditable);
        EXPECT_EQ(port.Pins[0]->RangeMax, 5.0L);
        EXPECT_EQ(driver.InputCount, shape.inputs);
    }
    // Changing "Read Port (DWORD)" to "Read Port (BYTE)" leaves 8 data pins and the clock.
    driver.Port().SetFunction(kReadDWord);
    driver.Port().SetFunction(kReadByte);
    EXPECT_EQ(driver.Port().PinCount(), 9);
}

TEST_F(WascoTest, BoardNameStopsAtTheFirstZeroAndNeverPassesTheBlock) {
    std::array<uint8_t, wasco::kBoardInfoSize> block{};
    // The length is given because a string copy would stop at the zero, and the bytes C and D
    // behind it are what must not show up in the name.
    std::memcpy(block.data(), "AB\0CD", 5);
    EXPECT_EQ(WascoBoardName(block.data()), "AB");
    // Without any zero in the block the name must end at the block's size, 336 characters.
    block.fill('x');
    EXPECT_EQ(WascoBoardName(block.data()).size(), 336u);
    // The same through the library's answer.
    setenv("FAKE_WASCO_LONG_NAME", "1", 1);
    ASSERT_TRUE(LoadWascoLibrary());
    const Lines names = TWasco::BoardNames();
    // Two boards give three entries, so the board number is the index and names[2] belongs to
    // board 2.
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[2], std::string(336, 'L'));
}

// ===================================================================================== dialog and run

TEST_F(WascoTest, DialogListsTheBoardsAndAFallingClockWritesTheWord) {
    Bench<TWasco> probe;
    Lines boards, functions;
    std::size_t registers = 0;
    Edit(*probe.hardware, [&](TWasco& driver) {
        boards = driver.BoardRow->Items();
        functions = driver.FunctionRow->Items();
        registers = driver.RegisterRow->Items().size();
        EXPECT_EQ(driver.BoardRow->ComboWidth(), 200);
        EXPECT_EQ(driver.RegisterRow->ItemIndex(), 15);
        EXPECT_EQ(driver.RegisterRow->Text(), "OPTO_IN_A");
        return 2;
    });
    // "Kein" takes position 0, which makes the selected row equal to the board number stored in
    // BaseAddress.
    EXPECT_EQ(boards, (Lines{"Kein", "WITIO-48-DIO", "OPTOIO-32"}));
    EXPECT_EQ(functions.at(4), "Write Port (WORD)");
    EXPECT_EQ(registers, 129u);
    EXPECT_TRUE(messages.empty());

    auto bench = BenchFor(2, kWriteWord, kTtlOut16);
    TWasco& driver = bench->driver();
    EXPECT_EQ(driver.BaseAddress, 2);
    EXPECT_EQ(driver.Port().RegisterIndex, kTtlOut16);
    ASSERT_EQ(bench->hardware->Inputs.size(), 17u);
    for (int bit : {1, 4, 15}) bench->Set("WB" + std::to_string(bit), 5.0L);
    bench->h.Start();
    // The start asks for the board's info and opens the board by the name found there, not by its
    // number.
    EXPECT_EQ(Calls(), (Lines{"wasco_getBoardInfo(2)", "wasco_openBoard(OPTOIO-32)"}));
    EXPECT_EQ(WascoBoardHandle(2), 0x102);
    // The clock is low at the start: the first step acts.
    bench->h.Step();
    // Bits 1, 4 and 15 are 0x0002 + 0x0010 + 0x8000 = 0x8012, written to offset 0x60 of register
    // 100.
    EXPECT_EQ(Calls(), (Lines{"wasco_outportW(0x102,0x60,0x8012)"}));
    // The clock is still low. Only a change from high to low acts, so the level alone must not
    // write again.
    bench->h.Step();
    EXPECT_TRUE(Calls().empty());
    // A rising edge writes nothing, the falling one writes the pins of that moment.
    bench->Set("|CLK", 5.0L);
    // WB0 changes while the clock is high. It must be missing from this step and appear in the
    // next write: 0x8012 + 1 = 0x8013.
    bench->Set("WB0", 5.0L);
    bench->h.Step();
    EXPECT_TRUE(Calls().empty());
    bench->Set("|CLK", 0.0L);
    bench->h.Step();
    EXPECT_EQ(Calls(), (Lines{"wasco_outportW(0x102,0x60,0x8013)"}));
    bench->h.Stop();
    // Nothing closes the board.
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(WascoBoardHandle(2), 0x102);
}

TEST_F(WascoTest, ReadFunctionsSetTheDataPinsOnTheFallingEdge) {
    struct Case {
        int function;
        int registerIndex;
        const char* value;
        const char* call;
        std::vector<int> high;
        int pins;
    };
    // The byte case feeds 0x181, whose bit 8 does not fit: the pins must show 0x81, bits 0 and 7.
    // The other two values set the lowest and the highest bit of their width, so a cut or shifted
    // value would be noticed.
    for (const Case& c : {Case{kReadDWord, kTtlInA32, "0x80000005", "wasco_inportD(0x101,0x40)", {0, 2, 31}, 32},
                          Case{kReadWord, 99, "0x8001", "wasco_inportW(0x101,0x40)", {0, 15}, 16},
                          Case{kReadByte, 5, "0x181", "wasco_inportB(0x101,0x4)", {0, 7}, 8}}) {
        SCOPED_TRACE(c.call);
        setenv("FAKE_WASCO_IN", c.value, 1);
        auto bench = BenchFor(1, c.function, c.registerIndex);
        // The clock is an input, so the outputs are the data pins alone: 32, 16 or 8.
        ASSERT_EQ(bench->hardware->Outputs.size(), static_cast<std::size_t>(c.pins));
        bench->h.Start();
        Calls();
        bench->h.Step();
        EXPECT_EQ(Calls(), (Lines{c.call}));
        // The read happened in the step before; this further step lets the bench see the new pin
        // values and, with the clock still low, reads nothing more.
        bench->h.Step();
        for (int bit = 0; bit < c.pins; ++bit) {
            const bool high = std::find(c.high.begin(), c.high.end(), bit) != c.high.end();
            EXPECT_EQ(bench->Read("RB" + std::to_string(bit)), high ? 5.0L : 0.0L) << bit;
        }
        // The clock stays the circuit's.
        EXPECT_EQ(bench->driver().Port().Pins.back()->Value, 0.0L);
        bench->h.Stop();
    }
}

TEST_F(WascoTest, AnUnknownBoardOrNoBoardOpensNothing) {
    // Board 3 is a possible number that no board answers to, so it is asked for once and not
    // opened. 0 means no board and 300 is out of range; neither reaches the library.
    for (uint16_t board : {uint16_t{3}, uint16_t{0}, uint16_t{300}}) {
        SCOPED_TRACE(board);
        Bench<TWasco> bench;
        // The number is set past the dialog, which lists just the boards that were found.
        bench.driver().BaseAddress = board;
        bench.driver().UpdatePorts();
        Calls();
        bench.h.Start();
        const Lines start = Calls();
        if (board == 3) {
            EXPECT_EQ(start, (Lines{"wasco_getBoardInfo(3)"}));
        } else {
            EXPECT_TRUE(start.empty());
        }
        // A low clock makes the first step act on an open board, so silence here shows that a step
        // without a handle does nothing.
        bench.h.Step(2);
        EXPECT_TRUE(Calls().empty());
        bench.h.Stop();
    }
    EXPECT_EQ(WascoBoardHandle(300), 0);
    EXPECT_TRUE(messages.empty());
}

// ===================================================================================== the library

TEST_F(WascoTest, TheSecondNameIsTriedAndOnlyCalledEntriesAreRequired) {
    UseLibrary("only64");
    ASSERT_TRUE(LoadWascoLibrary());
    // The load succeeded although the first library is absent, because the one with the second
    // name was found. Loaded() on a single library therefore does not tell whether the driver can
    // work; WascoLibraryLoaded() does.
    EXPECT_FALSE(WascoLibrary().Loaded());
    EXPECT_NE(Wasco64Library().LoadedFrom().find("libWasco64.so"), std::string::npos);

    UseLibrary("noanalogex");
    ASSERT_TRUE(LoadWascoLibrary());
    // An entry that the driver does not call may be absent. Its pointer stays null while the load
    // succeeds, so new code must test it before calling through it.
    EXPECT_EQ(wasco::writeAnalogOutEx, nullptr);
    EXPECT_NE(wasco::writeAnalogOut, nullptr);
    EXPECT_EQ(TWasco::BoardNames().size(), 3u);
    FreeWascoLibrary();
    EXPECT_FALSE(WascoLibraryLoaded());
    // Freeing also clears the entry pointers, so none is left pointing into an unloaded library.
    EXPECT_EQ(wasco::inportB, nullptr);
}

TEST_F(WascoTest, WithoutTheLibraryTheDialogOffersOnlyKeinAndTheRunWarnsAndDoesNothing) {
    // A library that lacks a required entry is treated exactly like one that is not there.
    for (const char* variant : {"partial", "missing"}) {
        SCOPED_TRACE(variant);
        UseLibrary(variant);
        // Both variants run in one test, so the warnings of the first pass must not be counted in
        // the second.
        messages.clear();
        Bench<TWasco> bench;
        Lines boards;
        Edit(*bench.hardware, [&](TWasco& driver) {
            boards = driver.BoardRow->Items();
            return 2;
        });
        EXPECT_EQ(boards, (Lines{"Kein"}));
        EXPECT_EQ(messages, (Lines{"Wasco"}));
        bench.driver().BaseAddress = 1;
        bench.driver().UpdatePorts();
        bench.h.Start();
        // Each failed attempt warns again: once for the dialog and once for the start of the run.
        EXPECT_EQ(messages, (Lines{"Wasco", "Wasco"}));
        bench.h.Step(2);
        bench.h.Stop();
        EXPECT_TRUE(Calls().empty());
        for (int bit = 0; bit < 8; ++bit) EXPECT_EQ(bench.Read("RB" + std::to_string(bit)), 0.0L);
    }
}

// ===================================================================================== record

TEST_F(WascoTest, RecordRoundTripsAndABrokenOneChangesNothing) {
    TWasco a;
    a.Port().SetFunction(kWriteDWord);
    a.Port().RegisterIndex = 117;
    a.Port().Pins[3]->Description = "Ventil";
    a.BaseAddress = 2;
    a.BuildPinTable();
    // The record holds a non-default function and register and an edited pin text, so a value that
    // is lost or read in the wrong order shows up in the copy.
    const QByteArray bytes = WriteRecord([&](QIODevice* s, TWriter& w) { a.writeToStream(s, w); });

    TWasco b;
    ReadRecord(bytes, [&](QIODevice* s, TReader& r) { b.readFromStream(s, r); });
    EXPECT_EQ(b.Port().Function, kWriteDWord);
    EXPECT_EQ(b.Port().RegisterIndex, 117);
    EXPECT_EQ(b.Port().PinCount(), 33);
    EXPECT_EQ(b.Port().Pins[3]->Description, "Ventil");
    EXPECT_EQ(b.InputCount, 33);
    // Writing the copy must give the same bytes, which also covers stored values not compared one
    // by one above.
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { b.writeToStream(s, w); }), bytes);

    TWasco c;
    const QByteArray before = WriteRecord([&](QIODevice* s, TWriter& w) { c.writeToStream(s, w); });
    // Two bytes short fails near the end, when almost everything has been read; half the record
    // fails early. Neither may leave part of the new values in c, so they must not be applied
    // before the read has succeeded.
    for (int cut : {static_cast<int>(bytes.size()) - 2, static_cast<int>(bytes.size()) / 2}) {
        EXPECT_THROW(ReadRecord(bytes.left(cut), [&](QIODevice* s, TReader& r) { c.readFromStream(s, r); }),
                     EReadError)
            << cut;
        EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { c.writeToStream(s, w); }), before);
    }
    // A function outside the six is refused the same way.
    TWasco d;
    // The field is set directly to the first number past kWriteDWord. The record is complete this
    // time, so the refusal comes from the value and not from a missing byte.
    d.Port().Function = 6;
    const QByteArray bad = WriteRecord([&](QIODevice* s, TWriter& w) { d.writeToStream(s, w); });
    EXPECT_THROW(ReadRecord(bad, [&](QIODevice* s, TReader& r) { c.readFromStream(s, r); }), EReadError);
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { c.writeToStream(s, w); }), before);
}

}  // namespace
}  // namespace nemrix::hwtest
