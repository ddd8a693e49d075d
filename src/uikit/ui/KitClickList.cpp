/*
 * Raises OnClick for a clicked item and for a key press that leaves a different, valid row
 * current.
 */
#include "uikit/ui/KitClickList.h"

#include <QKeyEvent>

namespace nemrix {

TKitClickList::TKitClickList(QWidget* parent) : QListWidget(parent) {
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem*) {
        if (OnClick) OnClick();
    });
}

void TKitClickList::keyPressEvent(QKeyEvent* event) {
    // Read first, because the base class moves the row while handling the key.
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    if (currentRow() != before && currentRow() >= 0 && OnClick) OnClick();
}

}  // namespace nemrix
