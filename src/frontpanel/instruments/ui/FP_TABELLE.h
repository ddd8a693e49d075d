#pragma once
// TTabelle: the value table element. It shows the table of its component (TBTTabelle) in a grid
// (TMyStringGrid) with one fixed header row, the channel columns and the time and date columns,
// and exports it: to the clipboard as tab-separated text, to a ";"-separated text file, and to
// the spreadsheet, word-processor and text-editor exports, which put the table on the clipboard
// for the user to paste (this system starts none of those programs). Rows taken in a step mark
// the element changed; the grid takes them at the display refresh.
//
// Record tail (after the element record): raw int16 height; raw int32 text colour and grid
// colour; raw int16 channel count n; from version 40 n Strings (headers), n formats, n+2 Integer
// column widths, String font name, Integer font height, Integer header-row colour, Strings
// word-processor and spreadsheet templates. Older records hold the headers as raw 5-byte short
// strings (four of them up to version 1, n from version 2) and end after them.
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "frontpanel/instruments/ValueTable.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

// The grid's view of a value table. It answers from the table as it was at the last Sync, so
// the rows a step takes reach the view only when the display refresh syncs it.
class TTabelleGridModel : public QAbstractTableModel {
public:
    TTabelleGridModel(const TValueTable& table, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Catches up with the table; true when anything changed.
    bool Sync();
    // The view shows the table as it is.
    bool InSync() const { return table_.Revision() == revision_ && table_.Epoch() == epoch_; }

private:
    const TValueTable& table_;
    int rows_ = 0;
    int columns_ = 0;
    uint64_t epoch_ = 0;
    uint64_t firstSerial_ = 0;
    uint64_t revision_ = 0;
};

// The header row: the table's fixed row, drawn in the header-row colour with the grid's font.
class TTabelleHeader : public QHeaderView {
public:
    explicit TTabelleHeader(QWidget* parent);
    int32_t FixedColour = 0;   // $00BBGGRR or a system colour
    int32_t TextColour = 0;
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

// The table's grid: fills the element, whole-row selection, no editing, column sizing by mouse.
class TMyStringGrid : public QTableView {
public:
    explicit TMyStringGrid(QWidget* parent);
    TTabelleHeader* Header() const { return header_; }
    std::function<void()> OnDoubleClick;
    std::function<void(const QPoint& globalPos)> OnContextMenu;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    TTabelleHeader* header_;
};

class TTabelle : public TFP_Element, public TTabelleOps {
    Q_OBJECT
    NEMRIX_CLASS(TTabelle, TFP_Element)

public:
    static constexpr int kHelpContext = 18060;
    static constexpr int kDefaultRowHeight = 18;

    explicit TTabelle(QWidget* parent = nullptr);
    ~TTabelle() override;

    // ---- fields
    // File names (the system's bytes):
    std::string WordTemplate;   // word-processor template (".DOT"), packaged with the project
    std::string ExcelTemplate;  // spreadsheet template (".XLT"), packaged with the project
    // The template file an export takes for a stored name: found as a data file (ResolveDataFile).
    static std::string TemplatePath(const std::string& name);
    int32_t TextColour = 0x000000;     // the grid's font colour
    int32_t GridColour = 0xFFFFFF;     // the grid's colour
    int32_t FixedColour;               // the header row's colour
    std::string FontName = "ARIAL";
    int32_t FontHeight = -11;          // negative: pixels (8 points)
    std::function<void()> OnAdd;       // the add event ("= ADD"), bound at run start
    // The save dialog of the text export (tests replace it); nullopt: cancelled.
    std::function<std::optional<std::string>()> ChooseSaveFile;

    TMyStringGrid* Grid() const { return grid_; }
    TTabelleGridModel* GridModel() const { return model_; }
    QMenu* PopupMenu() const { return popup_; }
    int RowHeight() const { return rowHeight_; }

    // ---- operations
    void MenuClick(int tag);
    void HotkeyPressed(THotkey* sender);
    void HotkeyReleased(THotkey* sender);
    std::vector<std::string> GetLines() const;
    void CopyToClipboard();
    void ExportTextFile();
    void ExportToExcel();
    void ExportToWord();
    void ExportToNotepad();
    // What the last program export told the user (the table is on the clipboard for that
    // program), in the program's language; shown as a tip at the table.
    std::string ExportNotice;

    // ---- TTabelleOps
    TValueTable& Table() override { return table_; }
    void SetKanal(int n) override;
    void Clear() override;
    void TableChanged() override;
    void RefreshDisplay() override;
    void SetOnAdd(std::function<void()> handler) override { OnAdd = std::move(handler); }

    // ---- TFP_Element
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;
    int EditProperties() override;
    void SetHintergrundFarbe(int32_t colour) override;
    void ClearContent() override;
    void WriteWebDetails(TWebPage& page) override;

protected:
    void RefreshChanged(const QRect& part) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BuildPopupMenu();
    // Font, colours and row height onto the grid.
    void ApplyLook();
    // The grid font from FontName and FontHeight; the row height given, or the text height + 4.
    void ApplyFont(std::optional<int> rowHeight = std::nullopt);
    // The table's widths onto the grid's columns.
    void ApplyWidths();
    // The width a time (false) or date (true) of the system's formats takes in the grid's font.
    int StampColumnWidth(bool date) const;

    TValueTable table_;
    TMyStringGrid* grid_;
    TTabelleGridModel* model_;
    QMenu* popup_ = nullptr;
    int rowHeight_ = kDefaultRowHeight;
    uint64_t shownEpoch_ = 0;  // the table layout the grid's columns were sized for
    bool applyingWidths_ = false;
};

}  // namespace nemrix
