// The Kivra Moxen module on a pseudo-terminal: the request with its inverted data-direction bytes,
// the reply taken one byte per step, the request delay, a silent module, the input pins of a newly
// placed component, the page and the record.
#include <gtest/gtest.h>

#include "hardware/modules/IO_VolqurMulti.h"
#include "hardware/modules/VolqurFixture.h"

namespace nemrix::hwtest {
namespace {

// Checks a driver that exchanges a seven-byte request for a fifteen-byte reply. The request holds
// the reference source, three direction bytes and three write bytes; the reply holds three port
// bytes and six A/D readings with the high byte first. Each step of the driver does one thing: it
// sends a request, or moves a single received byte into ReplyText, and the pins change only when
// the fifteenth byte is in. The tests therefore count steps as carefully as bytes, and this reply
// is the one most of them use.
const std::string kReply = Bytes({0x15, 0x2A, 0xFC, 0x03, 0xFF, 0x02, 0x00, 0, 0, 0, 0, 0, 0, 0x01, 0x00});

class VolqurMultiTest : public VolqurModuleTest<TVOLQUR_Multi> {
protected:
    // Steps as often as the reply has bytes, once it has arrived.
    void TakeReply(const std::string& reply) {
        Answer(driver, reply);
        // One step for each byte. The step that takes the last byte does not send, so a test needs
        // a further step to see the next request.
        for (std::size_t i = 0; i < reply.size(); ++i) driver.MachEsJetzt();
    }
};

TEST_F(VolqurMultiTest, TheRequestSendsInvertedDirectionsAndTheWriteBytes) {
    Start();
    EXPECT_EQ(driver.Comm()->BaudRate(), TBaudRate::__57600);
    EXPECT_EQ(clock.TickCount(), 100u);
    driver.DirectionPort(2).PinAt(2).SetDigital(true);  // D4 an input
    driver.WritePort(0).PinAt(0).SetDigital(true);      // B0
    driver.WritePort(0).PinAt(5).SetDigital(true);      // B5
    driver.WritePort(2).PinAt(5).SetDigital(true);      // D7
    driver.MachEsJetzt();
    // Direction pins that are high clear their bit: D4 is bit 4, so 0xFF becomes 0xEF. The write
    // bytes are not inverted: B0 and B5 give 0x21, D7 gives 0x80. The first byte is 3 for the
    // default source.
    EXPECT_EQ(Received(), Bytes({0x03, 0xFF, 0xFF, 0xEF, 0x21, 0x00, 0x80}));
    EXPECT_TRUE(driver.Awaiting);
    driver.MachEsJetzt();  // awaiting: no second request
    EXPECT_EQ(Received(), "");

    // The open request must be answered before the changed pins can show up in a new one.
    TakeReply(kReply);
    driver.AD().Source = 1;
    driver.DirectionPort(0).PinAt(1).SetDigital(true);  // B1
    driver.DirectionPort(1).PinAt(5).SetDigital(true);  // C5
    driver.WritePort(1).PinAt(3).SetDigital(true);      // C3
    driver.MachEsJetzt();
    // Source 1 is sent as 1. B1 and C5 as inputs turn two direction bytes into 0xFD and 0xDF, C3
    // adds 0x08, and the bits set earlier stay.
    EXPECT_EQ(Received(), Bytes({0x01, 0xFD, 0xDF, 0xEF, 0x21, 0x08, 0x80}));
}

TEST_F(VolqurMultiTest, TheReplyIsTakenOneBytePerStepAndAppliedWithTheLast) {
    Start();
    driver.MachEsJetzt();
    Received();
    Answer(driver, kReply);
    // One step short of a full reply: fourteen bytes are collected and no pin has moved, so a
    // reader never sees a mix of old and new values.
    for (int step = 0; step < 14; ++step) driver.MachEsJetzt();
    EXPECT_EQ(driver.ReplyText.size(), 14u);
    EXPECT_EQ(driver.AD().PinAt(0).Value, 0.0L);
    EXPECT_EQ(driver.ReadPort(0).GetPinsAsWord(), 0);
    driver.MachEsJetzt();
    EXPECT_FALSE(driver.Awaiting);
    EXPECT_TRUE(driver.ReplyText.empty());
    // The readings come high byte first, unlike those of the FREQ module: 03 FF is 1023 and gives
    // the full 1.1 V, 02 00 is 512 and 01 00 is 256.
    EXPECT_NEAR(static_cast<double>(driver.AD().PinAt(0).Value), 1.1, 1e-12);
    EXPECT_NEAR(static_cast<double>(driver.AD().PinAt(1).Value), 512 * 1.1 / 1023, 1e-12);
    EXPECT_NEAR(static_cast<double>(driver.AD().PinAt(5).Value), 256 * 1.1 / 1023, 1e-12);
    EXPECT_EQ(driver.ReadPort(0).GetPinsAsWord(), 0x15);  // B0 B2 B4
    EXPECT_EQ(driver.ReadPort(1).GetPinsAsWord(), 0x2A);  // C1 C3 C5
    EXPECT_EQ(driver.ReadPort(2).GetPinsAsWord(), 0x3F);  // D2 .. D7

    // In pieces: the pins wait for the fifteenth byte.
    driver.MachEsJetzt();
    Received();
    const std::string next = Bytes({0x00, 0x01, 0x04, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    TakeReply(next.substr(0, 6));
    // Steps that find nothing in the queue keep the six bytes already collected; they neither give
    // up the reply nor send a new request.
    for (int step = 0; step < 5; ++step) driver.MachEsJetzt();
    EXPECT_EQ(driver.ReplyText.size(), 6u);
    EXPECT_EQ(driver.ReadPort(0).GetPinsAsWord(), 0x15);
    // The remaining nine bytes complete the reply. 0x04 for port D is shifted right by two, which
    // leaves D2 at bit 0.
    TakeReply(next.substr(6));
    EXPECT_EQ(driver.ReadPort(0).GetPinsAsWord(), 0x00);
    EXPECT_EQ(driver.ReadPort(1).GetPinsAsWord(), 0x01);
    EXPECT_EQ(driver.ReadPort(2).GetPinsAsWord(), 0x01);  // D2
    EXPECT_EQ(driver.AD().PinAt(0).Value, 0.0L);
}

TEST_F(VolqurMultiTest, RequestsKeepTheirDelayAndASilentModuleStopsThem) {
    driver.RequestDelay = 200;
    // The delay counts from LastRequest, so setting it to 0 fixes the first request at tick 200.
    // The start pause has used up 100 of them.
    driver.Timer.LastRequest = 0;
    Start();  // tick 100
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), "");
    clock.AdvanceMs(100);  // tick 200
    driver.MachEsJetzt();
    EXPECT_EQ(Received().size(), 7u);
    TakeReply(kReply);
    // The reply was taken without moving the clock, so the next request is due exactly 200 ms
    // after the one before: 199 is too early.
    clock.AdvanceMs(199);
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), "");
    clock.AdvanceMs(1);
    driver.MachEsJetzt();
    EXPECT_EQ(Received().size(), 7u);

