// The ELV SLA 1 on a pseudo-terminal: its line settings, the frames it decodes (DLE literals,
// ETX inside a frame), the frames it drops, a line that never ends, the page and the record.
#include <gtest/gtest.h>

#include "hardware/boards/BoardDrivers.h"
#include "hardware/boards/io_ELV_SLA1.h"
#include "hardware/modules/test_SerialModuleFixture.h"

namespace nemrix::hwtest {
namespace {

using Lines = std::vector<std::string>;

// A frame as the module sends it: STX, channel, two spare bytes, the value (least significant byte
// first) and ETX, with a DLE before every 02, 03 and 10 between STX and ETX.
std::string Frame(int channel, int32_t value) {
    // Shifting the unsigned form keeps a negative value's bytes free of sign extension: -12345 is
    // FFFFCFC7 and goes out as C7 CF FF FF.
    const auto raw = static_cast<uint32_t>(value);
    std::string frame = Bytes({0x02});
    // The channel goes through the same loop as the value, so channels 2 and 3 get a DLE of their
    // own.
    for (int byte : {channel, 0, 0, int(raw & 0xFF), int((raw >> 8) & 0xFF), int((raw >> 16) & 0xFF),
                     int(raw >> 24)}) {
        // 10000 is 2710 hex: its low byte 10 goes out as 10 10, followed by 27 00 00.
        if (byte == 0x02 || byte == 0x03 || byte == 0x10) frame += Bytes({0x10});
        frame += Bytes({byte});
    }
    // The closing 03 is added outside the loop without a DLE, which is what tells it from a 03
    // inside the data.
    return frame + Bytes({0x03});
}

class Sla1Test : public SerialModuleTest {
protected:
    void SetUp() override {
        SerialModuleTest::SetUp();
        RegisterBoardDrivers();
    }
    static double Value(TELV_SLA1& driver, int pin) { return static_cast<double>(driver.Inputs().PinAt(pin).Value); }
};

// One driver runs through all the cases, so a dropped frame shows as a pin that still holds the
// value of an earlier case.
TEST_F(Sla1Test, FramesSetTheirChannelAndBadFramesChangeNothing) {
    TELV_SLA1 driver;
    OnPeer(driver);
    driver.SimStart();
    EXPECT_EQ(driver.Comm()->BaudRate(), TBaudRate::___9600);
    EXPECT_EQ(driver.Comm()->Databits(), TDataBits::_8);
    EXPECT_EQ(driver.Comm()->Parity(), TParity::None);
    EXPECT_EQ(driver.Comm()->Stopbits(), TStopBits::_1);
    EXPECT_TRUE(driver.Comm()->Multimeter());

    // The example: the value 1000 with its 03 byte after a DLE.
    Answer(driver, Bytes({0x02, 0x01, 0x00, 0x00, 0xE8, 0x10, 0x03, 0x00, 0x00, 0x03}));
    // Checks the helper against the bytes written out by hand, 1000 being 03E8, so that the cases
    // below can rely on it.
    EXPECT_EQ(Frame(1, 1000), Bytes({0x02, 0x01, 0x00, 0x00, 0xE8, 0x10, 0x03, 0x00, 0x00, 0x03}));
    driver.MachEsJetzt();
    EXPECT_EQ(Value(driver, 1), 10.0);

    // The order of the rows matters: "largest" leaves 21474836.47 on pin 2, and the three bad
    // frames after it must leave exactly that. The frame carries hundredths, so 0202 hex, which is
    // 514, reads 5.14.
    const struct {
        const char* what;
        std::string bytes;
        int pin;
        double value;
    } cases[] = {
        {"negative", Frame(0, -12345), 0, -123.45},
        {"a 10 byte", Frame(3, 10000), 3, 100.0},
        {"a 02 byte", Frame(2, 0x0202), 2, 5.14},
        {"largest", Frame(2, 0x7FFFFFFF), 2, 21474836.47},
        {"not starting with 02", Bytes({0x01}) + Frame(2, 500), 2, 21474836.47},
        {"shorter than 8 bytes", Bytes({0x02, 0x02, 0, 0, 0x10, 0x03, 0x03}), 2, 21474836.47},
        {"channel byte 4", Frame(4, 700), 2, 21474836.47},
        {"two frames in one step: the last counts", Frame(0, 100) + Frame(0, 200), 0, 2.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Answer(driver, c.bytes);
        driver.MachEsJetzt();
        // The step takes everything out of the queue, dropped frames included, so no bytes are
        // left over to spoil the next case.
        EXPECT_EQ(driver.Comm()->InQueCount(), 0);
        // Values such as -123.45 have no exact binary form, hence the comparison with a tolerance;
        // 10.0 and 2.5 elsewhere are exact.
        EXPECT_DOUBLE_EQ(Value(driver, c.pin), c.value);
    }
    // No case addresses channel 1, so it still holds the value of the first frame.
    EXPECT_EQ(Value(driver, 1), 10.0);
    driver.SimStop();
}

// The decoder keeps its state between steps, so an unfinished frame goes on growing until a 03
// arrives, here over 26 steps.
TEST_F(Sla1Test, ALineThatNeverSendsEtxStaysBoundedAndTheNextFrameDecodes) {
    TELV_SLA1 driver;
    OnPeer(driver);
    driver.SimStart();
    // Six bytes, 02 00 00 00 FA 00, which stop before the last two value bytes and the ETX.
    Answer(driver, Frame(0, 250).substr(0, 6));  // a frame begun...
    driver.MachEsJetzt();
    for (int block = 0; block < 25; ++block) {  // ...and 100 kB without 03
        // 55 is none of 02, 03 and 10, so each byte counts as plain data and neither ends the
        // frame nor escapes its neighbour.
        Answer(driver, std::string(4000, '\x55'));
        driver.MachEsJetzt();
    }
    // Count goes on past what is stored: 6 + 25 * 4000 = 100006. It is therefore no valid bound
    // for reading Bytes, whose size stays at kKept.
    EXPECT_EQ(driver.Inputs().Frame.Count, 6u + 100000u);
    EXPECT_EQ(sizeof(driver.Inputs().Frame.Bytes), TSla1Frame::kKept);
    EXPECT_EQ(Value(driver, 0), 0.0);
    // The 03 that ends it drops it; the frame after it decodes.
    Answer(driver, Bytes({0x03}) + Frame(0, 250));
    // One step handles both the end of the overlong frame and the complete frame behind it.
    driver.MachEsJetzt();
    EXPECT_EQ(Value(driver, 0), 2.5);
    driver.SimStop();
}

TEST_F(Sla1Test, PageRecordAndIdentity) {
    TELV_SLA1 driver;
    Lines rows;
    driver.CreateConfigDialog();
    driver.getKonfigData();
    // The captions are copied as strings while the page exists, because the checks run after the
    // dialog is freed.
    for (TProp* row : driver.ConfigPage().Rows()) rows.push_back(row->Caption());
    driver.FreeConfigDialog();
    // Stops the test here if rows are missing, since the next lines index the vector unchecked.
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0], "BAUDRATE => 9600");
    EXPECT_EQ(rows[1], "COM");

