#pragma once
// The kit's list boxes on a Qt item view whose items the kit paints: TKitCustomListBox draws each
// item with 3D caption effects, a margin, selection and disabled colours, horizontal grid lines
// and a bevelled or dotted focus mark; it has a flat border, can be see-through over a kit parent,
// measures items by their text, shortens long texts with ellipses or scrolls them horizontally,
// shows a tool-tip for items too wide to show, and edits items in place (insert, edit, delete)
// in an embedded editor. TKitExtListBox publishes it. Items come from the item list, or in
// virtual mode from OnData.
#include <QAbstractListModel>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "uikit/KitColors.h"
#include "uikit/KitRect.h"
#include "uikit/ui/KitCustomControl.h"

namespace nemrix {

class TKit3DCaption;
class TKitCustomListBox;

enum class TKitListBoxLargeTextOptions { lbltNone, lbltEndEllipsis, lbltPathEllipsis, lbltHorzScrollBar, lbltShowHint };

// Edit options.
enum : unsigned {
    lboAllowDelete = 0x1,
    lboAllowEdit = 0x2,
    lboAllowInsert = 0x4,
    lboNo3DFrame = 0x8,
    lboSelectText = 0x10,
};
using TKitListBoxEditOptions = unsigned;

// Font styles of the selected items.
enum : unsigned { fsBold = 0x1, fsItalic = 0x2, fsUnderline = 0x4, fsStrikeOut = 0x8 };
using TFontStyles = unsigned;

enum class TListBoxBorderStyle { bsNone, bsSingle };

// The item list behind the view: texts with an object each, or in virtual mode only a count.
class TKitListBoxModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TKitListBoxModel(TKitCustomListBox& owner) : QAbstractListModel(nullptr), owner_(owner) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    QStringList texts;
    std::vector<QVariant> objects;
    int virtualCount = 0;

    void Reset() {
        beginResetModel();
        endResetModel();
    }

private:
    friend class TKitCustomListBox;
    TKitCustomListBox& owner_;
};

// The in-place editor: a frameless plain-text edit whose keys the list handles.
class TKitCustomListBoxEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    TKitCustomListBoxEdit(TKitCustomListBox& list, bool frame);
    int Tag = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TKitCustomListBox& list_;
    TKitFieldLeave fieldLeave_;
};

class TKitCustomListBox : public QListView, public IKitBackground {
    Q_OBJECT
public:
    explicit TKitCustomListBox(QWidget* parent = nullptr);
    ~TKitCustomListBox() override;

    // ---- items
    QStringList Items() const { return model_->texts; }
    void SetItems(const QStringList& items);
    // Adds an item (at its sorted place in a sorted list); answers its index.
    int Add(const QString& text, const QVariant& object = QVariant());
    void Insert(int index, const QString& text);
    void Delete(int index);
    void Clear();
    QString Item(int index) const;
    void SetItem(int index, const QString& text);
    QVariant Object(int index) const;
    // The number of items (virtual mode: the count set with SetCount).
    int Count() const;
    // The item count of virtual mode.
    void SetCount(int count);
    bool Sorted() const { return sorted_; }
    void SetSorted(bool value);

