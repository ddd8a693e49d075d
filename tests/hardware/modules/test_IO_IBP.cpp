// The IBP device on a pseudo-terminal: the dialogue switched on after the settling time and off
// at stop, one request per answered line, "/"-separated fields, the wait after each line, the
// watchdog that restarts a silent dialogue, the channel count, and the record.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "core/model/Props.h"
#include "hardware/modules/IO_IBP.h"
#include "hardware/modules/test_SerialModuleFixture.h"
#include "platform/Locale.h"
#include "uikit/KitTimer.h"

namespace nemrix::hwtest {
namespace {

class IBPTest : public SerialModuleTest {
protected:
    IBPTest() : locale_(platform::LocaleSettings::EnglishUS()), ticks_(&clock), tickScope_(ticks_) {}
    void SetUp() override {
        SerialModuleTest::SetUp();
        clock.SetStepPerReading(1000);
    }
    // Milliseconds of virtual time the call took.
    double Timed(const std::function<void()>& call) {
        const int64_t before = clock.PerformanceCounter();
        call();
        return static_cast<double>(clock.PerformanceCounter() - before) / 1e6;
    }
    // One watchdog second, its tick delivered.
    void WatchdogSecond() {
        ticks_.AdvanceMs(TIBPAInPort::kWatchdogMs);
        QCoreApplication::processEvents();
    }

private:
    platform::ScopedLocale locale_;
    FakeTickSource ticks_;
    ScopedTickSource tickScope_;
};

TEST_F(IBPTest, RequestsLinesAndSetsTheChannels) {
    TIBP driver;
    OnPeer(driver);
    EXPECT_GE(Timed([&] { driver.SimStart(); }), 500.0);
    EXPECT_EQ(driver.Comm()->BaudRate(), TBaudRate::___9600);
    EXPECT_EQ(Received(), "HDMCMO\r");
    TIBPAInPort& port = driver.Channels();

    driver.MachEsJetzt();
    EXPECT_EQ(Received(), "hdm\r");
    driver.MachEsJetzt();  // nothing yet: no new request
    Answer(driver, "12.5/ 4");
    driver.MachEsJetzt();  // a line without its LF waits
    EXPECT_EQ(Received(), "");
    EXPECT_TRUE(port.Awaiting);
    Answer(driver, "\r\n");
    EXPECT_GE(Timed([&] { driver.MachEsJetzt(); }), 500.0);
    EXPECT_EQ(port.PinAt(0).Value, 12.5L);
    EXPECT_EQ(port.PinAt(1).Value, 4.0L);
    EXPECT_FALSE(port.Awaiting);

    const struct {
        const char* line;
        long double ch1, ch2;
    } lines[] = {{"9\r\n", 9.0L, 0.0L}, {" 1,5 / x7 / 3\n", 1.5L, 7.0L}, {"\n", 0.0L, 0.0L}};
    for (const auto& c : lines) {
        driver.MachEsJetzt();
        EXPECT_EQ(Received(), "hdm\r");
        Answer(driver, c.line);
        driver.MachEsJetzt();
        EXPECT_EQ(port.PinAt(0).Value, c.ch1) << c.line;
        EXPECT_EQ(port.PinAt(1).Value, c.ch2) << c.line;
    }

    // A line far longer than any answer is dropped up to its LF.
    driver.MachEsJetzt();
    Received();
    AnswerInPieces(driver, std::string(70000, '8'), [&] { driver.MachEsJetzt(); });
    EXPECT_TRUE(port.Line.Dropping);
    Answer(driver, "\n");
    driver.MachEsJetzt();
    EXPECT_TRUE(port.Awaiting);
    Answer(driver, "2/3\n");
    driver.MachEsJetzt();
    EXPECT_EQ(port.PinAt(0).Value, 2.0L);

    // The port's stop switches the device off (the driver's stop then closes the port).
    driver.Channels().SimStop();
    EXPECT_EQ(Received(), "HDMCMF\r");
    driver.SimStop();
}

TEST_F(IBPTest, WatchdogRestartsASilentDialogueAfterFiveSeconds) {
    TIBP driver;
    OnPeer(driver);
    driver.SimStart();
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), "HDMCMO\rhdm\r");
    for (int second = 0; second < 4; ++second) WatchdogSecond();
    EXPECT_EQ(Received(), "");
    // A complete line resets the count.
    Answer(driver, "1/2\n");
    driver.MachEsJetzt();
    EXPECT_EQ(driver.Channels().WatchdogCount, 0);
    for (int second = 0; second < 4; ++second) WatchdogSecond();
    EXPECT_EQ(Received(), "");
    WatchdogSecond();
    EXPECT_EQ(Received(), "HDMCMF\rHDMCMO\r");
    EXPECT_EQ(driver.Channels().WatchdogCount, 0);
    driver.Channels().SimStop();
    EXPECT_EQ(Received(), "HDMCMF\r");
    driver.SimStop();
    Received();
    // Stopped: the watchdog is off.
    for (int second = 0; second < 6; ++second) WatchdogSecond();
    EXPECT_EQ(Received(), "");
}

TEST_F(IBPTest, ChannelCountKeepsTheFirstPins) {
    TIBP driver;
    EXPECT_EQ(driver.Channels().Pins.size(), 2u);
    EXPECT_EQ(driver.Channels().Name, "Kan\xE4le");
    EXPECT_EQ(driver.Channels().PinAt(1).Description, "Kanal 2");
    EXPECT_EQ(driver.InputCount, 0);
    driver.CreateConfigDialog();
    driver.getKonfigData();
    auto* row = dynamic_cast<TSpinProp*>(FindRow(driver.ConfigPage(), "Kan\xE4le"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->SpinEditor().Value(), 2);
    EXPECT_EQ(row->SpinEditor().MaxValue(), 40);
    driver.ChannelsChoice = 4;
    driver.ApplyConfig();
    driver.FreeConfigDialog();
    ASSERT_EQ(driver.Channels().Pins.size(), 4u);
    EXPECT_EQ(driver.Channels().PinAt(3).Label, "CH4");

    driver.Channels().PinAt(0).Description = "Druck";
    driver.Channels().PinAt(1).RangeMax = 10.0L;
    driver.SetChannelCount(2);
    ASSERT_EQ(driver.Channels().Pins.size(), 2u);
    EXPECT_EQ(driver.Channels().PinAt(0).Description, "Druck");
    EXPECT_EQ(driver.Channels().PinAt(1).RangeMax, 10.0L);
    EXPECT_EQ(driver.PinCount(), 2);
    driver.SetChannelCount(99);
    EXPECT_EQ(driver.Channels().Pins.size(), 40u);
}

TEST_F(IBPTest, TheRecordCarriesTheComNumberAsOneByte) {
    TIBP driver;
    driver.SetChannelCount(3);
    driver.SetComPort(14);
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    const QByteArray expected = WriteRecord([&](QIODevice* s, TWriter& w) {
        driver.TIOInterface::writeToStream(s, w);
        const uint8_t com = 14;
        w.Write(&com, 1);
    });
    EXPECT_EQ(data, expected);
    TIBP read;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
    EXPECT_EQ(read.ComNumber(), 14);
    EXPECT_EQ(read.Channels().Pins.size(), 3u);
    EXPECT_EQ(read.PinCount(), 3);
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { read.writeToStream(s, w); }), data);
}

}  // namespace
}  // namespace nemrix::hwtest
