#include "uikit/ui/KitFocusRules.h"

#include <QAbstractItemDelegate>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>

#include "uikit/ui/KitBaseEdit.h"
#include "uikit/ui/KitCustomMemo.h"
#include "uikit/ui/KitDialogKeys.h"

namespace nemrix {

namespace {

// On a dialog from the moment it shows until the user first types or clicks in it.
constexpr char kFirstFocusPending[] = "kitFirstFocusPending";
// On a view whose cell editors take Tab themselves.
constexpr char kCellEditorTakesTab[] = "kitCellEditorTakesTab";

bool IsTab(const QKeyEvent& key) {
    if ((key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0) return false;
    return key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab;
}

// A focus the window gives, not one the user's click or a popup gives.
bool GivenByTheWindow(Qt::FocusReason reason) {
    return reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason;
}

// The grid whose open cell editor holds the widget, with that editor; nullptr when there is none.
QTableView* GridOfCellEditor(QWidget* widget, QWidget*& editor) {
    for (QWidget* child = widget; child != nullptr && !child->isWindow(); child = child->parentWidget()) {
        QWidget* parent = child->parentWidget();
        if (parent == nullptr) return nullptr;
        auto* view = qobject_cast<QTableView*>(parent->parentWidget());
        if (view == nullptr || view->viewport() != parent) continue;
        const QModelIndex cell = view->currentIndex();
        if (!cell.isValid() || view->indexWidget(cell) != child) return nullptr;
        editor = child;
        return view;
    }
    return nullptr;
}

class TKitFocusRules : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
            case QEvent::Polish:
                // The kit's grid leaves Tab to its window.
                if (auto* view = qobject_cast<QTableView*>(widget)) view->setTabKeyNavigation(false);
                return false;
            case QEvent::Show:
                if (widget->isWindow() && KitOwnDialog(widget) != nullptr) widget->setProperty(kFirstFocusPending, true);
                return false;
            case QEvent::Hide:
                if (widget->isWindow()) widget->setProperty(kFirstFocusPending, QVariant());
                return false;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                UserActed(*widget);
                return false;
            case QEvent::KeyPress:
                UserActed(*widget);
                return CellEditorTab(*widget, *static_cast<QKeyEvent*>(event));
            case QEvent::FocusIn: return FirstFocus(*widget, *static_cast<QFocusEvent*>(event));
            default: return false;
        }
    }

private:
    static void UserActed(QWidget& widget) {
        QWidget* window = widget.window();
        if (window != nullptr && window->property(kFirstFocusPending).toBool())
            window->setProperty(kFirstFocusPending, QVariant());
    }

    // The focus the dialog gives before the user acts in it: the control takes it first, then its
    // text is selected (a control may set its text anew as it takes the focus).
    bool FirstFocus(QWidget& widget, const QFocusEvent& event) {
        if (delivering_ || widget.isWindow() || !GivenByTheWindow(event.reason())) return false;
        QWidget* window = widget.window();
        if (window == nullptr || !window->property(kFirstFocusPending).toBool()) return false;
        QPointer<QWidget> guard(&widget);
        QFocusEvent again(QEvent::FocusIn, event.reason());
        delivering_ = true;
        QCoreApplication::sendEvent(&widget, &again);
        delivering_ = false;
        if (guard != nullptr && guard->hasFocus()) KitSelectAsTab(*guard);
        return true;
    }

    // Tab in a grid's open cell editor: the cell takes what was typed, the editor closes and the
    // focus goes on from the grid as from the grid itself.
    static bool CellEditorTab(QWidget& widget, QKeyEvent& key) {
        if (!IsTab(key) || QApplication::focusWidget() != &widget) return false;
        QWidget* editor = nullptr;
        QTableView* view = GridOfCellEditor(&widget, editor);
        if (view == nullptr || view->tabKeyNavigation() || view->property(kCellEditorTakesTab).toBool()) return false;
        QAbstractItemDelegate* delegate = view->itemDelegateForIndex(view->currentIndex());
        if (delegate == nullptr) return false;
        key.accept();
        Q_EMIT delegate->commitData(editor);
        Q_EMIT delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        if (!view->hasFocus()) view->setFocus(Qt::OtherFocusReason);
        QKeyEvent again(QEvent::KeyPress, key.key(), key.modifiers(), key.text());
        QCoreApplication::sendEvent(view, &again);
        return true;
    }

    bool delivering_ = false;
};

QPointer<TKitFocusRules>& Rules() {
    static QPointer<TKitFocusRules> rules;
    return rules;
}

}  // namespace

void KitSelectAsTab(QWidget& control) {
    if (auto* edit = qobject_cast<QLineEdit*>(&control)) {
        edit->selectAll();
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(&control)) {
        spin->selectAll();
    } else if (auto* combo = qobject_cast<QComboBox*>(&control)) {
        if (combo->isEditable() && combo->lineEdit() != nullptr) combo->lineEdit()->selectAll();
    } else if (auto* kit = qobject_cast<TKitBaseEdit*>(&control)) {
        if (qobject_cast<TKitCustomMemo*>(kit) == nullptr) kit->SelectAll();
    }
}

void KitCellEditorTakesTab(QAbstractItemView& view) { view.setProperty(kCellEditorTakesTab, true); }

void InstallKitFocusRules() {
    if (Rules() != nullptr || QCoreApplication::instance() == nullptr) return;
    Rules() = new TKitFocusRules(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(Rules());
}

}  // namespace nemrix
