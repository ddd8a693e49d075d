// The keys a text field edits with are the field's: a window's shortcut on Del, Backspace, the
// arrows or Ctrl+A/C/V/X/D does not take them from a kit edit that has the focus, and acts as soon
// as the focus is on a widget that takes no text.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "uikit/KitStartup.h"
#include "uikit/ui/KitBrowseEdit.h"
#include "uikit/ui/KitCustomEdit.h"
#include "uikit/ui/KitMemo.h"
#include "uikit/ui/KitSpinEdit.h"
#include "uikit/ui/KitTextKeys.h"

namespace nemrix {
namespace {

const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
} kEditingKeys[] = {
    {Qt::Key_Delete, Qt::NoModifier},    {Qt::Key_Backspace, Qt::NoModifier}, {Qt::Key_Left, Qt::NoModifier},
    {Qt::Key_Right, Qt::NoModifier},     {Qt::Key_Up, Qt::NoModifier},        {Qt::Key_Down, Qt::NoModifier},
    {Qt::Key_Home, Qt::NoModifier},      {Qt::Key_End, Qt::NoModifier},       {Qt::Key_A, Qt::ControlModifier},
    {Qt::Key_C, Qt::ControlModifier},    {Qt::Key_V, Qt::ControlModifier},    {Qt::Key_X, Qt::ControlModifier},
    {Qt::Key_D, Qt::ControlModifier},    {Qt::Key_Delete, Qt::ControlModifier},
    {Qt::Key_PageUp, Qt::ShiftModifier},
};

TEST(KitTextKeys, AWindowsShortcutsLeaveAKitFieldItsEditingKeys) {
    KitLoadClassicColors();
    QWidget window;
    window.resize(400, 300);
    // One shortcut of the window on each editing key, counted.
    int acted = 0;
    for (const auto& k : kEditingKeys) {
        auto* action = new QAction(&window);
        action->setShortcut(QKeySequence(k.key | k.modifiers));
        action->setShortcutContext(Qt::WindowShortcut);
        window.addAction(action);
        QObject::connect(action, &QAction::triggered, &window, [&acted] { ++acted; });
    }
    auto* button = new QPushButton(QStringLiteral("OK"), &window);
    button->setGeometry(10, 250, 80, 24);
    auto* readOnly = new TKitEdit(&window);
    readOnly->SetText(QStringLiteral("fixed"));
    readOnly->SetBoolProp(TKitBaseEdit::bpReadOnly, true);
    auto* memo = new TKitMemo(&window);
    const std::vector<std::pair<const char*, TKitBaseEdit*>> fields = {
        {"edit", new TKitEdit(&window)}, {"browse edit", new TKitBrowseEdit(&window)},
        {"spin edit", new TKitSpinEdit(&window)}, {"memo", memo}, {"read-only edit", readOnly}};
    int top = 10;
    for (const auto& [name, field] : fields) {
        field->setGeometry(10, top, 200, name == std::string("memo") ? 60 : 24);
        top += field->height() + 6;
    }
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 30000));

    for (const auto& [name, field] : fields) {
        SCOPED_TRACE(name);
        QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(8, 10));
        ASSERT_EQ(QApplication::focusWidget(), field);
        if (field != readOnly) {
            field->SetText(QString());
            QTest::keyClicks(field, QStringLiteral("42"));
            ASSERT_EQ(field->GetText(), QStringLiteral("42"));
        }
        for (const auto& k : kEditingKeys) QTest::keyClick(QApplication::focusWidget(), k.key, k.modifiers);
        EXPECT_EQ(acted, 0);
        EXPECT_EQ(QApplication::focusWidget(), field);
        // The keys edited the field (Backspace and Ctrl+X took its characters); the read-only
        // field kept its text.
        if (field == readOnly) {
            EXPECT_EQ(field->GetText(), QStringLiteral("fixed"));
        } else {
            EXPECT_NE(field->GetText(), QStringLiteral("42"));
        }
    }
    // The control: the focus on the button, the same keys act on the window.
    QTest::mouseClick(button, Qt::LeftButton);
    button->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), button);
    for (const auto& k : kEditingKeys) QTest::keyClick(button, k.key, k.modifiers);
    EXPECT_EQ(acted, int(std::size(kEditingKeys)));
}

