// The TC-TEC TOP16DIO channel devices on the stand-in D2XX library: the commands of the five
// functions (built here from the module's command rules), the replies, one command outstanding per
// module, the shared module handle, the page and the record.
#include <gtest/gtest.h>

#include <cstdio>

#include "hardware/boards/BoardDrivers.h"
#include "hardware/boards/io_TCTEC_Top16.h"
#include "hardware/modules/D2xxFixture.h"

namespace nemrix::hwtest {
namespace {

using Lines = std::vector<std::string>;

// The log line of a command written to handle #n: its characters and the CR in hexadecimal.
std::string Sent(int handle, const std::string& command) {
    std::string line = "FT_Write(#" + std::to_string(handle) + ",";
    const std::string bytes = command + "\r";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, i ? " %02X" : "%02X", static_cast<unsigned char>(bytes[i]));
        line += hex;
    }
    return line + ")";
}

class Top16Test : public D2xxTest {
protected:
    void SetUp() override {
        D2xxTest::SetUp();
        RegisterBoardDrivers();
        fake.Add("FT232R USB UART", "S0");
        fake.Add("TCTEC TOP16DIO", "T1");
    }
    static std::function<void(TBTHardware&)> As(int function, int channel, int device = 1) {
        return [=](TBTHardware& hardware) {
            auto& driver = static_cast<TTop16&>(*hardware.Driver);
            driver.Function = function;
            driver.Channel = channel;
            driver.BaseAddress = static_cast<uint16_t>(device);
            driver.RebuildPins();
            hardware.SetInputCount(driver.InputCount);
            hardware.SetOutputCount(driver.OutputCount());
            hardware.NameInputPins();
            hardware.NameOutputPins();
        };
    }
    // The next turn of the devices: 11 ms later, one step.
    template <class Bench>
    void Turn(Bench& bench) {
        clock.AdvanceMs(11);
        bench.h.Step();
    }
    template <class Bench>
    void FirstTurn(Bench& bench) {
        bench.h.Start();
        Calls();
        clock.AdvanceMs(201);
        bench.h.Step();
    }
    FakeD2xx fake{"libFTD2XX.so"};
};

