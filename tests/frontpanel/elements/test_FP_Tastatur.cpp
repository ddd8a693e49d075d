// The ASCII input field: typed characters and their codes, the clocked component with its clear
// input, settings, the record and the dialog.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTemporaryDir>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "frontpanel/elements/BT_Tastatur.h"
#include "frontpanel/elements/ElementTestSupport.h"
#include "frontpanel/elements/RegisterElements.h"
#include "frontpanel/elements/ui/FP_Tastatur.h"
#include "frontpanel/elements/ui/RegisterElementClasses.h"
#include "frontpanel/ui/TestElements.h"
#include "platform/FileName.h"

namespace nemrix {
namespace {

using fptest::ReadRecord;
using fptest::RecordBytes;

// As with the slider, registration is repeated for each test and has to come before a test adds
// components to a harness.
class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterElementComponents();
        RegisterElementClasses();
    }
};

// sendEvent delivers straight to the inner field and returns once it is handled, so no focus,
// visible window or event loop is needed and the state can be checked on the next line.
void Press(TTastatur& t, Qt::Key key, const QString& text, bool autoRepeat = false) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text, autoRepeat);
    QCoreApplication::sendEvent(&t.Field(), &event);
}

// With autoRepeat set this imitates the release events Qt sends while a key is held down; the
// element must tell them from the real release.
void Release(TTastatur& t, Qt::Key key, const QString& text, bool autoRepeat = false) {
    QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier, text, autoRepeat);
    QCoreApplication::sendEvent(&t.Field(), &event);
}

TEST_F(KeyboardTest, TypedCharactersGiveTheirCodePageCodes) {
    const struct {
        Qt::Key key;
        QString text;
        int code;
    } cases[] = {
        {Qt::Key_A, QStringLiteral("A"), 65},
        {Qt::Key_Return, QStringLiteral("\r"), 13},
        {Qt::Key_unknown, QString(QChar(0x20AC)), 128},   // the euro sign
        {Qt::Key_unknown, QString(QChar(0x03A9)), 63},    // not in the code page
        {Qt::Key_unknown, QString::fromUcs4(U"\U0001F600"), 63},
        {Qt::Key_unknown, QString(QChar(0xE9)), 0xE9},
    };
    for (const auto& c : cases) {
        // A new element for each case keeps a code left by the previous one from satisfying the
        // check.
        TTastatur t;
        Press(t, c.key, c.text);
        // Characters outside the code page give 63, the question mark. The emoji takes two UTF-16
        // units in the QString but still yields 63.
        EXPECT_EQ(t.LastChar, c.code) << c.text.toStdString();
        EXPECT_TRUE(t.KeyHeld);
        Release(t, c.key, c.text);
        EXPECT_FALSE(t.KeyHeld);
        EXPECT_EQ(t.LastChar, c.code);
    }
    // A key without a character changes nothing; a repeated key stays held until the real release.
    TTastatur t;
    Press(t, Qt::Key_B, QStringLiteral("b"));
    // Shift arrives with empty text, so the code of "b" must stay.
    Press(t, Qt::Key_Shift, QString());
    EXPECT_EQ(t.LastChar, 'b');
    Release(t, Qt::Key_B, QStringLiteral("b"), true);
    EXPECT_TRUE(t.KeyHeld);
    Release(t, Qt::Key_B, QStringLiteral("b"));
    EXPECT_FALSE(t.KeyHeld);
    EXPECT_EQ(t.Field().toPlainText(), QStringLiteral("b"));
}

// Wires the component's nine outputs to a probe of the same pin order. Member order matters: the
// harness must exist before the references obtained from it, and the element, declared last, is
// destroyed first.
struct Circuit {
    test::CircuitHarness h;
    TBTTastatur& c = h.Add<TBTTastatur>();
    test::TTestProbe& probe = h.Add<test::TTestProbe>(9);
    TTastatur element;
    Circuit() {
        for (int i = 0; i < 9; ++i) h.Connect(c, i, probe, i);
        c.SetFrontElement(&element);
    }
    // The destructor body runs before any member is destroyed, so the component lets go of the
    // element while both still exist.
    ~Circuit() { c.SetFrontElement(nullptr); }
    // D0 … D7, then CLK.
    std::vector<int> Bits() {
        // Output 0 is CLK and outputs 1 to 8 are D7 down to D0, so counting down from 8 puts the
        // lowest bit first. The threshold of 2.5 lies halfway between the 0 and 5 volt levels.
        std::vector<int> bits;
        for (int i = 8; i >= 1; --i) bits.push_back(probe.Values[static_cast<std::size_t>(i)] > 2.5L ? 1 : 0);
        bits.push_back(probe.Values[0] > 2.5L ? 1 : 0);
        return bits;
    }
};

