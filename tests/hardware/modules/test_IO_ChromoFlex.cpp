// ChromoFlex USP3 frames on a pseudo-terminal: the frame with its CRC and byte stuffing, the
// clamped address and command, the falling clock edge as the only trigger, refused long data,
// and the record.
#include <gtest/gtest.h>

#include <limits>

#include "hardware/modules/IO_ChromoFlex.h"
#include "hardware/modules/test_SerialModuleFixture.h"

namespace nemrix::hwtest {
namespace {

class ChromoFlexTest : public SerialModuleTest {
protected:
    // A frame sent on a falling CLK (the clock first high for one step).
    std::string SendFrame(TChromoFlex& driver, long double address, long double command, const std::string& data) {
        TChromoFlexOutPort& port = driver.Frames();
        port.PinAt(TChromoFlexOutPort::kAddress).SetValue(address);
        port.PinAt(TChromoFlexOutPort::kCommand).SetValue(command);
        port.PinAt(TChromoFlexOutPort::kData).TextValue = data;
        port.PinAt(TChromoFlexOutPort::kClock).SetValue(5.0L);
        driver.MachEsJetzt();
        EXPECT_EQ(Received(), "") << "a rising clock sends nothing";
        port.PinAt(TChromoFlexOutPort::kClock).SetValue(0.0L);
        driver.MachEsJetzt();
        return Received();
    }
};

TEST_F(ChromoFlexTest, FallingClockSendsOneStuffedFrame) {
    TChromoFlex driver;
    OnPeer(driver);
    driver.SimStart();
    EXPECT_EQ(driver.Comm()->BaudRate(), TBaudRate::___9600);
    const struct {
        long double address;
        long double command;
        std::string data;
        std::string sent;
    } cases[] = {
        {1.0L, 0x7E, "", Bytes({0xCA, 0x00, 0x00, 0x01, 0x00, 0x00, 0x7E, 0xD0, 0xF0})},
        {1.0L, 0x7E, "\xCA", Bytes({0xCA, 0x00, 0x00, 0x01, 0x00, 0x01, 0x7E, 0xCB, 0x00, 0xD3, 0x01})},
        {216.0L, 0x7E, "", Bytes({0xCA, 0x00, 0x00, 0xD8, 0x00, 0x00, 0x7E, 0x8C, 0xCB, 0x01})},
        {-5.0L, 300.0L, "", Bytes({0xCA, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x4C, 0x31})},
        {2e7L, 300.0L, "", Bytes({0xCA, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0x43, 0x01})},
        {1.0L, 16.0L, "AB", Bytes({0xCA, 0x00, 0x00, 0x01, 0x00, 0x02, 0x10, 0x41, 0x42, 0x98, 0x95})},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(SendFrame(driver, c.address, c.command, c.data), c.sent) << i;
    }
    // Halves round to even; no number counts as 0.
    EXPECT_EQ(Usp3Address(0.5L), 0u);
    EXPECT_EQ(Usp3Address(1.5L), 2u);
    EXPECT_EQ(Usp3Command(2.5L), 2u);
    EXPECT_EQ(Usp3Address(std::numeric_limits<long double>::quiet_NaN()), 0u);
    EXPECT_EQ(Usp3Command(-std::numeric_limits<long double>::infinity()), 0u);

    // A steady clock sends nothing; 992 data bytes go out, 993 are refused.
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), "");
    EXPECT_EQ(SendFrame(driver, 1.0L, 1.0L, std::string(992, 'a')).size(), 7u + 992u + 2u);
    EXPECT_EQ(SendFrame(driver, 1.0L, 1.0L, std::string(993, 'a')), "");
    driver.SimStop();
}

TEST_F(ChromoFlexTest, TheRecordCarriesTheComNumberAsInteger) {
    TChromoFlex driver;
    EXPECT_EQ(driver.InputCount, 4);
    driver.SetComPort(5);
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    const QByteArray expected = WriteRecord([&](QIODevice* s, TWriter& w) {
        driver.TIOInterface::writeToStream(s, w);
        w.WriteInteger(int32_t{5});
    });
    EXPECT_EQ(data, expected);
    TChromoFlex read;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
    EXPECT_EQ(read.ComNumber(), 5);
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { read.writeToStream(s, w); }), data);
}

}  // namespace
}  // namespace nemrix::hwtest
