/*
 * Shows a value table in a grid, exports it as text and keeps its look in the element's record.
 * The table is the one source of data: a change to it marks the element, and the next refresh lets
 * the grid model work out which rows left, which arrived, or whether the layout is new. The
 * model's column count moves only in that sync, so column widths have to be applied after it.
 * Widths flow both ways, from table to grid and from a mouse drag back to the table, with a flag
 * separating the two. Clipboard, text file and web page all start from the same formatted lines.
 */
#include "frontpanel/instruments/ui/FP_TABELLE.h"

#include <QClipboard>
#include <QToolTip>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <algorithm>
#include <array>
#include <exception>

#include "core/model/Props.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/elements/ui/FP_ASCII_Display.h"
#include "platform/Locale.h"
#include "uikit/KitColors.h"
#include "uikit/KitStartup.h"
#include "uikit/ui/KitCustomFileEdit.h"
#include "uikit/ui/KitFileDialog.h"
#include "platform/FileName.h"

namespace nemrix {

namespace {

constexpr int kHotkeyCount = 10;
constexpr int kWidthLimit = 4000;     // widths from a file are shown within this
// Limits both signs, since a negative height counts pixels; the stored height itself is not
// altered.
constexpr int kFontPixelLimit = 200;  // font heights from a file are drawn within this
// Serves twice in old records: as the number of headers up to version 1, and as the most
// characters one raw header can hold.
constexpr std::size_t kOldHeaderLength = 4;

QColor LookColour(int32_t colour) { return KitColor(colour); }

// The width of a column of the grid in which the text is shown whole: the style's cell for it (the
// text in the grid's font with the cell's margins) and the grid line.
int CellWidthFor(const QTableView& grid, const QString& text) {
    QStyleOptionViewItem option;
    option.initFrom(&grid);
    option.font = grid.font();
    option.fontMetrics = QFontMetrics(option.font);
    option.text = text;
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    const QSize cell = grid.style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), &grid);
    // At least the text with the delegate's margins, whatever the style answers.
    const int margins = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, &grid) + 1);
    // Example: a text 60 wide with a focus margin of 2 needs 60 + 2 * (2 + 1) = 66, and 67 with
    // the grid line, unless the style asks for more. The grid line counts because a table view
    // draws it inside the column's width.
    const int plain = QFontMetrics(option.font).horizontalAdvance(option.text) + margins;
    return std::max(cell.width(), plain) + (grid.showGrid() ? 1 : 0);
}

}  // namespace

// =============================================================================== grid model

TTabelleGridModel::TTabelleGridModel(const TValueTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {
    // Takes the table's state as the starting point, so Sync reports nothing until the table
    // changes after this.
    rows_ = table_.DataRowCount();
    columns_ = table_.ColumnCount();
    epoch_ = table_.Epoch();
    firstSerial_ = table_.FirstSerial();
    revision_ = table_.Revision();
}

// A flat table has no child rows, so a valid parent gets 0; the same holds for the columns below.
int TTabelleGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int TTabelleGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

// Only the counts are cached here; the cell text is fetched from the table at each call. Model row
// 0 asks for table row 1, and the table's code page 1252 bytes become Unicode on the way out.
QVariant TTabelleGridModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return FromCp1252(std::string(table_.Cell(index.column(), index.row() + 1)));
}

QVariant TTabelleGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    return FromCp1252(table_.Header(section));
}