    // No answer: awaiting for the rest of the run, the pins as they were.
    for (int step = 0; step < 20; ++step) {
        clock.AdvanceMs(500);
        driver.MachEsJetzt();
    }
    EXPECT_EQ(Received(), "");
    EXPECT_TRUE(driver.Awaiting);
    EXPECT_EQ(driver.ReadPort(0).GetPinsAsWord(), 0x15);

    // A new run starts over, the half reply gone.
    Answer(driver, kReply.substr(0, 3));
    // This step moves one of the three bytes into ReplyText and leaves two in the queue. The new
    // run has to clear both places, or the next reply would begin with old bytes.
    driver.MachEsJetzt();
    driver.SimStop();
    driver.SimStart();
    EXPECT_FALSE(driver.Awaiting);
    EXPECT_TRUE(driver.ReplyText.empty());
    EXPECT_EQ(driver.Comm()->InQueCount(), 0);
}

TEST_F(VolqurMultiTest, ANewComponentTakesItsInputPinsWithThePropertyEdit) {
    Bench<TVOLQUR_Multi> bench;
    // A placed component shows its 24 outputs at once, 18 port pins and 6 A/D channels, but has no
    // inputs yet.
    EXPECT_EQ(bench.hardware->Inputs.size(), 0u);
    EXPECT_EQ(bench.hardware->Outputs.size(), 24u);
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    // The property dialog is answered by the script with 1 instead of by a user.
    presenter.script = [](TPropDialog&) { return 1; };
    bench.hardware->EditProperties();
    // 18 write pins and 18 direction pins make 36 inputs, and the outputs must not be added a
    // second time.
    EXPECT_EQ(bench.hardware->Inputs.size(), 36u);
    EXPECT_EQ(bench.hardware->Outputs.size(), 24u);
}

