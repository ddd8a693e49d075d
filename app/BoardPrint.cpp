/*
 * Runs the print command of a board: its stored settings are copied into the preview's, the
 * preview draws through callbacks, and the result is copied back before a page is printed. While
 * the preview is open the callbacks write scale, texts and page origin straight into the board's
 * settings, and the page is later placed from these same values. PrintBoardPage can also be called
 * alone, since it takes what it needs from the board's settings and the target.
 */
#include "app/BoardPrint.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <memory>

#include "core/board/Schaltung.h"
#include "core/editor/BoardPrint.h"
#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "frontpanel/ui/DLG_Ausdruck_Beschriften.h"
#include "frontpanel/ui/DLG_Schreiber_Druckvorschau.h"
#include "platform/FileName.h"

namespace nemrix {

namespace {

// The way into the preview; PrintBoardCommand copies the same fields back after it. A field added
// here needs its line there as well, or the user's change to it is lost.
TPreviewSettings PreviewSettingsOf(const TPrintSettings& print) {
    TPreviewSettings s;
    s.PrinterIndex = print.PrinterIndex;
    s.Orientation = print.PrinterOrientation;
    s.Centred = print.PrintPageCentre;
    s.BlackWhite = print.PrintBlackWhite;
    s.Background = print.PrintBackground;
    s.Zoom = print.PrintSize;
    s.Headline = print.PrintHeadline;
    s.CommentLines = print.PrintTextLines;
    s.PreviewOffset = QPoint(print.PreviewOffsetX, print.PreviewOffsetY);
    return s;
}

}  // namespace

QString BoardPreviewCaption(const std::string& projectFile) {
    // The literals are Windows-1252 bytes (\xE7 is the c with cedilla), so they are decoded as
    // such and not as UTF-8.
    QString caption = FromCp1252(ByLanguage("Druckvorschau", "Print preview", "Aper\xE7u avant impression"));
    const QString name = QFileInfo(PathToQ(projectFile)).fileName();
    if (!name.isEmpty()) caption += QStringLiteral(" - ") + name;
    return caption;
}

int PrintBoardCommand(QWidget* owner, TPlatine& board, QSize control, const QString& subject) {
    board.SelectAll(false);
    TPrintSettings& print = board.Print;
    // The callbacks change the board's settings while the dialog is open, so a cancel needs this
    // copy to undo them.
    const TPrintSettings before = print;
    TPreviewSettings settings = PreviewSettingsOf(print);
    settings.Subject = subject;
    TPreviewHandlers handlers;
    const QSize extent = PrintExtent(board, control);
    handlers.Paint = [&board, &print, extent](TPreviewDlg& dialog, QPainter& painter, QSize box) {
        painter.fillRect(QRect(QPoint(0, 0), box), Qt::white);
        QPoint offset = dialog.Offset;
        // The placement works on a local copy of the offset. With a factor of 0 or less nothing is
        // drawn, and both the dialog's offset and the stored origin keep their former values.
        const TBoardPrintPlacement placement = PreviewPlacement(box, extent, static_cast<double>(print.PrintScale),
                                                                dialog.CB_Mitte->isChecked(), board, offset);
        if (placement.Factor <= 0.0) return;
        dialog.Offset = offset;
        // The origin of the last painted preview is what PrintBoardPage hands to PagePlacement for
        // the paper.
        print.PrintOriginX = placement.X;
        print.PrintOriginY = placement.Y;
        DrawBoardForPrint(painter, board, placement, dialog.CB_SW->isChecked());
    };
    handlers.TextChanged = [&print](TPreviewDlg& dialog) {
        print.PrintHeadline = dialog.TextDlg->Headline();
        print.PrintTextLines = dialog.TextDlg->Lines();
    };
    handlers.ZoomChanged = [&print](TPreviewDlg& dialog) { print.PrintScale = ZoomToScale(dialog.ZoomScroller->value()); };
    TPreviewControls shown;
    shown.Background = false;
    shown.TextButton = false;
    const int result = RunPrintPreview(owner, settings, shown, handlers);
    if (result == TPreviewDlg::kCancel) {
        print = before;
        return result;
    }
    print.PrinterOrientation = settings.Orientation;
    print.PrinterIndex = settings.PrinterIndex;
    print.PrintPageCentre = settings.Centred;
    print.PrintBlackWhite = settings.BlackWhite;
    print.PrintBackground = settings.Background;
    print.PrintSize = settings.Zoom;
    // Derived again from the final zoom, so that PrintSize and PrintScale agree even if
    // ZoomChanged was not called during the dialog.
    print.PrintScale = ZoomToScale(settings.Zoom);
    print.PrintHeadline = settings.Headline;
    print.PrintTextLines = settings.CommentLines;
    print.PreviewOffsetX = settings.PreviewOffset.x();
    print.PreviewOffsetY = settings.PreviewOffset.y();
    if (result != TPreviewDlg::kPrint) return result;
    TPrinterService& service = Printers();
    TPrintTarget target = settings.Target;
    if (target.PdfFile.isEmpty() && !service.HasPrinter()) {
        // Without a printer the print dialog still leads to a PDF file.
        const std::unique_ptr<QPrinter> chosen = service.CreatePrinter(-1, print.PrinterOrientation);
        // Declining here skips the page, yet the settings taken back above stay.
        if (!service.RunSetup(*chosen, owner)) return result;
        target.PdfFile = service.ChosenPdfFile(*chosen);
        target.Layout = chosen->pageLayout();
        // 1 is landscape, 0 any other orientation. It is stored before PrintBoardPage, which reads
        // the orientation from the board's settings.
        print.PrinterOrientation = chosen->pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
    }
    ReportPrintFailure(owner, PrintBoardPage(board, control, target));
    return result;
}

TPrintOutcome PrintBoardPage(TPlatine& board, QSize control, const TPrintTarget& target) {
    const TPrintSettings& print = board.Print;
    TPrintTarget to = target;
    TPrintOutcome chosen;
    const std::unique_ptr<QPrinter> printer =
        PrinterForJob(to, print.PrinterIndex, print.PrinterOrientation, false, nullptr, chosen);
    // Without a printer there is nothing to paint on, and chosen is handed on as the outcome.
    if (!printer) return chosen;
    printer->setDocName(QStringLiteral("Tessoran"));
    QPainter painter;
    const TPrintOutcome outcome = BeginPrintJob(painter, *printer);
    if (outcome != TPrintOutcome::Printed) return outcome;
    const TBoardPrintPlacement placement =
        PagePlacement(QSize(printer->width(), printer->height()), PrintExtent(board, control),
                      static_cast<double>(print.PrintScale),
                      QPoint(print.PrintOriginX, print.PrintOriginY));
    DrawBoardForPrint(painter, board, placement, print.PrintBlackWhite);
    painter.end();
    return outcome;
}

}  // namespace nemrix
