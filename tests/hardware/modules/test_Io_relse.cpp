// The serial relay cards: the frames, the card count and its page row, the frames on the line
// (changes only, card order, the pause after each frame on the fake clock, the last byte kept
// across runs) and the record with its card ports.
#include <gtest/gtest.h>

#include "core/model/Props.h"
#include "hardware/framework/Pin_edit.h"
#include "hardware/modules/Io_relse.h"
#include "hardware/modules/test_SerialModuleFixture.h"

namespace nemrix::hwtest {
namespace {

std::string FrameText(const std::array<uint8_t, 4>& frame) { return std::string(frame.begin(), frame.end()); }

TEST(RelayFrames, InitialisationAndRelayFrames) {
    EXPECT_EQ(FrameText(RelayInitFrame()), Bytes({0x01, 0x01, 0x00, 0x00}));
    const struct {
        uint8_t card, relays;
        std::string frame;
    } cases[] = {
        {2, 0x84, Bytes({0x03, 0x02, 0x84, 0x85})},  // relays 3 and 8
        {60, 0xFF, Bytes({0x03, 0x3C, 0xFF, 0xC0})},
        {1, 0x01, Bytes({0x03, 0x01, 0x01, 0x03})},
    };
    for (const auto& c : cases) EXPECT_EQ(FrameText(RelayFrame(c.card, c.relays)), c.frame) << int(c.card);
}

using SerRelaisTest = SerialModuleTest;

TEST_F(SerRelaisTest, CardCountIsClampedAndNamesThePorts) {
    const struct {
        int asked, cards;
    } cases[] = {{0, 1}, {61, 60}, {-5, 1}, {3, 3}, {60, 60}};
    TSerRelais driver;
    for (const auto& c : cases) {
        driver.SetKartenAnz(c.asked);
        EXPECT_EQ(driver.KartenAnz(), c.cards) << c.asked;
        EXPECT_EQ(driver.SubPorts.size(), static_cast<std::size_t>(c.cards));
        EXPECT_EQ(driver.InputCount, 8 * c.cards);
    }
    driver.SetKartenAnz(3);
    EXPECT_EQ(driver.InputPinLabel(0), "1K1");
    EXPECT_EQ(driver.InputPinLabel(23), "3K8");
    EXPECT_EQ(driver.Card(1).Name, "Relaiskarte 2");
    EXPECT_EQ(driver.Card(2).CardAddress, 3);
    EXPECT_EQ(driver.Card(0).PinAt(4).Description, "Relais 5");

    SetLanguageIndex(1);
    TSerRelais english;
    EXPECT_EQ(english.Card(0).Name, "Relay card 1");
    EXPECT_EQ(english.Card(0).PinAt(0).Description, "Relay 1");
    EXPECT_EQ(english.BiboName(), "Relay card\r(serial)");
    SetLanguageIndex(2);
    TSerRelais french;
    EXPECT_EQ(french.Card(0).Name, "Carte relais 1");
    EXPECT_EQ(french.Name, "Carte relais (COM)");
    SetLanguageIndex(0);
}

// Relay k of card n on (flat input 8 (n - 1) + k - 1).
void SetRelay(TSerRelais& driver, int card, int relay, bool on) {
    driver.SetPinValue(8 * (card - 1) + relay - 1, on ? 5.0L : 0.0L);
}

TEST_F(SerRelaisTest, FramesGoOutOnChangesOnlyWithAPauseAfterEach) {
    TSerRelais driver;
    driver.SetKartenAnz(3);
    OnPeer(driver);
    driver.SimStart();
    EXPECT_EQ(Received(), Bytes({0x01, 0x01, 0x00, 0x00}));
    EXPECT_EQ(driver.Comm()->BaudRate(), TBaudRate::__19200);
    EXPECT_EQ(driver.Comm()->Stopbits(), TStopBits::_1);
    EXPECT_EQ(driver.Comm()->Parity(), TParity::None);

    driver.MachEsJetzt();  // all relays off, as last sent: nothing
    EXPECT_EQ(Received(), "");

    SetRelay(driver, 2, 3, true);
    SetRelay(driver, 2, 8, true);
    const int64_t before = clock.PerformanceCounter();
    driver.MachEsJetzt();
    driver.MachEsJetzt();  // the same byte again: one frame only
    EXPECT_EQ(Received(), Bytes({0x03, 0x02, 0x84, 0x85}));
    EXPECT_EQ(clock.PerformanceCounter() - before, 10'000'000);

    // Changes on cards 1 and 3 in one step: two frames in card order, 20 ms of pauses.
    SetRelay(driver, 1, 1, true);
    SetRelay(driver, 3, 1, true);
    const int64_t twoFrames = clock.PerformanceCounter();
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), Bytes({0x03, 0x01, 0x01, 0x03, 0x03, 0x03, 0x01, 0x01}));
    EXPECT_EQ(clock.PerformanceCounter() - twoFrames, 20'000'000);
    driver.SimStop();

