/*
 * Extends Qt's combo box with sorting, a recently-used section, a timed search, its own border and
 * a hand-over of the focus after a choice. Rows below mruCount_ are the recently-used copies and
 * the real items follow, so code that adds, sorts or removes rows has to keep that count right.
 * While changing_ is set, index changes caused by such work do not reach Change. A choice goes
 * from the activated signal to Select, KeepMRU and then HandOverFocus; a key goes from
 * keyPressEvent through the timer to SearchTick.
 */
#include "uikit/ui/KitComboBox.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QStyleHints>
#include <QTimer>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>
#include <utility>

#include "uikit/KitClass.h"
#include "uikit/KitDraw.h"

namespace nemrix {

namespace {

// Hands painting and measuring of the dropped list's items to the combo.
class TKitComboDelegate : public QStyledItemDelegate {
public:
    explicit TKitComboDelegate(TKitCustomComboBox* combo) : QStyledItemDelegate(combo), combo_(combo) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // PaintListItem changes the font and pen; saving the painter keeps them from reaching
        // whatever the view paints next.
        p->save();
        combo_->PaintListItem(*p, option, index.row());
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The width stays Qt's own measure of the text; only the height is the combo's.
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(combo_->MeasureListItem(index.row()));
        return s;
    }

private:
    TKitCustomComboBox* combo_;
};

bool IsNavigationKey(int key) {
    return key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Left || key == Qt::Key_Right ||
           key == Qt::Key_Up || key == Qt::Key_Down;
}

// The keys whose platform code lies above 31: the printable ones and the navigation block.
bool StartsSearch(int key) {
    // Qt numbers its non-character keys from 0x01000000 up, so A (0x41) starts a search while
    // Escape, Tab and the function keys do not.
    if (key >= 0x20 && key < 0x01000000) return true;
    return IsNavigationKey(key) || key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_Insert;
}

int CompareItems(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive); }

}  // namespace

TKitCustomComboBox::TKitCustomComboBox(QWidget* owner) : QComboBox(owner) {
    setItemDelegate(new TKitComboDelegate(this));
    setMaxVisibleItems(8);
    ApplyEditable();
    setCurrentIndex(-1);
    // Code that rebuilds rows moves the index as a side effect; changing_ keeps those moves from
    // being reported as changes.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!changing_) Change();
    });
    connect(this, &QComboBox::activated, this, [this](int) {
        // The list may be closed before this runs. hidePopup has then cleared dropped_ and left
        // choiceFromList_ set, so either flag marks a choice from the list. Arrow keys on a closed
        // box leave both false with keyNav_ true, and the focus stays so that the user can go on
        // stepping.
        const bool fromList = dropped_ || choiceFromList_;
        choiceFromList_ = false;
        Select();
        if (focusControl_ != nullptr && (fromList || !keyNav_)) HandOverFocus();
    });
    ApplyColours();
}

TKitCustomComboBox::~TKitCustomComboBox() = default;

// ---- items

QStringList TKitCustomComboBox::Items() const {
    QStringList items;
    items.reserve(count());
    for (int i = 0; i < count(); ++i) items.push_back(itemText(i));
    return items;
}

// Replaces all rows, the recently-used ones included, and ends with nothing selected and an empty
// edit. The index is cleared after adding, since Qt selects the first row added to an empty combo;
// Change is not raised for any of this.
void TKitCustomComboBox::SetItems(const QStringList& items) {
    changing_ = true;
    clear();
    mruCount_ = 0;
    addItems(items);
    if (sorted_) SortItems();
    setCurrentIndex(-1);
    if (isEditable()) setEditText(QString());
    changing_ = false;
}

int TKitCustomComboBox::AddItem(const QString& text) {
    int at = count();
    // The search for the place starts below the recently-used rows and passes equal texts, so a
    // new item lands after its equals. With one recently-used row followed by "apple" and "Pear",
    // adding "pear" gives row 3.
    if (sorted_) {
        at = mruCount_;
        while (at < count() && CompareItems(itemText(at), text) <= 0) ++at;
    }
    insertItem(at, text);
    return at;
}

