// The CH341 bridge drivers (the generic CH341A device, the maker's Feltra, Gorvik, Gorvik PT100 and
// USB Sudrik modules, the USB-VEXO7) against stand-in libraries built with the tests: each logs
// every call with its arguments and answers from environment variables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "core/model/Props.h"
#include "core/stream/IniFile.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "hardware/modules/DLL_CH341.h"
#include "hardware/modules/IO_CH341A.h"
#include "hardware/modules/IO_USBVEXO7.h"
#include "hardware/modules/IO_VOLQUR.h"
#include "hardware/modules/ModuleDrivers.h"
#include "platform/VendorLibrary.h"

namespace nemrix::hwtest {
namespace {

using Lines = std::vector<std::string>;

// The environment belongs to the whole process, so each variable a test here sets must be in this
// list; TearDown and the table test clear exactly these, and one left out would carry over into
// later tests.
constexpr const char* kVariables[] = {"FAKE_CH341_FAIL", "FAKE_CH341_STATE", "FAKE_CH341_READ",
                                      "FAKE_CH341_READLEN", "FAKE_CH341_I2C"};

// " 00 04 ..." for the bytes.
std::string Hex(const std::vector<int>& bytes) {
    std::string text;
    char byte[4];
    for (int b : bytes) {
        std::snprintf(byte, sizeof(byte), " %02X", b);
        text += byte;
    }
    return text;
}

// Repeat({0x00, 0x04}, 2) gives 00 04 00 04. The Feltra test uses it for runs of equal bits, each
// bit being sent as two bytes.
std::vector<int> Repeat(std::initializer_list<int> pair, int times) {
    std::vector<int> bytes;
    for (int i = 0; i < times; ++i) {
        for (const int b : pair) bytes.push_back(b);
    }
    return bytes;
}

std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

class CH341Test : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterModuleDrivers();
        UseLibraries("full");
        SetDriverMessageHook([this](const std::string& caption, const std::string&) { messages.push_back(caption); });
        platform::SetMissingLibraryHook([this](const std::string& caption) { messages.push_back(caption); });
        // Every TIOPort.Delay and plain wait ends in virtual time.
        clock.SetStepPerReading(1000);
    }
    // The libraries are unloaded before the folder is reset, and the hooks are removed because
    // their captured pointer becomes invalid when the fixture goes. The base class comes last, in
    // reverse order of SetUp.
    void TearDown() override {
        CH341Library().Unload();
        UVEXO7Library().Unload();
        platform::SetVendorLibraryFolder("");
        SetDriverMessageHook(nullptr);
        platform::SetMissingLibraryHook(nullptr);
        for (const char* name : kVariables) unsetenv(name);
        HardwareTest::TearDown();
    }

    // Both libraries are unloaded first, because one already loaded would go on serving calls
    // whatever the folder says. The variant is the name of a subfolder: "full", "partial" (some
    // entries left out) or "absent".
    static void UseLibraries(const std::string& variant) {
        CH341Library().Unload();
        UVEXO7Library().Unload();
        platform::SetVendorLibraryFolder(std::string(NEMRIX_CH341_FAKE_DIR) + variant);
    }

    // The tests rely on each read handing over only the lines logged since the previous one. That
    // is why a bare Calls() appears in places: it throws away the lines of the setup.
    Lines Calls() { return log_.Calls(); }

    // Captions from both hooks, driver messages and missing libraries alike, in the order they
    // came. Tests of normal operation expect it to stay empty.
    std::vector<std::string> messages;

private:
    FakeLibraryLog log_;
};

// ===================================================================================== identity

