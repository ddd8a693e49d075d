#pragma once
// A field's context menu used as the user uses it: text typed and selected, a right click on the
// field, an item clicked in the real popup. The item acts on the selection, and the field is not
// left while the menu is up nor by the item; a Tab afterwards leaves it once, and so does a click
// on another control while the menu is up. And a focus that goes nowhere: no leaving until another
// widget takes the focus or another window the activation.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <string>

#include "common/MenuClicks.h"
#include "common/TestSupport.h"
#include "common/WindowKeys.h"

namespace nemrix::test {

struct TMenuField {
    std::string name;
    QWidget* field = nullptr;       // the widget that takes the focus and the keys
    std::function<QString()> text;  // the text the field shows
    std::function<int()> leaves;    // how often the field's leave steps ran so far
};

// An item's text as it reads without its accelerator mark and shortcut, in lower case.
inline QString PlainItemText(const QAction& item) {
    QString text = item.text().section(QLatin1Char('\t'), 0, 0);
    text.remove(QLatin1Char('&'));
    return text.toLower();
}

inline QAction* FindMenuItem(const QMenu& menu, const QString& plain) {
    for (QAction* a : menu.actions())
        if (!a->isSeparator() && PlainItemText(*a) == plain) return a;
    return nullptr;
}

// The point of the field a click goes to: its text, left of any button it carries.
inline QPoint FieldTextPoint(const QWidget& field) { return QPoint(6, field.height() / 2); }

inline void ClickThroughWindow(QWidget& widget, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    QWidget* window = widget.window();
    QTest::mouseClick(window->windowHandle(), button, Qt::NoModifier, widget.mapTo(window, at));
}

inline bool FocusIsIn(const QWidget& field) {
    const QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && (focus == &field || field.isAncestorOf(focus));
}

// A key to the widget that has the focus; Ctrl with a letter carries the control character the
// platform gives it.
inline void KeyToFocus(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    if (modifiers == Qt::ControlModifier && key >= Qt::Key_A && key <= Qt::Key_Z) {
        const QString control(QChar(char16_t(key - Qt::Key_A + 1)));
        QTest::sendKeyEvent(QTest::Click, focus, static_cast<Qt::Key>(key), control, modifiers);
        return;
    }
    QTest::keyClick(focus, static_cast<Qt::Key>(key), modifiers);
}

// Clicks into the field, types "34" over what it shows and selects it all.
inline void TypeAndSelect(const TMenuField& f) {
    ClickThroughWindow(*f.field, FieldTextPoint(*f.field));
    ASSERT_TRUE(SpinUntil([&] { return FocusIsIn(*f.field); }));
    QApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(KeyToFocus(Qt::Key_A, Qt::ControlModifier));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("34"));
    ASSERT_NO_FATAL_FAILURE(KeyToFocus(Qt::Key_A, Qt::ControlModifier));
    QApplication::processEvents();
    ASSERT_EQ(f.text(), QStringLiteral("34"));
}

