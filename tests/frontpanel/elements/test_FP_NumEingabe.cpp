// The numeric and text inputs offscreen with synthetic keys and mouse events, their components in
// the circuit harness and on a board, their web forms, dialogs, settings and records.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>

#include "common/CircuitHarness.h"
#include "common/FieldMenuWalk.h"
#include "common/TestSupport.h"
#include "components/digital/BT_String_Edit.h"
#include "core/board/BoardTestSupport.h"
#include "core/board/BoardHooks.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "core/text/PinValueText.h"
#include "core/board/Schaltung.h"
#include "frontpanel/elements/BT_NumEingabe.h"
#include "frontpanel/elements/ElementTestSupport.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/elements/RegisterElements.h"
#include "frontpanel/elements/ui/FP_String_Eingabe.h"
#include "frontpanel/elements/ui/RegisterElementClasses.h"
#include "frontpanel/ui/TestElements.h"
#include "uikit/ui/KitCustomEdit.h"

namespace nemrix {
namespace {

// Drives the numeric and the text input the way a user, a web client, a hotkey or a file would,
// and checks when typed text becomes the value. Typing only changes the edit; Enter, the apply
// button or leaving the edit takes the text over, and only then do the output, the callback and
// the stored settings follow. Some tests send events straight to the edit, others use real windows
// and focus. The fixture registers the classes and puts the global front panel state back after
// each test, since some tests change it.
class InputFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterFrontPanelBase();
        RegisterElementComponents();
        RegisterElementClasses();
        RegisterClass<TBTStrEdit>();
        saved_ = FrontPanelState();
    }
    void TearDown() override {
        FrontPanelState() = saved_;
        // The panel pointer is cleared even after the restore, so none is carried into the next
        // test.
        FrontPanelState().HiddenPanel = nullptr;
    }

private:
    TFrontPanelState saved_;
};

// A board whose components get their elements on a page, as the program's boards do.
struct PanelBoard {
    // The hooks stand before the board because the board is built with their address. Members are
    // destroyed in reverse order, so the board also goes before the page and the hooks.
    TPanelBoardHooks hooks;
    TDesign page;
    TPlatine board{&hooks};
    QBuffer clipboard;
    PanelBoard() {
        board.Page = &page;
        board.ClipboardStream = &clipboard;
    }
    // The clipboard is declared after the board and is destroyed before it, so the board's pointer
    // is cleared first.
    ~PanelBoard() { board.ClipboardStream = nullptr; }
};

// Qt's key codes for letters are those of the capitals, so "a" is sent as code 0x41 with the text
// "a". The events go straight to the widget and are handled before sendEvent returns, so neither a
// shown window nor the focus is needed.
void Keys(QWidget* w, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
    }
}