TEST_F(CH341Test, IdentityPinsAndPalettePlace) {
    struct Case {
        const char* driverClass;
        const char* name;
        const char* prefix;
        const char* bibo;
        const char* caption;
        Lines inputs;   // component inputs
        Lines outputs;  // component outputs
        bool legacy;
    };
    const Case cases[] = {
        {"TCH341A", "CH341A", "CH341A-", "CH341A", "CH341A", {"wa", "wb", "wc", "wd", "$w", "|CLK"},
         {"ra", "rb", "rc", "rd", "$r", "ERR"}, false},
        {"TVOLQUR_DAC", "Feltra", "DAC-", "VOLQUR\rFeltra", "DAC", {"A", "B"}, {}, false},
        {"TVOLQUR_ADC", "Gorvik", "ADC-", "VOLQUR\rGorvik", "ADC", {},
         {"CH0", "CH1", "CH2", "CH3", "CH4", "CH5", "CH6", "CH7", "DIF01", "DIF23", "DIF45", "DIF67"}, false},
        {"TVOLQUR_ADC_PT100", "Gorvik (PT100)", "ADC-", "VOLQUR\rGorvik(PT100)", "PT100 @ ADC", {},
         {"T1", "T2", "T3", "T4"}, false},
        {"TVOLQUR_Sudrik", "USB Sudrik", "Sudrik-", "VOLQUR\rUSB Sudrik", "REL",
         {"REL1", "REL2", "REL3", "REL4", "REL5", "REL6", "REL7", "REL8"}, {}, false},
        {"TUSBVEXO7", "USB-VEXO7", "USBVEXO7-", "VOLQUR\rUSB-VEXO7", "USB-VEXO7",
         {"OUT0", "OUT1", "OUT2", "OUT3", "OUT4", "OUT5", "OUT6", "OUT7", "OUT8"}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driverClass);
        // Creation by class name works only because SetUp registered the module drivers. The cast
        // to a reference throws if the object is no hardware component, so a wrong registration
        // fails the test at once.
        std::unique_ptr<TBauteil> object = CreateComponentByName(c.driverClass);
        auto& hardware = dynamic_cast<TBTHardware&>(*object);
        TIOInterface& driver = *hardware.Driver;
        EXPECT_EQ(driver.Name, c.name);
        EXPECT_EQ(driver.Praefix(), c.prefix);
        EXPECT_EQ(driver.BiboName(), c.bibo);
        EXPECT_EQ(driver.Beschriftung(), c.caption);
        EXPECT_EQ(driver.IsLegacy, c.legacy);
        EXPECT_EQ(driver.BaseAddress, 0);
        Lines inputs, outputs;
        for (const auto& pin : hardware.Inputs) inputs.push_back(pin->PinLabel);
        // The component lists its outputs in reverse driver order.
        for (auto pin = hardware.Outputs.rbegin(); pin != hardware.Outputs.rend(); ++pin) outputs.push_back((*pin)->PinLabel);
        EXPECT_EQ(inputs, c.inputs);
        EXPECT_EQ(outputs, c.outputs);
    }
    TCH341A generic;
    EXPECT_EQ(generic.Port().Name, "Parameter");
    EXPECT_EQ(generic.Port().Pins[TCH341APort::kTextIn]->Description, "$w1");
    EXPECT_EQ(generic.Port().Pins[TCH341APort::kClock]->Description, "Clock");
    EXPECT_EQ(generic.Port().Pins[TCH341APort::kError]->Description, "Error");
    EXPECT_EQ(TCH341A::FunctionNames().size(), std::size_t(TCH341A::kFunctionCount));
    // The position in this list is the number stored in Function, which other tests use directly
    // (21 here and in the test of the missing entry). Reordering the names would change what saved
    // records mean.
    EXPECT_EQ(TCH341A::FunctionNames()[21], "StreamSPI3");
    TVOLQUR_DAC dac;
    EXPECT_EQ(dac.Port().Pins[1]->Description, "DAC B");
    // Full scale 4.095 V over 4095 raw steps makes one step one millivolt, the relation the Feltra
    // test uses when it expects 1000 for 1.0 V.
    EXPECT_EQ(dac.Port().Pins[1]->RangeMax, 4.095L);
    EXPECT_EQ(dac.Port().Pins[1]->RawMax, 4095);
    TVOLQUR_ADC adc;
    EXPECT_EQ(adc.Port().Pins[0]->Description, "Single ended CH0");
    EXPECT_EQ(adc.Port().Pins[0]->RangeMin, -2.047L);
    EXPECT_EQ(adc.Port().Pins[11]->Description, "Differential CH6-CH7");
    EXPECT_EQ(adc.Port().Pins[11]->RangeMin, -4.095L);
    TVOLQUR_ADC_PT100 pt100;
    EXPECT_EQ(pt100.Port().Name, "TEMP");
    // The literal is split after the degree sign because the C that follows is a hexadecimal digit
    // and would otherwise be read as part of the escape.
    EXPECT_EQ(pt100.Port().Pins[3]->Description, "T4 [\xB0" "C] (CH6,CH7)");
    EXPECT_EQ(pt100.Port().Pins[3]->Options[TVOLQUR_PT100_Port::kShuntOption], 220);
    EXPECT_EQ(pt100.Reference, 700);
    TUSBVEXO7 vexo;
    EXPECT_EQ(vexo.Port().Name, "DIGITAL OUT");
    EXPECT_EQ(vexo.Port().Pins[0]->Description, "OUT 0  - Pin 10");
    EXPECT_EQ(vexo.Port().Pins[8]->Description, "OUT 8  - Pin 1");
    EXPECT_EQ(vexo.InputCount, 9);

    // The language is a global setting, so it is put back to 0 below; other tests look up dialog
    // rows by their German names. The driver checked here is built after the switch.
    SetLanguageIndex(2);
    EXPECT_EQ(TCH341A().Port().Name, "Param\xE8tre");
    SetLanguageIndex(0);
}

// ===================================================================================== generic device

// A bench with the generic device set to a function.
struct GenericBench : Bench<TCH341A> {
    // The function is chosen before the run starts; the tests also change it while running, and
    // the next clock pulse then uses the new one.
    explicit GenericBench(int function) { driver().Function = function; }
    // Sets the clock level and runs one simulation step, since the driver sees a new level only
    // when it is stepped. An edge therefore takes two calls with different levels.
    void Clock(long double level) {
        Set("|CLK", level);
        h.Step();
    }
    // One falling edge of |CLK.
    void Pulse() {
        Clock(5.0L);
        Clock(0.0L);
    }
    void SetText(const std::string& text) { source->SetText(TCH341APort::kTextIn, text); }
    // Read from the driver's own pin rather than through Read, which gives numbers: this output
    // carries text.
    std::string Result() const { return driver().Port().Pins[TCH341APort::kTextOut]->TextValue; }
};

