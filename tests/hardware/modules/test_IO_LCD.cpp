// The parallel-port LCD against a model of the display controller behind the fake port space: it
// latches the data register on every falling edge of E (control bit 0 going from clear to set),
// with RS from control bit 2, and keeps its display memory. Shown: the initialisation with its
// waits, rows addressed and cut by display type ("8+8" in two halves), only changed rows sent,
// the backlight bit, the mirror outputs without any port, the clearing at stop, the record, and
// the shared screen editor reached from the property dialog.
#include <gtest/gtest.h>

#include <map>

#include "hardware/modules/IO_LCD.h"
#include "hardware/modules/PortCardFixture.h"

namespace nemrix::hwtest {
namespace {

constexpr uint16_t kData = 0x378;
// The control register sits two above the base. On a PC parallel port its bits 0 and 3 are
// inverted on the connector, which is why a clear bit 0 means E high and a clear bit 3 means the
// backlight is on.
constexpr uint16_t kControl = 0x37A;

struct Latch {
    bool rs = false;
    uint8_t byte = 0;
    bool operator==(const Latch&) const = default;
};

// What the display controller takes from the port: instructions (RS low) and characters into
// its display memory (RS high) at the address the last set-address instruction chose.
struct DisplayModel {
    // Everything taken, in order, instructions and characters mixed; the two counting helpers
    // below filter it by RS.
    std::vector<Latch> latches;
    std::array<char, 128> memory{};
    uint8_t address = 0;
    // Fits a control register of zero, where the clear bit 0 means E is high.
    bool enableHigh = true;

    DisplayModel() { memory.fill(' '); }

    void Take(bool rs, uint8_t byte) {
        latches.push_back({rs, byte});
        if (rs) {
            // The address moves on after each character and wraps from 0x7F to 0, so a row needs
            // one set-address instruction and then just its text.
            memory[address & 0x7F] = static_cast<char>(byte);
            address = static_cast<uint8_t>((address + 1) & 0x7F);
        } else if (byte & 0x80) {
            // The low seven bits are the address: 0xC0 selects 0x40, 0x94 selects 0x14.
            address = byte & 0x7F;
        } else if (byte == 0x01) {
            // Clearing also takes the address back to 0. Instructions other than these two are
            // recorded but change nothing in the model.
            memory.fill(' ');
            address = 0;
        }
    }
    // The instructions since the last call.
    std::vector<uint8_t> Instructions() {
        // The latches are read and not cleared, so the list reaches back to when the model was
        // made. A test that wants just the newest instructions calls Restart beforehand.
        std::vector<uint8_t> out;
        for (const Latch& l : latches) {
            if (!l.rs) out.push_back(l.byte);
        }
        return out;
    }
    int Characters() const {
        int n = 0;
        for (const Latch& l : latches) n += l.rs ? 1 : 0;
        return n;
    }
    // Reads the memory in address order, not as the glass shows it; start + length must not exceed
    // 128.
    std::string Row(uint8_t start, int length) const {
        return std::string(memory.begin() + start, memory.begin() + start + length);
    }
};

class LcdTest : public PortCardTest {
protected:
    void SetUp() override {
        PortCardTest::SetUp();
        // The byte is fetched from the data register at the moment E falls, so the driver must
        // have written it before that edge. RS comes from the same control write that lowers E.
        // The hook goes through this to the display member, so it keeps working when Restart
        // replaces the model.
        device.SetWriteHook(kControl, [this](uint16_t, uint8_t value) {
            const bool high = (value & 0x01) == 0;
            if (display.enableHigh && !high) display.Take((value & 0x04) != 0, device.Register(kData));
            display.enableHigh = high;
        });
        // Each data write is stamped with the fake clock; the waits are measured as gaps between
        // these stamps.
        device.SetWriteHook(kData, [this](uint16_t, uint8_t) { dataTimes.push_back(clock.PerformanceCounter()); });
    }

