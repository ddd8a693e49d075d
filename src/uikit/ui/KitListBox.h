#pragma once
// TKitListBox: a multi-column list on the kit scroll box. A header control at the top carries the
// column captions and widths; a kit list box fills the rest and holds one text per row whose cells
// are separated by Delimiter and drawn under the header sections, each cell clipped to its section
// and aligned as the section says. Rows can be drawn in alternate colours, with grid lines between
// the columns or rows, by the application (OnDrawItem), and scrolled sideways when the table is
// wider than the control (VirtualWidth). The column widths can be kept in an INI file.
#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "uikit/KitColors.h"
#include "uikit/ui/KitBaseLabel.h"
#include "uikit/ui/KitCustomListBox.h"
#include "uikit/ui/KitCustomScrollBox.h"

class QStandardItemModel;

namespace nemrix {

class TKitIniCtrl;

// Where the column widths are kept: the linked INI control, the application's, or nowhere.
enum class TKitIniUse { ioUseLink, ioUseGlobal, ioNone };

// Mouse cursors by the kit's numbers (0 the default, negative the predefined ones).
using TCursor = int;
enum : int {
    crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSizeNESW = -6, crSizeNS = -7,
    crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10, crHourGlass = -11, crDrag = -12, crNoDrop = -13,
    crHSplit = -14, crVSplit = -15, crMultiDrag = -16, crSQLWait = -17, crNo = -18, crAppStart = -19,
    crHelp = -20, crHandPoint = -21, crSizeAll = -22,
};
// The cursor shown for a kit cursor number (unknown numbers: the arrow).
Qt::CursorShape KitCursorShape(TCursor cursor);

// The state of a row being drawn.
enum : unsigned { odSelected = 0x1, odDisabled = 0x4, odFocused = 0x10 };
using TOwnerDrawState = unsigned;

class TKitListBox;

// The header: sections with caption, width and alignment, drawn flat or as buttons; with hot
// tracking the section under the mouse is raised.
class TKitHeaderControl : public QHeaderView {
    Q_OBJECT
public:
    explicit TKitHeaderControl(QWidget* parent = nullptr);

    bool HotTrack() const { return hotTrack_; }
    void SetHotTrack(bool on);
    bool Flat() const { return flat_; }
    void SetFlat(bool on);
    // The section under the mouse (-1: none).
    int HotSection() const { return hot_; }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool hotTrack_ = false;
    bool flat_ = false;
    int hot_ = -1;
    int pressed_ = -1;
};

// The inner list: the outer control draws its rows, and the vertical grid lines over the whole
// list area.
class TKitMyListBox : public TKitExtListBox {
    Q_OBJECT
public:
    explicit TKitMyListBox(TKitListBox& owner, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TKitListBox& owner_;
};

class TKitListBox : public TKitCustomScrollBox {
    Q_OBJECT
public:
    enum TGridLines { glNone, glHorizontal, glVertical, glBoth };
    // lbOwnerDrawVariable and lbVirtualOwnerDraw measure each row (the list's OnMeasureItem);
    // lbVirtual and lbVirtualOwnerDraw take the rows from the list's OnData; every style but
    // lbStandard lets OnDrawItem draw the rows.
    enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw };

    struct THeaderSection {
        QString Text;
        int Width = 50;
        Qt::Alignment Alignment = Qt::AlignLeft;  // AlignLeft, AlignRight or AlignHCenter
    };

    // One section, delimiter ";", no grid lines, header 17 high, single selection, 100 x 100.
    explicit TKitListBox(QWidget* parent = nullptr);
    ~TKitListBox() override;

