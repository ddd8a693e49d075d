/*
 * Fits controls into a window too small for them, with a row layout that wraps and a scroll area
 * for a column. The row keeps its items in one list, where rightFrom_ marks the start of the
 * right-aligned part; inserting and removing keep that mark in step. Arrange does both the placing
 * for setGeometry and the measuring for heightForWidth, so the two agree. The scroll area derives
 * its width from its height and renews it on each resize.
 */
#include "core/ui/SmallScreenLayouts.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace nemrix {

// =============================================================================== wrapping row

TWrapRowLayout::TWrapRowLayout(QWidget* parent) : QLayout(parent) {}

// The layout owns its items, and takeAt hands that ownership over. Deleting a widget's item leaves
// the widget itself to its parent.
TWrapRowLayout::~TWrapRowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void TWrapRowLayout::Insert(int index, QLayoutItem* item) {
    if (index < 0 || index > items_.size()) {
        // Appended: after the stretch when there is one.
        items_.append(item);
    } else {
        // Inserted at a place up to the stretch's: before the stretch.
        items_.insert(index, item);
        // With three items and then AddStretch, rightFrom_ is 3: inserting at 3 moves it to 4, so
        // the new item ends the left part, while appending leaves it at 3 and the item joins the
        // right part.
        if (rightFrom_ >= 0 && index <= rightFrom_) ++rightFrom_;
    }
    invalidate();
}

void TWrapRowLayout::InsertWidget(int index, QWidget* widget) {
    // Makes the widget a child of the layout's parent widget, which setGeometry's coordinates
    // refer to.
    addChildWidget(widget);
    Insert(index, new QWidgetItem(widget));
}

void TWrapRowLayout::InsertSpacing(int index, int width) {
    Insert(index, new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
}

void TWrapRowLayout::AddStretch() { rightFrom_ = static_cast<int>(items_.size()); }

void TWrapRowLayout::addItem(QLayoutItem* item) { Insert(-1, item); }

int TWrapRowLayout::count() const { return static_cast<int>(items_.size()); }

QLayoutItem* TWrapRowLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}

QLayoutItem* TWrapRowLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    // Taking an item from the left part moves the mark along with the items behind it; taking one
    // from the right part leaves it.
    if (rightFrom_ > index) --rightFrom_;
    invalidate();
    return items_.takeAt(index);
}

Qt::Orientations TWrapRowLayout::expandingDirections() const { return {}; }

bool TWrapRowLayout::hasHeightForWidth() const { return true; }

int TWrapRowLayout::heightForWidth(int width) const { return Arrange(QRect(0, 0, width, 0), false); }

int TWrapRowLayout::Gap() const {
    if (spacing() >= 0) return spacing();
    const QWidget* owner = parentWidget();
    const QStyle* style = owner != nullptr ? owner->style() : nullptr;
    // A style may answer -1 for this metric, which would make items overlap, hence the lower bound
    // of 0. The gap serves between rows too.
    return style != nullptr ? std::max(0, style->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, owner)) : 6;
}

QSize TWrapRowLayout::minimumSize() const {
    // The widest item alone in a row; the height a row of the highest item takes.
    QSize size;
    for (const QLayoutItem* item : items_) {
        if (!item->isEmpty()) size = size.expandedTo(item->sizeHint());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize TWrapRowLayout::sizeHint() const {
    // Everything in one row.
    int width = 0, height = 0, shown = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        width += hint.width();
        height = std::max(height, hint.height());
        ++shown;
    }
    const QMargins m = contentsMargins();
    // Three shown items of 20, 30 and 40 with a gap of 6 need 90 + 2 * 6 = 102, plus the margins.
    return QSize(width + std::max(0, shown - 1) * Gap() + m.left() + m.right(), height + m.top() + m.bottom());
}

void TWrapRowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    Arrange(rect, true);
}

