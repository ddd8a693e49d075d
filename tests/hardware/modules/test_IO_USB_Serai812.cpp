// The SERAI 8/12 USB on the fake controller, with device programs written by the tests into the
// "Firmware" folder of a temporary program folder: the run start's hold, download and release in
// order; the readings and port levels; port C written on change; one exchange per clock tick; the
// stop; a refused or missing program and a controller refusing a request; the page's program line,
// the port C direction switched on the page, the record and the settings.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>

#include "core/files/Startup.h"
#include "core/stream/IniFile.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "hardware/modules/IO_USB_Serai812.h"
#include "hardware/modules/IntelHexRecords.h"
#include "hardware/modules/ModuleDrivers.h"

namespace nemrix::hwtest {
namespace {

using platform::FakeEzUsb;
using Kind = platform::FakeEzUsb::RequestKind;

// Fixture that gives each test its own program folder and its own fake USB bus. The settings
// location and the message hook are process-wide, so SetUp replaces them and TearDown puts them
// back; a test that skipped this would leave later tests looking in a deleted folder.
class Serai812UsbTest : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterModuleDrivers();
        ASSERT_TRUE(folder_.isValid());
        ASSERT_TRUE(QDir(folder_.path()).mkpath("Firmware"));
        saved_ = SettingsLocation();
        const std::string root = folder_.path().toStdString() + "/";
        // Both paths point at the temporary folder, so the driver's ShippedPath finds the files
        // that WriteProgram puts there.
        SetSettingsLocation(TSettingsLocation(root, root, true));
        // Keeps the caption only, one entry per message, so a test can check both how many
        // messages came and who sent them.
        SetDriverMessageHook([this](const std::string& caption, const std::string&) { messages.push_back(caption); });
    }
    void TearDown() override {
        // The hook captures this, so it has to go before the fixture is destroyed.
        SetDriverMessageHook(nullptr);
        SetSettingsLocation(saved_);
        HardwareTest::TearDown();
    }

    // The two name constants already contain the "Firmware/" part. QFile does not create folders,
    // which is why SetUp makes that one first. Truncate lets a test replace a program it wrote
    // earlier.
    void WriteProgram(bool output, const std::string& text) {
        QFile file(folder_.path() + "/" + (output ? kSeraiProgramOut : kSeraiProgramIn));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.data(), static_cast<qint64>(text.size()));
    }
    void WriteBothPrograms() {
        WriteProgram(false, JoinLines(ProgramRecords(false)));
        WriteProgram(true, JoinLines(ProgramRecords(true)));
    }
    FakeEzUsb::Controller& AddController() { return usb.AddController(); }

    // The kind, address and first data byte of every request, for order checks.
    struct Seen {
        Kind kind;
        uint16_t address;
        std::size_t length;
        // -1 stands for a request without data, which keeps it apart from a written byte 0.
        int value;
        bool operator==(const Seen&) const = default;
    };
    // Reduces the bus log to comparable entries. The controller index and the bytes after the
    // first are dropped, so a test that depends on them has to look at usb.log or Requests itself.
    std::vector<Seen> Log() const {
        std::vector<Seen> seen;
        for (const auto& r : usb.log) {
            seen.push_back({r.kind, r.address, r.length, r.data.empty() ? -1 : r.data[0]});
        }
        return seen;
    }
    std::vector<int> WritesTo(uint16_t address) const {
        std::vector<int> values;
        for (const auto& r : usb.Requests(Kind::Write)) {
            if (r.address == address) values.push_back(r.data.at(0));
        }
        return values;
    }

    FakeEzUsb usb;
    // Declared after usb, so it is destroyed first and never refers to a bus that is already gone.
    platform::ScopedEzUsb usbScope{usb};
    std::vector<std::string> messages;

private:
    QTemporaryDir folder_;
    TSettingsLocation saved_;
};

