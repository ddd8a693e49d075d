// The relay card on a printer port: the printer devices are files and FIFOs of a temporary folder
// standing for /dev. The byte written on changes only, again after a clearing, silently dropped
// by a missing or unready device; the LPT row, info line and settings key.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/model/Props.h"
#include "core/stream/IniFile.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "hardware/modules/Io_rel.h"
#include "platform/PrinterDevice.h"

namespace nemrix::hwtest {
namespace {

class RelaiskarteTest : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterRelaiskarte();
        ASSERT_TRUE(dir.isValid());
    }

    // A device file that takes what is written.
    void MakeDevice(const char* name) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // What the device file holds; the file is emptied for the next check.
    QByteArray Take(const char* name) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadWrite)) return "missing";
        const QByteArray data = file.readAll();
        file.resize(0);
        return data;
    }
    static void SetRelays(TRelaiskarte& driver, uint8_t mask) {
        for (int k = 0; k < 8; ++k) driver.SetPinValue(k, (mask >> k) & 1 ? 5.0L : 0.0L);
    }
    // The user picks the entry of the LPT row (0 "Kein", 1..3 "LPT n") and confirms.
    static void ChooseLpt(TRelaiskarte& driver, int entry) {
        driver.CreateConfigDialog();
        driver.getKonfigData();
        auto* row = dynamic_cast<TComboProp*>(FindRow(driver.ConfigPage(), "LPT"));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->ComboEditor().Items(), (std::vector<std::string>{"Kein", "LPT 1", "LPT 2", "LPT 3"}));
        EXPECT_EQ(row->ComboEditor().ComboWidth(), 130);
        row->ComboEditor().UserSelect(entry);
        driver.ConfigPage().WriteBack();
        driver.ApplyConfig();
        driver.FreeConfigDialog();
    }

    QTemporaryDir dir;
    platform::ScopedPrinterDeviceFolder folder{dir.path().toStdString()};
};

TEST_F(RelaiskarteTest, WritesTheRelayByteOnChangesAndAfterAClearing) {
    MakeDevice("lp0");
    TRelaiskarte driver;
    driver.SimStart();
    SetRelays(driver, 0x81);
    driver.MachEsJetzt();
    EXPECT_EQ(Take("lp0"), "") << "no printer port chosen: no device opened";

    ChooseLpt(driver, 1);
    EXPECT_EQ(driver.PrinterPort(), 1);
    driver.MachEsJetzt();
    EXPECT_EQ(Take("lp0"), QByteArray("\x81"));
    driver.MachEsJetzt();
    EXPECT_EQ(Take("lp0"), "") << "unchanged";

    // The clearing turns the relays off and the next step writes whatever the byte is.
    driver.ClearPins();
    EXPECT_TRUE(driver.Running);
    driver.MachEsJetzt();
    EXPECT_EQ(Take("lp0"), QByteArray(1, '\0'));
    driver.ClearPins();
    driver.MachEsJetzt();
    EXPECT_EQ(Take("lp0"), QByteArray(1, '\0'));
    driver.MachEsJetzt();
    EXPECT_EQ(Take("lp0"), "");
    driver.SimStop();

    // A stopped card is started for the clearing and stopped again.
    driver.ClearPins();
    EXPECT_FALSE(driver.Running);
    EXPECT_EQ(driver.Port().LastWritten, -1);
}

TEST_F(RelaiskarteTest, AMissingOrUnreadyDeviceIsSkippedAndTriedAtTheNextChange) {
    TRelaiskarte driver;
    ChooseLpt(driver, 2);  // no lp1 in the folder
    driver.SimStart();
    SetRelays(driver, 0x01);
    driver.MachEsJetzt();
    MakeDevice("lp1");
    driver.MachEsJetzt();
    EXPECT_EQ(Take("lp1"), "") << "no change, no new try";
    SetRelays(driver, 0x03);
    driver.MachEsJetzt();
    EXPECT_EQ(Take("lp1"), QByteArray("\x03"));
    driver.SimStop();

    // A printer that is not ready: a FIFO that no one reads refuses the open at once.
    const QByteArray fifo = QFile::encodeName(dir.filePath("lp2"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    ChooseLpt(driver, 3);
    driver.SimStart();
    SetRelays(driver, 0x10);
    driver.MachEsJetzt();  // returns at once
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    SetRelays(driver, 0x20);
    driver.MachEsJetzt();
    char got = 0;
    EXPECT_EQ(::read(reader, &got, 1), 1);
    EXPECT_EQ(got, 0x20);
    ::close(reader);
    driver.SimStop();
}

TEST_F(RelaiskarteTest, IdentityInfoLineSettingsAndRecord) {
    const struct {
        int language;
        const char* name;
        const char* bibo;
        const char* port;
        const char* pin;
    } languages[] = {{0, "LPT-Relaiskarte", "Relaiskarte\ran LPT", "Relais der Relaiskarte", "Relais an D7"},
                     {1, "Relay card (LPT)", "Relay card\r(parallel)", "Relay outputs", "Relay at D7"},
                     {2, "Carte relais (LPT)", "Carte relais\r(parall\xE8le)", "Sorties relais", "Relais en D7"}};
    for (const auto& l : languages) {
        SetLanguageIndex(l.language);
        TRelaiskarte driver;
        EXPECT_EQ(driver.Name, l.name);
        EXPECT_EQ(driver.BiboName(), l.bibo);
        EXPECT_EQ(driver.Port().Name, l.port);
        EXPECT_EQ(driver.InputPinName(7), l.pin);
        EXPECT_EQ(driver.InputPinLabel(7), "RL8");
        EXPECT_EQ(driver.Praefix(), "PREL");
        EXPECT_EQ(driver.InputCount, 8);
        EXPECT_TRUE(driver.IsLegacy);
    }
    SetLanguageIndex(0);

    TRelaiskarte driver;
    driver.BuildInfoLines();
    EXPECT_EQ(driver.InfoLines, std::vector<std::string>{"LPT-Relaiskarte: keine"});
    TIniFile ini(dir.filePath("Hardware.ini").toStdString());
    ini.WriteInteger("HW1", "LPT", 3);
    driver.ReadSettings(ini, "HW1");
    EXPECT_EQ(driver.Port().BaseAddress, 3);
    driver.BuildInfoLines();
    EXPECT_EQ(driver.InfoLines, std::vector<std::string>{"LPT-Relaiskarte: LPT 3"});
    driver.WriteSettings(ini, "HW2");
    EXPECT_EQ(ini.ReadInteger("HW2", "LPT", -1), 3);
    EXPECT_EQ(ini.ReadString("HW2", "Name", ""), "LPT-Relaiskarte");

    // The port number travels as the base address of the driver record.
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    TRelaiskarte read;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
    EXPECT_EQ(read.PrinterPort(), 3);
}

}  // namespace
}  // namespace nemrix::hwtest
