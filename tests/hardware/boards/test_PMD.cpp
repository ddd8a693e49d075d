// The Universal Library drivers against a stand-in library built with the tests: it logs every call
// with its arguments and answers readings from environment variables, so a test follows the exact
// calls and waits of a run.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>

#include "core/stream/IniFile.h"
#include "hardware/boards/BoardDrivers.h"
#include "hardware/boards/DLL_cbw32.h"
#include "hardware/boards/io_PMD1008.h"
#include "hardware/boards/io_PMD1024.h"
#include "hardware/boards/io_PMD1208.h"
#include "hardware/boards/io_PMD1608.h"
#include "hardware/boards/io_PMD_31xx.h"
#include "hardware/boards/io_PMD_RL_Temp.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "platform/VendorLibrary.h"

namespace nemrix::hwtest {
namespace {

using Lines = std::vector<std::string>;

class PMDTest : public HardwareTest {
protected:
    // The base fixture comes up first and goes down last. The registration is what lets tests
    // create modules by class name, such as "TPMD_Temp". A test that needs a different library
    // variant calls UseLibrary again after this.
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterBoardDrivers();
        UseLibrary("full");
        // Only the caption is kept, which is the name of the module that complains; the message
        // text is dropped. The lambda holds `this`, so it must not outlive the fixture.
        SetDriverMessageHook([this](const std::string& caption, const std::string&) { messages.push_back(caption); });
    }
    void TearDown() override {
        FreeCbw32Library();
        platform::SetVendorLibraryFolder("");
        // The hook points into this fixture object, so a driver message after its end would write
        // to a destroyed vector.
        SetDriverMessageHook(nullptr);
        // A variable left set would feed its readings to the next test in the same process. The
        // list has to name each FAKE_CB_ variable that a test sets, so a new one must be added
        // here too.
        for (const char* name : {"FAKE_CB_AIN", "FAKE_CB_DIN", "FAKE_CB_DBIT", "FAKE_CB_CNT", "FAKE_CB_TIN",
                                 "FAKE_CB_VIN"}) {
            unsetenv(name);
        }
        HardwareTest::TearDown();
    }

    // The loaded library is released before the folder changes, so that the next load takes the
    // new variant. The variant name is appended as it is, without a separator, so
    // NEMRIX_CBW_FAKE_DIR has to end in a way that completes the path.
    static void UseLibrary(const std::string& variant) {
        FreeCbw32Library();
        platform::SetVendorLibraryFolder(std::string(NEMRIX_CBW_FAKE_DIR) + variant);
    }

    // Returns the calls logged since the previous query and empties the log. A bare `Calls();`
    // therefore discards what came before, such as the calls of a start, and a result that is
    // examined twice must be kept in a variable.
    Lines Calls() { return log_.Calls(); }


    static std::vector<std::string> Labels(const TIOPort& port) {
        std::vector<std::string> labels;
        for (const auto& pin : port.Pins) labels.push_back(pin->Label);
        return labels;
    }

