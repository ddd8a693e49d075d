// The ELV UIO88 on the stand-in D2XX library: its frames and reply text, the search for modules by
// description, the choice on the property page, the order of the calls at run start, the
// alternating ports with their waits, and a missing library.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/stream/IniFile.h"
#include "hardware/modules/D2xxFixture.h"
#include "hardware/modules/IO_ELV_UIO88.h"

namespace nemrix::hwtest {
namespace {

using Lines = std::vector<std::string>;
using Bytes8 = std::vector<uint8_t>;

// Takes ints so that control bytes can be written as plain hex; each is cut to one char, and a
// zero byte would stay in the string instead of ending it.
std::string Text(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

// A value that equals a framing byte (02, 03 or 05) goes out as 05 followed by the value plus
// 0x10, so 0x03 becomes 05 13. 0x15 passes unchanged: a byte counts as escaped only behind a 05.
TEST(Uio88Frames, OutputBytesAreEscapedAndRepliesParsed) {
    const struct {
        uint8_t value;
        Bytes8 frame;
    } outputs[] = {
        {0x05, {0x02, 0x6F, 0x05, 0x15, 0x03}}, {0x41, {0x02, 0x6F, 0x41, 0x03}},
        {0x02, {0x02, 0x6F, 0x05, 0x12, 0x03}}, {0x03, {0x02, 0x6F, 0x05, 0x13, 0x03}},
        {0x00, {0x02, 0x6F, 0x00, 0x03}},       {0x15, {0x02, 0x6F, 0x15, 0x03}},
    };
    for (const auto& c : outputs) EXPECT_EQ(Uio88OutputFrame(c.value), c.frame) << int(c.value);
    EXPECT_EQ(Uio88InputRequest(), (Bytes8{0x02, 0x49, 0x03}));

    const struct {
        std::string reply;
        bool parsed;
        uint8_t value;
    } replies[] = {
        {Text({0x02, 0x49, 0x05, 0x13, 0x03}), true, 0x03},
        {Text({0x02, 0x49, 0x41, 0x03}), true, 0x41},
        {Text({0x02, 0x49, 0x05, 0x12, 0x03}), true, 0x02},
        {Text({0x02, 0x49, 0x05, 0x15, 0x03}), true, 0x05},
        {Text({0x02, 0x49, 0x05, 0x44, 0x03}), true, 0x00},  // an escape before an unknown byte
        {Text({0x41, 0x49, 0x41, 0x03}), false, 0},          // not starting with STX
        {Text({0x02, 0x6F, 0x41, 0x03}), false, 0},          // not an input reply
        {Text({0x02, 0x49, 0x03}), false, 0},                // no value byte
        {Text({0x02, 0x49, 0x41}), false, 0},                // no ETX
    };
    for (const auto& c : replies) {
        // No row expects 0xEE, so a parse that reports success without storing a value fails the
        // comparison below. After a refused reply the value is left unchecked.
        uint8_t value = 0xEE;
        EXPECT_EQ(ParseUio88Reply(c.reply, value), c.parsed);
        if (c.parsed) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(Uio88Frames, ReplyTextIsBoundedAndEndsAtEveryEtx) {
    TUio88Reply reply;
    uint8_t value = 0;
    // Without an ETX the text would grow with each byte; the size must stop at kLimit however much
    // noise arrives.
    for (int i = 0; i < 1000; ++i) EXPECT_FALSE(reply.Take(0x49, value));
    EXPECT_EQ(reply.Text.size(), TUio88Reply::kLimit);
    EXPECT_FALSE(reply.Take(0x03, value));  // the ETX ends the garbage
    EXPECT_TRUE(reply.Text.empty());
    // The same object now takes a proper reply, which shows that nothing of the noise is left in
    // front of the STX. Only the fifth byte, the ETX, completes it, and 05 13 yields 0x03.
    for (int b : {0x02, 0x49, 0x05, 0x13}) EXPECT_FALSE(reply.Take(static_cast<uint8_t>(b), value));
    EXPECT_TRUE(reply.Take(0x03, value));
    EXPECT_EQ(value, 0x03);
    EXPECT_TRUE(reply.Text.empty());
}

class Uio88Test : public D2xxTest {
protected:
    // The calls without the device listing and the queue purges of the search.
    Lines DeviceCalls() {
        Lines kept;
        // Calls() hands over the log and empties it, so each check sees only what happened since
        // the one before. Only lines beginning with FT_ListDevices are dropped; an FT_Purge stays
        // visible to the port test.
        for (const std::string& line : Calls()) {
            if (line.rfind("FT_ListDevices", 0) != 0) kept.push_back(line);
        }
        return kept;
    }

    FakeD2xx fake{"libUIO88.so"};
};

TEST_F(Uio88Test, ThePageListsTheModulesAndTheChoiceIsOpenedBySerialAtRunStart) {
    // The foreign device sits between the two modules on purpose: B2 is the second module on the
    // page but the third device of the library, hence "#2" in the list and handle #3 in the calls.
    fake.Add(TUIO88::kDescription, "A1");
    fake.Add("FT232R USB UART", "X9");
    fake.Add(TUIO88::kDescription, "B2");
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<TUIO88> bench;
    presenter.script = [&](TPropDialog& dialog) {
        auto* row = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Ger\xE4t"));
        EXPECT_NE(row, nullptr);
        // EXPECT_NE does not leave the lambda, and ASSERT_NE cannot be used in one that returns a
        // value, so the null row needs its own return.
        if (row == nullptr) return 2;
        EXPECT_EQ(row->ComboEditor().Items(), (Lines{"Kein", "ELV - UIO88 #1", "ELV - UIO88 #2"}));
        EXPECT_EQ(row->ComboEditor().ComboWidth(), 130);
        // Item 0 is "Kein", so the item index is also the device number: 2 picks Serials[1], which
        // is B2.
        row->ComboEditor().UserSelect(2);
        return 1;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    TUIO88& driver = bench.driver();
    EXPECT_EQ(driver.DeviceNumber(), 2);
    EXPECT_EQ(driver.PreferredSerial, "B2");
    EXPECT_EQ(driver.Serials, (Lines{"A1", "B2"}));

    // Empties the log of what the page caused, so that the list below holds the run start alone.
    // The comparison fixes the order too: open first, then the settings on the opened handle.
    Calls();
    bench.h.Start();
    EXPECT_EQ(DeviceCalls(), (Lines{"FT_OpenEx(B2,1)", "FT_SetBaudRate(#3,9600)", "FT_SetDataCharacteristics(#3,8,0,2)",
                                    "FT_SetFlowControl(#3,0,17,19)", "FT_SetChars(#3,0,0,0,0)",
                                    "FT_SetTimeouts(#3,1,0)"}));
    bench.h.Stop();
    EXPECT_EQ(DeviceCalls(), (Lines{"FT_Close(#3)"}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(Uio88Test, AMissingPreferredModuleFallsBackToTheChosenNumber) {
    fake.Add(TUIO88::kDescription, "A1");
    fake.Add(TUIO88::kDescription, "B2");
    Bench<TUIO88> bench;
    // BaseAddress holds the device number, counted from 1, so it names A1 while the serial number
    // names a module that is not there.
    bench.driver().BaseAddress = 1;
    bench.driver().PreferredSerial = "GONE";
    bench.h.Start();
    const Lines calls = DeviceCalls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "FT_OpenEx(GONE,1)");
    EXPECT_EQ(calls[1], "FT_OpenEx(A1,1)");
    EXPECT_EQ(calls[2], "FT_SetBaudRate(#1,9600)");
    // The serial number of the module really opened replaces the one that was not found.
    EXPECT_EQ(bench.driver().PreferredSerial, "A1");
    bench.h.Stop();
}

TEST_F(Uio88Test, PortsAlternateEachWaitingTenMillisecondsAndTheLastByteSurvivesRuns) {
    fake.Add(TUIO88::kDescription, "A1");
    Bench<TUIO88> bench;
    bench.driver().BaseAddress = 1;
    bench.driver().PreferredSerial = "A1";
    bench.h.Start();
    Calls();

    // Outputs all low at the first run: the last byte sent is 0 already, nothing goes out.
    EXPECT_GE(TimedStep(bench), 10.0);
    EXPECT_EQ(DeviceCalls(), Lines{});
    // Inputs: purge, request, wait.
    EXPECT_GE(TimedStep(bench), 10.0);
    // The purge must come before the request: after it, it could discard part of the answer, and
    // without it old bytes could be taken for the reply.
    EXPECT_EQ(DeviceCalls(), (Lines{"FT_Purge(#1,1)", "FT_Write(#1,02 49 03)"}));

    // DO0 and DO2 are bits 0 and 2, so the byte is 1 + 4 = 0x05, which also needs the escape. The
    // reply fed below carries 0x03, which raises DI0 and DI1 and leaves DI2 low.
    bench.Set("DO0", 5.0L);
    bench.Set("DO2", 5.0L);
    fake.Feed(0, std::vector<int>{0x02, 0x49, 0x05, 0x13, 0x03});
    bench.h.Step();  // outputs
    EXPECT_EQ(DeviceCalls(), (Lines{"FT_Write(#1,02 6F 05 15 03)"}));
    // One byte per visit of the input port, without a wait; the ETX sets the inputs.
    for (int visit = 0; visit < 5; ++visit) {
        // Read before the step, so even in the fifth round the input is still low; that round's
        // step then takes the ETX.
        EXPECT_EQ(bench.Read("DI0"), 0.0L);
        EXPECT_LT(TimedStep(bench), 1.0);  // inputs
        bench.h.Step();                    // outputs, unchanged: no write
    }
    // While a reply is being collected no second request may go out.
    EXPECT_EQ(CallsOf("FT_Write"), Lines{});
    EXPECT_EQ(bench.Read("DI0"), 5.0L);
    EXPECT_EQ(bench.Read("DI1"), 5.0L);
    EXPECT_EQ(bench.Read("DI2"), 0.0L);
    // The next visit asks again.
    EXPECT_GE(TimedStep(bench), 10.0);
    EXPECT_EQ(CallsOf("FT_Write"), (Lines{"FT_Write(#1,02 49 03)"}));
    bench.h.Stop();

    // A new run sends the outputs only when they differ from the last byte of the run before.
    bench.h.Start();
    Calls();
    // The outputs still give 0x05, the last byte of the run before, so this step writes nothing.
    bench.h.Step();
    EXPECT_EQ(CallsOf("FT_Write"), Lines{});
    // The request left unanswered at the stop does not carry over: the input port asks anew.
    // Clearing DO2 then leaves 0x01, which goes out without an escape.
    bench.h.Step();
    bench.Set("DO2", 0.0L);
    bench.h.Step();
    EXPECT_EQ(CallsOf("FT_Write"), (Lines{"FT_Write(#1,02 49 03)", "FT_Write(#1,02 6F 01 03)"}));
    bench.h.Stop();
}

TEST_F(Uio88Test, NoModuleChosenOpensNothingAndLeavesTheModulesToTheKernel) {
    fake.Add(TUIO88::kDescription, "A1");
    fake.Add("FT232R USB UART", "");
    Bench<TUIO88> bench;
    // "Kein", also with a serial number kept from an earlier choice.
    for (const char* preferred : {"", "A1"}) {
        SCOPED_TRACE(preferred);
        bench.driver().BaseAddress = 0;
        bench.driver().PreferredSerial = preferred;
        Calls();
        bench.h.Start();
        bench.h.Step(4);
        bench.h.Stop();
        // Compares the unfiltered log, so even a device listing would fail here.
        EXPECT_EQ(Calls(), Lines{});
        EXPECT_EQ(bench.driver().Handle, nullptr);
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(Uio88Test, AChosenModuleWithoutASerialNumberIsNotOpened) {
    fake.Add(TUIO88::kDescription, "");
    Bench<TUIO88> bench;
    bench.driver().BaseAddress = 1;
    bench.driver().PreferredSerial.clear();
    Calls();
    bench.h.Start();
    bench.h.Stop();
    // Looks only for an open; other calls, such as the search itself, are allowed.
    for (const std::string& line : DeviceCalls()) EXPECT_EQ(line.rfind("FT_OpenEx", 0), std::string::npos) << line;
    EXPECT_EQ(bench.driver().Handle, nullptr);
}

TEST_F(Uio88Test, WithoutTheLibraryNoModuleIsFoundAndTheRunStartSaysSo) {
    WithoutLibraries();
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<TUIO88> bench;
    presenter.script = [&](TPropDialog& dialog) {
        auto* row = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Ger\xE4t"));
        EXPECT_NE(row, nullptr);
        if (row != nullptr) {
            EXPECT_EQ(row->ComboEditor().Items(), Lines{"Kein"});
        }
        return 1;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    // Set by hand because the page offers only "Kein"; with device number 0 the run start would
    // have no reason to miss the library.
    bench.driver().BaseAddress = 1;
    bench.driver().PreferredSerial = "A1";
    bench.h.Start();
    const int64_t before = clock.PerformanceCounter();
    bench.h.Step(4);
    EXPECT_EQ(bench.probe->Steps, 4);
    bench.h.Stop();
    EXPECT_LT(clock.PerformanceCounter() - before, 1'000'000);  // no waits
    EXPECT_EQ(Calls(), Lines{});
    // Exactly one message for the whole test: opening the page without the library reports
    // nothing.
    EXPECT_EQ(messages, Lines{"ELV-UIO88"});
    EXPECT_EQ(bench.driver().Handle, nullptr);
}

TEST_F(Uio88Test, RecordSettingsAndNames) {
    TUIO88 driver;
    driver.BaseAddress = 2;
    // The literal is split because a hex escape takes every hex digit that follows, and the 7s
    // would become part of it.
    driver.PreferredSerial = "ELV\xE4" "77";
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    const QByteArray base = WriteRecord([&](QIODevice* s, TWriter& w) {
        // The qualified call writes only the base part, so the comparison proves that the driver
        // appends its serial number and nothing else.
        driver.TIOInterface::writeToStream(s, w);
        w.WriteString(driver.PreferredSerial);
    });
    EXPECT_EQ(data, base);
    TUIO88 read;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
    EXPECT_EQ(read.PreferredSerial, driver.PreferredSerial);
    EXPECT_EQ(read.DeviceNumber(), 2);

    QTemporaryDir dir;
    {
        TIniFile ini(dir.filePath("Hardware.ini").toStdString());
        driver.WriteSettings(ini, "UIO");
        EXPECT_EQ(ini.ReadString("UIO", "Name", ""), "ELV-UIO88");
        EXPECT_EQ(ini.ReadString("UIO", "Device", ""), "0002");
        TUIO88 fromSettings;
        fromSettings.ReadSettings(ini, "UIO");
        EXPECT_EQ(fromSettings.DeviceNumber(), 2);
        EXPECT_EQ(fromSettings.PreferredSerial, driver.PreferredSerial);
        // An absent section resets both fields instead of keeping the values read just before.
        fromSettings.ReadSettings(ini, "absent");
        EXPECT_EQ(fromSettings.DeviceNumber(), 0);
        EXPECT_EQ(fromSettings.PreferredSerial, "");
    }

    const struct {
        int language;
        const char* outputs;
        const char* output3;
        const char* input5;
    } names[] = {{0, "Digitalausg\xE4nge", "Ausgang 3", "Eingang 5"},
                 {1, "Digital outputs", "Output 3", "Input 5"},
                 {2, "Sorties digitales", "Sortie 3", "Entr\xE9" "e 5"}};
    for (const auto& c : names) {
        // The language is switched before the driver is built, and each round builds a new one.
        SetLanguageIndex(c.language);
        TUIO88 named;
        EXPECT_EQ(named.Outputs().Name, c.outputs);
        EXPECT_EQ(named.Outputs().PinAt(3).Description, c.output3);
        EXPECT_EQ(named.Inputs().PinAt(5).Description, c.input5);
        EXPECT_EQ(named.Inputs().PinAt(5).Label, "DI5");
        EXPECT_EQ(named.InputCount, 8);
        EXPECT_EQ(named.Praefix(), "UIO88-");
    }
    // The language index outlives the test, and others look up German texts such as "Kein".
    SetLanguageIndex(0);
}

}  // namespace
}  // namespace nemrix::hwtest