void TKitCustomComboBox::SetItemIndex(int index) { setCurrentIndex(index >= 0 && index < count() ? index : -1); }

// An editable combo takes any text as it is, listed or not. Otherwise the text has to match an
// item exactly, case included, and without a match the selection is cleared.
void TKitCustomComboBox::SetText(const QString& text) {
    if (isEditable()) {
        setEditText(text);
        return;
    }
    SetItemIndex(findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void TKitCustomComboBox::SetSorted(bool value) {
    if (value == sorted_) return;
    sorted_ = value;
    if (sorted_) SortItems();
}

// Sorts only the rows below the recently-used section, by taking them out and adding them again in
// order. The sort ignores case and is stable, so "b", "A", "B" becomes "A", "b", "B".
void TKitCustomComboBox::SortItems() {
    if (count() - mruCount_ < 2) return;
    struct Entry {
        QString text;
        QVariant data;
        QIcon icon;
    };
    std::vector<Entry> entries;
    for (int i = mruCount_; i < count(); ++i) entries.push_back({itemText(i), itemData(i), itemIcon(i)});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return CompareItems(a.text, b.text) < 0; });
    const int current = currentIndex();
    const QString currentText = current >= 0 ? itemText(current) : QString();
    // Kept because removing rows and setting the index both overwrite the edit's text, which may
    // be something the user typed that is no item.
    const QString edit = isEditable() ? lineEdit()->text() : QString();
    const bool wasChanging = changing_;
    changing_ = true;
    // Goes from the last row up, so a removal does not shift the rows still to be removed.
    for (int i = count() - 1; i >= mruCount_; --i) removeItem(i);
    for (const Entry& e : entries) addItem(e.icon, e.text, e.data);
    // Adding to an empty combo selects the first item: the selection is put back as it was.
    setCurrentIndex(current >= mruCount_ ? findText(currentText, Qt::MatchExactly | Qt::MatchCaseSensitive) : current);
    if (isEditable()) setEditText(edit);
    changing_ = wasChanging;
}

void TKitCustomComboBox::SetStyle(TComboBoxStyle value) {
    if (value == style_) return;
    style_ = value;
    ApplyEditable();
}

void TKitCustomComboBox::ApplyEditable() {
    const bool editable = style_ == TComboBoxStyle::csDropDown || style_ == TComboBoxStyle::csSimple;
    if (editable == isEditable() && (!editable || lineEdit() != nullptr)) return;
    const int index = currentIndex();
    // The old value is put back at the end instead of false, so a caller that has already silenced
    // Change stays silenced.
    const bool wasChanging = changing_;
    changing_ = true;
    setEditable(editable);
    if (editable) {
        // The kit searches on its own: no completion of Qt's, and Enter adds no item.
        setCompleter(nullptr);
        setInsertPolicy(QComboBox::NoInsert);
        // Turning a combo editable creates a new line edit, so the filter, like the completer and
        // the colours, has to be set each time. eventFilter learns of the edit's focus and clicks
        // through it.
        lineEdit()->installEventFilter(this);
    }
    setCurrentIndex(index);
    changing_ = wasChanging;
    ApplyColours();
}

void TKitCustomComboBox::SetItemHeight(int height) {
    // For an owner-drawn style a height of 16 makes the box 22 high; zero and negative heights
    // count as 1.
    itemHeight_ = std::max(1, height);
    // An owner-drawn combo is as high as its items and its border, as the platform makes it.
    if (style_ == TComboBoxStyle::csOwnerDrawFixed || style_ == TComboBoxStyle::csOwnerDrawVariable)
        resize(width(), itemHeight_ + 6);
    Relayout();
}

void TKitCustomComboBox::Relayout() {
    // Makes the view ask the delegate for the row heights again; a repaint alone would keep the
    // old ones.
    if (view() != nullptr) view()->doItemsLayout();
    updateGeometry();
    update();
}

// ---- look

void TKitCustomComboBox::SetFontName(const QString& name) {
    QFont f = font();
    f.setFamily(name);
    setFont(f);
}

void TKitCustomComboBox::SetFontColor(TColor colour) {
    fontColor_ = colour;
    ApplyColours();
}

