// What the converters on a COM port's modem lines share: their identities and pin tables, the
// register road's page (heading, address row) and port range, and the records of both roads (the
// line road's COM number as one raw byte that selects the port when read).
#include <gtest/gtest.h>

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "hardware/modules/ComLineChipFixture.h"
#include "hardware/modules/IO_ADS12.h"
#include "hardware/modules/IO_LTC2400.h"
#include "hardware/modules/IO_S18_API.h"
#include "hardware/modules/IO_S610.h"
#include "hardware/modules/IO_S610_API.h"
#include "hardware/modules/IO_S812.h"
#include "hardware/modules/IO_S812_API.h"
#include "hardware/modules/Io_Con8K_API.h"
#include "hardware/modules/Io_ads12_API.h"
#include "hardware/modules/Io_con8k.h"
#include "hardware/modules/io_S18.h"

namespace nemrix::hwtest {
namespace {

// Creates the drivers by class name, as the program's class table does, and runs tables of
// expected values over them. Make hands back an owned TIOInterface; the tests set its address or
// COM number, start it or stream it, and look at its fields and pins. The page test goes through a
// whole component instead, with a scripted presenter standing in for the user. Tests that start a
// driver rely on the fixture's fake port device, clock and list of warnings, so the device has to
// be set up before SimStart and each started driver is stopped again.
std::unique_ptr<TIOInterface> Make(const char* cls) {
    std::unique_ptr<TPersistent> object = FindClass(cls).Create();
    auto* driver = dynamic_cast<TIOInterface*>(object.get());
    EXPECT_NE(driver, nullptr) << cls;
    object.release();
    return std::unique_ptr<TIOInterface>(driver);
}

class ComLineCommonTest : public ComLineTest {};

// Runs one row per class: five pairs of a register road and a line road driver, plus TLTC2400,
// which is on the line road alone. The legacy column cannot be derived from the road:
// TSerai610_API and TSerai812_API are false where the other line road rows are true. The port
// names and labels also differ within a pair, such as CH1 against K1 for the 8-12, so a change to
// one class must not be copied blindly to its partner.
TEST_F(ComLineCommonTest, Identities) {
    const struct {
        const char* cls;
        const char* name;  // German
        const char* praefix;
        const char* bibo;
        const char* beschriftung;
        bool legacy;
        uint16_t base;
        bool lineRoad;
        const char* port;
        std::vector<std::string> labels;
    } drivers[] = {
        {"TSerai18", "SERAI 1-8", "SE-", "SERAI 1-8", "", true, 0x3F8, false, "Analog-Eing\xE4nge", {"E1"}},
        {"TSerai18_API", "SERAI 1-8", "SE-", "SERAI 1-8", "", true, 0, true, "Analogeing\xE4nge", {"E1"}},
        {"TSerai610", "SERAI 6-10", "S610-", "SERAI 6-10", "SERAI 6-10", true, 0x3F8, false, "Analogeing\xE4nge",
         {"K2", "K3", "K4", "K5", "K6", "K7"}},
        {"TSerai610_API", "SERAI 6-10", "S610-", "SERAI 6-10", "SERAI 6-10", false, 0, true, "Analogeing\xE4nge",
         {"K2", "K3", "K4", "K5", "K6", "K7"}},
        {"TSerai812", "SERAI 8-12", "S812-", "SERAI 8-12", "SERAI 8-12", true, 0x3F8, false, "Analogeing\xE4nge",
         {"CH1", "CH2", "CH3", "CH4", "CH5", "CH6", "CH7", "CH8"}},
        {"TSerai812_API", "SERAI 8-12", "S812-", "SERAI 8-12", "SERAI 8-12", false, 0, true, "Analogeing\xE4nge",
         {"K1", "K2", "K3", "K4", "K5", "K6", "K7", "K8"}},
        {"T8KanalInterface", "Conrad 8-Kanal-Interface", "C8K", "CONRAD\r8-Kanal", "Conrad-8", true, 0x3F8, false,
         "Analogeing\xE4nge", {"K0", "K1", "K2", "K3", "K4", "K5", "K6", "K7"}},
        {"T8KanalInterface_API", "Conrad 8-Kanal", "C8K", "CONRAD\r8-Kanal", "Conrad-8", true, 0, true,
         "Analog-Eing\xE4nge", {"K0", "K1", "K2", "K3", "K4", "K5", "K6", "K7"}},
        {"TADS12", "ADS 12 AD-Wandler", "ADS", "ELV - ADS12", "ELV - ADS12", true, 0x3F8, false, "Analogeing\xE4nge",
         {"IN0", "IN1", "IN2", "IN3", "IN4", "IN5", "IN6", "IN7"}},
        {"TADS12_API", "ADS 12 AD-Wandler", "ADS", "ELV - ADS12", "ELV - ADS12", true, 0, true, "Analogeing\xE4nge",
         {"IN0", "IN1", "IN2", "IN3", "IN4", "IN5", "IN6", "IN7"}},
        {"TLTC2400", "LTC2400", "LTC-", "ELV-24Bit-AD\r(LTC 2400)", "", true, 0, true, "Analogeing\xE4nge", {"E1"}},
    };
    for (const auto& d : drivers) {
        SCOPED_TRACE(d.cls);
        auto driver = Make(d.cls);
        EXPECT_EQ(driver->Name, d.name);
        EXPECT_EQ(driver->Praefix(), d.praefix);
        EXPECT_EQ(driver->BiboName(), d.bibo);
        EXPECT_EQ(driver->Beschriftung(), d.beschriftung);
        EXPECT_EQ(driver->IsLegacy, d.legacy);
        EXPECT_EQ(driver->BaseAddress, d.base);
        EXPECT_EQ(driver->InputCount, 0);
        // The two checks together demand exactly one of the two base classes, so a driver that
        // inherits from both or from neither fails.
        EXPECT_EQ(driver->InheritsFrom(TSerialInterface::ClassInfo()), d.lineRoad);
        EXPECT_EQ(driver->InheritsFrom(TTVicInterface::ClassInfo()), !d.lineRoad);
        // A fatal check, because SubPorts[0] is indexed right below; a wrong count ends the whole
        // test, including the rows not yet reached.
        ASSERT_EQ(driver->SubPorts.size(), 1u);
        EXPECT_EQ(driver->SubPorts[0]->Name, d.port);
        EXPECT_TRUE(driver->SubPorts[0]->IsInputPort);
        EXPECT_EQ(Labels(*driver->SubPorts[0]), d.labels);
        // The pins of an input port count as the outputs of the driver, since the measured values
        // leave it towards the circuit. Hence InputCount is 0 while OutputCount equals the number
        // of labels, 6 for the 6-10.
        EXPECT_EQ(driver->OutputCount(), static_cast<int>(d.labels.size()));
    }
    const char* const adsNames[] = {"ADS 12 AD-Wandler", "ADS 12 AD-Converter", "Convertisseur A/N ADS12"};
    const char* const channels[] = {"Kanal 3", "Channel 3", "Canal 3"};
    // The French literal is split after \xE9 because the following e is a hex digit and would
    // otherwise be taken into the escape.
    const char* const inputs[] = {"Eingang E1", "Input E1", "Entr\xE9" "e E1"};
    // The drivers are temporaries built after the language switch, so their texts are those of the
    // language just set.
    for (int language : {0, 1, 2}) {
        SetLanguageIndex(language);
        EXPECT_EQ(TADS12_API().Name, adsNames[language]);
        EXPECT_EQ(TLTC2400().Port().Pins[0]->Description, inputs[language]);
        EXPECT_EQ(TADS12().Port().Pins[3]->Description, channels[language]);
    }
}

TEST_F(ComLineCommonTest, RegisterRoadPageSetsTheAddress) {
    const char* const captions[] = {"Adresse [COM]", "Address [COM]", "Adresse [COM]"};
    for (int language : {0, 1, 2}) {
        SetLanguageIndex(language);
        BuildTranslationTable();
        for (const char* cls : {"TSerai18", "TSerai610", "TSerai812", "T8KanalInterface", "TADS12"}) {
            SCOPED_TRACE(cls);
            TScriptedPresenter presenter;
            TScopedPresenter scope(presenter);
            std::unique_ptr<TBauteil> object = CreateComponentByName(cls);
            auto& hardware = dynamic_cast<TBTHardware&>(*object);
            // The script plays the user while EditProperties runs below. It returns int, so the
            // fatal gtest checks, which need a void function, cannot be used; a missing row is
            // therefore handled by hand with a return of 2, which also fails the result check
            // after the dialog.
            presenter.script = [&](TPropDialog& dialog) {
                EXPECT_NE(FindRow(dialog.Page(), "COM1=03F8 COM2=02F8 COM3=03E8 COM4=02E8"), nullptr);
                auto* row = dynamic_cast<TEditProp*>(FindRow(dialog.Page(), captions[language]));
                EXPECT_NE(row, nullptr);
                if (row == nullptr) return 2;
                // The address is shown with four digits, 03F8, yet may be typed without the
                // leading zero: 2F8 is read as hex 0x2F8.
                EXPECT_EQ(row->EditEditor().Text().toStdString(), "03F8");
                row->EditEditor().SetText("2F8");
                return 1;
            };
            EXPECT_EQ(hardware.EditProperties(), 1);
            // The typed address has to arrive in the driver and in its port, each of which keeps a
            // BaseAddress of its own.
            EXPECT_EQ(hardware.Driver->BaseAddress, 0x2F8);
            EXPECT_EQ(hardware.Driver->SubPorts[0]->BaseAddress, 0x2F8);
        }
    }
}

TEST_F(ComLineCommonTest, RegisterRoadRequestsItsRegisters) {
    // The field last is the highest offset a driver asks for. With base 0x2E8, an offset of 6
    // grants up to 0x2EE and refuses 0x2EF; the 8 of TADS12 grants up to 0x2F0 and refuses 0x2F1.
    const struct {
        const char* cls;
        uint16_t last;
    } drivers[] = {{"TSerai18", 6}, {"TSerai610", 6}, {"TSerai812", 6}, {"T8KanalInterface", 6}, {"TADS12", 8}};
    for (const auto& d : drivers) {
        SCOPED_TRACE(d.cls);
        auto driver = Make(d.cls);
        // The address is set before SimStart because the start asks for the range counted from it;
        // the default would be 0x3F8.
        driver->BaseAddress = 0x2E8;
        driver->UpdatePorts();
        driver->SimStart();
        EXPECT_TRUE(DirectPortAccess());
        EXPECT_TRUE(device.Granted(0x2E8));
        EXPECT_TRUE(device.Granted(0x2E8u + d.last));
        EXPECT_FALSE(device.Granted(0x2E8u + d.last + 1));
        driver->SimStop();
        // Takes back the widest range of the table, 0x2E8 to 0x2F0, so that a grant left by one
        // driver cannot satisfy the checks of the next.
        NT40().SetPortAccess(0x2E8, 0x2F0, false);
    }
}

TEST_F(ComLineCommonTest, RecordsOfBothRoads) {
    for (const char* cls : {"TSerai18_API", "TSerai610_API", "TSerai812_API", "T8KanalInterface_API", "TADS12_API",
                            "TLTC2400"}) {
        SCOPED_TRACE(cls);
        auto driver = Make(cls);
        auto& serial = dynamic_cast<TSerialInterface&>(*driver);
        serial.SetComPort(kCom);
        const QByteArray record = WriteRecord([&](QIODevice* s, TWriter& w) { driver->writeToStream(s, w); });
        // Fatal, as back() on an empty array is not allowed.
        ASSERT_FALSE(record.isEmpty());
        EXPECT_EQ(static_cast<uint8_t>(record.back()), kCom);
        // The second driver has had no SetComPort, so its number can come from the record alone.
        // Its port must also share the Comm of the interface, otherwise the two would work on
        // different lines.
        auto read = Make(cls);
        ReadRecord(record, [&](QIODevice* s, TReader& r) { read->readFromStream(s, r); });
        auto& readSerial = dynamic_cast<TSerialInterface&>(*read);
        EXPECT_EQ(readSerial.ComNumber(), kCom);
        EXPECT_EQ(dynamic_cast<TSerialPort&>(*read->SubPorts[0]).Comm, readSerial.Comm());
        SerialPortTable().FreeAll();
    }
    for (const char* cls : {"TSerai18", "TSerai610", "TSerai812", "T8KanalInterface", "TADS12"}) {
        SCOPED_TRACE(cls);
        auto driver = Make(cls);
        // COM2's address differs from the default 0x3F8 of a new driver, so the comparison after
        // reading fails if the address was not restored.
        driver->BaseAddress = 0x2F8;
        driver->UpdatePorts();
        const QByteArray record = WriteRecord([&](QIODevice* s, TWriter& w) { driver->writeToStream(s, w); });
        auto read = Make(cls);
        ReadRecord(record, [&](QIODevice* s, TReader& r) { read->readFromStream(s, r); });
        EXPECT_EQ(read->BaseAddress, 0x2F8);
    }
}


TEST_F(ComLineCommonTest, RegisterRoadWithoutPortAccessWarnsAndReadsNothing) {
    // Makes opening the device fail; it must be set before the first SimStart.
    device.openResult = platform::kPortDeviceNotOpen;
    TSerai18 serai18;
    TSerai610 serai610;
    TSerai812 serai812;
    serai18.SimStart();
    serai610.SimStart();
    serai812.SimStart();
    for (TIOInterface* driver : std::initializer_list<TIOInterface*>{&serai18, &serai610, &serai812}) {
        // Sets every pin to 1 after the start, so that a pin which was read as 0 can be told from
        // one that was not written at all.
        for (auto& pin : driver->SubPorts[0]->Pins) pin->Value = 1.0L;
    }
    // Three drivers fail to get access, but there is a single warning, which carries the name of
    // the one started first.
    EXPECT_EQ(warnings, (std::vector<std::string>{"SERAI 1-8|Port access failed!"}));
    for (int step = 0; step < 3; ++step) {
        clock.AdvanceMs(3);
        serai18.MachEsJetzt();
        serai610.MachEsJetzt();
        serai812.MachEsJetzt();
    }
    // Reads answer 3: CTS and DSR clear, so the 1-8 and 8-12 read 0 and the 6-10 never converts.
    EXPECT_EQ(serai18.SubPorts[0]->Pins[0]->Value, 0.0L);
    for (int n = 0; n < 3; ++n) EXPECT_EQ(serai812.Port().Pins[static_cast<std::size_t>(n)]->Value, 0.0L) << n;
    for (const auto& pin : serai610.Port().Pins) EXPECT_EQ(pin->Value, 1.0L) << pin->Label;
    EXPECT_EQ(serai610.Port().Channel, 0);
    serai18.SimStop();
    serai610.SimStop();
    serai812.SimStop();
}

}  // namespace
}  // namespace nemrix::hwtest