TEST_F(CH341Test, GenericCallsOncePerFallingClockAndOpensTheDeviceForTheRun) {
    // The four bytes differ so that a swapped output shows: 0x78 is 120 on ra, 0x56 is 86 on rb,
    // 0x34 is 52 on rc and 0x12 is 18 on rd, lowest byte first. The text output shows the whole
    // value in eight hex digits.
    setenv("FAKE_CH341_STATE", "0x12345678", 1);
    GenericBench bench(9);
    bench.driver().BaseAddress = 0;
    bench.h.Start();
    EXPECT_EQ(Calls(), (Lines{"CH341OpenDevice(0)"}));
    bench.Clock(5.0L);  // rising: nothing
    EXPECT_TRUE(Calls().empty());
    bench.Clock(0.0L);  // falling: one call
    EXPECT_EQ(Calls(), (Lines{"CH341GetStatus(0)"}));
    EXPECT_EQ(bench.Read("ra"), 120.0L);
    EXPECT_EQ(bench.Read("rb"), 86.0L);
    EXPECT_EQ(bench.Read("rc"), 52.0L);
    EXPECT_EQ(bench.Read("rd"), 18.0L);
    EXPECT_EQ(bench.Result(), "12345678");
    EXPECT_EQ(bench.Read("ERR"), 0.0L);
    for (int i = 0; i < 3; ++i) bench.Clock(0.0L);  // held low: nothing more
    EXPECT_TRUE(Calls().empty());

    // A call the library reports as failed.
    setenv("FAKE_CH341_FAIL", "1", 1);
    bench.Pulse();
    EXPECT_EQ(Calls(), (Lines{"CH341GetStatus(0)"}));
    // The error output uses logic levels, 5.0 for a failure and 0.0 for success. The failed call
    // is still made exactly once and is not retried.
    EXPECT_EQ(bench.Read("ERR"), 5.0L);
    bench.h.Stop();
    EXPECT_EQ(Calls(), (Lines{"CH341CloseDevice(0)"}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(CH341Test, GenericFunctionsPassTheirArgumentsAndTakeTheirResults) {
    struct Case {
        const char* what;
        int function;
        std::vector<long double> w;  // wa, wb, wc
        std::string text;            // $w
        std::vector<std::pair<const char*, const char*>> answers;
        Lines calls;
        std::string result;  // $r afterwards ("-": untouched)
        long double ra;      // -1: not checked
        long double error;
    };
    // Lengths are checked before the library is called: 1001 and -1 set the error and leave the
    // log empty. The buffer holds 1000 characters, so an answered length of 5000 is cut to 1000,
    // the three bytes read plus 997 zeros. Numbers are rounded half to even (2.5 becomes 2), and
    // byte arguments keep their low eight bits, so 0x1A0 is passed as A0 and 0x1FF as FF.
    const Case cases[] = {
        {"write with a length beyond the text", 0, {5}, "ABC", {}, {"CH341MemWriteAddr0(0,5): 41 42 43 00 00"}, "-", -1, 0},
        {"length above the buffer", 1, {1001}, "ABC", {}, {}, "-", -1, 5},
        {"negative length", 4, {-1}, "ABC", {}, {}, "-", -1, 5},
        {"EPP address write", 5, {2}, "xyz", {}, {"CH341EppWriteAddr(0,2): 78 79"}, "-", -1, 0},
        {"read: the bytes the library says it read", 2, {4}, "", {{"FAKE_CH341_READ", "0x61,0x62,0x63,0x64"}, {"FAKE_CH341_READLEN", "2"}},
         {"CH341MemReadAddr0(0,4)"}, "ab", -1, 0},
        {"read: an answered length beyond the buffer is clamped", 6, {3}, "", {{"FAKE_CH341_READ", "0x41,0x42,0x43"}, {"FAKE_CH341_READLEN", "5000"}},
         {"CH341EppReadData(0,3)"}, std::string("ABC") + std::string(997, '\0'), -1, 0},
        {"EPP set address, halves to even", 8, {2.5L}, "", {}, {"CH341EppSetAddr(0,2)"}, "-", -1, 0},
        {"input state", 10, {}, "", {{"FAKE_CH341_STATE", "0x00A1B2C3"}}, {"CH341GetInput(0)"}, "00A1B2C3", 0xC3, 0},
        {"outputs", 11, {63, 63, 32}, "", {}, {"CH341SetOutput(0,3F,3F,20)"}, "-", -1, 0},
        {"D5..D0", 12, {63, 1}, "", {}, {"CH341Set_D5_D0(0,3F,1)"}, "-", -1, 0},
        {"I2C stream", 13, {2, 3}, "\x10\x20", {{"FAKE_CH341_I2C", "1,2,3"}}, {"CH341StreamI2C(0,2,3): 10 20"}, "\x01\x02\x03", -1, 0},
        {"I2C stream reading too much", 13, {2, 1001}, "", {}, {}, "-", -1, 5},
        {"I2C byte", 14, {0x1A0, 7}, "", {{"FAKE_CH341_READ", "0x41"}}, {"CH341ReadI2C(0,A0,7)"}, "A", 65, 0},
        {"I2C byte write", 15, {0x50, 3, 0x1FF}, "", {}, {"CH341WriteI2C(0,50,3,FF)"}, "-", -1, 0},
        {"EEPROM read", 16, {2, 16, 2}, "", {{"FAKE_CH341_READ", "0x4F,0x4B"}}, {"CH341ReadEEPROM(0,2,16,2)"}, "OK", -1, 0},
        {"EEPROM write", 17, {2, 16, 3}, "Hi", {}, {"CH341WriteEEPROM(0,2,16,3): 48 69 00"}, "-", -1, 0},
        {"stream mode", 18, {2}, "", {}, {"CH341SetStream(0,2)"}, "-", -1, 0},
        {"bit stream: at most length characters of the text", 19, {3}, "ABCDE", {{"FAKE_CH341_READ", "0x30,0x31,0x32"}},
         {"CH341BitStreamSPI(0,3): 41 42 43"}, "012", -1, 0},
        {"four-wire SPI", 20, {1, 2}, "", {{"FAKE_CH341_READ", "0x58,0x59"}}, {"CH341StreamSPI4(0,1,2)"}, "XY", -1, 0},
        {"three-wire SPI", 21, {0, 1}, "", {{"FAKE_CH341_READ", "0x5A"}}, {"CH341StreamSPI3(0,0,1)"}, "Z", -1, 0},
        {"a failing write", 0, {1}, "A", {{"FAKE_CH341_FAIL", "1"}}, {"CH341MemWriteAddr0(0,1): 41"}, "-", -1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from an empty environment; otherwise an answer or failure set by one row
        // would reach the next.
        for (const char* name : kVariables) unsetenv(name);
        for (const auto& [name, value] : c.answers) setenv(name, value, 1);
        GenericBench bench(c.function);
        const char* labels[] = {"wa", "wb", "wc"};
        for (std::size_t i = 0; i < c.w.size(); ++i) bench.Set(labels[i], c.w[i]);
        bench.SetText(c.text);
        bench.h.Start();
        // Set after the start, as a mark. A function that must leave the text output alone is
        // recognised by it, which an empty string could not show because a function may also write
        // an empty result.
        bench.driver().Port().Pins[TCH341APort::kTextOut]->TextValue = "-";
        Calls();
        bench.Pulse();
        // One more step with the clock held low. A driver that called again on the level instead
        // of the edge would add a second line to the log compared next.
        bench.h.Step();
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(bench.Result(), c.result);
        if (c.ra >= 0) {
            EXPECT_EQ(bench.Read("ra"), c.ra);
        }
        EXPECT_EQ(bench.Read("ERR"), c.error);
        bench.h.Stop();
        // Drops the close line, so that the next row begins with an empty log.
        Calls();
    }
}

TEST_F(CH341Test, GenericFunctionWithoutItsEntrySetsTheErrorAndCallsNothing) {
    // In this variant the library still loads and the device opens; only the entry for three-wire
    // SPI is absent. The error therefore belongs to the single function, and the run goes on.
    UseLibraries("partial");
    GenericBench bench(21);
    bench.h.Start();
    EXPECT_EQ(Calls(), (Lines{"CH341OpenDevice(0)"}));
    bench.Pulse();
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(bench.Read("ERR"), 5.0L);
    // Changed in the middle of the run: the next pulse uses the new function, and its success
    // clears the error left by the previous one.
    bench.driver().Function = 9;
    bench.Pulse();
    EXPECT_EQ(Calls(), (Lines{"CH341GetStatus(0)"}));
    EXPECT_EQ(bench.Read("ERR"), 0.0L);
    bench.h.Stop();
    EXPECT_TRUE(messages.empty());
}

TEST_F(CH341Test, GenericPageChoosesDeviceAndFunction) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<TCH341A> bench;
    // Plays the user while the dialog is open. The return value is the dialog's answer, 1 for OK
    // and 2 for Cancel, and only with OK are the chosen values expected in the driver.
    presenter.script = [&](TPropDialog& dialog) {
        auto* device = dynamic_cast<TSpinProp*>(FindRow(dialog.Page(), "Ger\xE4t"));
        auto* function = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Funktion"));
        EXPECT_NE(device, nullptr);
        EXPECT_NE(function, nullptr);
        // The expectations above do not stop the test, so the rows are checked again before use. A
        // fatal assertion is not possible here because the lambda returns a value.
        if (device == nullptr || function == nullptr) return 2;
        EXPECT_EQ(device->SpinEditor().MaxValue(), 255);
        EXPECT_EQ(function->ComboEditor().Items(), TCH341A::FunctionNames());
        EXPECT_EQ(PinEdit().PortNames(), Lines{"Parameter"});
        device->SpinEditor().SetValue(3);
        function->ComboEditor().UserSelect(13);
        return 1;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    EXPECT_EQ(bench.driver().BaseAddress, 3);
    EXPECT_EQ(bench.driver().Function, 13);
    bench.h.Start();
    bench.h.Stop();
    EXPECT_EQ(Calls(), (Lines{"CH341OpenDevice(3)", "CH341CloseDevice(3)"}));
    EXPECT_TRUE(messages.empty());
}

// Without the library every CH341 driver reports when its page is built, when its dialog runs
// (the generic device and the modules) and at run start, and does not run.
TEST_F(CH341Test, WithoutTheLibraryTheDriversReportAndDoNotRun) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    UseLibraries("absent");
    // Runs one driver through its property dialog and then through a short run, with messages
    // cleared before each, so the reports are counted separately. The dialog reports twice for the
    // drivers on the CH341 library and once for the USB-VEXO7; the run start reports once for each
    // of them.
    auto check = [&](auto& bench, const std::string& caption, int reportsInEdit) {
        messages.clear();
        bench.hardware->EditProperties();
        // Round brackets matter here: they build a list with that many copies of the caption.
        EXPECT_EQ(messages, Lines(static_cast<std::size_t>(reportsInEdit), caption));
        messages.clear();
        bench.h.Start();
        bench.h.Step();
        bench.h.Stop();
        EXPECT_EQ(messages, Lines{caption});
        EXPECT_FALSE(bench.driver().DeviceOpen());
        EXPECT_TRUE(Calls().empty());
    };
    {
        SCOPED_TRACE("generic");
        GenericBench bench(9);
        check(bench, "CH341A", 2);
    }
    {
        SCOPED_TRACE("Feltra");
        Bench<TVOLQUR_DAC> bench;
        // A non-zero value gives the step something to send, so an empty log shows that the driver
        // really did not run.
        bench.Set("A", 1.0L);
        check(bench, "Feltra", 2);
    }
    {
        SCOPED_TRACE("PT100");
        Bench<TVOLQUR_ADC_PT100> bench;
        check(bench, "Gorvik(PT100)", 2);
    }
    {
        SCOPED_TRACE("USB-VEXO7");
        Bench<TUSBVEXO7> bench;
        check(bench, "USB-VEXO7", 1);
    }
    // A library without an entry a module calls counts as missing for that module only.
    UseLibraries("partial");
    {
        SCOPED_TRACE("Gorvik without StreamI2C");
        Bench<TVOLQUR_ADC> bench;
        check(bench, "Gorvik", 2);
    }
    {
        SCOPED_TRACE("USB-VEXO7 without SetOutput");
        Bench<TUSBVEXO7> bench;
        check(bench, "USB-VEXO7", 1);
    }
    {
        // Counterpart to the two cases before it: the same partial library is good enough for a
        // module whose own entries are present, so the run opens and closes the device as usual.
        SCOPED_TRACE("Sudrik has its entry");
        Bench<TVOLQUR_Sudrik> bench;
        bench.h.Start();
        bench.h.Stop();
        EXPECT_EQ(Calls(), (Lines{"CH341OpenDevice(0)", "CH341CloseDevice(0)"}));
    }
}

TEST_F(CH341Test, RecordsRoundTripByteForByte) {
    // Writes, reads into a second driver and writes that one again. A field lost in reading shows
    // as a difference only if it was set to something other than its default, hence the unusual
    // values below. Comparing as hex text makes a mismatch readable.
    auto roundTrip = [](TIOInterface& written, TIOInterface& read) {
        const QByteArray record = WriteRecord([&](QIODevice* s, TWriter& w) { written.writeToStream(s, w); });
        ReadRecord(record, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
        const QByteArray again = WriteRecord([&](QIODevice* s, TWriter& w) { read.writeToStream(s, w); });
        EXPECT_EQ(again.toHex().toStdString(), record.toHex().toStdString());
    };
    TCH341A generic;
    generic.Function = 17;
    TCH341A genericRead;
    roundTrip(generic, genericRead);
    EXPECT_EQ(genericRead.Function, 17);

    TVOLQUR_ADC adc;
    adc.Refcmp = 5000;
    adc.RequestDelay = 250;
    adc.Port().Pins[3]->Options[TVOLQUR_ADC_Port::kDisableOption] = 1;
    adc.BuildPinTable();
    TVOLQUR_ADC adcRead;
    roundTrip(adc, adcRead);
    EXPECT_EQ(adcRead.Refcmp, 5000);
    EXPECT_EQ(adcRead.RequestDelay, 250);
    EXPECT_TRUE(adcRead.Port().Disabled(3));

    TVOLQUR_ADC_PT100 pt100;
    pt100.Reference = 650;
    pt100.RequestDelay = 20;
    pt100.Port().Pins[1]->Options[TVOLQUR_PT100_Port::kShuntOption] = 470;
    pt100.BuildPinTable();
    TVOLQUR_ADC_PT100 pt100Read;
    roundTrip(pt100, pt100Read);
    EXPECT_EQ(pt100Read.Reference, 650);
    EXPECT_EQ(pt100Read.RequestDelay, 20);
    EXPECT_EQ(pt100Read.Port().Pins[1]->Options[TVOLQUR_PT100_Port::kShuntOption], 470);

    TVOLQUR_DAC dac, dacRead;
    roundTrip(dac, dacRead);
    TVOLQUR_Sudrik sudrik, sudrikRead;
    roundTrip(sudrik, sudrikRead);
    TUSBVEXO7 vexo, vexoRead;
    roundTrip(vexo, vexoRead);

    // A function index no function has: refused, the driver stays as it was.
    TCH341A bad;
    // Writing does not check the number, so this yields a record with an invalid function. Reading
    // it must throw before anything is stored, which the 17 kept from the first round trip shows.
    bad.Function = 30;
    const QByteArray record = WriteRecord([&](QIODevice* s, TWriter& w) { bad.writeToStream(s, w); });
    EXPECT_THROW(ReadRecord(record, [&](QIODevice* s, TReader& r) { genericRead.readFromStream(s, r); }), EReadError);
    EXPECT_EQ(genericRead.Function, 17);
}

// ===================================================================================== Feltra

TEST_F(CH341Test, FeltraSendsBothFramesWhenAValueChanges) {
    Bench<TVOLQUR_DAC> bench;
    bench.Set("A", 1.0L);
    bench.h.Start();
    // The run start opens the device and then sets the lines once. No converter value goes out
    // before the first step.
    EXPECT_EQ(Calls(), (Lines{"CH341OpenDevice(0)", "CH341Set_D5_D0(0,3F,1)"}));
    bench.h.Step();
    // A: 0x003E80 (1000 x 16, command 00); B: 0x210000 (command 21, value 0).
    const std::vector<int> frameA = Join({{0x00}, Repeat({0x00, 0x04}, 10), Repeat({0x10, 0x14}, 5), {0x00, 0x04},
                                          {0x10, 0x14}, Repeat({0x00, 0x04}, 7), {0x01}});
    // A frame is 50 bytes: 00, two bytes for each of 24 bits with the highest bit first, and 01. A
    // 0 bit is 00 04 and a 1 bit is 10 14. For B, 0x21 is 0010 0001, so two zeros, a one, four
    // zeros and a one come first, followed by 16 zeros for the value. Both frames travel in one
    // transfer of 100 bytes.
    const std::vector<int> frameB = Join({{0x00}, Repeat({0x00, 0x04}, 2), {0x10, 0x14}, Repeat({0x00, 0x04}, 4),
                                          {0x10, 0x14}, Repeat({0x00, 0x04}, 16), {0x01}});
    EXPECT_EQ(Calls(), (Lines{"CH341BitStreamSPI(0,100):" + Hex(Join({frameA, frameB}))}));
    EXPECT_EQ(bench.driver().Port().LastA, 1000);
    bench.h.Step();
    // The values are compared with those sent last, and an unchanged pair causes no transfer.
    EXPECT_TRUE(Calls().empty());
    bench.Set("B", 4.095L);
    bench.h.Step();
    const Lines calls = Calls();
    // Fatal on purpose: a change of B alone must produce exactly one transfer, carrying the frames
    // of both outputs.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(bench.driver().Port().LastB, 4095);
    bench.h.Stop();
    // The next run writes again.
    bench.h.Start();
    bench.h.Step();
    EXPECT_EQ(Calls().size(), 4u);  // close, open, D5..D0, the stream
    bench.h.Stop();
}

// ===================================================================================== Gorvik

TEST_F(CH341Test, GorvikConvertsOneChannelPerStepInVolts) {
    // The reading sits in the upper 12 of the 16 bits: 0x3E80 shifted right by four is 0x3E8, or
    // 1000 counts. At the default reference that is 1.0 V.
    setenv("FAKE_CH341_I2C", "0x3E,0x80", 1);
    Bench<TVOLQUR_ADC> bench;
    bench.h.Start();
    EXPECT_EQ(Calls(), (Lines{"CH341OpenDevice(0)", "CH341SetStream(0,2)"}));
    bench.h.Step();
    EXPECT_EQ(Calls(), (Lines{"CH341StreamI2C(0,2,2): 10 80"}));
    EXPECT_EQ(bench.Read("CH0"), 1.0L);
    // Channel after channel, the pairs after the single-ended ones, then CH0 again.
    Lines commands;
    for (int i = 0; i < 12; ++i) bench.h.Step();
    // The last two characters of the logged line are the second byte sent, the one that selects
    // the channel. The first byte is 10 in every transfer and is left out of the comparison.
    for (const std::string& call : Calls()) commands.push_back(call.substr(call.size() - 2));
    EXPECT_EQ(commands, (Lines{"C0", "90", "D0", "A0", "E0", "B0", "F0", "00", "10", "20", "30", "80"}));
    // A conversion's reading belongs to the channel converted before it, so the last pair shows
    // its reading from the next round on.
    EXPECT_EQ(bench.Read("DIF67"), 0.0L);
    for (int i = 0; i < 12; ++i) bench.h.Step();
    EXPECT_EQ(bench.Read("DIF67"), 1.0L);
    bench.h.Stop();

    // REFCMP scales: 1000 counts of 5000 mV full scale.
    bench.driver().Refcmp = 5000;
    bench.h.Start();
    bench.h.Step();
    // 1000 counts times 5000 mV over 4095 counts is about 1221 mV, so roughly 1.221 V is expected
    // instead of 1.0 V.
    EXPECT_NEAR(static_cast<double>(bench.Read("CH1")), 1000.0 / 1000.0 * 5000.0 / 4095.0, 1e-12);
    bench.h.Stop();
}

TEST_F(CH341Test, GorvikSwitchesRangeAndSkipsDisabledChannels) {
    struct Case {
        const char* what;
        const char* answer;
        std::vector<int> enabled;
        int steps;
        Lines commands;  // the command byte of each transfer
        const char* pin;
        long double volts;
    };
    // In the first row 0x6000 is 1536 counts, above the limit of 1500, so the channel is converted
    // a second time with 88 instead of 80: the added 08 selects the high range. In the third row
    // five steps make only four transfers.
    const Case cases[] = {
        {"above 1500 in the low range: high range and converted again", "0x60,0x00", {0, 1}, 1, {"80", "88"}, "CH0", 1.536L},
        {"a failing transfer reads 0", "0x3E,0x80", {2}, 1, {"90"}, "CH2", 0.0L},
        // The third step finds no enabled channel before the end of the list and converts nothing.
        {"only the enabled channels", "0x3E,0x80", {1, 9}, 5, {"C0", "10", "C0", "10"}, "DIF23", 1.0L},
        {"all disabled: nothing", "0x3E,0x80", {}, 3, {}, "CH0", 0.0L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setenv("FAKE_CH341_I2C", c.answer, 1);
        // The failure is switched on by the word "failing" in the row's description, so rewording
        // that text changes what the row tests.
        if (std::string(c.what).find("failing") != std::string::npos) setenv("FAKE_CH341_FAIL", "1", 1);
        Bench<TVOLQUR_ADC> bench;
        for (int k = 0; k < TVOLQUR_ADC_Port::kChannels; ++k) {
            const bool on = std::find(c.enabled.begin(), c.enabled.end(), k) != c.enabled.end();
            // The option means disabled, hence the reversed values: 0 for a channel in the list
            // and 1 for the others.
            bench.driver().Port().Pins[static_cast<std::size_t>(k)]->Options[TVOLQUR_ADC_Port::kDisableOption] = on ? 0 : 1;
        }
        // Gives CH2 a value other than 0 beforehand. Without it, the 0 expected after a failing
        // transfer would look the same as a reading that was never written.
        bench.driver().Port().SetPinValue(2, 3.0L);
        bench.h.Start();
        Calls();
        for (int i = 0; i < c.steps; ++i) bench.h.Step();
        Lines commands;
        for (const std::string& call : Calls()) commands.push_back(call.substr(call.size() - 2));
        EXPECT_EQ(commands, c.commands);
        EXPECT_NEAR(static_cast<double>(bench.Read(c.pin)), static_cast<double>(c.volts), 1e-12);
        bench.h.Stop();
        // Removed here because the next row sets only the byte list again and would otherwise
        // inherit the failure.
        unsetenv("FAKE_CH341_FAIL");
    }
}

TEST_F(CH341Test, GorvikScanFollowsRangeAndPolarityRules) {
    // The scan alone, on a port whose converter answers from a list: (reading, channel state after).
    setenv("FAKE_CH341_I2C", "0x7F,0xF0", 1);  // 2047: no reading in the low range
    TVOLQUR_ADC adc;
    TVOLQUR_ADC_Port& port = adc.Port();
    // There is no bench and no run start in this test, so nothing else would load the library
    // before Scan calls into it. If loading fails, the remaining checks make no sense.
    ASSERT_TRUE(LoadCH341Library());
    port.Reading[0] = 123;
    EXPECT_TRUE(port.Scan());
    // 2047 is the end of the scale and does not count as a measurement, so the 123 placed there
    // before the scan has to survive it.
    EXPECT_EQ(port.Reading[0], 123);
    // A differential channel below -1500: high range, negative polarity; then its negated reading.
    port.Current = 8;
    // Each scan moves on to another channel, so both positions are put back to 8, the first
    // differential pair, before every scan in this test.
    port.Next = 8;
    setenv("FAKE_CH341_I2C", "0x90,0x00", 1);  // 0x900: bit 11 set: (0x100) - 0x7FF = -1791
    EXPECT_TRUE(port.Scan());
    EXPECT_EQ(port.Reading[8], -1791);
    // -1791 lies below -1500, so the channel changes to the high range and also to negative
    // polarity, since the voltage between the two inputs is reversed. The reading itself is kept.
    EXPECT_EQ(port.Range[8], TVOLQUR_ADC_Port::kHighRange);
    EXPECT_EQ(port.Polarity[8], TVOLQUR_ADC_Port::kNegative);
    port.Current = 8;
    port.Next = 8;
    setenv("FAKE_CH341_I2C", "0x60,0x00", 1);  // 1536 in the high range, negative
    Calls();
    EXPECT_TRUE(port.Scan());
    // 48 is the pair's command 00 with 08 for the high range and 40 for negative polarity. With
    // the inputs swapped the converter answers a positive 1536, which is stored negated.
    EXPECT_EQ(Calls(), (Lines{"CH341StreamI2C(0,2,2): 10 48"}));
    EXPECT_EQ(port.Reading[8], -1536);
    // Small in the high range: back to the low range and positive, converted again.
    port.Current = 8;
    port.Next = 8;
    setenv("FAKE_CH341_I2C", "0x10,0x00", 1);
    EXPECT_TRUE(port.Scan());
    EXPECT_EQ(Calls(), (Lines{"CH341StreamI2C(0,2,2): 10 48", "CH341StreamI2C(0,2,2): 10 00"}));
    // 0x1000 is 256 counts, negated because the first of the two conversions still ran with
    // negative polarity. The repeated one, already positive, would have given +256, so the stored
    // value comes from the first.
    EXPECT_EQ(port.Reading[8], -256);
    EXPECT_EQ(port.Range[8], 0);
    EXPECT_EQ(port.Polarity[8], 0);
}

TEST_F(CH341Test, GorvikRequestDelayPacesTheConversions) {
    setenv("FAKE_CH341_I2C", "0x3E,0x80", 1);
    Bench<TVOLQUR_ADC> bench;
    bench.driver().RequestDelay = 100;
    bench.h.Start();
    Calls();
    std::vector<std::size_t> conversions;
    for (int i = 0; i < 5; ++i) {
        bench.h.Step();
        conversions.push_back(Calls().size());
        // The steps fall at about 0, 50, 100, 150 and 200 ms. With a delay of 100 ms every second
        // one is due, and a step that comes too early makes no transfer at all and does not wait.
        clock.AdvanceMs(50);
    }
    EXPECT_EQ(conversions, (std::vector<std::size_t>{1, 0, 1, 0, 1}));
    bench.h.Stop();
}

// ===================================================================================== PT100

TEST_F(CH341Test, PT100TemperatureFromTheReadings) {
    struct Case {
        int32_t sensor, shunt, ohm;
        double celsius;
    };
    // The resistance follows from the two readings as (sensor - shunt) / shunt x ohm: 1600 and
    // 1100 with 220 ohm give 500 / 1100 x 220 = 100 ohm, which is 0 degrees. The value 10000
    // stands for no valid temperature: at 880 ohm the equation has no real solution, and a shunt
    // reading of 0 would mean dividing by zero.
    const Case cases[] = {
        {2000, 1000, 220, 322.50},    // 220 ohm
        {1600, 1100, 220, 0.00},      // 100 ohm
        {1000, 1000, 220, -246.84},   // 0 ohm
        {0, 1000, 220, -737.97},      // -220 ohm: still a root
        {5000, 1000, 220, 10000.0},   // 880 ohm: negative root
        {1000, 0, 220, 10000.0},      // no reading across the shunt
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sensor) + "/" + std::to_string(c.shunt));
        EXPECT_NEAR(static_cast<double>(TVOLQUR_PT100_Port::Temperature(c.sensor, c.shunt, c.ohm)), c.celsius, 0.01);
    }
}

TEST_F(CH341Test, PT100ScansThirteenTimesPerStepWithAMedianOverItsPins) {
    // Each channel reads 1000 counts. Sensor and shunt are then equal, which means 0 ohm, and the
    // temperature settles at -246.84.
    setenv("FAKE_CH341_I2C", "0x3E,0x80", 1);
    Bench<TVOLQUR_ADC_PT100> bench;
    bench.h.Start();
    EXPECT_EQ(Calls(), (Lines{"CH341OpenDevice(0)", "CH341SetStream(0,2)"}));
    for (const auto& pin : bench.driver().Port().Pins) {
        EXPECT_EQ(pin->FilterLength, 99);
        EXPECT_EQ(pin->Value, 0.0L);
        // The history is already full of zeros when the run starts, so the first readings cannot
        // decide the output by themselves.
        EXPECT_EQ(pin->History().size(), 99u);
    }
    bench.h.Step();
    const Lines calls = Calls();
    // Thirteen scans are one round over the eight single-ended channels plus five more. The
    // transfer at position 7 therefore selects the eighth channel, and the one at position 8
    // begins again with the first.
    ASSERT_EQ(calls.size(), 13u);
    EXPECT_EQ(calls[7], "CH341StreamI2C(0,2,2): 10 F0");
    EXPECT_EQ(calls[8], "CH341StreamI2C(0,2,2): 10 80");
    // A reading belongs to the channel converted before, so in the first round the pairs 3/4 and
    // 5/6 lack their second reading (10000); the median over 99 values, which starts at 0, takes
    // the temperature once most of them are.
    EXPECT_EQ(bench.driver().Port().Pins[2]->History().front(), 10000.0L);
    EXPECT_EQ(bench.Read("T1"), 0.0L);
    // The temperature is lower than the zeros and the 10000 marks, so the median reaches it once
    // 50 of the 99 values are temperatures. With the first step this makes 533 scans, about 66
    // rounds over the eight channels.
    for (int i = 0; i < 40; ++i) bench.h.Step();
    for (const char* pin : {"T1", "T2", "T3", "T4"}) EXPECT_NEAR(static_cast<double>(bench.Read(pin)), -246.84, 0.01);
    bench.h.Stop();
    // The next run starts the median afresh.
    bench.h.Start();
    EXPECT_EQ(bench.driver().Port().Pins[0]->GetValue(), 0.0L);
    bench.h.Stop();
}

TEST_F(CH341Test, ConverterPinDialogsDisableChannelsAndSetTheShunt) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    struct Case {
        bool pt100;
        int answer;
        int disabled;
        int shunt;
    };
    // The rows are Gorvik with OK, PT100 with OK and PT100 with Cancel. After Cancel both options
    // must be as before, although the script changed the editors in the same way.
    const Case cases[] = {{false, 1, 1, 220}, {true, 1, 1, 470}, {true, 2, 0, 220}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pt100 ? "PT100" : "Gorvik") + (c.answer == 1 ? " OK" : " Cancel"));
        presenter.captions.clear();
        std::unique_ptr<TVOLQUR_ADC_Base> driver;
        if (c.pt100) {
            driver = std::make_unique<TVOLQUR_ADC_PT100>();
        } else {
            driver = std::make_unique<TVOLQUR_ADC>();
        }
        TPin& pin = *driver->Port().Pins[1];
        // Set for the plain converter too, although its dialog has no such row, so that the final
        // check can show the value was left alone.
        pin.Options[TVOLQUR_PT100_Port::kShuntOption] = 220;
        presenter.script = [&](TPropDialog& dialog) {
            EXPECT_FALSE(dialog.PinBtnVisible);
            auto* disable = dynamic_cast<TCheckProp*>(FindRow(dialog.Page(), "Kanal deaktivieren"));
            auto* shunt = dynamic_cast<TSpinProp*>(FindRow(dialog.Page(), "R shunt [OHM]"));
            EXPECT_NE(disable, nullptr);
            // The shunt row must appear for the PT100 module and must be missing for the other
            // one.
            EXPECT_EQ(shunt != nullptr, c.pt100);
            if (disable != nullptr) disable->CheckEditor().SetChecked(true);
            if (shunt != nullptr) {
                EXPECT_EQ(shunt->SpinEditor().MinValue(), 10);
                EXPECT_EQ(shunt->SpinEditor().MaxValue(), 1000);
                shunt->SpinEditor().SetValue(470);
            }
            return c.answer;
        };
        driver->PinDialog(pin);
        // The description is stored in Latin-1, with the degree sign as a single byte, while the
        // captions are UTF-8. Comparing them directly would fail on that sign.
        EXPECT_EQ(presenter.captions, Lines{QString::fromLatin1(pin.Description.c_str()).toStdString()});
        EXPECT_EQ(pin.Options[TVOLQUR_ADC_Port::kDisableOption], c.disabled);
        EXPECT_EQ(pin.Options[TVOLQUR_PT100_Port::kShuntOption], c.shunt);
    }
    // The property page installs the dialog for the pin editor's configure button.
    TVOLQUR_ADC adc;
    presenter.script = [&](TPropDialog& dialog) {
        if (dialog.Caption == "Gorvik") {
            EXPECT_NE(FindRow(dialog.Page(), "REFCMP [mV]"), nullptr);
            EXPECT_NE(FindRow(dialog.Page(), "Request Delay [ms]"), nullptr);
            EXPECT_TRUE(static_cast<bool>(PinEdit().OnPinSettings));
        }
        return 2;
    };
    // The page is created, filled from the driver, run and freed by separate calls in this order.
    // The script's checks happen during the third call, while the page still exists.
    adc.CreateConfigDialog();
    adc.getKonfigData();
    adc.RunConfigDialog();
    adc.FreeConfigDialog();
}

