#pragma once
// The mouse wheel and the controls whose value it steps: a drop-down list (every QComboBox, the
// kit's combos with it), a spin box (QAbstractSpinBox, the kit's spin edits) or a slider (not a
// scroll bar) takes the wheel only while it has the focus. Without the focus it lets the wheel pass
// to what holds it, so a wheel turned over a long dialog scrolls the dialog and changes no value on
// the way; the wheel gives such a control no focus either (a click or Tab does).
class QWidget;

namespace nemrix {

// True for a control that takes the wheel only while it has the focus.
bool KitStepsByWheel(const QWidget& widget);

// Installs the rule for every widget of the application. Call once after the application object
// is made, before the first window is shown.
void InstallKitWheelFocus();

}  // namespace nemrix
