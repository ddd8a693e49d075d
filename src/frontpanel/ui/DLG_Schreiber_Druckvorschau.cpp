/*
 * Shows the print preview window and carries a caller's settings through it. RunPrintPreview makes
 * the printer, fills the dialog from the settings, shows it modally and copies the state back
 * unless the result is cancel. While it is open, controls and mouse only change state and ask for
 * a repaint through FirePaint; the drawing happens later in the paint box's paintEvent, which
 * calls OnPaint. The paper's shape is worked out from the printer's page on show, on resize and
 * after the set-up. The dialog holds the printer by reference, so the printer must outlive it.
 */
#include "frontpanel/ui/DLG_Schreiber_Druckvorschau.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "core/ui/PrinterService.h"
#include "core/ui/ScreenFit.h"
#include "frontpanel/ui/DLG_Ausdruck_Beschriften.h"

namespace nemrix {

namespace {

// The texts in this file are Windows-1252 bytes, written as \x escapes, and must pass through here
// before Qt gets them.
QString Q(const std::string& text) { return FromCp1252(text); }

int Round(double v) { return static_cast<int>(std::lround(v)); }

QString FormCaption() { return Q(ByLanguage("Schreiber-Druckvorschau", "Preview", "Vue pr\xE9liminaire")); }

// Runs a function whenever the watched widget is resized.
class TResizeWatch : public QObject {
public:
    // The watch becomes a child of the watched widget and is deleted with it, so callers create it
    // with new and keep no pointer.
    TResizeWatch(QWidget* watched, std::function<void()> onResize) : QObject(watched), onResize_(std::move(onResize)) {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) onResize_();
        // False lets the event travel on, so the widget still handles its own resize.
        return false;
    }

private:
    std::function<void()> onResize_;
};

}  // namespace

// =============================================================================== paint box

TPreviewPaintBox::TPreviewPaintBox(TPreviewDlg* dialog, QWidget* parent) : QWidget(parent), dialog_(dialog) {
    setObjectName(QStringLiteral("pvPaintBox"));
    setCursor(Qt::SizeAllCursor);
}

void TPreviewPaintBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Without a handler nothing is drawn and the white of the paper shows through.
    if (dialog_->OnPaint) dialog_->OnPaint(painter, size());
}

void TPreviewPaintBox::mousePressEvent(QMouseEvent* event) { dialog_->PaintBoxPress(event->position().toPoint()); }

void TPreviewPaintBox::mouseMoveEvent(QMouseEvent* event) { dialog_->PaintBoxMove(event->position().toPoint()); }

// Releasing whichever button ends the drag; Offset keeps the value of the last move.
void TPreviewPaintBox::mouseReleaseEvent(QMouseEvent*) { dialog_->Dragging = false; }

// =============================================================================== dialog

