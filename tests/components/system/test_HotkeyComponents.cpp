// The receive and send hotkey components against the front-panel window's key handlers: which key
// events drive a receive component's output, what a send component presses and releases, and that
// a freed receive component leaves the window's receivers.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "common/WindowKeys.h"
#include "components/ComponentFixture.h"
#include "components/system/BT_Hotkey_Empfangen.h"
#include "components/system/BT_Hotkey_Senden.h"
#include "core/board/BoardHooks.h"
#include "core/model/Props.h"
#include "frontpanel/PanelLook.h"
#include "frontpanel/ui/FP_Designer.h"
#include "frontpanel/ui/Frontpl.h"
#include "frontpanel/ui/TestElements.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TScriptedPresenter;

// The main window's share: the circuit's keys go to the front-panel window's handlers.
class TWindowKeys : public TBoardHooks {
public:
    explicit TWindowKeys(TFrontplatte& window) : window_(window) {}
    void PanelKeyDown(TPlatine&, uint16_t key, uint8_t shift) override { window_.FormKeyDown(key, shift); }
    void PanelKeyUp(TPlatine&, uint16_t key, uint8_t shift) override { window_.FormKeyUp(key, shift); }

private:
    TFrontplatte& window_;
};

class HotkeyComponentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fptest::RegisterTestElements();
        saved_ = FrontPanelState();
        window = std::make_unique<TFrontplatte>();
        window->SetRootPage(&root);
        root.resize(400, 300);
        element = static_cast<fptest::TTenKeys*>(root.AddElement("TTenKeys"));
    }
    // The window shown and active, for the keys the user types into it.
    void ShowWindow() {
        window->resize(500, 400);
        window->show();
        ASSERT_TRUE(test::MakeActive(window.get()));
    }
    // One key event typed into the window: a press or a release with the shift state's modifiers.
    void KeyEvent(bool down, uint16_t key, uint8_t shift, bool repeat = false) {
        Qt::KeyboardModifiers modifiers;
        if (shift & kShiftBit) modifiers |= Qt::ShiftModifier;
        if (shift & kCtrlBit) modifiers |= Qt::ControlModifier;
        if (shift & kAltBit) modifiers |= Qt::AltModifier;
        test::KeyEventInto(window.get(), down, static_cast<Qt::Key>(key), modifiers, repeat);
    }
    void TearDown() override {
        window.reset();
        FrontPanelState() = saved_;
        FrontPanelState().HiddenPanel = nullptr;
    }

    TDesign root;
    std::unique_ptr<TFrontplatte> window;
    fptest::TTenKeys* element = nullptr;

private:
    TFrontPanelState saved_;
};

bool High(const TIOBauteil& c) { return c.Outputs[0]->Value >= 2.5L; }

TEST_F(HotkeyComponentsTest, ReceiveFollowsItsExactCombination) {
    CircuitHarness h;
    auto& receive = h.Add<TBTHotkey_Empfangen>();
    receive.Hotkey.Key = 'A';
    receive.Hotkey.ShiftState = kCtrlBit;
    h.Start();
    window->SetRunning(true);
    ASSERT_NO_FATAL_FAILURE(ShowWindow());
    struct Event {
        bool down;
        uint16_t key;
        uint8_t shift;
        bool high;  // the output afterwards
        bool repeat = false;
    } events[] = {
        {true, 'A', 0, false},                     // A alone
        {true, 'A', kCtrlBit | kShiftBit, false},  // Ctrl+Shift+A
        {true, 'B', kCtrlBit, false},
        {true, 'A', kCtrlBit, true},
        {true, 'A', kCtrlBit, true, true},  // auto-repeat
        {false, 'B', kCtrlBit, true},
        {false, 'A', kCtrlBit, false},  // released with Ctrl
        {true, 'A', kCtrlBit, true},
        {false, 'A', 0, false},  // released after Ctrl
    };
    for (const Event& e : events) {
        KeyEvent(e.down, e.key, e.shift, e.repeat);
        EXPECT_EQ(High(receive), e.high) << e.down << " " << e.key << " " << int(e.shift);
    }
    // No run: the window hands no keys on.
    window->SetRunning(false);
    KeyEvent(true, 'A', kCtrlBit);
    EXPECT_FALSE(High(receive));
}

