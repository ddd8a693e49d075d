/*
 * Edits a set of LCD screens held in memory and shows the chosen one as a picture. User changes go
 * straight into the selected insert, then Refresh rebuilds the program list, the parameter
 * controls and the preview from the data. Because filling those controls raises the same signals
 * as the user does, refreshing_ is set around such steps and the handlers that could loop test it.
 * The selected list row is also the index into the screen's inserts, so list and vector must be
 * kept in step. ShowModal takes a copy of the screens first and restores it unless the dialog ends
 * with 1.
 */
#include "hardware/modules/ui/Dlg_LCD.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <cmath>
#include <cstdio>

#include "core/model/ValueScope.h"
#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "core/ui/DialogButtons.h"
#include "core/ui/ListTexts.h"
#include "core/ui/ScreenFit.h"
#include "hardware/modules/ui/DLG_LCDFormat.h"
#include "platform/Fonts.h"
#include "uikit/ui/KitSpinEdit.h"

namespace nemrix {

namespace {

constexpr int kTextLimit = 40;
// The column box allows 40 whatever display is chosen; the preview drops what lies past the real
// width.
constexpr int kMaxColumn = 40;

QString Q(const char* cp1252) { return FromCp1252(cp1252); }

QGroupBox* Group(QWidget* parent, const char* caption, int x, int y, int w, int h) {
    auto* group = new QGroupBox(Q(caption), parent);
    group->setGeometry(x, y, w, h);
    return group;
}

// Decides between the two controls that share one place: literal text, time and date show
// TextEdit, the other kinds show cbKanal and enable the format button.
bool UsesInput(int kind) { return kind != ikText && kind != ikTime && kind != ikDate; }

// A QPointer turns null when the dialog is deleted, so LCDDlg can tell a deleted editor from a
// living one.
QPointer<TLCDDlg> g_lcdDlg;

}  // namespace

TLCDDlg::TLCDDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("LCDDlg"));
    SetWindowPlace(*this, TWindowPlace::ScreenCentre);
    resize(363, 396);

    auto* gbType = Group(this, "LCD", 8, 4, 110, 50);
    TypeCombo = new QComboBox(gbType);
    TypeCombo->setObjectName(QStringLiteral("TypeCombo"));
    TypeCombo->setGeometry(8, 20, 94, 22);
    // Items are added in type order, so the combo's index is the type number used by
    // LCDColumnCount and LCDRowCount.
    for (int t = 0; t < kLcdTypeCount; ++t) TypeCombo->addItem(QString::fromLatin1(LcdTypeName(t)));

    auto* gbScreen = Group(this, ByLanguage("Schirmauswahl", "Schirmauswahl", "\xC9" "cran choisi"), 126, 4, 229, 50);
    cbScreen = new QComboBox(gbScreen);
    cbScreen->setObjectName(QStringLiteral("cbScreen"));
    cbScreen->setGeometry(8, 20, 213, 22);
    const std::string word = ByLanguage("Schirm ", "Screen ", "\xC9" "cran ");
    char hex[8];
    for (int n = 0; n < kLcdScreenCount; ++n) {
        // Each screen is listed in decimal and hex: number 26 appears as "26 ($1A)".
        std::snprintf(hex, sizeof hex, "%02X", n);
        cbScreen->addItem(FromCp1252(word + std::to_string(n) + " ($" + hex + ")"));
    }

    gbDisplay = Group(this, ByLanguage("Display", "Display", "Affichage"), 8, 58, 347, 92);
    gbDisplay->setObjectName(QStringLiteral("gbDisplay"));
    Display = new QWidget(gbDisplay);
    Display->setObjectName(QStringLiteral("Display"));
    // A plain child widget does not paint its own background by default; without this the palette
    // colour set below would not show around the preview.
    Display->setAutoFillBackground(true);
    QPalette palette = Display->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(kPreviewColor));
    Display->setPalette(palette);
    PaintBox1 = new TLCDPreview(*this, Display);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));

    gbProgramm = Group(this, ByLanguage("Programm", "Program", "Programme"), 8, 154, 347, 204);
    const QFont courier = platform::MakeFont(QStringLiteral("Courier New"), 13);
    lbInsertType = new QListWidget(gbProgramm);
    lbInsertType->setObjectName(QStringLiteral("lbInsertType"));
    lbInsertType->setFont(courier);
    lbInsertType->setGeometry(8, 20, 76, 176);
    // The row in this list is the insert kind. AddBtnClick casts it directly and FormShow selects
    // ikText as a row, so the order must follow the kind numbers.
    for (int k = 0; k < kInsertKindCount; ++k) lbInsertType->addItem(QString::fromLatin1(InsertKindName(k)));
    AddBtn = new QPushButton(QStringLiteral(">"), gbProgramm);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    AddBtn->setGeometry(90, 70, 26, 24);
    DelBtn = new QPushButton(QStringLiteral("<"), gbProgramm);
    DelBtn->setObjectName(QStringLiteral("DelBtn"));
    DelBtn->setGeometry(90, 102, 26, 24);
    lbProgramm = new QListWidget(gbProgramm);
    lbProgramm->setObjectName(QStringLiteral("lbProgramm"));
    lbProgramm->setFont(courier);
    lbProgramm->setGeometry(122, 20, 122, 176);

    auto* rowLabel = new QLabel(Q(ByLanguage("Zeile:", "Row", "Ligne")), gbProgramm);
    rowLabel->setGeometry(250, 22, 44, 18);
    seZeile = NewLcdSpin(gbProgramm, "seZeile", kLcdLines, 294, 20, 48);
    auto* columnLabel = new QLabel(Q(ByLanguage("Spalte:", "Column", "Colonne")), gbProgramm);
    columnLabel->setGeometry(250, 50, 44, 18);
    seSpalte = NewLcdSpin(gbProgramm, "seSpalte", kMaxColumn, 294, 48, 48);
    ParamLabel = new QLabel(Q(ByLanguage("Parameter", "Parameter", "Param\xE8tre")), gbProgramm);
    ParamLabel->setObjectName(QStringLiteral("ParamLabel"));
    ParamLabel->setGeometry(250, 78, 90, 16);
    TextEdit = new QLineEdit(gbProgramm);
    TextEdit->setObjectName(QStringLiteral("TextEdit"));
    TextEdit->setMaxLength(kTextLimit);
    TextEdit->setGeometry(250, 96, 90, 22);
    cbKanal = new QComboBox(gbProgramm);
    cbKanal->setObjectName(QStringLiteral("cbKanal"));
    cbKanal->setGeometry(250, 96, 90, 22);
    const std::string input = ByLanguage("Eingang ", "Input ", "Entr\xE9" "e ");
    for (int n = 0; n < 8; ++n) cbKanal->addItem(FromCp1252(input + std::to_string(n)));
    FormatBtn = new QPushButton(QStringLiteral("Format..."), gbProgramm);
    FormatBtn->setObjectName(QStringLiteral("FormatBtn"));
    FormatBtn->setGeometry(250, 126, 90, 25);

    cb_clearOnStop = new QCheckBox(
        Q(ByLanguage("Anzeige bei Stop l\xF6schen", "Clear display on stop", "Affichage clair sur l\xB4" "arr\xEAt")), this);
    cb_clearOnStop->setObjectName(QStringLiteral("cb_clearOnStop"));
    cb_clearOnStop->setGeometry(8, 364, 186, 22);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(198, 363, 76, 25);
    CancelBtn = new QPushButton(CancelCaption(), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(279, 363, 76, 25);

    connect(OKBtn, &QPushButton::clicked, this, [this] { done(1); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
    connect(TypeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int) {
        if (!refreshing_) Refresh();
    });
    connect(cbScreen, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int) {
        if (!refreshing_) Refresh();
    });
    connect(lbProgramm, &QListWidget::currentRowChanged, this, [this](int) {
        if (!refreshing_) Refresh();
    });
    connect(lbInsertType, &QListWidget::currentRowChanged, this, [this](int) {
        if (!refreshing_) Refresh();
    });
    connect(lbInsertType, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { AddBtnClick(); });
    connect(lbProgramm, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { FormatBtnClick(); });
    // Both boxes are stored together, which makes the guard essential. When ShowParameters sets
    // the row of a newly selected insert, the column box still holds the previous insert's column;
    // a change reported at that moment would write that old column into the new insert.
    const auto placeChanged = [this](QObject*) {
        if (refreshing_) return;
        if (TInsert* insert = SelectedInsert()) {
            insert->Line = seZeile->Value();
            insert->Column = seSpalte->Value();
        }
        Refresh();
    };
    seZeile->OnChange = placeChanged;
    seSpalte->OnChange = placeChanged;
    // textEdited comes only from the user's typing, not from setText, so this handler needs no
    // guard when ShowParameters fills the box.
    connect(TextEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (TInsert* insert = SelectedInsert()) insert->Text = ToCp1252(text);
        Refresh();
    });
    // activated is raised only by the user's choice, so setting the index in ShowParameters does
    // not write the input back.
    connect(cbKanal, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        if (TInsert* insert = SelectedInsert()) insert->Input = index;
        Refresh();
    });
    connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
    connect(DelBtn, &QPushButton::clicked, this, [this] { DelBtnClick(); });
    connect(FormatBtn, &QPushButton::clicked, this, [this] { FormatBtnClick(); });

    // Selecting a type runs Refresh through the connection above, and Refresh touches the lists,
    // the preview and the parameter controls. It must therefore come after all of them exist.
    TypeCombo->setCurrentIndex(11);
    cbScreen->setCurrentIndex(0);
}

