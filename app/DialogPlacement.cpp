#include "app/DialogPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include "core/ui/ScreenFit.h"

namespace nemrix {

namespace {

class TDialogPlacement : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* dialog = qobject_cast<QDialog*>(watched);
            if (dialog != nullptr && dialog->isWindow()) Place(*dialog);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static void Place(QDialog& dialog) {
        PlaceDialogOverOwner(dialog);
        // Once shown: in front, even of a window that was raised after the dialog's owner.
        QPointer<QDialog> shown(&dialog);
        QTimer::singleShot(0, &dialog, [shown] {
            if (shown == nullptr || !shown->isVisible()) return;
            KeepFramedOnScreen(*shown);
            shown->raise();
            shown->activateWindow();
        });
    }
};

}  // namespace

void InstallDialogPlacement() {
    static TDialogPlacement* placement = nullptr;
    if (placement != nullptr || QCoreApplication::instance() == nullptr) return;
    placement = new TDialogPlacement(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(placement);
}

}  // namespace nemrix