    // Captions of the driver messages in the order they came, one entry per message, so tests can
    // count the warnings as well as see who gave them.
    std::vector<std::string> messages;

private:
    FakeLibraryLog log_;
};

// ===================================================================================== identity

TEST_F(PMDTest, PMD1008IdentityAndPorts) {
    TPMD1008 d;
    EXPECT_EQ(d.Name, "PMD-1008");
    EXPECT_EQ(d.Praefix(), "PMD");
    EXPECT_EQ(d.BiboName(), "Meilhaus\rPMD-1008");
    EXPECT_EQ(d.Beschriftung(), "PMD-1008");
    EXPECT_EQ(d.HelpContext, 18832);
    // An ASSERT, because the fixed indexes 8 and 9 used further down would run past the end of a
    // shorter list.
    ASSERT_EQ(d.SubPorts.size(), 10u);
    Lines captions;
    for (const auto& port : d.SubPorts) captions.push_back(port->Name);
    // The names are single-byte text: \xE4 is one character. The hex escape ends at the "h"
    // because that is no hex digit; a following letter from a to f would be swallowed into the
    // escape.
    EXPECT_EQ(captions, (Lines{"Analog IN", "Analog OUT", "Digital IN DI0..DI3", "Digital OUT DO0..DO3",
                               "Richtung DR0..DR3 (Low=Ausgang)", "Digital Port A", "Digital Port B",
                               "Digital Port C", "Steuerung", "Z\xE4hler"}));
    EXPECT_EQ(Labels(d.AInPort()), (Lines{"CH0", "CH1", "CH2", "CH3", "CH4", "CH5", "CH6", "CH7"}));
    const TPin& ch = *d.AInPort().Pins[7];
    EXPECT_EQ(ch.Description, "Analog IN7");
    EXPECT_EQ(ch.RangeMin, -10.0L);
    EXPECT_EQ(ch.RawMax, 4095);
    // With eight single-ended channels the range is fixed. The differential mode, tested further
    // down, makes it editable.
    EXPECT_FALSE(ch.RangeEditable);
    EXPECT_EQ(d.AOutPort().Pins[1]->RawMax, 1023);
    EXPECT_EQ(d.DirPort().Pins[3]->Description, "Richtung DR3");
    EXPECT_EQ(d.PortC().Pins[5]->Label, "C5");
    EXPECT_EQ(d.PortC().Pins[5]->Description, "Digital C5");
    EXPECT_TRUE(d.PortA().IsInputPort);
    EXPECT_EQ(d.SubPorts[8]->Pins[0]->Label, "/RES");
    EXPECT_EQ(d.SubPorts[9]->Pins[0]->Description, "Z\xE4hlerstand");
    EXPECT_EQ(d.SubPorts[9]->Pins[0]->RangeMax, 0.0L);

    // Texts are picked while a module is constructed, so each language needs a new object.
    SetLanguageIndex(1);
    TPMD1008 english;
    EXPECT_EQ(english.Praefix(), "mLb");
    EXPECT_EQ(english.AInPort().Name, "Analogue IN");
    EXPECT_EQ(english.DirPort().Name, "Direction DR0..DR3 (Low=Output)");
    EXPECT_EQ(english.SubPorts[9]->Pins[0]->Description, "Count");
    SetLanguageIndex(2);
    TPMD1008 french;
    EXPECT_EQ(french.Praefix(), "mLb");
    EXPECT_EQ(french.AOutPort().Name, "Analogique OUT");
    EXPECT_EQ(french.DirPort().Name, "Direction DR0..DR3 (Bas=Sortie)");
    EXPECT_EQ(french.SubPorts[8]->Name, "Commande");
    // The language index is global; index 0 is what the texts at the start of this test rely on.
    SetLanguageIndex(0);
}

// ===================================================================================== runs

TEST_F(PMDTest, PMD1008RunConfiguresAndStepsInTheModulesOrder) {
    Bench<TPMD1008> bench;
    // BaseAddress holds the board number, which comes back as the 3 in each expected call: the
    // second argument of cbSetConfig and the first of the others.
    bench.driver().BaseAddress = 3;
    setenv("FAKE_CB_AIN", "4095,0,2048", 1);
    setenv("FAKE_CB_DIN", "0xA5,0x3C,0x0F,0x0A", 1);
    setenv("FAKE_CB_DBIT", "1,0,1,0", 1);
    // The largest 32-bit count, 2^32 - 1. Taken as a signed number it would arrive at the pin as
    // -1.
    setenv("FAKE_CB_CNT", "4294967295", 1);
    bench.Set("DA0", 2.5L);  // 511.5: 512
    bench.Set("DA1", 5.0L);
    bench.Set("DO1", 5.0L);
    bench.Set("DR2", 5.0L);
    Calls();

    bench.h.Start();
    // The last argument of cbSetConfig is the number of analog channels: 8 single-ended, 4 in
    // differential mode. In cbDConfigPort a 2 stands for input and a 1 for output. Port C takes
    // two calls because its halves have codes of their own, 12 and 13.
    EXPECT_EQ(Calls(), (Lines{"cbSetConfig(2,3,0,7,8)", "cbDConfigPort(3,10,2)", "cbDConfigPort(3,11,2)",
                              "cbDConfigPort(3,12,2)", "cbDConfigPort(3,13,2)"}));
    EXPECT_TRUE(bench.driver().StartResult);

    // The part that recurs in each step: 4 output lines, 2 analog outputs, the counter, 8 analog
    // inputs and 4 input lines, 19 calls in all. Outputs go out before the inputs are read. The
    // analog outputs are sent even when their values have not changed.
    const Lines every{"cbDBitOut(3,1,0,0)", "cbDBitOut(3,1,1,1)", "cbDBitOut(3,1,2,0)", "cbDBitOut(3,1,3,0)",
                      "cbAOut(3,0,101,512)", "cbAOut(3,1,101,1023)", "cbCIn32(3,1)", "cbAIn(3,0,1)",
                      "cbAIn(3,1,1)", "cbAIn(3,2,1)", "cbAIn(3,3,1)", "cbAIn(3,4,1)", "cbAIn(3,5,1)",
                      "cbAIn(3,6,1)", "cbAIn(3,7,1)", "cbDBitIn(3,1,0)", "cbDBitIn(3,1,1)",
                      "cbDBitIn(3,1,2)", "cbDBitIn(3,1,3)"};
    // Port C is read in two halves, code 13 before code 12.
    const Lines reads{"cbDIn(3,10)", "cbDIn(3,11)", "cbDIn(3,13)", "cbDIn(3,12)"};
    // The first step sets the line directions: DR2 high makes line 2 an input, the others outputs.
    Lines first{"cbDConfigBit(3,1,0,1)", "cbDConfigBit(3,1,1,1)", "cbDConfigBit(3,1,3,1)"};
    first.insert(first.end(), reads.begin(), reads.end());
    first.insert(first.end(), every.begin(), every.end());
    // Each of the 19 recurring calls and of the 3 direction calls waits 2 ms, and the four port
    // reads do not wait: (19 + 3) * 2 = 44.
    EXPECT_EQ(TimedStep(bench), 44.0);
    EXPECT_EQ(Calls(), first);
    EXPECT_EQ(bench.Read("CH0"), 10.0L);
    EXPECT_EQ(bench.Read("CH1"), -10.0L);
    // Raw 0 to 4095 spans -10 V to +10 V, so 2048 lies just above the middle: 20 * 2048 / 4095 -
    // 10 is about 0.0024 V.
    EXPECT_NEAR(double(bench.Read("CH2")), 20.0 * 2048 / 4095 - 10.0, 1e-12);
    // 0xA5 is 1010 0101 in binary, so A0 is high and A1 low; 0x3C is 0011 1100, so B2 is high.
    EXPECT_EQ(bench.Read("A0"), 5.0L);
    EXPECT_EQ(bench.Read("A1"), 0.0L);
    EXPECT_EQ(bench.Read("B2"), 5.0L);
    // Port C: the high nibble from code 13, the low one from code 12: $AF.
    EXPECT_EQ(bench.Read("C0"), 5.0L);
    EXPECT_EQ(bench.Read("C4"), 0.0L);
    EXPECT_EQ(bench.Read("C5"), 5.0L);
    EXPECT_EQ(bench.Read("DI0"), 5.0L);
    EXPECT_EQ(bench.Read("DI1"), 0.0L);
    EXPECT_EQ(bench.Read("CNT"), 4294967295.0L);

    // Unchanged directions, ports A..C inputs: the port reads without a wait, 19 calls with 2 ms.
    Lines second = reads;
    second.insert(second.end(), every.begin(), every.end());
    EXPECT_EQ(TimedStep(bench), 38.0);
    EXPECT_EQ(Calls(), second);

    // DR2 low again: only line 2 changes.
    bench.Set("DR2", 0.0L);
    bench.h.Step();
    EXPECT_EQ(Calls().front(), "cbDConfigBit(3,1,2,1)");
    bench.h.Stop();
    // Stopping sends nothing to the board, so the outputs are left at the levels of the last step.
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(messages.empty());
}

// While a module waits, its callback may let other parts of the program run, and these may step
// modules again. The guard is shared by the class, not kept per object: while `a` steps, neither
// `a` nor `b` can begin another step.
TEST_F(PMDTest, PMD1008StepsOnceInsideItsOwnWaits) {
    TPMD1008 a;
    TPMD1008 b;
    a.SimStart();
    b.SimStart();
    int nested = 0;
    // The callback runs inside the waits of `a` and tries to step both modules from there, which
    // is the re-entry that the guard has to stop.
    a.SetWaitCallbacks([&] {
        ++nested;
        a.MachEsJetzt();
        b.MachEsJetzt();
        EXPECT_TRUE(TPMD1008::Stepping());
    });
    Calls();
    a.MachEsJetzt();
    EXPECT_FALSE(TPMD1008::Stepping());
    EXPECT_GT(nested, 0);
    // Only the first module's calls: the nested steps did nothing.
    const Lines calls = Calls();
    // 4 direction calls, 4 port reads and the 19 recurring calls. The DR pins are low here, so all
    // four lines are switched to output, where the run above with DR2 high needed three calls.
    EXPECT_EQ(calls.size(), 4u + 4u + 19u);
    // `b` still makes its complete first step, with its four direction calls. The blocked attempts
    // must not have marked its directions as already sent.
    b.MachEsJetzt();
    EXPECT_EQ(Calls().size(), 4u + 4u + 19u);
    a.SimStop();
    b.SimStop();
}

TEST_F(PMDTest, PMD1008DifferentialRangesPortCNibblesAndCounterReset) {
    // The presenter stands in for the user: it hands each dialog to `script` and takes the return
    // value as the dialog's result, 1 for OK and 2 for Cancel. The scope object keeps it installed
    // for the rest of the block.
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    TPMD1008 d;
    d.BaseAddress = 1;
    // The mode change rebuilds the analog port with four pins instead of eight, so references to
    // analog pins should be taken only after it.
    d.SetDiffMode(true);
    ASSERT_EQ(d.AInPort().PinCount(), 4);
    EXPECT_TRUE(d.AInPort().Pins[3]->RangeEditable);
    // "+/- 2.50 V" for CH0 and CH1 through the range dialog.
    for (int i = 0; i < 2; ++i) {
        presenter.script = [](TPropDialog& dialog) {
            auto* row = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Bereich"));
            // ASSERT macros work only in functions that return void, so the script reports a
            // missing row with EXPECT and then leaves with Cancel before the pointer is used.
            EXPECT_NE(row, nullptr);
            if (row == nullptr) return 2;
            EXPECT_EQ(row->ComboEditor().Items().size(), 8u);
            EXPECT_EQ(row->ComboEditor().ItemIndex(), 1);
            // The row index is not the range code of the library: entry 4, +/- 2.50 V, is sent as
            // code 2 in cbAIn, while the preset entry 1 goes out as code 1.
            row->ComboEditor().UserSelect(4);
            return 1;
        };
        d.RangeDialog(*d.AInPort().Pins[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(presenter.captions, (Lines{"Analog IN0", "Analog IN1"}));
    EXPECT_EQ(d.AInPort().Pins[0]->RangeMax, 2.5L);
    EXPECT_EQ(d.AInPort().Pins[1]->RangeMin, -2.5L);
    d.PortC().SetIsInput(false);
    setenv("FAKE_CB_AIN", "4095,0", 1);
    TPin& reset = *d.SubPorts[8]->Pins[0];
    // Low before the run begins, so the first step sees a low level but no change from high to
    // low, and must not clear the counter.
    reset.SetValue(0.0L);  // low from the start
    Calls();

    d.SimStart();
    // Against the default setup, the last argument of cbSetConfig is now 4, and both halves of
    // port C are configured with 1, output.
    EXPECT_EQ(Calls(), (Lines{"cbSetConfig(2,1,0,7,4)", "cbDConfigPort(1,10,2)", "cbDConfigPort(1,11,2)",
                              "cbDConfigPort(1,12,1)", "cbDConfigPort(1,13,1)"}));
    d.MachEsJetzt();
    Lines calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "cbCLoad32(1,1,0)"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "cbAIn(1,0,2)"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "cbAIn(1,1,2)"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "cbAIn(1,2,1)"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "cbDOut(1,13,0)"), 1);  // the first step writes
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "cbDOut(1,12,0)"), 1);
    // Raw 4095 and 0 are the two ends of the chosen range, so they must give exactly +2.5 V and
    // -2.5 V.
    EXPECT_EQ(d.AInPort().Pins[0]->GetValue(), 2.5L);
    EXPECT_EQ(d.AInPort().Pins[1]->GetValue(), -2.5L);

