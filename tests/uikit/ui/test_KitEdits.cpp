// The kit's edits offscreen with synthetic keys and mouse: the base edit's text model, keys,
// undo, selection and mouse, the single-line edit's painting, scrolling and buttons, the mask
// edit's entry rules, the spin edit on the fake tick source, and Enter in a dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleHints>
#include <QWheelEvent>

#include <functional>
#include <string>
#include <vector>

#include "uikit/KitClass.h"
#include "uikit/KitStartup.h"
#include "uikit/KitTimer.h"
#include "uikit/ui/KitCustomEdit.h"
#include "uikit/ui/KitCustomMaskEdit.h"
#include "uikit/ui/KitFileOpenEdit.h"
#include "uikit/ui/KitFileSaveEdit.h"
#include "uikit/ui/KitMemo.h"
#include "uikit/ui/KitSpinEdit.h"

using namespace nemrix;

namespace {

// Synthetic events go straight to a widget, and sendEvent returns only after the widget has
// handled them, so a test can check the outcome on the next line. Focus changes and timers also
// need the event loop, which Pump runs by hand. The fixture owns one window, puts the edits into
// it and moves time through its fake tick source, so nothing waits for a real clock. The edit mode
// and the clipboard are shared by the whole process: the fixture resets the mode around each test,
// and a test that depends on the clipboard fills it first.
void Pump() { QCoreApplication::processEvents(); }

// Sends the press and then the release. The text argument is what a typed character carries; it
// stays empty for navigation and command keys.
void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QCoreApplication::sendEvent(w, &release);
}

// For ASCII characters the Qt key code equals the upper-case character code, so "a" goes out as
// Qt::Key_A with the text "a". The text keeps the case as given.
void Type(QWidget* w, const QString& text) {
    for (QChar c : text) Key(w, c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // Qt reports the buttons held after the event: a press includes its own button, a release of
    // the only button leaves none.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    // A move is caused by no button, so its button is NoButton while the held buttons still name
    // the one being dragged with.
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), type == QEvent::MouseMove ? Qt::NoButton : button,
                  held, mods);
    QCoreApplication::sendEvent(w, &e);
}

QString Text(const TKitBaseEdit& e) { return e.GetText(); }

class KitEditsTest : public ::testing::Test {
protected:
    // The colours are loaded before any control exists. The window has to be the active one, since
    // Qt gives the keyboard focus only inside the active window and many tests check hasFocus or
    // the leaving of a field.
    KitEditsTest() {
        KitLoadClassicColors();
        window.resize(400, 200);
        window.show();
        QApplication::setActiveWindow(&window);
        KitSetEditMode(TKitEditMode::emInsert);
    }
    // A test may end in overwrite mode, for example when an assertion stops it halfway, so the
    // mode is put back for whatever runs next in the process.
    ~KitEditsTest() override { KitSetEditMode(TKitEditMode::emInsert); }

    // The window is the parent and deletes the edit. The fixed font and pixel size keep widths and
    // scrolling comparable between edits. Edits made in one test lie on top of each other, which
    // does not matter because events are sent to a widget directly and not by screen position.
    template <typename T>
    T* Make(int width = 120) {
        auto* e = new T(&window);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(12);
        e->setFont(f);
        e->setGeometry(10, 10, width, 24);
        e->show();
        return e;
    }
    // The events that follow a focus change are processed before the caller goes on.
    void Focus(QWidget* w) {
        w->setFocus(Qt::OtherFocusReason);
        Pump();
    }
    // Goes forward one millisecond at a time and lets the events run after each, so a test can
    // tell 299 ms from 300 ms.
    void Advance(int ms) {
        for (int i = 0; i < ms; ++i) {
            source.AdvanceMs(1);
            Pump();
        }
    }

    // The source outlives the controls, whose timers it serves.
    FakeTickSource source{nullptr, 1, 1000000};
    // Members are destroyed in reverse order: the window with its edits goes first, then this
    // object, then the source. Moving the window above them would leave timers alive after their
    // source.
    ScopedTickSource scopedSource{source};
    QWidget window;
};

}  // namespace

// ---- base edit

TEST_F(KitEditsTest, UndoTakesBackOneChangeAtATime) {
    auto* e = Make<TKitEdit>();
    Focus(e);
    Type(e, QStringLiteral("abc"));
    EXPECT_EQ(Text(*e), QStringLiteral("abc"));
    EXPECT_TRUE(e->Modified());
    // Three typed characters make three history entries, so each intermediate text must come back
    // before the history is empty.
    for (const char* expected : {"ab", "a", ""}) {
        e->Undo();
        EXPECT_EQ(Text(*e), QString::fromLatin1(expected));
    }
    EXPECT_FALSE(e->CanUndo());
    // Undo with an empty history changes nothing.
    e->Undo();
    EXPECT_EQ(Text(*e), QString());

    // Overwrite mode replaces one character, and undo brings it back.
    e->SetText(QStringLiteral("abc"));
    // Caret positions count from 1 and name the gap before a character: 2 lies between "a" and
    // "b", so the next overwritten character is "b".
    e->SetCaretPos(2);
    Key(e, Qt::Key_Insert);
    ASSERT_EQ(KitEditMode(), TKitEditMode::emOverwrite);
    Type(e, QStringLiteral("x"));
    EXPECT_EQ(Text(*e), QStringLiteral("axc"));
    EXPECT_EQ(e->CaretPos(), 3);
    // The removed "b" and the inserted "x" form a single history entry, so one undo restores both
    // text and length.
    e->Undo();
    EXPECT_EQ(Text(*e), QStringLiteral("abc"));
    // SetText starts a fresh history.
    e->SetText(QStringLiteral("new"));
    e->Undo();
    EXPECT_EQ(Text(*e), QStringLiteral("new"));
}

