// The serial driver base against a real peer: a pseudo-terminal pair whose master end the test
// plays as the device, mapped to a COM number through the settings file's device table. Also the
// shared table of port objects, the COM number in records and settings, and the COM row.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include "common/PtyPeer.h"
#include "common/TestSupport.h"
#include "core/stream/IniFile.h"
#include "hardware/framework/DriverRun.h"
#include "hardware/framework/IO_srial.h"
#include "hardware/framework/test_HardwareFixture.h"

namespace nemrix::hwtest {
namespace {

using test::SpinUntil;

using test::MapComPort;
using test::PtyPeer;

// Sends the byte of its pins whenever it changed.
class TTestSerialOutPort : public TSerialDOutPort {
    NEMRIX_CLASS(TTestSerialOutPort, TSerialDOutPort)
public:
    void MachEsJetzt() override {
        const auto byte = static_cast<uint8_t>(GetPinsAsWord());
        if (byte == last) return;
        if (Comm->Write(&byte, 1) == 1) last = byte;
    }
    int last = -1;
};

// Shows the last byte the device sent.
class TTestSerialInPort : public TSerialDInPort {
    NEMRIX_CLASS(TTestSerialInPort, TSerialDInPort)
public:
    void MachEsJetzt() override {
        if (!received.empty()) SetPinsFromWord(static_cast<uint8_t>(received.back()));
    }
    std::string received;
};

// A serial test module: an output byte and an input byte; its COM number as one raw byte after the
// driver record; fixed line settings of its own.
class TTestSerialDriver : public TSerialInterface {
    NEMRIX_CLASS(TTestSerialDriver, TSerialInterface)
public:
    TTestSerialDriver() {
        Name = "Testmodul";
        SubPorts.push_back(std::make_unique<TTestSerialOutPort>());
        SubPorts.push_back(std::make_unique<TTestSerialInPort>());
        BuildPinTable();
        UpdatePorts();
        HelpContext = 35502;
    }
    TTestSerialOutPort& Out() const { return static_cast<TTestSerialOutPort&>(*SubPorts[0]); }
    TTestSerialInPort& In() const { return static_cast<TTestSerialInPort&>(*SubPorts[1]); }

    std::string BiboName() const override { return "Testmodul seriell"; }

    void InitComPort(TCate& comm) override {
        TSerialInterface::InitComPort(comm);
        ++inits;
        comm.SetBaudRate(baudRate);
        comm.SetDatabits(dataBits);
        comm.SetParity(TParity::None);
        comm.SetStopbits(TStopBits::_1);
        comm.SetBisteGDM(bisteGDM);
    }
    void SimStart() override {
        TSerialInterface::SimStart();
        Comm()->OnRxChar = [this](TCustomComm* sender, int32_t count) {
            onGuiThread = onGuiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
            std::string bytes(static_cast<std::size_t>(count), '\0');
            const int32_t got = sender->Read(bytes.data(), count);
            In().received += bytes.substr(0, static_cast<std::size_t>(std::max(got, 0)));
        };
    }
    void writeToStream(QIODevice* stream, TWriter& writer) override {
        TSerialInterface::writeToStream(stream, writer);
        const auto com = static_cast<uint8_t>(ComNumber());
        writer.Write(&com, 1);
    }
    void readFromStream(QIODevice* stream, TReader& reader) override {
        TSerialInterface::readFromStream(stream, reader);
        uint8_t com = 0;
        reader.Read(&com, 1);
        SetComPort(com);
        UpdatePorts();
    }

    TBaudRate baudRate = TBaudRate::__19200;
    TDataBits dataBits = TDataBits::_8;
    bool bisteGDM = false;
    int inits = 0;
    bool onGuiThread = true;
};

// A module whose user chooses the baud rate.
class TTestBaudDriver : public TTestSerialDriver {
    NEMRIX_CLASS(TTestBaudDriver, TTestSerialDriver)
public:
    void getKonfigData() override {
        TTestSerialDriver::getKonfigData();
        ConfigPage().AddComboRow("Baud", SerialLineChoice().BaudRate, SerialBaudRates(), kComRowWidth);
    }
};

// A module whose dialog reaches its device itself (an upload through the port).
class TTestUploadDriver : public TTestSerialDriver {
    NEMRIX_CLASS(TTestUploadDriver, TTestSerialDriver)
};

class SerialDriverTest : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterClass<TTestSerialDriver>();
        RegisterClass<TTestBaudDriver>();
        RegisterClass<TTestUploadDriver>();
        MarkDialogUsesDevice(TTestUploadDriver::ClassInfo());
        SerialPortTable().FreeAll();
    }
    void TearDown() override {
        SerialPortTable().FreeAll();
        ResetComDevices();
        HardwareTest::TearDown();
    }


