// The LED components on a circuit with their elements: lighting by input, no repaints for a
// steady input, duo status, RGB channels, run stop, the sensor outputs and option, the stored
// element class.
#include <gtest/gtest.h>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "core/model/ClassRegistry.h"
#include "core/model/Props.h"
#include "frontpanel/elements/BT_LED.h"
#include "frontpanel/elements/BT_LED_RGB.h"
#include "frontpanel/elements/BT_Led_Duo.h"
#include "frontpanel/elements/RegisterElements.h"
#include "frontpanel/elements/ui/FP_PanelLED.h"
#include "frontpanel/elements/ui/RegisterElementClasses.h"
#include "frontpanel/ui/FP_Designer.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TTestSource;

// Runs LED components on a simulated circuit and checks both what their panel elements show and
// what their sensor outputs read. A circuit test adds components to the harness, wires a test
// source to their inputs, couples an element through Couple and starts the run. After that an
// input or mouse change is followed by a step before its effect is checked, because the step
// carries it from circuit to element or back. The sensor option is tested without a circuit,
// through a presenter that answers the properties dialog.
class LedComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterFrontPanelBase();
        RegisterElementComponents();
        RegisterElementClasses();
    }

    // The element the stored class name makes, coupled to the component.
    TPLED& Couple(TIOBauteil& component) {
        std::unique_ptr<TPersistent> object = FindClass(component.ElementClassName).Create();
        auto* led = dynamic_cast<TPLED*>(object.get());
        EXPECT_NE(led, nullptr) << component.ElementClassName;
        // The smart pointer must give the object up before elements_ takes the same pointer, or
        // both would delete it.
        object.release();
        elements_.emplace_back(led);
        led->LinkedComponent = &component;
        component.SetFrontElement(led);
        return *led;
    }

    // Members are destroyed in reverse order of declaration, so declaring the circuit before
    // elements_ makes the elements go first.
    CircuitHarness h;  // outlives the elements, which point at its components

private:
    std::vector<std::unique_ptr<TPLED>> elements_;
};

TEST_F(LedComponentTest, UnconnectedLedLightsAndSteadyInputsRepaintNothing) {
    auto& src = h.Add<TTestSource>();
    auto& led = h.Add<TBTLed>();
    auto& open = h.Add<TBTLed>();
    h.Connect(src, 0, led, 0);
    TPLED& element = Couple(led);
    TPLED& openElement = Couple(open);
    // The stored name and the class's own name differ in case, and the lookup in Couple has to
    // reach the class all the same.
    EXPECT_EQ(led.ElementClassName, "TPLed");
    EXPECT_EQ(element.ClassName(), "TPLED");
    h.Start();
    h.Step();
    EXPECT_TRUE(openElement.GetEingeschaltet());
    EXPECT_EQ(openElement.GetLEDColor(), openElement.Farbe1);
    src.Set(0, 5.0L);
    h.Step();
    EXPECT_TRUE(element.GetEingeschaltet());
    // The count is taken once the lamp is lit, so the 20 further steps at the same 5 V must add
    // nothing to it.
    const int repaints = element.RepaintCount;
    h.Step(20);
    EXPECT_EQ(element.RepaintCount, repaints);
    src.Set(0, 0.0L);
    h.Step();
    EXPECT_FALSE(element.GetEingeschaltet());
    // Lit again so that the stop has something to switch off.
    src.Set(0, 5.0L);
    h.Step();
    h.Stop();  // the stop switches the lamp off
    EXPECT_FALSE(element.GetEingeschaltet());
}

TEST_F(LedComponentTest, DuoStatusAndStop) {
    auto& src = h.Add<TTestSource>(2);
    auto& duo = h.Add<TBTDuoLED>();
    h.Connect(src, 0, duo, 0);
    h.Connect(src, 1, duo, 1);
    TDuoLED& element = dynamic_cast<TDuoLED&>(Couple(duo));
    h.Start();
    const struct {
        long double l1, l2;
        uint32_t colour;
    } cases[] = {{5, 5, 0x00FFFF}, {0, 0, 0x808080}, {5, 0, 0x00FF00}, {0, 5, 0x0000FF}};
    // Input 0 alone fills the second colour byte and input 1 alone the lowest, so both together
    // give 0x00FFFF. With neither, the lamp shows grey.
    for (const auto& c : cases) {
        src.Set(0, c.l1);
        src.Set(1, c.l2);
        h.Step();
        EXPECT_EQ(element.GetLEDColor(), c.colour) << double(c.l1) << " " << double(c.l2);
    }
    h.Stop();
    EXPECT_FALSE(element.GetEingeschaltet());
}

