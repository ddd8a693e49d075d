// The H-TRONIC USB module: the 17-byte answer decoded into eight 10-bit counts, then the module on
// a pseudo-terminal: request, an answer in pieces, the next request only after a whole answer,
// nothing while the port is closed; and the record of all three COM-port instruments.
#include <gtest/gtest.h>

#include "hardware/modules/Io_Voltcraft_AN80.h"
#include "hardware/modules/Io_Voltcraft_LCR_4080.h"
#include "hardware/modules/io_HTRONIC_USB_8_Kanal.h"
#include "hardware/modules/test_SerialModuleFixture.h"

namespace nemrix::hwtest {
namespace {

// An answer with the given channel pairs first, the rest zero, and byte 16.
std::string AnswerBytes(std::initializer_list<int> leading) {
    std::string answer = Bytes(leading);
    answer.resize(16, '\0');
    return answer + '\x55';
}

TEST(HTronicAnswer, ChannelsTakeTheLowTwoBitsOfTheHighByte) {
    const struct {
        std::string answer;
        std::array<uint16_t, kHTronicChannels> counts;
    } cases[] = {
        {AnswerBytes({0x03, 0xFF}), {1023, 0, 0, 0, 0, 0, 0, 0}},
        {AnswerBytes({0x00, 0x00, 0xFF, 0x00}), {0, 768, 0, 0, 0, 0, 0, 0}},
        {Bytes({0x01, 0x02, 0x02, 0x03, 0x00, 0x04, 0xFC, 0x05, 0x00, 0x06, 0x00, 0x07, 0x00, 0x08, 0x03, 0x09, 0xFF}),
         {258, 515, 4, 5, 6, 7, 8, 777}},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeHTronicAnswer(c.answer), c.counts);
}

using HTronicTest = SerialModuleTest;

TEST_F(HTronicTest, RequestsAndGathersTheAnswerAcrossSteps) {
    THTronic_USB_Modul driver;
    OnPeer(driver);
    driver.SimStart();
    EXPECT_EQ(driver.Comm()->BaudRate(), TBaudRate::_115200);
    EXPECT_EQ(driver.Comm()->Parity(), TParity::None);
    THTronic_USB_ModulAInPort& port = driver.Inputs();
    EXPECT_EQ(port.PinAt(7).Label, "IN7");
    EXPECT_EQ(port.PinAt(2).Description, "Kanal 2");

    driver.MachEsJetzt();
    EXPECT_EQ(Received(), "s9");
    const std::string answer = AnswerBytes({0x03, 0xFF, 0xFF, 0x00});
    Answer(driver, answer.substr(0, 10));
    driver.MachEsJetzt();
    EXPECT_EQ(port.PinAt(0).Value, 0.0L);
    Answer(driver, answer.substr(10));
    driver.MachEsJetzt();
    EXPECT_DOUBLE_EQ(static_cast<double>(port.PinAt(0).Value), 2.047);
    EXPECT_EQ(port.PinAt(1).GetRawValue(), 768);
    EXPECT_NEAR(static_cast<double>(port.PinAt(1).Value), 1.5367507, 1e-7);
    EXPECT_EQ(Received(), "");  // the next request comes with the next step
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), "s9");

    // Bytes beyond 17 in one burst are lost: the answer is decoded from the first 17.
    Answer(driver, AnswerBytes({0x00, 0x10}) + Bytes({0x03, 0xFF}));
    driver.MachEsJetzt();
    EXPECT_EQ(port.PinAt(0).GetRawValue(), 16);
    driver.SimStop();
}

TEST_F(HTronicTest, OneRequestPerRunWithoutAnswerAndNoneWhileClosed) {
    THTronic_USB_Modul driver;
    OnPeer(driver);
    driver.SimStart();
    for (int step = 0; step < 50; ++step) driver.MachEsJetzt();
    clock.AdvanceMs(60'000);
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), "s9");
    driver.SimStop();
    driver.SimStart();  // a new run asks again
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), "s9");
    driver.SimStop();

    THTronic_USB_Modul closed;
    OnPeer(closed);  // on the peer's number, but the port was never opened
    closed.MachEsJetzt();
    closed.MachEsJetzt();
    EXPECT_FALSE(closed.Inputs().Waiting);
    EXPECT_EQ(Received(), "");
}

TEST_F(HTronicTest, ThePortNameAndChannelsFollowTheLanguage) {
    const struct {
        int language;
        const char* port;
        const char* channel;
    } cases[] = {{0, "Analogeing\xE4nge", "Kanal 0"}, {1, "Analogue inputs", "Channel 0"},
                 {2, "Entr\xE9" "es analogiques", "Canal 0"}};
    for (const auto& c : cases) {
        SetLanguageIndex(c.language);
        THTronic_USB_Modul driver;
        EXPECT_EQ(driver.Inputs().Name, c.port);
        EXPECT_EQ(driver.Inputs().PinAt(0).Description, c.channel);
    }
    SetLanguageIndex(0);
}

TEST_F(HTronicTest, InstrumentRecordsEndInTheComNumberAsOneByte) {
    std::vector<std::unique_ptr<TSerialInterface>> drivers;
    drivers.push_back(std::make_unique<THTronic_USB_Modul>());
    drivers.push_back(std::make_unique<TLCR4080>());
    drivers.push_back(std::make_unique<TAN80>());
    for (auto& driver : drivers) {
        SCOPED_TRACE(driver->Name);
        driver->SetComPort(12);
        const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver->writeToStream(s, w); });
        const QByteArray base = WriteRecord([&](QIODevice* s, TWriter& w) { driver->TIOInterface::writeToStream(s, w); });
        EXPECT_EQ(data, base + QByteArray(1, '\x0C'));

        std::unique_ptr<TPersistent> copy = driver->ClassType().Create();
        auto& read = dynamic_cast<TSerialInterface&>(*copy);
        ReadRecord(data, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
        EXPECT_EQ(read.ComNumber(), 12);
        EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { read.writeToStream(s, w); }), data);
        SerialPortTable().FreeAll();
    }
}

}  // namespace
}  // namespace nemrix::hwtest