TEST_F(VolqurMultiTest, PortsPageAndRecord) {
    const std::vector<std::string> names{"Port B (read) ",  "Port C (read) ",  "Port D (read) ",
                                         "Port B (write) ", "Port C (write) ", "Port D (write) ",
                                         "Data Direction B (HI=INPUT)", "Data Direction C (HI=INPUT)",
                                         "Data Direction D (HI=INPUT)", "ADC"};
    ASSERT_EQ(driver.SubPorts.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(driver.SubPorts[i]->Name, names[i]);
    // Port D starts at D2, so the first pin of its direction port is labelled DRD2.
    const TPin& dr = driver.DirectionPort(2).PinAt(0);
    EXPECT_EQ(dr.Description, "Data Direction D2");
    EXPECT_EQ(dr.Label, "DRD2");
    EXPECT_EQ(dr.Direction, 1);
    EXPECT_EQ(dr.DirectionSelectable, 1);
    EXPECT_TRUE(driver.ReadPort(0).IsInputPort);
    EXPECT_EQ(driver.WritePort(1).PinAt(4).Label, "C4");
    EXPECT_EQ(driver.AD().PinAt(0).RangeMax, 5.0L);
    EXPECT_EQ(driver.Name, "Kivra / Moxen");

    EXPECT_EQ(PageRows(driver), (std::vector<std::string>{
                                    "caption|ADC VREF",
                                    "combo|SOURCE|120|EXTERNAL|VCC|INTERNAL 1.1 V",
                                    "spin|VREF [mV] |120|0..5300",
                                    "caption|Optionen",
                                    "spin|Request Delay [ms] |120|0..5300",
                                }));

    driver.AD().Source = 0;
    driver.AD().Millivolts = 2500;
    driver.RequestDelay = 40;
    driver.SetComPort(17);
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    // One byte for the COM number, then source, millivolts and delay. The FREQ record stores the
    // delay before the other two, so the modules cannot share one layout.
    const QByteArray expected = WriteRecord([&](QIODevice* s, TWriter& w) {
        driver.TIOInterface::writeToStream(s, w);
        const uint8_t com = 17;
        w.Write(&com, 1);
        for (int32_t v : {0, 2500, 40}) w.WriteInteger(v);
    });
    EXPECT_EQ(data, expected);
    TVOLQUR_Multi read;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
    EXPECT_EQ(read.ComNumber(), 17);
    // The A/D port has to follow the driver to the port named in the record.
    EXPECT_EQ(read.AD().Comm, read.Comm());
    // Reading a record makes the 36 inputs available without the property dialog.
    EXPECT_EQ(read.InputCount, 36);
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { read.writeToStream(s, w); }), data);
}

}  // namespace
}  // namespace nemrix::hwtest
