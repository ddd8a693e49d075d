#pragma once
// The OK / cancel button row and the read-only memos of the small text dialogs.
#include <string>

class QDialog;
class QPlainTextEdit;
class QPushButton;
class QString;
class QVBoxLayout;
class QWidget;

namespace nemrix {

// Creates "&OK" (object name "Button2", closes with result 1; the default button when okIsDefault)
// and the cancel button with cancelCaption (object name "Button1", closes with result 2), and adds
// them right-aligned as the last row of layout.
void AddOkCancelRow(QDialog* dialog, QVBoxLayout* layout, const QString& cancelCaption, QPushButton*& ok,
                    QPushButton*& cancel, bool okIsDefault);

// "&Abbrechen" / "&Cancel" / "&Annuler" in the current language.
QString CancelCaption();

// A read-only memo with the given object name holding the Windows-1252 text (lines separated by
// line feeds).
QPlainTextEdit* NewReadOnlyMemo(QWidget* parent, const QString& objectName, const std::string& text);
// The closing lines of the byte-string dialogs' help (the notation's items and the separator):
// the same German and English lines in every dialog, the French ones as the dialog gives them.
std::string NotationHelpLines(const char* french);

// The memo cleared and holding the one line.
void ShowMemoLine(QPlainTextEdit* memo, const std::string& line);

}  // namespace nemrix
