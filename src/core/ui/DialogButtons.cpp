#include "core/ui/DialogButtons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Codepage.h"
#include "core/Translator.h"

namespace nemrix {

void AddOkCancelRow(QDialog* dialog, QVBoxLayout* layout, const QString& cancelCaption, QPushButton*& ok,
                    QPushButton*& cancel) {
    ok = new QPushButton(QStringLiteral("&OK"), dialog);
    ok->setObjectName(QStringLiteral("Button2"));
    ok->setDefault(true);
    cancel = new QPushButton(cancelCaption, dialog);
    cancel->setObjectName(QStringLiteral("Button1"));
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { dialog->done(1); });
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(2); });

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

void ShowMemoLine(QPlainTextEdit* memo, const std::string& line) {
    memo->clear();
    memo->setPlainText(FromCp1252(line));
}

}  // namespace nemrix
