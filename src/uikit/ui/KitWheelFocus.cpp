#include "uikit/ui/KitWheelFocus.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

#include "uikit/ui/KitCustomExtSpinEdit.h"

namespace nemrix {

namespace {

// The focus is in the control: on it, or on a part of it (an editable combo's text, a spin box's
// edit).
bool HoldsFocus(const QWidget& control) {
    if (control.hasFocus()) return true;
    const QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && control.isAncestorOf(focus);
}

class TWheelFocusRule : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
            case QEvent::Polish:
                // Qt gives a combo or spin box the focus as the wheel turns over it, which would
                // let it take the wheel at once; a click or Tab still gives it the focus.
                if (widget->focusPolicy() == Qt::WheelFocus && KitStepsByWheel(*widget))
                    widget->setFocusPolicy(Qt::StrongFocus);
                return false;
            case QEvent::Wheel:
                if (!KitStepsByWheel(*widget) || HoldsFocus(*widget)) return false;
                // Not handled here: Qt hands the wheel on to the parents, up to the scroll area
                // that holds the control.
                event->ignore();
                return true;
            default: return false;
        }
    }
};

}  // namespace

bool KitStepsByWheel(const QWidget& widget) {
    if (qobject_cast<const QComboBox*>(&widget) != nullptr) return true;
    if (qobject_cast<const QAbstractSpinBox*>(&widget) != nullptr) return true;
    if (qobject_cast<const TKitCustomExtSpinEdit*>(&widget) != nullptr) return true;
    return qobject_cast<const QAbstractSlider*>(&widget) != nullptr && qobject_cast<const QScrollBar*>(&widget) == nullptr;
}

void InstallKitWheelFocus() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    static QPointer<TWheelFocusRule> rule;
    if (rule) return;
    rule = new TWheelFocusRule(app);
    app->installEventFilter(rule);
}

}  // namespace nemrix