// Turns the difference between the cached state and the table into the narrowest model signals.
// Rows dropped at the top are removed and rows added at the bottom are inserted, so the view can
// keep its selection and scroll position on the rows that remain. Example: 100 rows cached, the
// first serial has moved by 3 and the table again holds 100 rows: rows 0 to 2 are removed, leaving
// 97, then rows 97 to 99 are inserted.
bool TTabelleGridModel::Sync() {
    if (table_.Revision() == revision_ && table_.Epoch() == epoch_) return false;
    const int rows = table_.DataRowCount();
    const int columns = table_.ColumnCount();
    const uint64_t dropped = table_.FirstSerial() - firstSerial_;
    // The smaller value is taken in 64 bits before the cast, so the result fits an int and never
    // exceeds the cached rows, even when more rows passed through the table than the view ever
    // showed.
    const int removed = static_cast<int>(std::min<uint64_t>(dropped, static_cast<uint64_t>(rows_)));
    // Removing at the top and adding at the bottom cannot explain a new epoch, another column
    // count, or fewer rows than remain after the removal. These cases rebuild the view as a whole.
    const bool reset = table_.Epoch() != epoch_ || columns != columns_ || rows < rows_ - removed;
    epoch_ = table_.Epoch();
    firstSerial_ = table_.FirstSerial();
    revision_ = table_.Revision();
    if (reset) {
        beginResetModel();
        rows_ = rows;
        columns_ = columns;
        endResetModel();
        return true;
    }
    if (removed > 0) {
        // Qt requires each count to change between its begin and end call, and removal has to come
        // first: the insert range below starts at the already reduced row count.
        beginRemoveRows({}, 0, removed - 1);
        rows_ -= removed;
        endRemoveRows();
    }
    if (rows > rows_) {
        beginInsertRows({}, rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    }
    // Cells that changed in place (the placeholder row filled) and the header texts.
    if (rows_ > 0) Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
    return true;
}

// =============================================================================== header row

TTabelleHeader::TTabelleHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent), FixedColour(clBtnFace) {
    setSectionResizeMode(QHeaderView::Interactive);
    setSectionsClickable(false);
    setHighlightSections(false);
    // Lets a column become narrower than the style's own minimum.
    setMinimumSectionSize(1);
    setDefaultSectionSize(kTableDefaultWidth);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// ApplyFont fixes the header's height, which also sets its maximum, and that value is the one to
// report. While no height is fixed the maximum is QWIDGETSIZE_MAX and the base class's height
// stands.
QSize TTabelleHeader::sizeHint() const {
    QSize size = QHeaderView::sizeHint();
    size.setHeight(maximumHeight() < QWIDGETSIZE_MAX ? maximumHeight() : size.height());
    return size;
}

void TTabelleHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!rect.isValid()) return;
    painter->save();
    painter->fillRect(rect, LookColour(FixedColour));
    // The fixed cell's frame: light above and left, dark below and right.
    painter->setPen(QColor(255, 255, 255));
    painter->drawLine(rect.topLeft(), rect.topRight());
    painter->drawLine(rect.topLeft(), rect.bottomLeft());
    painter->setPen(QColor(0, 0, 0));
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->setPen(LookColour(TextColour));
    painter->setFont(font());
    // A header can be painted without a model; the section then gets its frame and no text.
    const QString text = model() != nullptr ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    painter->drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}

// =============================================================================== grid

TMyStringGrid::TMyStringGrid(QWidget* parent) : QTableView(parent) {
    header_ = new TTabelleHeader(this);
    setHorizontalHeader(header_);
    verticalHeader()->hide();
    // Row heights come only from the default section size that ApplyFont sets; the minimum of 1
    // lets small fonts go below the style's limit.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setGridStyle(Qt::SolidLine);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setCornerButtonEnabled(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
}

void TMyStringGrid::paintEvent(QPaintEvent* event) {
    TFP_Element::CountPaint();
    QTableView::paintEvent(event);
}

void TMyStringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    if (OnDoubleClick) OnDoubleClick();
}

// With a handler bound the event is accepted, so it does not travel on to the element, whose own
// contextMenuEvent would open the same menu again.
void TMyStringGrid::contextMenuEvent(QContextMenuEvent* event) {
    if (OnContextMenu) {
        OnContextMenu(event->globalPos());
        event->accept();
        return;
    }
    QTableView::contextMenuEvent(event);
}

// =============================================================================== element

