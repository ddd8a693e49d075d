#pragma once
// Which keys belong to a text field. A window that sees its widgets' keys first (a key preview)
// or a shortcut of the program leaves a field the keys it edits with: typing, deleting, moving
// the caret, selecting, copying, cutting and pasting. Keys no field edits with (the function
// keys, Esc, Tab, Return, Alt and the other Ctrl keys) stay the window's.
#include <Qt>

class QKeyEvent;
class QWidget;

namespace nemrix {

enum class TKitTextField { None, ReadOnly, Editable };

// What the widget is to typed keys: no text field, a read-only one (its text can still be
// selected and copied; it keeps the editing keys too, which change nothing there, but leaves typed
// characters to the window), or one that takes text. Qt's and the kit's edits, spin edits, memos and
// editable combo boxes are text fields.
TKitTextField KitTextFieldKind(const QWidget* widget);

// Whether a field of that kind edits, moves its caret or selects with the key.
bool KitFieldKeepsKey(TKitTextField field, int key, Qt::KeyboardModifiers modifiers);

// The other widgets that take keys while they have the focus, by what they do with them:
// - Choice: a drop-down list that takes no text (a non-editable combo box): the arrows, Home, End,
//   PgUp and PgDn move the selection, Space opens the list, typed characters search it;
// - Range: a slider, scroll bar or dial, a tab bar, a scroll box marked as one (KitSetInputWidget):
//   the arrows, Home, End, PgUp and PgDn;
// - Toggle: a check box or radio button: Space toggles, the arrows move within its group;
// - Button: a push or tool button: Space clicks;
// - ItemView: a list, tree or table view (the quick search's list): the arrows, Home, End, PgUp,
//   PgDn, Space and typed characters (search), with Shift and Ctrl as the view moves and selects,
//   Ctrl+A and Ctrl+C.
// Del and Backspace change nothing in any of them but a button, and stay with the input widget
// all the same: they never reach what the window does with them (the board's selection). The
// function keys, Esc, Tab, Return, Alt keys and the other Ctrl keys stay the window's.
enum class TKitInputWidget { None, Choice, Range, Toggle, Button, ItemView };

TKitInputWidget KitInputWidgetKind(const QWidget* widget);
// Marks a widget of no class above (a scroll box that scrolls with the keys) as a kind of input
// widget; None takes the mark off.
void KitSetInputWidget(QWidget* widget, TKitInputWidget kind);
// Whether an input widget of that kind uses the key or keeps it from the window.
bool KitInputKeepsKey(TKitInputWidget kind, int key, Qt::KeyboardModifiers modifiers);

// Whether the key, typed while `widget` has the keyboard focus, is that field's or that input
// widget's.
bool KitFocusKeepsKey(const QWidget* widget, int key, Qt::KeyboardModifiers modifiers);
bool KitFocusKeepsKey(const QWidget* widget, const QKeyEvent& key);

}  // namespace nemrix