    int ItemIndex() const;
    // -1 or an index outside the items: no current item and no selection.
    void SetItemIndex(int index);
    bool Selected(int index) const;
    void SetSelected(int index, bool value);
    int SelCount() const;
    int TopIndex() const;
    void SetTopIndex(int index);
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int value);
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool value);
    bool ExtendedSelect() const { return extendedSelect_; }
    void SetExtendedSelect(bool value);

    // ---- look
    TColor Color() const { return color_; }
    void SetColor(TColor value);
    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor value);
    TColor SelectedColor() const { return selectedColor_; }
    void SetSelectedColor(TColor value);
    TColor SelectedFontColor() const { return selectedFontColor_; }
    void SetSelectedFontColor(TColor value);
    TFontStyles SelectedFontStyle() const { return selectedFontStyle_; }
    void SetSelectedFontStyle(TFontStyles value);
    TColor DisabledColor() const { return disabledColor_; }
    void SetDisabledColor(TColor value);
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool value);
    bool HideFocus() const { return hideFocus_; }
    void SetHideFocus(bool value);
    bool BeveledFocus() const { return beveledFocus_; }
    void SetBeveledFocus(bool value);
    TColor BevelFocusShadowColor() const { return bevelShadow_; }
    void SetBevelFocusShadowColor(TColor value);
    TColor BevelFocusLightColor() const { return bevelLight_; }
    void SetBevelFocusLightColor(TColor value);
    bool HorzGridLine() const { return horzGridLine_; }
    void SetHorzGridLine(bool value);
    TColor HorzGridColor() const { return horzGridColor_; }
    void SetHorzGridColor(TColor value);
    Qt::PenStyle HorzGridStyle() const { return horzGridStyle_; }
    void SetHorzGridStyle(Qt::PenStyle value);
    int Margin() const { return margin_; }
    void SetMargin(int value);
    bool Flat() const { return flat_; }
    void SetFlat(bool value);
    TListBoxBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TListBoxBorderStyle value);
    bool VerticalScrollBar() const { return verticalScrollBar_; }
    void SetVerticalScrollBar(bool value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);
    // Themes are never active: the value is kept, no themed border is drawn.
    bool CtlXP() const { return ctlXP_; }
    void SetCtlXP(bool value) { ctlXP_ = value; }
    TKit3DCaption* Font3D() const { return font3D_.get(); }
    void SetFont3D(const TKit3DCaption& value);
    bool MeasureItemEvent() const { return measureItemEvent_; }
    void SetMeasureItemEvent(bool value);
    bool ItemAutoHeight() const { return itemAutoHeight_; }
    void SetItemAutoHeight(bool value);
    bool MultiLine() const { return multiLine_; }
    // On: LargeTextOptions becomes lbltNone.
    void SetMultiLine(bool value);
    TKitListBoxLargeTextOptions LargeTextOptions() const { return largeText_; }
    // Anything but lbltNone clears MultiLine.
    void SetLargeTextOptions(TKitListBoxLargeTextOptions value);
    TKitListBoxEditOptions EditOptions() const { return editOptions_; }
    void SetEditOptions(TKitListBoxEditOptions value) { editOptions_ = value; }
    bool VirtualMode() const { return virtualMode_; }
    void SetVirtualMode(bool value);
    bool AutoComplete() const { return autoComplete_; }
    void SetAutoComplete(bool value) { autoComplete_ = value; }

    // The widest item's width (horizontal scroll bar) and the horizontal extent set from it.
    int WidestItem() const { return widest_; }
    int HorizontalExtent() const;
    // The item tool-tip (none until first needed).
    QLabel* ItemHint() const { return hint_; }
    bool ItemHintShown() const;

    // ---- the attached label
    QWidget* SubLabel() const { return subLabel_; }
    // Takes a label that then follows the list's place, visibility and enabled state.
    void SetSubLabel(QWidget* label);
    int LabelPosition() const { return labelSide_; }
    void SetLabelPosition(int side);  // 0 above, 1 below, 2 left, 3 right
    int LabelSpacing() const { return labelSpacing_; }
    void SetLabelSpacing(int value);

    // ---- operations
    void DeleteSelected();
    // Opens the editor on item index (insert: on a new item there).
    virtual void StartEdit(bool insert, int index);
    virtual void EndEdit();
    virtual bool CanEdit() const { return !virtualMode_; }
    TKitCustomListBoxEdit* Editor() const { return editor_; }
    int EditIndex() const { return editIndex_; }
    virtual QString GetItemText(int index) const;
    virtual int GetItemWidth(int index) const;
    // The item's rectangle in the view's client area.
    virtual QRect GetItemRect(int index) const;
    virtual void Select();
    virtual int GetPaintCopyIndex() const { return -1; }
    virtual void CaptionChanged();
    virtual void ThemeChanged() { Rebuild(); }

    // Paints one item by the kit's steps (the view's delegate calls it).
    void PaintItem(QPainter& p, int index, const QRect& rect, bool selected, bool focused);
    // The height of item index.
    virtual int MeasureItem(int index) const;
    // Draws the content of an item into rect (the caption with Font3D, margins and ellipses).
    virtual void DrawItem(QPainter& p, int index, const QRect& rect, TColor fontColor);

    // Draws each item instead of the list when set (the header list box's body).
    std::function<void(QPainter& p, int index, const QRect& rect, TColor fontColor)> DrawCallback;

    // ---- events
    std::function<void(TKitCustomListBox* sender)> OnSelect;
    std::function<void(TKitCustomListBox* sender, int index, bool& cancel)> OnEditShow;
    std::function<void(TKitCustomListBox* sender, int index, int& height)> OnEditMeasure;
    std::function<void(TKitCustomListBox* sender, int index)> OnEditChange;
    std::function<void(TKitCustomListBox* sender)> OnEditHide;
    std::function<void(TKitCustomListBox* sender, int index, QString& text)> OnData;
    std::function<void(TKitCustomListBox* sender, int index, QVariant& object)> OnDataObject;
    std::function<int(TKitCustomListBox* sender, const QString& text)> OnDataFind;
    std::function<void(TKitCustomListBox* sender, int index, int& height)> OnMeasureItem;
    std::function<void(TKitCustomListBox* sender)> OnDblClick;

    // ---- IKitBackground (for kit controls placed on the list)
    const QImage* GetBackgroundBitmap() const override { return ParentBackgroundBitmap(this); }
    bool HasBackground() const override { return ParentBackgroundAvailable(this); }
    bool PaintBackgroundPart(QPainter& p, const TRect& r, QPoint offset) override;
    bool IsSeeThrough() const override { return transparent_; }
    QPoint TranslateToBackground(QPoint point) const override;
    void RefreshBackgroundUsers() override { viewport()->update(); }
    int GetBackgroundChildCount() const override { return 0; }
    QObject* GetBackgroundChild(int) const override { return nullptr; }

    // The editor's keys and its exit.
    void EditorKey(QKeyEvent* event);
    void EditorLeft();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

    // The heights, the scroll bars and the picture follow the properties.
    void Rebuild();
    // Recomputes the widest item (horizontal scroll bar).
    void RecomputeWidest();
    void DrawBorder(QPainter& p);
    TColor Background() const { return isEnabled() ? color_ : disabledColor_; }

    std::unique_ptr<TKitListBoxModel> model_;