TEST_F(KeyboardTest, ComponentOutputsTheCodeAndTheHeldKey) {
    Circuit k;
    EXPECT_EQ(k.c.Inputs[0]->PinLabel.str(), "/CLR");
    const char* names[] = {"CLK", "D7", "D6", "D5", "D4", "D3", "D2", "D1", "D0"};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(k.c.Outputs[static_cast<std::size_t>(i)]->PinLabel.str(), names[i]);
    k.h.Start();
    Press(k.element, Qt::Key_A, QStringLiteral("A"));
    k.h.Step(2);
    // "A" is 65 = 64 + 1, so D0 and D6 are set; the last entry is CLK, high while the key is held.
    EXPECT_EQ(k.Bits(), (std::vector<int>{1, 0, 0, 0, 0, 0, 1, 0, 1}));
    Release(k.element, Qt::Key_A, QStringLiteral("A"));
    k.h.Step(2);
    // Releasing the key drops CLK alone; the data lines keep the last code.
    EXPECT_EQ(k.Bits(), (std::vector<int>{1, 0, 0, 0, 0, 0, 1, 0, 0}));
    // An unconnected "/CLR" reads high and never clears.
    EXPECT_EQ(k.element.Field().toPlainText(), QStringLiteral("A"));

    // Settings: "Value" 48 sets the code of "0" without "CLK".
    QTemporaryDir dir;
    TIniFile ini(PathFromQ(dir.filePath(QStringLiteral("k.est"))));
    k.element.ElementName = "KB1";
    EXPECT_FALSE(k.element.LoadSettings(ini, "MainModul", true));
    // The section is the module name and the element name joined by a dot, which is why
    // ElementName is set beforehand. Until this entry exists, LoadSettings returns false.
    ini.WriteInteger("MainModul.KB1", "Value", 48);
    EXPECT_TRUE(k.element.LoadSettings(ini, "MainModul", true));
    EXPECT_TRUE(k.element.LoadSettings(ini, "MainModul", false));
    k.h.Step();
    // 48 = 32 + 16 sets D5 and D4. CLK stays low because loading a code does not count as a held
    // key.
    EXPECT_EQ(k.Bits(), (std::vector<int>{0, 0, 0, 0, 1, 1, 0, 0, 0}));
    EXPECT_EQ(k.element.Field().toPlainText(), QStringLiteral("A"));  // the text stays
    k.element.LastChar = 90;
    k.element.SaveSettings(ini, "MainModul");
    EXPECT_EQ(ini.ReadInteger("MainModul.KB1", "Value", 0), 90);
}

TEST_F(KeyboardTest, FallingClearEdgeClearsOnce) {
    test::CircuitHarness h;
    test::TTestSource& src = h.Add<test::TTestSource>(1);
    TBTTastatur& c = h.Add<TBTTastatur>();
    h.Connect(src, 0, c, 0);
    TTastatur element;
    c.SetFrontElement(&element);
    // The input must be high before the start, as a low level in the first step would already
    // count as a clear.
    src.Set(0, 5.0L);
    h.Start();
    Press(element, Qt::Key_X, QStringLiteral("x"));
    h.Step(2);
    EXPECT_EQ(element.Field().toPlainText(), QStringLiteral("x"));
    // The drop from 5 to 0 is the edge that clears the text, within a single step.
    src.Set(0, 0.0L);
    h.Step();
    EXPECT_EQ(element.Field().toPlainText(), QString());
    EXPECT_EQ(element.LastChar, 'x');  // the code and the held key stay
    EXPECT_TRUE(element.KeyHeld);
    Press(element, Qt::Key_Y, QStringLiteral("y"));
    h.Step(3);  // held low: no further clearing
    EXPECT_EQ(element.Field().toPlainText(), QStringLiteral("y"));
    h.Stop();

    // Held low from the start: cleared in the first step.
    h.Start();
    h.Step();
    EXPECT_EQ(element.Field().toPlainText(), QString());
    h.Stop();
    c.SetFrontElement(nullptr);

    THotkey clear;
    // Action 1 is the "= CLR" entry of HotkeyActions. It works with the component already detached
    // and, like the input, clears the text but not the code.
    clear.Action = 1;
    Press(element, Qt::Key_Z, QStringLiteral("z"));
    element.HotkeyAction(&clear);
    EXPECT_EQ(element.Field().toPlainText(), QString());
    EXPECT_EQ(element.LastChar, 'z');
}

