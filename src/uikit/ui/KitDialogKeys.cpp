#include "uikit/ui/KitDialogKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QErrorMessage>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QWizard>

namespace nemrix {

namespace {

bool IsReturn(const QKeyEvent& key) {
    if (key.key() == Qt::Key_Return) return key.modifiers() == Qt::NoModifier;
    if (key.key() == Qt::Key_Enter) return (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    return false;
}

class TKitDialogKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Polish) {
            // Polished before its dialog first shows: no button becomes the default because it
            // is the first, or because it once had the focus.
            auto* button = qobject_cast<QPushButton*>(widget);
            if (button != nullptr && button->autoDefault() && KitOwnDialog(button->window()) != nullptr)
                button->setAutoDefault(false);
        } else if (event->type() == QEvent::KeyPress) {
            // Return that no control of the dialog took reaches the dialog itself.
            QDialog* dialog = widget->isWindow() ? KitOwnDialog(widget) : nullptr;
            if (dialog == nullptr || !IsReturn(*static_cast<QKeyEvent*>(event))) return false;
            QWidget* focus = QApplication::focusWidget();
            // The focused button presses itself, the default one or not ("..." of a property row
            // as well as OK or Cancel).
            auto* focused = qobject_cast<QAbstractButton*>(focus);
            if (focused != nullptr && qobject_cast<QPushButton*>(focused) == nullptr &&
                qobject_cast<QToolButton*>(focused) == nullptr)
                focused = nullptr;
            if (focused != nullptr && focused->window() == dialog && focused->isVisible()) {
                event->accept();
                if (focused->isEnabled()) focused->click();
                return true;
            }
            // A multi-line text takes Return, also a read-only one: no button is pressed.
            if (qobject_cast<QPlainTextEdit*>(focus) != nullptr || qobject_cast<QTextEdit*>(focus) != nullptr) {
                event->accept();
                return true;
            }
        }
        return false;
    }
};

QPointer<TKitDialogKeys>& Keys() {
    static QPointer<TKitDialogKeys> keys;
    return keys;
}

}  // namespace

QDialog* KitOwnDialog(QWidget* window) {
    auto* dialog = qobject_cast<QDialog*>(window);
    if (dialog == nullptr) return nullptr;
    if (qobject_cast<QMessageBox*>(dialog) != nullptr || qobject_cast<QFileDialog*>(dialog) != nullptr ||
        qobject_cast<QColorDialog*>(dialog) != nullptr || qobject_cast<QFontDialog*>(dialog) != nullptr ||
        qobject_cast<QInputDialog*>(dialog) != nullptr || qobject_cast<QProgressDialog*>(dialog) != nullptr ||
        qobject_cast<QErrorMessage*>(dialog) != nullptr || qobject_cast<QWizard*>(dialog) != nullptr)
        return nullptr;
    return dialog;
}

void InstallKitDialogKeys() {
    if (Keys() != nullptr || QCoreApplication::instance() == nullptr) return;
    Keys() = new TKitDialogKeys(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(Keys());
}

}  // namespace nemrix
