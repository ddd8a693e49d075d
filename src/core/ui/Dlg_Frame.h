#pragma once
// TFrame_Dlg: the dialog in which the user edits the prefix and suffix sent around a value, in the
// byte-string notation, with a live hexadecimal preview of the whole frame. The frame row of the
// property pages creates one for each edit, sets its caption and the texts of PrefixEdit and
// SuffixEdit, shows it modally and reads both back when the result is 1 (OK).
#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace nemrix {

class TFrame_Dlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 200;

    explicit TFrame_Dlg(QWidget* parent = nullptr);

    QLabel* Label1;               // "Präfix (wird vor dem Wert gesendet)"
    QLineEdit* PrefixEdit;        // typing stops at 200 characters
    QLabel* Label2;               // "Suffix (wird nach dem Wert gesendet)"
    QLineEdit* SuffixEdit;        // typing stops at 200 characters
    QLabel* Monitor;              // "Übertragungsvorschau (HEX):"
    QPlainTextEdit* MonitorMemo;  // the preview, read-only
    QPlainTextEdit* Memo1;        // the notation's help, read-only
    QPushButton* Button1;         // "&Abbrechen", result 2
    QPushButton* Button2;         // "&OK", default, result 1

    // Windows-1252 texts of the two edits.
    void SetTexts(const std::string& prefix, const std::string& suffix);
    std::string Prefix() const;
    std::string Suffix() const;

    // The preview: the prefix bytes, " <Wert>" / " <Data>" / " <Donnée>", the suffix bytes, as
    // " XX" each, at most 255 characters.
    void PrefixEditChange();

    // The dialog for one edit: true on OK with both texts edited.
    static bool Execute(const QString& caption, std::string& prefix, std::string& suffix, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace nemrix
