/*
 * Sends What's-This mode and F1 to the help pages and decides which window a new dialog belongs
 * to. The named owner sits in one static that TDialogOwner objects set and put back, so nested
 * ones must end in reverse order of creation.
 */
#include "core/ui/DialogHelp.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWhatsThis>

#include "core/text/formats.h"

namespace nemrix {

bool HandleHelpEvent(QEvent* event, int helpContext) {
    if (event->type() == QEvent::EnterWhatsThisMode) {
        QWhatsThis::leaveWhatsThisMode();
        ShowHelpContext(helpContext);
        return true;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        ShowHelpContext(helpContext);
        return true;
    }
    return false;
}

namespace {

QPointer<QWidget>& DialogOwner() {
    // A QPointer turns null when its widget is destroyed, so ActiveDialogParent then falls back to
    // the active window.
    static QPointer<QWidget> owner;
    return owner;
}

}  // namespace

QWidget* ActiveDialogParent() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* owner = DialogOwner().data()) return owner->window();
    return QApplication::activeWindow();
}

TDialogOwner::TDialogOwner(QWidget* owner) : previous_(DialogOwner()) { DialogOwner() = owner; }

TDialogOwner::~TDialogOwner() { DialogOwner() = previous_; }

}  // namespace nemrix
