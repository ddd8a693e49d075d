// The COM port as modem-line I/O: the lines against a fake device wired as a loopback plug, the
// COM device table, a pseudo-terminal (no modem lines) and a missing device, the property page,
// old records and the settings file.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string>
#include <vector>

#include "common/PtyPeer.h"
#include "core/model/Props.h"
#include "core/stream/IniFile.h"
#include "hardware/framework/IO_Com_D.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "platform/FakeSerialDevice.h"

namespace nemrix::hwtest {
namespace {

// Drives a TCOM_D driver through whole runs and checks what reaches the serial device and what
// comes back to the pins. MapPorts loads a table from COM number to device path, SetCom picks the
// number, and a fake device or a pseudo-terminal stands at the path. In a step the output pins
// become line calls and the modem status becomes input pin values. The table and the number have
// to be set before the run starts, because the port is opened at the start. The other tests edit,
// store and reload the number without a run.
constexpr int kCom = 7;
constexpr const char* kFakePath = "/nemrix-test/com-d";

class ComDTest : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterComDInterface();
        SetDriverMessageHook([this](const std::string& caption, const std::string& text) {
            messages.push_back(caption + "|" + text);
        });
    }
    void TearDown() override {
        // The hook captures this, so it goes first: a message sent during the rest of the teardown
        // must not write into a fixture that is being taken down.
        SetDriverMessageHook(nullptr);
        ResetComDevices();
        HardwareTest::TearDown();
    }

    // Maps COM numbers to paths through one settings file.
    static void MapPorts(const std::vector<std::pair<int, std::string>>& ports) {
        // The directory is deleted when this helper returns, and the tests open their ports only
        // after that, so the loaded table has to hold the paths itself.
        QTemporaryDir dir;
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(dir.isValid());
        TIniFile ini((dir.path() + "/NEMRIX.INI").toStdString());
        for (const auto& [number, path] : ports) {
            ASSERT_TRUE(ini.WriteString(kComPortsSection, "COM" + std::to_string(number), path));
        }
        LoadComDevices(ini);
    }

    static void SetCom(TIOInterface& driver, int number) {
        // The COM number is kept in BaseAddress, with 16 bits and no range check here, so a test
        // can also store values such as 1016. UpdatePorts then hands it on to the sub-ports, whose
        // own BaseAddress the tests read.
        driver.BaseAddress = static_cast<uint16_t>(number);
        driver.UpdatePorts();
    }

    std::vector<std::string> messages;
};

std::vector<std::string> Labels(const TIOPort& port) {
    std::vector<std::string> labels;
    for (const auto& pin : port.Pins) labels.push_back(pin->Label);
    return labels;
}

TEST_F(ComDTest, IdentityPortsAndPins) {
    // The expected texts are single-byte strings, with \xE4 for a-umlaut and \xE9 for e-acute. The
    // French literal is split after \xE9 because a hex escape takes in every hex digit that
    // follows, and the e of "es" is one.
    const struct {
        int language;
        const char* bibo;
        const char* out;
        const char* in;
    } languages[] = {{0, "COM-Port\r(direkt)", "COM-Ausg\xE4nge", "COM-Eing\xE4nge"},
                     {1, "COM-Port\r(direct)", "COM outputs", "COM inputs"},
                     {2, "Port COM\r(direct)", "Sorties COM", "Entr\xE9" "es COM"}};
    for (const auto& c : languages) {
        // The language is set before the driver is made, and each language gets a new driver, so
        // it does not matter whether a text is picked at construction or on the call.
        SetLanguageIndex(c.language);
        auto driver = NewObject<TCOM_D>();
        EXPECT_EQ(driver->Name, "COM-Port");
        EXPECT_EQ(driver->BiboName(), c.bibo);
        EXPECT_EQ(driver->OutPort().Name, c.out);
        EXPECT_EQ(driver->InPort().Name, c.in);
    }
    SetLanguageIndex(0);
    Bench<TCOM_D> bench;
    TCOM_D& driver = bench.driver();
    EXPECT_EQ(driver.Praefix(), "COMD");
    EXPECT_EQ(driver.Beschriftung(), "COM");
    EXPECT_EQ(driver.HelpContext, 18755);
    EXPECT_EQ(driver.BaseAddress, 0);
    EXPECT_EQ(Labels(driver.OutPort()), (std::vector<std::string>{"DTR", "RTS", "TXD"}));
    EXPECT_EQ(Labels(driver.InPort()), (std::vector<std::string>{"CTS", "DSR", "RI", "DCD"}));
    EXPECT_EQ(driver.OutPort().Pins[0]->Description, "Data terminal ready");
    EXPECT_EQ(driver.InPort().Pins[3]->Description, "Data carrier detect");
    EXPECT_FALSE(driver.OutPort().Pins[2]->RangeEditable);
    EXPECT_EQ(driver.OutPort().Pins[2]->RangeMax, 5.0L);
    // The sides are swapped between component and port: the three lines the port puts out are fed
    // by component inputs, and the four lines it reads appear as component outputs.
    EXPECT_EQ(bench.hardware->Inputs.size(), 3u);
    EXPECT_EQ(bench.hardware->Outputs.size(), 4u);
}