    // Only C5 changes: only the high nibble goes out.
    d.PortC().Pins[5]->SetValue(5.0L);
    d.MachEsJetzt();
    Lines portC;
    for (const std::string& line : Calls()) {
        if (line.rfind("cbDOut", 0) == 0) portC.push_back(line);
    }
    EXPECT_EQ(portC, (Lines{"cbDOut(1,13,2)"}));

    // A falling edge of /RES resets the counter once.
    reset.SetValue(5.0L);
    d.MachEsJetzt();
    reset.SetValue(0.0L);
    d.MachEsJetzt();
    d.MachEsJetzt();
    // This covers the three steps since the last query: high, low, low. Just the middle one holds
    // the edge, so one cbCLoad32 is expected.
    calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "cbCLoad32(1,1,0)"), 1);
    d.SimStop();
}

// These modules leave the conversion between volts and raw values to the library instead of
// computing it themselves. The three classes share one implementation and differ, as far as this
// test looks, in name, prefix and the range code of the analog outputs.
TEST_F(PMDTest, The1208FamilyConvertsThroughTheLibrary) {
    struct Case {
        const char* cls;
        const char* name;
        const char* prefix;
        int outCode;
    };
    for (const Case& c : {Case{"TPMD1208LS", "PMD-1208LS", "1208LS-", 101}, Case{"TPMD1208FS", "PMD-1208FS", "1208FS-", 114},
                          Case{"TPMD1408FS", "PMD-1408FS", "1408FS-", 114}}) {
        SCOPED_TRACE(c.cls);
        std::unique_ptr<TBauteil> object = CreateComponentByName(c.cls);
        // The cast has to succeed for all three, so the two FS classes must stay derived from
        // TPMD1208LS. Creating them by class name also checks their registration.
        auto& d = dynamic_cast<TPMD1208LS&>(*dynamic_cast<TBTHardware&>(*object).Driver);
        EXPECT_EQ(d.Name, c.name);
        EXPECT_EQ(d.Praefix(), c.prefix);
        EXPECT_EQ(d.BiboName(), std::string("Meilhaus\r") + c.name);
        EXPECT_EQ(d.HelpContext, 35500);
        Lines captions;
        for (const auto& port : d.SubPorts) captions.push_back(port->Name);
        EXPECT_EQ(captions, (Lines{"Analog IN", "Analog OUT", "Digital Port A", "Digital Port B", "Steuerung",
                                   "Z\xE4hler"}));
        d.BaseAddress = 2;
        d.SubPorts[1]->Pins[0]->SetValue(1.5L);
        d.SubPorts[1]->Pins[1]->SetValue(5.0L);
        d.PortB().SetIsInput(false);
        setenv("FAKE_CB_AIN", "1234", 1);
        Calls();
        d.SimStart();
        // Two digital ports only, so two configuration calls; 11 is set to output because of the
        // port B setting above.
        EXPECT_EQ(Calls(), (Lines{"cbSetConfig(2,2,0,7,8)", "cbDConfigPort(2,10,2)", "cbDConfigPort(2,11,1)"}));
        const int64_t before = clock.PerformanceCounter();
        d.MachEsJetzt();
        // Port B is written once (and waits), the outputs in every step.
        EXPECT_EQ(double(clock.PerformanceCounter() - before) / 1e6, 2.0 * (1 + 2 + 1 + 8));
        const std::string code = std::to_string(c.outCode);
        const Lines expected{"cbDIn(2,10)",
                             "cbDOut(2,11,0)",
                             "cbFromEngUnits(2," + code + ",1.5)",
                             "cbAOut(2,0," + code + ",150)",
                             "cbFromEngUnits(2," + code + ",5)",
                             "cbAOut(2,1," + code + ",500)",
                             "cbCIn32(2,1)",
                             "cbAIn(2,0,1)",
                             "cbToEngUnits(2,1,1234)"};
        Lines calls = Calls();
        // Only the beginning of the log is compared. Without this check, resize would fill a log
        // that is too short with empty strings.
        ASSERT_GE(calls.size(), expected.size());
        calls.resize(expected.size());
        EXPECT_EQ(calls, expected);
        EXPECT_NEAR(double(d.AInPort().Pins[0]->GetValue()), 1.234, 1e-6);
        d.MachEsJetzt();
        calls = Calls();
        // Port B is written only when its value changes, while the analog outputs go out again in
        // each step.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "cbDOut(2,11,0)"), 0);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "cbAOut(2,0," + code + ",150)"), 1);
        d.SimStop();
    }
}

// The module has no analog part: no cbSetConfig at the start, and a step is made of the port
// transfers and one counter read.
TEST_F(PMDTest, PMD1024ExchangesPortsAndTheCounterOnly) {
    TPMD1024 d;
    EXPECT_EQ(d.Praefix(), "1024-");
    EXPECT_EQ(d.BiboName(), "Meilhaus\rPMD-1024");
    ASSERT_EQ(d.SubPorts.size(), 5u);
    d.PortA().SetIsInput(false);
    d.PortA().Pins[7]->SetValue(5.0L);
    // The first value belongs to port A, which is an output here and is never read. Code 12
    // answers 0x01 as the low half of port C and code 13 answers 0x0C as the high half, which
    // together make 0xC1.
    setenv("FAKE_CB_DIN", "0,0x81,0x01,0x0C", 1);
    Calls();
    d.SimStart();
    EXPECT_EQ(Calls(), (Lines{"cbDConfigPort(0,10,1)", "cbDConfigPort(0,11,2)", "cbDConfigPort(0,12,2)",
                              "cbDConfigPort(0,13,2)"}));
    d.MachEsJetzt();
    // A7 alone is high, so port A is sent as 2^7 = 128.
    EXPECT_EQ(Calls(), (Lines{"cbDOut(0,10,128)", "cbDIn(0,11)", "cbDIn(0,13)", "cbDIn(0,12)", "cbCIn32(0,1)"}));
    EXPECT_TRUE(d.PortB().Pins[7]->IsHigh());
    EXPECT_EQ(d.PortC().GetPinsAsWord(), 0xC1);
    d.SimStop();
}