    // ---- header
    const std::vector<THeaderSection>& HeaderSections() const { return sections_; }
    void SetHeaderSections(const std::vector<THeaderSection>& sections);
    void AddHeaderSection(const QString& text, int width, Qt::Alignment alignment = Qt::AlignLeft);
    int HeaderHeight() const { return headerHeight_; }
    void SetHeaderHeight(int height);
    bool HeaderVisible() const { return headerVisible_; }
    void SetHeaderVisible(bool on);
    // A header that does not allow resizing keeps its section widths against the mouse.
    bool AllowResize() const { return allowResize_; }
    void SetAllowResize(bool on);
    bool HeaderHotTrack() const { return header_->HotTrack(); }
    void SetHeaderHotTrack(bool on);
    bool HeaderFlat() const { return header_->Flat(); }
    void SetHeaderFlat(bool on);
    QFont HeaderFont() const { return header_->font(); }
    void SetHeaderFont(const QFont& font);
    // The section widths joined by "," (empty without sections), and back: token i sets the width
    // of section i, sections missing for a token are added with the caption "S. <i + 1>". The
    // text may come from a file: a token that is no whole number from 0 to 32767 changes no width
    // (its section is still added, with the header's default width), and no more sections are
    // added than kMaxSections.
    static constexpr int kMaxSections = 256;
    QString GetColumnWidths() const;
    void SetColumnWidths(const QString& text);

    // ---- column widths in an INI file: read by Loaded, written by the destructor (the key is
    // deleted when there are no sections). With ioNone, or ioUseLink without a link, only the
    // events run, with nullptr as the INI control. With ioUseLink and no link, an INI control
    // placed on the same window becomes the link.
    QPointer<TKitIniCtrl> IniLink;
    TKitIniUse IniUse = TKitIniUse::ioNone;
    std::string Section = "Common";
    std::string IniKey = "ListBoxData";
    // The end of the set-up: links an INI control of the window, reads the stored column widths,
    // recomputes the virtual width and realigns.
    void Loaded();
    std::function<void(TKitListBox& sender, TKitIniCtrl* ini, const std::string& section)> OnIniReadData;
    std::function<void(TKitListBox& sender, TKitIniCtrl* ini, const std::string& section)> OnIniWriteData;

    // ---- properties by index
    // Boolean: 0 Enabled, 1 ExtendedSelect, 2 HeaderVisible, 3 MultiSelect, 4 Sorted, 5
    // AllowResize, 6 ShowHint, 7 ParentShowHint, 8 TabStop, 9 ItemAutoHeight, 12 HeaderHotTrack,
    // 13 HeaderFlat, 14 AlternateColors, 15 BeveledFocus, 16 VirtualAutoWidth, 21 AutoScroll
    // (always False; not settable).
    bool GetBoolProp(int index) const;
    void SetBoolProp(int index, bool value);
    // Colours: 0 Color, 1 SelectedColor, 2 GridHorzColor, 3 GridVertColor, 4 SelectedFontColor,
    // 5 AltLineColor, 6 AltFontColor, 7 BevelFocusShadowColor, 8 BevelFocusLightColor.
    TColor GetColorProp(int index) const;
    void SetColorProp(int index, TColor value);
    // Cursors: 0 Cursor, 1 DragCursor.
    TCursor GetCursorProp(int index) const;
    void SetCursorProp(int index, TCursor value);
    // Fonts: 0 HeaderFont, 1 Font.
    QFont GetFontProp(int index) const;
    void SetFontProp(int index, const QFont& value);
    // Pen styles: 0 GridHorzStyle, 1 GridVertStyle.
    Qt::PenStyle GetPenStyleProp(int index) const;
    void SetPenStyleProp(int index, Qt::PenStyle value);
    // Integers: 0 HeaderHeight, 1 the item index, 2 the top row, 3 the number of selected rows,
    // 4 ItemHeight, 5 the number of sections (the setter takes 0, 1, 2, 4).
    int GetIntProp(int index) const;
    void SetIntProp(int index, int value);

