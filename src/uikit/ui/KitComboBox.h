#pragma once
// The kit's combo boxes on QComboBox. TKitCustomComboBox adds a flat border that is raised only
// under the mouse or with the focus, type-ahead search after a delay on a kit timer, a section of
// the most recently chosen items at the top of the list, a width of its own for the dropped list,
// a control that takes the focus after a choice and the select and edit-click events.
// TKitComboBox publishes it with the base's defaults (drop-down style with an edit, the window
// colour and the window-text font colour): owner and parent are one, font (name, colour), colour,
// style, the item list, the item index (an index outside the items leaves no selection) and the
// selected item's text.
#include <QComboBox>
#include <QPointer>
#include <functional>
#include <memory>

#include "uikit/KitColors.h"
#include "uikit/KitRect.h"
#include "uikit/ui/KitFieldLeave.h"

class QStyleOptionViewItem;

namespace nemrix {

class TKitTimer;

enum class TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TKitCustomComboBox : public QComboBox {
    Q_OBJECT
public:
    // The indexes of the shared Boolean and Integer setters.
    enum { bpFlat = 0, bpMRUList = 1 };
    enum { ipDropDownWidth = 0, ipMRUMax = 1 };

    explicit TKitCustomComboBox(QWidget* owner = nullptr);
    ~TKitCustomComboBox() override;

    // ---- items
    QStringList Items() const;
    // Replaces the items (the recently-used section goes with them); no item is selected
    // afterwards and the change event does not fire.
    void SetItems(const QStringList& items);
    // Adds an item; a sorted list puts it at its sorted place. Answers its index.
    int AddItem(const QString& text);
    int ItemIndex() const { return currentIndex(); }
    // Selects the item; -1 or an index outside the items: no selection. The change event fires
    // only when the selection changed; the select event never (it is the user's).
    void SetItemIndex(int index);
    // The edit's text (drop-down style) or the selected item's text.
    QString Text() const { return currentText(); }
    void SetText(const QString& text);
    bool Sorted() const { return sorted_; }
    // On: the items below the recently-used section are put in order, and stay in order.
    void SetSorted(bool value);

    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle value);
    int ItemHeight() const { return itemHeight_; }
    // Height of one item of the dropped list (with MRUList 4 more).
    virtual void SetItemHeight(int height);
    int DropDownCount() const { return maxVisibleItems(); }
    void SetDropDownCount(int count) { setMaxVisibleItems(count); }

    // ---- look
    void SetFontName(const QString& name);
    QString FontName() const { return font().family(); }
    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor colour);
    TColor Color() const { return color_; }
    void SetColor(TColor colour);

    // ---- kit properties
    bool GetBoolProp(int index) const { return index == bpFlat ? flat_ : mruList_; }
    void SetBoolProp(int index, bool value);
    int GetIntProp(int index) const { return index == ipDropDownWidth ? dropDownWidth_ : mruMax_; }
    void SetIntProp(int index, int value);
    bool Flat() const { return flat_; }
    void SetFlat(bool value) { SetBoolProp(bpFlat, value); }
    bool MRUList() const { return mruList_; }
    void SetMRUList(bool value) { SetBoolProp(bpMRUList, value); }
    int DropDownWidth() const { return dropDownWidth_; }
    void SetDropDownWidth(int value) { SetIntProp(ipDropDownWidth, value); }
    int MRUMax() const { return mruMax_; }
    void SetMRUMax(int value) { SetIntProp(ipMRUMax, value); }
    // The number of recently-used entries at the top of the items.
    int MRUCount() const { return mruCount_; }
    bool Search() const { return search_; }
    // Type-ahead search; switching it switches Sorted with it.
    void SetSearch(bool value);
    int Interval() const { return interval_; }
    void SetInterval(int ms);
    bool UseGlobalTimer() const { return useGlobalTimer_; }
    void SetUseGlobalTimer(bool value) { useGlobalTimer_ = value; }
    QWidget* FocusControl() const { return focusControl_; }
    void SetFocusControl(QWidget* control) { focusControl_ = control; }
    // Whether a search waits for its timer.
    bool Searching() const { return searchTimer_ != nullptr && !searchDone_; }
    // Whether the border is drawn flat now (Flat, neither under the mouse nor focused).
    bool ShowsFlatBorder() const;

    // Raises OnSelect, then keeps the recently-used section.
    virtual void Select();

    std::function<void(TKitCustomComboBox* sender)> OnChange;
    std::function<void(TKitCustomComboBox* sender)> OnDblClick;
    std::function<void(TKitCustomComboBox* sender)> OnSelect;
    std::function<void(TKitCustomComboBox* sender)> OnEditClick;

    void showPopup() override;
    void hidePopup() override;

    // Paints one item of the dropped list (the kit's delegate calls it).
    virtual void PaintListItem(QPainter& p, const QStyleOptionViewItem& option, int index);
    // The height of one item of the dropped list.
    virtual int MeasureListItem(int index) const;

protected:
    virtual void Change();
    virtual void DblClick();
    virtual bool HandlesDblClick() const { return bool(OnDblClick); }
    // Leaving the box with the focus (its own list or a menu popping up over it is not leaving).
    virtual void ControlLeft();
    // The end of the recently-used section under its last entry (in the dropped list only).
    void DrawMRUMark(QPainter& p, const QRect& r, int index) const;
    // Draws the kit border over what Qt painted.
    void DrawFlatBorder(QPainter& p) const;

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

    bool changing_ = false;

private:
    void ApplyColours();
    void ApplyEditable();
    void KeepMRU();
    void SearchTick();
    void StopSearch();
    void HandOverFocus();
    void ExitHandling();
    void SortItems();
    void Relayout();

    TComboBoxStyle style_ = TComboBoxStyle::csDropDown;
    TColor fontColor_ = clWindowText;
    TColor color_ = clWindow;
    int itemHeight_ = 16;
    bool sorted_ = false;
    bool flat_ = false;
    bool search_ = false;
    int interval_ = 1500;
    int dropDownWidth_ = 0;
    bool mruList_ = false;
    int mruMax_ = 5;
    int mruCount_ = 0;
    bool useGlobalTimer_ = false;
    QPointer<QWidget> focusControl_;
    std::unique_ptr<TKitTimer> searchTimer_;
    bool searchDone_ = false;
    bool mouseOver_ = false;
    bool focused_ = false;
    bool editFocused_ = false;
    bool keyNav_ = false;
    bool leaving_ = false;
    bool dropped_ = false;
    bool choiceFromList_ = false;
    // The press that dropped the list, while a second press on the dropped list may still make a
    // double click of it (for a box with a double-click handler).
    struct TDropPress {
        bool Valid = false;
        quint64 Time = 0;
        QPointF Global;
    } dropPress_;
    bool InDoubleClickOfDropPress(const QMouseEvent& event) const;
    // A double click taken from the dropped list: the handler runs once, after the list has closed.
    bool dblClickTaken_ = false;
    TKitFieldLeave fieldLeave_{this, [this] { ControlLeft(); }};
};

class TKitComboBox : public TKitCustomComboBox {
    Q_OBJECT
public:
    // Drop-down style, the window colour, no selection.
    explicit TKitComboBox(QWidget* owner = nullptr);

    std::function<void(TKitComboBox* sender)> OnChange;
    std::function<void(TKitComboBox* sender)> OnDblClick;

protected:
    void Change() override;
    void DblClick() override;
    bool HandlesDblClick() const override { return bool(OnDblClick) || bool(TKitCustomComboBox::OnDblClick); }
};

}  // namespace nemrix