void DoubleClick(QWidget* w) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent event(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

// The edit loses the focus to a click elsewhere.
void LeaveEdit(QWidget* w) {
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(w, &out);
    // Delivers what is still queued for the edit, so that work it has put off is done before the
    // caller looks at the value.
    QCoreApplication::sendPostedEvents(w);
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

// Goes through each way a number reaches the output: start of the run, Enter, apply button,
// hotkeys, web value and loss of focus. After each one the output is read without a board step, so
// the component must pass the value on at once.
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
    // Typed characters are added to what the edit holds, so the 3,25 is removed first.
    edit.SetText(QString());
    Keys(&edit, QStringLiteral("12,5"));
    // While the input is pending, the background is the inverse of the text colour: 0xFFFFFF ^
    // 0xFFFF00 = 0x0000FF. Taking it over brings back the black background and the text colour.
    EXPECT_EQ(edit.Color(), TColor(0xFFFFFF ^ 0xFFFF00));  // not yet taken over
    Enter(&edit);
    EXPECT_EQ(test::CircuitHarness::Out(c, 0), 12.5L);
    // A number taken over is written anew, with a leading space and the local decimal separator.
    EXPECT_EQ(field.EditText(), LocalizeDecimalSeparator(" 12.5"));
    EXPECT_EQ(edit.Color(), TColor(0x000000));
    EXPECT_EQ(edit.FontColor(), TColor(0xFFFF00));
    Keys(&edit, QStringLiteral("7"));
    EXPECT_EQ(field.EditText(), "7");  // the next key starts a new number
    EXPECT_EQ(test::CircuitHarness::Out(c, 0), 12.5L);
    field.ApplyButton().OnClick(nullptr);
    EXPECT_EQ(test::CircuitHarness::Out(c, 0), 7.0L);

    // Action 1 sets the value to zero, action 2 sets it to the default in Vorgabe.
    THotkey nul = Hotkey(1);
    field.HotkeyAction(&nul);  // the output follows without a board step
    EXPECT_EQ(test::CircuitHarness::Out(c, 0), 0.0L);
    field.Vorgabe = 2.5;
    THotkey reset = Hotkey(2);
    field.HotkeyAction(&reset);
    EXPECT_EQ(test::CircuitHarness::Out(c, 0), 2.5L);
    field.SetWebValue("7,5");
    EXPECT_EQ(test::CircuitHarness::Out(c, 0), 7.5L);

    // Typing without Enter, then a click elsewhere: taken over like Enter.
    Keys(&edit, QStringLiteral("4,75"));
    EXPECT_EQ(test::CircuitHarness::Out(c, 0), 7.5L);
    LeaveEdit(&edit);
    EXPECT_EQ(test::CircuitHarness::Out(c, 0), 4.75L);
    EXPECT_EQ(field.EditText(), LocalizeDecimalSeparator(" 4.75"));
    EXPECT_EQ(edit.Color(), TColor(0x000000));
    // The field is destroyed before the harness that holds the component, so the link is cut here.
    c.SetFrontElement(nullptr);
}

TEST_F(InputFieldTest, EnglishNumericInputIsNI1WithItsElementAndSettingsSection) {
    test::ScopedLanguage english(1);
    PanelBoard b;
    auto* component = test::PasteFromPalette<TBTNumEingabe>(b.board, 1000, 1000);
    ASSERT_NE(component, nullptr);
    TBTNumEingabe& c = *component;
    EXPECT_EQ(c.TypeTag, "NI");
    EXPECT_EQ(c.Label(), "NI1");
    // The board's hooks have made this element on the page during the paste; the test never
    // creates one itself.
    auto* field = dynamic_cast<TNumEingabe*>(c.FrontElement);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->ElementName, "NI1");
    EXPECT_EQ(field->Hint, "Numeric input");

    QTemporaryDir dir;
    TIniFile ini((dir.path() + QStringLiteral("/s.est")).toStdString());
    field->SetEditText("3,5");
    field->ApplyValue();
    b.page.SaveSettings(ini, "MainModul");
    // The settings hold the plain number, without the leading space the field shows. The section
    // is the module name and the element name joined by a dot.
    EXPECT_EQ(ini.ReadString("MainModul.NI1", "Value", "none"), LocalizeDecimalSeparator("3.5"));
    // Another content is put in first, so a load that does nothing cannot pass.
    field->SetEditText("0");
    ASSERT_TRUE(b.page.LoadSettings(ini, "MainModul", false));
    EXPECT_EQ(field->Value(), 3.5);
    b.board.RemoveObject(&c);
}