TTabelle::TTabelle(QWidget* parent) : TFP_Element(parent), FixedColour(clBtnFace) {
    SetBevelOuter(bvLowered);
    SetBevelWidth(2);
    BackgroundFollowsPanel = false;
    Hint = ByLanguage("Tabelle", "Table", "Table");

    grid_ = new TMyStringGrid(this);
    // The model keeps a reference to the table member, so both describe the same data throughout;
    // grid and model are Qt children of the element.
    model_ = new TTabelleGridModel(table_, this);
    grid_->setModel(model_);
    grid_->OnDoubleClick = [this] { RunTimeEdit(); };
    grid_->OnContextMenu = [this](const QPoint& at) { popup_->popup(at); };
    // Carries a mouse drag back into the table, where the record and the dialog find it. Sizes set
    // by ApplyWidths are ignored: they may be clamped or widened for display and would otherwise
    // overwrite the stored widths. Columns without a stored width are skipped.
    QObject::connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (applyingWidths_ || column < 0 || static_cast<std::size_t>(column) >= table_.Widths.size()) return;
        table_.Widths[static_cast<std::size_t>(column)] = size;
    });

    BuildPopupMenu();
    // The position in this list is the action number: 1 to 3 act in HotkeyPressed, 4 to 6 in
    // HotkeyReleased.
    HotkeyActions = {" ---", "= ADD", "= RST", "= CPY", "= XLS", "= DOC", "= TXT"};
    AddHotkeys(kHotkeyCount, [this](THotkey* sender) { HotkeyPressed(sender); },
               [this](THotkey* sender) { HotkeyReleased(sender); });

    ApplyFont();
    SetHintergrundFarbe(0xFFFFFF);
    resize(192, 160);
    shownEpoch_ = table_.Epoch();
    ApplyWidths();
}

TTabelle::~TTabelle() = default;

// The tags given here are the cases of MenuClick, and HotkeyReleased depends on them too, so
// renumbering one means changing all three places.
void TTabelle::BuildPopupMenu() {
    popup_ = new QMenu(this);
    const auto add = [this](QMenu* menu, const std::string& text, int tag) {
        QAction* action = menu->addAction(FromCp1252(text));
        action->setData(tag);
        QObject::connect(action, &QAction::triggered, this, [this, tag] { MenuClick(tag); });
    };
    add(popup_, ByLanguage("Exportieren", "Export", "Exporter"), 1);
    add(popup_, ByLanguage("Kopieren", "Copy", "Copier"), 2);
    QMenu* create = popup_->addMenu(FromCp1252(Translate("Erzeugen") + "..."));
    add(create, "Excel", 3);
    add(create, "Word", 4);
    add(create, "Notepad", 5);
}

void TTabelle::resizeEvent(QResizeEvent* event) {
    TFP_Element::resizeEvent(event);
    grid_->setGeometry(InsideRect());
}

void TTabelle::contextMenuEvent(QContextMenuEvent* event) {
    popup_->popup(event->globalPos());
    event->accept();
}

// =============================================================================== look

void TTabelle::ApplyFont(std::optional<int> rowHeight) {
    // Only the drawn height is limited; FontHeight keeps its value and is written back to the
    // record unchanged.
    const int height = std::clamp(FontHeight, -kFontPixelLimit, kFontPixelLimit);
    const QFont font = TextFieldFont(FontName, height, 0);
    grid_->setFont(font);
    grid_->Header()->setFont(font);
    // The row height follows the text height of "A".
    rowHeight_ = rowHeight.value_or(QFontMetrics(font).height() + 4);
    // Rows and header share one height. A font 14 pixels high gives 14 + 4 = 18. Fixing the
    // header's height is also what its sizeHint reads.
    grid_->verticalHeader()->setDefaultSectionSize(rowHeight_);
    grid_->Header()->setFixedHeight(rowHeight_);
}

void TTabelle::ApplyLook() {
    QPalette palette = grid_->palette();
    palette.setColor(QPalette::Base, LookColour(GridColour));
    palette.setColor(QPalette::Window, LookColour(GridColour));
    palette.setColor(QPalette::Text, LookColour(TextColour));
    grid_->setPalette(palette);
    grid_->Header()->FixedColour = FixedColour;
    grid_->Header()->TextColour = TextColour;
    // The header's colours are plain fields that trigger no painting themselves, so both viewports
    // are asked to redraw.
    grid_->viewport()->update();
    grid_->Header()->viewport()->update();
}