// Walks Copy, Cut, Paste, Delete and Select all of the field's own menu; `next` is the control a
// Tab from the field moves to.
inline void WalkFieldMenu(const TMenuField& f, QWidget& next) {
    struct TItemCase {
        const char* item;
        QString textAfter;  // the field's text after the item
        QString clipboardAfter;
    };
    const TItemCase cases[] = {
        {"copy", QStringLiteral("34"), QStringLiteral("34")},
        {"cut", QString(), QStringLiteral("34")},
        {"paste", QStringLiteral("7"), QStringLiteral("7")},
        {"delete", QString(), QStringLiteral("7")},
        // The caret is put at the end first; after the item a typed 5 replaces everything.
        {"select all", QStringLiteral("5"), QStringLiteral("7")},
    };
    for (const TItemCase& c : cases) {
        SCOPED_TRACE(c.item);
        ASSERT_NO_FATAL_FAILURE(TypeAndSelect(f));
        const bool selectAll = QLatin1String(c.item) == QLatin1String("select all");
        if (selectAll) {
            ASSERT_NO_FATAL_FAILURE(KeyToFocus(Qt::Key_End));
        }
        QApplication::clipboard()->setText(QStringLiteral("7"));
        QApplication::processEvents();
        const int before = f.leaves();
        bool clicked = false;
        const bool opened = RightClickMenu(f.field, FieldTextPoint(*f.field), [&](QMenu& menu) {
            // The menu is up over the field: nothing left, nothing applied, the text as typed.
            EXPECT_EQ(f.leaves(), before);
            EXPECT_EQ(f.text(), QStringLiteral("34"));
            QAction* item = FindMenuItem(menu, QLatin1String(c.item));
            if (item == nullptr || !item->isEnabled()) return;
            ClickMenuItem(menu, item);
            clicked = true;
        });
        ASSERT_TRUE(opened);
        ASSERT_TRUE(clicked) << "no enabled item " << c.item;
        QApplication::processEvents();
        if (selectAll) QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
        EXPECT_EQ(f.text(), c.textAfter);
        EXPECT_EQ(QApplication::clipboard()->text(), c.clipboardAfter);
        EXPECT_TRUE(FocusIsIn(*f.field));
        EXPECT_EQ(f.leaves(), before);
        // A Tab leaves the field, once.
        ASSERT_NO_FATAL_FAILURE(KeyToFocus(Qt::Key_Tab));
        ASSERT_TRUE(SpinUntil([&] { return FocusIsIn(next) && f.leaves() > before; }));
        QApplication::processEvents();
        EXPECT_EQ(f.leaves(), before + 1);
    }

    // A click on another control while the menu is up closes the menu and leaves the field, once.
    ASSERT_NO_FATAL_FAILURE(TypeAndSelect(f));
    const int before = f.leaves();
    const bool opened = RightClickMenu(f.field, FieldTextPoint(*f.field), [&](QMenu&) {
        ClickThroughWindow(next, QPoint(next.width() / 2, next.height() / 2));
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(f.text(), QStringLiteral("34"));
    // The click that closed the menu may have been the popup's alone: the user clicks again.
    if (!FocusIsIn(next)) ClickThroughWindow(next, QPoint(next.width() / 2, next.height() / 2));
    ASSERT_TRUE(SpinUntil([&] { return FocusIsIn(next) && f.leaves() > before; }));
    QApplication::processEvents();
    EXPECT_EQ(f.leaves(), before + 1);
}

// The window loses the activation while the field has the focus, so that no widget has it: to a
// popup over the field that closed before the window system showed it (whose activation comes
// after it), or to another application. Then the window gets it back (no leaving), or another of
// its controls was clicked meanwhile, or another window of the program takes it (one leaving
// each). `enter` puts the focus into the field as the user does and gives the walk's view of it (a
// new widget each time for a field that lives while it is edited); `next` is another control of
// the field's window.
inline void WalkFocusNowhere(const std::function<void(TMenuField&)>& enter, QWidget& next) {
    enum class TAway { ClosedPopup, OtherApplication };
    enum class TThen { Back, ClickOnNext, OtherWindow, OtherWindowWithoutControls };
    struct TCase {
        const char* name;
        TAway away;
        TThen then;
    };
    const TCase cases[] = {
        {"closed popup, back", TAway::ClosedPopup, TThen::Back},
        {"closed popup, click on next", TAway::ClosedPopup, TThen::ClickOnNext},
        {"closed popup, other window", TAway::ClosedPopup, TThen::OtherWindow},
        {"closed popup, other window without controls", TAway::ClosedPopup, TThen::OtherWindowWithoutControls},
        {"other application, back", TAway::OtherApplication, TThen::Back},
        {"other application, click on next", TAway::OtherApplication, TThen::ClickOnNext},
        {"other application, other window", TAway::OtherApplication, TThen::OtherWindow},
        {"other application, other window without controls", TAway::OtherApplication,
         TThen::OtherWindowWithoutControls},
    };
    QWidget* window = next.window();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(MakeActive(window));
        TMenuField f;
        ASSERT_NO_FATAL_FAILURE(enter(f));
        ASSERT_TRUE(SpinUntil([&] { return FocusIsIn(*f.field); }));
        QApplication::processEvents();
        const QString shown = f.text();
        const int before = f.leaves();
        QMenu popup;
        popup.addAction(QStringLiteral("Item"));
        if (c.away == TAway::ClosedPopup) {
            popup.popup(f.field->mapToGlobal(FieldTextPoint(*f.field)));
            popup.close();
        } else {
            QApplication::setActiveWindow(nullptr);
        }
        ASSERT_TRUE(SpinUntil([&] { return QApplication::focusWidget() == nullptr && !window->isActiveWindow(); }));
        QApplication::processEvents();
        EXPECT_EQ(f.leaves(), before);
        EXPECT_EQ(f.text(), shown);

        QWidget other;
        other.setGeometry(window->geometry().translated(0, window->height() + 40));
        if (c.then == TThen::OtherWindow) new QPushButton(QStringLiteral("Other"), &other);
        switch (c.then) {
        case TThen::Back:
            ASSERT_TRUE(MakeActive(window));
            ASSERT_TRUE(SpinUntil([&] { return FocusIsIn(*f.field); }));
            QApplication::processEvents();
            EXPECT_EQ(f.leaves(), before);
            EXPECT_EQ(f.text(), shown);
            // A click on another control leaves it now, once.
            ClickThroughWindow(next, QPoint(next.width() / 2, next.height() / 2));
            break;
        case TThen::ClickOnNext:
            // The click that activates the window again.
            ClickThroughWindow(next, QPoint(next.width() / 2, next.height() / 2));
            ASSERT_TRUE(MakeActive(window));
            break;
        case TThen::OtherWindow:
        case TThen::OtherWindowWithoutControls:
            other.show();
            ASSERT_TRUE(MakeActive(&other));
            break;
        }
        ASSERT_TRUE(SpinUntil([&] { return f.leaves() > before; }));
        QApplication::processEvents();
        EXPECT_EQ(f.leaves(), before + 1);
    }
}

// The walk for a field that stays: the focus put into it with a click, "34" typed and selected.
inline void WalkFocusNowhere(const TMenuField& field, QWidget& next) {
    WalkFocusNowhere(
        [&](TMenuField& f) {
            ASSERT_NO_FATAL_FAILURE(TypeAndSelect(field));
            f = field;
        },
        next);
}

}  // namespace nemrix::test
