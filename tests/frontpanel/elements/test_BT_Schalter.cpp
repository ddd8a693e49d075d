// The switch and push-button components on a circuit with their elements: outputs by state and
// mode, the web press, the two change-over contacts, the live display and the type tags.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "frontpanel/elements/BT_Schalter.h"
#include "frontpanel/elements/BT_Schalter_analog_2.h"
#include "frontpanel/elements/BT_Taster.h"
#include "frontpanel/elements/BT_Taster_Analog_1.h"
#include "frontpanel/elements/BT_Taster_Analog_2.h"
#include "frontpanel/elements/Bt_Schalter_Analog_1.h"
#include "frontpanel/elements/RegisterElements.h"
#include "frontpanel/elements/ui/FP_Schalter.h"
#include "frontpanel/elements/ui/RegisterElementClasses.h"
#include "platform/Clock.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TTestSource;

// Runs the switch and push-button components on a simulated circuit and checks how the state of a
// panel element reaches their outputs. Couple links a TSchalter element with a component in both
// directions; a test then changes the element, steps the circuit and reads the output levels. The
// web press also depends on time, so that test replaces the clock. The last two tests need no
// running circuit: one counts redraws of the live display, the other compares tags, names and help
// numbers by language.
class SwitchComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterElementComponents();
        RegisterElementClasses();
    }

    // The element coupled to the component as the front panel couples it (push-button mode for
    // the push-button classes).
    TSchalter& Couple(TIOBauteil& component) {
        auto element = std::make_unique<TSchalter>();
        const std::string cls = component.ClassName();
        // The six component classes share one element class, so the element cannot tell by itself
        // that it belongs to a push button; the mode is derived from the component's class name.
        if (cls == "TBTTaster" || cls == "TBTAnalogTaster" || cls == "TBTAnalogTaster2") element->SetTaster(true);
        element->LinkedComponent = &component;
        component.SetFrontElement(element.get());
        // Moving the unique_ptr leaves the element where it is, so the pointer given to the
        // component above stays valid, also when the vector grows for a second element.
        elements_.push_back(std::move(element));
        return *elements_.back();
    }

    // Declared before elements_ and therefore destroyed after it.
    CircuitHarness h;  // outlives the elements, which point at its components

private:
    std::vector<std::unique_ptr<TSchalter>> elements_;
};

TEST_F(SwitchComponentTest, LogicalSwitchFollowsItsElement) {
    auto& sw = h.Add<TBTSchalter>();
    TSchalter& element = Couple(sw);
    // Switched on before the start, so the start itself has to put out 5 V without waiting for a
    // step.
    element.SetEingeschaltet(true);
    h.Start();
    EXPECT_EQ(CircuitHarness::Out(sw, 0), 5.0L);  // from run start on
    h.Step();
    EXPECT_EQ(CircuitHarness::Out(sw, 0), 5.0L);
    element.SetEingeschaltet(false);
    h.Step();
    EXPECT_EQ(CircuitHarness::Out(sw, 0), 0.0L);
    // Switched on and off again between two steps: the output is left alone.
    sw.Outputs[0]->Value = 1.25L;
    // 1.25 is neither of the switch's two levels, so any write to the output would show. On and
    // off again leaves the state the last step saw, and that step-to-step comparison is what
    // decides.
    element.SetEingeschaltet(true);
    element.SetEingeschaltet(false);
    h.Step();
    EXPECT_EQ(CircuitHarness::Out(sw, 0), 1.25L);
}

TEST_F(SwitchComponentTest, InvertedOutputDrivesLowWhenOn) {
    auto& sw = h.Add<TBTSchalter>();
    // Inversion swaps the levels: a switch that is on gives 0 instead of 5.
    sw.Outputs[0]->Inverted = true;
    Couple(sw).SetEingeschaltet(true);
    h.Start();
    h.Step();
    EXPECT_EQ(CircuitHarness::Out(sw, 0), 0.0L);
}

TEST_F(SwitchComponentTest, WebPressDrivesAQuarterSecond) {
    // The circuit belongs to the fixture and outlives this local clock, which is why the test
    // stops the run itself before the clock goes out of scope.
    platform::FakeClock clock;
    platform::ScopedClock scoped(clock);
    auto& button = h.Add<TBTTaster>();
    TSchalter& element = Couple(button);
    h.Start();
    h.Step();
    EXPECT_EQ(CircuitHarness::Out(button, 0), 0.0L);
    element.WebAction(2);
    // Steps at 0, 50, 100, 150, 200 and 250 ms read 5 V, so 250 ms still belongs to the press. The
    // last advance leaves the clock at 300 ms, and the step after the loop is the first one past
    // the limit.
    for (int ms = 0; ms <= 250; ms += 50) {
        h.Step();
        EXPECT_EQ(CircuitHarness::Out(button, 0), 5.0L) << ms;
        clock.AdvanceMs(50);
    }
    h.Step();  // ends the press and still reads on
    EXPECT_EQ(CircuitHarness::Out(button, 0), 5.0L);
    // The element is already released while the output still reads 5 V; the output follows one
    // step later.
    EXPECT_FALSE(element.State());
    h.Step();
    EXPECT_EQ(CircuitHarness::Out(button, 0), 0.0L);
    h.Stop();  // while the fake clock is the clock
}