TEST_F(LedComponentTest, RgbChannelsAndStop) {
    EXPECT_EQ(RgbChannel(2.5L), 128);  // 127.5, halves to even
    // Values outside 0 to 5 V are held at the ends, and NaN, which has no integer value, counts as
    // 0.
    EXPECT_EQ(RgbChannel(-1.0L), 0);
    EXPECT_EQ(RgbChannel(7.0L), 255);
    EXPECT_EQ(RgbChannel(std::numeric_limits<long double>::quiet_NaN()), 0);
    auto& src = h.Add<TTestSource>(3);
    auto& rgb = h.Add<TBTRGB_LED>();
    for (int i = 0; i < 3; ++i) h.Connect(src, i, rgb, i);
    TPLED& element = Couple(rgb);
    src.Set(0, 2.5L);
    src.Set(1, -1.0L);
    src.Set(2, 7.0L);
    h.Start();
    h.Step();
    // Input 0 goes to the lowest byte and input 2 to the third: 128 + 0 + 16711680 = 0xFF0080.
    EXPECT_EQ(element.RGBFarbe(), 128u + 0u * 256 + 255u * 65536);
    h.Stop();
    EXPECT_EQ(element.GetLEDColor(), 128u + 255u * 65536);  // keeps its colour
}

TEST_F(LedComponentTest, SensorOutputsFollowTheMouse) {
    auto& led = h.Add<TBTLed>();
    led.SetOutputCount(3);
    led.NameOutputPins();
    TPLED& element = Couple(led);
    // At 16 x 16 the point (4, 4) lies on the lamp and (40, 4) beside it.
    element.resize(16, 16);
    h.Start();
    element.MouseMoveAt(4, 4);
    element.MouseDownAt(Qt::LeftButton);
    h.Step();
    EXPECT_EQ(CircuitHarness::Out(led, 0), 5.0L);  // S
    EXPECT_EQ(CircuitHarness::Out(led, 1), 0.0L);  // R
    EXPECT_EQ(CircuitHarness::Out(led, 2), 5.0L);  // L
    // Leaving the lamp drops the first output while the button is still held, so pointer and
    // button are followed separately.
    element.MouseMoveAt(40, 4);
    h.Step();
    EXPECT_EQ(CircuitHarness::Out(led, 0), 0.0L);
    EXPECT_EQ(CircuitHarness::Out(led, 2), 5.0L);
    element.MouseUpAt(Qt::LeftButton);
    h.Step();
    EXPECT_EQ(CircuitHarness::Out(led, 2), 0.0L);
}

// Ticks or clears the check row of the sensor dialog and confirms.
class SensorPresenter : public TPropDialogPresenter {
public:
    explicit SensorPresenter(bool tick) : tick_(tick), previous_(PropDialogPresenter()) {
        SetPropDialogPresenter(this);
    }
    ~SensorPresenter() override { SetPropDialogPresenter(previous_); }
    int Execute(TPropDialog& dialog) override {
        Help = dialog.HelpContext;
        for (TProp* row : dialog.Page().Rows()) {
            if (auto* check = dynamic_cast<TCheckProp*>(row)) check->CheckEditor().SetChecked(tick_);
        }
        // 1 confirms the dialog, which makes EditProperties apply the ticked or cleared row.
        return 1;
    }
    int Help = 0;

private:
    bool tick_;
    TPropDialogPresenter* previous_;
};

TEST_F(LedComponentTest, SensorOptionAddsAndRemovesTheOutputs) {
    auto led = NewObject<TBTLed>();
    EXPECT_TRUE(led->Outputs.empty());
    {
        SensorPresenter on(true);
        led->EditProperties();
        EXPECT_EQ(on.Help, 18005);
    }
    ASSERT_EQ(led->Outputs.size(), 3u);
    EXPECT_EQ(led->Outputs[0]->PinLabel, "S");
    EXPECT_EQ(led->Outputs[1]->PinLabel, "R");
    EXPECT_EQ(led->Outputs[2]->PinLabel, "L");
    SensorPresenter off(false);
    led->EditProperties();
    EXPECT_TRUE(led->Outputs.empty());
}

}  // namespace
}  // namespace nemrix