TLCDScreen* TLCDDlg::CurrentScreen() {
    const int n = cbScreen->currentIndex();
    return n >= 0 && n < kLcdScreenCount ? &screens_[static_cast<std::size_t>(n)] : nullptr;
}

// The pointer leads into the screen's vector and holds only until an insert is added or removed.
// The row is checked against the vector because the list can lag behind it: with row 4 selected,
// changing to a screen of two inserts gives nullptr until the list is refilled.
TInsert* TLCDDlg::SelectedInsert() {
    TLCDScreen* screen = CurrentScreen();
    const int row = lbProgramm->currentRow();
    if (screen == nullptr || row < 0 || row >= static_cast<int>(screen->Inserts.size())) return nullptr;
    return &screen->Inserts[static_cast<std::size_t>(row)];
}

int TLCDDlg::DisplayTypeIndex() const { return TypeCombo->currentIndex(); }

// The selection is kept by row number, not by insert. Row 1 stays row 1 on another screen; row 4
// on a screen with two inserts becomes -1, and Refresh then selects the first line.
void TLCDDlg::FillProgramList() {
    const TValueScope<bool> guard(refreshing_, true);
    TLCDScreen* screen = CurrentScreen();
    const int keep = lbProgramm->currentRow();
    QStringList texts;
    if (screen != nullptr) {
        for (const TInsert& insert : screen->Inserts) texts.append(FromCp1252(insert.ProgramText()));
    }
    // The lines keep their items: a double click whose first press changed the selection (and
    // refreshed the list) still finds its line.
    ShowListTexts(*lbProgramm, texts);
    const int current = keep < lbProgramm->count() ? keep : -1;
    if (lbProgramm->currentRow() != current) lbProgramm->setCurrentRow(current);
}