TEST_F(SwitchComponentTest, TwoInputChangeOver) {
    auto& src = h.Add<TTestSource>(2);
    auto& sw = h.Add<TBTAnalogSchalter>();
    auto& open = h.Add<TBTAnalogSchalter>();
    h.Connect(src, 0, sw, 0);
    h.Connect(src, 1, sw, 1);
    TSchalter& element = Couple(sw);
    TSchalter& openElement = Couple(open);
    // Two different levels show which input is passed: input 0 when the switch is off, input 1
    // when it is on.
    src.Set(0, 1.5L);
    src.Set(1, 3.0L);
    h.Start();
    h.Step();
    EXPECT_EQ(CircuitHarness::Out(sw, 0), 1.5L);
    element.SetEingeschaltet(true);
    h.Step();
    EXPECT_EQ(CircuitHarness::Out(sw, 0), 3.0L);
    // Unconnected inputs pass 0 in either state.
    EXPECT_EQ(CircuitHarness::Out(open, 0), 0.0L);
    openElement.SetEingeschaltet(true);
    h.Step();
    EXPECT_EQ(CircuitHarness::Out(open, 0), 0.0L);
}

TEST_F(SwitchComponentTest, TwoOutputPushButton) {
    auto& src = h.Add<TTestSource>();
    auto& button = h.Add<TBTAnalogTaster2>();
    h.Connect(src, 0, button, 0);
    TSchalter& element = Couple(button);
    EXPECT_TRUE(element.Taster());
    src.Set(0, 2.0L);
    h.Start();
    h.Step();
    EXPECT_EQ(button.Outputs[0]->PinLabel, "A1");
    // At rest the input goes to the second output and the first reads 0; pressing swaps them.
    EXPECT_EQ(CircuitHarness::Out(button, 0), 0.0L);
    EXPECT_EQ(CircuitHarness::Out(button, 1), 2.0L);
    element.LeftPress();
    h.Step();
    EXPECT_EQ(CircuitHarness::Out(button, 0), 2.0L);
    EXPECT_EQ(CircuitHarness::Out(button, 1), 0.0L);
    element.LeftRelease();
    h.Step();
    EXPECT_EQ(CircuitHarness::Out(button, 0), 0.0L);
    EXPECT_EQ(CircuitHarness::Out(button, 1), 2.0L);
}

// Counts the body redraws of the live display.
class TCountingSwitch : public TBTSchalter {
public:
    // Counts the call and then draws as the base class does, so the live display behaves as usual.
    void Paint(QPainter* canvas) override {
        ++Paints;
        TBTSchalter::Paint(canvas);
    }
    int Paints = 0;
};

TEST_F(SwitchComponentTest, LiveDisplayRedrawsOnlyOnChange) {
    auto& sw = h.Place(h.Main(), NewObject<TCountingSwitch>());
    TSchalter& element = Couple(sw);
    QImage image(400, 400, QImage::Format_RGB32);
    // A painter must end before its image; declared after it, it is destroyed first.
    QPainter p(&image);
    // The switch is off and has been shown as nothing else, so this first call draws nothing.
    sw.DrawLiveState(&p);
    EXPECT_EQ(sw.Paints, 0);
    element.SetEingeschaltet(true);
    sw.DrawLiveState(&p);
    EXPECT_EQ(sw.Paints, 1);
    EXPECT_TRUE(sw.ShownState());
    sw.DrawLiveState(&p);
    EXPECT_EQ(sw.Paints, 1);
}

TEST_F(SwitchComponentTest, TagsAndNamesByLanguage) {
    struct Case {
        std::function<std::unique_ptr<TIOBauteil>()> make;
        const char* tag[3];
        int help;
    };
    const Case cases[] = {
        {[] { return NewObject<TBTSchalter>(); }, {"S", "SW", "IN"}, 18100},
        {[] { return NewObject<TBTTaster>(); }, {"T", "PB", "BP"}, 18105},
        {[] { return NewObject<TBTAnalogSchalter>(); }, {"SB", "SWB", "CM"}, 18165},
        {[] { return NewObject<TBTAnalogTaster>(); }, {"TB", "PBB", "BP"}, 18165},
        {[] { return NewObject<TBTAnalogSchalter2>(); }, {"SA", "SWA", "INA"}, 18170},
        {[] { return NewObject<TBTAnalogTaster2>(); }, {"TA", "PBA", "PBA"}, 18170},
    };
    // The number selects the tag column and the language together. Components are made inside the
    // language scope, which is why the table holds factories and not finished objects.
    for (int language = 0; language < 3; ++language) {
        test::ScopedLanguage scoped(language);
        for (const Case& c : cases) {
            auto component = c.make();
            EXPECT_EQ(component->TypeTag, c.tag[language]) << component->ClassName();
            EXPECT_EQ(component->ElementClassName, "TSchalter");
            EXPECT_EQ(component->HelpContext, c.help);
        }
    }
    test::ScopedLanguage english(1);
    auto button = NewObject<TBTAnalogTaster2>();
    button->SetNumber(1);
    // The label is the type tag followed by the number: "PBA" and 1.
    EXPECT_EQ(button->Label(), "PBA1");
    EXPECT_EQ(button->GetTypeName(), "Push button\r2 outputs");
}

}  // namespace
}  // namespace nemrix