TEST_F(ComDTest, LinesThroughALoopbackPlugInTheSameStep) {
    MapPorts({{kCom, kFakePath}});
    platform::ScopedFakeSerialDevice fake(kFakePath);
    Bench<TCOM_D> bench;
    SetCom(bench.driver(), kCom);
    bench.h.Start();
    // This is an ASSERT because the loop below dereferences the device.
    ASSERT_NE(fake.Device(), nullptr);
    EXPECT_EQ(fake.Opens(), 1);

    // RTS comes back as CTS, DTR comes back as DSR, DCD and RI, and TXD switches the break state.
    // A line is on only above 2.5, not at it: with DTR 2.5 and RTS 2.51, DTR is cleared and RTS
    // set, so CTS reads 5 and the other three read 0.
    const struct {
        long double dtr, rts, txd;
        long double cts, dsrDcdRi;
        bool brk;
    } cases[] = {
        {5.0L, 0.0L, 0.0L, 0.0L, 5.0L, false}, {5.0L, 5.0L, 0.0L, 5.0L, 5.0L, false},
        {0.0L, 5.0L, 0.0L, 5.0L, 0.0L, false}, {2.5L, 2.51L, 0.0L, 5.0L, 0.0L, false},
        {2.51L, 2.5L, 0.0L, 0.0L, 5.0L, false}, {0.0L, 0.0L, 5.0L, 0.0L, 0.0L, true},
        {0.0L, 0.0L, 2.5L, 0.0L, 0.0L, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << double(c.dtr) << " " << double(c.rts) << " " << double(c.txd));
        bench.Set("DTR", c.dtr);
        bench.Set("RTS", c.rts);
        bench.Set("TXD", c.txd);
        // Only the calls of the coming step may be in the list, not those of the start or of the
        // case before.
        fake.Device()->ClearEscapeCalls();
        // The read counter is not reset, so the check below works with the difference.
        const int reads = fake.Device()->ModemStatusReads();
        // One step has to set the lines before it reads the status. From the second case to the
        // third DTR falls from 5 to 0, and DSR must already read 0; reading first would still show
        // 5.
        bench.h.Step();
        EXPECT_EQ(bench.Read("CTS"), c.cts);
        EXPECT_EQ(bench.Read("DSR"), c.dsrDcdRi);
        EXPECT_EQ(bench.Read("DCD"), c.dsrDcdRi);
        EXPECT_EQ(bench.Read("RI"), c.dsrDcdRi);
        EXPECT_EQ(fake.Device()->Break(), c.brk);
        // One call per line and one status read in every step.
        EXPECT_EQ(fake.Device()->EscapeCalls(),
                  (std::vector<uint32_t>{c.dtr > 2.5L ? platform::kSetDtr : platform::kClrDtr,
                                         c.rts > 2.5L ? platform::kSetRts : platform::kClrRts,
                                         c.txd > 2.5L ? platform::kSetBreak : platform::kClrBreak}));
        EXPECT_EQ(fake.Device()->ModemStatusReads(), reads + 1);
    }
    // The same values again: the calls are made again.
    fake.Device()->ClearEscapeCalls();
    // Two steps with three calls each give 6. A driver that called only on a change would make
    // none here.
    bench.h.Step(2);
    EXPECT_EQ(fake.Device()->EscapeCalls().size(), 6u);
    bench.h.Stop();
    EXPECT_EQ(bench.driver().Device(), nullptr);
    EXPECT_EQ(fake.Opens(), 1);
}

TEST_F(ComDTest, ComZeroOpensNothingAndCallsNothing) {
    MapPorts({{kCom, kFakePath}});
    platform::ScopedFakeSerialDevice fake(kFakePath);
    Bench<TCOM_D> bench;
    // Through the loopback this would show as 5 on DSR if the port were open, so the 0 read at the
    // end proves that no status came in.
    bench.Set("DTR", 5.0L);
    bench.h.Start();
    bench.h.Step(3);
    bench.h.Stop();
    EXPECT_EQ(fake.Opens(), 0);
    EXPECT_EQ(bench.Read("DSR"), 0.0L);
}

