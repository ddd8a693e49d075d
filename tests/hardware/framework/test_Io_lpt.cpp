// The port-I/O driver base and the parallel port, against an in-memory port space behind the port
// device: registers, the status lines, the port request, info lines, old records with a strobe
// pin, the property page, and the one warning per run when no road to the ports exists.
#include <gtest/gtest.h>

#include "hardware/framework/DRV_NT40.h"
#include "hardware/framework/DRV_Port.h"
#include "hardware/framework/IO_TVicPort.h"
#include "hardware/framework/Io_lpt.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "platform/ShellOpen.h"

namespace nemrix::hwtest {
namespace {

// A card of the vendor whose drivers open a help page with the warning.
class TTestKolterCard : public TKolterPortInterface {
    NEMRIX_CLASS(TTestKolterCard, TKolterPortInterface)
public:
    TTestKolterCard() {
        Name = "Kolter-Karte";
        // The port goes in before the pin table is built, and UpdatePorts comes last because it
        // passes the finished BaseAddress on to the port.
        SubPorts.push_back(std::make_unique<TDOutPort>());
        BuildPinTable();
        BaseAddress = 0x300;
        UpdatePorts();
    }
    // Requests 0x300 to 0x303 from the port device and hands its answer back.
    uint32_t RequestPortAccess() override { return NT40().SetPortAccess(BaseAddress, BaseAddress + 3u, true); }
};

// Fixture for drivers that reach registers through the port device. A test sets a base address,
// starts the driver, which requests its ports, then steps it and compares register bytes with pin
// voltages. The access flag, the warning state, the warning hook and NT40() are reached through
// free functions and are shared between tests, so SetUp and TearDown both put them into a known
// state.
class LptTest : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterLptInterface();
        RegisterClass<TTestKolterCard>();
        // The warning comes once per run; without this, one shown in an earlier test could
        // suppress the one expected here.
        RearmPortAccessWarning();
        SetDirectPortAccess(false);
        // The hook captures this fixture, which is why TearDown has to remove it before the
        // fixture is gone. Caption and text are joined with "|" so that one comparison covers
        // both.
        SetPortWarningHook([this](const std::string& caption, const std::string& text) {
            warnings.push_back(caption + "|" + text);
        });
    }
    void TearDown() override {
        SetPortWarningHook(nullptr);
        RearmPortAccessWarning();
        SetDirectPortAccess(false);
        // Closed so that the next test opens the device anew and meets the openResult it has set
        // itself.
        NT40().CloseDevice();
        HardwareTest::TearDown();
    }

    // Builds the parallel port the way the circuit holds it, as a component around the driver, not
    // yet started. Returns null if the name does not yield a TBTHardware.
    std::unique_ptr<TBTHardware> HostedLpt(uint16_t base) {
        std::unique_ptr<TBauteil> object = CreateComponentByName("TLPTInterface");
        auto* hardware = dynamic_cast<TBTHardware*>(object.get());
        if (hardware == nullptr) return nullptr;
        // Ownership is given up only after the cast has succeeded; on the early return above,
        // object still frees the component.
        object.release();
        hardware->Driver->BaseAddress = base;
        hardware->Driver->UpdatePorts();
        return std::unique_ptr<TBTHardware>(hardware);
    }

    // A started driver at the address with the device granting its ports.
    std::unique_ptr<TLPTInterface> StartedLpt(uint16_t base) {
        auto driver = NewObject<TLPTInterface>();
        driver->BaseAddress = base;
        driver->UpdatePorts();
        // The port request is made here from the current base, so the address must be in place
        // first. The caller ends the run with SimStop.
        driver->SimStart();
        return driver;
    }

    std::vector<std::string> warnings;
};

std::vector<std::string> Labels(const TIOPort& port) {
    std::vector<std::string> labels;
    for (const auto& pin : port.Pins) labels.push_back(pin->Label);
    return labels;
}

