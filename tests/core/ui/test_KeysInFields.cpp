// Keys typed into a text field of the main window or of the front-panel window edit that field:
// the windows' own keys (the board's Del and Ctrl keys, the panel's hotkeys) and the menus'
// shortcuts act only while the focus is in no such field. The input widgets that take no text (the
// speed box, tab bars, the quick search's list, the palette) keep the keys they use, Del included,
// likewise; a running panel's choice list uses them too, and its hotkeys see every one. The menus
// show every key their commands answer.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTabBar>
#include <QStyleOptionMenuItem>
#include <QTest>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "components/digital/BT_String_Edit.h"
#include "components/digital/Bt_And.h"
#include "core/ui/BiboBox.h"
#include "core/ui/BoardView.h"
#include "core/ui/MainFormFixture.h"
#include "core/ui/SearchPanel.h"
#include "frontpanel/Hotkeys.h"
#include "frontpanel/elements/BT_ASCII_Display.h"
#include "frontpanel/elements/BT_NumEingabe.h"
#include "frontpanel/elements/BT_Tastatur.h"
#include "frontpanel/instruments/Bt_Auswahlliste.h"
#include "frontpanel/elements/ui/FP_ASCII_Display.h"
#include "frontpanel/elements/ui/FP_Auswahlliste.h"
#include "frontpanel/elements/ui/FP_NumEingabe.h"
#include "frontpanel/elements/ui/FP_String_Eingabe.h"
#include "frontpanel/elements/ui/FP_Tastatur.h"
#include "uikit/ui/KitBrowseEdit.h"
#include "uikit/ui/KitComboBox.h"
#include "uikit/ui/KitImageListBox.h"
#include "uikit/ui/KitMemo.h"
#include "uikit/ui/KitSpeedButton.h"
#include "uikit/ui/KitTextKeys.h"

