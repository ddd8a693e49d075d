// The Schmidt ETDL drivers against a stand-in "ETDL" library built with the tests: it logs every
// call with its arguments and answers from environment variables the test sets.
#include <gtest/gtest.h>

#include <algorithm>

#include <QTemporaryDir>

#include <cstdlib>

#include "core/text/TextUtils.h"
#include "hardware/boards/DLL_ETDL.h"
#include "hardware/boards/io_Schmidt_ETDL.h"
#include "hardware/boards/VendorBoardFixture.h"

namespace nemrix::hwtest {
namespace {

class EtdlTest : public VendorBoardTest {
protected:
    EtdlTest()
        : VendorBoardTest(ETDLLibrary, NEMRIX_ETDL_FAKE_DIR,
                          {"FAKE_ETDL_STATUS", "FAKE_ETDL_CONNECT", "FAKE_ETDL_DI", "FAKE_ETDL_DI_STATUS",
                           "FAKE_ETDL_AI", "FAKE_ETDL_AI_STATUS"}) {}
    void SetUp() override {
        VendorBoardTest::SetUp();
        // The flag outlives a single driver and a single test. If it were left true, a digital
        // port would make no call at all and a test would fail for a reason outside itself.
        EtdlExchangeInProgress() = false;
    }
    void TearDown() override {
        EtdlExchangeInProgress() = false;
        VendorBoardTest::TearDown();
    }

