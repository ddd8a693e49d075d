#pragma once
// Where the focus goes in the program's windows, where Qt's rules differ from the kit's:
// - A dialog's first field takes the focus as Tab gives it: a one-line text (a line edit, a kit
//   edit, a file row's edit, an editable combo, a spin edit) shows its whole text selected, so
//   that what is typed at once replaces it. This holds for the focus the dialog gives as it comes
//   up (on activation, or the control it chooses itself) until the user first types or clicks in
//   it; a click still places the caret, and a window activated again keeps its selection.
// - A grid passes Tab and Shift+Tab on to the next and previous control of its window, also from
//   a cell being edited (which takes what was typed first); Qt's tables walk their cells instead.
//   A grid whose cell editor already takes Tab itself says so with KitCellEditorTakesTab.
// Qt's own dialogs (message boxes, file, colour and font dialogs) keep their rules.
class QAbstractItemView;
class QWidget;

namespace nemrix {

// Once for the application, after it exists.
void InstallKitFocusRules();

// Selects the whole text of a one-line text control (or of the text part of a combo or spin box)
// as Tab does; other controls stay as they are.
void KitSelectAsTab(QWidget& control);

// The view's cell editors take Tab and Shift+Tab themselves (and leave the grid with them).
void KitCellEditorTakesTab(QAbstractItemView& view);

}  // namespace nemrix
