#pragma once
// The OK / cancel button row of the small text dialogs.
class QDialog;
class QPushButton;
class QString;
class QVBoxLayout;

namespace nemrix {

// Creates "&OK" (object name "Button2", default button, closes with result 1) and the cancel button
// with cancelCaption (object name "Button1", closes with result 2), and adds them right-aligned as
// the last row of layout.
void AddOkCancelRow(QDialog* dialog, QVBoxLayout* layout, const QString& cancelCaption, QPushButton*& ok,
                    QPushButton*& cancel);

}  // namespace nemrix