// Sizes the columns the model currently has, so after a layout change the model must be synced
// first. Columns beyond the stored widths get the default, and what is shown is clamped without
// changing the stored value. With 5 columns, column 3 is the time and column 4 the date; only a
// width equal to the default is widened there, so a column dragged to another size keeps it.
void TTabelle::ApplyWidths() {
    applyingWidths_ = true;
    const int columns = model_->columnCount();
    for (int c = 0; c < columns; ++c) {
        int32_t width = static_cast<std::size_t>(c) < table_.Widths.size() ? table_.Widths[static_cast<std::size_t>(c)]
                                                                            : kTableDefaultWidth;
        // The time and date columns left at the default width show a whole time and date in the
        // system's formats (a long date does not fit the default); the stored width stays.
        if (width == kTableDefaultWidth && c >= columns - 2) width = std::max(width, StampColumnWidth(c == columns - 1));
        grid_->setColumnWidth(c, std::clamp<int32_t>(width, 0, kWidthLimit));
    }
    applyingWidths_ = false;
}

// Measures sample texts rather than the rows, so the width does not depend on what the table
// holds. The header text is included, and the widest sample decides.
int TTabelle::StampColumnWidth(bool date) const {
    // The longest text the column can show: a two-digit day of every month (names differ in
    // width), a two-digit hour in the morning and in the afternoon, and the header.
    QStringList texts;
    if (date) {
        for (int month = 1; month <= 12; ++month) texts << platform::FormatShortDate(QDate(2000, month, 28));
    } else {
        texts << platform::FormatLongTime(QTime(10, 58, 58)) << platform::FormatLongTime(QTime(23, 58, 58));
    }
    const int column = model_->columnCount() - (date ? 1 : 2);
    if (column >= 0) texts << model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    int widest = 0;
    for (const QString& text : texts) widest = std::max(widest, CellWidthFor(*grid_, text));
    return widest;
}

// Keeps the grid's colour equal to the element's background, whichever caller sets it. It needs
// the grid to exist, so the constructor calls it only after creating it.
void TTabelle::SetHintergrundFarbe(int32_t colour) {
    TFP_Element::SetHintergrundFarbe(colour);
    GridColour = colour;
    ApplyLook();
}

// =============================================================================== table

void TTabelle::SetKanal(int n) {
    table_.SetKanal(n);
    RefreshDisplay();
}

// Leaves the grid as it is until the next refresh, whereas ClearContent updates it at once.
void TTabelle::Clear() { table_.Clear(); }

void TTabelle::ClearContent() {
    table_.Clear();
    RefreshDisplay();
}

// Marks the element only if the model lags behind the table, so a call without a real change
// causes no refresh.
void TTabelle::TableChanged() {
    if (!model_->InSync()) MarkChanged();
}

// The marked area is not needed: Sync finds out for itself what changed.
void TTabelle::RefreshChanged(const QRect&) { RefreshDisplay(); }

// Brings the grid up to date and scrolls to the newest rows. If nothing changed it returns before
// scrolling, so the place the user has scrolled to is kept.
void TTabelle::RefreshDisplay() {
    if (!model_->Sync()) return;
    CountPictureBuild();
    // A new layout starts the columns afresh: they take the table's widths again.
    if (table_.Epoch() != shownEpoch_) {
        // Rows coming and going leave the epoch alone, so they do not disturb the columns. The
        // widths are applied after Sync because ApplyWidths counts the model's columns.
        shownEpoch_ = table_.Epoch();
        ApplyWidths();
    }
    grid_->scrollToBottom();
}

// =============================================================================== operator actions

void TTabelle::MenuClick(int tag) {
    switch (tag) {
        case 1: ExportTextFile(); break;
        case 2: CopyToClipboard(); break;
        case 3:
            // The copy comes first because the notice shown by the export tells the user the table
            // is already on the clipboard. The two cases below work the same way.
            CopyToClipboard();
            ExportToExcel();
            break;
        case 4:
            CopyToClipboard();
            ExportToWord();
            break;
        case 5:
            CopyToClipboard();
            ExportToNotepad();
            break;
        default: break;
    }
}