TEST_F(LptTest, PinsNamesAndComponent) {
    // The names are single-byte text. The French literal is split after \xE9 because a hex escape
    // takes every hex digit that follows, and the "e" of "es" would become part of it.
    const struct { int language; const char* name; const char* out; const char* in; } languages[] = {
        {0, "LPT-Port", "Digitalausg\xE4nge", "Digitaleing\xE4nge"},
        {1, "LPT port", "Digital outputs", "Digital inputs"},
        {2, "Port LPT", "Sorties digitales", "Entr\xE9" "es digitales"},
    };
    for (const auto& l : languages) {
        SetLanguageIndex(l.language);
        TLPTInterface driver;
        EXPECT_EQ(driver.Name, l.name);
        EXPECT_EQ(driver.BiboName(), l.name);
        EXPECT_EQ(driver.Beschriftung(), l.name);
        EXPECT_EQ(driver.OutPort().Name, l.out);
        EXPECT_EQ(driver.InPort().Name, l.in);
    }
    SetLanguageIndex(0);

    TLPTInterface driver;
    EXPECT_EQ(driver.Praefix(), "LPT");
    EXPECT_TRUE(driver.IsLegacy);
    EXPECT_EQ(driver.HelpContext, 18750);
    EXPECT_EQ(driver.BaseAddress, 0);
    // Inputs and outputs are counted from the circuit's side: the eight data and three control
    // lines of OutPort are the component's 11 inputs, the five status lines of InPort its outputs.
    EXPECT_EQ(driver.InputCount, 11);
    EXPECT_EQ(driver.OutputCount(), 5);
    EXPECT_EQ(Labels(driver.OutPort()),
              (std::vector<std::string>{"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "AF", "IT", "SLI"}));
    EXPECT_EQ(Labels(driver.InPort()), (std::vector<std::string>{"ERR", "SLT", "PE", "ACK", "BSY"}));
    // Data line i sits on connector pin i + 2; the control lines at indexes 8 to 10 follow no such
    // rule and use pins 14, 16 and 17.
    EXPECT_EQ(driver.InputPinName(0), "Pin 2  - DATA 0");
    EXPECT_EQ(driver.InputPinName(7), "Pin 9  - DATA 7");
    EXPECT_EQ(driver.InputPinName(8), "Pin 14 - AUTOFEED");
    EXPECT_EQ(driver.InputPinName(9), "Pin 16 - INIT");
    EXPECT_EQ(driver.InputPinName(10), "Pin 17 - SELECT IN");
    EXPECT_EQ(driver.OutputPinName(0), "Pin 15 - ERROR");
    EXPECT_EQ(driver.OutputPinName(4), "Pin 11 - BUSY");
    for (const auto& pin : driver.OutPort().Pins) {
        EXPECT_EQ(pin->RangeMax, 5.0L);
        EXPECT_FALSE(pin->RangeEditable);
        EXPECT_EQ(pin->Direction, 1);
    }

    auto hardware = HostedLpt(0);
    ASSERT_NE(hardware, nullptr);
    EXPECT_EQ(hardware->TypeTag, "LPT");
    EXPECT_EQ(hardware->Inputs.size(), 11u);
    ASSERT_EQ(hardware->Outputs.size(), 5u);
    // The status pins come out in reverse order.
    EXPECT_EQ(hardware->Outputs[0]->PinLabel, "BSY");
    EXPECT_EQ(hardware->Outputs[4]->PinLabel, "ERR");
}

TEST_F(LptTest, RequestCoversFourPortsFromTheBase) {
    auto driver = StartedLpt(0x378);
    EXPECT_TRUE(DirectPortAccess());
    // Both ends are tested, as are the neighbours 0x377 and 0x37C, so a request one port too wide
    // or too narrow shows up.
    for (uint32_t port = 0x378; port <= 0x37B; ++port) EXPECT_TRUE(device.Granted(port)) << port;
    EXPECT_FALSE(device.Granted(0x377));
    EXPECT_FALSE(device.Granted(0x37C));
    EXPECT_TRUE(warnings.empty());
    driver->SimStop();
}

TEST_F(LptTest, DataAndControlRegisters) {
    auto driver = StartedLpt(0x378);
    // Control: low four bits rebuilt (strobe 0, AUTOFEED and SELECT IN inverted), upper bits kept.
    const struct { long double af, init, selectIn; uint8_t read, written; } cases[] = {
        {0.0L, 0.0L, 0.0L, 0xF5, 0xFA},
        {5.0L, 5.0L, 5.0L, 0xF5, 0xF4},
        {5.0L, 0.0L, 5.0L, 0x0F, 0x00},
        {0.0L, 5.0L, 0.0L, 0x00, 0x0E},
        {2.5L, 2.51L, 2.5L, 0x31, 0x3E},  // exactly 2.5 is low
    };
    // First case: 0xF5 keeps its upper 0xF0, AUTOFEED low sets bit 1, INIT low leaves bit 2 clear
    // and SELECT IN low sets bit 3, which gives 0xFA. Last case: 2.51 V on INIT counts as high and
    // adds bit 2, so 0x31 becomes 0x3E.
    for (const auto& c : cases) {
        // Has to be set before the step, since the driver reads the control register to keep its
        // upper bits, and the previous case has overwritten it.
        device.SetRegister(0x37A, c.read);
        driver->SetPinValue(8, c.af);
        driver->SetPinValue(9, c.init);
        driver->SetPinValue(10, c.selectIn);
        driver->MachEsJetzt();
        EXPECT_EQ(device.Register(0x37A), c.written) << int(c.read);
    }

    // D0, D2 and D7 lie above 2.5 V, giving 0x01 + 0x04 + 0x80 = 0x85; D5 at exactly 2.5 V stays
    // low.
    const long double data[8] = {5.0L, 0.0L, 2.51L, 0.0L, 0.0L, 2.5L, 0.0L, 4.0L};
    for (int i = 0; i < 8; ++i) driver->SetPinValue(i, data[i]);
    driver->MachEsJetzt();
    EXPECT_EQ(device.Register(0x378), 0x85);
    driver->SimStop();
}

TEST_F(LptTest, StatusLines) {
    auto hardware = HostedLpt(0x278);
    hardware->SimStart();
    const struct { uint8_t status; long double err, slt, pe, ack, bsy; } cases[] = {
        {0x78, 5, 5, 5, 5, 5},  // BUSY bit clear: high
        {0x80, 0, 0, 0, 0, 0},
        {0x00, 0, 0, 0, 0, 5},
        {0x08, 5, 0, 0, 0, 5},
        {0x47, 0, 0, 0, 5, 5},
        {0xFF, 5, 5, 5, 5, 0},
    };
    // The status register is at base + 1. Bits 3 to 6 are ERR, SLT, PE and ACK, and bit 7 is BSY
    // inverted; the lower three are ignored. So 0x47 has bit 6 set and bit 7 clear, and raises
    // just ACK and BSY.
    for (const auto& c : cases) {
        device.SetRegister(0x279, c.status);
        hardware->Calculate();
        const TIOInterface& driver = *hardware->Driver;
        const std::vector<long double> expected = {c.err, c.slt, c.pe, c.ack, c.bsy};
        std::vector<long double> pins;
        // The driver counts its outputs from ERR to BSY, the opposite order to the component's.
        // The cast is needed because GetOutputValue is not const; the driver object itself is not
        // const either.
        for (int i = 0; i < 5; ++i) pins.push_back(const_cast<TIOInterface&>(driver).GetOutputValue(i));
        EXPECT_EQ(pins, expected) << int(c.status);
        // Component output 0 is BUSY, output 4 ERROR.
        EXPECT_EQ(hardware->Outputs[0]->Value, c.bsy);
        EXPECT_EQ(hardware->Outputs[4]->Value, c.err);
    }
    hardware->SimStop();
}

TEST_F(LptTest, AddressesOf254AndBelowAreNeverTouched) {
    for (uint16_t base : {uint16_t{0}, uint16_t{254}}) {
        auto driver = StartedLpt(base);
        // Cleared after the start, so that the log holds nothing but the accesses of the step.
        device.log.clear();
        driver->MachEsJetzt();
        EXPECT_TRUE(device.log.empty()) << base;
        driver->SimStop();
    }
    // 255 is served.
    auto driver = StartedLpt(255);
    device.log.clear();
    driver->MachEsJetzt();
    EXPECT_EQ(device.log.size(), 4u);  // data out, control in and out, status in
    driver->SimStop();
}

TEST_F(LptTest, InfoLines) {
    // Two base addresses have a line of their own, 254 and below report "keine", and other
    // addresses give no line at all.
    const struct { uint16_t base; std::vector<std::string> lines; } cases[] = {
        {0x378, {"LPT-Port: LPT 1"}},
        {0x278, {"LPT-Port: LPT 2"}},
        {0x3BC, {}},
        {0x300, {}},
        {0, {"LPT-Port: keine"}},
        {254, {"LPT-Port: keine"}},
    };
    for (const auto& c : cases) {
        TLPTInterface driver;
        driver.BaseAddress = c.base;
        driver.BuildInfoLines();
        EXPECT_EQ(driver.InfoLines, c.lines) << c.base;
    }
    // LPT3 is served although it has no line.
    auto driver = StartedLpt(0x3BC);
    // 0x3BD is the status register of base 0x3BC; its bit 3 is set in 0x78, so ERR must read 5 V.
    device.SetRegister(0x3BD, 0x78);
    driver->MachEsJetzt();
    EXPECT_EQ(driver->GetOutputValue(0), 5.0L);
    driver->SimStop();
}

TEST_F(LptTest, OldRecordWithStrobePinReadsBackWithElevenPins) {
    TLPTInterface old;
    old.BaseAddress = 0x378;
    // Records of earlier versions: a strobe pin among the outputs.
    auto strobe = std::make_unique<TPin>();
    strobe->Description = "Pin 1  - STROBE";
    strobe->Label = "STR";
    strobe->RangeMax = 5.0L;
    strobe->Direction = 1;
    // Index 8 is right behind D7, which moves AF, IT and SLI up to 9, 10 and 11. Reading has to
    // take out this pin and not simply cut the list at eleven, or SLI would be lost.
    old.OutPort().Pins.insert(old.OutPort().Pins.begin() + 8, std::move(strobe));
    // A description changed by the user must survive the removal of the strobe pin.
    old.OutPort().Pins[0]->Description = "Meine Leitung";
    // Needed after the pins were edited by hand, so that the table written to the record knows the
    // twelfth output.
    old.BuildPinTable();
    ASSERT_EQ(old.OutPort().PinCount(), 12);
    const QByteArray record = WriteRecord([&](QIODevice* s, TWriter& w) { old.writeToStream(s, w); });

    TLPTInterface read;
    ReadRecord(record, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
    EXPECT_EQ(read.OutPort().PinCount(), 11);
    EXPECT_EQ(Labels(read.OutPort()),
              (std::vector<std::string>{"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "AF", "IT", "SLI"}));
    EXPECT_EQ(read.OutPort().Pins[0]->Description, "Meine Leitung");
    EXPECT_EQ(read.InputCount, 11);
    EXPECT_EQ(read.PinCount(), 16);
    EXPECT_EQ(read.BaseAddress, 0x378);

    // A record with too few pins (a damaged file) still steps: missing lines read low.
    TLPTInterface shortRecord;
    // D0 to D2 and ERR are left; the control lines and four of the status lines are gone.
    shortRecord.OutPort().Pins.resize(3);
    shortRecord.InPort().Pins.resize(1);
    shortRecord.BaseAddress = 0x378;
    shortRecord.UpdatePorts();
    const QByteArray cut = WriteRecord([&](QIODevice* s, TWriter& w) { shortRecord.writeToStream(s, w); });
    auto driver = StartedLpt(0x378);
    // Read into a driver that is already running, so the step below works on the shortened ports
    // with the access granted at the start.
    ReadRecord(cut, [&](QIODevice* s, TReader& r) { driver->readFromStream(s, r); });
    device.SetRegister(0x37A, 0xF0);
    device.SetRegister(0x379, 0x08);
    driver->MachEsJetzt();
    // Missing control lines count as low: the inverted AUTOFEED and SELECT IN set bits 1 and 3, so
    // 0xF0 becomes 0xFA.
    EXPECT_EQ(device.Register(0x37A), 0xFA);
    EXPECT_EQ(driver->GetOutputValue(0), 5.0L);
    driver->SimStop();
}

TEST_F(LptTest, PropertyPage) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    auto hardware = HostedLpt(0x378);
    TIOInterface& driver = *hardware->Driver;
    // Plays the user while EditProperties has the dialog open; returning 1 accepts the entries, 2
    // cancels.
    presenter.script = [&](TPropDialog& dialog) {
        EXPECT_EQ(dialog.HelpContext, 18750);
        TProp* heading = FindRow(dialog.Page(), "LPT1=0378 LPT2=0278 LPT3=03BC");
        EXPECT_TRUE(heading != nullptr && heading->Kind() == TPropKind::Caption);
        auto* address = dynamic_cast<TEditProp*>(FindRow(dialog.Page(), "Adresse [LPT]"));
        EXPECT_NE(address, nullptr);
        if (address == nullptr) return 2;
        // The address is shown as four hex digits without a prefix.
        EXPECT_EQ(address->EditEditor().Text(), "0378");
        EXPECT_EQ(address->EditEditor().EditWidth(), 50);
        EXPECT_EQ(address->EditEditor().MaxLength(), 4);
        EXPECT_EQ(PinEdit().Portliste(), driver.PortPointers());
        // Typed without the leading zero; it is read as hex, so 278 gives 0x278. After accepting,
        // both ports must have the new address as well as the driver.
        address->EditEditor().SetText("278");
        return 1;
    };
    EXPECT_EQ(hardware->EditProperties(), 1);
    EXPECT_EQ(driver.BaseAddress, 0x278);
    EXPECT_EQ(driver.SubPorts[0]->BaseAddress, 0x278);
    EXPECT_EQ(driver.SubPorts[1]->BaseAddress, 0x278);

    // Cancel keeps the address.
    presenter.script = [&](TPropDialog& dialog) {
        static_cast<TEditProp*>(FindRow(dialog.Page(), "Adresse [LPT]"))->EditEditor().SetText("3BC");
        return 2;
    };
    EXPECT_EQ(hardware->EditProperties(), 2);
    EXPECT_EQ(driver.BaseAddress, 0x278);

    // The row is looked up by its visible text, which follows the language at the time the page is
    // opened.
    SetLanguageIndex(1);
    presenter.script = [&](TPropDialog& dialog) {
        EXPECT_NE(FindRow(dialog.Page(), "Address [LPT]"), nullptr);
        return 2;
    };
    hardware->EditProperties();
    SetLanguageIndex(0);
}

TEST_F(LptTest, WithoutAnyRoadTheCircuitRunsAndOneWarningPerRun) {
    // Set before the first start, since that is when access is attempted.
    device.openResult = platform::kPortDeviceNotOpen;  // no port device, no library
    auto first = HostedLpt(0x378);
    auto second = HostedLpt(0x278);
    TBauteilPin high;
    high.Value = 5.0L;
    // With 5 V on all inputs a working data write would leave 0xFF in the register, so the 0 found
    // below shows that nothing was written.
    for (auto& input : first->Inputs) input->Source = &high;

    for (int run = 1; run <= 2; ++run) {
        first->SimStart();
        second->SimStart();
        EXPECT_FALSE(DirectPortAccess());
        // Two drivers start without access in each run, but the count grows by one per run; the
        // caption is that of the first to start.
        EXPECT_EQ(warnings.size(), static_cast<std::size_t>(run)) << run;
        EXPECT_EQ(warnings.back(), "LPT-Port|Port access failed!");
        for (int step = 0; step < 3; ++step) {
            first->Calculate();
            second->Calculate();
        }
        // Reads answer 3 (ERR, SLT, PE, ACK low; BUSY bit clear: high), nothing reaches the ports.
        EXPECT_EQ(first->Outputs[0]->Value, 5.0L);
        EXPECT_EQ(first->Outputs[4]->Value, 0.0L);
        EXPECT_TRUE(device.log.empty());
        EXPECT_EQ(device.Register(0x378), 0);
        first->SimStop();
        second->SimStop();
        // Once both have stopped the warning is armed again, which lets the second run warn anew.
        EXPECT_FALSE(PortAccessWarningShown());
    }
}

TEST_F(LptTest, VendorHelpPageGoesWithTheWarningOfTheVendorsCards) {
    platform::FakeShellOpener opener;
    platform::ScopedShellOpener openerScope(opener);
    device.openResult = platform::kPortDeviceNotOpen;

    TTestKolterCard card;
    // Left at address 0, where its registers are not served; its start still asks for access and
    // can warn.
    TLPTInterface lpt;
    // The card meets the failure first: warning and help page.
    card.SimStart();
    lpt.SimStart();
    EXPECT_EQ(warnings, (std::vector<std::string>{"Kolter-Karte|Port access failed!"}));
    // An assertion that ends the test, because the next line reads the first entry.
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], QUrl(QString::fromStdString(KolterPortHelpAddress())));
    card.SimStop();
    lpt.SimStop();

    // The parallel port warns first: the card shows nothing more and opens no page.
    warnings.clear();
    // The stops above have armed the warning again, so whichever driver starts first now is the
    // one to warn.
    lpt.SimStart();
    card.SimStart();
    EXPECT_EQ(warnings, (std::vector<std::string>{"LPT-Port|Port access failed!"}));
    // Still the single page from the first round; opened is not cleared in between.
    EXPECT_EQ(opener.opened.size(), 1u);
    lpt.SimStop();
    card.SimStop();

    // With a road neither.
    warnings.clear();
    // The next start tries the device again, so the earlier failures do not stick.
    device.openResult = platform::kPortOk;
    card.SimStart();
    EXPECT_TRUE(DirectPortAccess());
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(opener.opened.size(), 1u);
    card.SimStop();
}

}  // namespace
}  // namespace nemrix::hwtest