void TLCDDlg::Refresh() {
    AddBtn->setEnabled(lbInsertType->currentRow() >= 0);
    const int type = DisplayTypeIndex();
    const int width = LCDColumnCount(type) * kCellWidth;
    const int height = LCDRowCount(type) * kCellHeight;
    // Centres the display in the group below an 18-pixel strip for the caption. With 16 columns
    // and 2 rows the picture is 128 by 32, so in a group of 347 by 92 the left edge is (347 - 128
    // - 8) / 2 = 105 and the top is 18 + 38 / 2 = 37. The extra 8 and 4 pixels form the border
    // around the preview.
    Display->setGeometry((gbDisplay->width() - width - 8) / 2, 18 + (gbDisplay->height() - 18 - height - 4) / 2,
                         width + 8, height + 4);
    PaintBox1->setGeometry(4, 2, width, height);
    // update only schedules the painting, so the preview is drawn after the steps below have
    // finished.
    PaintBox1->update();
    if (TLCDScreen* screen = CurrentScreen()) {
        screen->Render();
        FillProgramList();
        if (lbProgramm->currentRow() >= 0) ShowParameters();
    }
    if (lbProgramm->currentRow() < 0 && lbProgramm->count() > 0) {
        {
            // The row is changed under the guard so that its signal does not call Refresh again
            // from inside; ShowParameters is therefore called directly afterwards.
            const TValueScope<bool> guard(refreshing_, true);
            lbProgramm->setCurrentRow(0);
        }
        ShowParameters();
    }
}