namespace nemrix {
namespace {

using test::ShownPopup;
using test::SpinUntil;

// A text field of a window: how the user puts the keys into it, and what it holds.
struct TField {
    const char* name;
    std::function<QWidget*()> focus;  // shows the field and clicks into it; the field
    std::function<QString()> text;
    std::function<void(const QString&)> setText;
    bool readOnly = false;
};

// One key of the walk, and the text an editable field holds after it, from "123456" with the
// caret at its end.
struct TKeyStep {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* after;
};

const TKeyStep kWalk[] = {
    {Qt::Key_Home, Qt::NoModifier, "123456"},     {Qt::Key_Delete, Qt::NoModifier, "23456"},
    {Qt::Key_Right, Qt::NoModifier, "23456"},     {Qt::Key_Delete, Qt::NoModifier, "2456"},
    {Qt::Key_End, Qt::NoModifier, "2456"},        {Qt::Key_Backspace, Qt::NoModifier, "245"},
    {Qt::Key_Left, Qt::NoModifier, "245"},        {Qt::Key_Backspace, Qt::NoModifier, "25"},
    {Qt::Key_Up, Qt::NoModifier, "25"},           {Qt::Key_Down, Qt::NoModifier, "25"},
    {Qt::Key_A, Qt::ControlModifier, "25"},       {Qt::Key_C, Qt::ControlModifier, "25"},
    {Qt::Key_X, Qt::ControlModifier, ""},         {Qt::Key_V, Qt::ControlModifier, "25"},
    {Qt::Key_V, Qt::ControlModifier, "2525"},     {Qt::Key_D, Qt::ControlModifier, "2525"},
    {Qt::Key_Delete, Qt::ControlModifier, "2525"}, {Qt::Key_PageUp, Qt::ShiftModifier, "2525"},
};

// The keys an input widget that takes no text keeps (a drop-down list, a tab bar, a list view, the
// palette): the moving keys, Del and Backspace; a typed character searches a list.
const TKeyStep kInputWalk[] = {
    {Qt::Key_Delete, Qt::NoModifier, ""}, {Qt::Key_Backspace, Qt::NoModifier, ""}, {Qt::Key_Down, Qt::NoModifier, ""},
    {Qt::Key_Up, Qt::NoModifier, ""},     {Qt::Key_Right, Qt::NoModifier, ""},     {Qt::Key_Left, Qt::NoModifier, ""},
    {Qt::Key_End, Qt::NoModifier, ""},    {Qt::Key_Home, Qt::NoModifier, ""},      {Qt::Key_PageDown, Qt::NoModifier, ""},
    {Qt::Key_PageUp, Qt::NoModifier, ""}, {Qt::Key_Delete, Qt::ShiftModifier, ""},
};

// An input widget of a window that takes no text: how the user gives it the focus, and whether a
// typed character is its own (a list searches with it).
struct TInputWidget {
    const char* name;
    std::function<QWidget*()> focus;
    bool searches = false;
};

// The text a menu shows for its entry: the caption, and after a tab the key beside it.
struct MenuPeek : QMenu {
    static QString Shown(const QMenu& menu, const QAction& action) {
        QStyleOptionMenuItem option;
        (menu.*(&MenuPeek::initStyleOption))(&option, &action);
        return option.text;
    }
};

class KeysInFields : public test::MainFormTest {
protected:
    void Type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
        QApplication::processEvents();
    }
    void ClickInto(QWidget* widget, QPoint at) { QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at); }
    // Every command of the "Bearbeiten" menu, counted when it acts.
    void CountEditCommands() {
        QMenuBar* bar = form->menuBar();
        for (QAction* entry : bar->actions()) {
            if (entry->objectName() != QLatin1String("Bearbeiten1") || entry->menu() == nullptr) continue;
            for (QAction* action : entry->menu()->actions()) {
                QObject::connect(action, &QAction::triggered, form.get(), [this] { ++editCommands; });
            }
        }
    }
    // The field walked: its keys edit it, and nothing else changes.
    void Walk(const TField& field, const std::function<void()>& unchanged) {
        SCOPED_TRACE(field.name);
        QWidget* widget = field.focus();
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(SpinUntil([&] { return QApplication::focusWidget() == widget; }, 30000));
        // "123456" typed into the field (a read-only one is given its text), the caret at the end.
        if (field.readOnly) {
            field.setText(QStringLiteral("123456"));
        } else {
            field.setText(QString());
            QTest::keyClicks(widget, QStringLiteral("123456"));
        }
        Type(Qt::Key_End);
        ASSERT_EQ(field.text(), QStringLiteral("123456"));
        unchanged();
        QGuiApplication::clipboard()->clear();
        for (const TKeyStep& step : kWalk) {
            SCOPED_TRACE(QKeySequence(step.key | step.modifiers).toString().toStdString());
            const QString before = field.text();
            Type(step.key, step.modifiers);
            EXPECT_EQ(QApplication::focusWidget(), widget);
            EXPECT_EQ(field.text(), field.readOnly ? before : QLatin1String(step.after));
            // Ctrl+C copies what Ctrl+A selected: the field's whole text.
            if (step.key == Qt::Key_C) {
                EXPECT_EQ(QGuiApplication::clipboard()->text(), before);
            }
            unchanged();
        }
    }

    // The input widget walked: its keys stay in it, and nothing else changes; the window's Ctrl
    // keys still act (`windowKey`, when given, checked by `windowActed`).
    void WalkInput(const TInputWidget& input, const std::function<void()>& unchanged) {
        SCOPED_TRACE(input.name);
        QWidget* widget = input.focus();
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(SpinUntil([&] { return QApplication::focusWidget() == widget; }, 30000));
        EXPECT_FALSE(KitFocusKeepsKey(widget, Qt::Key_F12, Qt::NoModifier));
        unchanged();
        for (const TKeyStep& step : kInputWalk) {
            SCOPED_TRACE(QKeySequence(step.key | step.modifiers).toString().toStdString());
            Type(step.key, step.modifiers);
            EXPECT_EQ(QApplication::focusWidget(), widget);
            unchanged();
        }
        if (input.searches) {
            Type(Qt::Key_U);
            EXPECT_EQ(QApplication::focusWidget(), widget);
            unchanged();
        }
    }

    int editCommands = 0;
};

