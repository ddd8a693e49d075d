// The laboratory instruments as the palette and the files see them: names, captions and pins in
// the three languages, line settings, records, the old component class names, and the line
// buffer their ports share.
#include <gtest/gtest.h>

#include <QBuffer>

#include "core/board/Schaltung.h"
#include "hardware/meters/Io_Digi35.h"
#include "hardware/meters/Io_MXG9810A.h"
#include "hardware/meters/Io_Motech.h"
#include "hardware/meters/Io_P500.h"
#include "hardware/meters/Io_Sartorius.h"
#include "hardware/meters/test_InstrumentFixture.h"

namespace nemrix::hwtest {
namespace {

using SerialInstrumentTest = InstrumentTest;

// Builds a driver from its registered class name, as a stored file would name it. The cast is
// tried while the first pointer still owns the object, so an object that is no driver is freed on
// return and the caller gets null.
std::unique_ptr<TIOInterface> NewDriver(const std::string& className) {
    std::unique_ptr<TPersistent> object = FindClass(className).Create();
    auto* driver = dynamic_cast<TIOInterface*>(object.get());
    if (driver == nullptr) return nullptr;
    // Ownership passes to the returned pointer; without the release both would delete the object.
    object.release();
    return std::unique_ptr<TIOInterface>(driver);
}

// Keeps the order of SubPorts, so the comparison also fixes which port comes first.
std::vector<std::string> PortNames(const TIOInterface& driver) {
    std::vector<std::string> names;
    for (const auto& port : driver.SubPorts) names.push_back(port->Name);
    return names;
}

TEST_F(SerialInstrumentTest, NamesCaptionsAndCountsInThreeLanguages) {
    // The arrays are indexed by language: 0 German, 1 English, 2 French. Accented letters are
    // single Latin-1 bytes such as \xE8, and "\r" splits a caption over two lines, so UTF-8 text
    // or another line break would not match.
    struct TIdentity {
        const char* className;
        std::array<const char*, 3> name, bibo, caption;
        std::array<std::vector<std::string>, 3> ports;
        const char* prefix;
        bool legacy;
        int inputs, outputs, help;
    };
    const TIdentity cases[] = {
        {"TSartoriusInterface",
         {"Sartorius-Waage", "Sartorius scale", "Balance Sartorius"},
         {"Sartorius-Waage", "Sartorius-Scales", "Balances Sartorius"},
         {"SAR", "SAR", "SAR"},
         {{{"Sartorius-Waage"}, {"Sartorius scales"}, {"Balances Sartorius"}}},
         "SAR", false, 0, 3, 18765},
        {"TP500",
         {"Dostmann Thermometer", "Dostmann thermometer", "Thermom\xE8tre Dostmann"},
         {"Dostmann\rThermometer", "Dostmann\rthermometer", "Thermom\xE8tre\rDostmann"},
         {"TMP", "TMP", "TMP"},
         {{{"Temperaturf\xFChler"}, {"Temperature sensors"}, {"Capteurs de temp\xE9rature"}}},
         "TMP-", true, 0, 1, 35500},
        {"TMotech_LPS305",
         {"MOTECH LPS-300 Serie", "MOTECH LPS-300 Series", "S\xE9rie MOTECH LPS-300"},
         {"MOTECH LPS\r300 Serie", "MOTECH LPS\r300 Series", "S\xE9rie 300\rMOTECH LPS"},
         {"MOTECH LPS-300 Serie", "MOTECH LPS-300 Series", "S\xE9rie MOTECH LPS-300"},
         {{{"Steuerregister", "Statusregister"},
           {"Control register", "Status register"},
           {"Registre cont\xF4le", "Registre \xE9tat"}}},
         "LPS", true, 11, 13, 35500},
        {"TVoltcraft_Digi35CPU",
         {"Voltcraft DIGI 35 CPU", "Voltcraft DIGI 35 CPU", "Voltcraft DIGI 35 CPU"},
         {"Voltcraft\rDIGI 35 CPU", "Voltcraft\rDIGI 35 CPU", "Voltcraft\rDIGI 35 CPU"},
         {"DIGI 35", "DIGI 35", "DIGI 35"},
         {{{"Steuerport"}, {"Control port"}, {"Contr\xF4le port"}}},
         "PS", true, 3, 0, 35500},
        {"TVoltcraft_MXG9810A",
         {"Voltcraft MXG-9810A", "Voltcraft MXG-9810A", "Voltcraft MXG-9810A"},
         {"Voltcraft\rMXG-9810A", "Voltcraft\rMXG-9810A", "Voltcraft\rMXG-9810A"},
         {"MXG-9810A", "MXG-9810A", "MXG-9810A"},
         {{{"Status"}, {"Status"}, {"Status"}}},
         "MXG", false, 0, 5, 35500},
    };
    for (int language = 0; language < 3; ++language) {
        // Set before the drivers are built: the texts are read from a fresh driver for each
        // language, and no existing driver is expected to change its texts afterwards.
        SetLanguageIndex(language);
        for (const TIdentity& c : cases) {
            // Names class and language in each failure message, as the same checks run for 15
            // combinations.
            const std::string what = std::string(c.className) + " in language " + std::to_string(language);
            std::unique_ptr<TIOInterface> driver = NewDriver(c.className);
            // Stops the test here, since the checks below go through the pointer.
            ASSERT_NE(driver, nullptr) << what;
            const auto i = static_cast<std::size_t>(language);
            EXPECT_EQ(driver->Name, c.name[i]) << what;
            EXPECT_EQ(driver->BiboName(), c.bibo[i]) << what;
            EXPECT_EQ(driver->Beschriftung(), c.caption[i]) << what;
            EXPECT_EQ(PortNames(*driver), c.ports[i]) << what;
            EXPECT_EQ(driver->Praefix(), c.prefix) << what;
            EXPECT_EQ(driver->IsLegacy, c.legacy) << what;
            // For the MOTECH supply these are 11 inputs and 13 outputs, the pins of its control
            // and status registers; the last test with this driver finds the same numbers on the
            // component.
            EXPECT_EQ(driver->InputCount, c.inputs) << what;
            EXPECT_EQ(driver->OutputCount(), c.outputs) << what;
            EXPECT_EQ(driver->HelpContext, c.help) << what;
        }
    }
}

TEST_F(SerialInstrumentTest, PinTextsFollowTheLanguageAndAFourthLanguageGivesTheSuppliesNoPins) {
    // Port and pin count from 0. Some literals are split, as in "\xDC" "berlast", because the b
    // and e that follow are hexadecimal digits and would be read as part of the escape.
    const struct {
        int language;
        const char* className;
        int port, pin;
        const char* description;
        const char* label;
        // Upper end of the pin's range, which can depend on the language too: the MOTECH voltage
        // pins reach 30.0 in German and 32.0 in English and French.
        long double high;
    } cases[] = {
        {0, "TMotech_LPS305", 0, 0, "Spannung V1(+)", "V1+", 30.0L},
        {1, "TMotech_LPS305", 0, 0, "Voltage V1(+)", "V1+", 32.0L},
        {2, "TMotech_LPS305", 0, 1, "Tension V2(-)", "V2-", 32.0L},
        {0, "TMotech_LPS305", 0, 2, "Ausg\xE4nge ein/aus", "OE", 5.0L},
        {2, "TMotech_LPS305", 0, 10, "Compensation sortie CC", "LOW", 5.0L},
        {1, "TMotech_LPS305", 0, 4, "Current I2", "I2-", 2.5L},
        {0, "TMotech_LPS305", 1, 1, "Spannung V2(-)", "V2-", 30.0L},
        {2, "TMotech_LPS305", 1, 2, "CC/CV Mode CH1", "CC1", 5.0L},
        {0, "TMotech_LPS305", 1, 9, "Digital \xDC" "berlast", "DOL", 5.0L},
        {0, "TMotech_LPS305", 1, 10, "L\xFC" "fter ein/aus", "FAN", 5.0L},
        {2, "TMotech_LPS305", 1, 12, "Compensation sortie CC", "CCC", 5.0L},
        {2, "TVoltcraft_Digi35CPU", 0, 1, "Contr\xF4le amp\xE9rage", "I", 2.5L},
        {0, "TVoltcraft_Digi35CPU", 0, 0, "Ausgangsspannung", "U", 35.0L},
        {1, "TVoltcraft_Digi35CPU", 0, 2, "Keyboard enable", "EN", 5.0L},
        {0, "TVoltcraft_MXG9810A", 0, 0, "Frequenz", "FRQ", 0.0L},
        {2, "TVoltcraft_MXG9810A", 0, 4, "Att\xE9nuateur", "ATT", 5.0L},
        {1, "TVoltcraft_MXG9810A", 0, 1, "Gate time", "GT", 10.0L},
        {2, "TP500", 0, 0, "Temp\xE9rature 1", "T1", 5.0L},
        {0, "TSartoriusInterface", 0, 0, "Wert", "Z", 5.0L},
    };
    for (const auto& c : cases) {
        SetLanguageIndex(c.language);
        std::unique_ptr<TIOInterface> driver = NewDriver(c.className);
        // at() throws on a port or pin that does not exist, so a shortened pin list fails the test
        // instead of reading past the end. The reference holds as long as the driver of this pass.
        const TPin& pin = *driver->SubPorts.at(std::size_t(c.port))->Pins.at(std::size_t(c.pin));
        EXPECT_EQ(pin.Description, c.description) << c.className << " " << c.label;
        EXPECT_EQ(pin.Label, c.label);
        EXPECT_EQ(pin.RangeMax, c.high) << c.label;
    }
    // Index 3 has no texts of its own. These three drivers must still be created, just without any
    // pins; the scale and the thermometer are not part of this rule.
    SetLanguageIndex(3);
    for (const char* className : {"TMotech_LPS305", "TVoltcraft_Digi35CPU", "TVoltcraft_MXG9810A"}) {
        std::unique_ptr<TIOInterface> driver = NewDriver(className);
        EXPECT_EQ(driver->PinCountOfPorts(), 0) << className;
    }
}

TEST_F(SerialInstrumentTest, EachInstrumentSetsItsLineOnTheSharedPortObject) {
    // Data bits and parity are missing from the table because all four instruments expect 8 and
    // none.
    const struct {
        const char* className;
        TBaudRate rate;
        TStopBits stop;
        bool multimeter;
    } cases[] = {
        {"TP500", TBaudRate::___2400, TStopBits::_2, false},
        {"TMotech_LPS305", TBaudRate::___2400, TStopBits::_1, false},
        {"TVoltcraft_Digi35CPU", TBaudRate::___9600, TStopBits::_1, false},
        {"TVoltcraft_MXG9810A", TBaudRate::___9600, TStopBits::_1, true},
    };
    for (const auto& c : cases) {
        // Drops the port object of the previous case, so that its settings cannot pass for those
        // of this one.
        SerialPortTable().FreeAll();
        std::unique_ptr<TIOInterface> driver = NewDriver(c.className);
        auto& serial = static_cast<TSerialInterface&>(*driver);
        // A port object that another driver left with other settings.
        std::shared_ptr<TCate> comm = SerialPortTable().Obtain(kCom);
        // Rate, parity, data bits and the multimeter flag are all set to something other than the
        // expected value, so a setting that InitComPort leaves untouched shows up below.
        comm->SetBaudRate(TBaudRate::__19200);
        comm->SetParity(TParity::Even);
        comm->SetDatabits(TDataBits::_7);
        // The opposite of what the case expects, so the flag has to be written whether it should
        // end up true or false.
        comm->SetMultimeter(!c.multimeter);
        comm->SetBisteGDM(true);
        comm->SetFlowControl(TFlowControl::fcCTS);
        serial.InitComPort(*comm);
        EXPECT_EQ(comm->BaudRate(), c.rate) << c.className;
        EXPECT_EQ(comm->Databits(), TDataBits::_8) << c.className;
        EXPECT_EQ(comm->Parity(), TParity::None) << c.className;
        EXPECT_EQ(comm->Stopbits(), c.stop) << c.className;
        EXPECT_EQ(comm->Multimeter(), c.multimeter) << c.className;
        // Only this supply is required to clear the flag and the flow control set above; for the
        // others the test makes no statement.
        if (std::string(c.className) == "TVoltcraft_Digi35CPU") {
            EXPECT_FALSE(comm->BisteGDM());
            EXPECT_EQ(comm->FlowControl(), TFlowControl::fcNone);
        }
    }
}

// Each driver is written, read into a new object and written again. Identical bytes the second
// time show that reading neither loses nor adds anything.
TEST_F(SerialInstrumentTest, RecordsEndInTheComByteAndRoundTripByteForByte) {
    for (const char* className :
         {"TSartoriusInterface", "TP500", "TMotech_LPS305", "TVoltcraft_Digi35CPU", "TVoltcraft_MXG9810A"}) {
        SerialPortTable().FreeAll();
        std::unique_ptr<TIOInterface> driver = NewDriver(className);
        auto& serial = static_cast<TSerialInterface&>(*driver);
        serial.SetComPort(3);
        const bool meter = std::string(className) == "TSartoriusInterface";  // its pins follow the decoder
        // A new driver starts with its own label, T1 for the thermometer, so an "X1" after reading
        // can only come from the record. It is set before the pin table is built and the record
        // written.
        if (!meter) driver->SubPorts[0]->Pins[0]->Label = "X1";  // a label the user changed
        driver->BuildPinTable();
        const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver->writeToStream(s, w); });
        if (!meter) {
            EXPECT_EQ(data.right(1), QByteArray("\x03", 1)) << className << ": the COM number as one raw byte";
            // The qualified call skips the driver's own override and writes the base part alone.
            // The full record must be exactly this plus the COM byte, so any further field added
            // to one of these drivers breaks the check.
            const QByteArray base = WriteRecord([&](QIODevice* s, TWriter& w) { driver->TIOInterface::writeToStream(s, w); });
            EXPECT_EQ(data, base + QByteArray("\x03", 1)) << className;
        }
        // The port object used for writing is gone before the second driver reads, so the number 3
        // has to come from the record.
        SerialPortTable().FreeAll();
        std::unique_ptr<TIOInterface> reopened = NewDriver(className);
        ReadRecord(data, [&](QIODevice* s, TReader& r) { reopened->readFromStream(s, r); });
        EXPECT_EQ(static_cast<TSerialInterface&>(*reopened).ComNumber(), 3) << className;
        // The scale's pin keeps the "Z" it has by itself, as its label was not changed above.
        EXPECT_EQ(reopened->SubPorts[0]->Pins[0]->Label, meter ? "Z" : "X1") << className;
        const QByteArray again = WriteRecord([&](QIODevice* s, TWriter& w) { reopened->writeToStream(s, w); });
        EXPECT_EQ(again, data) << className;
    }
    // A record cut before its COM byte is a read error.
    std::unique_ptr<TIOInterface> driver = NewDriver("TP500");
    QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver->writeToStream(s, w); });
    // Removes just the COM byte and leaves the base record whole, so it is the read of the
    // driver's own last byte that has to throw, not yield a default number.
    data.chop(1);
    std::unique_ptr<TIOInterface> reopened = NewDriver("TP500");
    EXPECT_THROW(ReadRecord(data, [&](QIODevice* s, TReader& r) { reopened->readFromStream(s, r); }), EReadError);
}

