#include "uikit/ui/KitListBox.h"

#include "uikit/KitClass.h"
#include "uikit/KitIniCtrl.h"

#include <QHeaderView>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <algorithm>

namespace nemrix {

namespace {

// Sizes every row to the list's item height and has the outer control draw it.
class TRowDelegate : public QStyledItemDelegate {
public:
    explicit TRowDelegate(TKitListBox& owner) : QStyledItemDelegate(owner.List()), owner_(owner) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        owner_.DrawListItem(*painter, index.row(), option.rect, option.state.testFlag(QStyle::State_Selected));
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), owner_.ItemHeight()};
    }

private:
    TKitListBox& owner_;
};

}  // namespace

// ===================================================================================== inner list

TKitMyListBox::TKitMyListBox(TKitListBox& owner) : QListWidget(&owner), owner_(owner) {
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TKitMyListBox::paintEvent(QPaintEvent* event) {
    QListWidget::paintEvent(event);
    QPainter painter(viewport());
    owner_.PaintVerticalLines(painter, viewport()->rect());
}

// ===================================================================================== list box

TKitListBox::TKitListBox(QWidget* parent) : QWidget(parent) {
    headerModel_ = new QStandardItemModel(this);
    header_ = new QHeaderView(Qt::Horizontal, this);
    header_->setModel(headerModel_);
    header_->setSectionsClickable(true);
    header_->setStretchLastSection(false);
    header_->setMinimumSectionSize(0);
    header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header_->setFocusPolicy(Qt::NoFocus);
    list_ = new TKitMyListBox(*this);
    list_->setItemDelegate(new TRowDelegate(*this));
    connect(header_, &QHeaderView::sectionResized, this, [this](int index, int, int width) {
        if (applyingSections_ || index < 0 || index >= static_cast<int>(sections_.size())) return;
        sections_[static_cast<std::size_t>(index)].Width = width;
        Repaint();
        if (OnHeaderSized) OnHeaderSized(*this, index, width);
        if (OnHeaderSectionResize) OnHeaderSectionResize(*this);
    });
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        if (OnSelect) OnSelect(*this);
    });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
        if (OnDblClick) OnDblClick(*this);
    });
    sections_.push_back(THeaderSection{});
    ApplySections();
    ApplySelectionMode();
    resize(100, 100);
    Realign();
}

TKitListBox::~TKitListBox() {
    TKitIniCtrl* ini = IniControl();
    if (ini != nullptr) {
        const std::string widths = GetColumnWidths().toStdString();
        if (widths.empty())
            ini->DeleteKey(Section, IniKey);
        else
            ini->WriteString(Section, IniKey, widths);
    }
    if (OnIniWriteData) OnIniWriteData(*this, ini, Section);
}

TKitIniCtrl* TKitListBox::IniControl() const {
    switch (IniUse) {
        case TKitIniUse::ioUseLink: return IniLink.data();
        case TKitIniUse::ioUseGlobal: return KitApplication() ? KitApplication()->IniCtrl() : nullptr;
        case TKitIniUse::ioNone: break;
    }
    return nullptr;
}

void TKitListBox::Loaded() {
    TKitIniCtrl* ini = IniControl();
    if (ini != nullptr) {
        const std::string widths = ini->ReadString(Section, IniKey, std::string());
        if (!widths.empty()) SetColumnWidths(QString::fromStdString(widths));
    }
    if (OnIniReadData) OnIniReadData(*this, ini, Section);
}

int TKitListBox::GetIntProp(int index) const {
    switch (index) {
        case 0: return headerHeight_;
        case 1: return ItemIndex();
        case 2: {
            const QModelIndex top = list_->indexAt(QPoint(1, 1));
            return top.isValid() ? top.row() : 0;
        }
        case 3: return SelCount();
        case 4: return itemHeight_;
        case 5: return static_cast<int>(sections_.size());
        default: return 0;
    }
}

void TKitListBox::SetIntProp(int index, int value) {
    switch (index) {
        case 0: SetHeaderHeight(value); break;
        case 1: SetItemIndex(value); break;
        case 2:
            if (value >= 0 && value < Count()) list_->scrollToItem(list_->item(value), QAbstractItemView::PositionAtTop);
            break;
        case 4: SetItemHeight(value); break;
        default: break;
    }
}

// ---- header

