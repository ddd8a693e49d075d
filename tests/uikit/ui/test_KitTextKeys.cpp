// The keys a text field edits with are the field's: a window's shortcut on Del, Backspace, the
// arrows or Ctrl+A/C/V/X/D does not take them from a kit edit that has the focus, and acts as soon
// as the focus is on a widget that takes no text.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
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
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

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

}  // namespace
}  // namespace nemrix
