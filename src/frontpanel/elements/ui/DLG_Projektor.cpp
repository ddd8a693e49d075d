/*
 * Lets the user edit a list of picture files: add, delete, reorder and preview. The grid mirrors
 * List with one offset: row 0 is the heading, row i shows List[i - 1]. A change goes into List
 * first, then RefreshGrid rebuilds the rows, then SelectRow picks a row and loads its preview;
 * this order matters because SelectRow needs the new rows to exist. List has to be filled before
 * the dialog is shown, as PrepareShow builds the grid from it once. Execute returns 1 for OK and 2
 * otherwise.
 */
#include "frontpanel/elements/ui/DLG_Projektor.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <utility>

#include "core/model/Props.h"
#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "core/ui/DialogHelp.h"
#include "core/ui/ScreenFit.h"
#include "frontpanel/elements/PictureFile.h"
#include "frontpanel/elements/ProjectorFace.h"
#include "frontpanel/ui/FP_Element.h"
#include "uikit/ui/KitFileDialog.h"
#include "platform/FileName.h"

namespace nemrix {

namespace {

QString L(const char* g, const char* e, const char* f) { return FromCp1252(ByLanguage(g, e, f)); }

// Also set as the header's minimum section size, as rows can't be made lower than that minimum.
constexpr int kRowHeight = 16;

// The preview: the picture stretched over the widget.
class TPreviewImage : public QWidget {
public:
    // Keeps a reference, not a copy: the image must outlive the widget, and after it changes an
    // update() is enough to show the new one.
    explicit TPreviewImage(const QImage& picture, QWidget* parent) : QWidget(parent), picture_(picture) {}

protected:
    void paintEvent(QPaintEvent*) override {
        // A null image leaves the widget's background; otherwise the picture fills the rectangle
        // without keeping its proportions.
        if (picture_.isNull()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(rect(), picture_);
    }

private:
    const QImage& picture_;
};

// A grid cell that cannot be selected or edited (the header row, the empty tray's line).
QTableWidgetItem* FixedItem(const QString& text) {
    // The table takes ownership of the item when it is passed to setItem.
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

}  // namespace

// Returned by reference so that a caller can set it. While it is empty Execute runs the real
// dialog; once set, it serves every instance.
std::function<int(TProjektor_Dlg&)>& TProjektor_Dlg::ExecHook() {
    static std::function<int(TProjektor_Dlg&)> hook;
    return hook;
}

// When set, its result stands in for the file dialog's; an empty string counts as cancelled.
std::function<QString()>& TProjektor_Dlg::OpenFileHook() {
    static std::function<QString()> hook;
    return hook;
}

TProjektor_Dlg::TProjektor_Dlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Projektor_Dlg"));
    SetWindowPlace(*this, TWindowPlace::ScreenCentre);
    setWindowTitle(QStringLiteral("Diaprojektor"));
    Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // RuntimeMode may be an empty function, which counts as not being at run time. The help button
    // is then offered, and event() tests the same window flag.
    const auto& runtime = PropServices().RuntimeMode;
    if (!(runtime && runtime())) flags |= Qt::WindowContextHelpButtonHint;
    setWindowFlags(flags);
    setFixedSize(445, 296);

    GB_Tray = new QGroupBox(QStringLiteral("Bildermagazin"), this);
    GB_Tray->setGeometry(8, 4, 200, 248);
    Grid = new QTableWidget(GB_Tray);
    Grid->setGeometry(8, 20, 184, 160);
    Grid->setColumnCount(2);
    Grid->setColumnWidth(0, 32);
    Grid->setColumnWidth(1, 119);
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setMinimumSectionSize(kRowHeight);
    Grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AddBtn = new QPushButton(QStringLiteral("Bild hin&zuf\u00FCgen"), GB_Tray);
    AddBtn->setGeometry(8, 186, 90, 24);
    DelBtn = new QPushButton(QStringLiteral("Bild &l\u00F6schen"), GB_Tray);
    DelBtn->setGeometry(102, 186, 90, 24);
    UpBtn = new QPushButton(QStringLiteral("Bild nach oben"), GB_Tray);
    UpBtn->setGeometry(8, 214, 90, 24);
    DownBtn = new QPushButton(QStringLiteral("Bild nach unten"), GB_Tray);
    DownBtn->setGeometry(102, 214, 90, 24);
    // The tray's tool buttons take no focus: Return after one of them presses it no second time.
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    DelBtn->setObjectName(QStringLiteral("DelBtn"));
    UpBtn->setObjectName(QStringLiteral("UpBtn"));
    DownBtn->setObjectName(QStringLiteral("DownBtn"));
    for (QPushButton* b : {AddBtn, DelBtn, UpBtn, DownBtn}) b->setFocusPolicy(Qt::NoFocus);