// Unlike the modules with whole ports, this one sets the direction for each digital line and the
// range for each analog channel, both through the same PinDialog, which shows the row that fits
// the pin.
TEST_F(PMDTest, PMD1608RangesAndLineDirectionsPerPin) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    TPMD1608 d;
    EXPECT_EQ(d.Praefix(), "1608FS-");
    EXPECT_EQ(d.BiboName(), "Meilhaus\rPMD-1608FS");
    EXPECT_EQ(d.DPort().Name, "Digital I/O");
    EXPECT_EQ(d.DPort().Pins[7]->Description, "DIO 7");
    // Ranges 0 .. 3 of CH0 .. CH3 and the direction of DIO2 through the pin dialog.
    for (int i = 0; i < 4; ++i) {
        // The script copies `i`, so each dialog picks the entry with the number of its channel:
        // CH0 takes entry 0, CH3 entry 3.
        presenter.script = [i](TPropDialog& dialog) {
            auto* row = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Bereich"));
            EXPECT_NE(row, nullptr);
            if (row != nullptr) row->ComboEditor().UserSelect(i);
            return 1;
        };
        d.PinDialog(*d.AInPort().Pins[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(d.AInPort().Pins[2]->RangeMax, 2.0L);
    EXPECT_EQ(d.AInPort().Pins[3]->RangeMin, -1.0L);
    presenter.script = [](TPropDialog& dialog) {
        auto* row = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Richtung"));
        EXPECT_NE(row, nullptr);
        if (row != nullptr) row->ComboEditor().UserSelect(1);
        return 1;
    };
    d.PinDialog(*d.DPort().Pins[2]);
    EXPECT_EQ(d.DPort().Pins[2]->Direction, 1);
    d.DPort().Pins[2]->SetValue(5.0L);
    setenv("FAKE_CB_AIN", "65535,0,32768", 1);
    setenv("FAKE_CB_DBIT", "0,7", 1);
    Calls();
    d.SimStart();
    Lines config{"cbSetConfig(2,0,0,7,8)"};
    // DIO2 alone is an output (1), the other seven lines are inputs (2).
    for (int bit = 0; bit < 8; ++bit) config.push_back("cbDConfigBit(0,1," + std::to_string(bit) + (bit == 2 ? ",1)" : ",2)"));
    EXPECT_EQ(Calls(), config);
    d.MachEsJetzt();
    const Lines calls = Calls();
    // Eight line transfers, one counter read and eight analog reads. The size is asserted because
    // the fixed positions below depend on it.
    ASSERT_EQ(calls.size(), 8u + 1u + 8u);
    EXPECT_EQ(calls[0], "cbDBitIn(0,1,0)");
    // The output line is written at its own place among the reads, so the lines are still handled
    // in the order of their numbers.
    EXPECT_EQ(calls[2], "cbDBitOut(0,1,2,1)");
    EXPECT_EQ(calls[8], "cbCIn32(0,1)");
    // Entries 0 to 3 of the range list become the library codes 1, 0, 14 and 4. The codes follow
    // no order, so the driver needs a table between the two.
    EXPECT_EQ(Lines(calls.begin() + 9, calls.begin() + 13),
              (Lines{"cbAIn(0,0,1)", "cbAIn(0,1,0)", "cbAIn(0,2,14)", "cbAIn(0,3,4)"}));
    EXPECT_EQ(d.AInPort().Pins[0]->GetValue(), 10.0L);
    EXPECT_EQ(d.AInPort().Pins[1]->GetValue(), -5.0L);
    // 16-bit raw values on -2 V to +2 V: 32768 of 65535 is half a count above the middle, about
    // 0.00003 V.
    EXPECT_NEAR(double(d.AInPort().Pins[2]->GetValue()), -2.0 + 4.0 * 32768 / 65535, 1e-12);
    EXPECT_EQ(d.DPort().Pins[1]->GetValue(), 5.0L);  // any value but 0 is high
    d.SimStop();
}

// Each analog output and each line is compared with the value last sent. This saves time, since
// each analog write costs a wait of 2 ms and there are 16 channels.
TEST_F(PMDTest, PMD31xxWritesChangedOutputsOnly) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    TPMD_31xx d;
    EXPECT_EQ(d.Name, "RedLab PMD 31xx");
    EXPECT_EQ(d.Praefix(), "PMD31xx-");
    EXPECT_EQ(d.BiboName(), "Meilhaus\rRedLab PMD 31xx");
    ASSERT_EQ(d.UOutPort().PinCount(), 16);
    EXPECT_EQ(d.UOutPort().Name, "Analog");
    EXPECT_EQ(d.UOutPort().Pins[15]->Description, "Kanal 15");
    EXPECT_EQ(d.DIOPort().Pins[7]->Description, "Digital IO7");
    TPin& ch3 = *d.UOutPort().Pins[3];
    // Plays one pass through the dialog of channel 3: pick entry `choice`, then close with
    // `result`. The inner script copies both, because it stays stored in the presenter after this
    // helper has returned.
    auto choose = [&](int choice, int result) {
        presenter.script = [=](TPropDialog& dialog) {
            auto* row = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Bereich ( InstaCal )"));
            EXPECT_NE(row, nullptr);
            if (row != nullptr) row->ComboEditor().UserSelect(choice);
            return result;
        };
        d.PinDialog(ch3);
    };
    choose(2, 1);
    EXPECT_EQ(ch3.Options[0], 2);
    EXPECT_EQ(ch3.RangeMin, 0.0L);
    EXPECT_EQ(ch3.RangeMax, 20.0L);
    choose(1, 2);  // "+/- 10V" cancelled: the stored choice and its range stay
    EXPECT_EQ(ch3.Options[0], 2);
    EXPECT_EQ(ch3.RangeMax, 20.0L);
    choose(1, 1);
    EXPECT_EQ(ch3.RangeMin, -10.0L);
    // Back to 0 to 20 V, because the 12 V set next would lie outside +/- 10 V.
    choose(2, 1);

    ch3.SetValue(12.0L);
    d.DIOPort().Pins[4]->Direction = 1;
    d.DIOPort().Pins[4]->SetValue(5.0L);
    Calls();
    d.SimStart();
    Lines config;
    for (int line = 0; line < 8; ++line) config.push_back("cbDConfigBit(0,1," + std::to_string(line) + (line == 4 ? ",1)" : ",2)"));
    EXPECT_EQ(Calls(), config);
    d.MachEsJetzt();
    Lines calls = Calls();
    // Channel 3 uses code 204 for 0 to 20 V, and 12 V becomes 1200 counts. The other 15 channels
    // kept the first entry, code 100, and send their 0 V once, because the first step has no
    // earlier value to compare with.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "cbFromEngUnits(0,204,12)"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "cbAOut(0,3,204,1200)"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "cbFromEngUnits(0,100,0)"), 15);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "cbDBitOut(0,1,4,1)"), 1);

    // One channel of 16 changes: one conversion, one write, one wait (and the lines' wait and the
    // counter's).
    d.UOutPort().Pins[9]->SetValue(2.0L);
    const int64_t before = clock.PerformanceCounter();
    d.MachEsJetzt();
    EXPECT_EQ(double(clock.PerformanceCounter() - before) / 1e6, 6.0);
    calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "cbFromEngUnits(0,100,2)"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "cbAOut(0,9,100,200)"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "cbDBitOut(0,1,4,1)"), 0);
    d.SimStop();

    // The next run sends nothing that equals its last value.
    Calls();
    d.SimStart();
    Calls();
    d.MachEsJetzt();
    calls = Calls();
    // The values last sent survive SimStop and SimStart, so an unchanged channel is not written
    // again in the second run.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("cbAOut", 0) == 0; }),
              0);
    d.SimStop();
}

// ===================================================================================== RedLab

// Counts the calls that begin with `prefix`.
long CountOf(const Lines& calls, const std::string& prefix) {
    // rfind with start position 0 can match only at the beginning of the string, so this is a
    // "starts with" test that does not search the rest of the call.
    return std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
}