// What counts as a text field, and which keys each kind keeps.
TEST(KitTextKeys, TextFieldsAndTheKeysTheyKeep) {
    QWidget window;
    auto* line = new QLineEdit(&window);
    auto* lineReadOnly = new QLineEdit(&window);
    lineReadOnly->setReadOnly(true);
    auto* plain = new QPlainTextEdit(&window);
    auto* spin = new QSpinBox(&window);
    auto* editableCombo = new QComboBox(&window);
    editableCombo->setEditable(true);
    auto* listCombo = new QComboBox(&window);
    auto* kitEdit = new TKitEdit(&window);
    auto* button = new QPushButton(&window);
    const struct {
        const char* name;
        QWidget* widget;
        TKitTextField kind;
    } widgets[] = {
        {"line edit", line, TKitTextField::Editable},     {"read-only line edit", lineReadOnly, TKitTextField::ReadOnly},
        {"plain text", plain, TKitTextField::Editable},   {"plain text's viewport", plain->viewport(), TKitTextField::Editable},
        {"spin box", spin, TKitTextField::Editable},      {"editable combo", editableCombo, TKitTextField::Editable},
        {"list combo", listCombo, TKitTextField::None},   {"kit edit", kitEdit, TKitTextField::Editable},
        {"button", button, TKitTextField::None},          {"nothing", nullptr, TKitTextField::None},
    };
    for (const auto& w : widgets) EXPECT_EQ(KitTextFieldKind(w.widget), w.kind) << w.name;

    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool editable, readOnly;
    } keys[] = {
        {Qt::Key_Delete, Qt::NoModifier, true, true},        {Qt::Key_Backspace, Qt::NoModifier, true, true},
        {Qt::Key_Left, Qt::ShiftModifier, true, true},       {Qt::Key_H, Qt::NoModifier, true, false},
        {Qt::Key_A, Qt::ControlModifier, true, true},        {Qt::Key_V, Qt::ControlModifier, true, true},
        {Qt::Key_D, Qt::ControlModifier, true, true},        {Qt::Key_Delete, Qt::ControlModifier, true, true},
        {Qt::Key_PageUp, Qt::ShiftModifier, true, true},     {Qt::Key_S, Qt::ControlModifier, false, false},
        {Qt::Key_Tab, Qt::ControlModifier, false, false},    {Qt::Key_F4, Qt::ControlModifier, false, false},
        {Qt::Key_F12, Qt::NoModifier, false, false},         {Qt::Key_Escape, Qt::NoModifier, false, false},
        {Qt::Key_Return, Qt::NoModifier, false, false},      {Qt::Key_Tab, Qt::NoModifier, false, false},
        {Qt::Key_X, Qt::AltModifier, false, false},
    };
    for (const auto& k : keys) {
        const QString name = QKeySequence(k.key | k.modifiers).toString();
        EXPECT_EQ(KitFieldKeepsKey(TKitTextField::Editable, k.key, k.modifiers), k.editable) << name.toStdString();
        EXPECT_EQ(KitFieldKeepsKey(TKitTextField::ReadOnly, k.key, k.modifiers), k.readOnly) << name.toStdString();
        EXPECT_FALSE(KitFieldKeepsKey(TKitTextField::None, k.key, k.modifiers)) << name.toStdString();
    }
}