// Just the left, top and width of rect matter, so heightForWidth can pass a height of 0. Without
// apply no item is touched.
int TWrapRowLayout::Arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int gap = Gap();
    // QRect::right() is the last pixel inside, left + width - 1, which explains the - 1 and + 1 in
    // the comparisons below.
    const int left = area.left(), right = std::max(area.left(), area.right());
    // The rows: each a run of items; laid out once they are complete.
    struct TPlaced {
        QLayoutItem* item;
        QSize size;
    };
    std::vector<TPlaced> row;
    int y = area.top();
    int x = left;
    int rowHeight = 0;
    bool anyRow = false;
    const auto finishRow = [&] {
        if (row.empty()) return;
        int at = left;
        for (const TPlaced& p : row) {
            // Items are centred in the row's height, known only when the row is complete: a 16
            // high item in a 24 high row starts 4 lower.
            if (apply) {
                p.item->setGeometry(QRect(QPoint(at, y + (rowHeight - p.size.height()) / 2), p.size));
            }
            at += p.size.width() + gap;
        }
        y += rowHeight + gap;
        row.clear();
        x = left;
        rowHeight = 0;
        anyRow = true;
    };
    const int first = rightFrom_ >= 0 ? rightFrom_ : static_cast<int>(items_.size());
    // The left items, row after row.
    for (int i = 0; i < first; ++i) {
        QLayoutItem* item = items_[i];
        if (item->isEmpty()) continue;
        const QSize size = item->sizeHint();
        // With 100 pixels and a gap of 6, items of 40, 40 and 30 start at 0, 46 and 92; the third
        // would end at 121, beyond 99, and wraps. The first item of a row is taken even if it is
        // too wide, so no empty row arises.
        if (!row.empty() && x + size.width() - 1 > right) finishRow();
        row.push_back({item, size});
        x += size.width() + gap;
        rowHeight = std::max(rowHeight, size.height());
    }
    // The right items: beside the last left row when they fit there, else in rows of their own.
    int rightWidth = 0;
    std::vector<TPlaced> rightItems;
    for (int i = first; i < items_.size(); ++i) {
        QLayoutItem* item = items_[i];
        if (item->isEmpty()) continue;
        rightItems.push_back({item, item->sizeHint()});
        rightWidth += item->sizeHint().width() + (rightItems.size() > 1 ? gap : 0);
    }
    if (!rightItems.empty()) {
        if (!row.empty() && x + rightWidth - 1 > right) finishRow();
        // What is in the row stays at the left; the right items end at the right edge.
        std::vector<TPlaced> leftPart = row;
        const int leftHeight = rowHeight;
        row.clear();
        // x already includes the gap after the last left item. In an area of 200 with x at 92,
        // right items 66 wide start at max(92, 134) = 134 and end at pixel 199.
        int rx = std::max(x, right + 1 - rightWidth);
        int height = leftHeight;
        for (const TPlaced& p : rightItems) height = std::max(height, p.size.height());
        if (apply) {
            int at = left;
            for (const TPlaced& p : leftPart) {
                p.item->setGeometry(QRect(QPoint(at, y + (height - p.size.height()) / 2), p.size));
                at += p.size.width() + gap;
            }
        }
        // Right items that are wider together than the row wrap among themselves.
        x = rx;
        rowHeight = height;
        for (const TPlaced& p : rightItems) {
            if (x != rx && x + p.size.width() - 1 > right) {
                y += rowHeight + gap;
                x = left;
                rowHeight = p.size.height();
            }
            if (apply) p.item->setGeometry(QRect(QPoint(x, y + (rowHeight - p.size.height()) / 2), p.size));
            x += p.size.width() + gap;
        }
        y += rowHeight + gap;
        anyRow = true;
    } else {
        finishRow();
    }
    // y stands one gap below the last row: two rows of 24 with a gap of 6 leave it at 60, and 54
    // are used. With nothing shown, only the margins remain.
    const int used = anyRow ? y - gap - area.top() : 0;
    const QMargins m = contentsMargins();
    return used + m.top() + m.bottom();
}

// =============================================================================== column scroll

TColumnScrollArea::TColumnScrollArea(QWidget* column, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    setWidget(column);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

int TColumnScrollArea::WidthFor(int height) const {
    const QWidget* column = widget();
    if (column == nullptr) return 0;
    const int width = column->sizeHint().width();
    // For a column 120 wide with a minimum height of 400 and a bar of 16, a height of 380 gives
    // 136 and a height of 400 gives 120.
    const bool bar = height < column->minimumSizeHint().height();
    return width + (bar ? verticalScrollBar()->sizeHint().width() : 0);
}

QSize TColumnScrollArea::sizeHint() const {
    const QWidget* column = widget();
    if (column == nullptr) return QScrollArea::sizeHint();
    return QSize(WidthFor(column->sizeHint().height()), column->sizeHint().height());
}

QSize TColumnScrollArea::minimumSizeHint() const {
    // As low as one control of the column, as wide as the column with its bar.
    const QWidget* column = widget();
    if (column == nullptr) return QScrollArea::minimumSizeHint();
    // Height 0 asks for the width with the bar whenever the column has a positive minimum height.
    return QSize(WidthFor(0), std::min(column->minimumSizeHint().height(), 48));
}

void TColumnScrollArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    const int width = WidthFor(event->size().height());
    // Setting the width causes another resize. The width depends on the height alone, so the next
    // pass finds both limits already equal to it and the recursion ends.
    if (width != minimumWidth() || width != maximumWidth()) setFixedWidth(width);
}

}  // namespace nemrix