    std::unique_ptr<TLCD> Driver(int type, uint16_t base = kData) {
        auto driver = NewObject<TLCD>();
        driver->Control().DisplayType = static_cast<uint8_t>(type);
        SetBase(*driver, base);
        return driver;
    }
    // Steps until a step leaves nothing queued: the display shows the chosen screen.
    static int RunUntilIdle(TLCD& driver) {
        // The queue is looked at after the step, so a result of 1 means that the first step found
        // nothing to send. The limit turns a queue that never empties into a failure instead of a
        // hang.
        for (int n = 1; n <= 100000; ++n) {
            driver.MachEsJetzt();
            if (driver.Control().Commands.empty()) return n;
        }
        ADD_FAILURE() << "the queue never ran dry";
        return -1;
    }
    // Line and column count from 1, and the kind stays at its default.
    static TInsert Text(int line, int column, const std::string& text) {
        TInsert insert;
        insert.Line = line;
        insert.Column = column;
        insert.Text = text;
        return insert;
    }
    // A fresh model that sees the E line as the port shows it now.
    void Restart() {
        display = DisplayModel();
        // Without this a new model would assume E high. If the port holds E low, the next control
        // write that leaves it low would look like a falling edge and add a latch nobody sent.
        display.enableHigh = (device.Register(kControl) & 0x01) == 0;
    }