void TKitCustomComboBox::SetColor(TColor colour) {
    color_ = colour;
    ApplyColours();
}

void TKitCustomComboBox::ApplyColours() {
    QPalette p = palette();
    const QColor background = KitColor(color_);
    const QColor text = KitColor(fontColor_);
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window}) p.setColor(role, background);
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText}) p.setColor(role, text);
    setPalette(p);
    if (view() != nullptr) view()->setPalette(p);
    if (lineEdit() != nullptr) lineEdit()->setPalette(p);
}

// ---- kit properties

void TKitCustomComboBox::SetBoolProp(int index, bool value) {
    if (index == bpFlat) {
        if (value == flat_) return;
        flat_ = value;
        update();
        return;
    }
    // Any index other than bpFlat ends up here, as the switch of the recently-used list. Turning
    // it on also changes the style to csOwnerDrawFixed, which is not editable; turning it off
    // leaves the style as it is.
    if (value == mruList_) return;
    mruList_ = value;
    if (mruList_) {
        SetStyle(TComboBoxStyle::csOwnerDrawFixed);
    } else {
        const bool wasChanging = changing_;
        changing_ = true;
        // Row 0 is removed once for each recently-used entry, as the next one moves up into its
        // place. The real items are untouched, since the entries are copies.
        for (; mruCount_ > 0; --mruCount_) removeItem(0);
        changing_ = wasChanging;
    }
    Relayout();
}

void TKitCustomComboBox::SetIntProp(int index, int value) {
    if (index == ipDropDownWidth) {
        dropDownWidth_ = std::max(0, value);
        return;
    }
    // Lowering the limit drops entries from the end of the section, where the ones added longest
    // ago stand: going from 5 entries to a limit of 3 removes rows 4 and 3.
    mruMax_ = std::max(0, value);
    const bool wasChanging = changing_;
    changing_ = true;
    while (mruCount_ > mruMax_) removeItem(--mruCount_);
    changing_ = wasChanging;
}

void TKitCustomComboBox::SetSearch(bool value) {
    if (value == search_) return;
    search_ = value;
    // The search works only on a sorted list, as SearchTick returns at once without sorted_, so
    // both are switched together.
    SetSorted(value);
    if (!value) StopSearch();
}

// The upper limit leaves room for the extra 1000 ms keyPressEvent adds after a deletion: 64535 +
// 1000 = 65535, the largest value a uint16_t holds.
void TKitCustomComboBox::SetInterval(int ms) { interval_ = std::clamp(ms, 1, 64535); }

bool TKitCustomComboBox::ShowsFlatBorder() const {
    // The flat look holds while neither mouse nor focus is on the combo. leaving_ forces it for
    // the one repaint in ExitHandling, when those flags may still be set.
    return (flat_ && !mouseOver_ && !focused_ && !editFocused_) || (leaving_ && flat_);
}

// ---- events of the kit

void TKitCustomComboBox::Change() {
    if (OnChange) OnChange(this);
}

void TKitCustomComboBox::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

void TKitCustomComboBox::Select() {
    // The handler runs before KeepMRU, so it sees the index the user picked; afterwards the
    // selection may stand on the recently-used copy.
    if (OnSelect) OnSelect(this);
    KeepMRU();
}

// Copies the chosen item to the top of the list and selects the copy. A text already in the
// section is just selected there, without moving up. With a limit of 0 nothing is kept.
void TKitCustomComboBox::KeepMRU() {
    const int index = currentIndex();
    if (!mruList_ || index < 0) return;
    const QString text = itemText(index);
    const bool wasChanging = changing_;
    changing_ = true;
    int entry = -1;
    for (int j = 0; j < mruCount_ && entry < 0; ++j)
        if (itemText(j) == text) entry = j;
    if (entry >= 0) {
        setCurrentIndex(entry);
    } else if (mruMax_ > 0) {
        // Data and icon are read before any row is removed or inserted, because both shift the
        // rows and the index would then name another item.
        const QVariant data = itemData(index);
        const QIcon icon = itemIcon(index);
        // A full section loses its last entry and keeps its count: with a limit of 3, row 2 goes
        // and the new copy becomes row 0. Otherwise the count grows by one.
        if (mruCount_ == mruMax_)
            removeItem(mruMax_ - 1);
        else
            ++mruCount_;
        insertItem(0, icon, text, data);
        setCurrentIndex(0);
    }
    changing_ = wasChanging;
    Relayout();
}