TEST_F(InputFieldTest, WebFormsCharacterForCharacter) {
    test::ScopedLanguage german(0);
    TNumEingabe field;
    field.ElementName = "NE1";
    field.WebTitle = false;
    // The text is no number and is never taken over. It must still reach the form with its markup
    // escaped, because the page shows the edit's present content.
    field.SetEditText("<b>");
    TWebPage page;
    field.WriteWebDetails(page);
    const std::string name = "Client" + std::to_string(FrontPanelState().WebClientNo) + ".FPL" +
                             std::to_string(field.FrontplattenNR) + "." + HtmlEscape(field.GetWebName());
    // The form is checked from the end of the page, whatever rows come before it. The size is
    // unsigned, so without this check n - 5 would wrap around on a short page.
    ASSERT_GE(page.size(), 5u);
    const size_t n = page.size();
    EXPECT_EQ(page[n - 5], "</BR>");
    EXPECT_EQ(page[n - 4], "<form action=\"/Submit\">");
    EXPECT_EQ(page[n - 3], "<input style=\"width:96px;\" name=\"" + name +
                               "\" type=\"text\" size=\"30\" maxlength=\"30\" Value=\"&lt;b&gt;\">");
    EXPECT_EQ(page[n - 2], "<input type=\"submit\" value=\"Absenden\">");
    EXPECT_EQ(page[n - 1], "</form>");

    // As the panel has it: client 1, panel 0, the field of the main module.
    FrontPanelState().WebClientNo = 1;
    FrontPanelState().RootPageName = "Frontplatte";
    // The root page's name is left out of the web name: MainModul.Frontplatte.NE1 becomes
    // MainModul.NE1 in the form.
    field.FullName = "MainModul.Frontplatte.NE1";
    field.SetEditText("12,5");
    field.Apply();
    TWebPage named;
    field.WriteWebDetails(named);
    ASSERT_GE(named.size(), 4u);
    EXPECT_EQ(named[named.size() - 3], "<input style=\"width:96px;\" name=\"Client1.FPL0.MainModul.NE1\" type=\"text\" "
                                       "size=\"30\" maxlength=\"30\" Value=\"" +
                                           LocalizeDecimalSeparator(" 12.5") + "\">");

    TWebPage map;
    field.WriteWebImage(map);
    EXPECT_EQ(map.back(), "</map>");
    // The clickable area covers the whole field at its default size of 96 by 21, the same 96 as in
    // the form's width.
    EXPECT_NE(map[map.size() - 2].find("coords=\"0,0,96,21\""), std::string::npos);
    EXPECT_NE(map[map.size() - 2].find("Action=1\""), std::string::npos);
}

TEST_F(InputFieldTest, TextInputPassesItsTextUnchanged) {
    TFP_Str_Edit field;
    std::vector<std::string> sent;
    // Keeps the value at every call, so the test sees how often the callback comes as well as what
    // it delivers.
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
    // Clearing by hotkey calls back twice, and both calls already see the empty text.
    EXPECT_EQ(sent, (std::vector<std::string>{"", ""}));

    // Settings hold the text last taken over.
    QTemporaryDir dir;
    TIniFile ini((dir.path() + QStringLiteral("/s.ini")).toStdString());
    field.ElementName = "EDT1";
    field.SetEditText("typed");
    field.SaveSettings(ini, "P");
    // "typed" was only put into the edit, so the value is still the empty text left by the hotkey.
    // The fallback "x" shows that the entry was really written.
    EXPECT_EQ(ini.ReadString("P.EDT1", "Value", "x"), "");
    TFP_Str_Edit other;
    other.ElementName = "EDT1";
    ini.WriteString("P.EDT1", "Value", "stored");
    EXPECT_TRUE(other.LoadSettings(ini, "P", true));
    other.LoadSettings(ini, "P", false);
    EXPECT_EQ(other.TextValue(), "stored");
}

TEST_F(InputFieldTest, DoubleClickInTheEditOpensTheDialogWhereEditingIsAllowed) {
    const struct {
        bool userEdit;
        bool runtimeEditable;
        int opened;
    } cases[] = {{false, false, 0}, {true, false, 1}, {false, true, 1}};
    for (const auto& k : cases) {
        int opened = 0;
        elemtest::ScopedPresenter presenter([&opened](TPropDialog&) {
            ++opened;
            return 2;
        });
        TNumEingabe number;
        TFP_Str_Edit text;
        // The casts give both fields their common base type, which the list needs to deduce its
        // element type.
        for (TEditFieldElement* field : {static_cast<TEditFieldElement*>(&number), static_cast<TEditFieldElement*>(&text)}) {
            field->userEdit = k.userEdit;
            field->RuntimeEditable = k.runtimeEditable;
            field->resize(field->size());
            DoubleClick(&field->Edit());
        }
        // Both inputs share the counter, so an allowed double click counts 2 per case.
        EXPECT_EQ(opened, 2 * k.opened) << k.userEdit << k.runtimeEditable;
    }
}

