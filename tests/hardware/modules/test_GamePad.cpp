// The game pad on the fake joystick service, stepped on the fake clock: the six axes, the hat
// directions and angle, the button mask, no query without a joystick, the 25 ms poll across the
// wrap of the tick counter, and the property page.
#include <gtest/gtest.h>

#include "core/model/Props.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "hardware/modules/GamePad.h"
#include "platform/Joystick.h"

namespace nemrix::hwtest {
namespace {

// Feeds a fake joystick's state to the game pad driver and reads the result back from the pins by
// label. The fixture installs the fake service for its own lifetime and offers one device; a test
// may change the device's state or the number of devices. A new state reaches the pins only
// through Poll, which moves the fake clock on and steps the bench, so the order is state, Poll,
// Read. StartOnJoystick sets the joystick number before the start and includes the first poll.
class GamePadTest : public HardwareTest {
protected:
    GamePadTest() : joysticksScope_(joysticks) {}
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterGamePad();
        joysticks.devices.resize(1);
    }

    // A game pad on joystick 1, started; the first poll already done.
    void StartOnJoystick(Bench<TGamePad>& bench, int number = 1) {
        // The base address serves as the joystick number, counted from 1: number 1 is devices[0],
        // and 0 stands for no joystick.
        bench.driver().BaseAddress = static_cast<uint16_t>(number);
        bench.driver().UpdatePorts();
        bench.h.Start();
        Poll(bench);
    }
    // Enough 5 ms steps for one poll of every port.
    void Poll(Bench<TGamePad>& bench) {
        // Five steps of 5 ms make up the 25 ms interval. The clock moves before each step, so the
        // last step already sees the full time.
        for (int i = 0; i < 5; ++i) {
            clock.AdvanceMs(5);
            bench.h.Step();
        }
    }