    std::unique_ptr<TBTHardware> Hosted(const char* className = "TTestSerialDriver") {
        std::unique_ptr<TBauteil> object = CreateComponentByName(className);
        auto* hardware = dynamic_cast<TBTHardware*>(object.get());
        if (hardware == nullptr) return nullptr;
        object.release();
        return std::unique_ptr<TBTHardware>(hardware);
    }
};

TEST_F(SerialDriverTest, PortClassesAndNames) {
    const struct { int language; const char* driver; const char* out; const char* in; } languages[] = {
        {0, "Serielle Schnittstelle", "8-Bit Digital Ausgang", "8-Bit Digitaleingang"},
        {1, "Serial interface", "8 bit digital output", "8 bit digital input"},
        {2, "Interface s\xE9rie", "Sortie digitale 8 bits", "Entr\xE9" "e digitale 8 bits"},
    };
    for (const auto& l : languages) {
        SetLanguageIndex(l.language);
        TSerialInterface driver;
        TSerialDOutPort out;
        TSerialDInPort in;
        EXPECT_EQ(driver.Name, l.driver);
        EXPECT_EQ(out.Name, l.out);
        EXPECT_EQ(in.Name, l.in);
    }
    SetLanguageIndex(0);
    TSerialDOutPort out;
    TSerialDInPort in;
    ASSERT_EQ(out.PinCount(), 8);
    ASSERT_EQ(in.PinCount(), 8);
    EXPECT_EQ(out.Pins[7]->Description, "Bit 7");
    EXPECT_EQ(out.Pins[7]->Label, "DO7");
    EXPECT_EQ(out.Pins[7]->Direction, 1);
    EXPECT_EQ(in.Pins[3]->Label, "DI3");
    EXPECT_EQ(in.Pins[3]->Direction, 0);
    EXPECT_EQ(in.Pins[3]->RangeMax, 5.0L);
    EXPECT_FALSE(out.IsInputPort);
    EXPECT_TRUE(in.IsInputPort);

    TSerialInterface driver;
    EXPECT_EQ(driver.ComNumber(), 0);
    EXPECT_EQ(driver.BaseAddress, 0);
}

TEST_F(SerialDriverTest, MovingToAnotherNumberCarriesTheLineSettings) {
    TTestSerialDriver a;
    TTestSerialDriver b;
    b.baudRate = TBaudRate::___2400;
    a.SetComPort(3);
    b.SetComPort(3);
    a.UpdatePorts();
    std::shared_ptr<TCate> com3 = a.Comm();
    EXPECT_EQ(b.Comm(), com3);  // one object per number
    EXPECT_EQ(com3->ReadBufferSize(), 16000);
    com3->SetBaudRate(TBaudRate::__57600);
    com3->SetParity(TParity::Even);
    com3->SetDatabits(TDataBits::_7);
    com3->SetStopbits(TStopBits::_2);

    a.SetComPort(5);
    EXPECT_EQ(a.ComNumber(), 5);
    EXPECT_EQ(a.BaseAddress, 5);
    EXPECT_EQ(SerialPortTable().Entry(3), nullptr);
    std::shared_ptr<TCate> com5 = a.Comm();
    EXPECT_EQ(com5->BaudRate(), TBaudRate::__57600);
    EXPECT_EQ(com5->Parity(), TParity::Even);
    EXPECT_EQ(com5->Databits(), TDataBits::_7);
    EXPECT_EQ(com5->Stopbits(), TStopBits::_2);
    EXPECT_EQ(com5->ReadBufferSize(), 16000);
    // The sub-ports still hold the released object (closed, harmless) until the next UpdatePorts.
    EXPECT_EQ(a.Out().Comm, com3);
    a.UpdatePorts();
    EXPECT_EQ(a.Out().Comm, com5);
    EXPECT_EQ(a.In().Comm, com5);

    // The driver still on COM 3 gets a fresh object with its own device settings.
    const int initsBefore = b.inits;
    std::shared_ptr<TCate> fresh = b.Comm();
    EXPECT_NE(fresh, com3);
    EXPECT_EQ(b.inits, initsBefore + 1);
    EXPECT_EQ(fresh->BaudRate(), TBaudRate::___2400);
    EXPECT_EQ(fresh->ReadBufferSize(), 4096);  // made by Comm, not by SetComPort

    // Out of range or unchanged: nothing; 100 is accepted.
    for (int k : {101, -1, 5}) {
        a.SetComPort(k);
        EXPECT_EQ(a.ComNumber(), 5) << k;
        EXPECT_NE(SerialPortTable().Entry(5), nullptr) << k;
    }
    a.SetComPort(100);
    EXPECT_EQ(a.ComNumber(), 100);
    EXPECT_EQ(a.BaseAddress, 100);
}

