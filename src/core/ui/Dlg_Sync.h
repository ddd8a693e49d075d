#pragma once
// TSync_Dlg: the dialog in which the user edits a text of synchronisation bytes in the byte-string
// notation, with a live hexadecimal preview. The sync row of the property pages creates one for
// each edit, sets its caption (the row caption) and the text of SynchronEdit, shows it modally and
// reads SynchronEdit back when the result is 1 (OK).
#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace nemrix {

class TSync_Dlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 200;

    explicit TSync_Dlg(QWidget* parent = nullptr);

    QLabel* Label1;               // "Definition der Synchronzeichenkette::"
    QLineEdit* SynchronEdit;      // one line; typing stops at 200 characters
    QLabel* Monitor;              // "Synchronzeichen (HEX):"
    QPlainTextEdit* MonitorMemo;  // the preview, read-only
    QPlainTextEdit* Memo1;        // the notation's help, read-only
    QPushButton* Button1;         // "&Abbrechen", result 2
    QPushButton* Button2;         // "&OK", default, result 1

    // Windows-1252 text of SynchronEdit.
    void SetText(const std::string& text);
    std::string Text() const;

    // The preview: one line of " XX" per byte of the text, at most 255 characters.
    void SynchronEditChange();

    // The dialog for one edit: true on OK with the edited text.
    static bool Execute(const QString& caption, std::string& text, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace nemrix