TEST_F(HotkeyComponentsTest, SendPressesOnLowAndReleasesOnHigh) {
    TWindowKeys keys(*window);
    CircuitHarness h(&keys);
    auto& source = h.Add<test::TTestSource>();
    auto& send = h.Add<TBTHotkey_Senden>();
    auto& open = h.Add<TBTHotkey_Senden>();
    auto& nokey = h.Add<TBTHotkey_Senden>();
    auto& receive = h.Add<TBTHotkey_Empfangen>();
    h.Connect(source, 0, send, 0);
    h.Connect(source, 0, nokey, 0);
    for (THotkey* k : {&send.Hotkey, &open.Hotkey, &receive.Hotkey, element->Hotkeys[0].get()}) {
        k->Key = 'K';
        k->ShiftState = kAltBit;
    }
    element->Hotkeys[0]->Action = 1;
    // A receive component without a key, and the element's second hotkey, hear key 0.
    auto& silent = h.Add<TBTHotkey_Empfangen>();
    element->Hotkeys[1]->Action = 100;

    source.Set(0, 5.0L);
    h.Start();
    window->SetRunning(true);
    h.Step();  // the open and the driven inputs read high: one release each, which changes nothing
    EXPECT_FALSE(High(receive));
    EXPECT_EQ(element->Fired, 0);
    source.Set(0, 0.0L);
    h.Step(3);
    EXPECT_TRUE(High(receive));
    EXPECT_EQ(element->Fired, 1);  // pressed once
    EXPECT_TRUE(element->Hotkeys[0]->Pressed);
    EXPECT_FALSE(High(silent));
    source.Set(0, 5.0L);
    h.Step();
    EXPECT_FALSE(High(receive));
    EXPECT_FALSE(element->Hotkeys[0]->Pressed);
    EXPECT_EQ(element->Fired, 1);
    EXPECT_TRUE(send.LastState);
    // The last level stays over a new run: a high input sends nothing at the start.
    h.Stop();
    h.Start();
    source.Set(0, 0.0L);
    h.Step();
    EXPECT_TRUE(High(receive));
}

TEST_F(HotkeyComponentsTest, AFreedReceiverHearsNoMore) {
    CircuitHarness h;
    auto& keep = h.Add<TBTHotkey_Empfangen>();
    keep.Hotkey.Key = 'Q';
    const std::size_t before = HotkeyReceivers().size();
    {
        auto gone = NewObject<TBTHotkey_Empfangen>();
        gone->Hotkey.Key = 'Q';
        EXPECT_EQ(HotkeyReceivers().size(), before + 1);
    }
    EXPECT_EQ(HotkeyReceivers().size(), before);
    h.Start();
    window->SetRunning(true);
    ASSERT_NO_FATAL_FAILURE(ShowWindow());
    KeyEvent(true, 'Q', 0);
    EXPECT_TRUE(High(keep));
    KeyEvent(false, 'Q', 0);

    // Deleted from the board during a run.
    auto& doomed = h.Add<TBTHotkey_Empfangen>();
    doomed.Hotkey.Key = 'Q';
    h.Main().RemoveObject(&doomed);
    KeyEvent(true, 'Q', 0);
    EXPECT_TRUE(High(keep));

    // A receiver freed by an earlier receiver's action is skipped.
    auto victim = NewObject<TBTHotkey_Empfangen>();
    victim->Hotkey.Key = 'W';
    int heard = 0;
    THotkeyReceiver killer = [&](uint16_t, uint8_t, bool) { victim.reset(); };
    THotkeyReceiver counter = [&](uint16_t, uint8_t, bool) { ++heard; };
    HotkeyReceivers().insert(HotkeyReceivers().begin(), &killer);
    HotkeyReceivers().push_back(&counter);
    KeyEvent(true, 'W', 0);
    std::erase(HotkeyReceivers(), &killer);
    std::erase(HotkeyReceivers(), &counter);
    EXPECT_EQ(victim, nullptr);
    EXPECT_EQ(heard, 1);
}