TEST_F(Serai812UsbTest, RunStartHoldsDownloadsAndReleasesInOrderAndStopHoldsAgain) {
    WriteBothPrograms();
    AddController();
    FakeEzUsb::Controller& second = AddController();
    Bench<TSerai812_USB> bench;
    // Device numbers count from 1 while the log counts controllers from 0: number 2 has to open
    // controller 1 and leave the first one alone.
    bench.driver().BaseAddress = 2;
    bench.h.Start();
    // Writing 1 to 0x7F92 holds the processor and writing 0 releases it. The download has to lie
    // between the two, so that the processor does not run while its program is being replaced.
    const std::vector<Seen> start = {
        {Kind::Open, 0, 0, -1},
        {Kind::Write, 0x7F92, 1, 1},
        {Kind::Download, 0, 250, ProgramByte(0, false)},
        {Kind::Write, 0x7F92, 1, 0},
    };
    EXPECT_EQ(Log(), start);
    EXPECT_EQ(usb.log[0].controller, 1);
    const auto downloads = usb.Requests(Kind::Download);
    ASSERT_EQ(downloads.size(), 1u);
    // Log() shows only the first byte of the download, so the whole image of 250 bytes is compared
    // here.
    for (std::size_t a = 0; a < 250; ++a) ASSERT_EQ(downloads[0].data[a], ProgramByte(a, false)) << a;
    EXPECT_FALSE(second.Held());
    EXPECT_TRUE(bench.driver().Running);

    usb.log.clear();
    bench.h.Stop();
    // Stopping holds the processor before the handle is closed; after the close no request could
    // reach it.
    EXPECT_EQ(Log(), (std::vector<Seen>{{Kind::Write, 0x7F92, 1, 1}, {Kind::Close, 0, 0, -1}}));
    EXPECT_TRUE(second.Held());
    EXPECT_TRUE(messages.empty());
}

TEST_F(Serai812UsbTest, StepsReadChannelsAndPortLevelsOncePerTick) {
    WriteBothPrograms();
    FakeEzUsb::Controller& controller = AddController();
    controller.memory[0x0200] = 0x0F;  // channel 0: 16 * 15 + 15
    controller.memory[0x0201] = 0x0F;
    // Channel n lies at 0x0200 + 2n, so channel 7 starts at 0x020E. The first byte of a pair
    // carries the upper eight bits, the second the lower four.
    controller.memory[0x020E] = 0xFF;  // channel 7: 16 * 255 + 15 = 4095
    controller.memory[0x020F] = 0x0F;
    controller.memory[0x7F99] = 0x30;  // PA4, PA5
    controller.memory[0x7F9A] = 0xA0;  // PB5, PB7
    controller.memory[0x7F9B] = 0x81;  // PC0, PC7
    Bench<TSerai812_USB> bench;
    bench.driver().BaseAddress = 1;
    bench.h.Start();
    usb.log.clear();
    bench.h.Step();
    // One exchange is two reads: 16 bytes for eight channels of two bytes each, and 3 bytes for
    // the levels of ports A, B and C.
    EXPECT_EQ(usb.Requests(Kind::Read).size(), 2u);
    bench.h.Step();  // the same tick of the clock
    EXPECT_EQ(usb.Requests(Kind::Read).size(), 2u);
    // The fake clock moves only when told to, so this is what makes the next step a new tick and
    // brings the count from 2 to 4.
    clock.AdvanceMs(1);
    bench.h.Step();
    EXPECT_EQ(usb.Requests(Kind::Read).size(), 4u);
    EXPECT_EQ(Log()[0], (Seen{Kind::Read, 0x0200, 16, -1}));
    EXPECT_EQ(Log()[1], (Seen{Kind::Read, 0x7F99, 3, -1}));

    EXPECT_EQ(bench.driver().Analog().PinAt(0).GetRawValue(), 255);
    // One count is 0.001 at the pin: raw 255 reads 0.255 and the full scale of 4095 reads 4.095.
    EXPECT_NEAR(static_cast<double>(bench.Read("An0")), 0.255, 1e-12);
    EXPECT_NEAR(static_cast<double>(bench.Read("An7")), 4.095, 1e-12);
    EXPECT_EQ(bench.Read("An1"), 0.0L);
    EXPECT_EQ(bench.Read("PA4"), 5.0L);
    EXPECT_EQ(bench.Read("PA5"), 5.0L);
    EXPECT_EQ(bench.Read("PB5"), 5.0L);
    EXPECT_EQ(bench.Read("PB6"), 0.0L);
    EXPECT_EQ(bench.Read("PB7"), 5.0L);
    EXPECT_EQ(bench.Read("PC0"), 5.0L);
    EXPECT_EQ(bench.Read("PC1"), 0.0L);
    EXPECT_EQ(bench.Read("PC7"), 5.0L);
    // Port C is an input unless switched, so 0x0210, where its output byte goes, must stay
    // untouched.
    EXPECT_TRUE(WritesTo(0x0210).empty());

    // A read that fails leaves the pins as they were.
    controller.failReads = true;
    controller.memory[0x7F99] = 0x00;
    // Without a new tick the step would skip the exchange, and the old values would prove nothing
    // about the failed read. PA4 would drop to 0 if the changed memory got through.
    clock.AdvanceMs(1);
    bench.h.Step();
    EXPECT_EQ(bench.Read("PA4"), 5.0L);
    EXPECT_NEAR(static_cast<double>(bench.Read("An0")), 0.255, 1e-12);
    bench.h.Stop();
}