TEST_F(ComDTest, ComNumbersReachTheirDevicesThroughTheTable) {
    const std::string twelve = "/nemrix-test/twelve";
    const std::string nine = "/nemrix-test/nine";
    MapPorts({{12, twelve}, {9, nine}});
    for (const auto& [number, path] : std::vector<std::pair<int, std::string>>{{12, twelve}, {9, nine}}) {
        // Only one fake exists at a time, at the path expected for this number, so an open that
        // went to the other path would not be counted.
        platform::ScopedFakeSerialDevice fake(path);
        auto driver = NewObject<TCOM_D>();
        SetCom(*driver, number);
        driver->SimStart();
        EXPECT_EQ(fake.Opens(), 1) << number;
        EXPECT_NE(driver->Device(), nullptr) << number;
        driver->SimStop();
    }
}

// A pseudo-terminal opens but has no modem lines; a missing device does not open. Neither shows
// a message, the outputs keep their values and the circuit runs on, in every run.
TEST_F(ComDTest, PortsWithoutModemLinesStaySilent) {
    test::PtyPeer peer;
    ASSERT_TRUE(peer.Ok());
    for (const std::string& path : {peer.Path(), std::string("/nemrix-test/no-such-device")}) {
        SCOPED_TRACE(path);
        MapPorts({{kCom, path}});
        Bench<TCOM_D> bench;
        SetCom(bench.driver(), kCom);
        // The second run shows that a failure in the first leaves nothing behind that changes the
        // next start.
        for (int run = 0; run < 2; ++run) {
            bench.Set("DTR", 0.0L);
            bench.h.Start();
            EXPECT_EQ(bench.driver().Device() != nullptr, path == peer.Path());
            bench.driver().InPort().Pins[1]->SetValue(5.0L);  // as read before the lines failed
            bench.h.Step(3);
            // Pin 1 is DSR. Its value survives three steps because a status that cannot be read
            // must leave the pins alone instead of setting them to 0.
            EXPECT_EQ(bench.Read("DSR"), 5.0L);
            EXPECT_EQ(bench.Read("CTS"), 0.0L);
            bench.h.Stop();
        }
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(ComDTest, PropertyPageOkOpensThePortOnceAndClearsThePins) {
    MapPorts({{kCom, kFakePath}});
    platform::ScopedFakeSerialDevice fake(kFakePath);
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<TCOM_D> bench;
    TCOM_D& driver = bench.driver();
    // The run of the dialog begins on COM 3, while the fake stands behind COM 7, so the one open
    // counted below can only come from the new choice.
    SetCom(driver, 3);
    // One pin on each side gets a value, so that the clearing after OK can be seen.
    driver.OutPort().Pins[0]->SetValue(5.0L);
    driver.InPort().Pins[2]->SetValue(5.0L);
    // The script runs inside EditProperties in place of a user. Its return value becomes the
    // dialog's result: 1 is OK, 2 is Cancel.
    presenter.script = [&](TPropDialog& dialog) {
        EXPECT_EQ(dialog.HelpContext, 18755);
        auto* row = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "COM"));
        EXPECT_NE(row, nullptr);
        // ASSERT cannot be used in a lambda that returns an int, so a missing row cancels the
        // dialog by hand before it is dereferenced.
        if (row == nullptr) return 2;
        const auto& items = row->ComboEditor().Items();
        // "Kein" plus COM 1 to COM 99 make 100 entries, so the index of an entry equals its COM
        // number and 0 means no port.
        EXPECT_EQ(items.size(), 100u);
        EXPECT_EQ(items.front(), "Kein");
        EXPECT_EQ(items.back(), "COM 99");
        EXPECT_EQ(row->ComboEditor().ItemIndex(), 3);
        EXPECT_EQ(row->ComboEditor().ComboWidth(), 130);
        EXPECT_EQ(PinEdit().Portliste(), driver.PortPointers());
        row->ComboEditor().UserSelect(kCom);
        return 1;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    EXPECT_EQ(driver.BaseAddress, kCom);
    EXPECT_EQ(driver.InPort().BaseAddress, kCom);
    EXPECT_EQ(fake.Opens(), 1);
    // The port was open only while OK was handled; no run has begun and no device is held.
    EXPECT_EQ(driver.Device(), nullptr);
    EXPECT_FALSE(driver.Running);
    for (const auto& port : driver.SubPorts) {
        for (const auto& pin : port->Pins) EXPECT_EQ(pin->Value, 0.0L) << pin->Label;
    }

    // Cancel keeps the number and opens nothing.
    presenter.script = [&](TPropDialog& dialog) {
        // Entry 0 would turn the number into 0 if Cancel took the choice over, so a BaseAddress
        // still at 7 proves that it was dropped.
        static_cast<TComboProp*>(FindRow(dialog.Page(), "COM"))->ComboEditor().UserSelect(0);
        return 2;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 2);
    EXPECT_EQ(driver.BaseAddress, kCom);
    EXPECT_EQ(fake.Opens(), 1);

    SetLanguageIndex(1);
    presenter.script = [&](TPropDialog& dialog) {
        auto* row = static_cast<TComboProp*>(FindRow(dialog.Page(), "COM"));
        EXPECT_EQ(row->ComboEditor().Items().size(), 100u);
        return 2;
    };
    bench.hardware->EditProperties();
    SetLanguageIndex(0);
}

TEST_F(ComDTest, StoredControllerAddressesBecomeComNumbers) {
    // Four stored addresses turn into COM 1 to 4, numbers up to 99 stay, and others become 0. The
    // addresses have to be recognised before the range check: 1000 lies above 99 and still gives
    // 3, while 100 gives 0.
    const struct {
        uint16_t stored;
        uint16_t com;
    } cases[] = {{1016, 1}, {760, 2}, {1000, 3}, {744, 4}, {5, 5}, {19, 19}, {20, 20}, {25, 25}, {99, 99}, {100, 0}, {300, 0}, {0, 0}};
    for (const auto& c : cases) {
        auto writer = NewObject<TCOM_D>();
        // The writer takes the value as it is, so the conversion under test happens when the
        // record is read.
        SetCom(*writer, c.stored);
        const QByteArray record = WriteRecord([&](QIODevice* s, TWriter& w) { writer->writeToStream(s, w); });
        auto reader = NewObject<TCOM_D>();
        ReadRecord(record, [&](QIODevice* s, TReader& r) { reader->readFromStream(s, r); });
        EXPECT_EQ(reader->BaseAddress, c.com) << c.stored;
        EXPECT_EQ(reader->InPort().BaseAddress, c.com) << c.stored;
    }
}

TEST_F(ComDTest, OldRecordWithoutTxdGainsItAndRecordsRoundTrip) {
    auto old = NewObject<TCOM_D>();
    SetCom(*old, 2);
    // TXD is the last pin, so removing it gives the two-pin shape of an old record. The pin table
    // is rebuilt at once to match the pins that are left.
    old->OutPort().Pins.pop_back();
    old->BuildPinTable();
    const QByteArray record = WriteRecord([&](QIODevice* s, TWriter& w) { old->writeToStream(s, w); });

    auto driver = NewObject<TCOM_D>();
    ReadRecord(record, [&](QIODevice* s, TReader& r) { driver->readFromStream(s, r); });
    ASSERT_EQ(driver->OutPort().Pins.size(), 3u);
    const TPin& txd = *driver->OutPort().Pins[2];
    EXPECT_EQ(txd.Description, "TXD");
    EXPECT_EQ(txd.Label, "TXD");
    EXPECT_EQ(txd.PortIndex, 0);
    EXPECT_EQ(txd.PinIndex, 2);
    EXPECT_EQ(txd.RangeMin, 0.0L);
    EXPECT_EQ(txd.RangeMax, 5.0L);
    EXPECT_FALSE(txd.RangeEditable);
    EXPECT_EQ(txd.RawMin, 0);
    EXPECT_EQ(txd.RawMax, 5);
    EXPECT_EQ(txd.Value, 0.0L);
    // The pin table must be rebuilt after TXD is added, or the component would still have two
    // inputs and no label at index 2.
    EXPECT_EQ(driver->InputCount, 3);
    EXPECT_EQ(driver->InputPinLabel(2), "TXD");
    EXPECT_EQ(driver->OutputPinLabel(0), "CTS");

    // Today's record reads back to the same bytes.
    const QByteArray once = WriteRecord([&](QIODevice* s, TWriter& w) { driver->writeToStream(s, w); });
    auto again = NewObject<TCOM_D>();
    ReadRecord(once, [&](QIODevice* s, TReader& r) { again->readFromStream(s, r); });
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { again->writeToStream(s, w); }), once);
    EXPECT_EQ(again->BaseAddress, 2);
}

TEST_F(ComDTest, SettingsKeyCom) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TIniFile ini((dir.path() + "/Hardware.ini").toStdString());
    auto driver = NewObject<TCOM_D>();
    SetCom(*driver, 12);
    driver->WriteSettings(ini, "COMD1");
    // The default -1 tells a missing key from a stored 0.
    EXPECT_EQ(ini.ReadInteger("COMD1", "COM", -1), 12);
    EXPECT_EQ(ini.ReadString("COMD1", "Name", ""), "COM-Port");
    auto reread = NewObject<TCOM_D>();
    reread->ReadSettings(ini, "COMD1");
    EXPECT_EQ(reread->BaseAddress, 12);
    EXPECT_EQ(reread->OutPort().BaseAddress, 12);
    // A section that does not exist resets the number to 0; the 12 read before must not stay.
    reread->ReadSettings(ini, "Nothing");
    EXPECT_EQ(reread->BaseAddress, 0);
}

}  // namespace
}  // namespace nemrix::hwtest
