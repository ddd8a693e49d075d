// The joystick driver on the fake joystick service, stepped on the fake clock: axes and buttons,
// the 25 ms poll of each port, a joystick missing at run start, the property page, the settings
// file and the joystick list of the hardware overview.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/model/Props.h"
#include "core/stream/IniFile.h"
#include "hardware/framework/HardwareDevices.h"
#include "hardware/framework/Io_joyst.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "platform/Joystick.h"

namespace nemrix::hwtest {
namespace {

// Plays TJoystick through whole runs without a real stick: a test writes a device's axes and
// buttons, moves the clock, steps the bench and reads the pins and the count of queries. The fake
// service stands in for the platform's as long as the fixture lives, and starts with two devices,
// so numbers 1 and 2 exist and 3 does not. A joystick number counts from 1, with 0 for none. It
// has to be set, and passed to both ports with UpdatePorts, before the run starts, because the
// start decides whether the ports poll at all.
class JoystickDriverTest : public HardwareTest {
protected:
    JoystickDriverTest() : joysticksScope_(joysticks) {}
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterJoystickInterface();
        joysticks.devices.resize(2);
    }
    void TearDown() override {
        // The lists are set through a free function and so outlive the fixture; empty ones keep
        // this test's joysticks out of the next test.
        SetHardwareDeviceLists({});
        HardwareTest::TearDown();
    }

    // Steps of 5 ms.
    template <class B>
    void Steps(B& bench, int n) {
        // The clock moves before the step, so the n-th step sees 5n ms: four steps end at 20 ms,
        // the fifth reaches the poll at 25 ms.
        for (int i = 0; i < n; ++i) {
            clock.AdvanceMs(5);
            bench.h.Step();
        }
    }

