// The system-information and hotkey components in the program, offscreen: the program items read
// the front-panel window (its caption, the active panel, the web-server companion), and a send
// component's key press reaches an element's hotkey and a receive component through the window.
#include <gtest/gtest.h>

#include <QTabBar>

#include "components/system/BT_Hotkey_Empfangen.h"
#include "components/system/BT_Hotkey_Senden.h"
#include "components/system/BT_String_Info.h"
#include "common/WindowKeys.h"
#include "core/ui/MainFormFixture.h"
#include "frontpanel/elements/BT_Schalter.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix {
namespace {

class SystemComponentsEndToEnd : public test::MainFormTest {};

TEST_F(SystemComponentsEndToEnd, ProgramItemsAndKeysThroughTheWindow) {
    ASSERT_NO_FATAL_FAILURE(Start());
    TFrontplatte* panel = Panel();
    ASSERT_NE(panel, nullptr);
    TFrontplWindowBlock block;
    panel->TakeWindowBlock(block);
    block.Title = "Kesselhaus";
    panel->ApplyWindowBlock(block);
    panel->NewPanel();
    panel->NewPanel();
    panel->TabControl1->setCurrentIndex(0);
    panel->TabControl1Change();
    panel->CompanionRunning = [] { return false; };

    TBTStrInfo* info = Paste<TBTStrInfo>(1000, 1000);
    ASSERT_NE(info, nullptr);
    info->Selector = 67;
    // The send component's last level is high and its inverted open input reads low: it presses
    // its key in the run's first step.
    auto* send = Paste<TBTHotkey_Senden>(3000, 1000);
    auto* receive = Paste<TBTHotkey_Empfangen>(5000, 1000);
    auto* lever = Paste<TBTSchalter>(7000, 1000);
    ASSERT_TRUE(send != nullptr && receive != nullptr && lever != nullptr);
    auto* element = dynamic_cast<TFP_Element*>(lever->FrontElement);
    ASSERT_NE(element, nullptr);
    ASSERT_FALSE(element->Hotkeys.empty());
    for (THotkey* k : {&send->Hotkey, &receive->Hotkey, element->Hotkeys[0].get()}) {
        k->Key = 'K';
        k->ShiftState = kCtrlBit;
    }
    send->Inputs[0]->Inverted = true;
    send->LastState = true;

    ASSERT_NO_FATAL_FAILURE(StartRunByKey());
    const auto shows = [&](const std::string& text) {
        return test::SpinUntil([&] { return info->Outputs[1]->Text == text; });
    };
    EXPECT_TRUE(test::SpinUntil([&] { return receive->Outputs[0]->Value >= 2.5L; }));
    EXPECT_TRUE(element->Hotkeys[0]->Pressed);
    EXPECT_TRUE(shows("Kesselhaus"));
    EXPECT_EQ(info->Outputs[0]->Text, "Tesso - Caption");
    info->Selector = 69;
    EXPECT_TRUE(shows("1"));
    // The user clicks the third panel's tab.
    ASSERT_TRUE(test::MakeActive(panel));
    ASSERT_TRUE(test::SpinUntil([&] { return panel->TabControl1->isVisible() && panel->TabControl1->count() > 2; }));
    QTest::mouseClick(panel->TabControl1, Qt::LeftButton, Qt::NoModifier, panel->TabControl1->tabRect(2).center());
    EXPECT_EQ(panel->TabControl1->currentIndex(), 2);
    EXPECT_TRUE(shows("3"));
    info->Selector = 70;
    EXPECT_TRUE(shows("False"));
    info->Selector = 71;
    EXPECT_TRUE(shows("False"));
    panel->CompanionRunning = [] { return true; };
    EXPECT_TRUE(shows("True"));
    // The user's release on the panel ends the press.
    ASSERT_TRUE(test::MakeActive(panel));
    test::KeyEventInto(panel, false, Qt::Key_K);
    EXPECT_LT(receive->Outputs[0]->Value, 2.5L);
    EXPECT_FALSE(element->Hotkeys[0]->Pressed);
    StopRunByKey();
}

}  // namespace
}  // namespace nemrix
