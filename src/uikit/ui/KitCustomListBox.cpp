/*
 * Shows, sorts and edits a list of text rows on top of QListView. The strings and their objects
 * lie in a model the list owns, or come from events in virtual mode. The view asks the delegate to
 * measure and paint, and the delegate hands this back to MeasureItem and PaintItem. Setters that
 * affect the layout end in Rebuild, which applies the properties to the view. While programmatic_
 * is above 0, selection changes do not reach OnSelect. For in-place editing StartEdit lays an
 * editor over a row, EditorKey stores or drops its text and EndEdit removes it.
 */
#include "uikit/ui/KitCustomListBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

#include "uikit/Kit3DCaption.h"
#include "uikit/KitDraw.h"

namespace nemrix {

namespace {

// Hands painting and measuring of the items to the list.
class TKitListDelegate : public QStyledItemDelegate {
public:
    // The list is passed as parent because setItemDelegate takes no ownership; as a child the
    // delegate is deleted with the list, so the reference stays valid.
    explicit TKitListDelegate(TKitCustomListBox& list) : QStyledItemDelegate(&list), list_(list) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        const bool focused = (option.state & QStyle::State_HasFocus) && list_.hasFocus();
        list_.PaintItem(*p, index.row(), option.rect, (option.state & QStyle::State_Selected) != 0, focused);
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        // With the horizontal scroll bar the rows are as wide as the widest item, which gives the
        // view something to scroll. Otherwise a row is as wide as the viewport.
        const int width = list_.LargeTextOptions() == TKitListBoxLargeTextOptions::lbltHorzScrollBar && !list_.MultiLine()
                              ? std::max(list_.WidestItem(), list_.viewport()->width())
                              : list_.viewport()->width();
        return QSize(width, list_.MeasureItem(index.row()));
    }

private:
    TKitCustomListBox& list_;
};

int CompareTexts(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive); }

// The border's width: the platform's sunken client edge of a single border.
int BorderWidth(TListBoxBorderStyle style) { return style == TListBoxBorderStyle::bsSingle ? 2 : 0; }

}  // namespace

// ---- model

int TKitListBoxModel::rowCount(const QModelIndex& parent) const {
    // Rows have no children, so the list stays flat. At the top level the count comes from
    // virtualCount or from the stored texts, depending on the mode, and both are kept side by
    // side.
    if (parent.isValid()) return 0;
    return owner_.VirtualMode() ? virtualCount : int(texts.size());
}

QVariant TKitListBoxModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return QVariant();
    return owner_.GetItemText(index.row());
}

// ---- editor

TKitCustomListBoxEdit::TKitCustomListBoxEdit(TKitCustomListBox& list, bool frame)
    : QPlainTextEdit(list.viewport()), list_(list), fieldLeave_(this, [this] { list_.EditorLeft(); }) {
    setFrameShape(frame ? QFrame::Box : QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab then arrives as a key press, where EditorKey accepts it, so it neither moves the focus
    // nor enters the text.
    setTabChangesFocus(false);
    setFont(list.font());
    document()->setDocumentMargin(1);
}

void TKitCustomListBoxEdit::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape end the editing inside this call. The editor survives it because EndEdit
    // uses deleteLater, so the event can still be tested afterwards.
    list_.EditorKey(event);
    if (!event->isAccepted()) QPlainTextEdit::keyPressEvent(event);
}

void TKitCustomListBoxEdit::focusInEvent(QFocusEvent* event) {
    fieldLeave_.FocusIn(*event);
    QPlainTextEdit::focusInEvent(event);
}

void TKitCustomListBoxEdit::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    fieldLeave_.FocusOut(*event);
}

// ---- list box

TKitCustomListBox::TKitCustomListBox(QWidget* parent)
    : QListView(parent), model_(std::make_unique<TKitListBoxModel>(*this)), font3D_(std::make_unique<TKit3DCaption>()) {
    setModel(model_.get());
    setItemDelegate(new TKitListDelegate(*this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Without tracking, mouse moves arrive only while a button is held, and the tool-tip of wide
    // items could not follow the pointer.
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    font3D_->OnChange = [this](QObject*) { CaptionChanged(); };
    // The selection model is created by setModel, so this connection has to come after it. The
    // counter is tested when the signal arrives, which is why methods raise it around the change
    // itself.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (programmatic_ == 0) Select();
    });
    ApplySelectionMode();
    Rebuild();
}

TKitCustomListBox::~TKitCustomListBox() {
    font3D_->OnChange = nullptr;
    if (editor_ != nullptr) {
        TKitCustomListBoxEdit* e = editor_;
        // The pointer is cleared first so that a focus loss during the deletion, which leads to
        // EditorLeft, finds no editor to end.
        editor_ = nullptr;
        delete e;
    }
    // The tool-tip label has no parent, so no other widget deletes it.
    delete hint_;
    // The model is a member and is destroyed before the QListView base, so the view has to let go
    // of it here.
    setModel(nullptr);
}

// ---- items

void TKitCustomListBox::SetItems(const QStringList& items) {
    ++programmatic_;
    model_->beginResetModel();
    model_->texts = items;
    // Texts and objects are parallel: entry i of one belongs to entry i of the other. New items
    // start with empty objects, so objects of the former items are lost.
    model_->objects.assign(size_t(items.size()), QVariant());
    if (sorted_) {
        std::vector<int> order(size_t(items.size()));
        for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
        // The sort is stable and ignores case, so texts that differ only in case keep the order in
        // which they were given.
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return CompareTexts(items[a], items[b]) < 0; });
        QStringList sortedItems;
        for (int i : order) sortedItems.append(items[i]);
        model_->texts = sortedItems;
    }
    model_->endResetModel();
    --programmatic_;
    RecomputeWidest();
}