    GB_Preview = new QGroupBox(QStringLiteral("Vorschau"), this);
    GB_Preview->setGeometry(216, 4, 221, 176);
    // Image1 refers to preview_ itself, so Preview() has just to replace the image and ask for a
    // repaint.
    Image1 = new TPreviewImage(preview_, GB_Preview);
    Image1->setGeometry(8, 20, 205, 148);

    GB_Hint = new QGroupBox(QStringLiteral("Hinweistext"), this);
    GB_Hint->setGeometry(216, 184, 221, 50);
    HintEdit = new QLineEdit(GB_Hint);
    HintEdit->setGeometry(8, 20, 205, 22);

    cb_Editierbar = new QCheckBox(QStringLiteral("Eigenschaften zur Laufzeit einstellbar"), this);
    cb_Editierbar->setGeometry(8, 262, 256, 22);
    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setGeometry(272, 260, 79, 27);
    CancelBtn = new QPushButton(QStringLiteral("&Abbrechen"), this);
    CancelBtn->setGeometry(358, 260, 79, 27);

    // Closing the window or pressing Escape ends with 0 instead; Execute turns that into 2 as
    // well.
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(1); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
    connect(AddBtn, &QPushButton::clicked, this, [this] {
        const QString file = OpenFileHook() ? OpenFileHook()()
                                            : TKitFileDialog::OpenFileName(
                                                  this, QString(), QString(),
                                                  L("Bilder", "Pictures", "Images") +
                                                      QStringLiteral(" (*.bmp *.gif *.jpg *.jpeg *.png);;* (*)"));
        if (!file.isEmpty()) AddPicture(PathFromQ(file));
    });
    connect(DelBtn, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    connect(UpBtn, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    connect(DownBtn, &QPushButton::clicked, this, [this] { MoveSelected(1); });
    connect(Grid, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        // Leaves out the heading, a cleared current cell (-1) and the placeholder row 1 of an
        // empty list.
        if (row >= 1 && row <= static_cast<int>(List.size())) Preview(row);
        UpdateButtons();
    });

    // Comes last because it renames widgets that must exist by now.
    Localize();
}

TProjektor_Dlg::~TProjektor_Dlg() = default;

void TProjektor_Dlg::Localize() {
    // Indices 1 and 2 have their texts here; with another index the German ones set in the
    // constructor stay.
    if (LanguageIndex() == 1) {
        GB_Hint->setTitle(QStringLiteral("Hint"));
        setWindowTitle(QStringLiteral("Slide projector"));
        GB_Preview->setTitle(QStringLiteral("Preview"));
        GB_Tray->setTitle(QStringLiteral("Slide tray"));
        CancelBtn->setText(QStringLiteral("&Cancel"));
        DelBtn->setText(QStringLiteral("&Delete slide"));
        AddBtn->setText(QStringLiteral("&Add slide"));
        UpBtn->setText(QStringLiteral("Slide &up"));
        DownBtn->setText(QStringLiteral("Slide &down"));
        cb_Editierbar->setText(QStringLiteral("&Editable at run-time"));
    } else if (LanguageIndex() == 2) {
        GB_Hint->setTitle(QStringLiteral("Commentaire"));
        setWindowTitle(QStringLiteral("Projecteur images"));
        GB_Preview->setTitle(QStringLiteral("Vue pr\u00E9liminaire"));
        GB_Tray->setTitle(QStringLiteral("Edition projecteur"));
        CancelBtn->setText(QStringLiteral("&Annuler"));
        DelBtn->setText(QStringLiteral("&Effacer image"));
        AddBtn->setText(QStringLiteral("&Ajouter image"));
        UpBtn->setText(QStringLiteral("&Monter image"));
        DownBtn->setText(QStringLiteral("&Descendre image"));
        cb_Editierbar->setText(QStringLiteral("&Modifiable en mode-RUN"));
    }
}

// Returns 0 when no picture is current, which covers the heading, the placeholder and no current
// cell at all. Callers must test for it before using row - 1 as an index.
int TProjektor_Dlg::SelectedRow() const {
    const int row = Grid->currentRow();
    return row >= 1 && row <= static_cast<int>(List.size()) ? row : 0;
}

// A row outside the list is ignored, so SelectRow(1) on an empty list does nothing.
void TProjektor_Dlg::SelectRow(int row) {
    if (row < 1 || row > static_cast<int>(List.size())) return;
    {
        // With signals blocked the currentCellChanged handler doesn't run, and the picture file is
        // read just once, by the call below.
        const QSignalBlocker block(Grid);
        Grid->setCurrentCell(row, 1);
        Grid->selectRow(row);
    }
    Preview(row);
    UpdateButtons();
}

void TProjektor_Dlg::RefreshGrid() {
    const QSignalBlocker block(Grid);
    // Read before the rows change, since shrinking the table can move the current cell.
    const int keep = Grid->currentRow();
    Grid->clearContents();
    const int count = static_cast<int>(List.size());
    // One extra row for the heading: three pictures make 4 rows, an empty list makes 2 with its
    // placeholder.
    Grid->setRowCount(count > 0 ? count + 1 : 2);
    Grid->setItem(0, 0, FixedItem(L("Bild", "Slide", "Image")));
    Grid->setItem(0, 1, FixedItem(L("Datei", "File", "Fichier")));
    for (int c = 0; c < 2; ++c) Grid->item(0, c)->setBackground(palette().button());
    if (count > 0) {
        for (int i = 1; i <= count; ++i) {
            Grid->setItem(i, 0, new QTableWidgetItem(QString::number(i)));
            const std::string& name = List[static_cast<std::size_t>(i - 1)];
            // Shows the bare file name in lower case; List keeps the name as it was given.
            Grid->setItem(i, 1, new QTableWidgetItem(PathToQ(FileNamePart(name)).toLower()));
        }
    } else {
        Grid->setItem(1, 0, FixedItem(QString()));
        // The literal is split because a hex escape takes in as many hex digits as follow: \xE9e
        // would be read as one number.
        Grid->setItem(1, 1, FixedItem(L("keine Bilder geladen", "No slides loaded", "Aucune image charg\xE9" "e")));
    }
    for (int r = 0; r < Grid->rowCount(); ++r) Grid->setRowHeight(r, kRowHeight);
    // After the last row was deleted, keep exceeds count and the current cell is cleared. Signals
    // are blocked here, so the preview isn't renewed; the caller does that through SelectRow.
    if (keep >= 1 && keep <= count) {
        Grid->setCurrentCell(keep, 1);
    } else {
        Grid->setCurrentCell(-1, -1);
    }
    Image1->setVisible(count > 0);
    UpdateButtons();
}

// With three pictures and row 3 current, up is enabled and down is not. Delete depends on the list
// alone; without a current picture DeleteSelected returns at once.
void TProjektor_Dlg::UpdateButtons() {
    const int count = static_cast<int>(List.size());
    const int row = SelectedRow();
    DelBtn->setEnabled(count > 0);
    UpBtn->setEnabled(row > 1);
    DownBtn->setEnabled(row >= 1 && row < count);
}

void TProjektor_Dlg::Preview(int row) {
    // Cleared first, so that a row outside the list leaves no old picture standing.
    preview_ = QImage();
    if (row >= 1 && row <= static_cast<int>(List.size())) {
        preview_ = ReadPictureFile(ProjectorPicturePath(List[static_cast<std::size_t>(row - 1)]));
    }
    Image1->update();
}

// The name is appended unchecked, so the same file may appear more than once.
void TProjektor_Dlg::AddPicture(const std::string& fileName) {
    List.push_back(fileName);
    RefreshGrid();
    SelectRow(static_cast<int>(List.size()));
}

void TProjektor_Dlg::DeleteSelected() {
    const int row = SelectedRow();
    if (row < 1 || List.empty()) return;
    List.erase(List.begin() + (row - 1));
    RefreshGrid();
    if (List.empty()) {
        // RefreshGrid has already hidden the preview widget; this drops the image of the deleted
        // picture.
        preview_ = QImage();
        return;
    }
    // The next picture moves up into the same row: deleting row 2 of 3 selects row 2 again,
    // deleting row 3 of 3 selects min(3, 2) = 2.
    SelectRow(std::min(row, static_cast<int>(List.size())));
}

void TProjektor_Dlg::MoveSelected(int delta) {
    const int row = SelectedRow();
    const int other = row + delta;
    // row needs its own test: with nothing selected it is 0, and a delta of 1 would give 1, a
    // valid target, while row - 1 would lie before the list.
    if (row < 1 || other < 1 || other > static_cast<int>(List.size())) return;
    std::swap(List[static_cast<std::size_t>(row - 1)], List[static_cast<std::size_t>(other - 1)]);
    RefreshGrid();
    SelectRow(other);
}

void TProjektor_Dlg::PrepareShow() {
    // Runs once per dialog. A hook that shows the dialog after Execute prepared it, or a second
    // show, keeps the user's selection.
    if (prepared_) return;
    prepared_ = true;
    RefreshGrid();
    SelectRow(1);
}

void TProjektor_Dlg::showEvent(QShowEvent* event) {
    // Grid and preview are filled before the base class handles the event.
    PrepareShow();
    QDialog::showEvent(event);
}

bool TProjektor_Dlg::event(QEvent* event) {
    // Without the help button events go straight to QDialog; with it, an event that
    // HandleHelpEvent reports as handled stops here.
    if (windowFlags().testFlag(Qt::WindowContextHelpButtonHint) && HandleHelpEvent(event, kHelpContext)) return true;
    return QDialog::event(event);
}

int TProjektor_Dlg::Execute() {
    if (ExecHook()) {
        // The hook may work on the dialog without showing it, so showEvent can't be relied on to
        // fill the grid. Its result is returned unchanged.
        PrepareShow();
        return ExecHook()(*this);
    }
    return exec() == 1 ? 1 : 2;
}

}  // namespace nemrix