TEST_F(InputFieldTest, TextColourFromTheDialogShowsRightAfterOk) {
    test::ScopedLanguage german(0);
    TNumEingabe number;
    TFP_Str_Edit text;
    const struct {
        TEditFieldElement* field;
        int help;
        const char* preset;
    } cases[] = {{&number, 18160, "2,5"}, {&text, 18180, "Start"}};
    for (const auto& k : cases) {
        TEditFieldElement& field = *k.field;
        // Without this the field's own background would not be the one in use, and the colours
        // below could not be told apart from the panel's.
        field.BackgroundFollowsPanel = false;
        field.SetHintergrundFarbe(0x101010);
        Keys(&field.Edit(), QStringLiteral("9"));  // the edited look is on
        // Cancel comes first and must leave the colours as they were, though the same values were
        // entered. The confirmed pass then has to change them on a field that still shows pending
        // input.
        for (int result : {2, 1}) {
            int help = 0;
            elemtest::ScopedPresenter presenter([&](TPropDialog& d) {
                help = d.HelpContext;
                auto* colour = elemtest::FindRow<TColorProp>(d, "Farbe");
                auto* background = elemtest::FindRow<TColorProp>(d, "Hintergrund");
                auto* preset = elemtest::FindRow<TEditProp>(d, "Vorgabe");
                // 3 is neither OK nor Cancel, so a missing row makes the result check below fail
                // instead of passing as a cancelled dialog.
                if (colour == nullptr || background == nullptr || preset == nullptr) return 3;
                colour->ColorEditor().SetColor(0x0000FF);
                background->ColorEditor().SetColor(0x204060);
                preset->EditEditor().SetText(QString::fromLatin1(k.preset));
                return result;
            });
            EXPECT_EQ(field.EditProperties(), result);
            EXPECT_EQ(help, k.help);
            if (result == 2) {
                EXPECT_EQ(field.TextColor(), 0xFFFF00u);
                EXPECT_EQ(field.Edit().FontColor(), TColor(0xFFFF00));
            }
        }
        EXPECT_EQ(field.TextColor(), 0x0000FFu);
        EXPECT_EQ(field.Edit().FontColor(), TColor(0x0000FF));
        EXPECT_EQ(field.Edit().Color(), TColor(0x204060));
        EXPECT_EQ(field.HintergrundFarbe, 0x204060);
    }
    EXPECT_EQ(number.Vorgabe, 2.5);
    EXPECT_EQ(text.Vorgabe, "Start");
}

// A record as files before version 43 hold it: the element part ends after the hotkeys, without
// the web fields; the tail follows.
QByteArray Version42Record(const std::function<void(TWriter&)>& tail) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        // The inner scope ends the writer before the buffer's bytes are handed out.
        TWriter w(&buffer);
        w.WriteInteger(int32_t{7});          // element number
        w.WriteBoolean(false);               // transparent
        w.WriteInteger(int32_t{1});          // panel 1, no size
        w.WriteString("alt");                // hint
        w.WriteBoolean(true);                // editable at run time
        w.WriteInteger(int32_t{0});          // border width
        w.WriteInteger(int32_t{2});          // bevel width
        w.WriteInteger(int32_t{0});          // inner bevel
        w.WriteInteger(int32_t{TFP_Element::bvLowered});  // outer bevel
        w.WriteInteger(int32_t{0x000000});   // background
        w.WriteInteger(int32_t{0x000000});   // colour
        w.WriteBoolean(false);
        w.WriteBoolean(false);
        for (int i = 0; i < 5; ++i) {
            w.WriteInteger(int32_t{0});
            w.WriteBoolean(false);
            w.WriteBoolean(false);
            w.WriteBoolean(false);
            // Only the fifth hotkey has an action. Reading it back as Hotkeys[4] with action 2
            // shows that the reader kept in step through all five blocks.
            w.WriteInteger(int32_t{i == 4 ? 2 : 0});
        }
        tail(w);
    }
    return buffer.data();
}

