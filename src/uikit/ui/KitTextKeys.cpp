#include "uikit/ui/KitTextKeys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTextEdit>
#include <QVariant>

#include "uikit/ui/KitBaseEdit.h"

namespace nemrix {

TKitTextField KitTextFieldKind(const QWidget* widget) {
    if (widget == nullptr || !widget->isEnabled()) return TKitTextField::None;
    const auto kind = [](bool readOnly) { return readOnly ? TKitTextField::ReadOnly : TKitTextField::Editable; };
    if (const auto* edit = qobject_cast<const TKitBaseEdit*>(widget)) return kind(edit->GetReadOnly());
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) return kind(edit->isReadOnly());
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget)) return kind(edit->isReadOnly());
    if (const auto* edit = qobject_cast<const QTextEdit*>(widget)) return kind(edit->isReadOnly());
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget)) return kind(spin->isReadOnly());
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        if (!combo->isEditable() || combo->lineEdit() == nullptr) return TKitTextField::None;
        return kind(combo->lineEdit()->isReadOnly());
    }
    // A text view's viewport takes the keys for its view.
    if (const QWidget* parent = widget->parentWidget()) {
        if (const auto* view = qobject_cast<const QAbstractScrollArea*>(parent); view != nullptr && view->viewport() == widget)
            return KitTextFieldKind(parent);
    }
    return TKitTextField::None;
}

namespace {

bool MovesOrSelects(int key) {
    switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: return true;
        default: return false;
    }
}

}  // namespace

bool KitFieldKeepsKey(TKitTextField field, int key, Qt::KeyboardModifiers modifiers) {
    if (field == TKitTextField::None) return false;
    modifiers &= ~Qt::KeypadModifier;
    switch (key) {
        // Keys no field edits with: the dialog's, the focus chain's and the window's.
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Menu:
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
        case Qt::Key_AltGr: return false;
        default: break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return false;
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier)) return false;
    if (!(modifiers & Qt::ControlModifier)) {
        // Del, Backspace, Insert, the caret's and the selection's keys; a read-only field leaves
        // the typed characters to the window (a panel's hotkeys), whose own key they may be.
        if (MovesOrSelects(key)) return true;
        switch (key) {
            case Qt::Key_Delete:
            case Qt::Key_Backspace:
            case Qt::Key_Insert: return true;
            default: return field == TKitTextField::Editable;
        }
    }
    // Ctrl: select all, copy, cut, paste, undo and redo, word moves and deletes (also in a
    // read-only field, where they change nothing: they never reach past it).
    if (MovesOrSelects(key)) return true;
    switch (key) {
        case Qt::Key_A:
        case Qt::Key_C:
        case Qt::Key_Insert:
        case Qt::Key_V:
        case Qt::Key_X:
        case Qt::Key_Z:
        case Qt::Key_Y:
        case Qt::Key_D:
        case Qt::Key_Delete:
        case Qt::Key_Backspace: return true;
        default: return false;
    }
}

namespace {

const char* const kInputWidgetMark = "nemrixInputWidget";

bool NavigationKey(int key) {
    return MovesOrSelects(key) || key == Qt::Key_Delete || key == Qt::Key_Backspace;
}

// A character typed for a search: a printable key of the Latin-1 range (Space included).
bool TypedCharacter(int key) { return key >= Qt::Key_Space && key <= Qt::Key_ydiaeresis; }

}  // namespace

TKitInputWidget KitInputWidgetKind(const QWidget* widget) {
    if (widget == nullptr || !widget->isEnabled()) return TKitInputWidget::None;
    if (KitTextFieldKind(widget) != TKitTextField::None) return TKitInputWidget::None;
    const QVariant mark = widget->property(kInputWidgetMark);
    if (mark.isValid()) return static_cast<TKitInputWidget>(mark.toInt());
    if (qobject_cast<const QComboBox*>(widget) != nullptr) return TKitInputWidget::Choice;
    if (qobject_cast<const QAbstractSlider*>(widget) != nullptr) return TKitInputWidget::Range;
    if (qobject_cast<const QTabBar*>(widget) != nullptr) return TKitInputWidget::Range;
    if (qobject_cast<const QAbstractItemView*>(widget) != nullptr) return TKitInputWidget::ItemView;
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        const bool toggle = qobject_cast<const QCheckBox*>(button) != nullptr ||
                            qobject_cast<const QRadioButton*>(button) != nullptr;
        return toggle ? TKitInputWidget::Toggle : TKitInputWidget::Button;
    }
    // A view's viewport takes the keys for its view.
    if (const QWidget* parent = widget->parentWidget()) {
        if (const auto* view = qobject_cast<const QAbstractItemView*>(parent); view != nullptr && view->viewport() == widget)
            return KitInputWidgetKind(parent);
    }
    return TKitInputWidget::None;
}

void KitSetInputWidget(QWidget* widget, TKitInputWidget kind) {
    if (widget == nullptr) return;
    widget->setProperty(kInputWidgetMark, kind == TKitInputWidget::None ? QVariant() : QVariant(static_cast<int>(kind)));
}

bool KitInputKeepsKey(TKitInputWidget kind, int key, Qt::KeyboardModifiers modifiers) {
    if (kind == TKitInputWidget::None) return false;
    modifiers &= ~(Qt::KeypadModifier | Qt::ShiftModifier);
    // Alt keys (the menus' and the dialogs' accelerators, Alt+Down too) stay the window's.
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier)) return false;
    const bool ctrl = (modifiers & Qt::ControlModifier) != 0;
    switch (kind) {
        case TKitInputWidget::Choice:
            return !ctrl && (NavigationKey(key) || TypedCharacter(key));
        case TKitInputWidget::Range:
            return !ctrl && NavigationKey(key);
        case TKitInputWidget::Toggle:
            switch (key) {
                case Qt::Key_Space:
                case Qt::Key_Left:
                case Qt::Key_Right:
                case Qt::Key_Up:
                case Qt::Key_Down:
                case Qt::Key_Delete:
                case Qt::Key_Backspace: return !ctrl;
                default: return false;
            }
        case TKitInputWidget::Button:
            return !ctrl && key == Qt::Key_Space;
        case TKitInputWidget::ItemView:
            if (ctrl) return MovesOrSelects(key) || key == Qt::Key_Space || key == Qt::Key_A || key == Qt::Key_C;
            return NavigationKey(key) || TypedCharacter(key);
        case TKitInputWidget::None: break;
    }
    return false;
}

bool KitFocusKeepsKey(const QWidget* widget, int key, Qt::KeyboardModifiers modifiers) {
    return KitFieldKeepsKey(KitTextFieldKind(widget), key, modifiers) ||
           KitInputKeepsKey(KitInputWidgetKind(widget), key, modifiers);
}

bool KitFocusKeepsKey(const QWidget* widget, const QKeyEvent& key) {
    return KitFocusKeepsKey(widget, key.key(), key.modifiers());
}

}  // namespace nemrix
