/*
 * Builds the pieces the small text dialogs share: a button row, read-only memos and help text. The
 * widgets get the caller's dialog or parent widget as their Qt parent, which deletes them with
 * itself. Texts arrive as Windows-1252 bytes and turn into Unicode only when they are put into a
 * widget.
 */
#include "core/ui/DialogButtons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/stream/Codepage.h"
#include "core/text/Translator.h"

namespace nemrix {

void AddOkCancelRow(QDialog* dialog, QVBoxLayout* layout, const QString& cancelCaption, QPushButton*& ok,
                    QPushButton*& cancel, bool okIsDefault) {
    ok = new QPushButton(QStringLiteral("&OK"), dialog);
    ok->setObjectName(QStringLiteral("Button2"));
    ok->setDefault(okIsDefault);
    cancel = new QPushButton(cancelCaption, dialog);
    cancel->setObjectName(QStringLiteral("Button1"));
    // Results are 1 and 2, while Escape or the close box ends a QDialog with 0, so callers must
    // test for 1 and not for nonzero.
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { dialog->done(1); });
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(2); });

    // The stretch in front takes the spare width and so pushes both buttons to the right.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

QString CancelCaption() { return QString::fromUtf8(ByLanguage("&Abbrechen", "&Cancel", "&Annuler")); }

QPlainTextEdit* NewReadOnlyMemo(QWidget* parent, const QString& objectName, const std::string& text) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(objectName);
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setPlainText(FromCp1252(text));
    return memo;
}

std::string NotationHelpLines(const char* french) {
    // The German escapes are Windows-1252 bytes, so the result must go through FromCp1252 before
    // display, as NewReadOnlyMemo does.
    return ByLanguage(
        "  - Textkonstanten in Anf\xFChrungszeichen z.B.\"HALLO\"\n"
        "  - Bytewerte als Zahl z.B. 127\n"
        "  - Bytewerte in Hexdarstellung z.B. $0D $10\n"
        "\n"
        "Trennen Sie Werte mit Leerzeichen.",
        "- Text constants in quotation marks: \"Hello\"\n"
        "- Byte value in decimal format: 127\n"
        "- Byte value in hexadecimal format: $0D $10\n"
        "\n"
        "Separate values with SPACE.",
        french);
}

void ShowMemoLine(QPlainTextEdit* memo, const std::string& line) {
    memo->clear();
    memo->setPlainText(FromCp1252(line));
}

}  // namespace nemrix