    platform::FakeJoysticks joysticks;

private:
    // Declared after joysticks, so it is built later and destroyed earlier than the object it
    // refers to.
    platform::ScopedJoysticks joysticksScope_;
};

std::vector<std::string> Labels(const TIOPort& port) {
    std::vector<std::string> labels;
    for (const auto& pin : port.Pins) labels.push_back(pin->Label);
    return labels;
}

TEST_F(GamePadTest, IdentityPortsAndPins) {
    const struct {
        int language;
        const char* axes;
        const char* pov;
        const char* buttons;
        const char* left;
        const char* down;
    } languages[] = {{0, "Achsen", "Steuerkreuz", "Kn\xF6pfe", "Links", "Ab"},
                     {1, "Axes", "Point of view", "Buttons", "Left", "Down"},
                     {2, "Axes", "Position", "Boutons", "Gauche", "Bas"}};
    for (const auto& c : languages) {
        SetLanguageIndex(c.language);
        auto driver = NewObject<TGamePad>();
        EXPECT_EQ(driver->AxesPort().Name, c.axes);
        EXPECT_EQ(driver->PovPort().Name, c.pov);
        EXPECT_EQ(driver->ButtonPort().Name, c.buttons);
        EXPECT_EQ(driver->PovPort().Pins[0]->Description, c.left);
        EXPECT_EQ(driver->PovPort().Pins[3]->Description, c.down);
        // This description is the same in the three languages, unlike those of the direction pins.
        EXPECT_EQ(driver->PovPort().Pins[4]->Description, "Point of view");
        EXPECT_EQ(driver->ButtonPort().Pins[0]->Description, c.buttons);
    }
    // Back to German before the bench is built, as the rest of the test expects one fixed
    // language.
    SetLanguageIndex(0);
    Bench<TGamePad> bench;
    TGamePad& driver = bench.driver();
    EXPECT_EQ(driver.Name, "GamePad");
    EXPECT_EQ(driver.Praefix(), "JS");
    EXPECT_EQ(driver.BiboName(), "GamePad");
    EXPECT_EQ(driver.Beschriftung(), "GamePad");
    EXPECT_EQ(driver.HelpContext, 18776);
    EXPECT_EQ(Labels(driver.AxesPort()), (std::vector<std::string>{"X", "Y", "Z", "U", "V", "R"}));
    EXPECT_EQ(Labels(driver.PovPort()), (std::vector<std::string>{"PL", "PR", "PU", "PD", "POV"}));
    EXPECT_EQ(Labels(driver.ButtonPort()), (std::vector<std::string>{"BTN"}));
    EXPECT_EQ(driver.AxesPort().Pins[5]->RangeMin, -100.0L);
    EXPECT_TRUE(driver.AxesPort().Pins[5]->RangeEditable);
    EXPECT_EQ(bench.hardware->Inputs.size(), 0u);
    // 6 axes, 5 hat pins and 1 button mask give the 12 outputs.
    EXPECT_EQ(bench.hardware->Outputs.size(), 12u);
}

TEST_F(GamePadTest, AxesHatAndButtons) {
    Bench<TGamePad> bench;
    // A reference into the vector, valid as long as devices is not resized.
    platform::JoystickState& device = joysticks.devices[0].state;
    // The service's axes X Y Z R U V.
    device.axes = {0, 0, 65535, 0, 65535, 32767};
    device.buttons = 0b101;
    device.pov = 4500;
    StartOnJoystick(bench);
    // An axis runs from 0 to 65535 and maps to -100 to 100, with Y turned round: its 0 gives 100.
    // The pins are ordered X Y Z U V R but the service has R in fourth place, so reading by label
    // catches a swap. The middle 32767 gives about -0.0015, hence the tolerance for V.
    EXPECT_EQ(bench.Read("X"), -100.0L);
    EXPECT_EQ(bench.Read("Y"), 100.0L);
    EXPECT_EQ(bench.Read("Z"), 100.0L);
    EXPECT_EQ(bench.Read("R"), -100.0L);
    EXPECT_EQ(bench.Read("U"), 100.0L);
    EXPECT_NEAR(static_cast<double>(bench.Read("V")), 0.0, 0.002);
    EXPECT_EQ(bench.Read("BTN"), 5.0L);

    // The hat arrives in hundredths of a degree and a direction pin goes to 5 only on its exact
    // angle. So 27000 sets PL, while 27001 and the diagonal 4500 set no direction; POV shows the
    // angle in each case, even 655.35 for 65535.
    const struct {
        uint32_t pov;
        long double pl, pr, pu, pd, angle;
    } hats[] = {{4500, 0, 0, 0, 0, 45.0L},    {27000, 5, 0, 0, 0, 270.0L}, {9000, 0, 5, 0, 0, 90.0L},
                {0, 0, 0, 5, 0, 0.0L},        {18000, 0, 0, 0, 5, 180.0L}, {65535, 0, 0, 0, 0, 655.35L},
                {27001, 0, 0, 0, 0, 270.01L}};
    for (const auto& c : hats) {
        SCOPED_TRACE(c.pov);
        device.pov = c.pov;
        Poll(bench);
        EXPECT_EQ(bench.Read("PL"), c.pl);
        EXPECT_EQ(bench.Read("PR"), c.pr);
        EXPECT_EQ(bench.Read("PU"), c.pu);
        EXPECT_EQ(bench.Read("PD"), c.pd);
        EXPECT_EQ(bench.Read("POV"), c.angle);
    }
    device.axes = {65535, 65535, 0, 0, 0, 0};
    // Uses bit 31 to show that the mask is taken as unsigned: 2147483648 + 1, not a negative
    // number.
    device.buttons = 0x80000001u;
    Poll(bench);
    EXPECT_EQ(bench.Read("Y"), -100.0L);
    EXPECT_EQ(bench.Read("BTN"), 2147483649.0L);
}

TEST_F(GamePadTest, NumberZeroQueriesNothingInTheWholeRun) {
    Bench<TGamePad> bench;
    // Buttons are held down so that a query made by mistake would also show on BTN.
    joysticks.devices[0].state.buttons = 3;
    StartOnJoystick(bench, 0);
    for (int i = 0; i < 10; ++i) Poll(bench);
    EXPECT_EQ(joysticks.queries, 0);
    EXPECT_EQ(bench.Read("BTN"), 0.0L);
}

TEST_F(GamePadTest, PollingGoesOnAcrossTheTickWrap) {
    // Starts the counter 60 ms before the 32-bit wrap, so the starting poll and the first rounds
    // carry it across.
    clock.SetTickBase((uint64_t{1} << 32) - 60);
    Bench<TGamePad> bench;
    StartOnJoystick(bench);
    int polls = 0;
    for (uint32_t buttons = 1; buttons <= 8; ++buttons) {
        joysticks.devices[0].state.buttons = buttons;
        Poll(bench);
        // Each round has a new button value, so a match proves a poll within that round; a missed
        // one would still show the previous value.
        if (bench.Read("BTN") == static_cast<long double>(buttons)) ++polls;
    }
    // 8 rounds of 25 ms, one of them across the wrap, where the interval restarts once.
    EXPECT_GE(polls, 7);
    EXPECT_EQ(bench.Read("BTN"), 8.0L);
}

TEST_F(GamePadTest, PropertyPageListsTheAnsweringJoysticks) {
    joysticks.devices.resize(2);
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<TGamePad> bench;
    presenter.script = [&](TPropDialog& dialog) {
        EXPECT_EQ(dialog.HelpContext, 18776);
        auto* row = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Joystick"));
        EXPECT_NE(row, nullptr);
        if (row == nullptr) return 2;
        // The entry for none comes first, so the index in the list equals the joystick number and
        // choosing entry 1 yields BaseAddress 1.
        EXPECT_EQ(row->ComboEditor().Items(), (std::vector<std::string>{"Kein", "Joystick #1", "Joystick #2"}));
        EXPECT_EQ(row->ComboEditor().ComboWidth(), 130);
        row->ComboEditor().UserSelect(1);
        return 1;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    EXPECT_EQ(bench.driver().BaseAddress, 1);
    EXPECT_EQ(bench.driver().PovPort().BaseAddress, 1);
}

}  // namespace
}  // namespace nemrix::hwtest