TEST_F(SerialInstrumentTest, OldComponentNameOpensTheSupply) {
    // The name of a driver is enough here: the result is a hardware component that already owns a
    // driver of that class.
    std::unique_ptr<TBauteil> object = CreateComponentByName("TMotech_LPS305");
    auto* hardware = dynamic_cast<TBTHardware*>(object.get());
    ASSERT_NE(hardware, nullptr);
    // A number other than a new driver would be expected to hold, so that finding 4 again below
    // proves the driver record was read.
    static_cast<TSerialInterface&>(*hardware->Driver).SetComPort(4);
    // A board block as an older version stored it: the component under its own class name, the
    // component record, then the driver record.
    const QByteArray block = WriteRecord([&](QIODevice* s, TWriter& w) {
        w.WriteInteger(1);
        // The old name stands where the current class name would be; reading has to map it to a
        // hardware component with the matching driver.
        w.WriteString("TBTMotech300");
        // Called with its class name, so that only the common component part is written and
        // nothing a hardware component might add. The driver record follows directly, and the
        // reader relies on this order.
        hardware->TGrundBT::WriteToStream(s, w);
        hardware->Driver->writeToStream(s, w);
        w.WriteBoolean(false);
    });
    test::CircuitHarness h;
    ReadRecord(block, [&](QIODevice* s, TReader& r) { h.Main().ReadObjects(s, r, 45); });
    TBTHardware* read = nullptr;
    // The block holds a single component, so the one hardware object found is the one just read.
    for (const auto& o : h.Main().Objects) {
        if (auto* hw = dynamic_cast<TBTHardware*>(o.get())) read = hw;
    }
    ASSERT_NE(read, nullptr);
    // The old name carries no driver class in the block, so the type of the driver shows that the
    // name was mapped correctly.
    auto* supply = dynamic_cast<TMotech_LPS305*>(read->Driver.get());
    ASSERT_NE(supply, nullptr);
    EXPECT_EQ(supply->ComNumber(), 4);
    // The component takes its connections from the driver: one for each of the 11 control pins and
    // 13 status pins.
    EXPECT_EQ(read->Inputs.size(), 11u);
    EXPECT_EQ(read->Outputs.size(), 13u);
}

