// The system's typical event end to end, offscreen: the main and front-panel windows, a switch
// and an LED wired through an AND gate whose other input is open; after F9 a click on the switch
// element lights the LED element at the next step, and Esc stops the run and darkens it. Then the
// elements that the coupling completes for their components. And the example "Schalter und LED"
// and a push button feeding a counter, clicked quickly twice through the panel window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTest>
#include <QWindow>

#include "app/Examples.h"
#include "components/analog/BT_VCC.h"
#include "components/digital/BT_Zaehler_4Bit.h"
#include "frontpanel/elements/BT_Taster.h"
#include "frontpanel/ui/Frontpl.h"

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

// A click of the panel's window at `at`, pressed at `pressMs` and let go at `releaseMs` (the
// pointer's timestamps), while the run goes on: a few steps of the circuit pass between the
// press and the release and after it, as they do while a user's finger is on the button.
void ClickWhileRunning(QWindow* panel, QPoint at, int pressMs, int releaseMs, const TPlatine& board) {
    const QPointF global = panel->mapToGlobal(QPointF(at));
    const auto stepsOn = [&board] {
        const int64_t from = board.StepCounter;
        EXPECT_TRUE(SpinUntil([&] { return board.StepCounter >= from + 3; }, 30000));
    };
    qt_handleMouseEvent(panel, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                        Qt::NoModifier, pressMs);
    stepsOn();
    qt_handleMouseEvent(panel, QPointF(at), global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease,
                        Qt::NoModifier, releaseMs);
    stepsOn();
}

// Two clicks `gapMs` apart (from press to press); whether the toolkit took them as a double click.
bool TwoClicksWhileRunning(QWindow* panel, QPoint at, int gapMs, const TPlatine& board) {
    struct TDoubleClicks : QObject {
        int Seen = 0;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::MouseButtonDblClick && watched->isWidgetType()) ++Seen;
            return false;
        }
    } doubleClicks;
    qApp->installEventFilter(&doubleClicks);
    const int start = QTest::lastMouseTimestamp + 1000;
    ClickWhileRunning(panel, at, start, start + 20, board);
    ClickWhileRunning(panel, at, start + gapMs, start + gapMs + 20, board);
    QTest::lastMouseTimestamp = start + gapMs + 1000;
    qApp->removeEventFilter(&doubleClicks);
    return doubleClicks.Seen > 0;
}

TEST_F(SwitchToLedEndToEnd, TheExampleSwitchAndAPushButtonActAtBothClicksOfADoubleClick) {
    ASSERT_NO_FATAL_FAILURE(Start());
    QString error;
    const std::string folder = Folder(program) + "Beispiele";
    ASSERT_TRUE(WriteExampleProjects(folder, &error)) << error.toStdString();
    ASSERT_TRUE(form->Projects().OpenProject(folder + "/Schalter und LED.prj").Ok);
    TFrontplatte* panel = Panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return panel->isVisible() && panel->windowHandle() != nullptr; }, 30000));
    std::vector<TBTSchalter*> switches;
    for (const auto& o : Board().Objects) {
        if (auto* s = dynamic_cast<TBTSchalter*>(o.get())) switches.push_back(s);
    }
    ASSERT_EQ(switches.size(), 2u);
    auto* s2 = dynamic_cast<TSchalter*>(switches[1]->FrontElement);
    TBTLed* led = nullptr;
    for (const auto& o : Board().Objects) {
        if (auto* l = dynamic_cast<TBTLed*>(o.get())) led = l;
    }
    ASSERT_TRUE(s2 != nullptr && led != nullptr);
    auto* ledElement = dynamic_cast<TPLED*>(led->FrontElement);
    ASSERT_NE(ledElement, nullptr);

    ASSERT_NO_FATAL_FAILURE(StartRunByKey());
    TPlatine& board = Board();
    QWindow* window = panel->windowHandle();
    const QPoint at = s2->mapTo(panel, s2->rect().center());
    ASSERT_EQ(panel->childAt(at), s2);
    const int slow = QGuiApplication::styleHints()->mouseDoubleClickInterval() + 200;
    EXPECT_FALSE(s2->State());
    EXPECT_FALSE(ledElement->GetEingeschaltet());
    // The control: two slow clicks switch S2 on (the LED lights) and off again.
    EXPECT_FALSE(TwoClicksWhileRunning(window, at, slow, board));
    EXPECT_FALSE(s2->State());
    EXPECT_FALSE(ledElement->GetEingeschaltet());
    // Two clicks 80 ms apart, a double click, do the same.
    EXPECT_TRUE(TwoClicksWhileRunning(window, at, 80, board));
    EXPECT_FALSE(s2->State());
    EXPECT_FALSE(ledElement->GetEingeschaltet());
    // And one click lights the LED.
    ClickWhileRunning(window, at, QTest::lastMouseTimestamp + 1000, QTest::lastMouseTimestamp + 1020, board);
    QTest::lastMouseTimestamp += 2000;
    EXPECT_TRUE(s2->State());
    EXPECT_TRUE(SpinUntil([&] { return ledElement->GetEingeschaltet(); }, 30000));
    StopRunByKey();

    // A push button on a counter's clock: every press of a double click is a pulse.
    form->Projects().NewProject();
    auto* button = Paste<TBTTaster>(1000, 1000);
    auto* counter = Paste<TBTCNT4>(1800, 1000);
    auto* high = Paste<TBTVcc>(1000, 2000);
    ASSERT_TRUE(button != nullptr && counter != nullptr && high != nullptr);
    const auto input = [&](const std::string& label) -> const TBauteilPin* {
        for (const auto& p : counter->Inputs) {
            if (p->PinLabel == label) return p.get();
        }
        return nullptr;
    };
    ASSERT_TRUE(input("|CK") != nullptr && input("/RST") != nullptr);
    Wire(Board(), *button->Outputs[0], *input("|CK"));
    Wire(Board(), *high->Outputs[0], *input("/RST"));
    auto* pushButton = dynamic_cast<TSchalter*>(button->FrontElement);
    ASSERT_NE(pushButton, nullptr);
    ASSERT_TRUE(pushButton->Taster());
    ASSERT_NO_FATAL_FAILURE(StartRunByKey());
    TPlatine& second = Board();
    ASSERT_TRUE(SpinUntil([&] { return pushButton->isVisible(); }, 30000));
    const QPoint on = pushButton->mapTo(panel, pushButton->rect().center());
    ASSERT_EQ(panel->childAt(on), pushButton);
    EXPECT_FALSE(TwoClicksWhileRunning(window, on, slow, second));
    EXPECT_EQ(counter->Count, 2);
    EXPECT_TRUE(TwoClicksWhileRunning(window, on, 80, second));
    EXPECT_EQ(counter->Count, 4);
    EXPECT_FALSE(pushButton->State());
    StopRunByKey();
    form->Projects().NewProject();
}

}  // namespace
}  // namespace nemrix