// With no insert selected the controls keep their last contents. Otherwise the guard covers all
// the setters, since the place boxes would write back while only half filled.
void TLCDDlg::ShowParameters() {
    TInsert* insert = SelectedInsert();
    if (insert == nullptr) return;
    const TValueScope<bool> guard(refreshing_, true);
    TextEdit->setText(FromCp1252(insert->Text));
    seZeile->SetValue(insert->Line);
    seSpalte->SetValue(insert->Column);
    const bool input = UsesInput(insert->Kind);
    cbKanal->setVisible(input);
    TextEdit->setVisible(!input);
    FormatBtn->setEnabled(input);
    // An input outside the list's 0 to 7 shows as an empty choice; the insert keeps its number
    // until the user picks another.
    cbKanal->setCurrentIndex(insert->Input >= 0 && insert->Input < cbKanal->count() ? insert->Input : -1);
}

// The new insert goes to the end of the screen with only its kind set, the other fields keeping
// the type's defaults. Growing the vector can move its elements, so earlier SelectedInsert
// pointers are no longer valid.
void TLCDDlg::AddBtnClick() {
    TLCDScreen* screen = CurrentScreen();
    const int kind = lbInsertType->currentRow();
    if (screen == nullptr || kind < 0) return;
    TInsert insert;
    insert.Kind = static_cast<uint8_t>(kind);
    screen->Inserts.push_back(insert);
    FillProgramList();
    {
        const TValueScope<bool> guard(refreshing_, true);
        lbProgramm->setCurrentRow(lbProgramm->count() - 1);
    }
    Refresh();
}

void TLCDDlg::DeleteSelectedInsert() {
    TLCDScreen* screen = CurrentScreen();
    const int row = lbProgramm->currentRow();
    if (screen == nullptr || row < 0 || row >= static_cast<int>(screen->Inserts.size())) return;
    {
        const TValueScope<bool> guard(refreshing_, true);
        // Moving the selection first lets FillProgramList keep a row that fits the shortened list.
        // Deleting row 2 of four leaves row 1 selected; deleting row 0 leaves -1, and the Refresh
        // in DelBtnClick picks the new first line.
        lbProgramm->setCurrentRow(row - 1);
    }
    screen->Inserts.erase(screen->Inserts.begin() + row);
    FillProgramList();
}

void TLCDDlg::DelBtnClick() {
    DeleteSelectedInsert();
    Refresh();
}

// The insert pointer is held while the form runs, so `run` must not add or remove inserts. A
// double click in the program list also comes here for text, time and date, whose form opens with
// its format controls disabled.
void TLCDDlg::FormatBtnClick(const std::function<int(TLCDFormatDLG&)>& run) {
    TInsert* insert = SelectedInsert();
    if (insert == nullptr) return;
    TLCDFormatDLG form(this);
    form.ShowInsert(*insert, LCDColumnCount(DisplayTypeIndex()));
    const int result = run ? run(form) : form.exec();
    if (result == 1) {
        form.TakeInsert(*insert);
        Refresh();
    }
}

// The first Refresh fits the list to the current screen, which the driver may have refilled. The
// editor is reused, so an old selection can survive it; the first line is then chosen under the
// guard and the second Refresh shows its parameters.
void TLCDDlg::FormShow() {
    {
        const TValueScope<bool> guard(refreshing_, true);
        lbInsertType->setCurrentRow(ikText);
    }
    Refresh();
    if (lbProgramm->count() > 0) {
        const TValueScope<bool> guard(refreshing_, true);
        lbProgramm->setCurrentRow(0);
    }
    Refresh();
    // The width follows the display group: 2.5 times its left edge of 8 gives 20, plus 347 makes
    // 367.
    resize(static_cast<int>(std::lround(2.5 * gbDisplay->x())) + gbDisplay->width(), height());
}

void TLCDDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// An index outside the array throws std::out_of_range, a negative one too because the cast makes
// it huge. Changes made through the reference appear only at the next Refresh.
TLCDScreen& TLCDDlg::Screen(int index) { return screens_.at(static_cast<std::size_t>(index)); }

int TLCDDlg::TypeIndex() const { return TypeCombo->currentIndex(); }

// An invalid type clears the choice, whereas SetScreenIndex falls back to screen 0, so a screen
// stays selected.
void TLCDDlg::SetTypeIndex(int type) { TypeCombo->setCurrentIndex(type >= 0 && type < kLcdTypeCount ? type : -1); }

int TLCDDlg::ScreenIndex() const { return cbScreen->currentIndex(); }

void TLCDDlg::SetScreenIndex(int screen) {
    cbScreen->setCurrentIndex(screen >= 0 && screen < kLcdScreenCount ? screen : 0);
}

