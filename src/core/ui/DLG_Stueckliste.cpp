/*
 * Shows a parts list as editable plain text and loads, saves and prints it. The text edit holds
 * the only copy of the list: filling, loading and typing change its document, and saving and
 * printing read that document back block by block, so the user's edits reach both the file and the
 * paper. Strings and files outside the widget are in code page 1252 and are converted on the way
 * in and out. The list is not computed here; a click on either check box only calls the
 * Aktualisieren hook. File and print methods return their result, and the click handlers report
 * it.
 */
#include "core/ui/DLG_Stueckliste.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScrollBar>
#include <QTextCursor>
#include <QSaveFile>
#include <QStyle>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "core/ui/DialogHelp.h"
#include "core/ui/ScreenFit.h"
#include "platform/Fonts.h"
#include "uikit/ui/KitDialogRunner.h"
#include "uikit/ui/KitFileDialog.h"
#include "uikit/ui/KitMessageBox.h"

namespace nemrix {

namespace {

const QString kFilter = QStringLiteral("Text (*.txt *.TXT)");

// The literals are UTF-8, so the chosen one must be decoded as such or the umlauts and accents
// would be garbled.
QString Lang(const char* de, const char* en, const char* fr) {
    return QString::fromUtf8(ByLanguage(de, en, fr));
}

// A file name chosen in a dialog gets the default extension when it has none.
QString WithDefaultExtension(const QString& path) {
    // Only the last path component is tested, so a dot in a folder name does not count: "a.b/list"
    // becomes "a.b/list.TXT", while "list.v2" stays as it is.
    const QString name = QFileInfo(path).fileName();
    return name.contains(QLatin1Char('.')) ? path : path + QStringLiteral(".TXT");
}

}  // namespace

// Builds the widgets with German texts, then replaces the captions by those of the current
// language and connects the signals. The child widgets belong to their Qt parents and need no
// deletion here.
TSList::TSList(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("SList"));
    SetWindowPlace(*this, TWindowPlace::ScreenCentre);
    setWindowTitle(QStringLiteral("Stückliste"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    resize(335, 398);

    auto* panel1 = new QWidget(this);
    panel1->setFixedHeight(37);
    SB_Load = new QToolButton(panel1);
    SB_Save = new QToolButton(panel1);
    SB_Print = new QToolButton(panel1);
    SB_Load->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    SB_Save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    SB_Print->setIcon(QIcon::fromTheme(QStringLiteral("document-print"),
                                       style()->standardIcon(QStyle::SP_FileDialogDetailedView)));
    for (QToolButton* b : {SB_Load, SB_Save, SB_Print}) {
        b->setFixedSize(32, 32);
        b->setAutoRaise(true);
    }
    CB_Makros = new QCheckBox(QStringLiteral("Makros aufschlüsseln"), panel1);
    CB_Gruppen = new QCheckBox(QStringLiteral("Gruppenüberschriften"), panel1);
    auto* pl = new QHBoxLayout(panel1);
    pl->setContentsMargins(2, 2, 2, 2);
    pl->setSpacing(2);
    pl->addWidget(SB_Load);
    pl->addWidget(SB_Save);
    pl->addWidget(SB_Print);
    pl->addSpacing(8);
    pl->addWidget(CB_Makros);
    pl->addWidget(CB_Gruppen);
    pl->addStretch();

    Memo = new QPlainTextEdit(this);
    QFont font = platform::MakeFont(QStringLiteral("Courier New"));
    // If the named font is missing, the hint steers Qt to another typewriter face, so columns
    // aligned with blanks still line up.
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(13);
    Memo->setFont(font);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The Tab key types a tab character instead of leaving the field; printing expands these tabs
    // to its own stops.
    Memo->setTabChangesFocus(false);
    Memo->setFrameShape(QFrame::NoFrame);
    Memo->setPlainText(QStringLiteral("Stückliste\n\n"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel1);
    layout->addWidget(Memo);

    // FormCreate.
    setWindowTitle(Lang("Stückliste", "Components list", "Liste de composants"));
    CB_Makros->setText(Lang("Makros aufschlüsseln", "&Detailed macros", "&Macros détaillées"));
    CB_Gruppen->setText(Lang("Gruppenüberschriften", "&Group headlines", "&En-têtes groupes"));
    SB_Load->setToolTip(Lang("Öffnen", "Open", "Ouvrir"));
    SB_Save->setToolTip(Lang("Speichern", "Save", "Sauvegarder"));
    SB_Print->setToolTip(Lang("Drucken", "Print", "Imprimer"));

    // The hook may be empty, in which case a click changes nothing but the box itself.
    auto refresh = [this] {
        if (Aktualisieren) Aktualisieren(this);
    };
    // clicked is emitted for the user's action but not for setChecked, so code can preset the
    // boxes without triggering a refresh.
    connect(CB_Makros, &QCheckBox::clicked, this, refresh);
    connect(CB_Gruppen, &QCheckBox::clicked, this, refresh);
    connect(SB_Load, &QToolButton::clicked, this, [this] { SB_LoadClick(); });
    connect(SB_Save, &QToolButton::clicked, this, [this] { SB_SaveClick(); });
    connect(SB_Print, &QToolButton::clicked, this, [this] { SB_PrintClick(); });
}

void TSList::ClearLines() { Memo->clear(); }

void TSList::AddLine(const std::string& line) { Memo->appendPlainText(FromCp1252(line)); }

void TSList::SetLines(const std::vector<std::string>& lines) {
    QStringList texts;
    texts.reserve(qsizetype(lines.size()));
    for (const std::string& line : lines) texts << FromCp1252(line);
    Memo->setPlainText(texts.join(QLatin1Char('\n')));
    Memo->moveCursor(QTextCursor::Start);
    Memo->verticalScrollBar()->setValue(0);
    Memo->horizontalScrollBar()->setValue(0);
}

// One entry per text block, without line ends. An empty document still has one block and gives one
// empty string.
std::vector<std::string> TSList::Lines() const {
    std::vector<std::string> lines;
    for (QTextBlock b = Memo->document()->firstBlock(); b.isValid(); b = b.next())
        lines.push_back(ToCp1252(b.text()));
    return lines;
}

// Replaces the text only after the whole file has been read, so a failure leaves the current list
// untouched. The error text is written only if the caller passed a pointer.
bool TSList::LoadFromFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Both values go into one arg call: a path that itself contains "%2" is then not taken for
        // the second placeholder.
        if (error) *error = Lang("Datei \"%1\" kann nicht geöffnet werden. %2", "Cannot open file \"%1\". %2",
                                 "Impossible d'ouvrir le fichier \"%1\". %2")
                                .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    const QByteArray data = file.readAll();
    // readAll reports no failure itself and may return partial data, so the file's error state has
    // to be asked.
    if (file.error() != QFileDevice::NoError) {
        if (error) *error = Lang("Datei \"%1\" kann nicht gelesen werden. %2", "Cannot read file \"%1\". %2",
                                 "Impossible de lire le fichier \"%1\". %2")
                                .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    QString text = FromCp1252(data.toStdString());
    // Pairs go first; replacing single carriage returns before them would turn each CR LF into two
    // line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // "A\r\nB\r\n" has become "A\nB\n" here and loads as two lines, not three. Only one break is
    // removed, so blank lines at the end survive, and a list saved by SaveToFile comes back with
    // the same line count.
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);  // the last line's break ends no further line
    Memo->setPlainText(text);
    return true;
}

// Writes each line followed by CR LF, the last one too, which LoadFromFile relies on when it drops
// the final break.
bool TSList::SaveToFile(const QString& path, QString* error) const {
    QByteArray data;
    for (const std::string& line : Lines()) {
        data.append(line.data(), qsizetype(line.size()));
        data.append("\r\n");
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open or write keeps the old file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        if (error) *error = Lang("Datei \"%1\" kann nicht erstellt werden. %2", "Cannot create file \"%1\". %2",
                                 "Impossible de créer le fichier \"%1\". %2")
                                .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}

// Gives the printed page its margins: three empty lines on top, on the first page only, and a
// leading tab that moves each line to the first tab stop.
QStringList TSList::PrintLines(const QStringList& memoLines) {
    QStringList out{QString(), QString(), QString()};
    for (const QString& line : memoLines) out << QLatin1Char('\t') + line;
    return out;
}

TPrintOutcome TSList::PrintTo(QPrinter& printer) const {
    QPainter p;
    const TPrintOutcome outcome = BeginPrintJob(p, printer);
    // Any outcome but Printed means that no job was begun, so nothing may be drawn.
    if (outcome != TPrintOutcome::Printed) return outcome;
    QFont font = Memo->font();
    // A seventh of an inch at the printer's resolution: 600 dpi gives 85 pixels. The screen's 13
    // pixels would be tiny on paper.
    font.setPixelSize(std::max(1, printer.logicalDpiX() / 7));
    p.setFont(font);
    QFontMetrics fm(font, &printer);
    const int lineHeight = fm.height();
    const int pageHeight = printer.height();
    // Tab stops every eight blanks, in the printer's pixels. The text layout's own tab stops are
    // no use here: it takes their distance in screen pixels and widens it by the printer's
    // resolution, which put every line beyond the page's right edge.
    const qreal tab = std::max(1, fm.horizontalAdvance(QLatin1Char(' ')) * 8);
    QStringList memoLines;
    for (QTextBlock b = Memo->document()->firstBlock(); b.isValid(); b = b.next()) memoLines << b.text();
    int y = 0;
    for (const QString& line : PrintLines(memoLines)) {
        if (y + lineHeight > pageHeight && y > 0) {
            printer.newPage();
            y = 0;
        }
        qreal x = 0;
        const QStringList parts = line.split(QLatin1Char('\t'));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            // Moves to the next stop strictly beyond x: with stops every 400, x = 0 goes to 400,
            // 950 to 1200, and a text ending exactly on 800 also to 1200, so neighbouring columns
            // never touch.
            if (i > 0) x = (std::floor(x / tab) + 1) * tab;
            // drawText takes the baseline, so the ascent is added to keep y at the top of the
            // line.
            p.drawText(QPointF(x, y + fm.ascent()), parts[i]);
            x += fm.horizontalAdvance(parts[i]);
        }
        y += lineHeight;
    }
    p.end();
    return outcome;
}

void TSList::ShowFileError(const QString& message) {
    KitMessageBox(this, QMessageBox::Critical, QStringLiteral("Tessoran"), message);
}

void TSList::SB_LoadClick() {
    TKitFileDialog dlg(this);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilter(kFilter);
    dlg.setDefaultSuffix(QStringLiteral("TXT"));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    QString error;
    if (!LoadFromFile(dlg.selectedFiles().first(), &error)) ShowFileError(error);
}

void TSList::SB_SaveClick() {
    TKitFileDialog dlg(this);
    dlg.setNameFilter(kFilter);
    dlg.PrepareSave(QStringLiteral("TXT"));
    if (KitRunDialog(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    QString error;
    if (!SaveToFile(WithDefaultExtension(dlg.selectedFiles().first()), &error)) ShowFileError(error);
}

// Cancelling the setup prints nothing. Otherwise the outcome goes to ReportPrintFailure, success
// included.
void TSList::SB_PrintClick() {
    // The platform's print dialog chooses the printer or a PDF file, with or without printers.
    TPrinterService& service = Printers();
    const std::unique_ptr<QPrinter> printer = service.CreatePrinter(-1, 0);
    if (!service.RunSetup(*printer, this)) return;
    const QString pdfFile = service.ChosenPdfFile(*printer);
    // A chosen PDF file is handled before the check for a printer, since it needs none. It gets a
    // printer object of its own, which takes over the page layout set in the dialog.
    if (!pdfFile.isEmpty()) {
        const int orientation = printer->pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
        ReportPrintFailure(this,
                           PrintTo(*CreatePdfFilePrinter(pdfFile, orientation, printer->pageLayout())));
        return;
    }
    if (!service.HasPrinter()) {
        ReportPrintFailure(this, TPrintOutcome::NoPrinter);
        return;
    }
    ReportPrintFailure(this, PrintTo(*printer));
}

// Help events that are handled stop here; all others must reach QWidget or the window would no
// longer react to them.
bool TSList::event(QEvent* event) {
    if (HandleHelpEvent(event, kHelpContext)) return true;
    return QWidget::event(event);
}

}  // namespace nemrix