// Finds the first row that sorts after the text, so an equal text goes behind those already there:
// adding "b" to a, B, c gives place 2. The rows must already be in order.
int TKitCustomListBox::SortedPlace(const QString& text) const {
    const QStringList& t = model_->texts;
    int at = 0;
    while (at < t.size() && CompareTexts(t[at], text) <= 0) ++at;
    return at;
}

int TKitCustomListBox::Add(const QString& text, const QVariant& object) {
    const int at = sorted_ ? SortedPlace(text) : int(model_->texts.size());
    ++programmatic_;
    model_->beginInsertRows(QModelIndex(), at, at);
    model_->texts.insert(at, text);
    model_->objects.insert(model_->objects.begin() + at, object);
    model_->endInsertRows();
    --programmatic_;
    // The width is updated after the model change has ended, because ItemAdded reads the text back
    // by its row.
    ItemAdded(at);
    return at;
}

void TKitCustomListBox::Insert(int index, const QString& text) {
    // An index outside the list is moved to the nearest end: in a list of three, -5 becomes 0 and
    // 99 becomes 3. The sorted flag is not consulted; Add is the method that looks for the sorted
    // place.
    const int at = std::clamp(index, 0, int(model_->texts.size()));
    ++programmatic_;
    model_->beginInsertRows(QModelIndex(), at, at);
    model_->texts.insert(at, text);
    model_->objects.insert(model_->objects.begin() + at, QVariant());
    model_->endInsertRows();
    --programmatic_;
    ItemAdded(at);
}

void TKitCustomListBox::Delete(int index) {
    if (index < 0 || index >= model_->texts.size()) return;
    // The text is copied before the row goes, because ItemRemoved needs it to tell whether the
    // widest item has left.
    const QString text = model_->texts[index];
    ++programmatic_;
    model_->beginRemoveRows(QModelIndex(), index, index);
    model_->texts.removeAt(index);
    model_->objects.erase(model_->objects.begin() + index);
    model_->endRemoveRows();
    --programmatic_;
    ItemRemoved(text);
}

void TKitCustomListBox::Clear() {
    ++programmatic_;
    model_->beginResetModel();
    model_->texts.clear();
    model_->objects.clear();
    model_->endResetModel();
    --programmatic_;
    horizontalScrollBar()->setValue(0);
    widest_ = 0;
    Rebuild();
}

QString TKitCustomListBox::Item(int index) const {
    return index >= 0 && index < model_->texts.size() ? model_->texts[index] : QString();
}

void TKitCustomListBox::SetItem(int index, const QString& text) {
    if (index < 0 || index >= model_->texts.size()) return;
    const QString old = model_->texts[index];
    model_->texts[index] = text;
    const QModelIndex i = model_->index(index);
    Q_EMIT model_->dataChanged(i, i);
    // The old text may have been the widest and the new one may be wider still, so the width is
    // checked for both. The new text is already stored, so a recount sees it. The row keeps its
    // place even in a sorted list.
    ItemRemoved(old);
    ItemAdded(index);
}

QVariant TKitCustomListBox::Object(int index) const {
    if (virtualMode_) {
        QVariant object;
        if (OnDataObject && index >= 0 && index < Count()) OnDataObject(const_cast<TKitCustomListBox*>(this), index, object);
        return object;
    }
    return index >= 0 && size_t(index) < model_->objects.size() ? model_->objects[size_t(index)] : QVariant();
}

int TKitCustomListBox::Count() const { return model_->rowCount(); }

void TKitCustomListBox::SetCount(int count) {
    ++programmatic_;
    model_->beginResetModel();
    // This number counts as the row count only in virtual mode; a negative one becomes 0.
    model_->virtualCount = std::max(0, count);
    model_->endResetModel();
    --programmatic_;
}

void TKitCustomListBox::SetSorted(bool value) {
    if (value == sorted_) return;
    sorted_ = value;
    // Switching sorting off leaves the rows in their present order. Texts and objects are sorted
    // as pairs so that each object stays with its text; in virtual mode there is nothing stored to
    // sort.
    if (sorted_ && !virtualMode_) {
        std::vector<std::pair<QString, QVariant>> entries;
        for (int i = 0; i < model_->texts.size(); ++i) entries.emplace_back(model_->texts[i], model_->objects[size_t(i)]);
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return CompareTexts(a.first, b.first) < 0; });
        ++programmatic_;
        model_->beginResetModel();
        for (size_t i = 0; i < entries.size(); ++i) {
            model_->texts[int(i)] = entries[i].first;
            model_->objects[i] = entries[i].second;
        }
        model_->endResetModel();
        --programmatic_;
    }
}