TEST_F(PMDTest, RedLabModulesIdentityAndPorts) {
    struct Case {
        const char* cls;
        const char* name;
        Lines captions;
        Lines labels;  // of the temperature port
    };
    const Lines eight{"T0", "T1", "T2", "T3", "T4", "T5", "T6", "T7", "CJC0", "CJC1"};
    for (const Case& c : {Case{"TPMD_Temp", "RedLab TEMP / TC", {"Temperatur", "Digital IO"}, eight},
                          Case{"TPMD_RL5201", "RedLab RL5201", {"Temperatur", "Digital IO"}, eight},
                          Case{"TPMD_RL5203", "RedLab RL5203", {"Temperatur", "Digital IO"}, eight},
                          Case{"TPMD_RLTempAI", "RL TEMP/TC-AI", {"Temperatur", "Analog", "Digital IO", "Counter"},
                               {"T0", "T1", "T2", "T3", "CJC"}}}) {
        SCOPED_TRACE(c.cls);
        std::unique_ptr<TBauteil> object = CreateComponentByName(c.cls);
        auto& hardware = dynamic_cast<TBTHardware&>(*object);
        // The same cast serves all four classes, so TPMD_RLTempAI has to remain a TPMD_Temp with
        // extra ports.
        auto& d = dynamic_cast<TPMD_Temp&>(*hardware.Driver);
        EXPECT_EQ(d.Name, c.name);
        EXPECT_EQ(d.Praefix(), "RLTEMP-");
        EXPECT_EQ(d.BiboName(), std::string("Meilhaus\r") + c.name);
        EXPECT_EQ(d.Beschriftung(), c.name);
        EXPECT_EQ(d.HelpContext, 35500);
        Lines captions;
        for (const auto& port : d.SubPorts) captions.push_back(port->Name);
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(Labels(d.TempPort()), c.labels);
        for (const auto& pin : d.TempPort().Pins) {
            EXPECT_EQ(pin->Option2, rl_kind::kTemperature);
            // The range is only a wide frame for the display value; the unit is a separate setting
            // of the pin.
            EXPECT_EQ(pin->RangeMin, -10000.0L);
            EXPECT_EQ(pin->RangeMax, 10000.0L);
            EXPECT_TRUE(pin->RangeEditable);
            EXPECT_EQ(pin->Direction, 0);
        }
        EXPECT_EQ(Labels(d.LinePort()), (Lines{"IO0", "IO1", "IO2", "IO3", "IO4", "IO5", "IO6", "IO7"}));
        EXPECT_EQ(d.LinePort().Pins[7]->Description, "Digital IO7");
        EXPECT_EQ(d.LinePort().Pins[7]->Option2, rl_kind::kLine);
        EXPECT_EQ(d.LinePort().Pins[7]->Direction, 0);
    }
    TPMD_Temp t;
    EXPECT_EQ(t.TempPort().Pins[3]->Description, "Temperatur 3");
    EXPECT_EQ(t.TempPort().Pins[9]->Description, "Temperatur CJC1");
    // Fresh lines are all inputs of the module, so the component has no input pins yet. The 18
    // pins are 8 channels, 2 cold junctions and 8 lines.
    EXPECT_EQ(t.InputCount, 0);
    EXPECT_EQ(t.PinCount(), 18);

    TPMD_RLTempAI ai;
    EXPECT_EQ(ai.TempPort().Pins[4]->Description, "Temperatur CJC");
    const TPin& v3 = *ai.VoltagePort().Pins[3];
    EXPECT_EQ(v3.Label, "V3");
    EXPECT_EQ(v3.Description, "Spannung 3");
    EXPECT_EQ(v3.RangeMin, -10.0L);
    EXPECT_EQ(v3.RawMax, 65535);
    EXPECT_EQ(v3.Option2, rl_kind::kVoltage);
    const TPin& cnt = *ai.CounterPort().Pins[0];
    const TPin& rst = *ai.CounterPort().Pins[1];
    EXPECT_EQ(cnt.Label, "CNT");
    EXPECT_EQ(cnt.Description, "Counter value");
    EXPECT_EQ(cnt.RangeMax, 4294967295.0L);
    EXPECT_EQ(cnt.Direction, 0);
    EXPECT_EQ(rst.Label, "|RST");
    EXPECT_EQ(rst.Description, "Counter reset");
    // Direction 1 means that the signal goes into the module from the circuit, which is why this
    // pin counts as a component input and CNT does not.
    EXPECT_EQ(rst.Direction, 1);
    EXPECT_FALSE(rst.RangeEditable);
    // "|RST" is the one input of the component.
    EXPECT_EQ(ai.InputCount, 1);
    EXPECT_EQ(ai.InputPinLabel(0), "|RST");

    SetLanguageIndex(1);
    TPMD_RLTempAI english;
    EXPECT_EQ(english.TempPort().Name, "Temperature");
    EXPECT_EQ(english.TempPort().Pins[0]->Description, "Temperature 0");
    EXPECT_EQ(english.VoltagePort().Name, "Analogue");
    EXPECT_EQ(english.VoltagePort().Pins[1]->Description, "Voltage 1");
    SetLanguageIndex(2);
    TPMD_RLTempAI french;
    EXPECT_EQ(french.TempPort().Pins[4]->Description, "Temp\xE9rature CJC");
    EXPECT_EQ(french.VoltagePort().Pins[2]->Description, "Tension 2");
    // The counter port keeps its English name in each language.
    EXPECT_EQ(french.SubPorts[3]->Name, "Counter");
    SetLanguageIndex(0);
}

