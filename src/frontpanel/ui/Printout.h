#pragma once
// The printout of an instrument window (the logic analyser, the oscilloscope, the pen plotter):
// the drawing is made in window pixels and mapped onto the printer page or the print preview's
// paint box by one isotropic scale.
//
// - On a printer page of PW x PH device pixels: s = PW / W, or PH / (10 n + H) when PW / W is at
//   least PH / H; the scale is s times the zoom factor and the drawing sits at the stored
//   printout origin, or with the page centre in the middle of the page as the preview puts it in
//   the middle of its paper (also when the page was never previewed).
// - In the preview's paint box (PW x PH): PW / W times the zoom factor when PH / H > PW / W, else
//   PH / (H + 10 n + 12) times it; the box is cleared white, the origin is the preview offset
//   divided by the scale or, with the page centre, the display centred in the box (the offset
//   follows); the origin is stored as the printout origin, so a direct print later lands where
//   the preview showed it.
// - The mapping: window origin (-origin x, -origin y), window extent 100, viewport extent
//   round(scale x 100), both axes alike.
// W x H is the window's size, n the number of comment lines; the display is the part of the
// window whose top-left corner is the drawing's (0, 0).
#include <QPoint>
#include <QSize>
#include <QString>
#include <functional>
#include <string>

#include "core/ui/PrinterService.h"
#include "frontpanel/PrintFields.h"

class QPainter;
class QWidget;

namespace nemrix {

class TPrintout {
public:
    // Draws the printout in window pixels (the painter is mapped already).
    using TDraw = std::function<void(QPainter& painter, bool blackWhite, bool background)>;

    // The target is where the printout goes (kept by the owner beside the fields).
    TPrintout(TPrintFields& fields, TPrintTarget& target, QSize window, QSize display);

    double PageScale(QSize page) const;
    double PreviewScale(QSize box) const;
    // The painter mapped for a printer page of that size at the stored origin.
    void BeginPage(QPainter& painter, QSize page);
    // The preview box cleared and the painter mapped; the origin from the offset or centred.
    void BeginPreview(QPainter& painter, QSize box, bool centred);

    double Scale() const { return scale_; }
    QPoint Origin() const { return {fields_.OriginX, fields_.OriginY}; }

    // The print preview's caller protocol on the fields: the paint, texts and zoom handlers work
    // on them, "&Abbrechen" gives the old ones back, any other result keeps the dialog's
    // settings, and "Drucken" prints into the PDF file the set-up chose or on the stored printer
    // (without a printer the print dialog is offered first; a failure is reported). The preview's
    // result. With `colourBoxesFixed` the black-and-white and background boxes show their stored
    // values and cannot be changed.
    int RunPreview(QWidget* owner, const QString& jobTitle, const TDraw& draw, bool colourBoxesFixed = false);
    // The printout on a page of that size at the stored origin, with the stored options.
    void PrintPage(QPainter& painter, QSize page, const TDraw& draw);
    // Prints one page at once where the preview's print goes (the PDF file chosen, else the stored
    // printer, the default one when the stored index is not below the number of printers) with the
    // stored options and the job title; a failure is reported (ReportFailure).
    TPrintOutcome PrintDirect(QWidget* owner, const QString& jobTitle, const TDraw& draw);

    // The headline ("Arial", 12, bold, black) centred over a display `displayWidth` wide, at
    // y = -round(1.5 x its height); with `shrinkToFit` a headline wider than the display gets the
    // height that makes it fit.
    static void DrawHeadline(QPainter& painter, const std::string& headline, int displayWidth, bool shrinkToFit);

    // "Es ist kein Drucker installiert." by language, in a message box captioned "Drucken".
    static std::string NoPrinterText();
    static void ReportNoPrinter(QWidget* parent);
    // That nothing was printed and why (nothing for a printed or cancelled job), in the same way.
    static void ReportFailure(QWidget* parent, TPrintOutcome outcome);

private:
    void Map(QPainter& painter) const;
    // One page into the target or on the stored printer (PrinterForJob; with `offerDialog` the
    // print dialog is offered when there is no printer).
    TPrintOutcome Print(const QString& jobTitle, const TDraw& draw, bool offerDialog, QWidget* owner);

    TPrintFields& fields_;
    TPrintTarget& target_;
    QSize window_;
    QSize display_;
    double scale_ = 1;
};

}  // namespace nemrix
