// The system's typical event end to end, offscreen: the main and front-panel windows, a switch
// and an LED wired through an AND gate whose other input is open; after F9 a click on the switch
// element lights the LED element at the next step, and Esc stops the run and darkens it. Then the
// elements that the coupling completes for their components.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "common/TestSupport.h"
#include "components/digital/Bt_And.h"
#include "core/ui/MainFormFixture.h"
#include "frontpanel/elements/BT_LED.h"
#include "frontpanel/elements/BT_Poti_digital.h"
#include "frontpanel/elements/BT_Schalter.h"
#include "frontpanel/elements/BT_Taster_Analog_2.h"
#include "frontpanel/elements/ui/FP_PanelLED.h"
#include "frontpanel/elements/ui/FP_Poti.h"
#include "frontpanel/elements/ui/FP_Schalter.h"

namespace nemrix {
namespace {

using test::SpinUntil;

class SwitchToLedEndToEnd : public test::MainFormTest {};

void Wire(TPlatine& board, const TBauteilPin& a, const TBauteilPin& b) {
    board.CreateSegment(QPoint(a.StubX, a.StubY), QPoint(b.StubX, b.StubY));
}

void SendMouse(QWidget* target, QEvent::Type type, Qt::MouseButtons buttons) {
    const QPoint p(target->width() / 2, target->height() / 2);
    QMouseEvent event(type, QPointF(p), QPointF(target->mapToGlobal(p)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

TEST_F(SwitchToLedEndToEnd, ClickLightsTheLedThroughTheGate) {
    ASSERT_NO_FATAL_FAILURE(Start());
    auto* sw = Paste<TBTSchalter>(1000, 1000);
    auto* gate = Paste<TBTAnd>(1600, 1000);
    auto* led = Paste<TBTLed>(2200, 1000);
    ASSERT_TRUE(sw && gate && led);
    auto* switchElement = dynamic_cast<TSchalter*>(sw->FrontElement);
    auto* ledElement = dynamic_cast<TPLED*>(led->FrontElement);
    ASSERT_NE(switchElement, nullptr);
    ASSERT_NE(ledElement, nullptr);
    Wire(Board(), *sw->Outputs[0], *gate->Inputs[0]);
    Wire(Board(), *gate->Outputs[0], *led->Inputs[0]);

    ASSERT_NO_FATAL_FAILURE(StartRunByKey());
    EXPECT_FALSE(ledElement->GetEingeschaltet());

    SendMouse(switchElement, QEvent::MouseButtonPress, Qt::LeftButton);
    SendMouse(switchElement, QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_TRUE(switchElement->State());
    EXPECT_TRUE(SpinUntil([&] { return ledElement->GetEingeschaltet(); }, 30000));

    StopRunByKey();
    EXPECT_FALSE(ledElement->GetEingeschaltet());

    // The coupling completes the elements of the push-button and digital components.
    test::ScopedLanguage english(1);
    auto* button = Paste<TBTAnalogTaster2>(1000, 3000);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->TypeTag, "PBA");
    auto* buttonElement = dynamic_cast<TSchalter*>(button->FrontElement);
    ASSERT_NE(buttonElement, nullptr);
    EXPECT_EQ(buttonElement->ElementName, "PBA1");
    EXPECT_TRUE(buttonElement->Taster());
    auto* knob = Paste<TBTDPoti>(1600, 3000);
    ASSERT_NE(knob, nullptr);
    auto* knobElement = dynamic_cast<TPoti*>(knob->FrontElement);
    ASSERT_NE(knobElement, nullptr);
    EXPECT_TRUE(knobElement->Digital());
    EXPECT_EQ(knobElement->Resolution(), 255);
}

}  // namespace
}  // namespace nemrix