TEST_F(InputFieldTest, RecordsBeforeVersion43HaveABevelOneWider) {
    const QByteArray numberBytes = Version42Record([](TWriter& w) {
        // The tail starts with width and height, since the element part holds no size here. The
        // default value follows, then the background and the text colour as raw 32-bit numbers.
        w.WriteInteger(int32_t{110});
        w.WriteInteger(int32_t{23});
        WriteRawDouble(w, 1.25);
        WriteRawInt32(w, 0x112233);
        WriteRawInt32(w, 0x00FF00);
    });
    TNumEingabe number;
    ASSERT_TRUE(fptest::ReadRecord(number, numberBytes, 42));
    // The stored bevel is 2, and reading it as version 42 takes one off.
    EXPECT_EQ(number.BevelWidth(), 1);
    EXPECT_EQ(number.Hint, "alt");
    EXPECT_EQ(number.FrontplattenNR, 1);
    EXPECT_EQ(number.Hotkeys[4]->Action, 2);
    EXPECT_EQ(number.size(), QSize(110, 23));
    EXPECT_EQ(number.Vorgabe, 1.25);
    EXPECT_EQ(number.EditText(), LocalizeDecimalSeparator(" 1.25"));
    EXPECT_EQ(number.Edit().Color(), TColor(0x112233));
    EXPECT_EQ(number.Edit().FontColor(), TColor(0x00FF00));

    const QByteArray textBytes = Version42Record([](TWriter& w) {
        w.WriteInteger(int32_t{150});
        w.WriteInteger(int32_t{22});
        w.WriteString("Ventil");
        WriteRawInt32(w, 0x000080);
        WriteRawInt32(w, 0xFFFFFF);
    });
    TFP_Str_Edit text;
    ASSERT_TRUE(fptest::ReadRecord(text, textBytes, 42));
    EXPECT_EQ(text.BevelWidth(), 1);
    EXPECT_EQ(text.size(), QSize(150, 22));
    EXPECT_EQ(text.Vorgabe, "Ventil");
    EXPECT_EQ(text.EditText(), "Ventil");
    EXPECT_EQ(text.Edit().Color(), TColor(0x000080));
    EXPECT_EQ(text.Edit().FontColor(), TColor(0xFFFFFF));

    // From version 43 on the stored bevel stands.
    text.SetBevelWidth(2);
    TFP_Str_Edit current;
    ASSERT_TRUE(fptest::ReadRecord(current, fptest::RecordBytes(text), 43));
    EXPECT_EQ(current.BevelWidth(), 2);
}

TEST_F(InputFieldTest, TextInputsDefaultTextSurvivesADuplicate) {
    // On the page.
    TDesign page;
    auto* field = dynamic_cast<TFP_Str_Edit*>(page.AddElement("TFP_Str_Edit"));
    ASSERT_NE(field, nullptr);
    field->Vorgabe = "Sollwert";
    // The typed text differs from the default, so the copy shows which of the two was carried
    // over. It must show the default and not the typed text.
    field->SetEditText("getippt");
    auto* copy = dynamic_cast<TFP_Str_Edit*>(page.DuplicateElement(field));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, field);
    EXPECT_EQ(copy->Vorgabe, "Sollwert");
    EXPECT_EQ(copy->EditText(), "Sollwert");

    // With its component on the board.
    PanelBoard b;
    auto* component = test::PasteFromPalette<TBTStrEdit>(b.board, 1000, 1000);
    ASSERT_NE(component, nullptr);
    TBTStrEdit& c = *component;
    auto* element = dynamic_cast<TFP_Str_Edit*>(c.FrontElement);
    ASSERT_NE(element, nullptr);
    element->Vorgabe = "Sollwert";
    // The selection is emptied first, so Duplicate copies this one component and the count of 2
    // below holds.
    b.board.SelectAll(false);
    b.board.SelectObject(&c, true);
    b.board.Duplicate();
    const std::vector<TBTStrEdit*> components = test::ObjectsOf<TBTStrEdit>(b.board);
    ASSERT_EQ(components.size(), 2u);
    TBTStrEdit& duplicate = *components.back();
    ASSERT_NE(&duplicate, &c);
    auto* duplicated = dynamic_cast<TFP_Str_Edit*>(duplicate.FrontElement);
    ASSERT_NE(duplicated, nullptr);
    ASSERT_NE(duplicated, element);
    EXPECT_EQ(duplicated->Vorgabe, "Sollwert");
    EXPECT_EQ(duplicated->EditText(), "Sollwert");
    // Resetting makes the default the value itself, which shows that the copy holds it and does
    // not merely display it.
    duplicated->ResetToDefault();
    EXPECT_EQ(duplicated->TextValue(), "Sollwert");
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
    // A field lost or changed in reading would show up here, even one without a check above.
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