// Each text field of the main window and of the running front panel, walked with the editing
// keys; the same keys typed with the focus on the board or on no field act on the board and reach
// the panel's hotkeys.
TEST_F(KeysInFields, AKeyTypedIntoAFieldEditsItAndLeavesTheBoardAndThePanelAlone) {
    ASSERT_NO_FATAL_FAILURE(Start());
    TFrontplatte* panel = Panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(Paste<TBTAnd>(1000, 1000), nullptr);
    ASSERT_NE(Paste<TBTAnd>(3000, 1000), nullptr);
    ASSERT_NE(Paste<TBTNumEingabe>(1000, 3000), nullptr);
    ASSERT_NE(Paste<TBTStrEdit>(3000, 3000), nullptr);
    ASSERT_NE(Paste<TBTTastatur>(5000, 3000), nullptr);
    ASSERT_NE(Paste<TBTASCII_Display>(7000, 3000), nullptr);
    ASSERT_NE(Paste<TBTAuswahlliste>(9000, 3000), nullptr);
    CountEditCommands();
    TPlatine& board = Board();
    board.SelectAll(true);
    std::size_t objects = board.Objects.size();
    int selected = board.SelectedCount();
    ASSERT_GT(selected, 0);
    const auto boardUnchanged = [&] {
        EXPECT_EQ(board.Objects.size(), objects);
        EXPECT_EQ(board.SelectedCount(), selected);
        EXPECT_FALSE(board.ClipboardFilled());
        EXPECT_EQ(board.EditMode, TPlatine::kModeEdit);
        EXPECT_EQ(editCommands, 0);
    };

    // The main window: the macro folder field below the macro palette ("Makros" chosen in the
    // palette menu) and the quick search's field.
    auto* macroFolder = form->findChild<TKitBrowseEdit*>(QStringLiteral("MakroPathEdit"));
    ASSERT_NE(macroFolder, nullptr);
    const std::vector<TField> mainFields = {
        {"macro folder",
         [&]() -> QWidget* {
             if (!test::ChooseInPaletteMenu(*form, "Makros1")) return nullptr;
             if (!macroFolder->isVisible()) return nullptr;
             ClickInto(macroFolder, QPoint(8, macroFolder->height() / 2));
             return macroFolder;
         },
         [&] { return macroFolder->GetText(); }, [&](const QString& text) { macroFolder->SetText(text); }},
        {"quick search",
         [&]() -> QWidget* {
             auto* search = form->findChild<TKitSpeedButton*>(QStringLiteral("SearchBtn"));
             auto* searchPanel = form->findChild<TSearchPanel*>();
             if (search == nullptr || searchPanel == nullptr) return nullptr;
             QTest::mouseClick(search, Qt::LeftButton, {}, search->rect().center());
             if (!searchPanel->Edit()->isVisible()) return nullptr;
             ClickInto(searchPanel->Edit(), QPoint(8, searchPanel->Edit()->height() / 2));
             return searchPanel->Edit();
         },
         [&] { return form->findChild<TSearchPanel*>()->Edit()->text(); },
         [&](const QString& text) { form->findChild<TSearchPanel*>()->Edit()->setText(text); }},
    };
    for (const TField& field : mainFields) ASSERT_NO_FATAL_FAILURE(Walk(field, boardUnchanged));

    // The main window's input widgets that take no text: the speed box, the board's tab bar, the
    // quick search's list of found components and the palette. Nothing on the board moves either.
    std::vector<QPoint> places;
    for (const auto& object : board.Objects) places.push_back(QPoint(object->X, object->Y));
    const auto boardStill = [&] {
        boardUnchanged();
        std::vector<QPoint> now;
        for (const auto& object : board.Objects) now.push_back(QPoint(object->X, object->Y));
        EXPECT_EQ(now, places);
    };
    const auto focusOn = [](QWidget* widget) -> QWidget* {
        if (widget == nullptr || !widget->isVisible()) return nullptr;
        widget->setFocus(Qt::TabFocusReason);
        return widget;
    };
    auto* searchPanel = form->findChild<TSearchPanel*>();
    ASSERT_NE(searchPanel, nullptr);
    const std::vector<TInputWidget> mainInputs = {
        {"speed box", [&] { return focusOn(form->findChild<QComboBox*>(QStringLiteral("cbSpeed"))); }, true},
        {"board tabs", [&] { return focusOn(form->findChild<QTabBar*>(QStringLiteral("TabSet"))); }},
        {"quick search list",
         [&]() -> QWidget* {
             // Components found (as the search finds them where the program's libraries lie).
             searchPanel->Edit()->clear();
             searchPanel->List()->SetItems({QStringLiteral("UND"), QStringLiteral("ODER"), QStringLiteral("NICHT")});
             return focusOn(searchPanel->List());
         },
         true},
        {"palette",
         [&]() -> QWidget* {
             auto* palette = form->findChild<QScrollArea*>(QStringLiteral("SB_Bibliothek"));
             if (palette == nullptr || palette->focusPolicy() == Qt::NoFocus) return nullptr;
             return focusOn(palette);
         }},
    };
    for (const TInputWidget& input : mainInputs) ASSERT_NO_FATAL_FAILURE(WalkInput(input, boardStill));
    // The window's Ctrl keys and function keys stay the window's: Ctrl+A in the speed box selects
    // the board's components.
    board.SelectAll(false);
    ASSERT_NO_FATAL_FAILURE(WalkInput(mainInputs[0], [] {}));
    Type(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(board.SelectedCount(), selected);

    // The running front panel: the number and text inputs' fields, the keyboard's field and the
    // ASCII display's read-only memo. Every key that reaches the panel's hotkeys is counted.
    int hotkeys = 0;
    THotkeyReceiver receiver = [&](uint16_t, uint8_t, bool down) {
        if (down) ++hotkeys;
    };
    HotkeyReceivers().push_back(&receiver);
    const auto panelUnchanged = [&] {
        boardUnchanged();
        EXPECT_EQ(hotkeys, 0);
    };
    ASSERT_NO_FATAL_FAILURE(StartRunByKey());
    objects = board.Objects.size();
    selected = board.SelectedCount();
    panel->resize(900, 600);
    panel->show();
    panel->activateWindow();
    QApplication::setActiveWindow(panel);
    ASSERT_TRUE(SpinUntil([&] { return panel->isActiveWindow(); }, 30000));
    // The elements of the components (their classes have no meta-object of their own).
    const auto elementOf = [&]<class T>(T*) {
        T* found = nullptr;
        for (TFP_Element* element : panel->findChildren<TFP_Element*>()) {
            if (auto* e = dynamic_cast<T*>(element)) found = e;
        }
        return found;
    };
    auto* number = elementOf(static_cast<TNumEingabe*>(nullptr));
    auto* text = elementOf(static_cast<TFP_Str_Edit*>(nullptr));
    auto* keyboard = elementOf(static_cast<TTastatur*>(nullptr));
    auto* display = elementOf(static_cast<TASCII_Display*>(nullptr));
    ASSERT_TRUE(number != nullptr && text != nullptr && keyboard != nullptr && display != nullptr);
    int left = 10;
    for (TFP_Element* element : std::initializer_list<TFP_Element*>{number, text, keyboard, display}) {
        element->move(left, 10);
        element->raise();
        left += element->width() + 20;
    }
    const auto clickInto = [&](TFP_Element* element, QWidget* field) -> QWidget* {
        const QPoint at = element->rect().center();
        QWidget* under = element->childAt(at);
        if (under == nullptr) under = element;
        ClickInto(under, under->mapFrom(element, at));
        return field;
    };
    QPlainTextEdit* keyField = keyboard->findChild<QPlainTextEdit*>();
    ASSERT_NE(keyField, nullptr);
    const std::vector<TField> panelFields = {
        {"number input", [&] { return clickInto(number, &number->Edit()); }, [&] { return number->Edit().GetText(); },
         [&](const QString& t) { number->Edit().SetText(t); }},
        {"text input", [&] { return clickInto(text, &text->Edit()); }, [&] { return text->Edit().GetText(); },
         [&](const QString& t) { text->Edit().SetText(t); }},
        {"keyboard", [&] { return clickInto(keyboard, keyField); }, [&] { return keyField->toPlainText(); },
         [&](const QString& t) { keyField->setPlainText(t); }},
        {"ASCII display", [&] { return clickInto(display, &display->Memo()); }, [&] { return display->Memo().GetText(); },
         [&](const QString& t) { display->Memo().SetText(t); }, true},
    };
    for (const TField& field : panelFields) ASSERT_NO_FATAL_FAILURE(Walk(field, panelUnchanged));

    // The panel's input widgets that take no text: the choice list's drop-down. It moves and
    // searches with its keys, and every key reaches the panel's hotkeys as well.
    auto* choice = elementOf(static_cast<TAuswahlliste*>(nullptr));
    ASSERT_NE(choice, nullptr);
    choice->move(left, 10);
    choice->raise();
    choice->List().SetItems({QStringLiteral("eins"), QStringLiteral("zwei"), QStringLiteral("drei")});
    const std::vector<TInputWidget> panelInputs = {
        {"choice list",
         [&]() -> QWidget* {
             if (KitTextFieldKind(&choice->List()) != TKitTextField::None) return nullptr;
             choice->List().setFocus(Qt::TabFocusReason);
             return &choice->List();
         },
         true},
    };
    for (const TInputWidget& input : panelInputs) {
        hotkeys = 0;
        ASSERT_NO_FATAL_FAILURE(WalkInput(input, boardUnchanged));
        EXPECT_EQ(hotkeys, int(std::size(kInputWalk)) + (input.searches ? 1 : 0));
    }
    choice->List().setCurrentIndex(0);
    hotkeys = 0;
    Type(Qt::Key_Down);
    EXPECT_EQ(choice->List().currentIndex(), 1);
    EXPECT_EQ(hotkeys, 1);
    hotkeys = 0;

    // The control: with the focus on no field, the same keys reach the panel's hotkeys.
    QApplication::focusWidget()->clearFocus();
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    for (const TKeyStep& step : kWalk) QTest::keyClick(panel, step.key, step.modifiers);
    EXPECT_EQ(hotkeys, int(std::size(kWalk)));
    HotkeyReceivers().pop_back();
    ASSERT_NO_FATAL_FAILURE(StopRunByKey());
    board.SelectAll(true);
    selected = board.SelectedCount();

    // And on the main window's board: Ctrl+A selects everything, Ctrl+C copies, Del deletes.
    form->activateWindow();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(SpinUntil([&] { return form->isActiveWindow(); }, 30000));
    QWidget* port = form->BoardView().viewport();
    ClickInto(port, QPoint(port->width() - 5, port->height() - 5));  // empty: nothing selected
    ASSERT_EQ(QApplication::focusWidget(), &form->BoardView());
    EXPECT_EQ(board.SelectedCount(), 0);
    Type(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(board.SelectedCount(), selected);
    Type(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(board.ClipboardFilled());
    Type(Qt::Key_Delete);
    EXPECT_TRUE(board.Objects.empty());
    EXPECT_EQ(editCommands, 0);  // the keys, not the menu's entries
}

// With the focus on an input widget of the main window that keeps the moving keys (the speed box,
// the board's tabs, the quick search's list, the palette), given to it as the user gives it, the
// window's commands with Shift or Ctrl act: Shift+PgUp brings the board's selection to the front,
// Shift+PgDn sends it to the back, Ctrl+A selects all. The plain PgUp and PgDn stay with the widget.
TEST_F(KeysInFields, TheWindowsShiftAndCtrlCommandsActWhicheverInputWidgetHasTheFocus) {
    ASSERT_NO_FATAL_FAILURE(Start());
    TPlatine& board = Board();
    TBTAnd* chosen = Paste<TBTAnd>(1000, 1000);
    ASSERT_NE(chosen, nullptr);
    ASSERT_NE(Paste<TBTAnd>(3000, 1000), nullptr);
    ASSERT_NE(Paste<TBTAnd>(5000, 1000), nullptr);
    const auto placeOf = [&] {
        for (std::size_t i = 0; i < board.Objects.size(); ++i) {
            if (board.Objects[i].get() == chosen) return int(i);
        }
        return -1;
    };
    const int last = int(board.Objects.size()) - 1;
    // The chosen component alone selected, at the back.
    const auto selectChosen = [&] {
        board.SelectAll(false);
        board.SelectObject(chosen, true);
        form->BoardView().Editor().SendSelectionToBack();
        form->UpdateEditTools();
        ASSERT_EQ(placeOf(), 0);
        ASSERT_EQ(board.SelectedCount(), 1);
    };

    // The quick search shows the components it found.
    auto* search = form->findChild<TKitSpeedButton*>(QStringLiteral("SearchBtn"));
    auto* searchPanel = form->findChild<TSearchPanel*>();
    ASSERT_TRUE(search != nullptr && searchPanel != nullptr);
    QTest::mouseClick(search, Qt::LeftButton, {}, search->rect().center());
    ASSERT_TRUE(SpinUntil([&] { return searchPanel->List()->isVisible(); }, 30000));
    searchPanel->List()->SetItems({QStringLiteral("UND"), QStringLiteral("ODER"), QStringLiteral("NICHT")});

    // Each widget and the point a click gives it the focus at: its middle, or where the palette
    // shows no entry (a click on one would paste a component).
    const auto middle = [](QWidget* w) { return w->rect().center(); };
    const struct {
        const char* name;
        QWidget* widget;
        std::function<QPoint(QWidget*)> at;
    } targets[] = {
        {"speed box", form->findChild<QComboBox*>(QStringLiteral("cbSpeed")), middle},
        {"board tabs", form->findChild<QTabBar*>(QStringLiteral("TabSet")),
         [](QWidget* w) { return QPoint(8, w->height() / 2); }},
        {"quick search list", searchPanel->List(), middle},
        {"palette", form->findChild<QScrollArea*>(QStringLiteral("SB_Bibliothek")),
         [](QWidget* w) {
             auto* palette = static_cast<QScrollArea*>(w);
             auto* box = dynamic_cast<TBiboBox*>(palette->widget());
             QWidget* port = palette->viewport();
             for (int y = port->height() - 4; box != nullptr && y > 0; --y) {
                 const QPoint inBox = box->mapFrom(port, QPoint(4, y));
                 if (!box->rect().contains(inBox) || box->Bibo().ItemAt(inBox.x(), inBox.y()) < 0)
                     return port->mapTo(palette, QPoint(4, y));
             }
             return QPoint(-1, -1);
         }},
    };
    // They are every widget of the window that keeps keys without taking text.
    std::set<QWidget*> listed;
    for (const auto& target : targets) listed.insert(target.widget);
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (w->window() != form.get() || !w->isVisible() || w->focusPolicy() == Qt::NoFocus) continue;
        const TKitInputWidget kind = KitInputWidgetKind(w);
        if (kind == TKitInputWidget::None || kind == TKitInputWidget::Button) continue;
        EXPECT_EQ(listed.count(w), 1u) << w->metaObject()->className() << " " << w->objectName().toStdString();
    }

    for (const auto& target : targets) {
        SCOPED_TRACE(target.name);
        QWidget* widget = target.widget;
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->isVisible());
        ASSERT_NO_FATAL_FAILURE(selectChosen());
        form->BoardView().setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(SpinUntil([&] { return QApplication::focusWidget() == &form->BoardView(); }, 30000));
        // Clicked through the window; a drop-down's list that opens is closed with Esc; a widget that
        // takes no focus from a click is reached with Tab.
        const QPoint at = target.at(widget);
        ASSERT_TRUE(widget->rect().contains(at));
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(form.get(), at));
        if (qobject_cast<QComboBox*>(widget) != nullptr) {
            ASSERT_TRUE(SpinUntil([] { return ShownPopup() != nullptr; }, 30000));
            QTest::keyClick(ShownPopup(), Qt::Key_Escape);
            ASSERT_TRUE(SpinUntil([] { return QApplication::activePopupWidget() == nullptr; }, 30000));
        }
        if ((widget->focusPolicy() & Qt::ClickFocus) == 0) {
            for (int i = 0; i < 200 && QApplication::focusWidget() != widget; ++i) Type(Qt::Key_Tab);
        }
        ASSERT_TRUE(SpinUntil([&] { return QApplication::focusWidget() == widget; }, 30000));
        ASSERT_TRUE(SpinUntil([&] { return form->isActiveWindow(); }, 30000));
        ASSERT_EQ(board.SelectedCount(), 1);

        for (const Qt::Key key : {Qt::Key_PageUp, Qt::Key_PageDown}) {
            Type(key);
            EXPECT_EQ(placeOf(), 0) << key;
            EXPECT_EQ(QApplication::focusWidget(), widget);
        }
        Type(Qt::Key_PageUp, Qt::ShiftModifier);
        EXPECT_EQ(placeOf(), last);
        Type(Qt::Key_PageDown, Qt::ShiftModifier);
        EXPECT_EQ(placeOf(), 0);
        Type(Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(board.SelectedCount(), int(board.Objects.size()));
        EXPECT_EQ(QApplication::focusWidget(), widget);
    }
}

// Every entry of the main menu that has a key shows it beside its caption, in the program's
// language; the entries without a key show none.
TEST_F(KeysInFields, TheMenusShowTheKeysOfTheirEntries) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const struct {
        const char* action;
        QKeySequence key;
    } entries[] = {
        {"DateiNeuBtn", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"ffnen2", QKeySequence(Qt::CTRL | Qt::Key_L)},
        {"Speichern1", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"Speichernals1", QKeySequence()},
        {"Beispiele1", QKeySequence(Qt::CTRL | Qt::Key_B)},
        {"Makroimportieren1", QKeySequence(Qt::CTRL | Qt::Key_J)},
        {"MakroSpeichern1", QKeySequence(Qt::CTRL | Qt::Key_M)},
        {"Drucken1", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"Compilieren", QKeySequence()},
        {"Beenden1", QKeySequence()},
        {"Ausschneiden1", QKeySequence(Qt::CTRL | Qt::Key_X)},
        {"Kopieren1", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {"Einfgen1", QKeySequence(Qt::CTRL | Qt::Key_V)},
        {"Duplizieren1", QKeySequence(Qt::CTRL | Qt::Key_D)},
        {"Allesauswhlen1", QKeySequence(Qt::CTRL | Qt::Key_A)},
        {"Aufrumen1", QKeySequence(Qt::CTRL | Qt::Key_Delete)},
        {"Lschen1", QKeySequence(Qt::Key_Delete)},
        {"Nachvornesetzen1", QKeySequence(Qt::SHIFT | Qt::Key_PageUp)},
        {"Nachhintensetzen1", QKeySequence(Qt::SHIFT | Qt::Key_PageDown)},
        {"Eigenschaften1", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {"NeueFrontplatteerzeugen1", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"Lschen3", QKeySequence()},
        {"FPAnzeigen", QKeySequence(Qt::Key_F12)},
        {"Drucken2", QKeySequence()},
        {"Zwischenablage1", QKeySequence()},
        {"Anwendung1", QKeySequence(Qt::CTRL | Qt::Key_I)},
        {"Hardware2", QKeySequence(Qt::CTRL | Qt::Key_H)},
        {"Raster", QKeySequence(Qt::CTRL | Qt::Key_G)},
        {"Stueckliste", QKeySequence()},
        {"Hinweistexte", QKeySequence()},
        {"naechstes1", QKeySequence(Qt::CTRL | Qt::Key_Tab)},
        {"Makrofensterschliessen1", QKeySequence(Qt::CTRL | Qt::Key_F4)},
        {"Index", QKeySequence(Qt::CTRL | Qt::Key_F1)},
        {"UntersttzeHardware1", QKeySequence()},
        {"InternetUpdate1", QKeySequence()},
        {"InternetForum1", QKeySequence()},
        {"Info", QKeySequence()},
    };
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.action);
        auto* action = form->menuBar()->findChild<QAction*>(QLatin1String(entry.action));
        if (action == nullptr) action = form->findChild<QAction*>(QLatin1String(entry.action));
        ASSERT_NE(action, nullptr);
        const QMenu* menu = nullptr;
        for (QObject* holder : action->associatedObjects()) {
            if (auto* m = qobject_cast<QMenu*>(holder)) menu = m;
        }
        ASSERT_NE(menu, nullptr);
        // The menu is one of the menu bar's.
        EXPECT_TRUE(form->menuBar()->actions().contains(menu->menuAction()));
        const QString shown = MenuPeek::Shown(*menu, *action);
        const qsizetype tab = shown.indexOf(QLatin1Char('\t'));
        if (entry.key.isEmpty()) {
            EXPECT_EQ(tab, -1) << shown.toStdString();
        } else {
            ASSERT_NE(tab, -1) << shown.toStdString();
            EXPECT_EQ(shown.mid(tab + 1), entry.key.toString(QKeySequence::NativeText));
            EXPECT_FALSE(shown.left(tab).isEmpty());
        }
    }
}

}  // namespace
}  // namespace nemrix