private:
    friend class TKitListBoxModel;
    void ItemAdded(int index);
    void ItemRemoved(const QString& text);
    void UpdateHint(QPoint at);
    void HideHint();
    void PlaceLabel();
    void ApplySelectionMode();
    int SortedPlace(const QString& text) const;

    std::unique_ptr<TKit3DCaption> font3D_;
    TColor color_ = clWindow;
    TColor fontColor_ = clWindowText;
    TColor selectedColor_ = clHighlight;
    TColor selectedFontColor_ = clHighlightText;
    TFontStyles selectedFontStyle_ = 0;
    TColor disabledColor_ = clWindow;
    bool hideSelection_ = false;
    bool hideFocus_ = false;
    bool beveledFocus_ = false;
    TColor bevelShadow_ = clGray;
    TColor bevelLight_ = clWhite;
    bool horzGridLine_ = false;
    TColor horzGridColor_ = clSilver;
    Qt::PenStyle horzGridStyle_ = Qt::SolidLine;
    int margin_ = 1;
    bool flat_ = false;
    TListBoxBorderStyle borderStyle_ = TListBoxBorderStyle::bsSingle;
    bool verticalScrollBar_ = true;
    bool transparent_ = false;
    bool ctlXP_ = true;
    bool measureItemEvent_ = false;
    bool itemAutoHeight_ = false;
    bool multiLine_ = false;
    TKitListBoxLargeTextOptions largeText_ = TKitListBoxLargeTextOptions::lbltNone;
    TKitListBoxEditOptions editOptions_ = 0;
    bool virtualMode_ = false;
    bool autoComplete_ = true;
    bool sorted_ = false;
    bool multiSelect_ = false;
    bool extendedSelect_ = true;
    int itemHeight_ = 16;
    bool mouseOver_ = false;
    int widest_ = 0;
    int topIndex_ = 0;
    TKitCustomListBoxEdit* editor_ = nullptr;
    int editIndex_ = -1;
    QLabel* hint_ = nullptr;
    QPointer<QWidget> subLabel_;
    int labelSide_ = 0;
    int labelSpacing_ = 3;
    int programmatic_ = 0;  // selection changes made in code: no select event
};

class TKitExtListBox : public TKitCustomListBox {
    Q_OBJECT
public:
    using TKitCustomListBox::TKitCustomListBox;
};

}  // namespace nemrix