int TKitCustomListBox::ItemIndex() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TKitCustomListBox::SetItemIndex(int index) {
    ++programmatic_;
    if (index < 0 || index >= Count()) {
        // An index outside the list, such as -1, clears both the selection and the current item,
        // so ItemIndex answers -1 afterwards.
        selectionModel()->clear();
    } else {
        selectionModel()->setCurrentIndex(model_->index(index),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(model_->index(index));
    }
    --programmatic_;
}

bool TKitCustomListBox::Selected(int index) const {
    return index >= 0 && index < Count() && selectionModel()->isSelected(model_->index(index));
}

void TKitCustomListBox::SetSelected(int index, bool value) {
    if (index < 0 || index >= Count()) return;
    ++programmatic_;
    // In a single-selection list a newly selected row replaces the old one and becomes current.
    // The other branch changes just the given row and leaves the current item as it was.
    if (!multiSelect_ && value)
        selectionModel()->setCurrentIndex(model_->index(index), QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->select(model_->index(index), value ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
    --programmatic_;
}

int TKitCustomListBox::SelCount() const { return int(selectionModel()->selectedRows().size()); }

int TKitCustomListBox::TopIndex() const {
    // The row under the viewport's top left corner is taken as the first visible one; an empty
    // list answers 0.
    const QModelIndex i = indexAt(QPoint(1, 1));
    return i.isValid() ? i.row() : 0;
}

void TKitCustomListBox::SetTopIndex(int index) {
    if (index >= 0 && index < Count()) scrollTo(model_->index(index), QAbstractItemView::PositionAtTop);
}

void TKitCustomListBox::SetItemHeight(int value) {
    if (value < 1 || value == itemHeight_) return;
    itemHeight_ = value;
    Rebuild();
}

void TKitCustomListBox::SetMultiSelect(bool value) {
    if (value == multiSelect_) return;
    multiSelect_ = value;
    ApplySelectionMode();
}

void TKitCustomListBox::SetExtendedSelect(bool value) {
    if (value == extendedSelect_) return;
    extendedSelect_ = value;
    ApplySelectionMode();
}

void TKitCustomListBox::ApplySelectionMode() {
    // A multi-select list never hides its selection.
    if (multiSelect_) hideSelection_ = false;
    // The extended flag has an effect only together with multi-select. Extended selection uses
    // Ctrl and Shift, while in the plain multiple mode each click toggles a row.
    setSelectionMode(!multiSelect_     ? QAbstractItemView::SingleSelection
                     : extendedSelect_ ? QAbstractItemView::ExtendedSelection
                                       : QAbstractItemView::MultiSelection);
}

// ---- look

namespace {
// Tells whether the value really changed, so that a setter called with the present value costs no
// repaint or layout.
template <typename T>
bool Store(T& field, T value) {
    if (field == value) return false;
    field = value;
    return true;
}
}  // namespace

void TKitCustomListBox::SetColor(TColor value) {
    if (Store(color_, value)) Rebuild();
}
void TKitCustomListBox::SetFontColor(TColor value) {
    if (Store(fontColor_, value)) viewport()->update();
}
void TKitCustomListBox::SetSelectedColor(TColor value) {
    if (Store(selectedColor_, value)) viewport()->update();
}
void TKitCustomListBox::SetSelectedFontColor(TColor value) {
    if (Store(selectedFontColor_, value)) viewport()->update();
}
void TKitCustomListBox::SetSelectedFontStyle(TFontStyles value) {
    if (Store(selectedFontStyle_, value)) viewport()->update();
}
void TKitCustomListBox::SetDisabledColor(TColor value) {
    if (Store(disabledColor_, value)) Rebuild();
}
void TKitCustomListBox::SetHideSelection(bool value) {
    // The request is dropped for a multi-select list, which keeps the rule that ApplySelectionMode
    // enforces when the mode is switched.
    if (Store(hideSelection_, value && !multiSelect_)) viewport()->update();
}
void TKitCustomListBox::SetHideFocus(bool value) {
    if (Store(hideFocus_, value)) viewport()->update();
}
void TKitCustomListBox::SetBeveledFocus(bool value) {
    if (Store(beveledFocus_, value)) viewport()->update();
}
void TKitCustomListBox::SetBevelFocusShadowColor(TColor value) {
    if (Store(bevelShadow_, value)) viewport()->update();
}
void TKitCustomListBox::SetBevelFocusLightColor(TColor value) {
    if (Store(bevelLight_, value)) viewport()->update();
}
void TKitCustomListBox::SetHorzGridLine(bool value) {
    if (Store(horzGridLine_, value)) viewport()->update();
}
void TKitCustomListBox::SetHorzGridColor(TColor value) {
    if (Store(horzGridColor_, value)) viewport()->update();
}
void TKitCustomListBox::SetHorzGridStyle(Qt::PenStyle value) {
    if (Store(horzGridStyle_, value)) viewport()->update();
}
void TKitCustomListBox::SetMargin(int value) {
    if (Store(margin_, std::clamp(value, 0, 255))) Rebuild();
}
void TKitCustomListBox::SetFlat(bool value) {
    if (Store(flat_, value)) Rebuild();
}
void TKitCustomListBox::SetBorderStyle(TListBoxBorderStyle value) {
    if (Store(borderStyle_, value)) Rebuild();
}
void TKitCustomListBox::SetVerticalScrollBar(bool value) {
    if (Store(verticalScrollBar_, value)) Rebuild();
}
void TKitCustomListBox::SetTransparent(bool value) {
    if (Store(transparent_, value)) Rebuild();
}
void TKitCustomListBox::SetFont3D(const TKit3DCaption& value) { font3D_->Assign(&value); }
void TKitCustomListBox::SetMeasureItemEvent(bool value) {
    if (Store(measureItemEvent_, value)) Rebuild();
}
void TKitCustomListBox::SetItemAutoHeight(bool value) {
    if (Store(itemAutoHeight_, value)) Rebuild();
}

void TKitCustomListBox::SetMultiLine(bool value) {
    if (!Store(multiLine_, value)) return;
    // Wrapped lines and the treatments of over-long single lines exclude each other: each of the
    // two setters resets the other property, so the last one set wins.
    if (multiLine_) largeText_ = TKitListBoxLargeTextOptions::lbltNone;
    RecomputeWidest();
}

void TKitCustomListBox::SetLargeTextOptions(TKitListBoxLargeTextOptions value) {
    if (!Store(largeText_, value)) return;
    if (value != TKitListBoxLargeTextOptions::lbltNone) multiLine_ = false;
    if (value != TKitListBoxLargeTextOptions::lbltShowHint) HideHint();
    RecomputeWidest();
}

void TKitCustomListBox::SetVirtualMode(bool value) {
    if (!Store(virtualMode_, value)) return;
    // The open editor belongs to a row of the former source. It is closed before the model is
    // reset, since rowCount answers from the other source from now on.
    if (editor_ != nullptr) EndEdit();
    model_->Reset();
    RecomputeWidest();
}

void TKitCustomListBox::CaptionChanged() {
    // The depth of the 3D caption is part of the item width, so a change of the caption can alter
    // the horizontal range and not just the look.
    RecomputeWidest();
    viewport()->update();
}

// The view follows the properties: item heights, scroll bars, colours and the border.
void TKitCustomListBox::Rebuild() {
    const bool variable = itemAutoHeight_ || measureItemEvent_ || multiLine_;
    // With uniform sizes QListView measures one row and uses its height for all, which would be
    // wrong as soon as an event or wrapped text can make rows differ.
    setUniformItemSizes(!variable);
    setVerticalScrollBarPolicy(verticalScrollBar_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    const bool horz = largeText_ == TKitListBoxLargeTextOptions::lbltHorzScrollBar && !multiLine_;
    setHorizontalScrollBarPolicy(horz ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setWordWrap(multiLine_);
    const int b = BorderWidth(borderStyle_);
    // The margins keep the viewport clear of the border, which DrawBorder paints on the list
    // itself.
    setViewportMargins(b, b, b, b);
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Base, KitColor(Background()));
    viewport()->setPalette(p);
    // In a transparent list an automatic fill would cover the parent's background before the rows
    // are drawn.
    viewport()->setAutoFillBackground(!transparent_);
    doItemsLayout();
    viewport()->update();
    update();
}

// ---- widths

QString TKitCustomListBox::GetItemText(int index) const {
    if (virtualMode_) {
        QString text;
        // The text is asked for anew at each call and not kept, so measuring and painting both
        // reach the handler. An index outside the count gives an empty text without asking.
        if (OnData && index >= 0 && index < Count()) OnData(const_cast<TKitCustomListBox*>(this), index, text);
        return text;
    }
    return Item(index);
}

int TKitCustomListBox::GetItemWidth(int index) const {
    // A text 100 pixels wide with a caption depth of 2 gives 106. ItemRemoved repeats this sum and
    // has to stay in step with it.
    return QFontMetrics(font()).horizontalAdvance(GetItemText(index)) + KitCaptionDepth(font3D_.get()) + 4;
}

QRect TKitCustomListBox::GetItemRect(int index) const {
    return index >= 0 && index < Count() ? visualRect(model_->index(index)) : QRect();
}

int TKitCustomListBox::HorizontalExtent() const {
    return largeText_ == TKitListBoxLargeTextOptions::lbltHorzScrollBar && !multiLine_ ? widest_ : 0;
}

void TKitCustomListBox::RecomputeWidest() {
    widest_ = 0;
    // All rows are measured here, which in virtual mode means one OnData call per row. In the
    // other modes the widest width stays 0, so PaintItem does not widen its rectangle.
    if (largeText_ == TKitListBoxLargeTextOptions::lbltHorzScrollBar && !multiLine_)
        for (int i = 0, n = Count(); i < n; ++i) widest_ = std::max(widest_, GetItemWidth(i));
    Rebuild();
}

void TKitCustomListBox::ItemAdded(int index) {
    if (largeText_ != TKitListBoxLargeTextOptions::lbltHorzScrollBar || multiLine_) return;
    const int w = GetItemWidth(index);
    // A new item can only raise the maximum, so one comparison replaces the full recount.
    if (w > widest_) {
        widest_ = w;
        doItemsLayout();
    }
}

void TKitCustomListBox::ItemRemoved(const QString& text) {
    if (largeText_ != TKitListBoxLargeTextOptions::lbltHorzScrollBar || multiLine_) return;
    // The text is no longer in the model, so its width is computed from the copy instead of
    // through GetItemWidth.
    const int w = QFontMetrics(font()).horizontalAdvance(text) + KitCaptionDepth(font3D_.get()) + 4;
    // An item narrower than the maximum cannot have set it. One of equal width may have been the
    // only such item, so all rows are measured again and the view returns to the left edge.
    if (w < widest_) return;
    horizontalScrollBar()->setValue(0);
    RecomputeWidest();
}

// ---- drawing

int TKitCustomListBox::MeasureItem(int index) const {
    int h = itemHeight_;
    // The handler receives the fixed item height and may change it; the automatic height below can
    // then raise the result but not lower it.
    if (measureItemEvent_ && OnMeasureItem) OnMeasureItem(const_cast<TKitCustomListBox*>(this), index, h);
    if (itemAutoHeight_) {
        int text = KitFontHeight(font());
        if (multiLine_) {
            // The width is kept at 1 or more for a viewport narrower than its margins. The very
            // tall rectangle leaves the wrapped text room to show its full height.
            const int w = std::max(1, viewport()->width() - 2 * margin_);
            text = QFontMetrics(font()).boundingRect(QRect(0, 0, w, 1000000), Qt::TextWordWrap, GetItemText(index)).height();
        }
        // One pixel is added because DrawItem leaves the bottom pixel row free: a font 19 high
        // turns an item height of 16 into 20.
        if (text + 1 > h) h = text + 1;
    }
    return h;
}

void TKitCustomListBox::PaintItem(QPainter& p, int index, const QRect& itemRect, bool selected, bool focused) {
    const bool enabled = isEnabled();
    // A disabled list shows no selection at all; an enabled one hides it only when asked to and
    // while the focus is elsewhere.
    const bool selectionShown = enabled && !(hideSelection_ && !hasFocus());
    const bool focusMark = enabled && !hideFocus_;
    QRect rect = itemRect;
    TColor text = fontColor_;
    QFont f = font();
    const bool highlighted = selected && selectionShown;
    if (highlighted) {
        text = selectedFontColor_;
        // The selected style replaces the font's own style instead of adding to it: with a bold
        // list font and no fsBold here, the selected row is not bold.
        f.setBold(selectedFontStyle_ & fsBold);
        f.setItalic(selectedFontStyle_ & fsItalic);
        f.setUnderline(selectedFontStyle_ & fsUnderline);
        f.setStrikeOut(selectedFontStyle_ & fsStrikeOut);
    }
    if (transparent_ && HasBackground()) {
        // The background was copied under the whole client area; a selection is filled over it.
        if (highlighted) p.fillRect(rect, KitColor(selectedColor_));
    } else {
        p.fillRect(rect, KitColor(highlighted ? selectedColor_ : Background()));
    }
    if (index >= 0 && index < Count()) {
        // The text rectangle covers the scrollable width and not just the visible part. With a
        // widest item of 300 and a margin of 2 it becomes 304, and DrawItem takes the margins off
        // again, leaving 300.
        if (widest_ > viewport()->width()) rect.setWidth(widest_ + 2 * margin_);
        p.setFont(f);
        // The callback replaces only the text drawing. The row is already filled and the font set,
        // and the grid line and focus mark follow below in both cases.
        if (DrawCallback)
            DrawCallback(p, index, rect, text);
        else
            DrawItem(p, index, rect, text);
    }
    if (horzGridLine_) {
        p.setPen(QPen(KitColor(horzGridColor_), 1, horzGridStyle_));
        p.setBrush(Qt::NoBrush);
        p.drawLine(itemRect.left(), itemRect.bottom(), itemRect.right(), itemRect.bottom());
    }
    if (focused && focusMark) {
        QRect r = itemRect;
        if (r.height() <= 0) r.setHeight(itemHeight_);
        if (beveledFocus_) {
            p.setPen(KitColor(bevelShadow_));
            p.drawLine(r.left(), r.top(), r.right(), r.top());
            p.drawLine(r.left(), r.top(), r.left(), r.bottom());
            p.setPen(KitColor(bevelLight_));
            p.drawLine(r.right(), r.top() + 1, r.right(), r.bottom());
            p.drawLine(r.left() + 1, r.bottom(), r.right(), r.bottom());
        } else {
            p.setPen(QPen(KitColor(text), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            // A one-pixel pen draws one pixel beyond the given width and height, so the rectangle
            // is reduced by 1 to keep the dotted frame inside the row.
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }
}

void TKitCustomListBox::DrawItem(QPainter& p, int index, const QRect& rect, TColor fontColor) {
    TRect r = TRect::FromQRect(rect);
    r.Left += margin_;
    r.Right -= margin_;
    // The last pixel row stays free for the horizontal grid line, which PaintItem draws at the
    // bottom of the row.
    r.Bottom -= 1;
    unsigned flags = DT_NOPREFIX | DT_VCENTER | (multiLine_ ? DT_WORDBREAK : DT_SINGLELINE);
    // The ellipsis flags do not meet word wrapping, because the setters keep multi-line and
    // large-text treatment apart.
    if (largeText_ == TKitListBoxLargeTextOptions::lbltEndEllipsis) flags |= DT_END_ELLIPSIS;
    if (largeText_ == TKitListBoxLargeTextOptions::lbltPathEllipsis) flags |= DT_PATH_ELLIPSIS;
    KitDrawCaption(p, GetItemText(index), font3D_.get(), nullptr, isEnabled() ? kcEnabled : 0u, flags, r, fontColor,
                   Background());
}

void TKitCustomListBox::DrawBorder(QPainter& p) {
    const int b = BorderWidth(borderStyle_);
    if (b == 0) return;
    TRect r = Rect(0, 0, width(), height());
    // During in-place editing the focus is in the editor and not in the list, so an open editor
    // also counts as active. A flat list shows its frame only in the active state.
    const bool active = hasFocus() || mouseOver_ || editor_ != nullptr;
    if (!flat_ || active) {
        if (flat_)
            KitDrawFrame(p, r, TKitBorderStyle::lsLoweredExt);
        else
            KitDrawEdge(p, r, EDGE_SUNKEN, BF_RECT);
        return;
    }
    if (transparent_ && HasBackground()) {
        // Only the ring between the outer edge and the viewport is painted: with a border of 2, a
        // list of 100 by 50 leaves out the inner 96 by 46.
        const QRegion ring = QRegion(r.ToQRect()).subtracted(QRegion(r.ToQRect().adjusted(b, b, -b, -b)));
        p.save();
        p.setClipRegion(ring);
        PaintBackgroundPart(p, r, QPoint(0, 0));
        p.restore();
        return;
    }
    // The border blends into the list.
    const QColor c = KitColor(Background());
    p.fillRect(QRect(0, 0, width(), b), c);
    p.fillRect(QRect(0, height() - b, width(), b), c);
    p.fillRect(QRect(0, 0, b, height()), c);
    p.fillRect(QRect(width() - b, 0, b, height()), c);
}

bool TKitCustomListBox::PaintBackgroundPart(QPainter& p, const TRect& r, QPoint offset) {
    if (const QImage* background = GetBackgroundBitmap()) {
        // The offset is the place of the rectangle within the list. It selects the matching part
        // of the parent's image, so border and viewport join without a seam.
        const QPoint from = ParentBackgroundOffset(this, offset);
        p.drawImage(QPoint(r.Left, r.Top), *background, QRect(from, QSize(r.Width(), r.Height())));
    }
    return true;
}

QPoint TKitCustomListBox::TranslateToBackground(QPoint point) const {
    if (!HasBackground()) return point;
    const int b = BorderWidth(borderStyle_);
    return ParentBackgroundOffset(this, point + QPoint(b, b));
}

bool TKitCustomListBox::event(QEvent* event) {
    // In a scroll area paintEvent serves the viewport. The list's own paint event is caught here,
    // and this is where the border is drawn.
    if (event->type() == QEvent::Paint) {
        QPainter p(this);
        DrawBorder(p);
        return true;
    }
    if (event->type() == CM_BACKGROUNDSCROLLED || event->type() == CM_PARENTBACKGROUNDCHANGED) {
        if (transparent_) {
            viewport()->update();
            update();
        }
        return true;
    }
    if (event->type() == CM_THEMESCHANGED) {
        ThemeChanged();
        return true;
    }
    return QListView::event(event);
}

void TKitCustomListBox::paintEvent(QPaintEvent* event) {
    if (transparent_ && HasBackground()) {
        QPainter p(viewport());
        const int b = BorderWidth(borderStyle_);
        const QRect area = viewport()->rect();
        // The viewport begins b pixels inside the list, hence the offset. The image must be drawn
        // before the base class paints the rows, because PaintItem does not fill unselected rows
        // in this mode.
        PaintBackgroundPart(p, TRect::FromQRect(area), QPoint(b, b));
    }
    QListView::paintEvent(event);
}

void TKitCustomListBox::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    // A see-through list cannot move its pixels: the background stays where it is.
    if (transparent_ && (TopIndex() != topIndex_ || dx != 0)) {
        topIndex_ = TopIndex();
        viewport()->update();
    }
}

// ---- selection and events

void TKitCustomListBox::Select() {
    if (OnSelect) OnSelect(this);
}

void TKitCustomListBox::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QListView::currentChanged(current, previous);
}

void TKitCustomListBox::DeleteSelected() {
    if (multiSelect_) {
        ++programmatic_;
        // Running from the last row to the first keeps the indexes still to be visited valid after
        // each deletion.
        for (int i = Count() - 1; i >= 0; --i)
            if (Selected(i)) Delete(i);
        --programmatic_;
        return;
    }
    const int index = ItemIndex();
    if (index < 0) return;
    Delete(index);
    // The selection moves to the row that took the deleted one's place, or to the new last row:
    // deleting row 2 of three selects row 1.
    if (Count() > 0)
        SetItemIndex(index < Count() ? index : Count() - 1);
    else
        SetItemIndex(-1);
}

void TKitCustomListBox::keyPressEvent(QKeyEvent* event) {
    HideHint();
    const int key = event->key();
    if (key == Qt::Key_Delete && (editOptions_ & lboAllowDelete)) {
        DeleteSelected();
        return;
    }
    if (key == Qt::Key_F2 && (editOptions_ & lboAllowEdit)) {
        StartEdit(false, ItemIndex());
        return;
    }
    if (key == Qt::Key_Insert && (editOptions_ & lboAllowInsert)) {
        const int index = ItemIndex();
        // Insert opens a new row before the current one, and with Ctrl after it, so row 2 gives 3.
        // Without a current row the index stays -1 and StartEdit appends.
        StartEdit(true, (event->modifiers() & Qt::ControlModifier) && index >= 0 ? index + 1 : index);
        return;
    }
    QListView::keyPressEvent(event);
}

void TKitCustomListBox::mousePressEvent(QMouseEvent* event) {
    HideHint();
    QListView::mousePressEvent(event);
}

void TKitCustomListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QListView::mouseDoubleClickEvent(event);
    if (OnDblClick) OnDblClick(this);
}

void TKitCustomListBox::mouseMoveEvent(QMouseEvent* event) {
    QListView::mouseMoveEvent(event);
    if (largeText_ == TKitListBoxLargeTextOptions::lbltShowHint) UpdateHint(event->position().toPoint());
}

bool TKitCustomListBox::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Leave) HideHint();
    return QListView::viewportEvent(event);
}

void TKitCustomListBox::enterEvent(QEnterEvent* event) {
    mouseOver_ = true;
    if (flat_) update();
    QListView::enterEvent(event);
}

void TKitCustomListBox::leaveEvent(QEvent* event) {
    mouseOver_ = false;
    HideHint();
    if (flat_) update();
    QListView::leaveEvent(event);
}

void TKitCustomListBox::focusInEvent(QFocusEvent* event) {
    QListView::focusInEvent(event);
    // The border is painted on the list and the rows on the viewport, so each needs its own
    // update. The rows depend on the focus here when the selection is hidden without it.
    update();
    if (hideSelection_) viewport()->update();
}

void TKitCustomListBox::focusOutEvent(QFocusEvent* event) {
    QListView::focusOutEvent(event);
    update();
    if (hideSelection_) viewport()->update();
}

void TKitCustomListBox::changeEvent(QEvent* event) {
    QListView::changeEvent(event);
    switch (event->type()) {
    case QEvent::EnabledChange:
        HideHint();
        if (subLabel_ != nullptr) subLabel_->setEnabled(isEnabled());
        Rebuild();
        break;
    case QEvent::FontChange:
        RecomputeWidest();
        break;
    case QEvent::StyleChange:
        ThemeChanged();
        break;
    case QEvent::ParentChange:
        // The label is a sibling of the list and has to follow it to the new parent. setParent
        // hides a widget; showEvent makes the label visible again together with the list.
        if (subLabel_ != nullptr) subLabel_->setParent(parentWidget());
        PlaceLabel();
        break;
    default:
        break;
    }
}

void TKitCustomListBox::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // Wrapped text changes its height with the width, so these rows must be measured again after a
    // resize.
    if (itemAutoHeight_ && multiLine_) doItemsLayout();
    PlaceLabel();
}

void TKitCustomListBox::moveEvent(QMoveEvent* event) {
    QListView::moveEvent(event);
    PlaceLabel();
}

void TKitCustomListBox::showEvent(QShowEvent* event) {
    QListView::showEvent(event);
    if (subLabel_ != nullptr) subLabel_->setVisible(true);
}

void TKitCustomListBox::hideEvent(QHideEvent* event) {
    QListView::hideEvent(event);
    if (subLabel_ != nullptr) subLabel_->setVisible(false);
    HideHint();
}

// ---- tool-tip of wide items

void TKitCustomListBox::UpdateHint(QPoint at) {
    if (editor_ != nullptr) return HideHint();
    const QModelIndex i = indexAt(at);
    if (!i.isValid() || Selected(i.row())) return HideHint();
    const QRect rect = visualRect(i);
    // A row whose item width is below the visible width needs no tool-tip.
    if (GetItemWidth(i.row()) < rect.width()) return HideHint();
    const QString text = GetItemText(i.row());
    const QPoint global = viewport()->mapToGlobal(rect.topLeft());
    // The same global height is taken to mean the same row, so the tool-tip stays still while the
    // pointer moves along it. If the text differs the tool-tip is hidden, and a later move builds
    // the new one.
    if (ItemHintShown() && hint_->y() == global.y()) {
        if (hint_->text() != text) HideHint();
        return;
    }
    if (hint_ == nullptr) {
        hint_ = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        hint_->setAutoFillBackground(true);
        hint_->setMargin(1);
        hint_->setFrameShape(QFrame::Box);
        QPalette p = hint_->palette();
        p.setColor(QPalette::Window, KitColor(clInfoBk));
        p.setColor(QPalette::WindowText, KitColor(clInfoText));
        hint_->setPalette(p);
    }
    hint_->setFont(font());
    const QWidget* limit = parentWidget() != nullptr ? parentWidget() : this;
    // The tool-tip may be at most as wide as the list's parent, or as the list itself when it has
    // none.
    hint_->setMaximumWidth(std::max(1, limit->width()));
    hint_->setText(text);
    hint_->adjustSize();
    hint_->move(global);
    hint_->show();
}

void TKitCustomListBox::HideHint() {
    if (hint_ != nullptr) hint_->hide();
}

bool TKitCustomListBox::ItemHintShown() const { return hint_ != nullptr && hint_->isVisible(); }

// ---- attached label

void TKitCustomListBox::SetSubLabel(QWidget* label) {
    subLabel_ = label;
    if (label == nullptr) return;
    // The label becomes a sibling because PlaceLabel works with the list's x() and y(), which are
    // parent coordinates. The visibility is set after setParent, which hides the widget.
    label->setParent(parentWidget());
    label->setEnabled(isEnabled());
    label->setVisible(isVisible());
    PlaceLabel();
}

void TKitCustomListBox::SetLabelPosition(int side) {
    labelSide_ = std::clamp(side, 0, 3);
    PlaceLabel();
}

void TKitCustomListBox::SetLabelSpacing(int value) {
    labelSpacing_ = value;
    PlaceLabel();
}

void TKitCustomListBox::PlaceLabel() {
    QWidget* l = subLabel_;
    if (l == nullptr) return;
    // Side 0 is above the list, 1 below, 2 left and 3 right. With the list at y 100, a label 15
    // high and a spacing of 3, side 0 puts the label at 82.
    const QSize s = l->sizeHint().isValid() ? l->sizeHint() : l->size();
    switch (labelSide_) {
    case 0: l->setGeometry(x(), y() - s.height() - labelSpacing_, s.width(), s.height()); break;
    case 1: l->setGeometry(x(), y() + height() + labelSpacing_, s.width(), s.height()); break;
    case 2: l->setGeometry(x() - s.width() - labelSpacing_, y(), s.width(), s.height()); break;
    default: l->setGeometry(x() + width() + labelSpacing_, y(), s.width(), s.height()); break;
    }
}

// ---- in-place editing

void TKitCustomListBox::StartEdit(bool insert, int index) {
    HideHint();
    if (!CanEdit()) return;
    if (editor_ != nullptr) EndEdit();
    editor_ = new TKitCustomListBoxEdit(*this, !(editOptions_ & lboNo3DFrame));
    bool cancel = false;
    // The handler gets the requested index before a row is inserted, so cancelling needs just the
    // editor removed and leaves the items untouched.
    if (OnEditShow) OnEditShow(this, index, cancel);
    if (cancel) {
        delete editor_;
        editor_ = nullptr;
        return;
    }
    int edited = index;
    if (insert) {
        // Without a usable index, or in a sorted list, the empty row goes to the end. A sorted
        // list finds the real place when Enter stores the text.
        if (index < 0 || index >= Count() || sorted_) {
            ++programmatic_;
            model_->beginInsertRows(QModelIndex(), Count(), Count());
            model_->texts.append(QString());
            model_->objects.emplace_back();
            model_->endInsertRows();
            --programmatic_;
            edited = Count() - 1;
        } else {
            Insert(index, QString());
        }
        // The offset marks the editing of a new row: row 0 gives 255, and Escape tests for 255 or
        // more to know that the row must be removed again.
        editor_->Tag = edited + 255;
    } else if (edited < 0 || edited >= Count()) {
        delete editor_;
        editor_ = nullptr;
        return;
    }
    editIndex_ = edited;
    // The selection is cleared so that no highlight shows around the editor; EndEdit selects the
    // row again.
    SetItemIndex(-1);
    editor_->setPlainText(Item(edited));
    // Scrolling has to come before GetItemRect, because the rectangle depends on the scroll
    // position.
    scrollTo(model_->index(edited));
    if (editOptions_ & lboSelectText) editor_->selectAll();
    else editor_->moveCursor(QTextCursor::End);
    const QRect r = GetItemRect(edited);
    int h = r.height() + 1;
    if (OnEditMeasure) OnEditMeasure(this, edited, h);
    // The editor starts one pixel above the row and is one pixel higher, so for a row at 32 that
    // is 16 high it begins at 31 and still ends with the row, unless OnEditMeasure changed the
    // height.
    editor_->setGeometry(r.left(), r.top() - 1, r.left() + r.width(), h);
    editor_->show();
    editor_->setFocus(Qt::OtherFocusReason);
}

void TKitCustomListBox::EndEdit() {
    if (editor_ == nullptr) return;
    TKitCustomListBoxEdit* e = editor_;
    // Hiding the editor can take its focus away and lead back here through EditorLeft. With the
    // pointer already cleared, that second call returns at once.
    editor_ = nullptr;
    e->hide();
    e->deleteLater();
    if (OnEditHide) OnEditHide(this);
    const int index = editIndex_;
    editIndex_ = -1;
    // Escape sets the index to -1 after removing a new row, and a handler may have changed the
    // items, so the row is checked before it is selected.
    if (index >= 0 && index < Count()) {
        if (multiSelect_)
            SetSelected(index, true);
        else
            SetItemIndex(index);
    }
    setFocus(Qt::OtherFocusReason);
}

void TKitCustomListBox::EditorKey(QKeyEvent* event) {
    // Ignored means that the editor handles the key itself. The keys consumed below are accepted
    // one by one.
    event->ignore();
    if (editor_ == nullptr) return;
    switch (event->key()) {
    case Qt::Key_Tab:
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        event->accept();
        const QString text = editor_->toPlainText();
        if (sorted_) {
            if (Count() == 0) {
                editIndex_ = Add(text);
            } else {
                // A changed text may belong elsewhere in the sorted order, so the row is removed
                // and added again, and the index follows it to its new place.
                Delete(editIndex_);
                editIndex_ = Add(text);
            }
            scrollTo(model_->index(editIndex_));
        } else if (editIndex_ < 0 || editIndex_ >= Count()) {
            editIndex_ = Add(text);
        } else {
            SetItem(editIndex_, text);
        }
        // The text is stored and the index final when the handler runs, while the editor still
        // exists.
        if (OnEditChange) OnEditChange(this, editIndex_);
        EndEdit();
        return;
    }
    case Qt::Key_Escape:
        event->accept();
        if (editor_->Tag >= 255 && editIndex_ >= 0 && editIndex_ < Count()) {
            Delete(editIndex_);
            // Without this, EndEdit would select the row that moved up into the deleted one's
            // place.
            editIndex_ = -1;
        }
        EndEdit();
        return;
    default:
        return;
    }
}

void TKitCustomListBox::EditorLeft() {
    // EndEdit does not store anything, so typed text reaches the list through Enter and not by
    // leaving the editor.
    if (editor_ != nullptr) EndEdit();
}

}  // namespace nemrix