TEST(LineBufferTest, LinesEndsAndOverlongLines) {
    // Chunks are fed in order, and pending is what remains after the last line end. In the first
    // row "3" waits for the next chunk and becomes "34". A line feed after CR is dropped even when
    // it arrives in a later read. With "\n" as the end, a CR stays in the line: "23.4\r".
    const struct {
        char end;
        bool dropLineFeed;
        // A line may hold 4096 characters. One more and it is discarded as a whole up to its end:
        // after 5000 x the following "yy" still belongs to the discarded line, and "7.5" is the
        // first one delivered again. In the last row only the "z" after the line end remains.
        std::vector<std::string> chunks;
        std::vector<std::string> lines;
        std::string pending;
    } cases[] = {
        {'\r', true, {"12.5\r\n3", "4\r\nOK\r"}, {"12.5", "34", "OK"}, ""},
        {'\r', true, {"1\r", "\n2\r\n"}, {"1", "2"}, ""},  // CR and LF in two reads
        {'\r', false, {"a\r\nb\r"}, {"a", "\nb"}, ""},    // CR alone ends a line
        {'\n', false, {"23.4\r\n-3"}, {"23.4\r"}, "-3"},
        {'\r', true, {std::string(5000, 'x'), "yy\r\n7.5\r\n"}, {"7.5"}, ""},
        {'\r', true, {std::string(4096, 'x') + "\r"}, {std::string(4096, 'x')}, ""},
        {'\r', true, {std::string(4097, 'x') + "\rz"}, {}, "z"},
    };
    for (const auto& c : cases) {
        // One buffer serves all chunks of a case, since the unfinished line and the state of an
        // overlong one must carry over from read to read.
        TLineBuffer buffer(c.end, c.dropLineFeed);
        std::vector<std::string> lines;
        // Finished lines are added to the same list, so it holds those of all chunks in order.
        for (const std::string& chunk : c.chunks) buffer.Append(chunk, lines);
        // The message is cut to 12 characters because some chunks are thousands long.
        EXPECT_EQ(lines, c.lines) << c.chunks.front().substr(0, 12);
        EXPECT_EQ(buffer.Pending(), c.pending);
    }
}

}  // namespace
}  // namespace nemrix::hwtest