namespace nemrix {
namespace {

// The numeric and the text input's edit with its context menu, used through the real popup: the
// items act on the selection, and the value is taken over only when the focus really leaves the
// edit (a Tab, a click on another control while the menu is up), once.
TEST_F(InputFieldTest, TheEditsMenuActsOnTheSelectionAndTakesNothingOverBeforeTheEditIsLeft) {
    // Each entry makes a fresh element, so both kinds run through the same steps with nothing left
    // over from the other.
    const std::function<TEditFieldElement*()> kinds[] = {
        [] { return new TNumEingabe(); },
        [] { return new TFP_Str_Edit(); },
    };
    for (const auto& make : kinds) {
        QWidget window;
        window.resize(480, 120);
        TEditFieldElement* element = make();
        SCOPED_TRACE(element->metaObject()->className());
        // The window becomes the owner and deletes the element, which is why nothing here does. A
        // widget is hidden by a change of parent, so it is shown again below.
        element->setParent(&window);
        element->setGeometry(10, 10, 200, 24);
        element->show();
        int taken = 0;
        element->OnSetWert = [&taken] { ++taken; };
        auto* next = new QPushButton(QStringLiteral("Next"), &window);
        next->setGeometry(370, 10, 100, 30);  // beside the field, clear of its menu
        window.show();
        window.activateWindow();
        // Activation comes from the window system some time after the request. The walk needs real
        // focus changes, so it must not start before the window is active.
        ASSERT_TRUE(test::SpinUntil([&] { return QApplication::activeWindow() == &window; }));
        TKitEdit& edit = element->Edit();
        const test::TMenuField field{element->metaObject()->className(), &edit, [&edit] { return edit.GetText(); },
                                     [&taken] { return taken; }};
        // A fatal failure inside a helper only leaves the helper. This macro ends the test too, so
        // the next kind does not run on a broken state.
        ASSERT_NO_FATAL_FAILURE(test::WalkFieldMenu(field, *next));
    }
}

// The numeric and the text input take nothing over when the focus goes nowhere and comes back with
// the window's activation; another control clicked meanwhile or another window activated leaves
// the edit once.
TEST_F(InputFieldTest, AFocusThatGoesNowhereAndComesBackTakesNothingOver) {
    const std::function<TEditFieldElement*()> kinds[] = {
        [] { return new TNumEingabe(); },
        [] { return new TFP_Str_Edit(); },
    };
    for (const auto& make : kinds) {
        QWidget window;
        window.resize(480, 120);
        TEditFieldElement* element = make();
        SCOPED_TRACE(element->metaObject()->className());
        element->setParent(&window);
        element->setGeometry(10, 10, 200, 24);
        element->show();
        int taken = 0;
        // Counts the take-overs, so the walk can tell one from none and from two.
        element->OnSetWert = [&taken] { ++taken; };
        auto* next = new QPushButton(QStringLiteral("Next"), &window);
        next->setGeometry(370, 10, 100, 30);
        window.show();
        TKitEdit& edit = element->Edit();
        const test::TMenuField field{element->metaObject()->className(), &edit, [&edit] { return edit.GetText(); },
                                     [&taken] { return taken; }};
        ASSERT_NO_FATAL_FAILURE(test::WalkFocusNowhere(field, *next));
    }
}

// After a take-over only a key that edits the text starts a new number: a typed character, Backspace,
// Del or a paste clear the field first; a function key, a hotkey, a modifier alone, the caret's keys
// and copy leave the value shown (and the next typed key still starts a new number). The text input
// keeps its text for further editing after every key.
TEST_F(InputFieldTest, OnlyAKeyThatEditsTheTextStartsANewNumberAfterATakeOver) {
    // A null numberAfter means the key must leave the number as shown, while an empty string means
    // the key must clear it.
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* numberAfter;  // the numeric field's text after the key ("" cleared)
    } keys[] = {
        {"7", Qt::Key_7, Qt::NoModifier, "7"},
        {"x", Qt::Key_X, Qt::NoModifier, "x"},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, ""},
        {"Del", Qt::Key_Delete, Qt::NoModifier, ""},
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, "9"},
        {"Shift+Ins", Qt::Key_Insert, Qt::ShiftModifier, "9"},
        {"F2", Qt::Key_F2, Qt::NoModifier, nullptr},
        {"F5", Qt::Key_F5, Qt::NoModifier, nullptr},
        {"F7", Qt::Key_F7, Qt::NoModifier, nullptr},
        {"F8", Qt::Key_F8, Qt::NoModifier, nullptr},
        {"Ctrl+1", Qt::Key_1, Qt::ControlModifier, nullptr},
        {"Alt+F3", Qt::Key_F3, Qt::AltModifier, nullptr},
        {"Shift", Qt::Key_Shift, Qt::ShiftModifier, nullptr},
        {"Ctrl", Qt::Key_Control, Qt::ControlModifier, nullptr},
        {"Alt", Qt::Key_Alt, Qt::AltModifier, nullptr},
        {"Left", Qt::Key_Left, Qt::NoModifier, nullptr},
        {"Home", Qt::Key_Home, Qt::NoModifier, nullptr},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, nullptr},
    };
    // The two paste keys insert this 9, so a pasted number shows as "9" and not as "429".
    QApplication::clipboard()->setText(QStringLiteral("9"));
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        QWidget window;
        window.resize(400, 80);
        auto* number = new TNumEingabe();
        number->setParent(&window);
        number->setGeometry(10, 10, 150, 24);
        auto* text = new TFP_Str_Edit();
        text->setParent(&window);
        text->setGeometry(200, 10, 150, 24);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(test::SpinUntil([&] { return QApplication::activeWindow() == &window; }));
        for (TEditFieldElement* field : std::initializer_list<TEditFieldElement*>{number, text}) {
            SCOPED_TRACE(field == number ? "numeric input" : "text input");
            TKitEdit& edit = field->Edit();
            QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, edit.rect().center());
            ASSERT_EQ(QApplication::focusWidget(), &edit);
            // Everything is selected first, so 42 replaces whatever the field shows at the start.
            QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(&edit, QStringLiteral("42"));
            QTest::keyClick(&edit, Qt::Key_Return);
            const std::string shown = field->EditText();
            // The leading space marks the number as taken over, while the text input keeps exactly
            // what was typed.
            EXPECT_EQ(shown, field == number ? LocalizeDecimalSeparator(" 42") : "42");
            QTest::keyClick(&edit, static_cast<Qt::Key>(k.key), k.modifiers);
            if (field == number && k.numberAfter != nullptr) {
                EXPECT_EQ(field->EditText(), k.numberAfter);
                // These keys have already started the new number, so the check with a following 5
                // does not apply to them.
                continue;
            }
            if (field == number) {
                EXPECT_EQ(field->EditText(), shown);
                // The next typed character still starts a new number.
                QTest::keyClick(&edit, Qt::Key_5);
                // The result is "5" alone: a key that edits nothing must not use up the pending
                // clear, or the 5 would be added to 42.
                EXPECT_EQ(field->EditText(), "5");
            } else {
                // The text stays for further editing: what the key edits, it edits in the text.
                EXPECT_NE(field->EditText(), "");
                if (k.numberAfter == nullptr) {
                    EXPECT_EQ(field->EditText(), shown);
                }
            }
        }
    }
}

}  // namespace
}  // namespace nemrix