    // A second run whose relays equal the bytes last sent: the start frame only.
    driver.SimStart();
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), Bytes({0x01, 0x01, 0x00, 0x00}));
    SetRelay(driver, 2, 8, false);
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), Bytes({0x03, 0x02, 0x04, 0x05}));
    driver.SimStop();
}

TEST_F(SerRelaisTest, WithoutAComPortNothingIsSent) {
    TSerRelais driver;
    driver.SimStart();
    SetRelay(driver, 1, 1, true);
    driver.MachEsJetzt();
    EXPECT_EQ(driver.Card(0).LastSent, 0);  // nothing went out, so the change is still due
    EXPECT_EQ(clock.PerformanceCounter(), 0);
    driver.SimStop();
    EXPECT_EQ(Received(), "");
}

TEST_F(SerRelaisTest, CardRowRebuildsThePortsAtOnceAndOnlyInTheEditor) {
    TSerRelais driver;
    driver.CreateConfigDialog();
    driver.getKonfigData();
    ASSERT_NE(driver.CardsRow, nullptr);
    EXPECT_NE(FindRow(driver.ConfigPage(), "Karten"), nullptr);
    EXPECT_NE(FindRow(driver.ConfigPage(), "COM"), nullptr);
    driver.CardsRow->SetValue(4);
    EXPECT_EQ(driver.KartenAnz(), 4);
    EXPECT_EQ(PinEdit().Portliste().size(), 4u);
    EXPECT_EQ(PinEdit().PortNames().back(), "Relaiskarte 4");
    driver.CardsRow->SetValue(99);  // the row keeps within 1..60
    EXPECT_EQ(driver.KartenAnz(), 60);
    driver.RestoreConfig();  // cancelled: the count before the edit
    EXPECT_EQ(driver.KartenAnz(), 1);
    driver.FreeConfigDialog();

    for (const bool runtime : {true, false}) {
        TSerRelais edited;
        edited.EditedInRuntimeMode = runtime;
        edited.EditedWhileRunning = !runtime;
        edited.CreateConfigDialog();
        edited.getKonfigData();
        EXPECT_EQ(edited.CardsRow, nullptr);
        EXPECT_EQ(FindRow(edited.ConfigPage(), "Karten"), nullptr);
        EXPECT_NE(FindRow(edited.ConfigPage(), "COM"), nullptr);
        edited.FreeConfigDialog();
    }
}

TEST_F(SerRelaisTest, RecordRebuildsTheCardsBeforeTheirRecords) {
    TSerRelais driver;
    driver.SetKartenAnz(4);
    driver.Card(3).PinAt(7).Description = "Pumpe";
    driver.BuildPinTable();
    driver.SetComPort(12);
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });

    TSerRelais read;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
    EXPECT_EQ(read.KartenAnz(), 4);
    EXPECT_EQ(read.Card(3).PinAt(7).Description, "Pumpe");
    EXPECT_EQ(read.InputPinName(31), "Pumpe");
    EXPECT_EQ(read.ComNumber(), 12);
    EXPECT_EQ(read.Card(2).Comm, read.Comm());
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { read.writeToStream(s, w); }), data);

    // The count leads the record and the COM number ends it, each an Integer.
    ReadRecord(data, [&](QIODevice*, TReader& r) { EXPECT_EQ(r.ReadInteger(), 4); });
    EXPECT_TRUE(data.endsWith(WriteRecord([&](QIODevice*, TWriter& w) { w.WriteInteger(int32_t{12}); })));
}

}  // namespace
}  // namespace nemrix::hwtest