TEST_F(PMDTest, RedLabReadsTemperaturesOnceASecondInTheChosenUnit) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    TPMD_Temp d;
    d.BaseAddress = 4;
    TPin& t3 = *d.TempPort().Pins[3];
    // "Fahrenheit" with the filter for T3.
    presenter.script = [](TPropDialog& dialog) {
        EXPECT_FALSE(dialog.PinBtnVisible);
        EXPECT_EQ(dialog.HelpContext, 0);
        auto* unit = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Einheit"));
        auto* filter = dynamic_cast<TCheckProp*>(FindRow(dialog.Page(), "Filter"));
        EXPECT_NE(unit, nullptr);
        EXPECT_NE(filter, nullptr);
        if (unit == nullptr || filter == nullptr) return 2;
        EXPECT_EQ(unit->ComboEditor().Items(), (Lines{"Celsius", "Fahrenheit", "Kelvin"}));
        EXPECT_EQ(unit->ComboEditor().ItemIndex(), 0);
        EXPECT_FALSE(filter->CheckEditor().Checked());
        unit->ComboEditor().UserSelect(1);
        filter->CheckEditor().SetChecked(true);
        return 1;
    };
    d.PinDialog(t3);
    EXPECT_EQ(presenter.captions, (Lines{"Temperatur 3"}));
    // The unit is stored as its list index and the filter as the value 1024. Both are passed on as
    // they are, as the last two arguments of cbTIn.
    EXPECT_EQ(t3.Options[0], 1);
    EXPECT_EQ(t3.Options[1], 1024);
    // "Kelvin" without the filter for T5, cancelled: nothing changes.
    presenter.script = [](TPropDialog& dialog) {
        auto* unit = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Einheit"));
        if (unit != nullptr) unit->ComboEditor().UserSelect(2);
        return 2;
    };
    d.PinDialog(*d.TempPort().Pins[5]);
    EXPECT_EQ(d.TempPort().Pins[5]->Options[0], 0);

    setenv("FAKE_CB_TIN", "2150,-40,0,7700", 1);
    Calls();
    d.SimStart();
    EXPECT_EQ(Calls().size(), 8u);  // the lines' directions
    // Each round takes 100 ms: 98 ms by hand plus the 2 ms that the step waits for the lines.
    // Changing the number of waits in a step would shift the times below.
    auto runFor = [&](int ms) {
        for (int t = 0; t < ms; t += 100) {
            clock.AdvanceMs(98);
            d.MachEsJetzt();  // and the lines' wait of 2 ms
        }
    };
    runFor(900);
    // No reading in the first second: the pins keep their old value until then instead of being
    // read at the first step.
    EXPECT_EQ(CountOf(Calls(), "cbTIn"), 0);
    EXPECT_EQ(t3.GetValue(), 0.0L);
    runFor(1600);  // 2.5 s in all
    Lines reads;
    for (const std::string& call : Calls()) {
        if (call.rfind("cbTIn", 0) == 0) reads.push_back(call);
    }
    // A round reads all ten channels in pin order. The two cold junctions have channel numbers of
    // their own, 128 and 129. Only T3 carries a unit and the filter.
    const Lines round{"cbTIn(4,0,0,0)", "cbTIn(4,1,0,0)", "cbTIn(4,2,0,0)", "cbTIn(4,3,1,1024)",
                      "cbTIn(4,4,0,0)", "cbTIn(4,5,0,0)", "cbTIn(4,6,0,0)", "cbTIn(4,7,0,0)",
                      "cbTIn(4,128,0,0)", "cbTIn(4,129,0,0)"};
    // 2.5 s contain two complete seconds, so two rounds, not three.
    Lines twice = round;
    twice.insert(twice.end(), round.begin(), round.end());
    EXPECT_EQ(reads, twice);
    EXPECT_NEAR(double(d.TempPort().Pins[0]->GetValue()), 21.5, 1e-6);
    EXPECT_NEAR(double(d.TempPort().Pins[1]->GetValue()), -0.4, 1e-6);
    EXPECT_NEAR(double(t3.GetValue()), 77.0, 1e-6);
    d.SimStop();

    // A tick count that wraps round starts the second anew instead of reading at once or never.
    const auto elapsedMs = static_cast<uint64_t>(clock.PerformanceCounter() / 1000000);
    // The tick count has 32 bits and wraps at 2^32 ms. The time already elapsed is subtracted
    // because the clock adds it to the base.
    clock.SetTickBase(0x100000000ull - 500 - elapsedMs);  // 500 ms before the wrap
    d.SimStart();
    Calls();
    runFor(400);  // up to the wrap
    runFor(900);  // past it: the second starts again at the wrap
    // About 1300 ms have passed since the start but only about 800 ms since the wrap, so nothing
    // is due yet. Another 300 ms complete the new second, and one round of ten reads follows.
    EXPECT_EQ(CountOf(Calls(), "cbTIn"), 0);
    runFor(300);
    EXPECT_EQ(CountOf(Calls(), "cbTIn"), 10);
    d.SimStop();
}

TEST_F(PMDTest, RedLabTempAIVoltagesLinesAndCounter) {
    TPMD_RLTempAI d;
    d.BaseAddress = 2;
    TULLinePort& lines = d.LinePort();
    lines.Pins[1]->Direction = 1;
    lines.Pins[6]->Direction = 1;
    lines.Pins[6]->SetValue(5.0L);
    TPin& rst = *d.CounterPort().Pins[1];
    rst.SetValue(0.0L);
    setenv("FAKE_CB_VIN", "1250,-9999,0,10000", 1);
    setenv("FAKE_CB_TIN", "0,0,0,0,0", 1);
    setenv("FAKE_CB_DBIT", "1,0,0,0,0,1", 1);
    // Above 2^31, so a signed 32-bit value on the way to the pin would turn negative.
    setenv("FAKE_CB_CNT", "4000000000", 1);
    Calls();
    d.SimStart();
    Lines config;
    for (int line = 0; line < 8; ++line) {
        config.push_back("cbDConfigBit(2,1," + std::to_string(line) + (line == 1 || line == 6 ? ",1)" : ",2)"));
    }
    EXPECT_EQ(Calls(), config);

    // Before the first second: the lines and the counter only, one wait each.
    int64_t before = clock.PerformanceCounter();
    d.MachEsJetzt();
    EXPECT_EQ(double(clock.PerformanceCounter() - before) / 1e6, 4.0);
    EXPECT_EQ(Calls(), (Lines{"cbDBitIn(2,1,0)", "cbDBitOut(2,1,1,0)", "cbDBitIn(2,1,2)", "cbDBitIn(2,1,3)",
                              "cbDBitIn(2,1,4)", "cbDBitIn(2,1,5)", "cbDBitOut(2,1,6,1)", "cbDBitIn(2,1,7)",
                              "cbCIn32(2,1)"}));
    EXPECT_EQ(lines.Pins[0]->GetValue(), 5.0L);
    EXPECT_EQ(lines.Pins[5]->GetValue(), 5.0L);
    EXPECT_EQ(lines.Pins[2]->GetValue(), 0.0L);
    EXPECT_EQ(d.CounterPort().Pins[0]->GetValue(), 4000000000.0L);

    clock.AdvanceMs(1000);
    d.MachEsJetzt();
    const Lines calls = Calls();
    // Temperatures and voltages share the one-second rhythm and come before the lines and the
    // counter. The cold junction, fifth pin of the port, is channel 128 and not 4.
    EXPECT_EQ(Lines(calls.begin(), calls.begin() + 9),
              (Lines{"cbTIn(2,0,0,0)", "cbTIn(2,1,0,0)", "cbTIn(2,2,0,0)", "cbTIn(2,3,0,0)", "cbTIn(2,128,0,0)",
                     "cbVIn(2,0,0,0)", "cbVIn(2,1,0,0)", "cbVIn(2,2,0,0)", "cbVIn(2,3,0,0)"}));
    EXPECT_EQ(CountOf(calls, "cbDBitOut"), 0);  // unchanged output lines are not written again
    EXPECT_NEAR(double(d.VoltagePort().Pins[0]->GetValue()), 1.25, 1e-6);
    EXPECT_NEAR(double(d.VoltagePort().Pins[1]->GetValue()), -9.999, 1e-6);

    // "|RST" low from the start resets nothing; low to high nothing; high to low once.
    rst.SetValue(5.0L);
    d.MachEsJetzt();
    EXPECT_EQ(CountOf(Calls(), "cbCLoad32"), 0);
    rst.SetValue(0.0L);
    d.MachEsJetzt();
    d.MachEsJetzt();
    // The count covers both steps with a low "|RST": the first holds the falling edge, the second
    // must not reset again.
    EXPECT_EQ(CountOf(Calls(), "cbCLoad32(2,1,0)"), 1);
    d.SimStop();

    // The next run writes only what differs from the last run's levels.
    lines.Pins[6]->SetValue(0.0L);
    d.SimStart();
    Calls();
    d.MachEsJetzt();
    const Lines next = Calls();
    EXPECT_EQ(CountOf(next, "cbDBitOut(2,1,1"), 0);
    EXPECT_EQ(CountOf(next, "cbDBitOut(2,1,6,0)"), 1);
    EXPECT_EQ(CountOf(next, "cbCLoad32"), 0);
    d.SimStop();
}

