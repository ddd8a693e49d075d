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
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* window = static_cast<QWidget*>(watched);
            // Every dialog, and the other windows marked with a place of their own.
            if (window->isWindow() && (qobject_cast<QDialog*>(window) != nullptr || WindowPlaceOf(*window)))
                Place(*window);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static void Place(QWidget& dialog) {
        PlaceShownWindow(dialog);
        const QSize placedSize = dialog.size();
        // Once shown: in front, even of a window that was raised after the dialog's owner.
        QPointer<QWidget> shown(&dialog);
        QTimer::singleShot(0, &dialog, [shown, placedSize] {
            if (shown == nullptr || !shown->isVisible()) return;
            // A window that sized itself as it was shown is placed again at its new size.
            if (shown->size() != placedSize) PlaceShownWindow(*shown);
            KeepFramedOnScreen(*shown);
            shown->raise();
            shown->activateWindow();
        });
    }
};

}  // namespace

namespace {

QPointer<TDialogPlacement>& Placement() {
    static QPointer<TDialogPlacement> placement;
    return placement;
}

}  // namespace

void InstallDialogPlacement() {
    if (Placement() != nullptr || QCoreApplication::instance() == nullptr) return;
    Placement() = new TDialogPlacement(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(Placement());
}

void RemoveDialogPlacement() { delete Placement().data(); }

}  // namespace nemrix