    // ---- rows
    QStringList Items() const;
    void SetItems(const QStringList& items);
    void AddItem(const QString& item);
    int Count() const;
    void Clear();
    bool Selected(int row) const;
    void SetSelected(int row, bool on);
    int SelCount() const;
    // The current row (-1: none).
    int ItemIndex() const;
    void SetItemIndex(int row);
    int ItemHeight() const;
    void SetItemHeight(int height);
    bool ItemAutoHeight() const;
    void SetItemAutoHeight(bool on);
    // Several rows may be selected; with ExtendedSelect the selection follows the platform's
    // extended rules (Shift and Ctrl), without it every click toggles its row.
    bool MultiSelect() const;
    void SetMultiSelect(bool on);
    bool ExtendedSelect() const;
    void SetExtendedSelect(bool on);
    // A sorted list keeps its rows in text order (new rows go to their place).
    bool Sorted() const;
    void SetSorted(bool on);
    QChar Delimiter() const { return delimiter_; }
    void SetDelimiter(QChar delimiter);
    TListBoxStyle Style() const { return style_; }
    void SetStyle(TListBoxStyle style);

    // ---- focus, hints, cursors
    bool Enabled() const;
    void SetEnabled(bool on);
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool on);
    void SetFocus();
    // The outer control or the list has the focus.
    bool Focused() const;
    const QString& Hint() const { return hint_; }
    void SetHint(const QString& hint);
    // Hints (the list's and the header's tool-tips) show with ShowHint; setting it ends
    // ParentShowHint. The windows here have no hint switch of their own, so turning
    // ParentShowHint on takes the plain window's: no hints.
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool on);
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool on);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);
    TCursor DragCursor() const { return dragCursor_; }
    void SetDragCursor(TCursor cursor) { dragCursor_ = cursor; }

    // ---- look (kit colours)
    TColor Color() const;
    void SetColor(TColor color);
    QFont Font() const;
    void SetFont(const QFont& font);
    TColor SelectedColor() const { return selectedColor_; }
    void SetSelectedColor(TColor color);
    TColor SelectedFontColor() const { return selectedFontColor_; }
    void SetSelectedFontColor(TColor color);
    TFontStyles SelectedFontStyle() const { return selectedFontStyle_; }
    void SetSelectedFontStyle(TFontStyles styles);
    bool AlternateColors() const { return alternateColors_; }
    void SetAlternateColors(bool on);
    TColor AltLineColor() const { return altLineColor_; }
    void SetAltLineColor(TColor color);
    TColor AltFontColor() const { return altFontColor_; }
    void SetAltFontColor(TColor color);
    TGridLines GridLines() const { return gridLines_; }
    void SetGridLines(TGridLines lines);
    TColor GridVertColor() const { return gridVertColor_; }
    void SetGridVertColor(TColor color);
    TColor GridHorzColor() const { return gridHorzColor_; }
    void SetGridHorzColor(TColor color);
    Qt::PenStyle GridVertStyle() const { return gridVertStyle_; }
    void SetGridVertStyle(Qt::PenStyle style);
    Qt::PenStyle GridHorzStyle() const { return gridHorzStyle_; }
    void SetGridHorzStyle(Qt::PenStyle style);
    bool BeveledFocus() const;
    void SetBeveledFocus(bool on);
    TColor BevelFocusShadowColor() const;
    void SetBevelFocusShadowColor(TColor color);
    TColor BevelFocusLightColor() const;
    void SetBevelFocusLightColor(TColor color);
    // Ellipses of the cells: loPathEllipsis, loEndEllipsis, loEditControl.
    TKitLabelOptions ColumnOptions() const { return columnOptions_; }
    void SetColumnOptions(TKitLabelOptions options);

    // ---- sideways scrolling: a positive VirtualWidth makes header and list that wide inside the
    // box and the box scrolls over them; 0 fits them to the box. With VirtualAutoWidth the value
    // follows the sections: their sum when it exceeds the client width, else 0.
    int VirtualWidth() const { return virtualWidth_; }
    void SetVirtualWidth(int width);
    bool VirtualAutoWidth() const { return virtualAutoWidth_; }
    void SetVirtualAutoWidth(bool on);
    // The width header and list are laid out in (the box's client width without a virtual width).
    int ClientWidth() const;

    // ---- events
    std::function<void(TKitListBox& sender)> OnSelect;    // the selection changed
    std::function<void(TKitListBox& sender)> OnDblClick;  // a row was double-clicked
    // A section was sized by the user: its index and new width, then OnHeaderSectionResize.
    std::function<void(TKitListBox& sender, int section, int width)> OnHeaderSized;
    std::function<void(TKitListBox& sender)> OnHeaderSectionResize;
    // Draws a row instead of the list when Style is not lbStandard.
    std::function<void(TKitListBox& sender, QPainter& canvas, int row, const QRect& rect, TOwnerDrawState state)>
        OnDrawItem;
    // Runs after the row's background is filled, before its cells are drawn.
    std::function<void(TKitListBox& sender, QPainter& canvas, int row, const QRect& rect, TOwnerDrawState state)>
        OnPrepareDrawItem;
    // May change the font, font colour and background of a row before it is drawn.
    std::function<void(TKitListBox& sender, int row, QFont& font, TColor& fontColor, TColor& background,
                       TOwnerDrawState state)>
        OnGetLineSettings;

    TKitHeaderControl* Header() const { return header_; }
    TKitMyListBox* List() const { return list_; }

    // ---- layout of a row (also used by the drawing)
    // The cells of a row: split at the delimiter; consecutive delimiters give empty cells, a
    // trailing delimiter no extra cell.
    static QStringList SplitCells(const QString& row, QChar delimiter);
    // The rectangles of the cells under the sections: from the running left + 1 to left + width
    // - 1, at most to clientWidth - 1; the next cell starts at that right edge + 1.
    static std::vector<QRect> CellRects(const std::vector<THeaderSection>& sections, const QRect& row,
                                        int clientWidth);
    // Where the vertical grid lines go: x - 1 for each running sum x of the section widths, except
    // within one pixel of the client width.
    static std::vector<int> VerticalLinePositions(const std::vector<THeaderSection>& sections, int left,
                                                  int clientWidth);

    // Draws one row into rect (the inner list's draw callback).
    void DrawListItem(QPainter& painter, int row, const QRect& rect, bool selected);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TKitMyListBox;
    void ApplySections();
    void Realign();
    void Repaint();
    void UpdateAutoWidth();
    void ApplyHints();
    void WatchWindow();
    void AdoptIniControl();
    void PaintVerticalLines(QPainter& painter, const QRect& area);
    TKitIniCtrl* IniControl() const;

    TKitHeaderControl* header_;
    QStandardItemModel* headerModel_;
    TKitMyListBox* list_;
    QPointer<QWidget> watchedWindow_;
    std::vector<THeaderSection> sections_;
    bool applyingSections_ = false;
    bool realigning_ = false;
    bool destroying_ = false;
    int headerHeight_ = 17;
    bool headerVisible_ = true;
    bool allowResize_ = true;
    QChar delimiter_ = QLatin1Char(';');
    TListBoxStyle style_ = lbStandard;
    bool tabStop_ = true;
    QString hint_;
    bool showHint_ = false;
    bool parentShowHint_ = true;
    TCursor cursor_ = crDefault;
    TCursor dragCursor_ = crDrag;
    TColor selectedColor_ = clHighlight;
    TColor selectedFontColor_ = clHighlightText;
    TFontStyles selectedFontStyle_ = 0;
    bool alternateColors_ = false;
    TColor altLineColor_ = clSilver;
    TColor altFontColor_ = clWindowText;
    TGridLines gridLines_ = glNone;
    TColor gridVertColor_ = clSilver;
    TColor gridHorzColor_ = clSilver;
    Qt::PenStyle gridVertStyle_ = Qt::SolidLine;
    Qt::PenStyle gridHorzStyle_ = Qt::SolidLine;
    TKitLabelOptions columnOptions_ = 0;
    int virtualWidth_ = 0;
    bool virtualAutoWidth_ = false;
};

}  // namespace nemrix