// ---- dropped list

void TKitCustomComboBox::showPopup() {
    dropped_ = true;
    QComboBox::showPopup();
    if (view() != nullptr) {
        QWidget* container = view()->window();
        // The width is applied only if the list has a window of its own; without that check the
        // form holding the combo would be resized. A width of 0 keeps Qt's.
        if (dropDownWidth_ > 0 && container != this->window()) container->resize(dropDownWidth_, container->height());
        // The dropped list lies over the box: the second press of a double click lands on it.
        if (container != this->window()) container->installEventFilter(this);
        // Runs at each drop, which is harmless: Qt moves a filter that is already installed
        // instead of adding it twice.
        view()->viewport()->installEventFilter(this);
    }
}

void TKitCustomComboBox::hidePopup() {
    dropPress_.Valid = false;
    QComboBox::hidePopup();
    // Remembers a list that has just closed for the activated handler, which may run after this.
    // The next key press clears it if no choice followed.
    if (dropped_) choiceFromList_ = true;
    dropped_ = false;
    if (flat_ && !mouseOver_ && !focused_) update();
}

// With the recently-used list on, each row gets 4 more pixels, and the double line of DrawMRUMark
// fits below the text.
int TKitCustomComboBox::MeasureListItem(int) const { return mruList_ ? itemHeight_ + 4 : itemHeight_; }

void TKitCustomComboBox::PaintListItem(QPainter& p, const QStyleOptionViewItem& option, int index) {
    const QRect r = option.rect;
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    p.fillRect(r, KitColor(selected ? clHighlight : color_));
    p.setFont(font());
    p.setPen(KitColor(selected ? clHighlightText : fontColor_));
    p.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, itemText(index));
    DrawMRUMark(p, r, index);
}

void TKitCustomComboBox::DrawMRUMark(QPainter& p, const QRect& r, int index) const {
    // Only the last recently-used row carries the mark: with 3 entries that is row 2. For a row
    // with top 40 and height 20 the lines lie at 57 and 59.
    if (mruList_ && mruCount_ > 0 && index == mruCount_ - 1) {
        // The end of the recently-used section: two black lines at bottom - 3 and bottom - 1.
        const int bottom = r.top() + r.height();
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(r.left(), bottom - 3, r.right(), bottom - 3);
        p.drawLine(r.left(), bottom - 1, r.right(), bottom - 1);
    }
}

// ---- border

void TKitCustomComboBox::DrawFlatBorder(QPainter& p) const {
    TRect r = Rect(0, 0, width(), height());
    // Three nested frames of one pixel each cover the outer 3 pixels of what Qt has drawn, the
    // innermost in the window colour.
    if (ShowsFlatBorder()) {
        KitFrameRect(p, r, clBtnFace);
        KitInflateRect(r, -1, -1);
        KitFrameRect(p, r, clBtnFace);
        KitInflateRect(r, -1, -1);
        KitFrameRect(p, r, clWindow);
        return;
    }
    // The two frames are offset by a pixel and the second covers the first where they cross, so
    // the dark colour stays at the right and bottom. The sunken edge goes on last.
    KitFrameRect(p, Rect(r.Left + 1, r.Top + 1, r.Right, r.Bottom), clWindowFrame);
    KitFrameRect(p, Rect(r.Left, r.Top, r.Right - 1, r.Bottom - 1), clBtnFace);
    KitDrawEdge(p, r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
}

void TKitCustomComboBox::paintEvent(QPaintEvent* event) {
    QComboBox::paintEvent(event);
    // The border has to come after the base class, which would otherwise paint its own frame over
    // it.
    QPainter p(this);
    DrawFlatBorder(p);
}

void TKitCustomComboBox::enterEvent(QEnterEvent* event) {
    mouseOver_ = true;
    if (flat_ && !focused_) update();
    QComboBox::enterEvent(event);
}

void TKitCustomComboBox::leaveEvent(QEvent* event) {
    mouseOver_ = false;
    if (flat_ && !focused_ && !dropped_ && !editFocused_) update();
    QComboBox::leaveEvent(event);
}

void TKitCustomComboBox::focusInEvent(QFocusEvent* event) {
    focused_ = true;
    update();
    fieldLeave_.FocusIn(*event);
    QComboBox::focusInEvent(event);
}

void TKitCustomComboBox::focusOutEvent(QFocusEvent* event) {
    focused_ = false;
    fieldLeave_.FocusOut(*event);
    QComboBox::focusOutEvent(event);
}

void TKitCustomComboBox::ControlLeft() { ExitHandling(); }

void TKitCustomComboBox::changeEvent(QEvent* event) {
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::EnabledChange) update();
}