void TKitListBox::ApplySections() {
    applyingSections_ = true;
    headerModel_->setColumnCount(static_cast<int>(sections_.size()));
    for (int i = 0; i < static_cast<int>(sections_.size()); ++i) {
        const THeaderSection& section = sections_[static_cast<std::size_t>(i)];
        auto* item = new QStandardItem(section.Text);
        item->setTextAlignment(section.Alignment | Qt::AlignVCenter);
        headerModel_->setHorizontalHeaderItem(i, item);
        header_->resizeSection(i, section.Width);
    }
    applyingSections_ = false;
    Repaint();
}

void TKitListBox::SetHeaderSections(const std::vector<THeaderSection>& sections) {
    sections_ = sections;
    ApplySections();
}

void TKitListBox::AddHeaderSection(const QString& text, int width, Qt::Alignment alignment) {
    sections_.push_back(THeaderSection{text, width, alignment});
    ApplySections();
}

void TKitListBox::SetHeaderHeight(int height) {
    headerHeight_ = std::max(0, height);
    Realign();
}

void TKitListBox::SetHeaderVisible(bool on) {
    headerVisible_ = on;
    Realign();
}

void TKitListBox::SetAllowResize(bool on) {
    allowResize_ = on;
    header_->setSectionResizeMode(on ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void TKitListBox::SetHeaderHotTrack(bool on) {
    hotTrack_ = on;
    header_->setHighlightSections(on);
}

void TKitListBox::SetHeaderFlat(bool on) {
    // The platform header has one look; the setting is kept.
    flat_ = on;
}

QString TKitListBox::GetColumnWidths() const {
    QStringList widths;
    for (const THeaderSection& section : sections_) widths << QString::number(section.Width);
    return widths.join(QLatin1Char(','));
}

void TKitListBox::SetColumnWidths(const QString& text) {
    const QStringList tokens = text.split(QLatin1Char(','));
    for (int i = 0; i < tokens.size(); ++i) {
        if (static_cast<int>(sections_.size()) < i + 1) {
            if (static_cast<int>(sections_.size()) >= kMaxSections) break;
            sections_.push_back(
                THeaderSection{QStringLiteral("S. %1").arg(i + 1), header_->defaultSectionSize(), Qt::AlignLeft});
        }
        bool ok = false;
        const int width = tokens[i].trimmed().toInt(&ok);
        if (ok && width >= 0 && width <= 32767) sections_[static_cast<std::size_t>(i)].Width = width;
    }
    ApplySections();
}

// ---- rows

QStringList TKitListBox::Items() const {
    QStringList items;
    for (int i = 0; i < list_->count(); ++i) items << list_->item(i)->text();
    return items;
}

void TKitListBox::SetItems(const QStringList& items) {
    list_->clear();
    list_->addItems(items);
}

void TKitListBox::AddItem(const QString& item) { list_->addItem(item); }

int TKitListBox::Count() const { return list_->count(); }

void TKitListBox::Clear() { list_->clear(); }

bool TKitListBox::Selected(int row) const {
    const QListWidgetItem* item = list_->item(row);
    return item != nullptr && item->isSelected();
}

void TKitListBox::SetSelected(int row, bool on) {
    if (QListWidgetItem* item = list_->item(row)) item->setSelected(on);
}

int TKitListBox::SelCount() const { return static_cast<int>(list_->selectedItems().size()); }

int TKitListBox::ItemIndex() const { return list_->currentRow(); }

void TKitListBox::SetItemIndex(int row) { list_->setCurrentRow(row); }

void TKitListBox::SetItemHeight(int height) {
    itemHeight_ = std::max(1, height);
    list_->doItemsLayout();
    Repaint();
}

void TKitListBox::ApplySelectionMode() {
    if (!multiSelect_) {
        list_->setSelectionMode(QAbstractItemView::SingleSelection);
    } else {
        list_->setSelectionMode(extendedSelect_ ? QAbstractItemView::ExtendedSelection
                                                : QAbstractItemView::MultiSelection);
    }
}

void TKitListBox::SetMultiSelect(bool on) {
    multiSelect_ = on;
    ApplySelectionMode();
}

void TKitListBox::SetExtendedSelect(bool on) {
    extendedSelect_ = on;
    ApplySelectionMode();
}

void TKitListBox::SetDelimiter(QChar delimiter) {
    delimiter_ = delimiter;
    Repaint();
}

// ---- look

void TKitListBox::SetColor(TColor color) {
    color_ = color;
    Repaint();
}
void TKitListBox::SetSelectedColor(TColor color) {
    selectedColor_ = color;
    Repaint();
}
void TKitListBox::SetSelectedFontColor(TColor color) {
    selectedFontColor_ = color;
    Repaint();
}
void TKitListBox::SetAlternateColors(bool on) {
    alternateColors_ = on;
    Repaint();
}
void TKitListBox::SetAltLineColor(TColor color) {
    altLineColor_ = color;
    Repaint();
}
void TKitListBox::SetAltFontColor(TColor color) {
    altFontColor_ = color;
    Repaint();
}
void TKitListBox::SetGridLines(TGridLines lines) {
    gridLines_ = lines;
    Repaint();
}
void TKitListBox::SetGridVertColor(TColor color) {
    gridVertColor_ = color;
    Repaint();
}
void TKitListBox::SetGridHorzColor(TColor color) {
    gridHorzColor_ = color;
    Repaint();
}

void TKitListBox::Repaint() { list_->viewport()->update(); }

// ---- layout

void TKitListBox::Realign() {
    const int top = headerVisible_ ? headerHeight_ : 0;
    header_->setVisible(headerVisible_);
    header_->setGeometry(0, 0, width(), headerHeight_);
    list_->setGeometry(0, top, width(), std::max(0, height() - top));
    Repaint();
}

void TKitListBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Realign();
}

QStringList TKitListBox::SplitCells(const QString& row, QChar delimiter) {
    QStringList cells = row.split(delimiter);
    if (!cells.isEmpty() && cells.last().isEmpty() && row.endsWith(delimiter)) cells.removeLast();
    return cells;
}

std::vector<QRect> TKitListBox::CellRects(const std::vector<THeaderSection>& sections, const QRect& row,
                                          int clientWidth) {
    std::vector<QRect> rects;
    int left = row.left();
    for (const THeaderSection& section : sections) {
        const int right = std::min(left + section.Width - 1, clientWidth - 1);
        // Rectangles as the drawing takes them: right and bottom edges outside.
        rects.push_back(QRect(QPoint(left + 1, row.top()), QPoint(right - 1, row.bottom())));
        left = right + 1;
    }
    return rects;
}

std::vector<int> TKitListBox::VerticalLinePositions(const std::vector<THeaderSection>& sections, int left,
                                                    int clientWidth) {
    std::vector<int> positions;
    int x = left;
    for (const THeaderSection& section : sections) {
        x += section.Width;
        if (std::abs(x - clientWidth) > 1) positions.push_back(x - 1);
    }
    return positions;
}

// ---- drawing

void TKitListBox::DrawListItem(QPainter& painter, int row, const QRect& rect, bool selected) {
    const QListWidgetItem* item = list_->item(row);
    if (item == nullptr) return;
    QColor background;
    QColor font;
    QFont textFont = list_->font();
    if (selected) {
        background = KitColor(selectedColor_);
        font = KitColor(selectedFontColor_);
    } else if (alternateColors_ && row % 2 == 1) {
        background = KitColor(altLineColor_);
        font = KitColor(altFontColor_);
    } else {
        background = KitColor(color_);
        font = list_->palette().color(QPalette::Text);
    }
    if (!isEnabled()) font = KitColor(clInactiveCaption);
    painter.fillRect(rect, background);

    const QString text = item->text();
    if (text.trimmed().isEmpty()) return;
    painter.setFont(textFont);
    painter.setPen(font);
    const int clientWidth = list_->viewport()->width();
    if (sections_.empty()) {
        painter.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    } else {
        const QStringList cells = SplitCells(text, delimiter_);
        const std::vector<QRect> rects = CellRects(sections_, rect, clientWidth);
        for (std::size_t i = 0; i < rects.size() && i < static_cast<std::size_t>(cells.size()); ++i) {
            if (rects[i].width() <= 0) continue;
            painter.save();
            painter.setClipRect(rects[i]);
            painter.drawText(rects[i], sections_[i].Alignment | Qt::AlignVCenter | Qt::TextSingleLine,
                             cells[static_cast<int>(i)]);
            painter.restore();
        }
    }
    if (gridLines_ == glHorizontal || gridLines_ == glBoth) {
        painter.setPen(QPen(KitColor(gridHorzColor_), 1));
        painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    }
}

void TKitListBox::PaintVerticalLines(QPainter& painter, const QRect& area) {
    if (gridLines_ != glVertical && gridLines_ != glBoth) return;
    // Drawn over the whole list area once a row with text is shown.
    bool anyText = false;
    for (int i = 0; i < list_->count() && !anyText; ++i) {
        anyText = !list_->item(i)->text().trimmed().isEmpty() && list_->visualItemRect(list_->item(i)).intersects(area);
    }
    if (!anyText) return;
    painter.setPen(QPen(KitColor(gridVertColor_), 1));
    for (int x : VerticalLinePositions(sections_, 0, area.width())) painter.drawLine(x, area.top(), x, area.bottom());
}

}  // namespace nemrix