TEST_F(Serai812UsbTest, PortCAsOutputIsWrittenInTheFirstStepThenOnChange) {
    WriteBothPrograms();
    FakeEzUsb::Controller& controller = AddController();
    TSerai812_USB driver;
    driver.BaseAddress = 1;
    driver.SetPortCOutput(true);
    // As an output, port C takes its levels from the simulation, so its eight pins appear as
    // inputs of the component.
    ASSERT_EQ(driver.InputCount, 8);
    EXPECT_EQ(driver.InputPinLabel(0), "PC0");
    driver.SimStart();
    // The direction decides which program is loaded: this first byte comes from the output
    // program, not the input one.
    EXPECT_EQ(usb.Requests(Kind::Download).at(0).data[0], ProgramByte(0, true));
    // Each step in a tick of its own; the component writes PC0 .. PC7 as inputs 0 .. 7.
    auto step = [&](std::initializer_list<int> high) {
        // Clearing all eight pins first makes the list the complete pattern of the step, whatever
        // the step before had set.
        for (int i = 0; i < 8; ++i) driver.SetPinValue(i, 0.0L);
        for (int i : high) driver.SetPinValue(i, 5.0L);
        clock.AdvanceMs(1);
        driver.MachEsJetzt();
    };
    step({});
    step({});
    step({0, 7});
    step({0, 7});
    step({1});
    // Five steps give three writes. The first step writes 0x00 although no pin is high, {0, 7}
    // gives 0x01 + 0x80 = 0x81, {1} gives 0x02, and the two repeated patterns are not sent.
    EXPECT_EQ(WritesTo(0x0210), (std::vector<int>{0x00, 0x81, 0x02}));
    EXPECT_EQ(controller.memory[0x0210], 0x02);
    driver.SimStop();
    // A new run writes the port in its first step again.
    driver.SimStart();
    step({1});
    // The log still holds the first run. The second 0x02 equals the last value written there, so
    // it appears only if the driver forgets that value at the run start.
    EXPECT_EQ(WritesTo(0x0210), (std::vector<int>{0x00, 0x81, 0x02, 0x02}));
    driver.SimStop();
}