void TTabelle::HotkeyPressed(THotkey* sender) {
    switch (sender->Action) {
        case 1:
            if (OnAdd) {
                OnAdd();
                // Shows a row the handler may have added at once instead of at the next display
                // refresh.
                RefreshDisplay();
            }
            break;
        case 2:
            table_.Clear();
            RefreshDisplay();
            break;
        case 3: CopyToClipboard(); break;
        default: break;
    }
}

void TTabelle::HotkeyReleased(THotkey* sender) {
    // Actions 4, 5 and 6 become menu tags 3, 4 and 5; action 5, "= DOC", for example, runs tag 4,
    // the Word export.
    if (sender->Action >= 4 && sender->Action <= 6) MenuClick(sender->Action - 1);
}

// =============================================================================== exports

std::vector<std::string> TTabelle::GetLines() const { return TableLines(table_, platform::DecimalSeparator()); }

void TTabelle::CopyToClipboard() {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->setText(FromCp1252(TableClipboardText(GetLines())));
    }
}

void TTabelle::ExportTextFile() {
    // A replaced chooser takes the place of the dialog; otherwise the lambda is called on the
    // spot. Both answer nullopt on cancel, and then nothing is written.
    const std::optional<std::string> file = ChooseSaveFile ? ChooseSaveFile() : [this]() -> std::optional<std::string> {
        const std::string filter = ByLanguage("Textdateien (*.txt)|*.TXT", "Text files (*.txt)|*.TXT",
                                              "Fichier texte (*.txt)|*.TXT");
        const QString name = TKitFileDialog::SaveFileName(this, QString(), QString(),
                                                          TKitCustomFileEdit::QtFilter(FromCp1252(filter)),
                                                          QStringLiteral("TXT"));
        if (name.isEmpty()) return std::nullopt;
        return PathFromQ(name);
    }();
    if (!file) return;
    try {
        WriteTableTextFile(*file, GetLines());
    } catch (...) {
        // A failed write is reported here, because exceptions must not pass through Qt's event
        // loop, from which menu and key actions arrive.
        HandleApplicationException(std::current_exception());
    }
}

// The spreadsheet, word processor and text editor of the other system have no counterpart here:
// the table stays on the clipboard for the user to paste, and the templates are resolved and kept
// as they would be for those programs.
namespace {

// The table is on the clipboard: where to paste it.
std::string ClipboardNotice(const char* german, const char* english, const char* french) {
    return ByLanguage(std::string("Die Tabelle liegt in der Zwischenablage: mit Strg+V in ") + german + " einf\xFCgen.",
                      std::string("The table is on the clipboard: paste it into ") + english + " with Ctrl+V.",
                      std::string("Le tableau est dans le presse-papiers : collez-le dans ") + french + " avec Ctrl+V.");
}

}  // namespace

std::string TTabelle::TemplatePath(const std::string& name) { return ResolveDataFile(name); }

void TTabelle::ExportToExcel() {
    // The resolved name replaces the stored one, so from here on the dialog shows it, the record
    // saves it and the next export resolves it again.
    ExcelTemplate = TemplatePath(ExcelTemplate);
    ExportNotice = ClipboardNotice("die Tabellenkalkulation", "the spreadsheet", "le tableur");
    QToolTip::showText(mapToGlobal(rect().center()), FromCp1252(ExportNotice), this);
}

void TTabelle::ExportToWord() {
    WordTemplate = TemplatePath(WordTemplate);
    ExportNotice = ClipboardNotice("die Textverarbeitung", "the word processor", "le traitement de texte");
    QToolTip::showText(mapToGlobal(rect().center()), FromCp1252(ExportNotice), this);
}

void TTabelle::ExportToNotepad() {
    // The literal is split after the escape because "d" is a hex digit: unsplit, the compiler
    // would read \xE9d as one character value too large for a char. The heading "\xDC"
    // "berschrift" in the dialog is split for the same reason.
    ExportNotice = ClipboardNotice("einen Texteditor", "a text editor", "un \xE9" "diteur de texte");
    QToolTip::showText(mapToGlobal(rect().center()), FromCp1252(ExportNotice), this);
}

