#include "core/ui/DialogButtons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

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

}  // namespace nemrix
