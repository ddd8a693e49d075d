// The Voltcraft IR-365 RF receiver: frames of 14 nibbles ended by a byte of $E0 or above from the
// pseudo-terminal into temperature, unit and mode; frames of other lengths dropped; a line
// without end bytes that cannot grow the buffer; identity and record.
#include <gtest/gtest.h>

#include "hardware/boards/Io_Voltcraft_IR365RF.h"
#include "hardware/boards/SerialByteFixture.h"

namespace nemrix::hwtest {
namespace {

using IR365Test = SerialByteTest;

// A frame as the thermometer sends it: one byte per nibble (high bits set as a device may), the
// last byte carrying the end mark $E0 with the fourteenth nibble.
std::string FrameBytes(const std::vector<int>& nibbles) {
    std::string bytes;
    for (std::size_t i = 0; i < nibbles.size(); ++i) {
        const bool last = i + 1 == nibbles.size();
        bytes += static_cast<char>((last ? 0xE0 : 0x30) | nibbles[i]);
    }
    return bytes;
}

const std::vector<int> kFrame = {0, 3, 0, 0, 2, 5, 1, 0, 0, 4, 0, 0, 0, 0};

TEST_F(IR365Test, FramesFromThePseudoTerminalReachThePins) {
    TIR365RF driver;
    OnPeer(driver);
    driver.SimStart();
    EXPECT_EQ(driver.Comm()->BaudRate(), TBaudRate::___2400);
    EXPECT_FALSE(driver.Comm()->Multimeter());
    TIR365RFPort& data = driver.Data();
    Answer(driver, FrameBytes(kFrame));
    driver.MachEsJetzt();
    EXPECT_EQ(data.PinAt(0).Value, 413.3L);
    EXPECT_EQ(data.PinAt(1).Value, 5.0L);
    EXPECT_EQ(data.PinAt(2).Value, 3.0L);
    EXPECT_TRUE(data.Nibbles.empty());

    std::vector<int> negative = kFrame;
    negative[9] = 5;
    negative[1] = 7;
    Answer(driver, FrameBytes(negative));
    driver.MachEsJetzt();
    EXPECT_EQ(data.PinAt(0).Value, -413.3L);
    EXPECT_EQ(data.PinAt(2).Value, 7.0L);

    // 15 nibbles before the end byte: dropped, nothing changes.
    std::vector<int> longer = kFrame;
    longer.insert(longer.begin(), 9);
    longer[10] = 0;
    Answer(driver, FrameBytes(longer));
    driver.MachEsJetzt();
    EXPECT_EQ(data.PinAt(0).Value, -413.3L);
    EXPECT_EQ(data.PinAt(1).Value, 5.0L);
    EXPECT_TRUE(data.Nibbles.empty());

    // An end mark after 13 nibbles or fewer is an ordinary nibble; the frame goes on.
    const std::vector<int> early(kFrame.begin(), kFrame.begin() + 5);  // its last byte carries $E0
    const std::vector<int> rest(kFrame.begin() + 5, kFrame.end());
    Answer(driver, FrameBytes(early) + FrameBytes(rest));
    driver.MachEsJetzt();
    EXPECT_TRUE(data.Nibbles.empty());
    EXPECT_EQ(data.PinAt(0).Value, 413.3L);
    EXPECT_EQ(data.PinAt(2).Value, 3.0L);
    driver.SimStop();
}

TEST_F(IR365Test, ALineWithoutEndBytesKeepsTheBufferBounded) {
    TIR365RFPort port;
    for (int n = 0; n < 100'000; ++n) port.Feed(0x05);
    EXPECT_LE(port.Nibbles.size(), TIR365RFPort::kMaxNibbles);
    port.Feed(0xE5);  // ends the overlong frame without a decode
    EXPECT_EQ(port.PinAt(0).Value, 0.0L);
    EXPECT_TRUE(port.Nibbles.empty());
    for (char c : FrameBytes(kFrame)) port.Feed(static_cast<uint8_t>(c));
    EXPECT_EQ(port.PinAt(0).Value, 413.3L);
}

TEST_F(IR365Test, IdentityPinsAndRecord) {
    TIR365RF driver;
    EXPECT_EQ(driver.Name, "Voltcraft IR-365 RF");
    EXPECT_EQ(driver.Praefix(), "IR365-");
    EXPECT_EQ(driver.BiboName(), "Voltcraft IR-365 RF\rThermometer");
    EXPECT_EQ(driver.Beschriftung(), "IR-365 RF");
    EXPECT_EQ(driver.InputCount, 0);
    const TIR365RFPort& data = driver.Data();
    EXPECT_EQ(data.Name, "Data");
    EXPECT_EQ(data.PinAt(0).Label, "T");
    EXPECT_EQ(data.PinAt(0).RangeMin, -50.0L);
    EXPECT_EQ(data.PinAt(0).RangeMax, 1050.0L);
    EXPECT_EQ(data.PinAt(1).Description, "\xB0" "C/\xB0" "F");
    EXPECT_EQ(data.PinAt(1).Label, "C/F");
    EXPECT_EQ(data.PinAt(2).Label, "MOD");
    EXPECT_EQ(data.PinAt(2).RangeMax, 15.0L);
    driver.SetComPort(21);
    EXPECT_EQ(RoundTrip(driver)->ComNumber(), 21);
}

}  // namespace
}  // namespace nemrix::hwtest