// ===================================================================================== Sudrik

TEST_F(CH341Test, SudrikShiftsTheRelayByteOutOnlyOnChange) {
    Bench<TVOLQUR_Sudrik> bench;
    bench.Set("REL1", 5.0L);
    bench.h.Start();
    EXPECT_EQ(Calls(), (Lines{"CH341OpenDevice(0)"}));
    const double ms = TimedStep(bench);
    Lines expected;
    // Enable and direction are 3F in each call, so only the data word changes. The expected list
    // can then be read as a sequence of line states.
    auto out = [&](const char* data) { expected.push_back(std::string("CH341SetOutput(0,3F,3F,") + data + ")"); };
    out("0");
    out("0");
    for (int bit = 7; bit >= 1; --bit) {
        out("0");
        out("8");
        out("0");
    }
    out("20");
    out("28");
    out("20");
    out("0");
    out("1");
    out("0");
    EXPECT_EQ(Calls(), expected);
    EXPECT_GE(ms, 45.0);  // nine 5 ms waits
    EXPECT_LT(ms, 46.0);
    bench.h.Step();
    EXPECT_TRUE(Calls().empty());
    bench.h.Stop();
    // The byte sent last is kept: a second run with the same relays sends nothing.
    bench.h.Start();
    bench.h.Step();
    bench.h.Stop();
    EXPECT_EQ(Calls(), (Lines{"CH341CloseDevice(0)", "CH341OpenDevice(0)", "CH341CloseDevice(0)"}));
}