    platform::FakeJoysticks joysticks;

private:
    // Declared after joysticks on purpose: members are built in order and destroyed in reverse, so
    // the fake exists before it is installed and is still there when the scope ends.
    platform::ScopedJoysticks joysticksScope_;
};

std::vector<std::string> Labels(const TIOPort& port) {
    std::vector<std::string> labels;
    for (const auto& pin : port.Pins) labels.push_back(pin->Label);
    return labels;
}

TEST_F(JoystickDriverTest, IdentityPortsAndPins) {
    const struct {
        int language;
        const char* name;
        const char* axes;
        const char* buttons;
        const char* xAxis;
    } languages[] = {{0, "Joystick-Interface", "Joystick-Achsen", "Joystick-Buttons", "X-Achse"},
                     {1, "Joystick interface", "Joystick axes", "Joystick buttons", "x-axis"},
                     {2, "Interface joystick", "Axes joystick", "Boutons joystick", "Axe-x"}};
    for (const auto& c : languages) {
        SetLanguageIndex(c.language);
        // A new driver for each language, made after the switch, since the names are read straight
        // after construction.
        auto driver = NewObject<TJoystick>();
        EXPECT_EQ(driver->Name, c.name);
        EXPECT_EQ(driver->AxesPort().Name, c.axes);
        EXPECT_EQ(driver->ButtonPort().Name, c.buttons);
        EXPECT_EQ(driver->AxesPort().Pins[0]->Description, c.xAxis);
    }
    SetLanguageIndex(0);
    Bench<TJoystick> bench;
    TJoystick& driver = bench.driver();
    EXPECT_EQ(driver.Praefix(), "JS");
    EXPECT_EQ(driver.BiboName(), "Joystick");
    EXPECT_EQ(driver.Beschriftung(), "Joystick");
    EXPECT_EQ(driver.HelpContext, 18775);
    EXPECT_EQ(Labels(driver.AxesPort()), (std::vector<std::string>{"X", "Y", "Z"}));
    EXPECT_EQ(Labels(driver.ButtonPort()), (std::vector<std::string>{"B0", "B1", "B2", "B3"}));
    EXPECT_EQ(driver.ButtonPort().Pins[3]->Description, "Button 4");
    EXPECT_TRUE(driver.AxesPort().Pins[1]->RangeEditable);
    EXPECT_EQ(driver.AxesPort().Pins[1]->RawMax, 65535);
    EXPECT_EQ(bench.hardware->Inputs.size(), 0u);
    // Three axes and four buttons, seen from the circuit as outputs.
    EXPECT_EQ(bench.hardware->Outputs.size(), 7u);
}

TEST_F(JoystickDriverTest, AxesAndButtonsPolledEvery25Ms) {
    Bench<TJoystick> bench;
    // Number 2 means devices[1]; UpdatePorts then hands the number to the axes and button ports.
    bench.driver().BaseAddress = 2;
    bench.driver().UpdatePorts();
    platform::JoystickState& device = joysticks.devices[1].state;
    // Raw 0 to 65535 becomes -100 to 100, with Y turned round: X at 0 reads -100, Y at 0 reads
    // +100, Z at 65535 reads +100.
    device.axes = {0, 0, 65535, 0, 0, 0};
    // Bit n belongs to button Bn, so bits 1 and 3 put 5 V on B1 and B3.
    device.buttons = 0b1010;
    bench.h.Start();
    // Taken after Start, so that queries made by the start itself stay out of the counts below.
    const int startQueries = joysticks.queries;

    Steps(bench, 4);  // 20 ms: no query yet
    EXPECT_EQ(joysticks.queries, startQueries);
    EXPECT_EQ(bench.Read("X"), 0.0L);
    Steps(bench, 1);  // 25 ms: each port queries once
    EXPECT_EQ(joysticks.queries, startQueries + 2);
    EXPECT_EQ(bench.Read("X"), -100.0L);
    EXPECT_EQ(bench.Read("Y"), 100.0L);
    EXPECT_EQ(bench.Read("Z"), 100.0L);
    const struct {
        const char* label;
        long double value;
    } buttons[] = {{"B0", 0.0L}, {"B1", 5.0L}, {"B2", 0.0L}, {"B3", 5.0L}};
    for (const auto& b : buttons) EXPECT_EQ(bench.Read(b.label), b.value) << b.label;

    // Changed right after a poll, so the old values must stay on the pins until the next one at 50
    // ms.
    device.axes = {65535, 65535, 32767, 0, 0, 0};
    device.buttons = 0b0101;
    Steps(bench, 4);  // the pins hold
    EXPECT_EQ(bench.Read("X"), -100.0L);
    EXPECT_EQ(bench.Read("B0"), 0.0L);
    EXPECT_EQ(joysticks.queries, startQueries + 2);
    Steps(bench, 1);
    EXPECT_EQ(joysticks.queries, startQueries + 4);
    EXPECT_EQ(bench.Read("X"), 100.0L);
    EXPECT_EQ(bench.Read("Y"), -100.0L);
    // The range has no exact middle: 32767 / 65535 * 200 - 100 is about -0.0015, hence the
    // tolerance of 0.002.
    EXPECT_NEAR(static_cast<double>(bench.Read("Z")), 0.0, 0.002);
    EXPECT_EQ(bench.Read("B0"), 5.0L);
    EXPECT_EQ(bench.Read("B2"), 5.0L);
    EXPECT_EQ(bench.Read("B3"), 0.0L);
}

TEST_F(JoystickDriverTest, MissingJoystickDisablesThePortsForTheRun) {
    // Three ways to have no joystick: none chosen, a number beyond the two devices, and a device
    // that exists but does not answer.
    const struct {
        int number;
        bool fails;
    } cases[] = {{0, false}, {3, false}, {1, true}};
    for (const auto& c : cases) {
        joysticks.devices[0].fails = c.fails;
        // With button 0 held down, a single successful poll would lift B0 to 5 V; the 0 V below
        // therefore shows that none took place.
        joysticks.devices[0].state.buttons = 1;
        Bench<TJoystick> bench;
        bench.driver().BaseAddress = static_cast<uint16_t>(c.number);
        bench.driver().UpdatePorts();
        bench.h.Start();
        const int startQueries = joysticks.queries;
        joysticks.devices[0].fails = false;  // answering later changes nothing in this run
        // 100 ms, long enough for four polls of each port if they were still running.
        Steps(bench, 20);
        EXPECT_EQ(joysticks.queries, startQueries) << c.number;
        EXPECT_TRUE(bench.driver().AxesPort().Poll.Disabled());
        EXPECT_EQ(bench.Read("B0"), 0.0L);
        bench.h.Stop();
    }
}

TEST_F(JoystickDriverTest, PropertyPageSettingsAndOverviewList) {
    joysticks.devices.resize(3);
    joysticks.devices[2].fails = true;  // present but silent: not listed
    // "Kein" takes index 0, which makes the index in the combo box equal to the joystick number.
    const std::vector<std::string> expected{"Kein", "Joystick #1", "Joystick #2"};
    EXPECT_EQ(JoystickNames(), (std::vector<std::string>{"Joystick #1", "Joystick #2"}));

    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<TJoystick> bench;
    TJoystick& driver = bench.driver();
    // Called while EditProperties has the dialog open; the return value stands for the button, 1
    // to accept and 2 to cancel.
    presenter.script = [&](TPropDialog& dialog) {
        EXPECT_EQ(dialog.HelpContext, 18775);
        auto* row = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Joystick"));
        EXPECT_NE(row, nullptr);
        // ASSERT_NE returns without a value and cannot be used in a lambda returning int, so the
        // script cancels by hand.
        if (row == nullptr) return 2;
        EXPECT_EQ(row->ComboEditor().Items(), expected);
        EXPECT_EQ(row->ComboEditor().ComboWidth(), 130);
        EXPECT_EQ(row->ComboEditor().ItemIndex(), 0);
        EXPECT_EQ(PinEdit().Portliste(), driver.PortPointers());
        row->ComboEditor().UserSelect(2);
        return 1;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    EXPECT_EQ(driver.BaseAddress, 2);
    EXPECT_EQ(driver.ButtonPort().BaseAddress, 2);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TIniFile ini((dir.path() + "/Hardware.ini").toStdString());
    driver.WriteSettings(ini, "JS1");
    // The default of -1 is no joystick number, so a missing key cannot pass for a stored one.
    EXPECT_EQ(ini.ReadInteger("JS1", "Joystick#", -1), 2);
    EXPECT_EQ(ini.ReadString("JS1", "Name", ""), "Joystick-Interface");
    auto reread = NewObject<TJoystick>();
    reread->ReadSettings(ini, "JS1");
    EXPECT_EQ(reread->BaseAddress, 2);
    EXPECT_EQ(reread->AxesPort().BaseAddress, 2);
    // A section that does not exist resets the 2 just read to 0 instead of leaving it.
    reread->ReadSettings(ini, "Nothing");
    EXPECT_EQ(reread->BaseAddress, 0);
}

}  // namespace
}  // namespace nemrix::hwtest
