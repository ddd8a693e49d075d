#pragma once
// The recorder chart that both recorder elements use: curves over a grid, an x scale below and a
// y scale on the left, unit and x captions, the play cursor and comment notes. SetRange is the one
// way to change the view; the owner stores points in the curves, scrolls the chart while
// recording (ScrollBy) and reads the range back. The user zooms with a rubber band on the grid,
// pans and stretches by dragging either scale (Shift stretches), reads the values under the mouse
// and double-clicks to place a note.
#include <QFrame>
#include <QLabel>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "core/text/formats.h"
#include "core/ui/PrinterService.h"
#include "frontpanel/instruments/ChartMath.h"
#include "frontpanel/instruments/ui/Schreiber_Kurve.h"
#include "frontpanel/instruments/ui/Schreiber_Raster.h"
#include "frontpanel/instruments/ui/Schreiber_Xscale.h"
#include "frontpanel/instruments/ui/Schreiber_YScale.h"

class QPainter;
class QImage;
class QPrinter;

namespace nemrix {

class TReader;
class TWriter;

// What a page painting draws on: a printer page, the clipboard picture or the preview's paint
// box (whose size is given).
enum class TChartCanvasKind { Printer, Clipboard, Preview };

class TGraf : public QFrame {
public:
    explicit TGraf(QWidget* parent = nullptr);

    static constexpr int kFrameWidth = 6;  // outer bevel, border 4, inner bevel

    QWidget* PlotPanel;
    TYScale* YScale;
    QWidget* XStrip;
    TXScale* XScale;
    TRaster* Raster;
    std::vector<TKurve*> Curves;
    QLabel* XCaption;
    QLabel* UnitCaption;
    QWidget* PlayCursor;

    TTimeMode TimeMode = TTimeMode::tmZeit;
    TDateTime StartZeit = 0;
    std::function<void()> OnZoomChanged;
    double XLowLimit = -1e33, XHighLimit = 1e33;
    double YLowLimit = -1e20, YHighLimit = 1e20;
    bool AutoZoom = false;
    bool Locked = false;
    bool SoftScroll = true;
    std::string Headline;
    std::vector<std::string> CommentLines;
    double PrintScale = 1.0;
    int PreviewZoom = 100;
    bool PrintBW = false, PrintCentred = true, PrintBackground = false;
    int PrinterIndex = -1;
    int PrintOrientation = 0;
    QPoint PrintOffset{0, 0};
    QPoint PreviewOffset{0, 0};
    TPrintTarget Target;  // where the printout goes (the PDF file chosen, the page size)

    // With the frame (bevels and border, the default) or without (an owner that frames the chart).
    void SetFramed(bool framed);
    bool Framed() const { return framed_; }
    // The set-up a recorder element gives its chart: no frame, the chart's colour ($00BBGGRR),
    // the time mode, the start time now, and a new element's print settings (scale 0.5, preview
    // zoom 120, centred, the default printer).
    void SetUpForElement(uint32_t chartColour, TTimeMode mode);
    // The font colour of both captions and the text colour of both scales; read from the unit
    // caption.
    void SetTextColour(uint32_t colour);
    uint32_t TextColour() const;
    // The background of the plot panel and the y scale.
    void SetPlotColour(uint32_t colour);
    // Places the scales, the plot panel, the grid, the curves and the captions in the chart's
    // rectangle (done on every resize event; an owner calls it itself while the chart is hidden,
    // whose resize events wait until it is shown).
    void LayoutParts();
    // The captions' texts (Windows-1252), each sized and placed in its corner.
    void SetUnitCaption(const std::string& text);
    void SetXCaption(const std::string& text);
    // The print settings of an element record: PrintOffset x y, PreviewOffset x y, PreviewZoom,
    // PrintScale (Float), Headline, PrintBW, PrintCentred, PrintBackground, PrinterIndex,
    // PrintOrientation, the comment lines (count, then the lines).
    void WritePrintSettings(TWriter& writer) const;
    void ReadPrintSettings(TReader& reader);

    TKurve* AddCurve();
    // Clamps to the limits, orders the pairs, ignores a span below 1e-15 or above 1e15, widens a
    // tiny span by |min / 10000|, hands the range to the grid, the scales and every curve, and
    // fires OnZoomChanged. Repaints nothing.
    void SetRange(double xMin, double xMax, double yMin, double yMax);
    void SetTimeMode(TTimeMode mode);
    void SetStartZeit(TDateTime t);
    void SetLocked(bool locked);
    void ZoomYIn();
    void ZoomYOut();
    void ZoomXIn();
    void ZoomXOut();
    // Shows n new pixel columns at the right edge after the range moved right by n pixels.
    void ScrollBy(int n);
    // A move of n columns noted now (the range already set) and carried out by CarryOutScroll,
    // several notes as one move: the pixels move once. If the plot was painted in between (at the
    // new range, not yet moved), the whole plot is painted instead.
    void NoteScroll(int n);
    void CarryOutScroll();
    bool ScrollPending() const { return pendingScroll_ > 0; }
    // The whole chart on a page: printer page, clipboard picture (scale 1) or preview paint box of
    // the given size.
    void PaintToCanvas(QPainter& painter, TChartCanvasKind kind, QSize canvasSize, bool blackWhite, bool background);
    // The chart at scale 1.0 with background and colours, as a picture of the chart's size.
    QImage ClipboardPicture();
    void CopyToClipboard();

    // The print preview's handlers: the page into the preview's paint box; the headline and the
    // comment lines from its text dialog; the print scale from its size bar (position 0 gives 10,
    // 100 gives 1, 200 gives 0.1).
    void PreviewPaint(QPainter& painter, QSize paintBox, bool blackWhite, bool background);
    void PreviewTextChanged(const std::string& headline, const std::vector<std::string>& lines);
    void PreviewZoomChanged(int position);
    // One page without a dialog: the PDF file chosen before, else the stored printer (when 0 <=
    // index < the number of printers, else the default one) and orientation, job title "Plot",
    // the chart with the stored black-and-white and background flags. With a printer given (a PDF file, say), that one is used as it is.
    // Returns whether it printed or why not (the caller tells the user).
    TPrintOutcome PrintPage(QPrinter* printer = nullptr);
    // The print preview with the stored settings; they are taken back unless cancelled, and the
    // print result prints the page. Returns the preview's result (6 print, 1 OK, 2 cancel).
    int Print();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void PlaceCaptions();
    void RepaintPlot();
    void XScaleMouse(QMouseEvent* event, int phase);
    void YScaleMouse(QMouseEvent* event, int phase);

    bool framed_ = true;
    int pendingScroll_ = 0;
    long long paintsAtNote_ = 0;
    bool draggingX_ = false;
    bool draggingY_ = false;
    QPoint last_;
};

}  // namespace nemrix
