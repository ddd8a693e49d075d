// The HYGROSENS relay card with watchdog against the port device on the fake clock: the relay
// byte and strobe rewritten on every step more than 5 ms after the last write (across the wrap of
// the tick counter), the mains inputs from the status bits, the property page, no card at base 0,
// and the switch for direct port I/O in the main settings file.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/model/Props.h"
#include "core/stream/IniFile.h"
#include "hardware/modules/PortCardFixture.h"
#include "hardware/modules/io_Hygrotec_Relaiskarte_mit_Watchdog.h"

namespace nemrix::hwtest {
namespace {

// Runs the relay card driver against a recorded port device and compares the logged writes,
// granted ports and pin levels with the expected ones. Sub-port 0 holds the relays and writes to
// the base and base + 2; sub-port 1 turns the status byte at base + 1 into the mains inputs. Relay
// writes depend on elapsed time, so a test has to advance the fake clock before a step that should
// write. The last test leaves the card aside and checks how the settings file sets the
// process-wide switch for direct port I/O.
class WatchdogRelTest : public PortCardTest {
protected:
    // The base is set before SimStart, so the run begins with it. The driver comes back already
    // running, and the caller ends the run with SimStop.
    std::unique_ptr<TWatchdogRel> Started(uint16_t base = 0x378) {
        auto driver = NewObject<TWatchdogRel>();
        SetBase(*driver, base);
        driver->SimStart();
        return driver;
    }
};

TEST_F(WatchdogRelTest, IdentityPortsAndNames) {
    // The French text is split after \xE9 because a hex escape takes every hex digit that follows,
    // and the "e" of "es" would become part of it.
    const struct {
        int language;
        const char* name;
        const char* bibo;
        const char* caption;
        const char* in;
        const char* inLabel;
        const char* relay;
    } languages[] = {
        {0, "Relaiskarte mit Watchdog", "HYGROSENS-Relais\rmit Watchdog", "HYGROSENS Relais", "Eing\xE4nge (220V!)",
         "E1", "Relais 1"},
        {1, "Relay card with watchdog", "HYGROSENS-Relay\rwith Watchdog", "HYGROSENS relay", "Inputs (220V!)", "I1",
         "Relay 1"},
        {2, "Carte relais avec watchdog", "Relais HYGROSENS\ravec Watchdog", "Relais HYGROSENS",
         "Entr\xE9" "es (220V!)", "I1", "Relais 1"},
    };
    for (const auto& l : languages) {
        SetLanguageIndex(l.language);
        // Built after the language is set and anew for each row, so the names set at construction
        // are in that language too.
        TWatchdogRel driver;
        EXPECT_EQ(driver.Name, l.name);
        EXPECT_EQ(driver.BiboName(), l.bibo);
        EXPECT_EQ(driver.Beschriftung(), l.caption);
        EXPECT_EQ(driver.SubPorts[1]->Name, l.in);
        EXPECT_EQ(driver.SubPorts[1]->Pins[0]->Label, l.inLabel);
        EXPECT_EQ(driver.SubPorts[0]->Pins[0]->Description, l.relay);
    }
    SetLanguageIndex(0);
    TWatchdogRel driver;
    EXPECT_EQ(driver.Praefix(), "Rel-");
    EXPECT_EQ(driver.HelpContext, 37000);
    // The counts are seen from the circuit: the eight relays are the driver's inputs, and the four
    // mains inputs are its outputs.
    EXPECT_EQ(driver.InputCount, 8);
    EXPECT_EQ(driver.OutputCount(), 4);
    EXPECT_EQ(driver.SubPorts[0]->Pins[7]->Label, "R8");
}

TEST_F(WatchdogRelTest, RelayByteRewrittenAndStrobedAfterFiveMilliseconds) {
    // The second base is 0xFFFFFFF8, 8 ms short of the 32-bit wrap, while the steps advance 20 ms
    // in total, so an elapsed time has to come out right across it.
    for (uint64_t tickBase : {uint64_t{0}, uint64_t{0xFFFFFFFFu - 7}}) {  // the second run crosses the wrap
        clock.SetTickBase(tickBase);
        auto driver = Started();
        TIOPort& relays = *driver->SubPorts[0];
        relays.Pins[0]->SetValue(5.0L);
        relays.Pins[7]->SetValue(5.0L);
        // A write waits 2 ms after its strobe, so the step after it comes 2 ms later.
        const struct { int advanceMs; bool written; } steps[] = {
            {3, false}, {3, true}, {0, false}, {3, false}, {1, true}, {4, true}, {6, true},
        };
        // Traced: 3 ms is too early, 6 ms writes. The 2 ms wait then counts, so 2 + 0 and 2 + 3 =
        // 5 ms stay silent, since the limit must be exceeded, and 6 ms writes. After that, 2 + 4 =
        // 6 and 2 + 6 = 8 ms both write.
        for (const auto& s : steps) {
            clock.AdvanceMs(s.advanceMs);
            device.log.clear();
            relays.MachEsJetzt();
            if (s.written) {
                // Pins 0 and 7 give 0x01 + 0x80 = 0x81. The data byte must be on the port before
                // the strobe rises and falls at base + 2. The pins do not change between steps, so
                // the repeats show that time alone triggers a write.
                EXPECT_EQ(Writes(), (std::vector<PortWrite>{{0x378, 0x81}, {0x37A, 1}, {0x37A, 0}})) << tickBase;
            } else {
                EXPECT_TRUE(device.log.empty()) << tickBase;
            }
        }
        driver->SimStop();
    }
}

TEST_F(WatchdogRelTest, MainsInputsFromTheStatusBits) {
    auto driver = Started();
    const struct { uint8_t status; const char* inputs; } cases[] = {
        {0x80, "0000"}, {0x00, "0010"}, {0x20, "1010"}, {0x10, "0110"}, {0x08, "0011"}, {0xB8, "1101"},
    };
    // Status bits 5, 4 and 3 feed pins 0, 1 and 3 directly, while bit 7 feeds pin 2 inverted. So
    // 0x00 reads "0010", and 0xB8, with all four bits set, reads "1101".
    for (const auto& c : cases) {
        device.SetRegister(0x379, c.status);
        driver->SubPorts[1]->MachEsJetzt();
        std::string inputs;
        for (const auto& pin : driver->SubPorts[1]->Pins) inputs += pin->IsHigh() ? '1' : '0';
        EXPECT_EQ(inputs, c.inputs) << int(c.status);
    }
    driver->SimStop();
}

TEST_F(WatchdogRelTest, BaseZeroTouchesNothing) {
    auto driver = Started(0);
    for (int step = 0; step < 3; ++step) {
        // 10 ms is past the 5 ms limit, so the missing writes come from base 0 and not from the
        // timing. The log is not cleared after the start, so an access at run start would fail the
        // test as well.
        clock.AdvanceMs(10);
        driver->MachEsJetzt();
    }
    EXPECT_TRUE(device.log.empty());
    driver->SimStop();
}

TEST_F(WatchdogRelTest, PropertyPage) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<TWatchdogRel> bench;
    // The script acts as the user while EditProperties shows the dialog. Returning 1 accepts the
    // page; the early 2 avoids using a missing row and also fails the check on the result.
    presenter.script = [&](TPropDialog& dialog) {
        EXPECT_NE(FindRow(dialog.Page(), "LPT1=0378 LPT2=0278 LPT3=03BC"), nullptr);
        auto* address = dynamic_cast<TEditProp*>(FindRow(dialog.Page(), "Adresse [LPT]"));
        EXPECT_NE(address, nullptr);
        if (address == nullptr) return 2;
        EXPECT_EQ(address->EditEditor().Text(), "0000");
        // The field is read as hexadecimal without a prefix: "278" becomes 0x278.
        address->EditEditor().SetText("278");
        return 1;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    EXPECT_EQ(bench.driver().SubPorts[0]->BaseAddress, 0x278);
    bench.h.Start();
    // The run start has to grant four ports from the chosen base, which include the data, status
    // and strobe addresses at +0, +1 and +2.
    for (uint32_t port = 0x278; port <= 0x27B; ++port) EXPECT_TRUE(device.Granted(port)) << port;
    bench.h.Stop();
}

TEST(PortIoSettings, TheKeySwitchesDirectPortIo) {
    QTemporaryDir dir;
    const struct { const char* content; bool enabled; } cases[] = {
        {"[PORTIO]\nDIRECT=1\n", true},
        {"[PORTIO]\nDIRECT=0\n", false},
        {"[COMPORTS]\nCOM5=/dev/ttyS9\n", false},
    };
    for (const auto& c : cases) {
        // Starts from the opposite state, so a load that changes nothing fails. The third case has
        // no such key and must still turn the switch off.
        platform::SetDirectPortIoEnabled(!c.enabled);
        const QString path = dir.filePath("NEMRIX.INI");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        // Closing flushes the buffered text to disk before TIniFile reads the same path.
        file.close();
        TIniFile ini(path);
        LoadPortIoSettings(ini);
        EXPECT_EQ(platform::DirectPortIoEnabled(), c.enabled) << c.content;
    }
    // The switch outlives this test, so it is left off for those that follow.
    platform::SetDirectPortIoEnabled(false);
}

}  // namespace
}  // namespace nemrix::hwtest