void TTabelle::WriteWebDetails(TWebPage& page) {
    WriteWebTitle(page);
    page.push_back("</BR></BR>");
    page.push_back("<PRE>");
    // The line is escaped before the tag is appended; the other way round the tag would appear as
    // text on the page.
    for (const std::string& line : GetLines()) page.push_back(HtmlEscape(TableWebLine(line)) + "</BR>");
    page.push_back("</PRE>");
}

// =============================================================================== dialog

int TTabelle::EditProperties() {
    TPropDialog& dialog = BeginPropertyDialog(kHelpContext);
    TPropScrollbox& page = dialog.Page();
    int text = TextColour;
    int background = HintergrundFarbe;
    int title = FixedColour;
    page.AddCaptionRow(Translate("Farbe"));
    page.AddColorRow(Translate("Text"), text);
    page.AddColorRow(Translate("Hintergrund"), background);
    page.AddColorRow(Translate("Titel"), title);

    const int n = table_.Kanal();
    const auto caption = [](int k) { return Translate("Spalte") + " " + std::to_string(k + 1); };
    // The dialog rows work on these elements, so both vectors get their full size here and must
    // not grow while the dialog is open.
    std::vector<std::string> headers(static_cast<std::size_t>(n));
    std::vector<int> widths(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        headers[static_cast<std::size_t>(k)] = table_.Header(k);
        widths[static_cast<std::size_t>(k)] = table_.Widths[static_cast<std::size_t>(k)];
    }
    page.AddCaptionRow(Translate("\xDC" "berschrift"));
    for (int k = 0; k < n; ++k) page.AddEditRow(caption(k), headers[static_cast<std::size_t>(k)], 0, 140);
    page.AddCaptionRow(Translate("Breite"));
    for (int k = 0; k < n; ++k) page.AddSpinRow(caption(k), widths[static_cast<std::size_t>(k)], 10, 400, 64);
    page.AddCaptionRow(Translate("Format"));
    std::vector<TFormatProp*> formatRows;
    for (int k = 0; k < n; ++k) {
        TFormatProp* row = page.AddFormatRow(caption(k), table_.Formats[static_cast<std::size_t>(k)]);
        // The box "for all channels": the edited format into every channel column, every row
        // showing its kind.
        row->OnApplyToAll = [this, n, &formatRows](TFormat& format) {
            for (int c = 0; c < n; ++c) {
                TFormat& target = table_.Formats[static_cast<std::size_t>(c)];
                // The edited format may itself be one of the table's, so it is not assigned to
                // itself.
                if (&target != &format) target.Assign(format);
            }
            for (TFormatProp* other : formatRows) {
                std::string name = other->FormatEditor().LabelText();
                FormatKindName(format.Flags, name);
                other->FormatEditor().SetLabelText(name);
            }
        };
        formatRows.push_back(row);
    }

    QFont font = grid_->font();
    const QFont before = font;
    page.AddCaptionRow(Translate("Schriftart"));
    page.AddFontNameRow(Translate("Schriftart"), font);
    page.AddCaptionRow(Translate("Vorlagen"));
    page.AddFileRow("MS-Word", WordTemplate, 0, 180, "*.DOT", "DOT");
    page.AddFileRow("MS-Excel", ExcelTemplate, 0, 180, "*.XLT", "XLT");

    const int result = FinishPropertyDialog(dialog, {.HintWidth = 140});

    // Bound rows changed their variables only on OK; headers and widths are taken either way.
    TextColour = text;
    FixedColour = title;
    SetHintergrundFarbe(background);
    int height = FontHeight;
    // The style is only received and dropped: the element stores a font's name and height, nothing
    // more.
    uint8_t style = 0;
    TakeDialogFont(font, before, FontName, height, style);
    FontHeight = height;
    ApplyFont();
    ApplyLook();
    for (int k = 0; k < n; ++k) {
        table_.SetHeader(k, headers[static_cast<std::size_t>(k)]);
        table_.Widths[static_cast<std::size_t>(k)] = widths[static_cast<std::size_t>(k)];
    }
    RefreshDisplay();
    // RefreshDisplay applies widths only for a new epoch, so widths edited in an unchanged layout
    // need this call.
    ApplyWidths();
    return result;
}

