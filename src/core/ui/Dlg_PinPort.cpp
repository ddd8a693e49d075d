/*
 * Keeps one program-wide pin dialog: a fixed-size window with an empty area for an editor above
 * its OK and Cancel buttons. PinPortDlg() builds it at the first call and hands out the same
 * object afterwards, while PinPortDlgExists() answers without building it.
 */
#include "core/ui/Dlg_PinPort.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/text/Translator.h"
#include "core/ui/ScreenFit.h"

namespace nemrix {

TPinPortDlg::TPinPortDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PinPortDlg"));
    SetWindowPlace(*this, TWindowPlace::ScreenCentre);
    setWindowTitle(QStringLiteral("Pins & Ports"));
    PinEditArea = new QWidget(this);
    PinEditArea->setObjectName(QStringLiteral("PinEditArea"));
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    const char* cancel = ByLanguage("&Abbrechen", "&Cancel", "&Annuler");
    CancelBtn = new QPushButton(QString::fromLatin1(cancel), this);
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(1); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(PinEditArea, 1);
    layout->addLayout(buttons);
    setFixedSize(225, 394);
}

void TPinPortDlg::ClearPinEditHandlers() {
    // The pin editor placed in PinEditArea keeps its handlers itself; nothing is hooked yet.
}

namespace {
// A QPointer turns null by itself when the dialog is deleted, so a later PinPortDlg() builds a new
// one instead of returning a dangling pointer.
QPointer<TPinPortDlg> g_pinPortDlg;
}

TPinPortDlg* PinPortDlg() {
    if (!g_pinPortDlg) {
        g_pinPortDlg = new TPinPortDlg(nullptr);
        // The dialog has no parent that would delete it, so the end of the application has to.
        if (qApp) QObject::connect(qApp, &QCoreApplication::aboutToQuit, g_pinPortDlg.data(), &QObject::deleteLater);
    }
    return g_pinPortDlg.data();
}

bool PinPortDlgExists() { return !g_pinPortDlg.isNull(); }

}  // namespace nemrix
