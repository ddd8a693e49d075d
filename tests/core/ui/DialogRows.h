#pragma once
// The rows of a property dialog a user can change, and a row changed the way a user changes it: a
// check box clicked, a list moved on by a key, a number stepped up, a text typed on.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QString>
#include <QTest>
#include <QWidget>
#include <vector>

#include "core/ui/Dlg_Default.h"
#include "core/ui/RunWindowTest.h"
#include "uikit/ui/KitCustomEdit.h"
#include "uikit/ui/KitCustomExtSpinEdit.h"

namespace nemrix::test {

// A window the user clicks into once a dialog over it has gone: it takes the keys as the user's
// click gives them (there is no window manager to do it here). Whether it has them.
inline bool TakesTheKeys(QWidget* window) {
    if (!window->isVisible() || Ready(window)) return Ready(window);
    window->activateWindow();
    QApplication::setActiveWindow(window);
    return Ready(window);
}

// The rows a user can change in a row dialog: those with a caption and a control of a kind below.
enum class TRowKind { Check, List, Number, Text };

struct TRow {
    QString caption;
    TRowKind kind;
};

inline bool KindOf(QWidget* control, TRowKind& kind) {
    if (!control->isVisible() || !control->isEnabled()) return false;
    if (qobject_cast<QCheckBox*>(control) != nullptr || control->findChild<QCheckBox*>() != nullptr) {
        kind = TRowKind::Check;
    } else if (qobject_cast<QComboBox*>(control) != nullptr) {
        kind = TRowKind::List;
    } else if (dynamic_cast<TKitCustomExtSpinEdit*>(control) != nullptr) {
        kind = TRowKind::Number;
    } else if (dynamic_cast<TKitCustomEdit*>(control) != nullptr) {
        kind = TRowKind::Text;
    } else {
        return false;
    }
    return true;
}

inline std::vector<TRow> RowsOf(TDefault_Dlg& dialog) {
    std::vector<TRow> rows;
    for (TPropRowWidget* row : dialog.findChildren<TPropRowWidget*>()) {
        if (row->NameLabel == nullptr || row->NameLabel->text().isEmpty() || row->Controls().empty()) continue;
        TRowKind kind = TRowKind::Check;
        if (KindOf(row->Controls().front(), kind)) rows.push_back({row->NameLabel->text(), kind});
    }
    return rows;
}

// The row changed as a user changes it; false when the dialog has no such row.
inline bool ChangeRow(TDefault_Dlg& dialog, const TRow& wanted) {
    for (TPropRowWidget* row : dialog.findChildren<TPropRowWidget*>()) {
        if (row->NameLabel == nullptr || row->NameLabel->text() != wanted.caption || row->Controls().empty()) continue;
        QWidget* control = row->Controls().front();
        switch (wanted.kind) {
            case TRowKind::Check: {
                auto* check = qobject_cast<QCheckBox*>(control);
                if (check == nullptr) check = control->findChild<QCheckBox*>();
                QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
                return true;
            }
            case TRowKind::List: {
                auto* list = qobject_cast<QComboBox*>(control);
                list->setFocus(Qt::TabFocusReason);
                const bool last = list->currentIndex() + 1 >= list->count();
                QTest::keyClick(QApplication::focusWidget(), last ? Qt::Key_Up : Qt::Key_Down);
                return true;
            }
            case TRowKind::Number:
            case TRowKind::Text: {
                QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(4, control->height() / 2));
                QWidget* typing = QApplication::focusWidget();
                if (typing == nullptr) return false;
                if (wanted.kind == TRowKind::Number) {
                    QTest::keyClick(typing, Qt::Key_Up);
                } else {
                    QTest::keyClick(typing, Qt::Key_End);
                    QTest::keyClicks(typing, QStringLiteral("1"));
                }
                return true;
            }
        }
    }
    return false;
}

}  // namespace nemrix::test