    // Plays the driver's dialog: the IP text and the module typed in, accepted.
    int Dialog(TBTHardware& hardware, const char* ip, int module, std::string* shownIp = nullptr) {
        // The presenter stands in for the user: EditProperties() below shows the dialog to it, and
        // the script's return value comes back as the result, 1 for accepted and 2 for cancelled.
        TScriptedPresenter presenter;
        TScopedPresenter scope(presenter);
        presenter.script = [&](TPropDialog& dialog) {
            auto* ipRow = dynamic_cast<TEditProp*>(FindRow(dialog.Page(), "IP"));
            auto* moduleRow = dynamic_cast<TSpinProp*>(FindRow(dialog.Page(), "Module"));
            // An EXPECT does not leave the lambda, and an ASSERT cannot be used in one that
            // returns a value. The plain check that follows is what keeps a missing row from being
            // dereferenced.
            EXPECT_TRUE(ipRow && moduleRow);
            if (!ipRow || !moduleRow) return 2;
            // This has to be read before SetText overwrites it, because it shows which address the
            // driver itself put into the row.
            if (shownIp != nullptr) *shownIp = ipRow->EditEditor().Text().toStdString();
            ipRow->EditEditor().SetText(ip);
            moduleRow->SpinEditor().SetValue(module);
            return 1;
        };
        return hardware.EditProperties();
    }
};

TEST_F(EtdlTest, AddressTexts) {
    struct Case {
        const char* text;
        uint32_t ip;
        const char* back;
    };
    const Case cases[] = {
        {"192.168.0.10", 0xC0A8000A, "192.168.0.10"},
        {"1.2.3", 0, "0.0.0.0"},
        {"", 0, "0.0.0.0"},
        {"255.255.255.255", 0xFFFFFFFF, "255.255.255.255"},
        {"10.0.0.1.5", 0, nullptr},  // the rest after the third dot is the fourth octet: no number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A null back text marks a case in which the conversion must throw, so there is no number
        // to turn back into text.
        if (c.back == nullptr) {
            EXPECT_THROW(EtdlTextToIp(c.text), EConvertError);
            continue;
        }
        EXPECT_EQ(EtdlTextToIp(c.text), c.ip);
        EXPECT_EQ(EtdlIpToText(c.ip), c.back);
    }
    // Each text has its bad octet in a different place: 300 in the fourth, a letter in the third,
    // 256 in the first and -1 in the second. All four octets are therefore checked for range and
    // form.
    for (const char* bad : {"192.168.0.300", "192.168.x.1", "256.1.1.1", "1.-1.1.1"}) {
        EXPECT_THROW(EtdlTextToIp(bad), EConvertError) << bad;
    }
}

TEST_F(EtdlTest, IdentityAndDialog) {
    struct Case {
        const char* cls;
        const char* name;
        const char* bibo;
        const char* caption;
        const char* port;
        std::size_t pins;
        const char* lastLabel;
        const char* lastDescription;
    };
    const Case cases[] = {
        {"TETDL_ReadDI", "ETDL - Read Digital Inputs", "ETDL\rRead DI", "ETDL Read DI", "Read Data", 8, "DI7",
         "DATA IN7"},
        {"TETDL_WriteDO", "ETDL - Write Digital Outputs", "ETDL\rWrite DO", "ETDL Write DO", "Write Data", 8, "DO7",
         "DATA OUT7"},
        {"TETDL_ReadAI", "ETDL - Read Analog Inputs", "ETDL\rRead AIN", "ETDL Read AIN", "Read Analog", 1, "AI0",
         "Analog IN0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        std::unique_ptr<TBauteil> object = CreateComponentByName(c.cls);
        // The casts are to references, so a component of the wrong kind throws and fails the test
        // here instead of giving a null pointer. The driver belongs to the component, which has to
        // stay alive in object for the checks below.
        auto& driver = dynamic_cast<TETDLInterface&>(*dynamic_cast<TBTHardware&>(*object).Driver);
        EXPECT_EQ(driver.Name, c.name);
        EXPECT_EQ(driver.BiboName(), c.bibo);
        EXPECT_EQ(driver.Beschriftung(), c.caption);
        EXPECT_EQ(driver.Praefix(), "ETDL");
        EXPECT_EQ(driver.HelpContext, 35500);
        EXPECT_EQ(driver.Port().Name, c.port);
        // This must be an ASSERT, since back() on an empty list is undefined behaviour.
        ASSERT_EQ(driver.Port().Pins.size(), c.pins);
        EXPECT_EQ(driver.Port().Pins.back()->Label, c.lastLabel);
        EXPECT_EQ(driver.Port().Pins.back()->Description, c.lastDescription);
    }

    Bench<TETDL_ReadAI> bench;
    TETDL_ReadAI& ai = bench.driver();
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Lines captions;
    presenter.script = [&](TPropDialog& dialog) {
        // The captions are collected in page order, so the comparison after the dialog checks the
        // sequence of the rows as well as their presence.
        for (TProp* row : dialog.Page().Rows()) captions.push_back(row->Caption());
        auto* type = dynamic_cast<TSpinProp*>(FindRow(dialog.Page(), "Type"));
        auto* channel = dynamic_cast<TSpinProp*>(FindRow(dialog.Page(), "Channel"));
        // The caption ends with a blank, which belongs to the text the row is looked up by.
        auto* delay = dynamic_cast<TSpinProp*>(FindRow(dialog.Page(), "Request Delay [ms] "));
        auto* ip = dynamic_cast<TEditProp*>(FindRow(dialog.Page(), "IP"));
        EXPECT_TRUE(type && channel && delay && ip);
        if (!type || !channel || !delay || !ip) return 2;
        // The same 5300 ms is the longest pause a start makes, even when a larger delay is stored
        // in the port.
        EXPECT_EQ(delay->SpinEditor().MaxValue(), 5300);
        ip->EditEditor().SetText("192.168.0.10");
        type->SpinEditor().SetValue(3);
        channel->SpinEditor().SetValue(6);
        delay->SpinEditor().SetValue(500);
        return 1;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    EXPECT_EQ(captions, (Lines{"ETDL", "IP", "Module", "Type", "Channel", "Optionen", "Request Delay [ms] ",
                               "Zur Laufzeit einstellbar"}));
    // Port() gives the common port type. Type and Channel exist on the analog port, hence the
    // cast.
    auto& port = static_cast<TETDL_AINPort&>(ai.Port());
    EXPECT_EQ(port.Ip, 0xC0A8000Au);
    EXPECT_EQ(port.Type, 3);
    EXPECT_EQ(port.Channel, 6);
    EXPECT_EQ(port.RequestDelay, 500);

    // Fewer than three dots: the address 0, shown as four zero octets the next time.
    std::string shown;
    // Dialog() sets up its own presenter inside the scope of the one above, so the script with the
    // five analog values does not run again here.
    EXPECT_EQ(Dialog(*bench.hardware, "1.2.3", 4), 1);
    EXPECT_EQ(port.Ip, 0u);
    EXPECT_EQ(Dialog(*bench.hardware, "192.168.0.10", 4, &shown), 1);
    EXPECT_EQ(shown, "0.0.0.0");
    // An octet above 255: the conversion error, and nothing of the dialog is taken over.
    EXPECT_THROW(Dialog(*bench.hardware, "192.168.0.300", 9), EConvertError);
    // The failed dialog had 9 typed in for the module too. Both fields keep the values of the
    // dialog before, so a bad address does not leave the port half changed.
    EXPECT_EQ(port.Ip, 0xC0A8000Au);
    EXPECT_EQ(port.Module, 4);
    // The row shows the last accepted address again and not the rejected 192.168.0.300.
    EXPECT_EQ(Dialog(*bench.hardware, "10.0.0.1", 4, &shown), 1);
    EXPECT_EQ(shown, "192.168.0.10");
    EXPECT_TRUE(messages.empty());
    // Editing the properties alone does not reach the device: no call was logged during all these
    // dialogs.
    EXPECT_TRUE(Calls().empty());
}

TEST_F(EtdlTest, DigitalInputsExchangeOncePerRequestDelay) {
    // The value is wider than the eight pins on purpose. From 0x1A5 the byte 0xA5 is used, binary
    // 1010 0101, so DI0 and DI7 are high and DI1 is low.
    setenv("FAKE_ETDL_DI", "0x1A5", 1);
    // One status for each of the two reads of an exchange. The first read answers 1 here and the
    // pins still take the value, so the second read decides.
    setenv("FAKE_ETDL_DI_STATUS", "1,0", 1);
    Bench<TETDL_ReadDI> bench([&](TBTHardware& hardware) { EXPECT_EQ(Dialog(hardware, "192.168.0.10", 7), 1); });
    TETDLPort& port = bench.driver().Port();
    // The delay is set after the dialog and before the start, since it governs both the pause at
    // the start and the distance between exchanges.
    port.RequestDelay = 500;
    const int64_t before = clock.PerformanceCounter();
    bench.h.Start();
    // The test clock counts nanoseconds, so one million counts are a millisecond.
    EXPECT_EQ(clock.PerformanceCounter() - before, 500 * 1000000LL);  // the start pause
    EXPECT_EQ(Calls(), (Lines{"ETDL_Status()", "ETDL_Connect(0xC0A8000A)"}));

    // Two seconds of steps every 50 ms: exchanges of two reads each at 0.5, 1.0 and 1.5 s.
    int exchanges = 0;
    // The clock moves after the step, so the last of the 40 steps runs at about 1.95 s. The
    // exchange due at 2.0 s is not reached, which is why three are expected and not four.
    for (int step = 0; step < 40; ++step) {
        bench.h.Step();
        clock.AdvanceMs(50);
        const Lines calls = Calls();
        if (calls.empty()) continue;
        ++exchanges;
        EXPECT_EQ(calls, (Lines{"ReadDigital(0xC0A8000A,0,7)", "ReadDigital(0xC0A8000A,0,7)"}));
    }
    EXPECT_EQ(exchanges, 3);
    EXPECT_EQ(bench.Read("DI0"), 5.0L);  // low byte 0xA5
    EXPECT_EQ(bench.Read("DI1"), 0.0L);
    EXPECT_EQ(bench.Read("DI7"), 5.0L);

    // A second read that fails leaves the pins.
    setenv("FAKE_ETDL_DI_STATUS", "0,1", 1);
    // With this value DI0 would drop to 0 if the failed exchange were taken over, so the 5 V seen
    // below proves that it was not.
    setenv("FAKE_ETDL_DI", "0", 1);
    clock.AdvanceMs(500);
    bench.h.Step();
    EXPECT_EQ(Calls().size(), 2u);
    EXPECT_EQ(bench.driver().Port().Pins[0]->Value, 5.0L);

    // A port that finds an exchange in progress makes no call.
    clock.AdvanceMs(500);
    // The 500 ms just added make an exchange due, so the flag alone accounts for the missing
    // calls.
    EtdlExchangeInProgress() = true;
    bench.h.Step();
    EXPECT_TRUE(Calls().empty());
    EtdlExchangeInProgress() = false;

    const int64_t stopping = clock.PerformanceCounter();
    bench.h.Stop();
    // Stopping takes 100 ms on the test clock.
    EXPECT_EQ(clock.PerformanceCounter() - stopping, 100 * 1000000LL);
    EXPECT_EQ(Calls(), (Lines{"ETDL_Disconnect()"}));
    EXPECT_FALSE(bench.driver().Connected);
    EXPECT_TRUE(messages.empty());
}

TEST_F(EtdlTest, OutputsAnalogReadingAndConnection) {
    // An existing connection is taken over: no connect.
    setenv("FAKE_ETDL_STATUS", "1", 1);
    Bench<TETDL_WriteDO> out([&](TBTHardware& hardware) { EXPECT_EQ(Dialog(hardware, "10.0.0.2", 3), 1); });
    // DO0 is bit 0 and DO7 is bit 7, so the byte written is 1 + 128 = 129. It follows the address,
    // a 0 and module 3 in the logged call.
    out.Set("DO0", 5.0L);
    out.Set("DO7", 5.0L);
    out.h.Start();
    EXPECT_EQ(Calls(), (Lines{"ETDL_Status()"}));
    const int64_t before = clock.PerformanceCounter();
    out.h.Step();
    EXPECT_EQ(clock.PerformanceCounter() - before, 4 * 1000000LL);  // two pauses of 2 ms
    EXPECT_EQ(Calls(), (Lines{"WriteDigital(0x0A000002,0,3,129)", "WriteDigital(0x0A000002,0,3,129)"}));
    // Unchanged outputs are not written again, however many steps pass.
    for (int step = 0; step < 3; ++step) {
        clock.AdvanceMs(10);
        out.h.Step();
    }
    EXPECT_TRUE(Calls().empty());
    // Taking bit 7 away leaves 129 - 128 = 1. The clock has not moved since the last step, so a
    // change goes out at once.
    out.Set("DO7", 0.0L);
    out.h.Step();
    EXPECT_EQ(Calls(), (Lines{"WriteDigital(0x0A000002,0,3,1)", "WriteDigital(0x0A000002,0,3,1)"}));
    out.h.Stop();
    // The stop disconnects even though this driver found the connection open and did not make it.
    EXPECT_EQ(Calls(), (Lines{"ETDL_Disconnect()"}));

    // The analog reading: the first 4 bytes as a float; a failed read leaves the pin.
    unsetenv("FAKE_ETDL_STATUS");
    setenv("FAKE_ETDL_AI", "10", 1);
    Bench<TETDL_ReadAI> ai([&](TBTHardware& hardware) { EXPECT_EQ(Dialog(hardware, "10.0.0.3", 2), 1); });
    auto& port = static_cast<TETDL_AINPort&>(ai.driver().Port());
    port.Type = 1;
    port.Channel = 5;
    EtdlExchangeInProgress() = true;  // left over: the analog port's start clears it
    ai.h.Start();
    EXPECT_EQ(Calls(), (Lines{"ETDL_Status()", "ETDL_Connect(0x0A000003)"}));
    const int64_t reading = clock.PerformanceCounter();
    ai.h.Step();
    EXPECT_EQ(clock.PerformanceCounter() - reading, 10 * 1000000LL);
    // After the address and a 0 come type 1, module 2 and channel 5, in that order. The analog
    // port reads once, where a digital exchange makes two calls.
    EXPECT_EQ(Calls(), (Lines{"ReadAnalog(0x0A000003,0,1,2,5)"}));
    EXPECT_EQ(ai.Read("AI0"), 2.5L);
    setenv("FAKE_ETDL_AI_STATUS", "3", 1);
    // The answer is changed together with the status, so a pin that took the failed reading would
    // no longer show 2.5.
    setenv("FAKE_ETDL_AI", "2", 1);
    ai.h.Step();
    // The failed read was attempted once in this step and not repeated.
    EXPECT_EQ(Calls().size(), 1u);
    EXPECT_EQ(ai.Read("AI0"), 2.5L);
    ai.h.Stop();
    Calls();

    // A stored request delay beyond the dialog's range pauses the start no longer than 5.3 s.
    ai.driver().Port().RequestDelay = 2000000000;
    const int64_t starting = clock.PerformanceCounter();
    ai.h.Start();
    EXPECT_EQ(clock.PerformanceCounter() - starting, 5300 * 1000000LL);
    ai.h.Stop();
    Calls();
    // Without this the starts below would again carry the long delay.
    ai.driver().Port().RequestDelay = 0;

    // A refused connection: the port does nothing for the run, and nothing is disconnected.
    setenv("FAKE_ETDL_CONNECT", "5", 1);
    ai.h.Start();
    ai.h.Step(3);
    ai.h.Stop();
    // Three steps add nothing to the log, and the stop adds no ETDL_Disconnect() because this run
    // never got a connection.
    EXPECT_EQ(Calls(), (Lines{"ETDL_Status()", "ETDL_Connect(0x0A000003)"}));
    EXPECT_TRUE(messages.empty());
}

// Two devices on the library's one connection, one stopped and started again inside the run (as a
// window of the run does it): the connection stays for the other, the restarted one finds it open,
// both go on exchanging with their modules, and the run's stop disconnects as ever.
TEST_F(EtdlTest, ADeviceStartedAgainInsideTheRunLeavesTheConnectionToTheOther) {
    Bench<TETDL_ReadDI> in([&](TBTHardware& hardware) { EXPECT_EQ(Dialog(hardware, "10.0.0.2", 1), 1); });
    Bench<TETDL_WriteDO> out([&](TBTHardware& hardware) { EXPECT_EQ(Dialog(hardware, "10.0.0.2", 2), 1); });
    in.h.Start();
    // This must come after the first start. Set earlier, the first device would also find the
    // connection open and no ETDL_Connect would be logged.
    setenv("FAKE_ETDL_STATUS", "1", 1);  // connected from now on
    out.h.Start();
    EXPECT_EQ(Calls(), (Lines{"ETDL_Status()", "ETDL_Connect(0x0A000002)", "ETDL_Status()"}));
    // Both are restarted in turn, so the device that made the connection is covered as well as the
    // one that found it.
    for (TBTHardware* restarted : {out.hardware, in.hardware}) {
        RestartInsideTheRun(*restarted);
        // A single status query means that the restart neither disconnected nor connected anew.
        EXPECT_EQ(Calls(), (Lines{"ETDL_Status()"}));
        EXPECT_TRUE(in.driver().Connected);
        EXPECT_TRUE(out.driver().Connected);
    }
    out.Set("DO0", 5.0L);
    clock.AdvanceMs(10);
    in.h.Step();
    out.h.Step();
    EXPECT_EQ(Calls(), (Lines{"ReadDigital(0x0A000002,0,1)", "ReadDigital(0x0A000002,0,1)",
                              "WriteDigital(0x0A000002,0,2,1)", "WriteDigital(0x0A000002,0,2,1)"}));
    in.h.Stop();
    out.h.Stop();
    // Each device logs its own disconnect at the stop, though they shared one connection.
    EXPECT_EQ(Calls(), (Lines{"ETDL_Disconnect()", "ETDL_Disconnect()"}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(EtdlTest, RecordsRoundTripAndForgetTypeAndChannel) {
    TETDL_ReadAI stored;
    auto& port = static_cast<TETDL_AINPort&>(stored.Port());
    port.Ip = 0xC0A8000A;
    port.Module = 12;
    port.RequestDelay = 250;
    port.Type = 4;
    port.Channel = 9;
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { stored.writeToStream(s, w); });
    // The address is stored as readable text and not as the 32-bit number.
    EXPECT_TRUE(data.contains("192.168.0.10"));
    TETDL_ReadAI loaded;
    auto& loadedPort = static_cast<TETDL_AINPort&>(loaded.Port());
    // Values other than 0 are set first, so the zeros below show that reading resets both fields
    // and does not merely leave them at their defaults.
    loadedPort.Type = 7;
    loadedPort.Channel = 7;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { loaded.readFromStream(s, r); });
    EXPECT_EQ(loadedPort.Ip, 0xC0A8000Au);
    EXPECT_EQ(loadedPort.Module, 12);
    EXPECT_EQ(loadedPort.RequestDelay, 250);
    EXPECT_EQ(loadedPort.Type, 0);
    EXPECT_EQ(loadedPort.Channel, 0);
    // The records are equal although stored has type 4 and channel 9 and loaded has 0 and 0:
    // neither field is in the record.
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { loaded.writeToStream(s, w); }), data);

    TETDL_ReadAI untouched;
    static_cast<TETDL_AINPort&>(untouched.Port()).Type = 3;
    const QByteArray before = WriteRecord([&](QIODevice* s, TWriter& w) { untouched.writeToStream(s, w); });
    // The last two bytes are cut off, so reading fails near the end, after much of the record has
    // been there to read. The driver must not keep any of it.
    EXPECT_ANY_THROW(ReadRecord(data.left(data.size() - 2), [&](QIODevice* s, TReader& r) {
        untouched.readFromStream(s, r);
    }));
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { untouched.writeToStream(s, w); }), before);
    // Type is checked separately because the record comparison cannot show a change in it.
    EXPECT_EQ(static_cast<TETDL_AINPort&>(untouched.Port()).Type, 3);
}

TEST_F(EtdlTest, WithoutTheLibraryItWarnsAndStaysIdle) {
    {
        UseLibraries("missing");
        messages.clear();
        Bench<TETDL_ReadDI> bench;
        TPin& pin = *bench.driver().Port().Pins[0];
        TScriptedPresenter presenter;
        TScopedPresenter scope(presenter);
        // The script runs while the dialog is on show, so finding the message here proves that the
        // warning comes before the dialog.
        presenter.script = [&](TPropDialog&) {
            EXPECT_EQ(messages, Lines{"ETDL"});
            return 2;
        };
        EXPECT_EQ(bench.hardware->EditProperties(), 2);
        EXPECT_EQ(presenter.shown, 1);
        for (int run = 0; run < 2; ++run) {
            bench.h.Start();
            // The pin is set by hand after the start. An idle driver must not overwrite it during
            // the steps.
            pin.SetValue(5.0L);
            bench.h.Step(2);
            EXPECT_EQ(pin.Value, 5.0L);
            bench.h.Stop();
        }
        // One message comes from the dialog and one from each of the two starts.
        EXPECT_EQ(messages, (Lines{"ETDL", "ETDL", "ETDL"}));
        EXPECT_TRUE(Calls().empty());
    }
}

// A library without ReadAnalog: the analog driver names the entry and the file at every run start
// and stays idle; the digital drivers, which do not call it, run.
TEST_F(EtdlTest, WithoutAnEntryOnlyItsCallerWarnsAndStaysIdle) {
    UseLibraries("partial");
    Bench<TETDL_ReadAI> analog;
    Bench<TETDL_ReadDI> digital;
    // Cleared after both benches are built, so that the count below holds what the starts report
    // and nothing from loading.
    messages.clear();
    Calls();
    for (int run = 0; run < 2; ++run) {
        analog.h.Start();
        analog.h.Step(2);
        analog.h.Stop();
    }
    EXPECT_EQ(messages, (Lines{"ETDL: libETDL.so: ReadAnalog", "ETDL: libETDL.so: ReadAnalog"}));
    EXPECT_TRUE(Calls().empty());
    messages.clear();
    digital.h.Start();
    digital.h.Step();
    digital.h.Stop();
    EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
    const Lines calls = Calls();
    // The log also holds calls made at the start and stop, so one entry beginning with
    // "ReadDigital(" is enough to show that the driver ran.
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(),
                            [](const std::string& call) { return call.rfind("ReadDigital(", 0) == 0; }))
        << ::testing::PrintToString(calls);
}

}  // namespace
}  // namespace nemrix::hwtest
