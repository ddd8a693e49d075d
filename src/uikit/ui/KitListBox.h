#pragma once
// TKitListBox: a multi-column list. A header control at the top carries the column captions and
// widths; the list below holds one text per row whose cells are separated by Delimiter and drawn
// under the header sections, each cell clipped to its section and aligned as the section says.
// Rows can be drawn in alternate colours and with grid lines between the columns or rows.
#include <QColor>
#include <QListWidget>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

#include <QPointer>

#include "uikit/KitColors.h"

class QHeaderView;
class QStandardItemModel;

namespace nemrix {

class TKitIniCtrl;

// Where the column widths are kept: the linked INI control, the application's, or nowhere.
enum class TKitIniUse { ioUseLink, ioUseGlobal, ioNone };

class TKitListBox;

// The inner list: draws its rows through the outer control and the vertical grid lines over the
// whole list area.
class TKitMyListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TKitMyListBox(TKitListBox& owner);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TKitListBox& owner_;
};

class TKitListBox : public QWidget {
    Q_OBJECT
public:
    enum TGridLines { glNone, glHorizontal, glVertical, glBoth };

    struct THeaderSection {
        QString Text;
        int Width = 50;
        Qt::Alignment Alignment = Qt::AlignLeft;  // AlignLeft, AlignRight or AlignHCenter
    };

    // One section, delimiter ";", no grid lines, header 17 high, single selection.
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
    bool HeaderHotTrack() const { return hotTrack_; }
    void SetHeaderHotTrack(bool on);
    bool HeaderFlat() const { return flat_; }
    void SetHeaderFlat(bool on);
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
    // events run, with nullptr as the INI control.
    QPointer<TKitIniCtrl> IniLink;
    TKitIniUse IniUse = TKitIniUse::ioNone;
    std::string Section = "Common";
    std::string IniKey = "ListBoxData";
    // The end of the set-up: reads the stored column widths.
    void Loaded();
    std::function<void(TKitListBox& sender, TKitIniCtrl* ini, const std::string& section)> OnIniReadData;
    std::function<void(TKitListBox& sender, TKitIniCtrl* ini, const std::string& section)> OnIniWriteData;

    // ---- Integer properties by index: 0 HeaderHeight, 1 the item index, 2 the top row, 3 the
    // number of selected rows, 4 ItemHeight, 5 the number of sections (the setter takes 0, 1, 2, 4).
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
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int height);
    // Several rows may be selected; with ExtendedSelect the selection follows the platform's
    // extended rules (Shift and Ctrl), without it every click toggles its row.
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool on);
    bool ExtendedSelect() const { return extendedSelect_; }
    void SetExtendedSelect(bool on);
    QChar Delimiter() const { return delimiter_; }
    void SetDelimiter(QChar delimiter);

    // ---- look (kit colours)
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TColor SelectedColor() const { return selectedColor_; }
    void SetSelectedColor(TColor color);
    TColor SelectedFontColor() const { return selectedFontColor_; }
    void SetSelectedFontColor(TColor color);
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

    // ---- events
    std::function<void(TKitListBox& sender)> OnSelect;    // the selection changed
    std::function<void(TKitListBox& sender)> OnDblClick;  // a row was double-clicked
    // A section was sized by the user: its index and new width, then OnHeaderSectionResize.
    std::function<void(TKitListBox& sender, int section, int width)> OnHeaderSized;
    std::function<void(TKitListBox& sender)> OnHeaderSectionResize;

    QHeaderView* Header() const { return header_; }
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
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TKitMyListBox;
    void ApplySections();
    void ApplySelectionMode();
    void Realign();
    void Repaint();
    void PaintVerticalLines(QPainter& painter, const QRect& area);
    TKitIniCtrl* IniControl() const;

    QHeaderView* header_;
    QStandardItemModel* headerModel_;
    TKitMyListBox* list_;
    std::vector<THeaderSection> sections_;
    bool applyingSections_ = false;
    int headerHeight_ = 17;
    bool headerVisible_ = true;
    bool allowResize_ = true;
    bool hotTrack_ = false;
    bool flat_ = false;
    int itemHeight_ = 16;
    bool multiSelect_ = false;
    bool extendedSelect_ = true;
    QChar delimiter_ = QLatin1Char(';');
    TColor color_ = clWindow;
    TColor selectedColor_ = clHighlight;
    TColor selectedFontColor_ = clHighlightText;
    bool alternateColors_ = false;
    TColor altLineColor_ = clSilver;
    TColor altFontColor_ = clWindowText;
    TGridLines gridLines_ = glNone;
    TColor gridVertColor_ = clSilver;
    TColor gridHorzColor_ = clSilver;
};

}  // namespace nemrix