TEST_F(Top16Test, StartSetsTheModuleUpAndTheDigitalOutputSendsItsChanges) {
    Bench<TTop16> bench(As(TTop16::DigitalOutput, 3));
    bench.h.Start();
    EXPECT_EQ(Calls(), (Lines{"FT_ListDevices(count)", "FT_ListDevices(0,40000002)", "FT_ListDevices(1,40000002)",
                              "FT_ListDevices(1,40000004)", "FT_OpenEx(1001,4)", "FT_ResetDevice(#2)",
                              "FT_SetFlowControl(#2,0,0,0)", "FT_SetDataCharacteristics(#2,8,0,0)",
                              "FT_SetTimeouts(#2,150,150)", "FT_SetBaudRate(#2,115200)", "FT_Purge(#2,3)"}));
    // Nothing before 200 ms; the output low as last sent: nothing to send.
    clock.AdvanceMs(150);
    bench.Set("DO3", 5.0L);
    bench.h.Step();
    EXPECT_EQ(Calls(), Lines{});
    clock.AdvanceMs(51);
    bench.h.Step();
    EXPECT_EQ(Calls(), Lines{Sent(2, "#0404")});
    fake.Feed(1, "#04xx\r");
    Turn(bench);
    EXPECT_EQ(Calls(), Lines{"FT_Read(#2,6)=23 30 34 78 78 0D"});
    bench.Set("DO3", 0.0L);
    Turn(bench);
    EXPECT_EQ(Calls(), Lines{Sent(2, "#0004")});
    Turn(bench);  // no reply: the read gets nothing and the turn passes
    Turn(bench);
    Turn(bench);
    EXPECT_EQ(CallsOf("FT_Write"), Lines{});
    bench.h.Stop();
    EXPECT_EQ(Calls(), (Lines{"FT_ResetDevice(#2)", "FT_Close(#2)"}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(Top16Test, DigitalInputTakesItsBitOfTheReply) {
    Bench<TTop16> bench(As(TTop16::DigitalInput, 2));
    FirstTurn(bench);
    EXPECT_EQ(CallsOf("FT_Write"), Lines{Sent(2, "#0000")});
    const struct {
        std::string reply;
        long double value;
    } cases[] = {
        {"#02000", 5.0L}, {"#FD000", 0.0L}, {"#0A000", 5.0L},
        {"#0", 5.0L},      // too short: the pin keeps its value
        {"#zz000", 5.0L},  // no hexadecimal number: likewise
        {"#00000", 0.0L},
    };
    for (const auto& c : cases) {
        fake.Feed(1, c.reply);
        Turn(bench);  // reads
        Turn(bench);  // sends again
        EXPECT_EQ(bench.Read("DI2"), c.value) << c.reply;
        EXPECT_EQ(CallsOf("FT_Write"), Lines{Sent(2, "#0000")}) << c.reply;
    }
    bench.h.Stop();
}

TEST_F(Top16Test, AnalogInputSendsTheGainLetterAndReadsFourDigits) {
    Bench<TTop16> bench(As(TTop16::AnalogInput, 2));
    bench.Set("GS2", 1.0L);
    FirstTurn(bench);
    EXPECT_EQ(CallsOf("FT_Write"), Lines{Sent(2, "#Y2")});
    fake.Feed(1, "#01FF\r");
    Turn(bench);
    EXPECT_EQ(bench.Read("AI2"), 511.0L);
    const struct {
        long double gain;
        const char* command;
    } cases[] = {{0.0L, "#Z2"}, {0.4L, "#Z2"}, {2.5L, "#X2"}, {6.0L, "#T2"}, {9.0L, "#T2"}, {-1.0L, "#T2"}};
    for (const auto& c : cases) {
        bench.Set("GS2", c.gain);
        Turn(bench);
        EXPECT_EQ(CallsOf("FT_Write"), Lines{Sent(2, c.command)}) << double(c.gain);
        Turn(bench);  // no reply: the device leaves the list all the same
    }
    bench.h.Stop();
}

TEST_F(Top16Test, PwmIsSentUntilTheModuleConfirmsIt) {
    Bench<TTop16> bench(As(TTop16::PwmOutput, 5));
    bench.Set("PW5", 128.0L);
    FirstTurn(bench);
    EXPECT_EQ(CallsOf("FT_Write"), Lines{Sent(2, "#P580")});
    Turn(bench);  // no reply
    Turn(bench);
    EXPECT_EQ(CallsOf("FT_Write"), Lines{Sent(2, "#P580")});
    fake.Feed(1, "#P5\r");
    Turn(bench);
    Turn(bench);
    Turn(bench);
    EXPECT_EQ(CallsOf("FT_Write"), Lines{});
    bench.Set("PW5", 255.0L);
    Turn(bench);
    EXPECT_EQ(CallsOf("FT_Write"), Lines{Sent(2, "#P5FF")});
    bench.h.Stop();
    // The next run sends the value again.
    FirstTurn(bench);
    EXPECT_EQ(CallsOf("FT_Write"), Lines{Sent(2, "#P5FF")});
    bench.h.Stop();
}

TEST_F(Top16Test, CounterRepliesAddUpAndAFallingResetClearsTheTotalAtTheNextReply) {
    Bench<TTop16> bench(As(TTop16::CounterInput, 4));
    bench.Set("|RST4", 5.0L);
    FirstTurn(bench);
    EXPECT_EQ(CallsOf("FT_Write"), Lines{Sent(2, "#I4")});
    fake.Feed(1, "#0010\r");
    Turn(bench);
    EXPECT_EQ(bench.Read("C4"), 16.0L);
    Turn(bench);
    fake.Feed(1, "#0005\r");
    Turn(bench);
    EXPECT_EQ(bench.Read("C4"), 21.0L);
    bench.Set("|RST4", 0.0L);
    bench.h.Step();
    Turn(bench);
    fake.Feed(1, "#0007\r");
    Turn(bench);
    EXPECT_EQ(bench.Read("C4"), 0.0L);
    Turn(bench);
    fake.Feed(1, "#0003\r");
    Turn(bench);
    EXPECT_EQ(bench.Read("C4"), 3.0L);
    bench.h.Stop();
}

TEST_F(Top16Test, TwoChannelsOfOneModuleTakeTurnsAndShareItsHandle) {
    Bench<TTop16> first(As(TTop16::DigitalInput, 1));
    Bench<TTop16> second(As(TTop16::CounterInput, 2));
    auto run = [&] {
        first.driver().SimStart();
        second.driver().SimStart();
        EXPECT_EQ(CallsOf("FT_ResetDevice"), Lines{"FT_ResetDevice(#2)"});
        clock.AdvanceMs(201);
        Lines written;
        for (int turn = 0; turn < 4; ++turn) {
            first.driver().MachEsJetzt();
            second.driver().MachEsJetzt();
            for (const std::string& line : Calls()) {
                if (line.rfind("FT_Write", 0) == 0) written.push_back(line);
            }
            fake.Feed(1, "#0000\r");
            clock.AdvanceMs(11);
        }
        // One command outstanding: each device sends when the other's reply has been read.
        EXPECT_EQ(written, (Lines{Sent(2, "#0000"), Sent(2, "#I2"), Sent(2, "#0000")}));
        first.driver().SimStop();
        EXPECT_EQ(Calls(), Lines{});
        second.driver().SimStop();
        EXPECT_EQ(Calls(), (Lines{"FT_ResetDevice(#2)", "FT_Close(#2)"}));
    };
    Calls();
    run();
    run();  // the next run opens the module again
}

// One channel device of a module stopped and started again inside the run (as a window of the run
// does it) while another keeps the module, which answers every command at once: the module stays
// open and is not set up again, and each channel reads only its own replies, as after a fresh
// start (the input's line stays high, the counter counts 5 a reply), also when the restarted
// device's reply was on its way.
TEST_F(Top16Test, AChannelStartedAgainInsideTheRunLeavesTheModuleAndTheOtherChannelsRepliesAsTheyAre) {
    const struct {
        const char* name;
        bool inputRestarts;  // the digital input (its command awaited) or the counter
    } cases[] = {{"the channel awaiting its reply starts again", true}, {"the other channel starts again", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bench<TTop16> input(As(TTop16::DigitalInput, 1));
        Bench<TTop16> counter(As(TTop16::CounterInput, 2));
        input.h.Start();
        counter.h.Start();
        clock.AdvanceMs(201);
        Calls();
        int counted = 0;  // counter commands sent
        bool inputHigh = false;
        bool inputFell = false;
        // One turn of both devices; the module answers what they sent.
        const auto turn = [&] {
            input.h.Step();
            counter.h.Step();
            for (const std::string& line : CallsOf("FT_Write")) {
                if (line == Sent(2, "#0000")) {
                    fake.Feed(1, "#0100\r");  // line 1 high
                } else if (line == Sent(2, "#I2")) {
                    fake.Feed(1, "#0005\r");
                    ++counted;
                } else {
                    ADD_FAILURE() << line;
                }
            }
            inputHigh = inputHigh || input.Read("DI1") == 5.0L;
            inputFell = inputFell || (inputHigh && input.Read("DI1") != 5.0L);
            clock.AdvanceMs(11);
        };
        turn();  // the input sends; the counter waits for the module
        ASSERT_FALSE(inputHigh);
        RestartInsideTheRun(*(c.inputRestarts ? input.hardware : counter.hardware));
        EXPECT_EQ(CallsOf("FT_ResetDevice"), Lines{});
        for (int k = 0; k < 40; ++k) turn();
        clock.AdvanceMs(201);
        for (int k = 0; k < 40; ++k) turn();
        EXPECT_TRUE(inputHigh);
        EXPECT_FALSE(inputFell);
        const long double total = counter.Read("C2");
        EXPECT_GE(counted, 10);
        EXPECT_TRUE(total == 5.0L * counted || total == 5.0L * (counted - 1)) << total << " of " << counted;
        input.h.Stop();
        counter.h.Stop();
        EXPECT_EQ(CallsOf("FT_Close"), Lines{"FT_Close(#2)"});
    }
}

TEST_F(Top16Test, PageFunctionChannelAndRecord) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<TTop16> bench;
    Lines functions;
    presenter.script = [&](TPropDialog& dialog) {
        auto* function = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Funktion"));
        auto* channel = dynamic_cast<TSpinProp*>(FindRow(dialog.Page(), "Kanal"));
        auto* device = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Ger\xE4t"));
        EXPECT_TRUE(function != nullptr && channel != nullptr && device != nullptr);
        if (function == nullptr || channel == nullptr || device == nullptr) return 2;
        functions = function->ComboEditor().Items();
        EXPECT_EQ(function->ComboEditor().ComboWidth(), 220);
        EXPECT_EQ(device->ComboEditor().Items(), (Lines{"Kein", "TCTEC TOP16DIO #2"}));
        function->ComboEditor().UserSelect(TTop16::AnalogInput);
        channel->SpinEditor().SetValue(7);
        device->ComboEditor().UserSelect(1);
        return 1;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    EXPECT_EQ(functions, Top16FunctionNames());
    TTop16& driver = bench.driver();
    EXPECT_EQ(driver.Function, TTop16::AnalogInput);
    EXPECT_EQ(driver.Channel, 7);
    EXPECT_EQ(driver.DeviceNumber(), 1);
    EXPECT_EQ(driver.ChannelPort().Name, "Analog IN");
    EXPECT_EQ(driver.ChannelPort().PinAt(1).Description, "Gain Select7");
    EXPECT_EQ(bench.hardware->Inputs.size(), 1u);
    EXPECT_EQ(bench.hardware->Inputs[0]->PinLabel, "GS7");
    EXPECT_EQ(bench.hardware->Outputs[0]->PinLabel, "AI7");

    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    TTop16 copy;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { copy.readFromStream(s, r); });
    EXPECT_EQ(copy.Function, TTop16::AnalogInput);
    EXPECT_EQ(copy.Channel, 7);
    EXPECT_EQ(copy.ChannelPort().PinAt(0).Label, "AI7");
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { copy.writeToStream(s, w); }), data);
    // The two Integers follow the driver record.
    const QByteArray base = WriteRecord([&](QIODevice* s, TWriter& w) { driver.TIOInterface::writeToStream(s, w); });
    EXPECT_TRUE(data.startsWith(base));
    QByteArray rest = data.mid(base.size());
    ReadRecord(rest, [&](QIODevice*, TReader& r) {
        EXPECT_EQ(r.ReadInteger(), 7);
        EXPECT_EQ(r.ReadInteger(), TTop16::AnalogInput);
    });

    const struct {
        int function;
        const char* caption;
        Lines labels;
    } cases[] = {{TTop16::DigitalInput, "Digital IN", {"DI3"}},
                 {TTop16::DigitalOutput, "Digital OUT", {"DO3"}},
                 {TTop16::PwmOutput, "PWM OUT", {"PW3"}},
                 {TTop16::CounterInput, "COUNTER IN", {"C3", "|RST3"}}};
    for (const auto& c : cases) {
        copy.Function = c.function;
        copy.Channel = 3;
        copy.RebuildPins();
        EXPECT_EQ(copy.ChannelPort().Name, c.caption);
        Lines labels;
        for (int i = 0; i < copy.ChannelPort().PinCount(); ++i) labels.push_back(copy.ChannelPort().PinAt(i).Label);
        EXPECT_EQ(labels, c.labels);
    }
    EXPECT_EQ(copy.Praefix(), "TOP-");
    EXPECT_EQ(copy.BiboName(), "Top16");
    EXPECT_FALSE(copy.IsLegacy);
}

}  // namespace
}  // namespace nemrix::hwtest