// =============================================================================== record

void TTabelle::WriteToStream(QIODevice* stream, TWriter& writer) {
    TFP_Element::WriteToStream(stream, writer);
    const int n = table_.Kanal();
    WriteRawInt16(writer, height());
    WriteRawInt32(writer, TextColour);
    WriteRawInt32(writer, GridColour);
    WriteRawInt16(writer, n);
    for (int c = 0; c < n; ++c) writer.WriteString(table_.Header(c));
    for (int c = 0; c < n; ++c) table_.Formats[static_cast<std::size_t>(c)].WriteToStream(writer);
    for (int c = 0; c < n + 2; ++c) writer.WriteInteger(table_.Widths[static_cast<std::size_t>(c)]);
    writer.WriteString(FontName);
    writer.WriteInteger(FontHeight);
    writer.WriteInteger(FixedColour);
    writer.WritePath(WordTemplate);
    writer.WritePath(ExcelTemplate);
}

// Reads this element's tail into locals and assigns them only once all of it has arrived. A read
// that ends in an exception therefore leaves the table, font, colours and templates as the base
// class's read left them.
void TTabelle::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    const int h = ReadRawInt16(reader);
    const int32_t text = ReadRawInt32(reader);
    const int32_t grid = ReadRawInt32(reader);
    const int n = ReadRawInt16(reader);
    // The count indexes the formats: a count the dialogs cannot give ends the read.
    if (n < 1 || n > kTableMaxChannels) throw StreamReadError();
    std::vector<std::string> headers;
    // Up to version 1 the record has four headers whatever n says. With n = 2 all four must still
    // be consumed to keep the stream in place, though only the first two are used below.
    const std::size_t stored = version <= 1 ? kOldHeaderLength : static_cast<std::size_t>(n);
    for (std::size_t i = 0; i < stored; ++i) {
        headers.push_back(version < 40 ? ReadRawShortString(reader, kOldHeaderLength) : reader.ReadString());
    }
    // Starts from the current formats, so entries beyond the n stored ones keep their values.
    std::array<TFormat, kTableFormats> formats = table_.Formats;
    std::vector<int32_t> widths;
    std::string fontName = FontName;
    int32_t fontHeight = FontHeight;
    int32_t fixed = FixedColour;
    std::string word = WordTemplate;
    std::string excel = ExcelTemplate;
    if (version >= 40) {
        for (int c = 0; c < n; ++c) formats[static_cast<std::size_t>(c)].ReadFromStream(reader, version);
        for (int c = 0; c < n + 2; ++c) widths.push_back(reader.ReadInteger());
        fontName = reader.ReadString();
        fontHeight = reader.ReadInteger();
        fixed = reader.ReadInteger();
        word = reader.ReadPath();
        excel = reader.ReadPath();
    }

    // Everything read: now the element takes it.
    resize(width(), std::max(0, h));
    // A negative colour leaves the current one in place. The header row's colour is taken with
    // either sign, as it may be a system colour.
    if (text >= 0) TextColour = text;
    if (grid >= 0) SetHintergrundFarbe(grid);
    // Calls the table directly, not the element's SetKanal, so the grid syncs once at the end.
    // Headers, formats and widths follow because they belong to the new channel count.
    table_.SetKanal(n);
    // Headers go to channel columns only: the time and date headers are the table's own.
    for (std::size_t i = 0; i < headers.size() && static_cast<int>(i) < n; ++i) {
        table_.SetHeader(static_cast<int>(i), headers[i]);
    }
    if (version >= 40) {
        table_.Formats = formats;
        table_.Widths = widths;
        FontName = fontName;
        FontHeight = fontHeight;
        FixedColour = fixed;
        WordTemplate = word;
        ExcelTemplate = excel;
        ApplyFont();
    }
    ApplyLook();
    RefreshDisplay();
    // Needed after the refresh even without a new epoch, since the widths just read may differ
    // while the layout is the same.
    ApplyWidths();
}

}  // namespace nemrix