TEST_F(SerialDriverTest, BytesBothWaysAndEventsOnTheGuiThread) {
    PtyPeer peer;
    ASSERT_TRUE(peer.Ok());
    MapComPort(7, peer.Path());
    auto hardware = Hosted();
    ASSERT_NE(hardware, nullptr);
    auto& driver = static_cast<TTestSerialDriver&>(*hardware->Driver);
    driver.SetComPort(7);
    hardware->SimStart();
    ASSERT_TRUE(driver.Comm()->IsOpen());
    EXPECT_EQ(driver.Comm()->Port(), 7);
    EXPECT_EQ(driver.Comm()->BaudRate(), TBaudRate::__19200);
    EXPECT_EQ(driver.Out().Comm, driver.Comm());

    // Component inputs -> the device.
    TBauteilPin high;
    high.Value = 5.0L;
    TBauteilPin low;
    for (int i = 0; i < 8; ++i) hardware->Inputs[static_cast<std::size_t>(i)]->Source = (0xA5 >> i) & 1 ? &high : &low;
    hardware->Calculate();
    EXPECT_EQ(peer.ReceiveCount(1), "\xA5");

    // The device -> the driver's receive handler on the GUI thread -> the component outputs.
    peer.Send("\x12\x3C");
    ASSERT_TRUE(SpinUntil([&] { return driver.In().received.size() >= 2; }));
    EXPECT_EQ(driver.In().received, "\x12\x3C");
    EXPECT_TRUE(driver.onGuiThread);
    hardware->Calculate();
    // Component output 0 is the input port's last pin (bit 7).
    std::string bits;
    for (const auto& pin : hardware->Outputs) bits += pin->Value > 2.5L ? '1' : '0';
    EXPECT_EQ(bits, "00111100");

    hardware->SimStop();
    EXPECT_FALSE(driver.Comm()->IsOpen());
    EXPECT_EQ(driver.Comm()->Port(), NoPort);
}

TEST_F(SerialDriverTest, TwoDriversOnOneNumberShareOnePort) {
    PtyPeer peer;
    ASSERT_TRUE(peer.Ok());
    MapComPort(3, peer.Path());
    TTestSerialDriver first;
    TTestSerialDriver second;
    second.baudRate = TBaudRate::___4800;
    first.SetComPort(3);
    second.SetComPort(3);
    ASSERT_EQ(first.Comm(), second.Comm());

    first.SimStart();
    ASSERT_TRUE(first.Comm()->IsOpen());
    const int secondInits = second.inits;
    second.SimStart();  // finds the port open and leaves it as it is
    EXPECT_EQ(second.inits, secondInits);
    EXPECT_EQ(second.Comm()->BaudRate(), TBaudRate::__19200);
    EXPECT_EQ(first.Out().Comm, second.Out().Comm);

    first.SetPinValue(0, 5.0L);
    first.MachEsJetzt();
    second.SetPinValue(1, 5.0L);
    second.MachEsJetzt();
    EXPECT_EQ(peer.ReceiveCount(2), std::string("\x01\x02", 2));

    // The first driver to stop closes the port for both.
    first.SimStop();
    EXPECT_FALSE(second.Comm()->IsOpen());
    second.SetPinValue(2, 5.0L);
    second.MachEsJetzt();  // writes nothing now
    EXPECT_EQ(second.Out().last, 0x02);
    second.SimStop();

    // The next run re-applies the device settings of whoever starts first.
    second.SimStart();
    EXPECT_EQ(second.Comm()->BaudRate(), TBaudRate::___4800);
    second.SimStop();
}