TEST_F(PMDTest, RedLabPinDialogByPinKind) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    TPMD_RLTempAI d;
    // A voltage: only the note, and nothing changes even on OK.
    TPin& v0 = *d.VoltagePort().Pins[0];
    // The voltage range is set up outside this program, so the dialog holds a single caption row
    // without an editor and OK has nothing to store.
    presenter.script = [](TPropDialog& dialog) {
        const auto rows = dialog.Page().Rows();
        EXPECT_EQ(rows.size(), 1u);
        if (!rows.empty()) {
            EXPECT_EQ(rows[0]->Caption(), "To be configured with InstaCal!");
            EXPECT_NE(dynamic_cast<TCaptionProp*>(rows[0]), nullptr);
        }
        return 1;
    };
    d.PinDialog(v0);
    EXPECT_EQ(v0.RangeMin, -10.0L);
    EXPECT_EQ(v0.Options[0], 0);
    // A line: the direction, on OK only.
    TPin& io3 = *d.LinePort().Pins[3];
    // Cancel comes first, while the direction is still 0, so a change made in spite of Cancel
    // would show up before OK sets it to 1.
    for (int result : {2, 1}) {
        presenter.script = [=](TPropDialog& dialog) {
            auto* row = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Richtung"));
            EXPECT_NE(row, nullptr);
            if (row == nullptr) return 2;
            EXPECT_EQ(row->ComboEditor().Items(), (Lines{"Eingang", "Ausgang"}));
            row->ComboEditor().UserSelect(1);
            return result;
        };
        d.PinDialog(io3);
        EXPECT_EQ(io3.Direction, result == 1 ? 1 : 0);
    }
    // The counter's pins have no settings.
    d.PinDialog(*d.CounterPort().Pins[0]);
    // Three dialogs only: the call for the counter pin opened none.
    EXPECT_EQ(presenter.captions, (Lines{"Spannung 0", "Digital IO3", "Digital IO3"}));

    // Through the property dialog: board 5, a line made an output from the pin editor.
    std::unique_ptr<TBauteil> object = CreateComponentByName("TPMD_Temp");
    auto& hardware = dynamic_cast<TBTHardware&>(*object);
    auto& t = static_cast<TPMD_Temp&>(*hardware.Driver);
    presenter.captions.clear();
    // The same script answers two dialogs, since the pin settings open a second one while the
    // module's dialog is still running. The caption tells them apart; without that branch the
    // inner dialog would be treated as the outer one.
    presenter.script = [&](TPropDialog& dialog) {
        if (dialog.Caption == "Digital IO2") {
            auto* row = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Richtung"));
            if (row != nullptr) row->ComboEditor().UserSelect(1);
            return 1;
        }
        auto* board = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Ger\xE4t (InstaCal Bd#)"));
        EXPECT_NE(board, nullptr);
        if (board != nullptr) board->ComboEditor().UserSelect(5);
        EXPECT_TRUE(static_cast<bool>(PinEdit().OnPinSettings));
        if (PinEdit().OnPinSettings) PinEdit().OnPinSettings(*t.LinePort().Pins[2]);
        return 1;
    };
    Calls();
    EXPECT_EQ(hardware.EditProperties(), 1);
    EXPECT_EQ(presenter.captions, (Lines{"RedLab TEMP / TC", "Digital IO2"}));
    EXPECT_EQ(t.BaseAddress, 5);
    // The new output line adds an input pin to the component, and the hardware object must have
    // rebuilt its list of inputs to match.
    EXPECT_EQ(t.InputCount, 1);
    EXPECT_EQ(hardware.Inputs.size(), 1u);
    const Lines calls = Calls();
    // The directions are sent when the dialog closes with OK, without a run, and already to the
    // newly chosen board 5.
    EXPECT_EQ(CountOf(calls, "cbDConfigBit(5,1,2,1)"), 1);
    EXPECT_EQ(CountOf(calls, "cbDConfigBit(5,1,3,2)"), 1);
}

TEST_F(PMDTest, RedLabRecordReadsTemperaturesBackAsTemperatures) {
    TPMD_RLTempAI d;
    d.TempPort().Pins[3]->Options[0] = 2;
    d.TempPort().Pins[3]->Options[1] = 1024;
    d.TempPort().Pins[1]->Option2 = rl_kind::kVoltage;  // a record that says otherwise
    d.LinePort().Pins[4]->Direction = 1;
    d.LinePort().Pins[4]->SetValue(5.0L);
    // Directions set straight on the pins do not update the pin table, so it is rebuilt before the
    // record is written.
    d.BuildPinTable();
    const QByteArray record = WriteRecord([&](QIODevice* s, TWriter& w) { d.writeToStream(s, w); });
    ASSERT_GT(record.size(), 0);
    // In this stream format 0x08 and 0x09 are the Booleans false and true. The PMD-1008 puts its
    // mode in front of the driver record as such a Boolean; a RedLab record must not begin with
    // one.
    EXPECT_NE(record.at(0), char(0x08));  // no field of its own before the driver record
    EXPECT_NE(record.at(0), char(0x09));

    TPMD_RLTempAI copy;
    ReadRecord(record, [&](QIODevice* s, TReader& r) { copy.readFromStream(s, r); });
    // The kind of a temperature pin comes from the port it belongs to, not from the record.
    // Otherwise T1 would come back as a voltage pin.
    for (const auto& pin : copy.TempPort().Pins) EXPECT_EQ(pin->Option2, rl_kind::kTemperature);
    EXPECT_EQ(copy.TempPort().Pins[3]->Options[0], 2);
    EXPECT_EQ(copy.TempPort().Pins[3]->Options[1], 1024);
    EXPECT_EQ(copy.LinePort().Pins[4]->Direction, 1);
    EXPECT_EQ(copy.InputCount, 2);
    EXPECT_EQ(copy.PinCount(), d.PinCount());
    // The read module sends its output line's level at the first step.
    copy.SimStart();
    Calls();
    copy.MachEsJetzt();
    EXPECT_EQ(CountOf(Calls(), "cbDBitOut(0,1,4,1)"), 1);
    copy.SimStop();
}

TEST_F(PMDTest, RedLabOnABoardAndWithoutTheLibrary) {
    setenv("FAKE_CB_CNT", "17", 1);
    {
        Bench<TPMD_RLTempAI> bench;
        bench.Set("|RST", 5.0L);
        bench.h.Start();
        EXPECT_TRUE(bench.driver().StartResult);
        bench.h.Step();
        EXPECT_EQ(bench.Read("CNT"), 17.0L);
        bench.h.Stop();
    }
    UseLibrary("notin");
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<TPMD_Temp> bench;
    EXPECT_TRUE(messages.empty());
    Calls();
    bench.h.Start();
    // More than a second passes, so a temperature reading would be due if the module were running.
    clock.AdvanceMs(1500);
    bench.h.Step(2);
    EXPECT_FALSE(bench.driver().StartResult);
    bench.h.Stop();
    // The missing entry also blocks the dialog: the result is that of Cancel, nothing is shown,
    // and the second message is the one from here.
    EXPECT_EQ(bench.hardware->EditProperties(), 2);
    EXPECT_EQ(presenter.shown, 0);
    EXPECT_EQ(messages, (Lines{"RedLab TEMP / TC", "RedLab TEMP / TC"}));
    for (const std::string& call : Calls()) {
        EXPECT_TRUE(call == "cbw load" || call == "cbw unload") << call;
    }
}

// ===================================================================================== dialog

