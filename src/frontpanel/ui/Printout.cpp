/*
 * Scales a drawing onto a printer page or into the preview box and runs the print job. BeginPage
 * and BeginPreview compute scale_ and the origin, then Map applies both to the painter before the
 * caller's draw function runs. The window size determines the scale, the display size the
 * centring. RunPreview lets the dialog edit fields_ live, and Print then reads the same fields, so
 * they must be settled before it is called.
 */
#include "frontpanel/ui/Printout.h"

#include <QCheckBox>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "core/ui/PrinterService.h"
#include "frontpanel/ui/DLG_Ausdruck_Beschriften.h"
#include "frontpanel/ui/DLG_Schreiber_Druckvorschau.h"
#include "frontpanel/ui/FP_Element.h"
#include "platform/Fonts.h"
#include "uikit/ui/KitMessageBox.h"

namespace nemrix {

namespace {

int Round(double v) {
    // The negated test also catches NaN, which gives -2000000000; infinities and huge values are
    // clamped, since converting them to int would be undefined.
    if (!(std::fabs(v) < 2e9)) return v > 0 ? 2000000000 : -2000000000;
    return static_cast<int>(std::nearbyint(v));
}

// At least 1, because the scale formulas divide by it.
double Width(QSize s) { return std::max(1, s.width()); }

void TakePreviewSettings(TPrintFields& fields, const TPreviewSettings& settings) {
    fields.PrinterIndex = settings.PrinterIndex;
    fields.Orientation = settings.Orientation;
    fields.Centred = settings.Centred;
    fields.BlackWhite = settings.BlackWhite;
    fields.Background = settings.Background;
    fields.Zoom = std::clamp(settings.Zoom, 0, 200);
    fields.ZoomFactor = ZoomToScale(fields.Zoom);
    fields.Headline = settings.Headline;
    fields.CommentLines = settings.CommentLines;
    fields.PreviewOffsetX = settings.PreviewOffset.x();
    fields.PreviewOffsetY = settings.PreviewOffset.y();
}
double Height(QSize s) { return std::max(1, s.height()); }

}  // namespace

TPrintout::TPrintout(TPrintFields& fields, TPrintTarget& target, QSize window, QSize display)
    : fields_(fields), target_(target), window_(window), display_(display) {}

double TPrintout::PageScale(QSize page) const {
    const double n = static_cast<double>(fields_.CommentLines.size());
    double s = page.width() / Width(window_);
    // Fitting the width comes first; if the height would then not fit, the height decides and each
    // comment line reserves 10 units. Page 3000 x 2000, window 1000 x 800, two lines: 3 exceeds
    // 2.5, so the scale is 2000 / 820, about 2.44, before zoom.
    if (s >= page.height() / Height(window_)) s = page.height() / (10 * n + Height(window_));
    return s * static_cast<double>(fields_.ZoomFactor);
}

double TPrintout::PreviewScale(QSize box) const {
    const double n = static_cast<double>(fields_.CommentLines.size());
    const double z = static_cast<double>(fields_.ZoomFactor);
    // The wide case ignores the comment lines. Box 400 x 300 with window 800 x 400 gives 0.5; box
    // 400 x 150 is limited by height and gives 150 / 412, about 0.36, without comment lines and at
    // factor 1.
    if (box.height() / Height(window_) > box.width() / Width(window_)) return box.width() / Width(window_) * z;
    return box.height() / (Height(window_) + 10 * n + 12) * z;
}

void TPrintout::Map(QPainter& painter) const {
    const double k = std::nearbyint(scale_ * 100) / 100;
    // Scaling comes before the translation, so the origin counts in drawing units, not in device
    // pixels. Swapping the two calls would shift the picture.
    painter.scale(k, k);
    painter.translate(fields_.OriginX, fields_.OriginY);
}

void TPrintout::BeginPage(QPainter& painter, QSize page) {
    scale_ = PageScale(page);
    // Page width 2000, scale 2 and display width 600 give OriginX = 500 - 300 = 200. Without
    // Centred the origin already in fields_ stays in force.
    if (fields_.Centred && scale_ > 0) {
        fields_.OriginX = Round(page.width() / 2.0 / scale_ - display_.width() / 2.0);
        fields_.OriginY = Round(page.height() / 2.0 / scale_ - display_.height() / 2.0);
    }
    Map(painter);
}

void TPrintout::BeginPreview(QPainter& painter, QSize box, bool centred) {
    scale_ = PreviewScale(box);
    painter.fillRect(QRect(QPoint(0, 0), box), Qt::white);
    if (!(scale_ > 0)) return;  // an empty box or a zero zoom shows nothing
    // The preview offset is in box pixels, the origin in drawing units: an offset of 50 at scale
    // 0.5 becomes 100.
    int x = Round(fields_.PreviewOffsetX / scale_);
    int y = Round(fields_.PreviewOffsetY / scale_);
    if (centred) {
        x = Round(box.width() / 2.0 / scale_ - display_.width() / 2.0);
        y = Round(box.height() / 2.0 / scale_ - display_.height() / 2.0);
        // The centred position is written back as an offset, so the picture stays in place when
        // centring is switched off afterwards.
        fields_.PreviewOffsetX = Round(x * scale_);
        fields_.PreviewOffsetY = Round(y * scale_);
    }
    fields_.OriginX = x;
    fields_.OriginY = y;
    Map(painter);
}

int TPrintout::RunPreview(QWidget* owner, const QString& jobTitle, const TDraw& draw, bool colourBoxesFixed) {
    // The handlers change fields_ while the dialog is open; this copy undoes that on cancel.
    // target_ needs none, as it is assigned only after the cancel check.
    const TPrintFields before = fields_;
    TPreviewSettings settings = PreviewSettingsFrom(fields_);
    settings.Target = target_;

    TPreviewHandlers handlers;
    // The handler holds draw by reference and so must not outlive this call. The offset goes from
    // the dialog into fields_ and back, because centring may replace it.
    handlers.Paint = [this, &draw](TPreviewDlg& dialog, QPainter& painter, QSize box) {
        fields_.PreviewOffsetX = dialog.Offset.x();
        fields_.PreviewOffsetY = dialog.Offset.y();
        painter.save();
        BeginPreview(painter, box, dialog.CB_Mitte->isChecked());
        if (scale_ > 0) draw(painter, dialog.CB_SW->isChecked(), dialog.cb_Hintergrund->isChecked());
        painter.restore();
        dialog.Offset = QPoint(fields_.PreviewOffsetX, fields_.PreviewOffsetY);
    };
    handlers.TextChanged = [this](TPreviewDlg& dialog) {
        fields_.Headline = dialog.TextDlg->Headline();
        fields_.CommentLines = dialog.TextDlg->Lines();
    };
    handlers.ZoomChanged = [this](TPreviewDlg& dialog) {
        fields_.Zoom = dialog.ZoomScroller->value();
        fields_.ZoomFactor = ZoomToScale(fields_.Zoom);
    };
    TPreviewControls controls;
    controls.ColourBoxesEnabled = !colourBoxesFixed;
    const int result = RunPrintPreview(owner, settings, controls, handlers);
    if (result == TPreviewDlg::kCancel) {
        fields_ = before;
        return result;
    }
    // Must precede Print, which takes printer, orientation and colour choices from fields_ and
    // target_.
    TakePreviewSettings(fields_, settings);
    target_ = settings.Target;
    if (result != TPreviewDlg::kPrint) return result;
    ReportFailure(owner, Print(jobTitle, draw, true, owner));
    return result;
}

TPrintOutcome TPrintout::PrintDirect(QWidget* owner, const QString& jobTitle, const TDraw& draw) {
    const TPrintOutcome outcome = Print(jobTitle, draw, false, owner);
    ReportFailure(owner, outcome);
    return outcome;
}

TPrintOutcome TPrintout::Print(const QString& jobTitle, const TDraw& draw, bool offerDialog, QWidget* owner) {
    TPrintOutcome outcome;
    const std::unique_ptr<QPrinter> printer =
        PrinterForJob(target_, fields_.PrinterIndex, fields_.Orientation, offerDialog, owner, outcome);
    // Without a printer, the outcome filled in by PrinterForJob tells the caller why.
    if (!printer) return outcome;
    printer->setDocName(jobTitle);
    // Declared after the printer so that it is destroyed first; a painter must not outlive its
    // device.
    QPainter painter;
    outcome = BeginPrintJob(painter, *printer);
    if (outcome != TPrintOutcome::Printed) return outcome;
    PrintPage(painter, QSize(printer->width(), printer->height()), draw);
    painter.end();
    return TPrintOutcome::Printed;
}

void TPrintout::PrintPage(QPainter& painter, QSize page, const TDraw& draw) {
    painter.save();
    BeginPage(painter, page);
    draw(painter, fields_.BlackWhite, fields_.Background);
    painter.restore();
}

void TPrintout::DrawHeadline(QPainter& painter, const std::string& headline, int displayWidth, bool shrinkToFit) {
    if (headline.empty()) return;
    QFont font = platform::MakeFont(QStringLiteral("Arial"), 12, true);
    const QString text = FromCp1252(headline);
    int tw = QFontMetrics(font).horizontalAdvance(text);
    if (shrinkToFit && tw > displayWidth && tw > 0) {
        // Shrinks in proportion: 12 pixels at text width 800 and display width 400 become 6. The
        // width is measured again because the centring below uses it.
        font.setPixelSize(std::max(1, font.pixelSize() * displayWidth / tw));
        tw = QFontMetrics(font).horizontalAdvance(text);
    }
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The headline sits above the display's top edge, so its y is negative: a 12 pixel font starts
    // at -18.
    const int top = -Round(1.5 * font.pixelSize());
    painter.drawText(QPoint((displayWidth - tw) / 2, top + QFontMetrics(font).ascent()), text);
}

std::string TPrintout::NoPrinterText() {
    // The French literal is split after \xE9 because a hexadecimal escape would otherwise take the
    // following e as another digit.
    return ByLanguage("Es ist kein Drucker installiert.", "No printer is installed.",
                      "Aucune imprimante n'est install\xE9" "e.");
}

void TPrintout::ReportNoPrinter(QWidget* parent) { ReportFailure(parent, TPrintOutcome::NoPrinter); }

void TPrintout::ReportFailure(QWidget* parent, TPrintOutcome outcome) {
    // Success and the user's own cancel need no message.
    if (outcome == TPrintOutcome::Printed || outcome == TPrintOutcome::Cancelled) return;
    const std::string caption = Translate("Drucken");
    const std::string text = outcome == TPrintOutcome::NoPrinter ? NoPrinterText() : PrintFailureText(outcome);
    // An installed ShowMessage replaces the message box and receives the raw strings; the box
    // needs them converted from CP1252.
    if (FrontPanelState().ShowMessage) {
        FrontPanelState().ShowMessage(caption, text);
    } else {
        KitMessageBox(parent, QMessageBox::Information, FromCp1252(caption), FromCp1252(text));
    }
}

}  // namespace nemrix
