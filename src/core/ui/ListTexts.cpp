/*
 * Refills a list widget in place, trimming surplus rows before one pass rewrites or appends.
 */
#include "core/ui/ListTexts.h"

#include <QListWidget>

namespace nemrix {

void ShowListTexts(QListWidget& list, const QStringList& texts) {
    const int count = static_cast<int>(texts.size());
    while (list.count() > count) delete list.takeItem(list.count() - 1);
    for (int row = 0; row < count; ++row) {
        if (row < list.count()) {
            QListWidgetItem* item = list.item(row);
            if (item->text() != texts[row]) item->setText(texts[row]);
        } else {
            // With 2 items and 4 texts, rows 2 and 3 are appended here in order.
            list.addItem(texts[row]);
        }
    }
}

}  // namespace nemrix