TEST_F(PMDTest, PMD1008ModeRowShowsTheNewPinsAtOnceAndCancelRestores) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    std::unique_ptr<TBauteil> object = CreateComponentByName("TPMD1008");
    auto& hardware = dynamic_cast<TBTHardware&>(*object);
    auto& d = static_cast<TPMD1008&>(*hardware.Driver);
    int result = 1;
    // Both passes use this script; `result` is captured by reference and decides at the end
    // whether the same entries are cancelled or accepted.
    presenter.script = [&](TPropDialog& dialog) {
        auto* board = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Ger\xE4t (InstaCal Bd#)"));
        EXPECT_NE(board, nullptr);
        if (board != nullptr) {
            EXPECT_EQ(board->ComboEditor().Items().size(), 128u);
            EXPECT_EQ(board->ComboEditor().Items()[127], "Board #127");
            board->ComboEditor().UserSelect(5);
        }
        auto* portB = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Port B"));
        EXPECT_NE(portB, nullptr);
        if (portB != nullptr) portB->ComboEditor().UserSelect(1);
        auto* mode = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Modus"));
        EXPECT_NE(mode, nullptr);
        if (mode == nullptr) return 2;
        // Selecting the mode changes the driver at once, while the dialog is still open. Cancel
        // therefore has to undo it and rebuild the eight single-ended pins.
        mode->ComboEditor().UserSelect(1);
        // The pin editor shows the differential channels at once.
        EXPECT_EQ(PinEdit().Portliste().at(0)->PinCount(), 4);
        EXPECT_TRUE(PinEdit().Portliste().at(0)->Pins[0]->RangeEditable);
        EXPECT_TRUE(static_cast<bool>(PinEdit().OnPinSettings));
        return result;
    };
    result = 2;
    EXPECT_EQ(hardware.EditProperties(), 2);
    EXPECT_FALSE(d.DiffMode);
    EXPECT_EQ(d.AInPort().PinCount(), 8);
    EXPECT_EQ(d.BaseAddress, 0);
    EXPECT_TRUE(d.PortB().IsInputPort);

    result = 1;
    Calls();
    EXPECT_EQ(hardware.EditProperties(), 1);
    EXPECT_TRUE(d.DiffMode);
    EXPECT_EQ(d.AInPort().PinCount(), 4);
    EXPECT_EQ(d.BaseAddress, 5);
    EXPECT_FALSE(d.PortB().IsInputPort);
    const Lines calls = Calls();
    ASSERT_FALSE(calls.empty());
    // After OK the board is configured again under its new number 5, and the high half of port C
    // is the last call of that sequence.
    EXPECT_EQ(calls.back(), "cbDConfigPort(5,13,2)");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "cbDConfigPort(5,11,1)"), calls.end());

    // Stored differential, read back with 4 analog pins and a matching pin table.
    const QByteArray record = WriteRecord([&](QIODevice* s, TWriter& w) { d.writeToStream(s, w); });
    ASSERT_GT(record.size(), 0);
    EXPECT_EQ(record.at(0), char(0x09));  // the mode comes first: a true Boolean
    TPMD1008 copy;
    // The mode has to be known before the pins are read, because it decides whether the analog
    // port holds 4 or 8 of them.
    ReadRecord(record, [&](QIODevice* s, TReader& r) { copy.readFromStream(s, r); });
    EXPECT_TRUE(copy.DiffMode);
    EXPECT_EQ(copy.AInPort().PinCount(), 4);
    EXPECT_EQ(copy.PinCount(), d.PinCount());
    EXPECT_EQ(copy.InputCount, d.InputCount);
    EXPECT_FALSE(copy.PortB().IsInputPort);
    EXPECT_TRUE(messages.empty());
}

// ===================================================================================== settings

TEST_F(PMDTest, BoardNumberInTheSettings) {
    TPMD1008 d;
    d.BaseAddress = 5;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TIniFile ini((dir.path() + "/HARDWARE.INI").toStdString());
    d.WriteSettings(ini, "1.PMD1");
    // The board number is stored padded to four digits.
    EXPECT_EQ(ini.ReadString("1.PMD1", "Device", ""), "0005");
    EXPECT_EQ(ini.ReadString("1.PMD1", "Name", ""), "PMD-1008");
    TPMD1008 back;
    back.ReadSettings(ini, "1.PMD1");
    EXPECT_EQ(back.BaseAddress, 5);
    back.ReadSettings(ini, "2.PMD2");
    // A section that does not exist sets the number back to 0; the 5 read just before must not
    // remain.
    EXPECT_EQ(back.BaseAddress, 0);
}

// ===================================================================================== missing

TEST_F(PMDTest, MissingLibraryWarnsAtTheDialogAndEveryStart) {
    for (const char* variant : {"none"}) {
        SCOPED_TRACE(variant);
        UseLibrary(variant);
        messages.clear();
        TScriptedPresenter presenter;
        TScopedPresenter scope(presenter);
        Bench<TPMD1008> bench;  // placed silently
        EXPECT_TRUE(messages.empty());
        EXPECT_FALSE(Cbw32LibraryLoaded());
        const int64_t before = clock.PerformanceCounter();
        // Two runs, because the warning has to come at each start and not only at the first.
        for (int run = 0; run < 2; ++run) {
            bench.h.Start();
            TPin& ch0 = *bench.driver().AInPort().Pins[0];
            ch0.SetValue(1.5L);
            bench.h.Step(3);
            EXPECT_FALSE(bench.driver().StartResult);
            // A step without a library leaves the pins alone, so the value set by hand is still
            // there.
            EXPECT_EQ(ch0.GetValue(), 1.5L);
            bench.h.Stop();
        }
        EXPECT_EQ(messages, (Lines{"PMD-1008", "PMD-1008"}));
        // The clock has not moved: without a library the steps skip their waits as well.
        EXPECT_EQ(clock.PerformanceCounter(), before);
        EXPECT_EQ(bench.hardware->EditProperties(), 2);
        EXPECT_EQ(presenter.shown, 0);
        // Two messages from the starts and one from the dialog.
        EXPECT_EQ(messages.size(), 3u);
        for (const std::string& call : Calls()) {
            EXPECT_TRUE(call == "cbw load" || call == "cbw unload") << call;
        }
    }
}

TEST_F(PMDTest, ALibraryWithoutTheTemperatureEntryStillDrivesTheModulesThatDoNotCallIt) {
    UseLibrary("notin");
    setenv("FAKE_CB_AIN", "3072", 1);
    Bench<TPMD1008> pmd;
    pmd.h.Start();
    EXPECT_TRUE(pmd.driver().StartResult);
    // An entry that the library lacks stays a null pointer while the rest remains usable. Whether
    // that prevents a start depends on the module: this one never calls cbTIn.
    EXPECT_EQ(cbw::cbTIn, nullptr);
    Calls();
    pmd.h.Step(3);
    const Lines calls = Calls();
    // The prefix stops before the range code, so the check asks only whether channel 0 of board 0
    // was read.
    EXPECT_GT(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& call) { return call.rfind("cbAIn(0,0,", 0) == 0; }),
              0)
        << ::testing::PrintToString(calls);
    pmd.h.Stop();
    EXPECT_TRUE(messages.empty());

    // The RedLab modules call it: they say so and call nothing.
    for (const char* name : {"TPMD_Temp", "TPMD_RLTempAI"}) {
        SCOPED_TRACE(name);
        messages.clear();
        Calls();
        std::unique_ptr<TBauteil> object = CreateComponentByName(name);
        auto& hardware = dynamic_cast<TBTHardware&>(*object);
        auto& board = static_cast<TULBoard&>(*hardware.Driver);
        board.SimStart();
        EXPECT_FALSE(board.StartResult);
        board.MachEsJetzt();
        board.SimStop();
        // One message, from the start; the step and the stop after it add none.
        EXPECT_EQ(messages, Lines{board.Name});
        EXPECT_EQ(Calls(), Lines{});
    }
    unsetenv("FAKE_CB_AIN");
}

// A missing cbGetStatus prevents neither the start nor a step, and no message is given, because
// this module runs without it.
TEST_F(PMDTest, TheStatusEntryIsNotNeeded) {
    UseLibrary("nostatus");
    Bench<TPMD1008> bench;
    bench.h.Start();
    EXPECT_TRUE(bench.driver().StartResult);
    EXPECT_EQ(cbw::cbGetStatus, nullptr);
    EXPECT_NE(cbw::cbTIn, nullptr);
    bench.h.Step();
    EXPECT_FALSE(Calls().empty());
    bench.h.Stop();
    EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace nemrix::hwtest