TEST_F(Serai812UsbTest, AProgramOrRequestThatFailsLeavesTheDriverIdleWithOneMessage) {
    std::string badChecksum = JoinLines(ProgramRecords(false));
    // Character 12 lies behind the colon, count, address and type, which take the first nine
    // characters. Changing one digit there while the rest stays makes the record's sum wrong.
    badChecksum[12] = badChecksum[12] == '0' ? '1' : '0';
    const struct {
        const char* what;
        bool program;          // a program file is there
        std::string text;
        bool failWrites, failDownloads;
        // The request kinds expected, in order. An empty list means the program is checked before
        // any controller is opened; once one is open, each failure must still end in Close.
        std::vector<Kind> requests;
    } cases[] = {
        {"no program file", false, "", false, false, {}},
        {"a refused program", true, badChecksum, false, false, {}},
        {"the download refused", true, JoinLines(ProgramRecords(false)), false, true,
         {Kind::Open, Kind::Write, Kind::Download, Kind::Close}},
        {"the hold refused", true, JoinLines(ProgramRecords(false)), true, false,
         {Kind::Open, Kind::Write, Kind::Close}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one folder, so the program of the previous case has to go before "no
        // program file" or any other case can be trusted to see only its own.
        QFile::remove(QString::fromStdString(SettingsLocation().ShippedPath(kSeraiProgramIn)));
        if (c.program) WriteProgram(false, c.text);
        usb.log.clear();
        messages.clear();
        FakeEzUsb fresh;
        platform::ScopedEzUsb freshScope(fresh);
        FakeEzUsb::Controller& controller = fresh.AddController();
        controller.failWrites = c.failWrites;
        controller.failDownloads = c.failDownloads;
        Bench<TSerai812_USB> bench;
        bench.driver().BaseAddress = 1;
        bench.h.Start();
        clock.AdvanceMs(1);
        // These steps come after the failed start and must add neither requests nor a second
        // message.
        bench.h.Step(2);
        bench.h.Stop();
        std::vector<Kind> kinds;
        for (const auto& r : fresh.log) kinds.push_back(r.kind);
        EXPECT_EQ(kinds, c.requests);
        EXPECT_FALSE(bench.driver().Running);
        EXPECT_EQ(messages, std::vector<std::string>{"SERAI 8/12 USB"});
        // A refused write is logged too, so this covers every case: the value 0 would start a
        // processor without a complete program.
        for (const auto& r : fresh.Requests(Kind::Write)) EXPECT_NE(r.data.at(0), 0) << "the processor released";
    }
}

TEST_F(Serai812UsbTest, NoDeviceNumberOrNoControllerOpensNothingAndSaysNothing) {
    WriteBothPrograms();
    const struct {
        // Number 0 means no device and must not even try to open one; number 1 tries once, finds
        // the bus empty and stays silent.
        int number;
        std::size_t requests;
    } cases[] = {{0, 0}, {1, 1}};  // no controller on the bus: only the attempt to open one
    for (const auto& c : cases) {
        usb.log.clear();
        Bench<TSerai812_USB> bench;
        bench.driver().BaseAddress = static_cast<uint16_t>(c.number);
        bench.h.Start();
        bench.h.Step();
        bench.h.Stop();
        EXPECT_EQ(usb.log.size(), c.requests) << c.number;
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(Serai812UsbTest, ThePageShowsTheProgramAndSwitchesPortC) {
    // A known file and its digest (sha256sum).
    WriteProgram(false, ":0100000042BD\n:00000001FF\n");
    WriteProgram(true, JoinLines(ProgramRecords(true)));
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<TSerai812_USB> bench;
    EXPECT_EQ(bench.hardware->Inputs.size(), 0u);
    std::vector<std::string> captions;
    std::vector<std::string> devices;
    // Runs in place of the user while the dialog is open. Returning 2 when a row is missing makes
    // the check for result 1 below fail instead of dereferencing a null pointer.
    presenter.script = [&](TPropDialog& dialog) {
        TPropScrollbox& page = dialog.Page();
        for (TProp* row : page.Rows()) captions.push_back(row->Caption());
        auto* device = dynamic_cast<TComboProp*>(FindRow(page, "Ger\xE4t"));
        auto* portC = dynamic_cast<TComboProp*>(FindRow(page, "Port C"));
        if (device == nullptr || portC == nullptr) return 2;
        devices = device->ComboEditor().Items();
        EXPECT_EQ(portC->ComboEditor().Items(), (std::vector<std::string>{"Eingang", "Ausgang"}));
        device->ComboEditor().UserSelect(1);
        portC->ComboEditor().UserSelect(1);
        // The second pass appends to the same list, so the first half shows the page before the
        // switch and the second half the page after it.
        for (TProp* row : page.Rows()) captions.push_back(row->Caption());
        return 1;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    ASSERT_EQ(devices.size(), 10u);
    EXPECT_EQ(devices[0], "Kein");
    EXPECT_EQ(devices[1], "SERAI USB #1");
    const std::string known = "SHA-256 3a4466e3dfadb860d88aa3c703a8eb3aabf4bdcdadcd4ec990eace845a902ae4";
    // Holds only while the switch adds or removes no row; then row i of the second pass is
    // captions[rows + i].
    const std::size_t rows = captions.size() / 2;
    ASSERT_GE(rows, 3u);
    EXPECT_EQ(captions[1], "Port C");
    EXPECT_EQ(captions[2], known);
    // After the switch the line shows the output program's digest.
    QFile out(QString::fromStdString(SettingsLocation().ShippedPath(kSeraiProgramOut)));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const std::string outDigest =
        "SHA-256 " + QCryptographicHash::hash(out.readAll(), QCryptographicHash::Sha256).toHex().toStdString();
    EXPECT_EQ(captions[rows + 2], outDigest);

    TSerai812_USB& driver = bench.driver();
    EXPECT_TRUE(driver.PortCOutput());
    EXPECT_EQ(driver.DeviceNumber(), 1);
    EXPECT_EQ(bench.hardware->Inputs.size(), 8u);
    EXPECT_EQ(driver.Records(), ProgramRecords(true));
    // Guards the comparison above: the two programs differ in records 0 and 10 alone, so equality
    // with the output program really excludes the input program.
    EXPECT_NE(ProgramRecords(true)[0], ProgramRecords(false)[0]);
    EXPECT_NE(ProgramRecords(true)[10], ProgramRecords(false)[10]);
    for (int i = 1; i < 10; ++i) EXPECT_EQ(ProgramRecords(true)[i], ProgramRecords(false)[i]);

    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    const QByteArray base = WriteRecord([&](QIODevice* s, TWriter& w) { driver.TIOInterface::writeToStream(s, w); });
    // Cutting off the base class part leaves what the driver adds itself, a single byte for the
    // direction.
    EXPECT_EQ(data.mid(base.size()), QByteArray("\x09", 1));  // True
    TSerai812_USB copy;
    EXPECT_FALSE(copy.PortCOutput());
    // Reading the direction must also set up what depends on it: the eight inputs and the output
    // program.
    ReadRecord(data, [&](QIODevice* s, TReader& r) { copy.readFromStream(s, r); });
    EXPECT_TRUE(copy.PortCOutput());
    EXPECT_EQ(copy.InputCount, 8);
    EXPECT_EQ(copy.Records(), ProgramRecords(true));

    QTemporaryDir dir;
    TIniFile ini(dir.path() + "/hw.ini");
    driver.WriteSettings(ini, "SER1");
    EXPECT_EQ(ini.ReadString("SER1", "Device", ""), "0001");
}

TEST_F(Serai812UsbTest, WithoutAValidProgramThePageSaysWhichFileIsRefusedOrMissing) {
    const struct {
        int language;
        const char* refused;
        const char* missing;
    } cases[] = {
        {0, "Firmware-Datei ung\xFCltig: Firmware/SERAI812USB_IN.HEX",
         "Firmware-Datei fehlt: Firmware/SERAI812USB_OUT.HEX"},
        {1, "Firmware file not valid: Firmware/SERAI812USB_IN.HEX", "Firmware file missing: Firmware/SERAI812USB_OUT.HEX"},
        {2, "Fichier firmware non valide : Firmware/SERAI812USB_IN.HEX",
         "Fichier firmware manquant : Firmware/SERAI812USB_OUT.HEX"},
    };
    // The bytes 01 and 42 add up to 43, so the checksum has to be BD; with BE the record sums to
    // 101 and its low byte is 01 instead of 00.
    WriteProgram(false, ":0100000042BE\n:00000001FF\n");  // wrong checksum
    for (const auto& c : cases) {
        SetLanguageIndex(c.language);
        EXPECT_EQ(SeraiProgramCaption(LoadSeraiProgram(false)), c.refused);
        EXPECT_EQ(SeraiProgramCaption(LoadSeraiProgram(true)), c.missing);  // no file
        // Built inside the loop because the pin descriptions checked below are in the language set
        // for this case.
        TSerai812_USB driver;
        EXPECT_TRUE(driver.Records().empty());
        EXPECT_EQ(driver.Analog().PinAt(3).Description,
                  std::string(ByLanguage("Analog ", "Analogue ", "Analogique ")) + "3 (S1-4)");
    }
    // The language index is shared by the whole process, so later tests need it back at 0.
    SetLanguageIndex(0);
}

}  // namespace
}  // namespace nemrix::hwtest