// ===================================================================================== USB-VEXO7

TEST_F(CH341Test, VexoOutputsMapToTheBridgeLines) {
    struct Case {
        uint32_t mask;
        uint32_t data;
    };
    // The outputs are not wired in order: OUT0 is bit 10, OUT1 bit 13, OUT5 bit 8 and OUT8 bit 17.
    // All nine together give 3EF00, which covers bits 8 to 17 except bit 12. The mask 041 checks
    // that single outputs combine, 400 for OUT0 and 10000 for OUT6.
    const Case cases[] = {{0x001, 0x400}, {0x100, 0x20000}, {0x1FF, 0x3EF00}, {0x041, 0x10400}, {0, 0},
                          {0x002, 0x2000}, {0x020, 0x100}};
    for (const Case& c : cases) EXPECT_EQ(TUSBVEXO7Port::DataWord(c.mask), c.data) << std::hex << c.mask;
}

TEST_F(CH341Test, VexoWritesAtRunStartAndOnChangeAndWaitsEveryStep) {
    Bench<TUSBVEXO7> bench;
    bench.driver().BaseAddress = 2;
    bench.h.Start();
    EXPECT_EQ(Calls(), (Lines{"CH341OpenDevice(2)"}));
    EXPECT_GE(TimedStep(bench), 1.0);
    // The first step writes even though all outputs are off, since the state of the module is not
    // known at that point. Enable and direction have all 32 bits set, and only the data word
    // carries the outputs.
    EXPECT_EQ(Calls(), (Lines{"CH341SetOutput(2,FFFFFFFF,FFFFFFFF,0)"}));
    EXPECT_GE(TimedStep(bench), 1.0);
    // The step with nothing to write still takes its millisecond, so the wait does not depend on a
    // transfer.
    EXPECT_TRUE(Calls().empty());
    bench.Set("OUT0", 5.0L);
    bench.Set("OUT6", 5.0L);
    bench.h.Step();
    // Two outputs changed before the same step give one combined write: OUT0 and OUT6 are mask
    // 041, which maps to 10400.
    EXPECT_EQ(Calls(), (Lines{"CH341SetOutput(2,FFFFFFFF,FFFFFFFF,10400)"}));
    bench.h.Stop();
    EXPECT_EQ(Calls(), (Lines{"CH341CloseDevice(2)"}));
    // The next run writes at once again.
    bench.h.Start();
    bench.h.Step();
    EXPECT_EQ(Calls(), (Lines{"CH341OpenDevice(2)", "CH341SetOutput(2,FFFFFFFF,FFFFFFFF,10400)"}));
    bench.h.Stop();
    EXPECT_TRUE(messages.empty());
}

TEST_F(CH341Test, VexoSettingsKeepTheDeviceAsFourHexDigits) {
    QTemporaryDir dir;
    TIniFile ini((dir.path() + "/HW.ini").toStdString());
    TUSBVEXO7 written;
    written.BaseAddress = 3;
    written.WriteSettings(ini, "HW1");
    EXPECT_EQ(ini.ReadString("HW1", "Name", ""), "USB-VEXO7");
    EXPECT_EQ(ini.ReadString("HW1", "Device", ""), "0003");
    TUSBVEXO7 read;
    read.ReadSettings(ini, "HW1");
    EXPECT_EQ(read.BaseAddress, 3);
    // The address is kept in the driver and in its port, and reading the settings has to update
    // both.
    EXPECT_EQ(read.Port().BaseAddress, 3);
    // This section does not exist in the file. The driver, which still holds 3, has to return to
    // device 0 instead of keeping its old address.
    read.ReadSettings(ini, "HW2");
    EXPECT_EQ(read.BaseAddress, 0);
}

}  // namespace
}  // namespace nemrix::hwtest