    EXPECT_EQ(driver.Name, "ELV SLA1");
    EXPECT_EQ(driver.Praefix(), "SLA1-");
    EXPECT_EQ(driver.BiboName(), "ELV SLA1");
    EXPECT_EQ(driver.Beschriftung(), "ELV SLA1");
    EXPECT_TRUE(driver.IsLegacy);
    EXPECT_EQ(driver.InputCount, 0);  // no component input: four outputs
    EXPECT_EQ(driver.Inputs().Name, "Digitaleing\xE4nge");
    // Pins count from 0 but labels and descriptions from 1, so pin 3 is SL4.
    EXPECT_EQ(driver.Inputs().PinAt(3).Label, "SL4");
    EXPECT_EQ(driver.Inputs().PinAt(3).Description, "Eingang 4");

    OnPeer(driver, 7);
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    const QByteArray base = WriteRecord([&](QIODevice* s, TWriter& w) { driver.TIOInterface::writeToStream(s, w); });
    // The driver's own part of the record is a single byte, the COM number, after the base class
    // data.
    EXPECT_EQ(data, base + QByteArray(1, char(7)));
    TELV_SLA1 copy;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { copy.readFromStream(s, r); });
    EXPECT_EQ(copy.ComNumber(), 7);
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { copy.writeToStream(s, w); }), data);

    // The language is set before each driver is constructed, and the names are then read from that
    // new object.
    SetLanguageIndex(1);
    TELV_SLA1 english;
    EXPECT_EQ(english.Inputs().Name, "Digital inputs");
    EXPECT_EQ(english.Inputs().PinAt(0).Description, "Input 1");
    SetLanguageIndex(2);
    TELV_SLA1 french;
    // The literal is split because a hex escape takes every hex digit after it, and the following
    // e would become part of it.
    EXPECT_EQ(french.Inputs().Name, "Entr\xE9" "es digitales");
    EXPECT_EQ(french.Inputs().PinAt(0).Description, "Entr\xE9" "e 1");
    // The index is global state; without the reset, later tests would see French names.
    SetLanguageIndex(0);
}

}  // namespace
}  // namespace nemrix::hwtest
