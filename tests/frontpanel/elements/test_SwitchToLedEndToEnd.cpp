// The system's typical event end to end, offscreen: the main and front-panel windows, a switch
// and an LED wired through an AND gate whose other input is open; after F9 a click on the switch
// element lights the LED element at the next step, and Esc stops the run and darkens it. Then the
// elements that the coupling completes for their components.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QMouseEvent>
#include <QShortcut>
#include <QTemporaryDir>

#include "app/AppServices.h"
#include "common/TestSupport.h"
#include "components/digital/Bt_And.h"
#include "core/Codepage.h"
#include "core/formats.h"
#include "core/ObjectStream.h"
#include "core/RunControl.h"
#include "core/Schaltung.h"
#include "core/ui/Main.h"
#include "frontpanel/elements/BT_LED.h"
#include "frontpanel/elements/BT_Poti_digital.h"
#include "frontpanel/elements/BT_Schalter.h"
#include "frontpanel/elements/BT_Taster_Analog_2.h"
#include "frontpanel/elements/ui/FP_PanelLED.h"
#include "frontpanel/elements/ui/FP_Poti.h"
#include "frontpanel/elements/ui/FP_Schalter.h"
#include "frontpanel/ui/TestElements.h"

namespace nemrix {
namespace {

using test::SpinUntil;

void Wire(TPlatine& board, const TBauteilPin& a, const TBauteilPin& b) {
    board.CreateSegment(QPoint(a.StubX, a.StubY), QPoint(b.StubX, b.StubY));
}

void SendMouse(QWidget* target, QEvent::Type type, Qt::MouseButtons buttons) {
    const QPoint p(target->width() / 2, target->height() / 2);
    QMouseEvent event(type, QPointF(p), QPointF(target->mapToGlobal(p)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

TEST(SwitchToLedEndToEnd, ClickLightsTheLedThroughTheGate) {
    QTemporaryDir program;
    const std::string savedProgram = ProgramFolder;
    TForm1::TOptions options;
    options.ExecutablePath = program.path() + QStringLiteral("/nemrix");
    options.ShowSplash = false;
    {
        auto form = CreateMainForms(std::move(options));
        form->resize(900, 600);
        form->show();
        ASSERT_TRUE(SpinUntil([&] { return form->Shown(); }));

        TPlatine& board = form->MainBoard();
        auto* sw = fptest::PasteNew<TBTSchalter>(board, QPoint(1000, 1000));
        auto* gate = fptest::PasteNew<TBTAnd>(board, QPoint(1600, 1000));
        auto* led = fptest::PasteNew<TBTLed>(board, QPoint(2200, 1000));
        ASSERT_TRUE(sw && gate && led);
        auto* switchElement = dynamic_cast<TSchalter*>(sw->FrontElement);
        auto* ledElement = dynamic_cast<TPLED*>(led->FrontElement);
        ASSERT_NE(switchElement, nullptr);
        ASSERT_NE(ledElement, nullptr);
        Wire(board, *sw->Outputs[0], *gate->Inputs[0]);
        Wire(board, *gate->Outputs[0], *led->Inputs[0]);

        auto* f9 = form->findChild<QShortcut*>(QStringLiteral("F9"));
        auto* esc = form->findChild<QShortcut*>(QStringLiteral("Esc"));
        ASSERT_TRUE(f9 && esc);
        Q_EMIT f9->activated();
        ASSERT_TRUE(SpinUntil([&] { return form->Run().Running(); }));
        EXPECT_FALSE(ledElement->GetEingeschaltet());

        SendMouse(switchElement, QEvent::MouseButtonPress, Qt::LeftButton);
        SendMouse(switchElement, QEvent::MouseButtonRelease, Qt::NoButton);
        EXPECT_TRUE(switchElement->State());
        EXPECT_TRUE(SpinUntil([&] { return ledElement->GetEingeschaltet(); }));

        Q_EMIT esc->activated();
        EXPECT_FALSE(form->Run().Running());
        EXPECT_FALSE(ledElement->GetEingeschaltet());

        // The coupling completes the elements of the push-button and digital components.
        test::ScopedLanguage english(1);
        auto* button = fptest::PasteNew<TBTAnalogTaster2>(board, QPoint(1000, 3000));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->TypeTag, "PBA");
        auto* buttonElement = dynamic_cast<TSchalter*>(button->FrontElement);
        ASSERT_NE(buttonElement, nullptr);
        EXPECT_EQ(buttonElement->ElementName, "PBA1");
        EXPECT_TRUE(buttonElement->Taster());
        auto* knob = fptest::PasteNew<TBTDPoti>(board, QPoint(1600, 3000));
        ASSERT_NE(knob, nullptr);
        auto* knobElement = dynamic_cast<TPoti*>(knob->FrontElement);
        ASSERT_NE(knobElement, nullptr);
        EXPECT_TRUE(knobElement->Digital());
        EXPECT_EQ(knobElement->Resolution(), 255);
    }
    ProgramFolder = savedProgram;
}

}  // namespace
}  // namespace nemrix