void TKitCustomComboBox::ExitHandling() {
    leaving_ = true;
    // repaint paints at once, while leaving_ is still set. An update would be carried out later,
    // with the flag already cleared, and the flat border would not be forced.
    repaint();
    leaving_ = false;
    StopSearch();
}

// ---- keys and mouse

void TKitCustomComboBox::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    keyNav_ = IsNavigationKey(key);
    choiceFromList_ = false;  // a list closed without a choice is left behind
    if (search_ && isEditable()) {
        // A timer that has fired is replaced here, outside its own callback. One still waiting is
        // only stopped, so each key starts the wait afresh and the search runs once typing pauses.
        if (searchTimer_ == nullptr || searchDone_) {
            searchTimer_ = std::make_unique<TKitTimer>(uint16_t(interval_), useGlobalTimer_, false,
                                                       [this](QObject*) { SearchTick(); });
            searchDone_ = false;
        } else {
            searchTimer_->SetEnabled(false);
        }
        // After a deletion the wait is a second longer, 1300 ms for an interval of 300, before the
        // text may be completed again. A key that is neither a deletion nor a search key leaves
        // the timer stopped.
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            searchTimer_->SetInterval(uint16_t(interval_ + 1000));
            searchTimer_->SetEnabled(true);
        } else if (StartsSearch(key)) {
            searchTimer_->SetInterval(uint16_t(interval_));
            searchTimer_->SetEnabled(true);
        }
    }
    // Enter moves on to the linked control and does not reach the base class.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && focusControl_ != nullptr) {
        HandOverFocus();
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TKitCustomComboBox::SearchTick() {
    // The timer fires once; it is freed at the next key or when the search ends.
    if (searchTimer_ != nullptr) searchTimer_->SetEnabled(false);
    // This runs in the timer's callback, so the timer is only marked as spent and not destroyed
    // here.
    searchDone_ = true;
    QLineEdit* edit = lineEdit();
    if (!sorted_ || edit == nullptr) return;
    const QString text = edit->text();
    // Each item starts with an empty text, so without this check an emptied edit would be filled
    // with the first one.
    if (text.isEmpty()) return;
    for (int i = 0; i < count(); ++i) {
        const QString item = itemText(i);
        if (!item.startsWith(text, Qt::CaseSensitive)) continue;
        // The caret is read before the index changes, since that rewrites the edit. With "Ber"
        // typed and "Berlin" found, the caret is 3 and the 3 characters "lin" are selected, so the
        // next typed character replaces them.
        const int caret = edit->cursorPosition();
        setCurrentIndex(i);
        edit->setText(item);
        edit->setSelection(caret, int(item.size()) - caret);
        return;
    }
}

void TKitCustomComboBox::StopSearch() { searchTimer_.reset(); }

void TKitCustomComboBox::HandOverFocus() {
    QWidget* target = focusControl_;
    if (target == nullptr) return;
    // A target in another window needs that window activated first. editFocused_ is cleared here
    // directly, without waiting for the edit's own focus event.
    if (target->window() != window()) {
        editFocused_ = false;
        target->window()->activateWindow();
    }
    target->setFocus(Qt::OtherFocusReason);
    // Taken from the real state after the move, so the border is right even if the target did not
    // accept the focus.
    focused_ = hasFocus();
    ExitHandling();
}

