#pragma once
// The program's message boxes: every message, warning, error and question box the program shows
// goes through KitMessageBox. A message's line break is "\r" (texts read from files and from the
// system may bring "\r\n" or "\n"): each is a line break of the box, whatever layer the text comes
// from. The text is shown as it is, never read as markup.
#include <QMessageBox>
#include <QString>

#include <functional>

namespace nemrix {

// The text as the box shows it: "\r\n", "\r" and "\n" each one line break ("\n").
QString KitMessageText(const QString& text);

// Shows a modal box over `parent` and answers the button the user pressed: the standard button
// clicked, the escape button's when the box was closed otherwise, or the button a program that
// ends the box chose (NoButton when it chose none of `buttons`). `prepare` sets up the box before it
// shows (the buttons' texts in the program's language, a default of its own).
QMessageBox::StandardButton KitMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                          const QString& text,
                                          QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                          QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                          const std::function<void(QMessageBox&)>& prepare = {});

}  // namespace nemrix
