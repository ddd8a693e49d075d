// The Velleman K8056 relay card on a pseudo-terminal: the relay frame and its checksum at 2400
// baud, the 400 ms wait through which the circuit steps on, the card address clamped, the relay
// byte kept across runs, the address row, and the record.
#include <gtest/gtest.h>

#include "core/model/Props.h"
#include "hardware/boards/IO_Velleman_K8056_Relaiskarte.h"
#include "hardware/boards/SerialByteFixture.h"

namespace nemrix::hwtest {
namespace {

using K8056Test = SerialByteTest;

// The frame of the card's protocol: CR, address, "B", relays (R1 = bit 7), checksum.
std::string Frame(int address, int relays) {
    const std::string head = Bytes({0x0D, address, 'B', relays});
    return head + static_cast<char>(ComplementOfSum(head));
}

TEST_F(K8056Test, ARelayChangeSendsTheFrameAndWaitsWhileTheCircuitSteps) {
    EXPECT_EQ(Frame(1, 0x81), Bytes({0x0D, 0x01, 0x42, 0x81, 0x2F}));
    Bench<TK8056> bench(OnPeerBench<TK8056>());
    TK8056& driver = bench.driver();
    EXPECT_EQ(bench.hardware->Inputs.size(), 8u);
    bench.h.Start();
    EXPECT_EQ(driver.Comm()->BaudRate(), TBaudRate::___2400);
    EXPECT_FALSE(driver.Comm()->Multimeter());
    EXPECT_FALSE(driver.Comm()->BisteGDM());
    // A new card whose run starts with every relay off sends nothing.
    bench.h.Step();
    EXPECT_EQ(Received(), "");

    bench.Set("R1", 5.0L);
    bench.Set("R8", 3.0L);
    const int probeSteps = bench.probe->Steps;
    EXPECT_EQ(TimedStep(bench), 400.0);
    EXPECT_EQ(bench.probe->Steps, probeSteps + 401) << "the circuit stepped through the wait";
    EXPECT_EQ(Received(), Frame(1, 0x81)) << "one frame: the card's step was skipped while it waited";
    EXPECT_EQ(TimedStep(bench), 0.0);
    EXPECT_EQ(Received(), "");

    bench.Set("R8", 2.5L);  // exactly 2.5 is off
    bench.Set("R3", 5.0L);
    bench.h.Step();
    EXPECT_EQ(Received(), Frame(1, 0xA0));
    bench.h.Stop();

    // The relay byte lives on: the next run sends only a change.
    driver.SetKartenAdresse(9);
    bench.h.Start();
    bench.h.Step();
    EXPECT_EQ(Received(), "");
    bench.Set("R1", 0.0L);
    bench.h.Step();
    EXPECT_EQ(Received(), Frame(9, 0x20));
    bench.h.Stop();
}

TEST_F(K8056Test, AddressClampedRowAndRecord) {
    TK8056 driver;
    EXPECT_EQ(driver.KartenAdresse(), 1);
    const struct {
        int set, stored;
    } cases[] = {{0, 1}, {-7, 1}, {1, 1}, {255, 255}, {256, 255}, {300, 255}, {42, 42}};
    for (const auto& c : cases) {
        driver.SetKartenAdresse(c.set);
        EXPECT_EQ(driver.KartenAdresse(), c.stored) << c.set;
        EXPECT_EQ(driver.Relays().CardAddress, c.stored) << c.set;
    }
    const struct {
        int language;
        const char* row;
        const char* bibo;
        const char* port;
        const char* relay;
    } languages[] = {
        {0, "Adresse (Karte)", "Velleman K8056\rRelaiskarte", "Relais", "Relais 1"},
        {1, "Address (Card)", "Velleman K8056\rRelay card", "Relays", "Relay 1"},
        {2, "Adresse (Carte)", "Carte relais\rVelleman K8056", "Relais", "Relais 1"},
    };
    for (const auto& l : languages) {
        SetLanguageIndex(l.language);
        BuildTranslationTable();
        TK8056 card;
        EXPECT_EQ(card.BiboName(), l.bibo);
        EXPECT_EQ(card.Relays().Name, l.port);
        EXPECT_EQ(card.Relays().PinAt(0).Description, l.relay);
        card.CreateConfigDialog();
        card.getKonfigData();
        EXPECT_NE(FindRow(card.ConfigPage(), l.row), nullptr) << l.row;
        card.ChosenAddress = 77;
        card.ApplyConfig();
        card.FreeConfigDialog();
        EXPECT_EQ(card.Relays().CardAddress, 77);
    }
    SetLanguageIndex(0);
    BuildTranslationTable();
    EXPECT_EQ(driver.Name, "Velleman K8056");
    EXPECT_EQ(driver.Praefix(), "VREL");
    EXPECT_EQ(driver.Beschriftung(), "Velleman K8056");
    EXPECT_EQ(driver.HelpContext, 37000);
    EXPECT_EQ(driver.Relays().PinAt(7).Label, "R8");

    // Card address, the driver record, then the COM number as a tagged Integer.
    driver.SetKartenAdresse(42);
    driver.SetComPort(7);
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    const QByteArray expected = WriteRecord([&](QIODevice* s, TWriter& w) {
        w.WriteInteger(42);
        driver.TIOInterface::writeToStream(s, w);
        w.WriteInteger(7);
    });
    EXPECT_EQ(data, expected);
    auto copy = RoundTrip(driver);
    EXPECT_EQ(copy->KartenAdresse(), 42);
    EXPECT_EQ(copy->Relays().CardAddress, 42);
    EXPECT_EQ(copy->ComNumber(), 7);
}

}  // namespace
}  // namespace nemrix::hwtest
