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

// Whether the key, typed while `widget` has the keyboard focus, is that field's.
bool KitFocusKeepsKey(const QWidget* widget, int key, Qt::KeyboardModifiers modifiers);
bool KitFocusKeepsKey(const QWidget* widget, const QKeyEvent& key);

}  // namespace nemrix