    DisplayModel display;
    std::vector<int64_t> dataTimes;
};

// The clear instruction 0x01 is among these, so a display that has just been initialised is blank.
// The list has nine entries, and tests that look at the rows skip that many.
const std::vector<uint8_t> kInit = {0x3C, 0x3C, 0x3C, 0x3C, 0x3C, 0x08, 0x01, 0x06, 0x0C};

TEST_F(LcdTest, NamesPinsAndDefaults) {
    const struct { int language; const char* name; } languages[] = {
        {0, "LCD-Display"}, {1, "LCD display"}, {2, "LCD"}};
    // The caption follows the language while Name stays the same. The driver is built after the
    // switch, inside the loop.
    for (const auto& l : languages) {
        SetLanguageIndex(l.language);
        TLCD driver;
        EXPECT_EQ(driver.BiboName(), l.name);
        EXPECT_EQ(driver.Beschriftung(), l.name);
        EXPECT_EQ(driver.Name, "LCD");
    }
    // Back to the first language, so the remaining checks do not run under the last one of the
    // loop.
    SetLanguageIndex(0);
    TLCD driver;
    EXPECT_EQ(driver.Praefix(), "LCD");
    EXPECT_EQ(driver.HelpContext, 18835);
    EXPECT_TRUE(driver.IsLegacy);
    EXPECT_EQ(driver.BaseAddress, 0);
    EXPECT_EQ(driver.DisplayType(), 11);
    EXPECT_FALSE(driver.ClearOnStop);
    // The inputs are 8 screen select pins followed by 8 values and the backlight; the 11 outputs
    // are the mirrored control port.
    EXPECT_EQ(driver.InputCount, 17);
    EXPECT_EQ(driver.OutputCount(), 11);
    EXPECT_EQ(Labels(driver.Control()),
              (std::vector<std::string>{"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "RS", "R/W", "E"}));
    EXPECT_EQ(Descriptions(driver.Control())[10], "LCD enable/clk");
    EXPECT_EQ(Labels(driver.Select())[7], "SC7");
    EXPECT_EQ(Descriptions(driver.Select())[0], "Screen select 0");
    EXPECT_EQ(Labels(driver.Analog()),
              (std::vector<std::string>{"$IN0", "$IN1", "$IN2", "$IN3", "$IN4", "$IN5", "$IN6", "$IN7", "BL"}));
    EXPECT_EQ(driver.Screens[0].Inserts.front().Text, "[#0]");
    EXPECT_EQ(driver.Screens[255].Inserts.front().Text, "[#255]");
}

TEST_F(LcdTest, InitialisationWithItsWaits) {
    auto driver = Driver(11);
    driver->SimStart();
    RunUntilIdle(*driver);
    const std::vector<uint8_t> instructions = display.Instructions();
    // Asserted, not just expected, because the next line steps nine entries into the vector.
    ASSERT_GE(instructions.size(), kInit.size());
    EXPECT_EQ(std::vector<uint8_t>(instructions.begin(), instructions.begin() + 9), kInit);
    // The first function set waits 10 ms, then each of the two enable edges 1 ms; the next ones
    // wait 1 ms.
    const int64_t ms = clock.PerformanceFrequency() / 1000;
    ASSERT_GE(dataTimes.size(), 3u);
    EXPECT_GE(dataTimes[1] - dataTimes[0], 12 * ms);
    EXPECT_LT(dataTimes[1] - dataTimes[0], 14 * ms);
    EXPECT_GE(dataTimes[2] - dataTimes[1], 3 * ms);
    EXPECT_LT(dataTimes[2] - dataTimes[1], 5 * ms);
    // Then every row of the 4x16 display, each at its address.
    EXPECT_EQ(std::vector<uint8_t>(instructions.begin() + 9, instructions.end()),
              (std::vector<uint8_t>{0x80, 0xC0, 0x90, 0xD0}));
    // The set-address values 0x80, 0xC0, 0x90 and 0xD0 place the four rows at 0x00, 0x40, 0x10 and
    // 0x50. A row goes out in full with its blanks, so 4 * 16 = 64 characters.
    EXPECT_EQ(display.Row(0x00, 16), "[#0]            ");
    EXPECT_EQ(display.Characters(), 64);
    driver->SimStop();
}

TEST_F(LcdTest, RowsFollowTheDisplayType) {
    const std::string longRow = "Row one is longer than twenty";
    const struct {
        int type;
        std::vector<uint8_t> addresses;
        std::vector<std::pair<uint8_t, std::string>> rows;
    } cases[] = {
        {12, {0x80, 0xC0, 0x94, 0xD4}, {{0x00, "Row one is longer th"}, {0x14, "third"}, {0x54, "                 Fou"}}},
        {7, {0x80, 0xC0}, {{0x00, "Row one is longe"}, {0x40, "                "}}},
        {2, {0x80, 0xC0}, {{0x00, "Row one "}, {0x40, "is longe"}}},
        {0, {0x80}, {{0x00, "Row one "}}},
    };
    for (const auto& c : cases) {
        // Each case brings a new driver with its own initialisation; a fresh model keeps the nine
        // skipped instructions at the front.
        Restart();
        auto driver = Driver(c.type);
        driver->Screens[0].Inserts = {Text(1, 1, longRow), Text(3, 1, "third"), Text(4, 18, "Four")};
        driver->SimStart();
        RunUntilIdle(*driver);
        const std::vector<uint8_t> instructions = display.Instructions();
        EXPECT_EQ(std::vector<uint8_t>(instructions.begin() + 9, instructions.end()), c.addresses) << c.type;
        EXPECT_EQ(display.Characters(), LCDRowCount(c.type) * LCDColumnCount(c.type)) << c.type;
        for (const auto& [start, text] : c.rows) {
            EXPECT_EQ(display.Row(start, static_cast<int>(text.size())), text) << c.type;
        }
        driver->SimStop();
    }
}

TEST_F(LcdTest, OnlyChangedRowsAreSent) {
    auto driver = Driver(11);
    TInsert value;
    value.Kind = ikInt;
    value.Line = 3;
    // Counts from 0 and names the pin $IN2, which is set further down.
    value.Input = 2;
    value.Digits = 3;
    driver->Screens[0].Inserts = {Text(1, 1, "Same"), value};
    driver->Screens[5].Inserts = {Text(1, 1, "Same"), value};
    driver->Screens[6].Inserts = {Text(1, 1, "Same"), Text(2, 3, "new"), value};
    driver->SimStart();
    RunUntilIdle(*driver);
    // With Digits at 3 the number ends in column 4: 0 leaves three blanks before it, 42 leaves
    // two.
    EXPECT_EQ(display.Row(0x10, 4), "   0");

    // Screen 5 renders as screen 0 does: nothing goes out.
    Restart();
    // The select pins form a binary number: pins 0 and 2 give 1 + 4 = 5.
    driver->Select().Pins[0]->SetValue(5.0L);
    driver->Select().Pins[2]->SetValue(5.0L);
    EXPECT_EQ(driver->ChosenScreen(), 5);
    EXPECT_EQ(RunUntilIdle(*driver), 1);
    EXPECT_TRUE(display.latches.empty());

    // Screen 6 differs in row 2 only.
    driver->Select().Pins[1]->SetValue(5.0L);
    driver->Select().Pins[2]->SetValue(5.0L);
    driver->Select().Pins[0]->SetValue(0.0L);
    RunUntilIdle(*driver);
    EXPECT_EQ(display.Instructions(), (std::vector<uint8_t>{0xC0}));
    // The whole row of 16 is sent again, though only three letters in it are new.
    EXPECT_EQ(display.Characters(), 16);

    // A new input value resends its own row.
    Restart();
    driver->Analog().Pins[2]->SetValue(42.0L);
    RunUntilIdle(*driver);
    EXPECT_EQ(display.Instructions(), (std::vector<uint8_t>{0x90}));
    EXPECT_EQ(display.Row(0x10, 4), "  42");
    driver->SimStop();
}

TEST_F(LcdTest, BacklightBitAndTheClearingAtStop) {
    auto driver = Driver(11);
    driver->SimStart();
    RunUntilIdle(*driver);
    // The light is on strictly above 2.5 V: 2.6 clears the bit, exactly 2.5 sets it. The port bit
    // is inverted, so a set bit means dark.
    const struct { long double bl; bool bitSet; } cases[] = {{5.0L, false}, {2.5L, true}, {2.6L, false}, {0.0L, true}};
    for (const auto& c : cases) {
        driver->Analog().Pins[TLCDAnalogPort::kBacklight]->SetValue(c.bl);
        driver->MachEsJetzt();
        EXPECT_EQ((device.Register(kControl) & 0x08) != 0, c.bitSet) << static_cast<double>(c.bl);
    }

    // Without ClearOnStop an idle display gets nothing more at stop.
    driver->Analog().Pins[TLCDAnalogPort::kBacklight]->SetValue(5.0L);
    driver->MachEsJetzt();
    Restart();
    driver->SimStop();
    EXPECT_TRUE(display.latches.empty());
    // The light also stays as it was, since the pin was at 5 V before the stop.
    EXPECT_EQ(device.Register(kControl) & 0x08, 0);

    // With it the display is initialised (and so cleared) and the backlight goes off before the
    // stop returns.
    driver->ClearOnStop = true;
    driver->SimStart();
    RunUntilIdle(*driver);
    // The pin asks for light right up to the stop, so the dark state checked below comes from the
    // stop and not from the input.
    driver->Analog().Pins[TLCDAnalogPort::kBacklight]->SetValue(5.0L);
    driver->MachEsJetzt();
    Restart();
    driver->SimStop();
    // Just the initialisation, with no row after it: a screen drawn behind the clear would show up
    // as further instructions.
    EXPECT_EQ(display.Instructions(), kInit);
    EXPECT_EQ(display.Row(0x00, 16), std::string(16, ' '));
    EXPECT_NE(device.Register(kControl) & 0x08, 0);
    // No step follows SimStop, so it has to work off the queue itself before it returns.
    EXPECT_TRUE(driver->Control().Commands.empty());
    EXPECT_FALSE(driver->Running);
}

TEST_F(LcdTest, WithoutAnAddressNoPortIsTouchedButTheOutputsFollow) {
    auto driver = Driver(11, 0);
    // Clearing is switched on so that the stop, too, has a reason to reach for the port.
    driver->ClearOnStop = true;
    driver->SimStart();
    // The mirror outputs as a display would see them.
    DisplayModel mirror;
    // Starts low, so the first sample cannot count as a falling edge. Unlike the control register,
    // the pin is not inverted.
    bool enableHigh = false;
    // The first step runs whatever the queue holds; after that an empty queue ends the loop. The
    // pins are sampled once per step, so an edge is seen only if E holds each level at the end of
    // a step.
    for (int n = 0; n < 100000 && (n == 0 || !driver->Control().Commands.empty()); ++n) {
        driver->MachEsJetzt();
        const TLCDControlPort& control = driver->Control();
        const bool high = control.Pins[TLCDControlPort::kE]->IsHigh();
        if (enableHigh && !high) {
            // D0 to D7 are the lowest eight of the eleven pins; the mask drops RS, R/W and E.
            mirror.Take(control.Pins[TLCDControlPort::kRS]->IsHigh(),
                        static_cast<uint8_t>(control.GetPinsAsWord() & 0xFF));
        }
        enableHigh = high;
    }
    const std::vector<uint8_t> instructions = mirror.Instructions();
    ASSERT_GE(instructions.size(), kInit.size());
    EXPECT_EQ(std::vector<uint8_t>(instructions.begin(), instructions.begin() + 9), kInit);
    EXPECT_EQ(mirror.Row(0x00, 16), "[#0]            ");
    EXPECT_FALSE(driver->Control().Pins[TLCDControlPort::kRW]->IsHigh());
    driver->SimStop();
    EXPECT_TRUE(Writes().empty());
    // The log is wider than the list of writes: it would show a read as well.
    EXPECT_TRUE(device.log.empty());
}

TEST_F(LcdTest, RunningInACircuit) {
    Bench<TLCD> bench;
    SetBase(bench.driver(), kData);
    TInsert text;
    text.Kind = ikString;
    text.Digits = 6;
    text.FlushRight = false;
    text.Input = 1;
    TInsert number;
    number.Kind = ikInt;
    number.Line = 2;
    number.Input = 0;
    bench.driver().Screens[3].Inserts = {text, number};
    // Pin 9 of the hardware is $IN1: the eight select pins come first, then $IN0 at 8. With six
    // places, left-aligned, "Hallo Welt" is cut to "Hallo" and a blank.
    bench.source->SetText(9, "Hallo Welt");
    bench.Set("$IN0", 123.0L);
    // SC0 and SC1 give 1 + 2 = 3, the screen filled above.
    bench.Set("SC0", 5.0L);
    bench.Set("SC1", 5.0L);
    bench.h.Start();
    // Row 2 is sent after row 1, so once its number is there the first row is complete too. The
    // limit of 400 steps lets a display that stays wrong fail in the checks below.
    for (int n = 0; n < 400 && display.Row(0x40, 6) != "   123"; ++n) bench.h.Step();
    EXPECT_EQ(display.Row(0x00, 16), "Hallo           ");
    EXPECT_EQ(display.Row(0x40, 6), "   123");
    bench.h.Stop();
    EXPECT_FALSE(bench.driver().Running);
    // The bindings end with the run: the inserts show their examples again.
    EXPECT_EQ(bench.driver().Screens[3].Inserts[1].ValueRef, nullptr);
}

QByteArray DriverRecord(TLCD& driver) {
    return WriteRecord([&](QIODevice* stream, TWriter& writer) { driver.writeToStream(stream, writer); });
}

TEST_F(LcdTest, RecordRoundTripsAndDamagedScreensChangeNothing) {
    TLCD stored;
    stored.Control().DisplayType = 2;
    stored.ClearOnStop = true;
    stored.Screens[7].Inserts = {Text(2, 5, "seven"), Text(1, 1, "x")};
    stored.Screens[7].Inserts[1].Kind = ikBar;
    // An empty screen is a valid state. It must come back empty and not as the "[#200]" a new
    // driver starts with.
    stored.Screens[200].Inserts.clear();
    const QByteArray bytes = DriverRecord(stored);

    TLCD read;
    ReadRecord(bytes, [&](QIODevice* stream, TReader& reader) { read.readFromStream(stream, reader); });
    EXPECT_EQ(read.DisplayType(), 2);
    EXPECT_TRUE(read.ClearOnStop);
    EXPECT_EQ(read.Screens[7].Inserts.size(), 2u);
    EXPECT_TRUE(read.Screens[200].Inserts.empty());
    EXPECT_EQ(read.Screens[255].Inserts.front().Text, "[#255]");
    EXPECT_EQ(DriverRecord(read), bytes);

    // Screen 7's count raised past what the record holds: refused, the driver keeps its screens.
    TLCD damaged;
    // Two inserts unlike the default text make this screen's bytes recognisable, so that indexOf
    // can find them inside the full record.
    damaged.Screens[7].Inserts = {Text(1, 1, "a"), Text(1, 1, "b")};
    QByteArray raised = DriverRecord(damaged);
    const QByteArray screen7 = WriteRecord([&](QIODevice*, TWriter& writer) { damaged.Screens[7].WriteToStream(writer); });
    const qsizetype at = raised.indexOf(screen7);
    ASSERT_GE(at, 0);
    raised[at + 1] = 100;  // the one-byte count
    TLCD target;
    // The record is cut 20 bytes behind the screen. With the later screens still in place, the
    // reader could take their bytes for the missing inserts instead of running out of data.
    EXPECT_THROW(ReadRecord(raised.left(at + screen7.size() + 20),
                            [&](QIODevice* stream, TReader& reader) { target.readFromStream(stream, reader); }),
                 EReadError);
    // The default text is still there, so the inserts read before the failure were not put into
    // the driver.
    EXPECT_EQ(target.Screens[7].Inserts.front().Text, "[#7]");
    EXPECT_EQ(target.DisplayType(), 11);
}

// The editor as a test plays it: it keeps its screens and list positions like the widget form.
class FakeScreenForm : public TLCDScreenForm {
public:
    TLCDScreen& Screen(int index) override { return screens[static_cast<std::size_t>(index)]; }
    int TypeIndex() const override { return type; }
    void SetTypeIndex(int t) override { type = t; }
    int ScreenIndex() const override { return screen; }
    void SetScreenIndex(int s) override { screen = s; }
    bool ClearOnStopChecked() const override { return clearOnStop; }
    void SetClearOnStopChecked(bool on) override { clearOnStop = on; }
    void SetFormCaption(const QString& caption) override { this->caption = caption; }
    // Plays the user's edit while the form is open and reports it as accepted. Whether the driver
    // gets the result is decided later by the property dialog.
    int ShowModal() override {
        ++shown;
        if (edit) edit(*this);
        return 1;
    }

    std::array<TLCDScreen, kLcdScreenCount> screens;
    // Neither -1 is a value the driver holds, so the checks for type 11 and screen 0 prove that
    // the dialog filled the form.
    int type = -1;
    int screen = -1;
    bool clearOnStop = false;
    QString caption;
    int shown = 0;
    std::function<void(FakeScreenForm&)> edit;
};

TEST_F(LcdTest, PropertyDialogFillsTheSharedEditorAndTakesItBackOnlyOnOk) {
    FakeScreenForm form;
    // The driver gets a plain pointer to a local object, so the form has to outlive the bench and
    // the maker must be withdrawn at the end.
    SetLcdScreenFormMaker([&form] { return &form; });
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<TLCD> bench;
    bench.driver().Screens[4].Inserts.front().Text = "four";

    form.edit = [](FakeScreenForm& f) {
        f.screens[4].Inserts.front().Text = "edited";
        f.type = 12;
        f.screen = 4;
        f.clearOnStop = true;
    };
    // Cancel comes first because it must leave the driver untouched: the second pass expects the
    // same starting values. The form still holds "edited" from the first pass, so finding "four"
    // again shows that it is refilled each time the dialog opens.
    for (int result : {2, 1}) {
        presenter.script = [&](TPropDialog& dialog) {
            EXPECT_EQ(form.screens[4].Inserts.front().Text, "four");
            EXPECT_EQ(form.type, 11);
            EXPECT_EQ(form.screen, 0);
            EXPECT_NE(FindRow(dialog.Page(), "LCD"), nullptr);
            auto* address = dynamic_cast<TEditProp*>(FindRow(dialog.Page(), "Adresse [LPT]"));
            EXPECT_NE(address, nullptr);
            // Read as hexadecimal, giving 0x378 once the dialog is accepted.
            if (address != nullptr) address->EditEditor().SetText("378");
            auto* config = dynamic_cast<TDialogProp*>(FindRow(dialog.Page(), "Konfiguration"));
            EXPECT_NE(config, nullptr);
            if (config != nullptr) config->Edit();
            EXPECT_EQ(form.caption, "Konfiguration");
            return result;
        };
        EXPECT_EQ(bench.hardware->EditProperties(), result);
        const bool ok = result == 1;
        EXPECT_EQ(bench.driver().Screens[4].Inserts.front().Text, ok ? "edited" : "four");
        EXPECT_EQ(bench.driver().DisplayType(), ok ? 12 : 11);
        EXPECT_EQ(bench.driver().SelectedScreen, ok ? 4 : 0);
        EXPECT_EQ(bench.driver().ClearOnStop, ok);
        EXPECT_EQ(bench.driver().BaseAddress, ok ? 0x378 : 0);
    }
    // One showing per pass, the cancelled one included.
    EXPECT_EQ(form.shown, 2);
    // The form dies with this test; a maker left behind would hand out a dangling pointer.
    SetLcdScreenFormMaker(nullptr);
}

}  // namespace
}  // namespace nemrix::hwtest