bool TLCDDlg::ClearOnStopChecked() const { return cb_clearOnStop->isChecked(); }

void TLCDDlg::SetClearOnStopChecked(bool on) { cb_clearOnStop->setChecked(on); }

void TLCDDlg::SetFormCaption(const QString& caption) { setWindowTitle(caption); }

int TLCDDlg::ShowModal() {
    // Cancel puts back what the editor held when it opened.
    const auto screens = std::make_unique<std::array<TLCDScreen, kLcdScreenCount>>(screens_);
    const int type = TypeIndex();
    const int screen = ScreenIndex();
    const bool clearOnStop = ClearOnStopChecked();
    // Every result but 1 becomes 2, including the 0 that Qt returns for Escape or a closed window.
    const int result = exec() == 1 ? 1 : 2;
    if (result != 1) {
        screens_ = *screens;
        // The guard keeps the restored type and screen from running Refresh. The list may show old
        // lines until the next show, when FormShow rebuilds it.
        const TValueScope<bool> guard(refreshing_, true);
        SetTypeIndex(type);
        SetScreenIndex(screen);
        SetClearOnStopChecked(clearOnStop);
    }
    return result;
}

// ===================================================================================== preview

TLCDPreview::TLCDPreview(TLCDDlg& dialog, QWidget* parent) : QWidget(parent), dialog_(dialog) {}

// Draws inserts in list order without clearing their cells, so overlapping texts appear on top of
// each other. Rows inside kLcdLines but below the display's last row fall outside the widget and
// are clipped.
void TLCDPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgb(TLCDDlg::kPreviewColor));
    TLCDScreen* screen = dialog_.CurrentScreen();
    if (screen == nullptr) return;
    const int columns = LCDColumnCount(dialog_.DisplayTypeIndex());
    const TInsert* selected = dialog_.SelectedInsert();
    const QFont regular = platform::MakeFont(QStringLiteral("Courier New"), 13);
    const QFont bold = platform::MakeFont(QStringLiteral("Courier New"), 13, true);
    painter.setPen(Qt::black);
    for (TInsert& insert : screen->Inserts) {
        const std::string text = insert.FormatText();
        if (insert.Line < 1 || insert.Line > kLcdLines) continue;
        // The selected insert is recognised by its address, so the loop must go through references
        // and not copies.
        painter.setFont(&insert == selected ? bold : regular);
        const int y = (insert.Line - 1) * TLCDDlg::kCellHeight;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // The sum is made in 64 bits so that a very large column cannot overflow. On 16
            // columns, "ABCD" at column 15 draws A at x 112 and B at x 120, and C at column 17
            // ends the loop. At column 0 the first character is skipped and the second lands at x
            // 0.
            const int64_t column = int64_t{insert.Column} + static_cast<int64_t>(i);
            if (column > columns) break;
            if (column < 1) continue;
            const int x = static_cast<int>(column - 1) * TLCDDlg::kCellWidth;
            // The block is filled as a rectangle of 7 by 14 pixels in the 8 by 16 cell, so
            // neighbouring blocks stay visibly apart.
            if (text[i] == kBarBlock) {
                // The display's full block.
                painter.fillRect(x, y + 1, TLCDDlg::kCellWidth - 1, TLCDDlg::kCellHeight - 2, Qt::black);
            } else {
                painter.drawText(QRect(x, y, TLCDDlg::kCellWidth, TLCDDlg::kCellHeight), Qt::AlignLeft | Qt::AlignVCenter,
                                 FromCp1252(std::string(1, text[i])));
            }
        }
    }
}

// ===================================================================================== instance

TLCDDlg* LCDDlg() {
    if (!g_lcdDlg) {
        g_lcdDlg = new TLCDDlg(nullptr);
        // The dialog has no parent to delete it, so it is scheduled for deletion when the
        // application is about to quit.
        if (qApp) QObject::connect(qApp, &QCoreApplication::aboutToQuit, g_lcdDlg.data(), &QObject::deleteLater);
    }
    return g_lcdDlg.data();
}

void InstallLcdDialogs() {
    // Installing the maker builds nothing; the editor is made at the first call, and later calls
    // return the same instance while it lives. The caller must not delete it.
    SetLcdScreenFormMaker([]() -> TLCDScreenForm* { return LCDDlg(); });
}

}  // namespace nemrix