TPreviewDlg::TPreviewDlg(QWidget* owner, QPrinter& printer) : QDialog(owner), printer_(printer) {
    setObjectName(QStringLiteral("PreviewDlg"));
    SetWindowPlace(*this, TWindowPlace::ScreenCentre);
    // This is the size the window has once the user restores it, since it opens maximized.
    resize(481, 379);
    setMinimumSize(300, 300);
    setWindowState(Qt::WindowMaximized);

    auto* layout = new QHBoxLayout(this);
    pvPanel = new QFrame(this);
    pvPanel->setObjectName(QStringLiteral("pvPanel"));
    pvPanel->setFrameShape(QFrame::Panel);
    pvPanel->setFrameShadow(QFrame::Sunken);
    layout->addWidget(pvPanel, 1);
    // The paper sits in no layout: FormResize places it by hand inside the panel, because it must
    // keep the page's proportions.
    Paper = new QWidget(pvPanel);
    Paper->setObjectName(QStringLiteral("Paper"));
    Paper->setAutoFillBackground(true);
    QPalette white = Paper->palette();
    white.setColor(QPalette::Window, Qt::white);
    Paper->setPalette(white);
    pvPaintBox = new TPreviewPaintBox(this, Paper);
    // The layout decides the panel's size, which can change without the dialog itself being
    // resized; the paper is refitted then too.
    new TResizeWatch(pvPanel, [this] { FormResize(); });
    new TResizeWatch(Paper, [this] { pvPaintBox->setGeometry(Paper->rect()); });

    auto* side = new QVBoxLayout;
    layout->addLayout(side);
    BitBtn1 = new QPushButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    side->addWidget(BitBtn1);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* group = new QVBoxLayout(GroupBox1);
    group->addWidget(new QLabel(QStringLiteral("Max"), GroupBox1), 0, Qt::AlignHCenter);
    ZoomScroller = new QScrollBar(Qt::Vertical, GroupBox1);
    ZoomScroller->setObjectName(QStringLiteral("ZoomScroller"));
    // A vertical bar has its minimum at the top, so 0 lies beside "Max" and stands for the largest
    // scale in ZoomToScale, 200 beside "Min" for the smallest.
    ZoomScroller->setRange(0, 200);
    ZoomScroller->setMinimumHeight(100);
    group->addWidget(ZoomScroller, 1, Qt::AlignHCenter);
    group->addWidget(new QLabel(QStringLiteral("Min"), GroupBox1), 0, Qt::AlignHCenter);
    side->addWidget(GroupBox1, 1);
    TextBtn = new QPushButton(this);
    TextBtn->setObjectName(QStringLiteral("TextBtn"));
    TextBtn->setFlat(true);
    // A tool button: after the labels' dialog Return prints, as before it.
    TextBtn->setFocusPolicy(Qt::NoFocus);
    side->addWidget(TextBtn);
    CB_SW = new QCheckBox(this);
    CB_SW->setObjectName(QStringLiteral("CB_SW"));
    CB_Mitte = new QCheckBox(this);
    CB_Mitte->setObjectName(QStringLiteral("CB_Mitte"));
    CB_Mitte->setChecked(true);
    cb_Hintergrund = new QCheckBox(this);
    cb_Hintergrund->setObjectName(QStringLiteral("cb_Hintergrund"));
    cb_Hintergrund->setChecked(true);
    // The boxes are connected after their initial ticks are set, and a change only asks for a
    // repaint: the caller's paint handler reads their state itself.
    for (QCheckBox* box : {CB_SW, CB_Mitte, cb_Hintergrund}) {
        side->addWidget(box);
        connect(box, &QCheckBox::toggled, this, [this] { FirePaint(); });
    }
    CancelBtn = new QPushButton(this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    BitBtn2 = new QPushButton(this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    OK = new QPushButton(this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setDefault(true);
    QPalette maroon = OK->palette();
    maroon.setColor(QPalette::ButtonText, QColor(0x80, 0, 0));
    OK->setPalette(maroon);
    side->addWidget(CancelBtn);
    side->addWidget(BitBtn2);
    side->addWidget(OK);

    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(kCancel); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(kOk); });
    connect(OK, &QPushButton::clicked, this, [this] { done(kPrint); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(TextBtn, &QPushButton::clicked, this, [this] { TextBtnClick(); });
    // The caller's handler runs before the repaint is requested, so that the page is painted with
    // whatever scale it has just worked out.
    connect(ZoomScroller, &QScrollBar::valueChanged, this, [this] {
        if (OnZoomChange) OnZoomChange();
        FirePaint();
    });

    ApplyLanguage();
    TextDlg = new TprTextDlg(this);
}

// The widgets are children of the dialog and go with it; the printer belongs to the caller and is
// left alone.
TPreviewDlg::~TPreviewDlg() = default;

// This also sets the window title back to the general caption; the subject and printer name return
// with the next FormShow.
void TPreviewDlg::ApplyLanguage() {
    setWindowTitle(FormCaption());
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows it.
    GroupBox1->setTitle(Q(ByLanguage("Gr\xF6\xDF" "e", "Size", "Dimensions")));
    BitBtn1->setText(QStringLiteral("&Setup..."));
    TextBtn->setText(Q(ByLanguage("&Beschriftung...", "&Inscription...", "&Inscription...")));
    // A doubled ampersand shows as one character, a single one marks the shortcut key.
    CB_SW->setText(Q(ByLanguage("s/w-&Druck", "&Black&&White", "&Noir&&Blanc")));
    CB_Mitte->setText(Q(ByLanguage("Seitenmitte", "&Center", "&Centrer")));
    cb_Hintergrund->setText(Q("&" + Translate("Hintergrund")));
    CancelBtn->setText(Q(ByLanguage("&Abbrechen", "&Cancel", "&Annuler")));
    BitBtn2->setText(QStringLiteral("&OK"));
    OK->setText(Q(ByLanguage("Drucken", "&Print", "&Imprimer")));
}

// Runs on every show and again after the printer set-up, since both the caption and the paper's
// shape depend on the chosen printer.
void TPreviewDlg::FormShow() {
    const TPrinterService& service = Printers();
    const int index = service.IndexOf(printer_);
    const QStringList names = service.PrinterNames();
    // A printer outside the service's list, such as a PDF file, has no valid index; its own name
    // is used instead.
    const QString name = index >= 0 && index < names.size() ? names[index] : printer_.printerName();
    // Without a printer (none installed) the dialog keeps its own caption: an empty one would
    // leave the desktop to show the program file's name. A caller that names what it prints has
    // that in the caption, the printer's name after it.
    if (!Subject.isEmpty()) {
        setWindowTitle(name.isEmpty() ? Subject : Subject + QStringLiteral(" - ") + name);
    } else {
        setWindowTitle(name.isEmpty() ? FormCaption() : name);
    }
    FormResize();
    FirePaint();
}

void TPreviewDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TPreviewDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

// Read from the printer on each call, so a page size or orientation changed in the set-up takes
// effect at the next FormResize.
QSize TPreviewDlg::PageSize() const { return QSize(printer_.width(), printer_.height()); }

// The longer side of the page is fitted first, the other way is used if the result is too large.
// Example: page 2100 x 2970 in a panel of 400 x 600. By height the paper is 590 high and 417 wide,
// which exceeds 400; by width it becomes 390 x 552 and is placed at (5, 24). A square page starts
// with the width.
QRect TPreviewDlg::FitPaper(QSize page, QSize panel) {
    const double pw = page.width(), ph = page.height();
    // A page without a size has no proportions to divide by, so the paper fills the panel inside
    // its margin.
    if (pw <= 0 || ph <= 0) return QRect(5, 5, std::max(0, panel.width() - 10), std::max(0, panel.height() - 10));
    const auto byHeight = [&] {
        const int h = panel.height() - 10;
        const int w = Round(pw / ph * h);
        return QRect((panel.width() - w) / 2, 5, w, h);
    };
    const auto byWidth = [&] {
        const int w = panel.width() - 10;
        const int h = Round(ph / pw * w);
        return QRect(5, (panel.height() - h) / 2, w, h);
    };
    if (pw < ph) {
        const QRect paper = byHeight();
        return paper.width() > panel.width() ? byWidth() : paper;
    }
    const QRect paper = byWidth();
    return paper.height() > panel.height() ? byHeight() : paper;
}

void TPreviewDlg::FormResize() {
    Paper->setGeometry(FitPaper(PageSize(), pvPanel->size()));
    // A hidden widget gets its resize event only when it is shown, so the paint box is sized here
    // directly and not left to the watch on the paper alone.
    pvPaintBox->setGeometry(Paper->rect());
}

void TPreviewDlg::BitBtn1Click() {
    Printers().RunSetup(printer_, this);
    // The set-up worked on the same printer object; its outcome is not asked for, the caption and
    // paper are simply refreshed.
    FormShow();
}

void TPreviewDlg::TextBtnClick() {
    // On any other result the caller is not told of a text change and nothing is repainted.
    if (TextDlg->exec() != 1) return;
    if (OnBeschriftungChange) OnBeschriftungChange();
    FirePaint();
}

// The paint event comes later from the event loop, and several requests before it are merged into
// one, so this is cheap to call on every mouse move.
void TPreviewDlg::FirePaint() { pvPaintBox->update(); }

QImage TPreviewDlg::RenderPaintBox() {
    QImage image(pvPaintBox->size(), QImage::Format_RGB32);
    // A new image has undefined contents, and the paper's white background is not part of what
    // OnPaint draws.
    image.fill(Qt::white);
    QPainter painter(&image);
    if (OnPaint) OnPaint(painter, pvPaintBox->size());
    return image;
}

void TPreviewDlg::PaintBoxPress(QPoint at) {
    // The press alone ends centring, even if no move follows, so that the dragged offset and the
    // centre option do not compete.
    CB_Mitte->setChecked(false);
    Dragging = true;
    LastPoint = at;
}

void TPreviewDlg::PaintBoxMove(QPoint at) {
    if (!Dragging) return;
    // Each move adds only the step since the last point. Press at (50,40), then moves to (53,38)
    // and (60,38) add (3,-2) and (7,0), together (10,-2). Without moving LastPoint along, earlier
    // steps would be counted again.
    Offset += at - LastPoint;
    LastPoint = at;
    FirePaint();
}

// =============================================================================== caller protocol

double ZoomToScale(int position) { return std::pow(10.0, (200 - std::clamp(position, 0, 200)) / 100.0) / 10; }

// The reference lets a test assign its own function; while it is empty, RunPrintPreview calls the
// real exec.
std::function<int(TPreviewDlg&)>& PreviewExecHook() {
    static std::function<int(TPreviewDlg&)> hook;
    return hook;
}

int RunPrintPreview(QWidget* owner, TPreviewSettings& settings, bool hideColourBoxes, const TPreviewHandlers& handlers) {
    TPreviewControls shown;
    // One flag governs both boxes; the text button and the enabled state keep their defaults.
    shown.BlackWhite = shown.Background = !hideColourBoxes;
    return RunPrintPreview(owner, settings, shown, handlers);
}

int RunPrintPreview(QWidget* owner, TPreviewSettings& settings, const TPreviewControls& shown,
                    const TPreviewHandlers& handlers) {
    TPrinterService& service = Printers();
    const int index = SelectPrinterIndex(settings.PrinterIndex, static_cast<int>(service.PrinterNames().size()));
    std::unique_ptr<QPrinter> printer;
    if (!settings.Target.PdfFile.isEmpty()) {
        printer = CreatePdfFilePrinter(settings.Target.PdfFile, settings.Orientation, settings.Target.Layout);
    } else {
        printer = service.CreatePrinter(index, settings.Orientation);
        // For a real printer only the page size and orientation are applied, not the stored
        // margins; an invalid layout leaves the printer's page as it was created.
        if (settings.Target.Layout.isValid()) {
            printer->setPageSize(settings.Target.Layout.pageSize());
            printer->setPageOrientation(settings.Orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
        }
    }
    // Declared after the printer, so it is destroyed first and its reference never dangles.
    TPreviewDlg dialog(owner, *printer);
    dialog.TextDlg->SetHeadline(settings.Headline);
    dialog.TextDlg->SetLines(settings.CommentLines);
    dialog.OnPaint = [&](QPainter& painter, QSize box) {
        if (handlers.Paint) handlers.Paint(dialog, painter, box);
    };
    dialog.OnBeschriftungChange = [&] {
        if (handlers.TextChanged) handlers.TextChanged(dialog);
    };
    dialog.OnZoomChange = [&] {
        if (handlers.ZoomChanged) handlers.ZoomChanged(dialog);
    };
    {
        // Blocked signals keep the filling from calling the handlers while the dialog is half set.
        // The zoom handler is called once below, when offset and subject are in place too.
        const QSignalBlocker a(dialog.CB_Mitte), b(dialog.CB_SW), c(dialog.cb_Hintergrund), d(dialog.ZoomScroller);
        dialog.CB_Mitte->setChecked(settings.Centred);
        dialog.CB_SW->setChecked(settings.BlackWhite);
        dialog.cb_Hintergrund->setChecked(settings.Background);
        // A stored value outside the range is pulled in, and the corrected one is what goes back
        // to the settings.
        dialog.ZoomScroller->setValue(std::clamp(settings.Zoom, 0, 200));
    }
    dialog.Offset = settings.PreviewOffset;
    dialog.Subject = settings.Subject;
    // Hidden boxes still hold the stored values, so reading them back below leaves those settings
    // unchanged.
    if (!shown.BlackWhite) dialog.CB_SW->hide();
    if (!shown.Background) dialog.cb_Hintergrund->hide();
    if (!shown.TextButton) dialog.TextBtn->hide();
    dialog.CB_SW->setEnabled(shown.ColourBoxesEnabled);
    dialog.cb_Hintergrund->setEnabled(shown.ColourBoxesEnabled);
    if (handlers.ZoomChanged) handlers.ZoomChanged(dialog);
    const int result = PreviewExecHook() ? PreviewExecHook()(dialog) : dialog.exec();
    // Both "&OK" and "Drucken" store the state; cancel leaves every setting as it was, including
    // printer and page chosen in the set-up.
    if (result != TPreviewDlg::kCancel) {
        settings.Orientation = printer->pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
        settings.Target.PdfFile = service.ChosenPdfFile(*printer);
        // A PDF file is no printer of the list: the printer chosen before stays the stored one.
        const int chosen = service.IndexOf(*printer);
        // With a PDF file chosen and index -1, a stored printer 2 stays 2. Without a PDF file, -1
        // is stored and means the default printer next time. The PDF name must therefore be taken
        // over first.
        if (settings.Target.PdfFile.isEmpty() || chosen >= 0) settings.PrinterIndex = chosen;
        settings.Target.Layout = printer->pageLayout();
        settings.Centred = dialog.CB_Mitte->isChecked();
        settings.BlackWhite = dialog.CB_SW->isChecked();
        settings.Background = dialog.cb_Hintergrund->isChecked();
        settings.Zoom = dialog.ZoomScroller->value();
        settings.Headline = dialog.TextDlg->Headline();
        settings.CommentLines = dialog.TextDlg->Lines();
        settings.PreviewOffset = dialog.Offset;
    }
    // The three functions refer to this call's handlers and dialog, so they are dropped before the
    // dialog is taken down.
    dialog.OnBeschriftungChange = nullptr;
    dialog.OnPaint = nullptr;
    dialog.OnZoomChange = nullptr;
    return result;
}

}  // namespace nemrix
