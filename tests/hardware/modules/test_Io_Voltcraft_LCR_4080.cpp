// The LCR meter: its frame decoded into the 27 outputs (point and multiplier by frequency,
// function and range, the four-digit readings, overloads, modes and status characters, a reading
// with a non-digit left as it was), then the meter on a pseudo-terminal: purge and request, a frame
// in two parts, the pause after a frame while the board steps on, the request after a silence and
// across a wrapping tick.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "hardware/modules/Io_Voltcraft_LCR_4080.h"
#include "hardware/modules/test_SerialModuleFixture.h"

namespace nemrix::hwtest {
namespace {

// A frame of 39 characters from its fields; the status characters 27..36 are given whole.
std::string Frame(const std::string& functions, const std::string& main, char mainRange,
                  const std::string& sub = "0000", char subRange = '0', const std::string& d = "0000",
                  char dRange = '0', const std::string& q = "0000", char qRange = '0',
                  const std::string& status = "          ") {
    std::string frame = functions + main + mainRange + sub + subRange + '?' + d + dRange + q + qRange + status + "\r\n";
    EXPECT_EQ(frame.size(), 39u);
    return frame;
}

TEST(LCR4080Frame, DecodesReadingsModesAndStatus) {
    using Pins = std::vector<std::pair<int, long double>>;
    const struct {
        const char* what;
        std::string frame;
        Pins expected;
    } cases[] = {
        {"1 nF range", Frame("CDAPA", "01234", '1', "0123", '2', "0000", '0', "0456", '9', "SFH0 LT?A?"),
         {{kLcrMainValue, 1.234e-9L}, {kLcrMainOverload, 0.0L}, {kLcrModeL, 0.0L}, {kLcrModeC, 5.0L},
          {kLcrModeR, 0.0L}, {kLcrSubValue, 1.23L}, {kLcrSubOverload, 0.0L}, {kLcrSubModeQ, 0.0L},
          {kLcrSubModeD, 5.0L}, {kLcrSubModeR, 0.0L}, {kLcrQOverload, 5.0L}, {kLcrDOverload, 0.0L},
          {kLcrFrequencyA, 5.0L}, {kLcrParallel, 5.0L}, {kLcrAuto, 5.0L}, {kLcrSet, 5.0L}, {kLcrFuse, 5.0L},
          {kLcrHold, 5.0L}, {kLcrValueType, 48.0L}, {kLcrRel, 32.0L}, {kLcrLimits, 5.0L}, {kLcrTol, 84.0L},
          {kLcrBacklight, 0.0L}, {kLcrAdapter, 5.0L}, {kLcrLowBattery, 0.0L}}},
        {"120 Hz inductance, top range: no point", Frame("LQBSM", "12345", '6'),
         {{kLcrMainValue, 12345.0L}, {kLcrModeL, 5.0L}, {kLcrFrequencyA, 0.0L}, {kLcrParallel, 0.0L},
          {kLcrAuto, 0.0L}, {kLcrSubModeQ, 5.0L}}},
        {"1 kHz resistance, kilohms", Frame("RQAPA", "01234", '3'), {{kLcrMainValue, 1234.0L}, {kLcrModeR, 5.0L}}},
        {"120 Hz capacitance, top range", Frame("CDBPA", "01234", '6'), {{kLcrMainValue, 1.234e-3L}}},
        {"first main digit 9", Frame("CDAPA", "90000", '4'), {{kLcrMainOverload, 5.0L}, {kLcrMainValue, 9e-5L}}},
        {"unlisted range: point after the first digit", Frame("CDAPA", "01234", '7'),
         {{kLcrMainValue, 0.01234L}}},
        {"unknown function", Frame("XDAPA", "01234", '1'), {{kLcrMainValue, 0.01234L}, {kLcrModeC, 0.0L}}},
        {"secondary resistance in kilohms", Frame("CRAPA", "01234", '1', "0123", '4'),
         {{kLcrSubValue, 12.3L}, {kLcrSubModeR, 5.0L}}},
        {"secondary resistance below kilohms", Frame("CRAPA", "01234", '1', "0123", '2'), {{kLcrSubValue, 1.23L}}},
        {"D and Q readings with their points", Frame("CDAPA", "01234", '1', "0000", '9', "1234", '3', "0042", '1'),
         {{kLcrDValue, 1.234L}, {kLcrQValue, 4.2L}, {kLcrSubOverload, 5.0L}, {kLcrDOverload, 0.0L},
          {kLcrQOverload, 0.0L}}},
        {"a digit is its low four bits", Frame("LQBSM", "a1b2c", '6'), {{kLcrMainValue, 11223.0L}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TLCR4080Values values = DecodeLCR4080Frame(c.frame);
        for (const auto& [pin, expected] : c.expected) {
            ASSERT_TRUE(values[static_cast<std::size_t>(pin)].has_value()) << pin;
            EXPECT_DOUBLE_EQ(static_cast<double>(*values[static_cast<std::size_t>(pin)]), static_cast<double>(expected))
                << pin;
        }
    }

    // A main digit ":" leaves the main reading open; everything else is still decoded.
    const TLCR4080Values broken = DecodeLCR4080Frame(Frame("CDAPA", "01:34", '1', "0123", '2'));
    EXPECT_FALSE(broken[kLcrMainValue].has_value());
    for (int pin = 0; pin < kLcrPinCount; ++pin) {
        if (pin != kLcrMainValue) { EXPECT_TRUE(broken[static_cast<std::size_t>(pin)].has_value()) << pin; }
    }
    EXPECT_DOUBLE_EQ(static_cast<double>(*broken[kLcrSubValue]), 1.23);
    // A text short of a frame decodes nothing.
    const TLCR4080Values shortText = DecodeLCR4080Frame(Frame("CDAPA", "01234", '1').substr(0, 38));
    for (const auto& value : shortText) EXPECT_FALSE(value.has_value());
}

TEST(LCR4080Frame, PinsNameTheFunctions) {
    TLCR4080DataPort port;
    ASSERT_EQ(port.PinCount(), kLcrPinCount);
    EXPECT_EQ(port.PinAt(kLcrModeL).Description, "L  mode");
    EXPECT_EQ(port.PinAt(kLcrModeR).Description, port.PinAt(kLcrSubModeR).Description);
    EXPECT_EQ(port.PinAt(kLcrModeR).Label, port.PinAt(kLcrSubModeR).Label);
    EXPECT_EQ(port.PinAt(kLcrMainValue).RangeMax, 10000.0L);
    EXPECT_EQ(port.PinAt(kLcrQValue).RangeMax, 1000.0L);
    EXPECT_EQ(port.PinAt(kLcrLowBattery).Label, "BAT");
    for (int pin = 0; pin < kLcrPinCount; ++pin) EXPECT_FALSE(port.PinAt(pin).RangeEditable) << pin;
}

class LCR4080Test : public SerialModuleTest {
protected:
    void SetUp() override {
        SerialModuleTest::SetUp();
        clock.SetStepPerReading(1000);
    }
    static const std::string& Request() {
        static const std::string request = Bytes({0x4E, 0x0D, 0x0A});
        return request;
    }
    static long double MainValue(TLCR4080& driver) { return driver.Data().PinAt(kLcrMainValue).Value; }
};

TEST_F(LCR4080Test, RequestsAndDecodesAFrameInTwoPartsThenPauses) {
    TLCR4080 driver;
    OnPeer(driver);
    driver.SimStart();
    EXPECT_EQ(driver.Comm()->BaudRate(), TBaudRate::___1200);
    EXPECT_EQ(driver.Comm()->Databits(), TDataBits::_7);
    EXPECT_EQ(driver.Comm()->Parity(), TParity::Even);
    EXPECT_EQ(driver.Comm()->Stopbits(), TStopBits::_1);
    Answer(driver, "stale");
    driver.Data().SimStart();  // the port's run start purges the receive side
    EXPECT_EQ(driver.Comm()->InQueCount(), 0);

    // Bytes left over from before the request are purged with it.
    Answer(driver, "CDAPA0");
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), Request());
    EXPECT_EQ(driver.Comm()->InQueCount(), 0);
    const std::string frame = Frame("CDAPA", "01234", '1', "0123", '2');
    Answer(driver, frame.substr(0, 20));
    driver.MachEsJetzt();
    EXPECT_EQ(MainValue(driver), 0.0L);
    EXPECT_TRUE(driver.Data().Waiting);

    Answer(driver, frame.substr(20));
    const int64_t before = clock.PerformanceCounter();
    driver.MachEsJetzt();
    EXPECT_DOUBLE_EQ(static_cast<double>(MainValue(driver)), 1.234e-9);
    EXPECT_EQ(driver.Data().PinAt(kLcrModeC).Value, 5.0L);
    EXPECT_GE(clock.PerformanceCounter() - before, 100'000'000);  // the pause after the frame
    EXPECT_EQ(Received(), "");
    EXPECT_TRUE(driver.Data().Received.empty());

    driver.MachEsJetzt();  // after the pause: the next request
    EXPECT_EQ(Received(), Request());
    driver.SimStop();
}

TEST_F(LCR4080Test, SilenceBringsANewRequestAndDropsThePartialText) {
    for (const uint64_t tickBase : {uint64_t{0}, uint64_t{0xFFFFFFFFu} - 700}) {
        SCOPED_TRACE(tickBase);
        clock.SetTickBase(tickBase);  // the second pass waits across the tick's wrap
        TLCR4080 driver;
        OnPeer(driver);
        driver.SimStart();
        driver.MachEsJetzt();
        EXPECT_EQ(Received(), Request());
        Answer(driver, Frame("CDAPA", "01234", '1').substr(0, 38));
        driver.MachEsJetzt();
        clock.AdvanceMs(1990);
        driver.MachEsJetzt();
        driver.MachEsJetzt();
        EXPECT_EQ(Received(), "");  // still waiting for the last character
        clock.AdvanceMs(20);
        driver.MachEsJetzt();  // more than 2000 ms since the last byte
        driver.MachEsJetzt();
        EXPECT_EQ(Received(), Request());
        EXPECT_TRUE(driver.Data().Received.empty());

        // The next frame decodes whole: nothing of the partial text is left in front of it.
        Answer(driver, Frame("RQAPA", "01234", '3'));
        driver.MachEsJetzt();
        EXPECT_DOUBLE_EQ(static_cast<double>(MainValue(driver)), 1234.0);
        driver.SimStop();
        SerialPortTable().FreeAll();
    }
}

TEST_F(LCR4080Test, TheBoardStepsOnDuringThePause) {
    Bench<TLCR4080> bench;
    bench.driver().SetComPort(kCom);
    bench.driver().UpdatePorts();
    bench.h.Start();
    bench.h.Step();
    EXPECT_EQ(Received(), Request());
    Answer(bench.driver(), Frame("LQBSM", "12345", '6', "0123", '2'));
    const int stepsBefore = bench.probe->Steps;
    bench.h.Step();
    EXPECT_GT(bench.probe->Steps - stepsBefore, 1);  // steps inside the 100 ms wait
    bench.h.Step();
    EXPECT_EQ(bench.Read("MV"), 12345.0L);
    EXPECT_EQ(bench.Read("L"), 5.0L);
    EXPECT_DOUBLE_EQ(static_cast<double>(bench.Read("SV")), 1.23);
    EXPECT_EQ(Received(), Request());
    bench.h.Stop();
}

}  // namespace
}  // namespace nemrix::hwtest
