// The numeric and text inputs offscreen with synthetic keys, their component in the circuit
// harness, their web forms, settings and records.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QKeyEvent>
#include <QTemporaryDir>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "core/IniFile.h"
#include "core/PinValueText.h"
#include "frontpanel/elements/BT_NumEingabe.h"
#include "frontpanel/elements/RegisterElements.h"
#include "frontpanel/elements/ui/FP_String_Eingabe.h"
#include "frontpanel/elements/ui/RegisterElementClasses.h"
#include "frontpanel/ui/TestElements.h"
#include "uikit/ui/KitCustomEdit.h"

namespace nemrix {
namespace {

class InputFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterElementComponents();
        RegisterElementClasses();
    }
};

void Keys(QWidget* w, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
    }
}

void Enter(QWidget* w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(w, &press);
}

THotkey Hotkey(int action) {
    THotkey hotkey;
    hotkey.Action = action;
    return hotkey;
}

TEST_F(InputFieldTest, NumericInputTakesTheValueOverAndDrivesItsOutput) {
    test::CircuitHarness h;
    auto& c = h.Add<TBTNumEingabe>();
    TNumEingabe field;
    field.SetHintergrundFarbe(0x000000);
    c.SetFrontElement(&field);
    EXPECT_EQ(c.Outputs[0]->PinLabel.str(), "A");
    field.SetEditText("3,25");
    h.Start();  // the run takes the field's content over at once
    EXPECT_EQ(test::CircuitHarness::Out(c, 0), 3.25L);

    TKitEdit& edit = field.Edit();
    edit.SetText(QString());
    Keys(&edit, QStringLiteral("12,5"));
    EXPECT_EQ(edit.Color(), TColor(0xFFFFFF ^ 0xFFFF00));  // not yet taken over
    Enter(&edit);
    EXPECT_EQ(test::CircuitHarness::Out(c, 0), 12.5L);
    EXPECT_EQ(field.EditText(), LocalizeDecimalSeparator(" 12.5"));
    EXPECT_EQ(edit.Color(), TColor(0x000000));
    EXPECT_EQ(edit.FontColor(), TColor(0xFFFF00));
    Keys(&edit, QStringLiteral("7"));
    EXPECT_EQ(field.EditText(), "7");  // the next key starts a new number
    EXPECT_EQ(test::CircuitHarness::Out(c, 0), 12.5L);
    field.ApplyButton().OnClick(nullptr);
    EXPECT_EQ(test::CircuitHarness::Out(c, 0), 7.0L);

    THotkey nul = Hotkey(1);
    field.HotkeyAction(&nul);  // the output follows without a board step
    EXPECT_EQ(test::CircuitHarness::Out(c, 0), 0.0L);
    field.Vorgabe = 2.5;
    THotkey reset = Hotkey(2);
    field.HotkeyAction(&reset);
    EXPECT_EQ(test::CircuitHarness::Out(c, 0), 2.5L);
    field.SetWebValue("7,5");
    EXPECT_EQ(test::CircuitHarness::Out(c, 0), 7.5L);
    c.SetFrontElement(nullptr);
}

TEST_F(InputFieldTest, WebFormsCharacterForCharacter) {
    test::ScopedLanguage german(0);
    TNumEingabe field;
    field.ElementName = "NE1";
    field.WebTitle = false;
    field.SetEditText("<b>");
    TWebPage page;
    field.WriteWebDetails(page);
    const std::string name = "Client" + std::to_string(FrontPanelState().WebClientNo) + ".FPL" +
                             std::to_string(field.FrontplattenNR) + "." + HtmlEscape(field.GetWebName());
    ASSERT_GE(page.size(), 5u);
    const size_t n = page.size();
    EXPECT_EQ(page[n - 5], "</BR>");
    EXPECT_EQ(page[n - 4], "<form action=\"/Submit\">");
    EXPECT_EQ(page[n - 3], "<input style=\"width:96px;\" name=\"" + name +
                               "\" type=\"text\" size=\"30\" maxlength=\"30\" Value=\"&lt;b&gt;\">");
    EXPECT_EQ(page[n - 2], "<input type=\"submit\" value=\"Absenden\">");
    EXPECT_EQ(page[n - 1], "</form>");

    TWebPage map;
    field.WriteWebImage(map);
    EXPECT_EQ(map.back(), "</map>");
    EXPECT_NE(map[map.size() - 2].find("coords=\"0,0,96,21\""), std::string::npos);
    EXPECT_NE(map[map.size() - 2].find("Action=1\""), std::string::npos);
}

TEST_F(InputFieldTest, TextInputPassesItsTextUnchanged) {
    TFP_Str_Edit field;
    std::vector<std::string> sent;
    field.SetOnSetWert([&] { sent.push_back(field.TextValue()); });
    TKitEdit& edit = field.Edit();
    Keys(&edit, QStringLiteral(" a b "));
    Enter(&edit);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), " a b ");
    Keys(&edit, QStringLiteral("c"));
    EXPECT_EQ(field.EditText(), " a b c");  // the text stays for further editing
    THotkey clear = Hotkey(1);
    sent.clear();
    field.HotkeyAction(&clear);
    EXPECT_EQ(sent, (std::vector<std::string>{"", ""}));

    // Settings hold the text last taken over.
    QTemporaryDir dir;
    TIniFile ini((dir.path() + QStringLiteral("/s.ini")).toStdString());
    field.ElementName = "EDT1";
    field.SetEditText("typed");
    field.SaveSettings(ini, "P");
    EXPECT_EQ(ini.ReadString("P.EDT1", "Value", "x"), "");
    TFP_Str_Edit other;
    other.ElementName = "EDT1";
    ini.WriteString("P.EDT1", "Value", "stored");
    EXPECT_TRUE(other.LoadSettings(ini, "P", true));
    other.LoadSettings(ini, "P", false);
    EXPECT_EQ(other.TextValue(), "stored");
}

TEST_F(InputFieldTest, RecordsRoundTripByteForByte) {
    TNumEingabe field;
    field.Vorgabe = 1.5;
    field.resize(120, 25);
    const QByteArray bytes = fptest::RecordBytes(field);
    TNumEingabe copy;
    fptest::ReadRecord(copy, bytes, 255);
    EXPECT_EQ(copy.Vorgabe, 1.5);
    EXPECT_EQ(copy.size(), QSize(120, 25));
    EXPECT_EQ(copy.EditText(), LocalizeDecimalSeparator(" 1.5"));
    EXPECT_EQ(fptest::RecordBytes(copy), bytes);

    TFP_Str_Edit text;
    text.Vorgabe = "Start";
    const QByteArray textBytes = fptest::RecordBytes(text);
    TFP_Str_Edit textCopy;
    fptest::ReadRecord(textCopy, textBytes, 255);
    EXPECT_EQ(textCopy.Vorgabe, "Start");
    EXPECT_EQ(textCopy.EditText(), "Start");
    EXPECT_EQ(fptest::RecordBytes(textCopy), textBytes);
}

}  // namespace
}  // namespace nemrix