TEST_F(KitEditsTest, APasteBeyondMaxLengthIsRefusedAndKeepsTheSelection) {
    auto* e = Make<TKitEdit>();
    // The limit is set before the text, which is then cut while being assigned.
    e->SetIntProp(TKitBaseEdit::ipMaxLength, 3);
    e->SetText(QStringLiteral("abcdef"));
    EXPECT_EQ(Text(*e), QStringLiteral("abc"));  // cut to the limit
    // SetSel takes offsets from 0 with the end excluded, while SelStart counts from 1. SetSel(1,
    // 2) therefore selects "b" and reads back as start 2, length 1.
    e->SetSel(1, 2);
    QApplication::clipboard()->setText(QStringLiteral("xy"));
    // Replacing "b" by "xy" would make four characters with three allowed. The paste is refused as
    // a whole, neither cut to fit nor allowed to delete the selection first.
    Key(e, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Text(*e), QStringLiteral("abc"));
    EXPECT_EQ(e->SelStart(), 2);
    EXPECT_EQ(e->SelLength(), 1);
    // One character for one keeps the length at 3, so the same selection can now be replaced.
    QApplication::clipboard()->setText(QStringLiteral("z"));
    Key(e, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Text(*e), QStringLiteral("azc"));
}

TEST_F(KitEditsTest, SelectionRequestsAndShiftArrows) {
    auto* e = Make<TKitEdit>();
    e->SetText(QStringLiteral("abcdef"));
    struct Case {
        int start, end, selStart, selLength;
    } const cases[] = {
        {0, -1, 1, 6},  // all
        {2, 4, 3, 2},   // the third and fourth characters
        {-1, 3, 3, 0},  // cleared (start at the caret)
        {4, 1, 2, 3},   // reversed ends
        {3, -1, 4, 3},  // from the start to the end
    };
    // The cases run on the same edit without a reset, so each request starts from the selection
    // the one before it left. The reversed pair (4, 1) is put in order as 1 to 4: start 2, length
    // 3.
    for (const Case& c : cases) {
        e->SetSel(c.start, c.end);
        EXPECT_EQ(e->SelStart(), c.selStart) << c.start << "," << c.end;
        EXPECT_EQ(e->SelLength(), c.selLength) << c.start << "," << c.end;
        int s = 0, en = 0;
        // GetSel is checked through the difference of its ends only, which must be the length in
        // every case, including 0 for a cleared selection.
        e->GetSel(s, en);
        EXPECT_EQ(en - s, c.selLength);
    }

    // A start of -1 drops the selection, so the Shift steps below begin from a bare caret.
    e->SetSel(-1, 0);
    e->SetCaretPos(2);
    // The anchor stays at 2 while the caret runs to 5, which selects "bcd".
    for (int i = 0; i < 3; ++i) Key(e, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(e->SelStart(), 2);
    EXPECT_EQ(e->SelLength(), 3);
    // Shift with Left moves the caret end back and not the anchor: the start stays 2 and "bc"
    // remains.
    Key(e, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(e->SelStart(), 2);
    EXPECT_EQ(e->SelLength(), 2);
    // An arrow without Shift gives up the selection.
    Key(e, Qt::Key_Left);
    EXPECT_EQ(e->SelLength(), 0);

    // Ctrl with the arrows goes by words; Home and End to the line's ends.
    e->SetText(QStringLiteral("one two  three"));
    e->SetCaretPos(1);
    // The words begin at positions 1, 5 and 10. Ctrl+Right goes to the start of the next word, and
    // from 5 it passes both spaces in one step.
    Key(e, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(e->CaretPos(), 5);
    Key(e, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(e->CaretPos(), 10);
    Key(e, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(e->CaretPos(), 5);
    // The text has 14 characters, so the position behind the last one is 15.
    Key(e, Qt::Key_End);
    EXPECT_EQ(e->CaretPos(), 15);
    Key(e, Qt::Key_Home);
    EXPECT_EQ(e->CaretPos(), 1);
}

TEST_F(KitEditsTest, LineBreakPairsStayWhole) {
    auto* e = Make<TKitEdit>();
    // The positions are "a" 1, CR 2, LF 3 and "b" 4. Position 3 would split the pair, so the caret
    // has to jump between 2 and 4.
    e->SetText(QStringLiteral("a\r\nb"));
    e->SetCaretPos(2);
    Key(e, Qt::Key_Right);
    EXPECT_EQ(e->CaretPos(), 4);  // across CR LF
    Key(e, Qt::Key_Left);
    EXPECT_EQ(e->CaretPos(), 2);
    // Delete from in front of the pair takes CR and LF together; removing only one would leave a
    // stray half of a line break.
    Key(e, Qt::Key_Delete);
    EXPECT_EQ(Text(*e), QStringLiteral("ab"));
    e->SetText(QStringLiteral("a\r\nb"));
    e->SetCaretPos(4);
    // The same from behind: Backspace at 4 removes both characters.
    Key(e, Qt::Key_Backspace);
    EXPECT_EQ(Text(*e), QStringLiteral("ab"));
}

TEST_F(KitEditsTest, DoubleClickSelectsAWordAndDraggingMovesTheSelection) {
    auto* e = Make<TKitEdit>(200);
    e->SetText(QStringLiteral("foo bar baz"));
    const int y = e->height() / 2;
    // PosFromChar counts from 0, unlike CaretPos, so 5 is the "a". The extra pixel moves the point
    // off the character's left edge and clearly into it.
    const int inBar = e->PosFromChar(5).x() + 1;  // inside "a" of "bar"
    std::vector<QString> doubleClicks;  // the selection each double-click event sees
    // The handler records the selection at the moment it is called, which shows that the word is
    // already selected when the event is raised.
    e->OnDblClick = [&](QObject* sender) {
        EXPECT_EQ(sender, e);
        doubleClicks.push_back(e->GetSelText());
    };
    // Qt delivers a double click as press, release and then the double-click event, and the test
    // keeps that order.
    Mouse(e, QEvent::MouseButtonPress, QPoint(inBar, y));
    Mouse(e, QEvent::MouseButtonRelease, QPoint(inBar, y));
    Mouse(e, QEvent::MouseButtonDblClick, QPoint(inBar, y));
    EXPECT_EQ(e->GetSelText(), QStringLiteral("bar"));
    // A double click with the right button must not raise the event, so the list below still holds
    // a single entry.
    Mouse(e, QEvent::MouseButtonDblClick, QPoint(inBar, y), Qt::RightButton);
    EXPECT_EQ(doubleClicks, std::vector<QString>{QStringLiteral("bar")});
    // The handler refers to a local vector, while the edit lives until the fixture goes.
    e->OnDblClick = nullptr;

    e->SetText(QStringLiteral("foo bar"));
    e->SetSel(0, 3);
    const int inFoo = e->PosFromChar(1).x() + 1;
    // A press inside the selection may be the start of a drag, so it has to keep the selection and
    // must not place the caret yet.
    Mouse(e, QEvent::MouseButtonPress, QPoint(inFoo, y));
    EXPECT_TRUE(e->GetSelText() == QStringLiteral("foo"));
    // The release lies beyond the end of the text, so "foo" is taken out and added behind " bar".
    // The caret stands at 5, in front of the moved word.
    Mouse(e, QEvent::MouseButtonRelease, QPoint(e->width() - 8, y));
    EXPECT_EQ(Text(*e), QStringLiteral(" barfoo"));
    EXPECT_EQ(e->CaretPos(), 5);

    // A plain press and a move select with the mouse.
    e->SetText(QStringLiteral("abcdef"));
    Mouse(e, QEvent::MouseButtonPress, QPoint(e->PosFromChar(1).x(), y));
    // The left button counts as held, which makes this move a drag. The points are the left edges
    // of offsets 1 and 4, so the characters between them are "bcd".
    QMouseEvent move(QEvent::MouseMove, QPointF(e->PosFromChar(4).x(), y), QPointF(), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(e, &move);
    Mouse(e, QEvent::MouseButtonRelease, QPoint(e->PosFromChar(4).x(), y));
    EXPECT_EQ(e->GetSelText(), QStringLiteral("bcd"));
}

TEST_F(KitEditsTest, TextChangeEventsReadOnlyAndClearAll) {
    auto* e = Make<TKitEdit>();
    std::vector<std::string> log;
    e->OnTextChangedAt = [&](QObject*, int at) { log.push_back("at" + std::to_string(at)); };
    e->OnChange = [&](QObject*) { log.push_back("change"); };
    // Assigning the text the edit already has, here the empty one, raises no event.
    e->SetText(QString());
    EXPECT_TRUE(log.empty());
    // The position event comes before the general one and counts from 1.
    e->SetText(QStringLiteral("x"));
    EXPECT_EQ(log, (std::vector<std::string>{"at1", "change"}));
    // The size still being 2 shows that an equal text is filtered out and not merely reported
    // again.
    e->SetText(QStringLiteral("x"));
    EXPECT_EQ(log.size(), 2u);
    e->ClearAll();
    EXPECT_EQ(log.back(), "change");
    EXPECT_EQ(Text(*e), QString());

    // Read-only stops the input from the keyboard, so the field stays as ClearAll left it.
    e->SetBoolProp(TKitBaseEdit::bpReadOnly, true);
    Type(e, QStringLiteral("abc"));
    Key(e, Qt::Key_Backspace);
    EXPECT_EQ(Text(*e), QString());
}

TEST_F(KitEditsTest, InsertKeyTogglesTheModeOfEveryEdit) {
    // The kit has to be registered and started before the application object is asked for; the
    // test stops if there is none.
    RegisterKitUnits();
    StartKit();
    TKitApplication* app = KitApplication();
    ASSERT_NE(app, nullptr);
    int events = 0;
    app->OnEditModeChange = [&](QObject*) { ++events; };
    auto* a = Make<TKitEdit>();
    auto* b = Make<TKitEdit>();
    b->SetText(QStringLiteral("abc"));
    // The key goes to the first edit only. The second one then overwrites "a" with "z", which
    // shows that both read the same mode.
    Key(a, Qt::Key_Insert);
    EXPECT_EQ(app->EditMode(), TKitEditMode::emOverwrite);
    EXPECT_GE(events, 1);
    Type(b, QStringLiteral("z"));
    EXPECT_EQ(Text(*b), QStringLiteral("zbc"));
    Key(b, Qt::Key_Insert);
    EXPECT_EQ(app->EditMode(), TKitEditMode::emInsert);
    // The held keys are shared too (a Shift key event carries the state before it, as X11 sends it).
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    QCoreApplication::sendEvent(a, &shift);
    EXPECT_EQ(app->ShiftState, 2u);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
    QCoreApplication::sendEvent(a, &up);
    EXPECT_EQ(app->ShiftState, 0u);
    // The handler counts into a local variable, so it is detached before the test ends.
    app->OnEditModeChange = nullptr;
    // The edits go before the kit is stopped. Deleting them also takes them out of the window, so
    // the fixture does not delete them again.
    delete a;
    delete b;
    StopKit();
}

TEST_F(KitEditsTest, FocusSetsTheCaretFlashTimeAndLeavingRestoresIt) {
    QStyleHints* hints = QGuiApplication::styleHints();
    // A known starting value, different from the edit's 530, makes both the change and the
    // restoring visible.
    hints->setCursorFlashTime(1000);
    auto* e = Make<TKitEdit>();
    auto* other = Make<TKitEdit>();
    e->Caret()->SetBlinkRate(530);
    // The flash time is one setting for the whole application, so an edit may hold its own rate
    // there only while it has the focus.
    Focus(e);
    ASSERT_TRUE(e->hasFocus());
    EXPECT_EQ(hints->cursorFlashTime(), 530);
    EXPECT_TRUE(e->Caret()->Visible());
    // Moving to the second edit must bring back the 1000 found on entry and hide the first edit's
    // caret.
    Focus(other);
    EXPECT_EQ(hints->cursorFlashTime(), 1000);
    EXPECT_FALSE(e->Caret()->Visible());
}

TEST_F(KitEditsTest, ContextMenuEnablesItsItemsByTheRules) {
    auto* e = Make<TKitEdit>();
    // Text on the clipboard gives Paste something to insert.
    QApplication::clipboard()->setText(QStringLiteral("clip"));
    // The menu is built anew for each call, so the list shows the state of the edit at that
    // moment. The caller owns the menu, and the unique_ptr deletes it after the texts and flags
    // are copied out.
    auto states = [&] {
        std::unique_ptr<QMenu> menu(e->BuildContextMenu());
        std::vector<std::pair<std::string, bool>> out;
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) out.emplace_back(a->text().toStdString(), a->isEnabled());
        return out;
    };
    using V = std::vector<std::pair<std::string, bool>>;
    // A fresh edit: undo available, nothing selected, no text.
    EXPECT_EQ(states(), (V{{"&Undo", true}, {"&Cut", false}, {"&Copy", false}, {"&Paste", true}, {"&Delete", false},
                           {"Select all", false}}));
    e->SetText(QStringLiteral("abc"));
    e->SetSel(0, 2);
    e->SetBoolProp(TKitBaseEdit::bpReadOnly, true);
    EXPECT_EQ(states(), (V{{"&Undo", false}, {"&Cut", false}, {"&Copy", true}, {"&Paste", false}, {"&Delete", true},
                           {"Select all", true}}));

    // Right button up shows it through the kit's popup.
    std::vector<QString> shown;
    // The hook receives the menu in place of a popup on the screen, so the test can read the items
    // without a user closing the menu.
    SetKitMenuPopup([&](QMenu* m, QPoint) {
        for (QAction* a : m->actions()) shown.push_back(a->text());
    });
    Mouse(e, QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton);
    Mouse(e, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::RightButton);
    // The hook is global and its function refers to a local vector, so it is taken out as soon as
    // the clicks are done.
    SetKitMenuPopup(nullptr);
    EXPECT_EQ(shown.size(), 8u);  // six items and two separators
    e->SetOptions(eoSuppressDefaultMenu);
    shown.clear();
    // Each call would add one entry, so an empty list proves that the option kept the menu from
    // being shown.
    SetKitMenuPopup([&](QMenu*, QPoint) { shown.push_back(QString()); });
    Mouse(e, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::RightButton);
    SetKitMenuPopup(nullptr);
    EXPECT_TRUE(shown.empty());
}

// ---- single-line edit

TEST_F(KitEditsTest, PasswordCharacterPaintsMasksAndCopiesNothing) {
    auto* e = Make<TKitEdit>();
    e->SetText(QStringLiteral("geheim"));
    e->SetText(QStringLiteral("hello"));
    // Only the display changes: five masks are shown for five characters, and GetText still
    // returns "hello".
    e->SetPasswordChar(QLatin1Char('*'));
    EXPECT_EQ(e->DisplayText(), QStringLiteral("*****"));
    // A marker on the clipboard makes an unwanted copy visible, since it would be overwritten.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    e->SetSel(0, -1);
    Key(e, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    // Cut is refused completely: nothing reaches the clipboard and the text is not deleted either.
    Key(e, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Text(*e), QStringLiteral("hello"));

    // The painted width is the width of the five masks.
    QImage a(e->size(), QImage::Format_RGB32), b(e->size(), QImage::Format_RGB32);
    // The selection is cleared first, because its highlight would appear in one image and not in
    // the other.
    e->SetSel(-1, 0);
    e->render(&a);
    // A null character turns the masking off, so the second image shows five real asterisks. Equal
    // images mean that the masks are measured and drawn like ordinary text.
    e->SetPasswordChar(QChar());
    e->SetText(QStringLiteral("*****"));
    e->render(&b);
    EXPECT_EQ(a, b);
}

TEST_F(KitEditsTest, TypingPastTheRightEdgeScrollsAndHomeScrollsBack) {
    // At 60 pixels the 26 letters cannot fit, so the edit has to scroll to keep the caret in view.
    auto* e = Make<TKitEdit>(60);
    Focus(e);
    ASSERT_TRUE(e->hasFocus());
    Type(e, QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
    EXPECT_GT(e->ScrollOffset(), 0);
    const int caretX = e->Caret()->Pos().x();
    EXPECT_GE(caretX, e->TextRect().Left);
    EXPECT_LE(caretX, e->TextRect().Right);
    Key(e, Qt::Key_Home);
    EXPECT_EQ(e->ScrollOffset(), 0);
    // The caret may stand one pixel inside the left edge.
    EXPECT_LE(e->Caret()->Pos().x(), e->TextRect().Left + 1);
}

TEST_F(KitEditsTest, AutoSizeAndCustomButtons) {
    auto* e = Make<TKitEdit>(40);
    e->SetCustomButtonWidth(16);
    e->CustomButtons()->AddButton();
    e->CustomButtons()->AddButton();
    e->SetAutoSize(true);
    EXPECT_EQ(e->width(), 62);
    // The height follows the font and replaces the 24 given by Make. The division is an integer
    // one: a text height of 14 would give 70 / 4 = 17, and 22 with the 5 added.
    EXPECT_EQ(e->height(), e->TextHeight() * 5 / 4 + 5);
    // The buttons at the right end, the text area before them.
    TKitSpeedButton* first = e->CustomButtons()->Item(0)->Button();
    TKitSpeedButton* second = e->CustomButtons()->Item(1)->Button();
    // Two buttons of 16 pixels stand side by side, the first on the left. QRect::right() is the
    // last pixel inside, so 1 is added to get the edge behind it.
    EXPECT_EQ(second->geometry().right() + 1, first->geometry().left() + 32);
    EXPECT_EQ(first->geometry().left(), e->TextArea().Right + 1);
    EXPECT_EQ(first->width(), 16);

    std::vector<std::string> log;
    // Both handlers write to the same log, which fixes their order: the button's own handler
    // first, then the edit's. Both get the index counted from 0.
    e->CustomButtons()->Item(1)->OnClick = [&](TKitSpecialButton*, int index) {
        log.push_back("item" + std::to_string(index));
    };
    e->OnBtnClick = [&](QObject* sender, QObject* button, int index) {
        EXPECT_EQ(sender, e);
        EXPECT_EQ(button, second);
        log.push_back("edit" + std::to_string(index));
    };
    // The click is sent to the button widget, so the point is in the button's coordinates and not
    // the edit's.
    Mouse(second, QEvent::MouseButtonPress, QPoint(4, 4));
    Mouse(second, QEvent::MouseButtonRelease, QPoint(4, 4));
    EXPECT_EQ(log, (std::vector<std::string>{"item1", "edit1"}));
}

TEST_F(KitEditsTest, RightJustifiedTextEndsAtTheRightEdge) {
    auto* e = Make<TKitEdit>(150);
    e->SetAlignment(TAlignment::taRightJustify);
    e->SetText(QStringLiteral("12"));
    // The text starts at the origin and its two characters end exactly at the right edge.
    EXPECT_EQ(e->TextOrigin() + e->PrefixWidth(2), e->TextRect().Right);
    // A point in the blank area left of the text counts as the position in front of the first
    // character, and the click below must agree with it.
    EXPECT_EQ(e->PositionAt(e->TextRect().Left + 5), 1);
    Mouse(e, QEvent::MouseButtonPress, QPoint(e->TextRect().Left + 5, 10));
    Mouse(e, QEvent::MouseButtonRelease, QPoint(e->TextRect().Left + 5, 10));
    EXPECT_EQ(e->CaretPos(), 1);
    // Painted: no text pixel left of the origin, some right of it.
    e->SetFontColor(clBlack);
    QImage image(e->size(), QImage::Format_RGB32);
    e->render(&image);
    bool leftDark = false, rightDark = false;
    // Looks at each pixel of the text rectangle and sorts the dark ones by side. Values of 100 and
    // more are ignored, which leaves out the background and pale glyph edges; one pixel left of
    // the origin is tolerated.
    for (int y = e->TextRect().Top; y < e->TextRect().Bottom; ++y)
        for (int x = e->TextRect().Left; x < e->TextRect().Right; ++x)
            if (qGray(image.pixel(x, y)) < 100) (x < e->TextOrigin() - 1 ? leftDark : rightDark) = true;
    EXPECT_FALSE(leftDark);
    EXPECT_TRUE(rightDark);
}

// ---- mask edit

TEST_F(KitEditsTest, MaskEditTakesDigitsAndTogglesTheSign) {
    auto* e = Make<TKitCustomMaskEdit>();
    int presses = 0;
    // The event is raised for each typed character before the entry rules decide, so three refused
    // characters still count as three.
    e->OnKeyPress = [&](QObject*, QChar&) { ++presses; };
    e->SetText(QStringLiteral("12"));
    e->SetCaretPos(3);
    Type(e, QStringLiteral("a,."));
    EXPECT_EQ(Text(*e), QStringLiteral("12"));
    EXPECT_EQ(presses, 3);
    // The caret stands between "1" and "2". The sign goes to the front whatever the caret
    // position, and the caret moves from 2 to 3 to stay between the same digits; removing the sign
    // moves it back.
    e->SetCaretPos(2);
    Type(e, QStringLiteral("-"));
    EXPECT_EQ(Text(*e), QStringLiteral("-12"));
    EXPECT_EQ(e->CaretPos(), 3);
    Type(e, QStringLiteral("-"));
    EXPECT_EQ(Text(*e), QStringLiteral("12"));
    EXPECT_EQ(e->CaretPos(), 2);
    // The digit goes in at the caret, which gives "152" and shows that the position after two sign
    // changes is the real one.
    Type(e, QStringLiteral("5"));
    EXPECT_EQ(Text(*e), QStringLiteral("152"));

    // Pasting: only digits, a sign only in front.
    struct Case {
        const char* before;
        const char* paste;
        const char* after;
    } const cases[] = {{"", "3a", ""}, {"", "-3", "-3"}, {"7", "-3", "-37"}, {"-7", "-3", "-7"}, {"-7", "3", "-7"}};
    for (const Case& c : cases) {
        e->SetText(QString::fromLatin1(c.before));
        // The paste happens at the very front. For "-7" that is before the sign, where even a
        // digit is refused, as it would make "3-7". "3a" is refused as a whole and not reduced to
        // its digit.
        e->SetCaretPos(1);
        QApplication::clipboard()->setText(QString::fromLatin1(c.paste));
        Key(e, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(Text(*e), QString::fromLatin1(c.after)) << c.before << " + " << c.paste;
    }

    // A lone sign is cleared when the field is left.
    auto* other = Make<TKitEdit>();
    e->SetText(QString());
    Focus(e);
    // While the field has the focus a lone sign has to be allowed, since it is the first step in
    // typing a negative number.
    Type(e, QStringLiteral("-"));
    EXPECT_EQ(Text(*e), QStringLiteral("-"));
    Focus(other);
    EXPECT_EQ(Text(*e), QString());
}

TEST_F(KitEditsTest, MaskEditReadsItsNumber) {
    auto* e = Make<TKitCustomMaskEdit>();
    int errors = 0;
    e->OnValidationError = [&](QObject*) { ++errors; };
    struct Case {
        const char* text;
        int value;
        int errors;
    } const cases[] = {
        {"", 0, 0}, {"42", 42, 0}, {"-17", -17, 0}, {"4294967301", 2147483647, 0}, {"-99999999999", -2147483647 - 1, 0},
        {"12345678901234567890", 0, 1}, {"-", 0, 1},
    };
    // 4294967301 is 2 to the power of 32 plus 5: cut to 32 bits it would read as 5, but it must
    // stop at the largest int without an error. The 20-digit number exceeds even a signed 64-bit
    // value and, like a lone sign, gives 0 with an error; an empty field is a plain 0.
    for (const Case& c : cases) {
        errors = 0;
        e->SetText(QString::fromLatin1(c.text));
        EXPECT_EQ(e->GetIntValue(), c.value) << c.text;
        EXPECT_EQ(errors, c.errors) << c.text;
    }
    e->SetIntText(-305);
    EXPECT_EQ(Text(*e), QStringLiteral("-305"));
}

TEST_F(KitEditsTest, MaskEditProtectsItsSuffix) {
    auto* e = Make<TKitCustomMaskEdit>();
    e->SetText(QStringLiteral("12"));
    e->SetSuffix(QStringLiteral(" mm"));
    EXPECT_EQ(Text(*e), QStringLiteral("12 mm"));
    EXPECT_EQ(e->GetIntValue(), 12);
    // In "12 mm" the suffix begins at position 3, so 4 to 6 lie inside or behind it. Nothing may
    // be typed there, and Backspace may not eat into it.
    for (int caret = 4; caret <= 6; ++caret) {
        e->SetCaretPos(caret);
        Type(e, QStringLiteral("9"));
        Key(e, Qt::Key_Backspace);
        EXPECT_EQ(Text(*e), QStringLiteral("12 mm")) << caret;
    }
    // Position 3 is the border between number and suffix. Delete would take the suffix's space and
    // is refused, while Backspace takes the "2" in front and is allowed.
    e->SetCaretPos(3);
    Key(e, Qt::Key_Delete);
    EXPECT_EQ(Text(*e), QStringLiteral("12 mm"));
    Key(e, Qt::Key_Backspace);
    EXPECT_EQ(Text(*e), QStringLiteral("1 mm"));
    // A selection into the suffix deletes only the number part.
    e->SetSel(0, -1);
    Key(e, Qt::Key_Delete);
    EXPECT_EQ(Text(*e), QStringLiteral(" mm"));
    // After the deletion the caret stands before the suffix, so a new number can be typed at once.
    Type(e, QStringLiteral("7"));
    EXPECT_EQ(Text(*e), QStringLiteral("7 mm"));
}

// ---- spin edit

TEST_F(KitEditsTest, SpinEditStepsWithinItsBounds) {
    auto* s = Make<TKitSpinEdit>();
    EXPECT_EQ(Text(*s), QStringLiteral("0"));
    Key(s, Qt::Key_Up);
    EXPECT_EQ(Text(*s), QStringLiteral("1"));
    // With the step before, this asks for 101; the default upper bound stops the value at 100.
    for (int i = 0; i < 100; ++i) Key(s, Qt::Key_Up);
    EXPECT_EQ(Text(*s), QStringLiteral("100"));
    Key(s, Qt::Key_PageDown);
    EXPECT_EQ(Text(*s), QStringLiteral("90"));
    // The wheel steps the spin edit that has the focus.
    Focus(s);
    // An angle delta of 120 is one notch of an ordinary wheel, and turning it away from the user
    // steps up by one.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(s, &wheel);
    EXPECT_EQ(Text(*s), QStringLiteral("91"));

    auto* b = Make<TKitSpinEdit>();
    auto* other = Make<TKitEdit>();
    // The bounds 1 to 12 differ from the defaults, so a field that ignored them would show 0 or 50
    // below.
    b->SetIntProp(TKitCustomSpinEdit::ipMinValue, 1);
    b->SetIntProp(TKitCustomSpinEdit::ipMaxValue, 12);
    b->SetIntProp(TKitCustomSpinEdit::ipValue, 1);
    Key(b, Qt::Key_Down);
    EXPECT_EQ(Text(*b), QStringLiteral("1"));
    Focus(b);
    // Everything is selected so that "50" replaces the old "1" and does not extend it.
    b->SelectAll();
    Type(b, QStringLiteral("50"));
    EXPECT_EQ(Text(*b), QStringLiteral("50"));
    EXPECT_EQ(b->Value(), 12);  // at once within the bounds
    // While typing, the text may leave the bounds although Value does not; only leaving the field
    // rewrites the text.
    Focus(other);
    EXPECT_EQ(Text(*b), QStringLiteral("12"));

    // Steps start from the value within the bounds.
    b->SetText(QStringLiteral("-50"));
    Key(b, Qt::Key_Up);
    EXPECT_EQ(Text(*b), QStringLiteral("2"));
    // Cut to 32 bits this number would be 5, which lies within the bounds and would go unnoticed;
    // the upper bound proves that it is read in full.
    b->SetText(QStringLiteral("4294967301"));
    EXPECT_EQ(b->Value(), 12);

    // A step writes only the text: assigning the committed value rewrites it.
    b->SetValue(1);
    Key(b, Qt::Key_Up);
    EXPECT_EQ(Text(*b), QStringLiteral("2"));
    // If SetValue returned early for an unchanged value, the "2" from the step would stay on
    // display.
    b->SetValue(1);
    EXPECT_EQ(Text(*b), QStringLiteral("1"));
}

TEST_F(KitEditsTest, SpinEditNeverLeavesItsRange) {
    // Bounds 1 ... 12. A negative line size turns the direction, never the range; a number beyond
    // the range, however long, reads as the nearer end.
    const std::string nines(23, '9');
    struct Case {
        int lineSize;
        std::string text;
        int key;  // 0: only read Value
        const char* shown;
        int value;
    } const cases[] = {
        {-5, "1", Qt::Key_Up, "1", 1},
        {-5, "12", Qt::Key_Down, "12", 12},
        {-5, "10", Qt::Key_Up, "5", 5},
        {-5, "3", Qt::Key_Down, "8", 8},
        {5, "10", Qt::Key_Up, "12", 12},
        {5, "3", Qt::Key_Down, "1", 1},
        {1, "4294967396", 0, "4294967396", 12},
        {1, nines, 0, nullptr, 12},
        {1, "-" + nines, 0, nullptr, 1},
        {1, "-4294967396", 0, "-4294967396", 1},
        {1, nines, Qt::Key_Up, "12", 12},
        {1, "-" + nines, Qt::Key_Down, "1", 1},
        {1, "-" + nines, Qt::Key_Up, "2", 2},
    };
    // A new edit for each case keeps a line size or text from carrying over. With the line size
    // -5, Up subtracts: 10 becomes 5, and 1 would become -4 but stays at 1.
    for (const Case& c : cases) {
        auto* s = Make<TKitSpinEdit>();
        int errors = 0;
        // Unlike the mask edit's GetIntValue, reading a number that is too long must not report an
        // error here.
        s->OnValidationError = [&](QObject*) { ++errors; };
        s->SetIntProp(TKitCustomSpinEdit::ipMinValue, 1);
        s->SetIntProp(TKitCustomSpinEdit::ipMaxValue, 12);
        s->SetIntProp(TKitCustomSpinEdit::ipLineSize, c.lineSize);
        s->SetText(QString::fromStdString(c.text));
        if (c.key != 0) Key(s, c.key);
        // A null expectation means that the text is still the one assigned, since reading Value
        // does not rewrite it.
        const QString shown = c.shown != nullptr ? QString::fromLatin1(c.shown) : QString::fromStdString(c.text);
        EXPECT_EQ(Text(*s), shown) << c.lineSize << " " << c.text;
        EXPECT_EQ(s->Value(), c.value) << c.lineSize << " " << c.text;
        EXPECT_EQ(errors, 0) << c.text;
    }
}

TEST_F(KitEditsTest, SpinEditBoundsDragEachOther) {
    auto* s = Make<TKitSpinEdit>();
    // The upper bound is 100 by default, so a lower bound of 200 pulls it up. The later maximum of
    // -5 then pulls the minimum down: the bound set last wins and the range never turns round.
    s->SetIntProp(TKitCustomSpinEdit::ipMinValue, 200);
    EXPECT_EQ(s->MaxValue(), 200);
    s->SetIntProp(TKitCustomSpinEdit::ipMaxValue, -5);
    EXPECT_EQ(s->MinValue(), -5);
    EXPECT_EQ(s->MaxValue(), -5);
}

TEST_F(KitEditsTest, EmptiedSpinFieldStaysEmptyWithCommittedZero) {
    auto* s = Make<TKitSpinEdit>();
    auto* other = Make<TKitEdit>();
    Focus(s);
    s->SelectAll();
    Key(s, Qt::Key_Delete);
    // Leaving an empty field must not write "0" into it, even though its value is 0.
    Focus(other);
    EXPECT_EQ(Text(*s), QString());
    EXPECT_EQ(s->Value(), 0);
}

TEST_F(KitEditsTest, SpinEditorDisabledAndReadOnly) {
    auto* s = Make<TKitSpinEdit>();
    // The lower bound is negative, so that the sign change below stays within the range.
    s->SetIntProp(TKitCustomSpinEdit::ipMinValue, -10);
    s->SetIntProp(TKitCustomSpinEdit::ipValue, 5);
    // This closes the field to digits and Backspace only; the arrow keys and the minus sign still
    // change the value.
    s->SetEditorEnabled(false);
    s->SetCaretPos(2);
    Type(s, QStringLiteral("7"));
    Key(s, Qt::Key_Backspace);
    EXPECT_EQ(Text(*s), QStringLiteral("5"));
    Key(s, Qt::Key_Up);
    EXPECT_EQ(Text(*s), QStringLiteral("6"));
    s->SetCaretPos(2);
    Type(s, QStringLiteral("-"));
    EXPECT_EQ(Text(*s), QStringLiteral("-6"));
    // Down subtracts from the signed value, so -6 becomes -7.
    Key(s, Qt::Key_Down);
    EXPECT_EQ(Text(*s), QStringLiteral("-7"));

    s->SetBoolProp(TKitBaseEdit::bpReadOnly, true);
    Key(s, Qt::Key_Up);
    Key(s, Qt::Key_PageDown);
    // Calls the button's handler directly, so the refusal has to come from the edit and not from
    // the mouse handling.
    s->SpinButton()->OnUp();
    EXPECT_EQ(Text(*s), QStringLiteral("-7"));
}

TEST_F(KitEditsTest, HoldingTheUpButtonRepeatsAfterTheDelay) {
    auto* s = Make<TKitSpinEdit>();
    TKitSpinButton* button = s->SpinButton();
    ASSERT_FALSE(button->geometry().isEmpty());
    EXPECT_EQ(button->geometry().left(), s->TextArea().Right + 1);
    const QPoint upPart(1, 1);
    int steps = 0;
    s->OnSpinBtnUpClick = [&](QObject*) { ++steps; };
    Mouse(button, QEvent::MouseButtonPress, upPart);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(button->PartState(TKitSpinButton::spUp), TKitSpinButton::psPressed);
    // One step comes with the press, the next after 300 ms, and from then on one every 100 ms: the
    // counts are 2 at 300 ms, 3 at 400 ms and 5 at 600 ms.
    Advance(299);
    EXPECT_EQ(steps, 1);
    Advance(1);
    EXPECT_EQ(steps, 2);
    Advance(100);
    EXPECT_EQ(steps, 3);
    Advance(200);
    EXPECT_EQ(steps, 5);
    Mouse(button, QEvent::MouseButtonRelease, upPart);
    // Three further intervals without a step show that the release ended the repeating; the text 5
    // matches the five steps from 0.
    Advance(300);
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(Text(*s), QStringLiteral("5"));
    EXPECT_FALSE(button->Repeating());
}

TEST_F(KitEditsTest, SpinButtonStatesAsPixels) {
    struct Layout {
        bool diagonal;
        QPoint upInside, upArrow, downArrow;
    };
    for (bool diagonal : {true, false}) {
        auto* button = new TKitSpinButton(&window);
        button->SetParts(true, true);
        button->SetDiagonal(diagonal);
        button->setGeometry(200, 100, 20, 20);
        button->show();
        // The arrow tips: up at a quarter (diagonal) or the upper half's centre.
        const QPoint upTip = diagonal ? QPoint(5, 4) : QPoint(10, 4);
        const QPoint downTip = diagonal ? QPoint(15, 16) : QPoint(10, 15);
        // Each call paints the button again, so it shows the current state. The magenta ground
        // exposes a pixel the button left unpainted, and the mask drops the alpha byte before the
        // comparison.
        auto pixel = [&](QPoint at) {
            QImage image(button->size(), QImage::Format_RGB32);
            image.fill(Qt::magenta);
            button->render(&image);
            return image.pixel(at) & 0xFFFFFF;
        };
        EXPECT_EQ(pixel(upTip), 0x000000u) << diagonal;  // normal: black arrows
        EXPECT_EQ(pixel(downTip), 0x000000u) << diagonal;
        // The point lies in the up part in both layouts, and only that part may change: the down
        // arrow must stay black.
        button->HitTestParts(QPoint(2, 2), false);
        EXPECT_EQ(button->PartState(TKitSpinButton::spUp), TKitSpinButton::psHot);
        EXPECT_EQ(pixel(upTip), 0x008080u) << diagonal;  // hot: the hot colour (teal)
        EXPECT_EQ(pixel(downTip), 0x000000u) << diagonal;
        // Pressed: the frame turns, the top-left corner goes dark.
        const QRgb raisedCorner = pixel(QPoint(0, 0));
        button->HitTestParts(QPoint(2, 2), true);
        EXPECT_EQ(button->PartState(TKitSpinButton::spUp), TKitSpinButton::psPressed);
        EXPECT_NE(pixel(QPoint(0, 0)), raisedCorner) << diagonal;
        // A point outside clears the hot and pressed states before the button is disabled.
        button->HitTestParts(QPoint(-1, -1), false);
        button->setEnabled(false);
        EXPECT_EQ(button->PartState(TKitSpinButton::spDown), TKitSpinButton::psDisabled);
        EXPECT_EQ(pixel(upTip), KitColor(clGrayText).rgb() & 0xFFFFFF) << diagonal;
        // The next layout is tried on a new button in the same place.
        delete button;
    }
}

// ---- Enter in a dialog

// A dialog as the program's are: the field under test, a second field after it and OK as the
// default button. Enter in a kit edit takes what was typed as leaving the field does and presses
// OK; with TabOnEnter it moves the focus on instead; the memo keeps Enter for its line breaks.
TEST_F(KitEditsTest, EnterInADialogTakesTheTypedValueAndPressesTheDefaultButton) {
    struct Case {
        const char* name;
        std::function<TKitBaseEdit*(QWidget*)> make;
        bool tabOnEnter;
        QString typed;
        bool closes;  // else the focus is on the second field (or, for the memo, still in it)
        QString text;  // the field's text afterwards
        std::function<void(TKitBaseEdit*)> check;
    };
    // The starting value 3 lies within the bounds and differs from both results expected later, so
    // an Enter that took nothing would be noticed.
    auto spin = [](QWidget* parent) -> TKitBaseEdit* {
        auto* e = new TKitSpinEdit(parent);
        e->SetIntProp(TKitCustomSpinEdit::ipMinValue, 1);
        e->SetIntProp(TKitCustomSpinEdit::ipMaxValue, 12);
        e->SetValue(3);
        return e;
    };
    // Value alone would already be within the bounds while typing; the committed value shows that
    // Enter really took the number.
    auto spinValue = [](int value) {
        return [value](TKitBaseEdit* e) {
            auto* s = static_cast<TKitSpinEdit*>(e);
            EXPECT_EQ(s->Value(), value);
            EXPECT_EQ(s->CommittedValue(), value);
        };
    };
    const Case cases[] = {
        {"edit", [](QWidget* p) -> TKitBaseEdit* { return new TKitEdit(p); }, false, "abc", true, "abc", nullptr},
        {"edit, tab on enter", [](QWidget* p) -> TKitBaseEdit* { return new TKitEdit(p); }, true, "abc", false, "abc",
         nullptr},
        {"mask edit, lone sign", [](QWidget* p) -> TKitBaseEdit* { return new TKitCustomMaskEdit(p); }, false, "-",
         true, "", nullptr},
        {"spin edit beyond its bound", spin, false, "50", true, "12", spinValue(12)},
        {"spin edit, tab on enter", spin, true, "50", false, "12", spinValue(12)},
        {"spin edit within its bounds", spin, false, "7", true, "7", spinValue(7)},
        {"file open edit", [](QWidget* p) -> TKitBaseEdit* { return new TKitFileOpenEdit(p); }, false, "/tmp/a.grf",
         true, "/tmp/a.grf",
         [](TKitBaseEdit* e) { EXPECT_EQ(static_cast<TKitFileOpenEdit*>(e)->Filename(), QStringLiteral("/tmp/a.grf")); }},
        {"file save edit", [](QWidget* p) -> TKitBaseEdit* { return new TKitFileSaveEdit(p); }, false, "/tmp/b.csv",
         true, "/tmp/b.csv",
         [](TKitBaseEdit* e) {
             auto* f = static_cast<TKitFileSaveEdit*>(e);
             EXPECT_EQ(f->Filename(), QStringLiteral("/tmp/b.csv"));
             EXPECT_EQ(f->LastFolder(), QStringLiteral("/tmp"));
         }},
        {"memo", [](QWidget* p) -> TKitBaseEdit* { return new TKitMemo(p); }, false, "ab", false, "ab\r\n", nullptr},
        {"memo, tab on enter", [](QWidget* p) -> TKitBaseEdit* { return new TKitMemo(p); }, true, "ab", false, "ab",
         nullptr},
    };
    // Each case gets its own dialog, which owns the field and goes at the end of the round.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDialog dialog;
        dialog.resize(300, 160);
        TKitBaseEdit* field = c.make(&dialog);
        field->setGeometry(10, 10, 200, 24);
        field->SetTabOnEnter(c.tabOnEnter);
        // Qt's default tab order follows creation, so this field, created directly after the one
        // under test, is where TabOnEnter must lead.
        auto* second = new TKitEdit(&dialog);
        second->setGeometry(10, 50, 200, 24);
        auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->setGeometry(10, 100, 80, 24);
        ok->setDefault(true);
        // Accepting hides the dialog and sets its result, which are the two things checked below.
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        const bool memo = dynamic_cast<TKitMemo*>(field) != nullptr;
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        Focus(field);
        // Without the focus the keys below would reach another widget and the case would mean
        // nothing.
        ASSERT_EQ(QApplication::focusWidget(), field);
        // Selects what the field already shows, so that the typed text replaces it: the spin
        // edit's "3" would otherwise become part of the number.
        Key(field, Qt::Key_A, Qt::ControlModifier);
        // The receiver is looked up again for the typing and for Enter, as real key presses go to
        // whichever widget has the focus.
        Type(QApplication::focusWidget(), c.typed);
        Key(QApplication::focusWidget(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        Pump();
        // Being hidden is not enough, since a rejected dialog is hidden too; the result has to be
        // Accepted.
        EXPECT_EQ(!dialog.isVisible() && dialog.result() == QDialog::Accepted, c.closes);
        if (!c.closes) {
            // Only a memo without TabOnEnter keeps the focus, because it uses Enter for its own
            // text.
            EXPECT_EQ(QApplication::focusWidget(), memo && !c.tabOnEnter ? field : second);
        }
        EXPECT_EQ(Text(*field), c.text);
        if (c.check) c.check(field);
    }
}