TEST_F(HotkeyComponentsTest, RecordsAndDialogs) {
    struct Case {
        std::unique_ptr<THotkeyBT> component;
        const char* tag;
        int help;
        const char* names[3];
        std::size_t inputs, outputs;
        const char* label;
        std::function<std::unique_ptr<THotkeyBT>()> make;
    };
    Case cases[] = {
        {NewObject<TBTHotkey_Empfangen>(), "HKR", 18865,
         {"Hotkey empfangen", "Receive Hotkey", "R\xE9" "ception\rtouche raccourci"}, 0, 1, "",
         [] { return std::unique_ptr<THotkeyBT>(NewObject<TBTHotkey_Empfangen>()); }},
        {NewObject<TBTHotkey_Senden>(), "HKS", 18868, {"Hotkey senden", "Send Hotkey", "Envoi\rtouche raccourci"}, 1,
         0, "|SND", [] { return std::unique_ptr<THotkeyBT>(NewObject<TBTHotkey_Senden>()); }},
    };
    for (Case& c : cases) {
        THotkeyBT& component = *c.component;
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(component.TypeTag, c.tag);
        EXPECT_EQ(component.HelpContext, c.help);
        EXPECT_TRUE(component.HasDialog);
        ASSERT_EQ(component.Inputs.size(), c.inputs);
        ASSERT_EQ(component.Outputs.size(), c.outputs);
        EXPECT_EQ((c.inputs > 0 ? component.Inputs[0] : component.Outputs[0])->PinLabel, c.label);
        for (int language = 0; language < 3; ++language) {
            test::ScopedLanguage scoped(language);
            EXPECT_EQ(component.GetTypeName(), c.names[language]);
        }

        // The hotkey record follows the component record and reads back.
        component.Hotkey.Key = 'Z';
        component.Hotkey.ShiftState = kCtrlBit | kShiftBit;
        component.Hotkey.Action = 3;
        const QByteArray record = test::RecordOf(component);
        std::unique_ptr<THotkeyBT> copy = c.make();
        THotkeyBT& read = *copy;
        test::ReadRecord(read, record);
        EXPECT_EQ(read.Hotkey.Key, 'Z');
        EXPECT_EQ(read.Hotkey.ShiftState, kCtrlBit | kShiftBit);
        EXPECT_EQ(test::RecordOf(read), record);

        // The dialog: the hotkey row without actions, then the options block; OK takes the key.
        test::ScopedLanguage english(1);
        TScriptedPresenter presenter;
        bool actionsShown = true;
        presenter.Edit = [&](TPropDialog& dialog) {
            auto* row = TScriptedPresenter::Row<THotkeyProp>(dialog, "Hotkey");
            ASSERT_NE(row, nullptr);
            actionsShown = !row->HotkeyEditor().Actions().empty();
            row->HotkeyEditor().SetKeyIndex(KeyToHotkeyIndex('5'));
            row->HotkeyEditor().SetCtrl(false);
            row->HotkeyEditor().SetAlt(true);
            row->HotkeyEditor().SetShift(false);
        };
        EXPECT_EQ(component.EditProperties(), 1);
        EXPECT_EQ(presenter.Caption.toStdString(), component.GetTypeName());
        EXPECT_EQ(presenter.HelpContext, c.help);
        EXPECT_FALSE(actionsShown);
        EXPECT_EQ(presenter.RowCaptions.size(), 4u);  // hotkey, options heading, name, run-time flag
        EXPECT_EQ(component.Hotkey.Key, '5');
        EXPECT_EQ(component.Hotkey.ShiftState, kAltBit);
    }
}

}  // namespace
}  // namespace nemrix