// Inside a run (RunRestarting) a driver stopped and started again leaves the port it shares open
// with its queues for the other; moved to another number, it leaves the old number's port to the
// other, and the last driver on it lets it go at the run's end (the next run opens a fresh one).
// A driver whose dialog uses its device lets the shared port go for the dialog (which can open it
// then) and opens it again for the other when it starts again or moves away.
TEST_F(SerialDriverTest, APortSharedInTheRunStaysWithTheDriversThatStillUseIt) {
    PtyPeer peer;
    PtyPeer other;
    ASSERT_TRUE(peer.Ok() && other.Ok());
    {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        TIniFile ini((dir.path() + "/NEMRIX.INI").toStdString());
        ini.WriteString(kComPortsSection, "COM3", peer.Path());
        ini.WriteString(kComPortsSection, "COM4", other.Path());
        LoadComDevices(ini);
    }
    const struct {
        const char* name;
        bool upload;  // the restarted driver's dialog uses its device
        bool moves;   // to COM 4 while stopped
    } cases[] = {{"started again", false, false},
                 {"moved to another number", false, true},
                 {"its dialog uploads", true, false},
                 {"its dialog uploads and it moves", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTestSerialDriver stays;
        std::unique_ptr<TTestSerialDriver> restarted =
            c.upload ? std::make_unique<TTestUploadDriver>() : std::make_unique<TTestSerialDriver>();
        stays.SetComPort(3);
        restarted->SetComPort(3);
        stays.SimStart();
        restarted->SimStart();
        const std::shared_ptr<TCate> port = stays.Comm();
        {
            const TRunRestart restart;
            restarted->SimStop();
            if (c.upload) {
                // Free for the dialog's own port object.
                EXPECT_FALSE(port->IsOpen());
                TCate upload;
                upload.SetPort(3);
                EXPECT_TRUE(upload.IsOpen());
                upload.SetPort(NoPort);
            } else {
                EXPECT_TRUE(port->IsOpen());
            }
            if (c.moves) restarted->SetComPort(4);
            restarted->SimStart();
        }
        // The one that stays works on the port the run opened, in both directions (what the port
        // receives goes to the handler the last driver started on it set).
        EXPECT_EQ(SerialPortTable().Entry(3), port);
        EXPECT_TRUE(port->IsOpen());
        peer.Send("\x5A");
        ASSERT_TRUE(test::SpinUntil([&] { return stays.In().received + restarted->In().received == "\x5A"; }, 30000));
        stays.SetPinValue(0, 5.0L);
        stays.MachEsJetzt();
        EXPECT_EQ(peer.ReceiveCount(1), std::string("\x01", 1));
        restarted->SetPinValue(1, 5.0L);
        restarted->MachEsJetzt();
        EXPECT_EQ((c.moves ? other : peer).ReceiveCount(1), std::string("\x02", 1));
        restarted->SimStop();
        stays.SimStop();
        // Let go by the last driver on it once the one moved away had left it.
        EXPECT_FALSE(port->IsOpen());
        EXPECT_EQ(SerialPortTable().Entry(3) == port, !c.moves);
        SerialPortTable().FreeAll();
        peer.ReceiveAll(0);
        other.ReceiveAll(0);
    }
}

TEST_F(SerialDriverTest, PortsThatDoNotOpenLeaveTheRunGoing) {
    // An open that fails inside (the line refuses 4 data bits) is swallowed and the port closed.
    PtyPeer peer;
    ASSERT_TRUE(peer.Ok());
    MapComPort(9, peer.Path());
    TTestSerialDriver refused;
    refused.dataBits = TDataBits::_4;
    refused.SetComPort(9);
    EXPECT_NO_THROW(refused.SimStart());
    EXPECT_FALSE(refused.Comm()->IsOpen());
    EXPECT_EQ(refused.Comm()->Port(), NoPort);
    EXPECT_TRUE(refused.Running);
    refused.SetPinValue(0, 5.0L);
    EXPECT_NO_THROW(refused.MachEsJetzt());
    refused.SimStop();

    // A number without a device.
    TTestSerialDriver missing;
    missing.SetComPort(40);
    EXPECT_NO_THROW(missing.SimStart());
    EXPECT_FALSE(missing.Comm()->IsOpen());
    EXPECT_TRUE(missing.Running);
    missing.SimStop();
    EXPECT_EQ(missing.Comm()->Port(), NoPort);

    // No number at all: nothing opens.
    TTestSerialDriver none;
    none.SimStart();
    EXPECT_FALSE(none.Comm()->IsOpen());
    none.SimStop();
}

TEST_F(SerialDriverTest, DeviceSettingsReachTheLine) {
    PtyPeer peer;
    ASSERT_TRUE(peer.Ok());
    MapComPort(4, peer.Path());
    TTestSerialDriver driver;
    driver.bisteGDM = true;
    driver.SetComPort(4);
    driver.SimStart();
    ASSERT_TRUE(driver.Comm()->IsOpen());
    EXPECT_EQ(driver.Comm()->LineSettingsRecord().flags, 0x1001u);  // RTS raised, DTR dropped
    EXPECT_EQ(driver.Comm()->LineSettingsRecord().baudRate, 19200u);
    driver.SimStop();
}

TEST_F(SerialDriverTest, WriteErrorsReachTheStep) {
    auto peer = std::make_unique<PtyPeer>();
    ASSERT_TRUE(peer->Ok());
    MapComPort(6, peer->Path());
    auto hardware = Hosted();
    auto& driver = static_cast<TTestSerialDriver&>(*hardware->Driver);
    driver.SetComPort(6);
    hardware->SimStart();
    ASSERT_TRUE(driver.Comm()->IsOpen());
    peer.reset();  // the device is gone
    TBauteilPin high;
    high.Value = 5.0L;
    hardware->Inputs[0]->Source = &high;
    EXPECT_THROW(hardware->Calculate(), ECommError);
    hardware->SimStop();
}

TEST_F(SerialDriverTest, ClearingDropsWhatTheDeviceSent) {
    PtyPeer peer;
    ASSERT_TRUE(peer.Ok());
    MapComPort(8, peer.Path());
    TTestSerialDriver driver;
    driver.SetComPort(8);
    driver.SimStart();
    driver.Comm()->OnRxChar = nullptr;  // the bytes stay queued
    peer.Send("abcdef");
    ASSERT_TRUE(SpinUntil([&] { return driver.Comm()->InQueCount() == 6; }));
    driver.SetPinValue(3, 5.0L);
    driver.ClearPins();
    EXPECT_TRUE(driver.Comm()->IsOpen());  // closed and opened again
    EXPECT_EQ(driver.Comm()->Port(), 8);
    EXPECT_EQ(driver.Comm()->InQueCount(), 0);
    EXPECT_EQ(driver.Out().Pins[3]->Value, 0.0L);
    driver.SimStop();
}

TEST_F(SerialDriverTest, ComNumberInTheRecordAndTheSettingsFile) {
    TTestSerialDriver driver;
    driver.SetComPort(12);
    const QByteArray record = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    ASSERT_FALSE(record.isEmpty());
    EXPECT_EQ(static_cast<uint8_t>(record.back()), 12);  // one raw byte after the driver record

    TTestSerialDriver read;
    ReadRecord(record, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
    EXPECT_EQ(read.ComNumber(), 12);
    EXPECT_EQ(read.BaseAddress, 12);
    EXPECT_EQ(read.Out().Comm, SerialPortTable().Entry(12));
    EXPECT_EQ(read.Comm(), driver.Comm());

    // A stored number beyond the table changes nothing.
    QByteArray bad = record;
    bad[bad.size() - 1] = static_cast<char>(0xFF);
    TTestSerialDriver rejected;
    ReadRecord(bad, [&](QIODevice* s, TReader& r) { rejected.readFromStream(s, r); });
    EXPECT_EQ(rejected.ComNumber(), 0);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TIniFile ini((dir.path() + "/HARDWARE.INI").toStdString());
    driver.WriteSettings(ini, "HW1");
    EXPECT_EQ(ini.ReadString("HW1", "Name", ""), "Testmodul");
    EXPECT_EQ(ini.ReadString("HW1", "COM", ""), "12");
    EXPECT_FALSE(ini.ValueExists("HW1", "Basisadresse"));
    TTestSerialDriver fromFile;
    fromFile.ReadSettings(ini, "HW1");
    EXPECT_EQ(fromFile.ComNumber(), 12);
    fromFile.BuildInfoLines();
    EXPECT_EQ(fromFile.InfoLines, (std::vector<std::string>{"Testmodul: Com 12"}));
    // A section without "COM" selects no port.
    fromFile.ReadSettings(ini, "HW2");
    EXPECT_EQ(fromFile.ComNumber(), 0);
    fromFile.BuildInfoLines();
    EXPECT_EQ(fromFile.InfoLines, (std::vector<std::string>{"Testmodul: keine"}));
}

TEST_F(SerialDriverTest, ComRowOnThePropertyPage) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    auto hardware = Hosted("TTestBaudDriver");
    ASSERT_NE(hardware, nullptr);
    auto& driver = static_cast<TTestBaudDriver&>(*hardware->Driver);
    driver.SetComPort(2);
    driver.Comm()->SetBaudRate(TBaudRate::___9600);

    presenter.script = [&](TPropDialog& dialog) {
        const auto& rows = dialog.Page().Rows();
        EXPECT_GE(rows.size(), 2u);
        auto* com = dynamic_cast<TComboProp*>(rows[0]);
        EXPECT_NE(com, nullptr);
        if (com == nullptr) return 2;
        EXPECT_EQ(com->Caption(), "COM");
        EXPECT_EQ(&com->ComboEditor(), driver.ComRow);
        const auto& items = com->ComboEditor().Items();
        EXPECT_EQ(items.size(), 100u);
        EXPECT_EQ(items.front(), "Kein");
        EXPECT_EQ(items[1], "COM 1");
        EXPECT_EQ(items.back(), "COM 99");
        EXPECT_EQ(com->ComboEditor().ComboWidth(), 90);
        EXPECT_EQ(com->ComboEditor().ItemIndex(), 2);
        EXPECT_EQ(PinEdit().Portliste(), driver.PortPointers());
        auto* baud = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Baud"));
        EXPECT_NE(baud, nullptr);
        if (baud == nullptr) return 2;
        EXPECT_EQ(baud->ComboEditor().Text(), "9600");
        com->ComboEditor().UserSelect(7);
        baud->ComboEditor().UserSelect(8);
        return 1;
    };
    EXPECT_EQ(hardware->EditProperties(), 1);
    EXPECT_EQ(presenter.captions.back(), "Testmodul seriell");
    EXPECT_EQ(driver.ComRow, nullptr);  // the rows went with the dialog
    EXPECT_EQ(driver.ComNumber(), 7);
    EXPECT_EQ(driver.BaseAddress, 7);
    EXPECT_EQ(SerialPortTable().Entry(2), nullptr);
    EXPECT_EQ(driver.Comm()->BaudRate(), TBaudRate::__19200);
    EXPECT_EQ(driver.Comm()->ReadBufferSize(), 16000);

    // The shared lists stay for every serial driver.
    EXPECT_EQ(SerialBaudRates().size(), 18u);
    EXPECT_EQ(SerialBaudRates()[14], "256000");
    EXPECT_EQ(SerialBaudRates()[15], "230400");
    EXPECT_EQ(SerialParities(), (std::vector<std::string>{"None", "Odd", "Even", "Mark", "Space"}));
    EXPECT_EQ(SerialDataBits(), (std::vector<std::string>{"4", "5", "6", "7", "8"}));
    EXPECT_EQ(SerialStopBits(), (std::vector<std::string>{"1", "1,5", "2"}));

    // COM 100 is not in the list: it shows as an entry of its own and OK keeps the number.
    driver.SetComPort(100);
    presenter.script = [&](TPropDialog& dialog) {
        const TComboPropEditor& row = static_cast<TComboProp*>(dialog.Page().Rows()[0])->ComboEditor();
        EXPECT_EQ(row.ItemIndex(), 100);
        EXPECT_EQ(row.Text(), "COM 100");
        return 1;
    };
    hardware->EditProperties();
    EXPECT_EQ(driver.ComNumber(), 100);

    // Cancel keeps the number.
    presenter.script = [&](TPropDialog& dialog) {
        static_cast<TComboProp*>(dialog.Page().Rows()[0])->ComboEditor().UserSelect(0);
        return 2;
    };
    hardware->EditProperties();
    EXPECT_EQ(driver.ComNumber(), 100);

    // The first entry follows the language.
    SetLanguageIndex(1);
    TTestBaudDriver english;
    presenter.script = [&](TPropDialog& dialog) {
        EXPECT_EQ(static_cast<TComboProp*>(dialog.Page().Rows()[0])->ComboEditor().Items().front(), "None");
        return 2;
    };
    english.CreateConfigDialog();
    english.getKonfigData();
    english.RunConfigDialog();
    english.FreeConfigDialog();
    SetLanguageIndex(0);
}

}  // namespace
}  // namespace nemrix::hwtest