// An input widget that takes no text keeps the keys it uses from the window's shortcuts while it
// has the focus (a drop-down list its moving keys, Del and the characters it searches with; a
// slider, a tab bar and a marked scroll box their moving keys and Del; a check box Space, the
// arrows and Del; a list view its moving and searching keys, Ctrl+A and Ctrl+C), and leaves the
// window the function keys, Esc, Return, Alt keys and the other Ctrl keys. The control: a push
// button keeps only Space, and the window's Del acts there.
TEST(KitTextKeys, InputWidgetsThatTakeNoTextKeepTheKeysTheyUse) {
    KitLoadClassicColors();
    QWidget window;
    window.resize(400, 400);
    struct TShortcut {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const TShortcut shortcuts[] = {
        {Qt::Key_Delete, Qt::NoModifier}, {Qt::Key_Backspace, Qt::NoModifier}, {Qt::Key_Down, Qt::NoModifier},
        {Qt::Key_Left, Qt::NoModifier},   {Qt::Key_End, Qt::NoModifier},       {Qt::Key_PageDown, Qt::NoModifier},
        {Qt::Key_Space, Qt::NoModifier},  {Qt::Key_W, Qt::NoModifier},         {Qt::Key_A, Qt::ControlModifier},
        {Qt::Key_C, Qt::ControlModifier}, {Qt::Key_S, Qt::ControlModifier},    {Qt::Key_F5, Qt::NoModifier},
        {Qt::Key_X, Qt::AltModifier},     {Qt::Key_Escape, Qt::NoModifier},
    };
    std::vector<int> acted(std::size(shortcuts), 0);
    for (std::size_t i = 0; i < std::size(shortcuts); ++i) {
        auto* action = new QAction(&window);
        action->setShortcut(QKeySequence(shortcuts[i].key | shortcuts[i].modifiers));
        action->setShortcutContext(Qt::WindowShortcut);
        window.addAction(action);
        QObject::connect(action, &QAction::triggered, &window, [&acted, i] { ++acted[i]; });
    }
    // The program's key handling as its windows have it: a key the focus widget keeps goes before
    // any shortcut, and the window's key preview acts on the others.
    struct TPreview : QObject {
        QWidget* window = nullptr;
        int seen = 0;
        bool eventFilter(QObject* watched, QEvent* event) override {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
            const auto* key = static_cast<QKeyEvent*>(event);
            // The modifier keys pressed on their own before a chord are the window's everywhere.
            if (key->key() == Qt::Key_Control || key->key() == Qt::Key_Shift || key->key() == Qt::Key_Alt) return false;
            const bool kept = KitFocusKeepsKey(QApplication::focusWidget(), *key);
            if (event->type() == QEvent::ShortcutOverride) {
                if (kept) event->accept();
                return kept;
            }
            if (widget != nullptr && widget->window() == window && !kept) {
                ++seen;
                return true;
            }
            return false;
        }
    } preview;
    preview.window = &window;

    auto* combo = new QComboBox(&window);
    combo->addItems({QStringLiteral("eins"), QStringLiteral("zwei"), QStringLiteral("drei")});
    auto* slider = new QSlider(Qt::Horizontal, &window);
    auto* tabs = new QTabBar(&window);
    tabs->addTab(QStringLiteral("1"));
    tabs->addTab(QStringLiteral("2"));
    tabs->setFocusPolicy(Qt::StrongFocus);
    auto* check = new QCheckBox(QStringLiteral("an"), &window);
    auto* list = new QListWidget(&window);
    list->addItems({QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("wolf")});
    auto* scroll = new QScrollArea(&window);
    KitSetInputWidget(scroll, TKitInputWidget::Range);
    auto* button = new QPushButton(QStringLiteral("OK"), &window);
    // Per widget the shortcuts (by their place above) it leaves the window.
    const struct {
        const char* name;
        QWidget* widget;
        TKitInputWidget kind;
        std::vector<std::size_t> windows;
    } widgets[] = {
        {"drop-down list", combo, TKitInputWidget::Choice, {8, 9, 10, 11, 12, 13}},
        {"slider", slider, TKitInputWidget::Range, {6, 7, 8, 9, 10, 11, 12, 13}},
        {"tab bar", tabs, TKitInputWidget::Range, {6, 7, 8, 9, 10, 11, 12, 13}},
        {"check box", check, TKitInputWidget::Toggle, {4, 5, 7, 8, 9, 10, 11, 12, 13}},
        {"list view", list, TKitInputWidget::ItemView, {10, 11, 12, 13}},
        {"marked scroll box", scroll, TKitInputWidget::Range, {6, 7, 8, 9, 10, 11, 12, 13}},
        {"push button", button, TKitInputWidget::Button, {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13}},
    };
    int top = 10;
    for (const auto& w : widgets) {
        w.widget->setGeometry(10, top, 200, 40);
        top += 46;
    }
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 30000));
    qApp->installEventFilter(&preview);

    for (const auto& w : widgets) {
        SCOPED_TRACE(w.name);
        EXPECT_EQ(KitInputWidgetKind(w.widget), w.kind);
        EXPECT_EQ(KitTextFieldKind(w.widget), TKitTextField::None);
        for (std::size_t i = 0; i < std::size(shortcuts); ++i) {
            const TShortcut& k = shortcuts[i];
            SCOPED_TRACE(QKeySequence(k.key | k.modifiers).toString().toStdString());
            // Space opened the drop-down list before: its window is active again.
            QApplication::setActiveWindow(&window);
            w.widget->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), w.widget);
            std::fill(acted.begin(), acted.end(), 0);
            preview.seen = 0;
            QTest::keyClick(QApplication::focusWidget(), k.key, k.modifiers);
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            QApplication::processEvents();
            const bool windows = std::find(w.windows.begin(), w.windows.end(), i) != w.windows.end();
            EXPECT_EQ(acted[i] + preview.seen > 0, windows);
            EXPECT_EQ(KitFocusKeepsKey(w.widget, k.key, k.modifiers), !windows);
        }
    }
    qApp->removeEventFilter(&preview);
    // A list view's viewport answers for its view; a widget marked None again is no input widget.
    EXPECT_EQ(KitInputWidgetKind(list->viewport()), TKitInputWidget::ItemView);
    KitSetInputWidget(scroll, TKitInputWidget::None);
    EXPECT_EQ(KitInputWidgetKind(scroll), TKitInputWidget::None);
}

}  // namespace
}  // namespace nemrix