void TKitCustomComboBox::mousePressEvent(QMouseEvent* event) {
    keyNav_ = false;
    // The base class opens the list during the press. Only a left press that took dropped_ from
    // false to true can be the first half of a double click over the list.
    const bool wasDropped = dropped_;
    QComboBox::mousePressEvent(event);
    dropPress_.Valid = !wasDropped && dropped_ && event->button() == Qt::LeftButton;
    dropPress_.Time = event->timestamp();
    dropPress_.Global = event->globalPosition();
}

bool TKitCustomComboBox::InDoubleClickOfDropPress(const QMouseEvent& event) const {
    if (!dropPress_.Valid || event.button() != Qt::LeftButton) return false;
    const QStyleHints* hints = QGuiApplication::styleHints();
    // Global positions are compared because the two presses land on different widgets, each with
    // its own coordinates.
    const QPointF moved = event.globalPosition() - dropPress_.Global;
    // The timestamps are unsigned, so an earlier event has to be ruled out before subtracting or
    // the difference would wrap to a huge value. The larger of the two axis distances counts: with
    // a limit of 5, a move of (4, 5) passes and (6, 0) does not.
    return event.timestamp() >= dropPress_.Time &&
           event.timestamp() - dropPress_.Time <= static_cast<quint64>(hints->mouseDoubleClickInterval()) &&
           std::max(std::abs(moved.x()), std::abs(moved.y())) <= hints->mouseDoubleClickDistance();
}

void TKitCustomComboBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (dblClickTaken_) {
        event->accept();  // taken from the dropped list already
        return;
    }
    if (HandlesDblClick()) {
        DblClick();
        event->accept();
        return;
    }
    QComboBox::mouseDoubleClickEvent(event);
}

bool TKitCustomComboBox::eventFilter(QObject* watched, QEvent* event) {
    // A double click on the closed box: its first press dropped the list, the second lands on the
    // list. The list closes and the box's double click follows, as on any other control; the
    // release of the first press picks nothing meanwhile.
    const bool onList = view() != nullptr && (watched == view()->viewport() ||
                                              (watched == view()->window() && view()->window() != window()));
    if (onList && dropped_ && dropPress_.Valid && HandlesDblClick()) {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
            type == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (InDoubleClickOfDropPress(*mouse)) {
                mouse->accept();
                // A release is swallowed but leaves the list open; only the second press closes it
                // and counts as the double click.
                if (type != QEvent::MouseButtonRelease) {
                    hidePopup();
                    dblClickTaken_ = true;
                    // DblClick waits until this event is done, so its handler does not run inside
                    // the closing list's event handling. With the combo as context, the call is
                    // dropped if the combo is destroyed first.
                    QTimer::singleShot(0, this, [this] {
                        // The flag is cleared before the handler runs, so the combo takes new
                        // double clicks even if the handler stays open for long, as with a modal
                        // dialog.
                        if (std::exchange(dblClickTaken_, false)) DblClick();
                    });
                }
                return true;
            }
        }
    }
    // hidePopup has cleared dropPress_, so the block above no longer catches what is left of the
    // double click; it is swallowed here until the queued call clears the flag.
    if (onList && dblClickTaken_ &&
        (event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::MouseButtonRelease)) {
        return true;  // the rest of the double click on the list, closed for it
    }
    // The edit's events are only watched and still go on to the base class. Its focus is tracked
    // apart from the combo's own, and ShowsFlatBorder needs both to be gone.
    if (watched == lineEdit()) {
        switch (event->type()) {
        case QEvent::FocusIn:
            editFocused_ = true;
            update();
            break;
        case QEvent::FocusOut:
            editFocused_ = false;
            update();
            break;
        case QEvent::MouseButtonPress:
            keyNav_ = false;
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && OnEditClick) OnEditClick(this);
            break;
        default:
            break;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

// ---- TKitComboBox

TKitComboBox::TKitComboBox(QWidget* owner) : TKitCustomComboBox(owner) {}

void TKitComboBox::Change() {
    TKitCustomComboBox::Change();
    if (OnChange) OnChange(this);
}

void TKitComboBox::DblClick() {
    TKitCustomComboBox::DblClick();
    if (OnDblClick) OnDblClick(this);
}

}  // namespace nemrix