TEST_F(KeyboardTest, RecordAndDialog) {
    TTastatur t;
    EXPECT_EQ(t.Hotkeys.size(), 5u);
    EXPECT_EQ(t.HotkeyActions, (std::vector<std::string>{" ---", "= CLR"}));
    EXPECT_EQ(t.size(), QSize(128, 32));
    t.FontName = "Courier New";
    t.FontHeight = -15;
    // 5 combines two style bits; the checks after reading expect bold and underline.
    t.FontStyle = 5;
    // The font members are plain fields, so this call is needed to carry them over to the inner
    // field.
    t.ApplyFont();
    t.SetFontColor(0x0000FF);
    // Colours hold red in the lowest byte: 0x00FFFF is red plus green, which Qt gives as
    // QColor(0xFF, 0xFF, 0).
    t.SetHintergrundFarbe(0x00FFFF);
    t.resize(140, 50);
    t.Hotkeys[4]->Action = 1;
    t.Hotkeys[4]->Key = 0x70;
    const QByteArray bytes = RecordBytes(t);
    TTastatur r;
    ReadRecord(r, bytes, 255);
    // Writing the copy again and comparing bytes also covers the items that have no check of their
    // own below.
    EXPECT_EQ(RecordBytes(r), bytes);
    EXPECT_EQ(r.Hotkeys[4]->Action, 1);  // the fifth hotkey record
    EXPECT_EQ(r.Hotkeys[4]->Key, 0x70);
    EXPECT_EQ(r.FontName, "Courier New");
    EXPECT_EQ(r.FontHeight, -15);
    EXPECT_TRUE(r.Field().font().bold());
    EXPECT_TRUE(r.Field().font().underline());
    EXPECT_EQ(r.FontColor(), 0x0000FF);
    EXPECT_EQ(r.Field().palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0));
    EXPECT_EQ(r.size(), QSize(140, 50));

    test::ScopedLanguage german(0);
    // Starting at -1 makes the later check for 0 prove that the callback ran. Both variables are
    // declared before the presenter, which holds references to them.
    int help = -1, hotkeys = 0;
    elemtest::ScopedPresenter presenter([&](TPropDialog& d) {
        help = d.HelpContext;
        // rfind with start position 0 can match only at the beginning, so this counts captions
        // that begin with "Hotkey ", one row per hotkey.
        for (TProp* row : d.Page().Rows()) hotkeys += row->Caption().rfind("Hotkey ", 0) == 0 ? 1 : 0;
        if (auto* text = elemtest::FindRow<TColorProp>(d, "Text")) text->ColorEditor().SetColor(0x00FF00);
        if (auto* background = elemtest::FindRow<TColorProp>(d, "Hintergrund")) {
            background->ColorEditor().SetColor(0x000000);
        }
        return 1;
    });
    EXPECT_EQ(r.EditProperties(), 1);
    EXPECT_EQ(help, 0);
    EXPECT_EQ(hotkeys, 5);
    EXPECT_EQ(r.FontColor(), 0x00FF00);
    EXPECT_EQ(r.HintergrundFarbe, 0);
    // The field takes the background when the setter runs.
    EXPECT_EQ(r.Field().palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0));
}

}  // namespace
}  // namespace nemrix
