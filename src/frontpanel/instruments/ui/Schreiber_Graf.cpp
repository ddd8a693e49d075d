/*
 * Lays out, zooms, scrolls and prints a chart made of child widgets: a y scale on the left, and a
 * plot panel that holds the grid, the curves, the captions, a play cursor and the strip with the x
 * scale. The visible range lives in the grid (Raster); the zoom steps, the scale drags and the
 * grid's own change callback compute a new range from it and send it through TGraf::SetRange,
 * which passes it on to the scales and curves. SetRange repaints nothing, so callers follow it
 * with a repaint or a scroll. Page output takes a separate path: PaintToCanvas works out one scale
 * and offset for printer, preview or clipboard and has the parts draw themselves with it. Print
 * lets the preview work directly on the chart's own print fields and puts them back on cancel.
 */
#include "frontpanel/instruments/ui/Schreiber_Graf.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QCheckBox>
#include <QDateTime>
#include <QScrollBar>
#include <algorithm>
#include <limits>
#include <cmath>
#include <memory>
#include <utility>

#include "core/board/DesignBlock.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/ui/PrinterService.h"
#include "frontpanel/ui/DLG_Ausdruck_Beschriften.h"
#include "frontpanel/ui/DLG_Schreiber_Druckvorschau.h"
#include "core/model/GrundBT.h"
#include "platform/Clock.h"
#include "platform/Fonts.h"

namespace nemrix {

namespace {

constexpr int kYScaleWidth = 30;
constexpr int kXStripHeight = 25;

// Both bounds are inclusive, and a NaN span fails both comparisons, so it counts as unusable too.
bool SpanUsable(double span) { return span >= 1e-15 && span <= 1e15; }

QLabel* MakeCaption(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    QFont font = platform::MakeFont(QStringLiteral("Arial"), 12, true);
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, ColorFromBGR(0x808080));
    label->setPalette(p);
    label->setAutoFillBackground(true);  // opaque
    label->adjustSize();
    return label;
}

// QFontInfo gives the pixel size of the font actually in use, also when the font was set in points
// as MakeCaption does; QFont::pixelSize would return -1 there.
int FontHeight(const QLabel* label) { return QFontInfo(label->font()).pixelSize(); }

void SetWindowColour(QWidget* w, uint32_t colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, ColorFromBGR(colour));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void SetTextColourOf(QWidget* w, uint32_t colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, ColorFromBGR(colour));
    w->setPalette(p);
}

}  // namespace

// Creation order is stacking order: the captions and the play cursor are made after the grid and
// so lie above it. Qt's parent-child ownership deletes the parts with the chart. The calls at the
// end touch nearly every part, so they must come after all of them exist.
TGraf::TGraf(QWidget* parent) : QFrame(parent) {
    setGeometry(5, 5, 200, 100);
    setContentsMargins(kFrameWidth, kFrameWidth, kFrameWidth, kFrameWidth);
    PlotPanel = new QWidget(this);
    PlotPanel->setAutoFillBackground(true);
    QPalette plotPalette = PlotPanel->palette();
    plotPalette.setColor(QPalette::Window, Qt::white);
    PlotPanel->setPalette(plotPalette);
    YScale = new TYScale(this);
    XStrip = new QWidget(PlotPanel);
    XScale = new TXScale(XStrip);
    Raster = new TRaster(PlotPanel);
    XCaption = MakeCaption("t", PlotPanel);
    UnitCaption = MakeCaption("mAh", PlotPanel);
    PlayCursor = new QWidget(PlotPanel);
    PlayCursor->setAutoFillBackground(true);
    QPalette cursorPalette = PlayCursor->palette();
    cursorPalette.setColor(QPalette::Window, ColorFromBGR(0x008000));
    PlayCursor->setPalette(cursorPalette);
    PlayCursor->hide();

    // The grid has already changed its own range when this runs. Sending that range back through
    // SetRange applies the chart's limits and brings the scales and curves into line with the
    // grid.
    Raster->OnChange = [this] {
        SetRange(Raster->XMin, Raster->XMax, Raster->YMin, Raster->YMax);
        RepaintPlot();
        XScale->update();
        YScale->update();
    };
    // The last argument is the phase that XScaleMouse and YScaleMouse branch on: 0 press, 1 move,
    // 2 release.
    XScale->OnMousePress = [this](QMouseEvent* e) { XScaleMouse(e, 0); };
    XScale->OnMouseMove = [this](QMouseEvent* e) { XScaleMouse(e, 1); };
    XScale->OnMouseRelease = [this](QMouseEvent* e) { XScaleMouse(e, 2); };
    YScale->OnMousePress = [this](QMouseEvent* e) { YScaleMouse(e, 0); };
    YScale->OnMouseMove = [this](QMouseEvent* e) { YScaleMouse(e, 1); };
    YScale->OnMouseRelease = [this](QMouseEvent* e) { YScaleMouse(e, 2); };
    SetTimeMode(TTimeMode::tmZeit);
    // The scales' numbers in the captions' colour, as the recorders' dialogs and records set them.
    SetTextColour(TextColour());
    LayoutParts();
}

// The contents margins are what makes room for the bevels: LayoutParts places everything inside
// contentsRect, so the margins must be set before it runs.
void TGraf::SetFramed(bool framed) {
    framed_ = framed;
    const int m = framed ? kFrameWidth : 0;
    setContentsMargins(m, m, m, m);
    LayoutParts();
    update();
}

void TGraf::SetUpForElement(uint32_t chartColour, TTimeMode mode) {
    SetFramed(false);
    SetWindowColour(this, chartColour);
    SetTimeMode(mode);
    SetStartZeit(ToTDateTime(platform::GetClock().Now()));
    PrintScale = 0.5;
    PreviewZoom = 120;
    PrintCentred = true;
    PrinterIndex = -1;
}

void TGraf::SetTextColour(uint32_t colour) {
    SetTextColourOf(UnitCaption, colour);
    SetTextColourOf(XCaption, colour);
    XScale->TextColour = colour;
    YScale->TextColour = colour;
}

// Packs the colour as $00BBGGRR, the order ColorFromBGR takes. Red 255, green 128, blue 0 gives
// 0x0080FF.
uint32_t TGraf::TextColour() const {
    const QColor c = UnitCaption->palette().color(QPalette::WindowText);
    return static_cast<uint32_t>(c.blue()) << 16 | static_cast<uint32_t>(c.green()) << 8 | static_cast<uint32_t>(c.red());
}

void TGraf::SetPlotColour(uint32_t colour) {
    SetWindowColour(PlotPanel, colour);
    SetWindowColour(YScale, colour);
}

// The order and types here are the record format; ReadPrintSettings must read the same fields in
// the same sequence, or everything after the first difference is misread.
void TGraf::WritePrintSettings(TWriter& writer) const {
    writer.WriteInteger(int32_t{PrintOffset.x()});
    writer.WriteInteger(int32_t{PrintOffset.y()});
    writer.WriteInteger(int32_t{PreviewOffset.x()});
    writer.WriteInteger(int32_t{PreviewOffset.y()});
    writer.WriteInteger(int32_t{PreviewZoom});
    writer.WriteFloat(PrintScale);
    writer.WriteString(Headline);
    writer.WriteBoolean(PrintBW);
    writer.WriteBoolean(PrintCentred);
    writer.WriteBoolean(PrintBackground);
    writer.WriteInteger(int32_t{PrinterIndex});
    writer.WriteInteger(int32_t{PrintOrientation});
    WriteTextLines(writer, CommentLines);
}

void TGraf::ReadPrintSettings(TReader& reader) {
    // The coordinates are read into locals first because C++ leaves the evaluation order of
    // function arguments open; two reads inside the QPoint call could swap x and y.
    const int32_t px = reader.ReadInteger();
    const int32_t py = reader.ReadInteger();
    PrintOffset = QPoint(px, py);
    const int32_t vx = reader.ReadInteger();
    const int32_t vy = reader.ReadInteger();
    PreviewOffset = QPoint(vx, vy);
    PreviewZoom = reader.ReadInteger();
    PrintScale = static_cast<double>(reader.ReadFloat());
    Headline = reader.ReadString();
    PrintBW = reader.ReadBoolean();
    PrintCentred = reader.ReadBoolean();
    PrintBackground = reader.ReadBoolean();
    PrinterIndex = reader.ReadInteger();
    PrintOrientation = reader.ReadInteger();
    ReadTextLines(reader, CommentLines);
}

// The plot panel owns the curve; Curves only refers to it. The new curve starts with the grid's
// geometry and range, so it lines up before the next SetRange or layout.
TKurve* TGraf::AddCurve() {
    auto* curve = new TKurve(PlotPanel);
    curve->setGeometry(Raster->geometry());
    curve->SetView(Raster->XMin, Raster->XMax, Raster->YMin, Raster->YMax);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    curve->show();
    // Notes and captions stay above the curves.
    for (TKommentar* note : Raster->Comments) note->raise();
    UnitCaption->raise();
    XCaption->raise();
    // Raised last, so the cursor stays on top of the captions as well.
    PlayCursor->raise();
    Curves.push_back(curve);
    return curve;
}

// Limits are applied to each end on its own, so a pan against a limit shortens the span instead of
// stopping: with XHighLimit 100, moving 80..95 by 10 gives 90..100. A rejected range returns
// before any part is touched, and OnZoomChanged does not fire.
void TGraf::SetRange(double xMin, double xMax, double yMin, double yMax) {
    yMax = std::min(yMax, YHighLimit);
    yMin = std::max(yMin, YLowLimit);
    xMax = std::min(xMax, XHighLimit);
    xMin = std::max(xMin, XLowLimit);
    if (xMin > xMax) std::swap(xMin, xMax);
    if (yMin > yMax) std::swap(yMin, yMax);
    if (!SpanUsable(std::fabs(xMax - xMin)) || !SpanUsable(std::fabs(yMax - yMin))) return;
    // Keeps the ends apart where the values are large compared with the span: 50000..50001 becomes
    // 50000..50005, since 50000 / 10000 is 5.
    xMax = std::max(xMax, xMin + std::fabs(xMin / 10000));
    yMax = std::max(yMax, yMin + std::fabs(yMin / 10000));
    Raster->SetRange(xMin, xMax, yMin, yMax);
    YScale->SetRange(yMin, yMax);
    XScale->SetRange(xMin, xMax);
    for (TKurve* curve : Curves) curve->SetView(xMin, xMax, yMin, yMax);
    if (OnZoomChanged) OnZoomChanged();
}

// Grid and x scale keep their own copies of the mode, as they do of the start time in
// SetStartZeit, so a change has to go through these setters to reach them.
void TGraf::SetTimeMode(TTimeMode mode) {
    TimeMode = mode;
    Raster->TimeMode = mode;
    XScale->TimeMode = mode;
}

void TGraf::SetStartZeit(TDateTime t) {
    StartZeit = t;
    XScale->StartZeit = t;
    Raster->StartZeit = t;
}

// The chart's own flag stops drags on the x scale, and on the y scale only together with AutoZoom;
// the grid gets a copy for its own handling.
void TGraf::SetLocked(bool locked) {
    Locked = locked;
    Raster->Locked = locked;
}

// Moves each end halfway to the centre, which halves the span: 0..100 becomes 25..75.
void TGraf::ZoomYIn() {
    const double c = (Raster->YMax + Raster->YMin) / 2;
    SetRange(Raster->XMin, Raster->XMax, Raster->YMin - (Raster->YMin - c) / 2, Raster->YMax - (Raster->YMax - c) / 2);
    RepaintPlot();
    YScale->update();
}

void TGraf::ZoomYOut() {
    const double c = (Raster->YMax + Raster->YMin) / 2;
    SetRange(Raster->XMin, Raster->XMax, Raster->YMin + (Raster->YMin - c) / 2, Raster->YMax + (Raster->YMax - c) / 2);
    RepaintPlot();
    YScale->update();
}

// Same arithmetic as ZoomYIn: 0..60 becomes 15..45. The y range is handed through unchanged, so
// only the x scale needs repainting beside the plot.
void TGraf::ZoomXIn() {
    const double c = (Raster->XMax + Raster->XMin) / 2;
    SetRange(Raster->XMin - (Raster->XMin - c) / 2, Raster->XMax - (Raster->XMax - c) / 2, Raster->YMin, Raster->YMax);
    RepaintPlot();
    XScale->update();
}

// Same arithmetic as ZoomYOut: 0..60 becomes -15..75.
void TGraf::ZoomXOut() {
    const double c = (Raster->XMax + Raster->XMin) / 2;
    SetRange(Raster->XMin + (Raster->XMin - c) / 2, Raster->XMax + (Raster->XMax - c) / 2, Raster->YMin, Raster->YMax);
    RepaintPlot();
    XScale->update();
}

void TGraf::RepaintPlot() {
    PlotPanel->update();
    Raster->update();
    for (TKurve* curve : Curves) curve->update();
}

// Expects the range to be set already. This only brings the picture up to date, by moving pixels
// where that is possible and by a full repaint otherwise.
void TGraf::ScrollBy(int n) {
    // Moving pixels only works where a pixel of the widget is a pixel of the screen: at a scale
    // factor above 1 the one-pixel lines straddle device columns, and the column left of each new
    // strip kept the grid line that was moved there (a stale line at every step). Notes and the
    // play cursor stay where they are while the curves move: then the whole plot is painted.
    if (!SoftScroll || n <= 0 || PlotPanel->devicePixelRatioF() != 1.0 || !Raster->Comments.empty() ||
        PlayCursor->isVisible()) {
        RepaintPlot();
        XScale->update();
        return;
    }
    const int w = Raster->width();
    const int h = Raster->height();
    // With so few columns left to keep, moving pixels gains nothing over painting the whole plot.
    if (n >= w - 3) {
        RepaintPlot();
        XScale->update();
        return;
    }
    // The grid and the curves above it move their pixels left by n; painted again are the
    // uncovered columns with the right border moved in, the pen's reach left of the curves' last
    // point before the move (a join now, an end before), and what does not move with the curves:
    // the left border column with the pen's reach (the curves start at another point now) and the
    // captions with the columns their moved pixels went to.
    int reach = 0;
    // The widest pen decides. A pen 3 pixels wide gives 3 / 2 + 2 = 3, so a move of 5 columns
    // repaints a strip of 5 + 2 + 3 = 10.
    for (const TKurve* curve : Curves) reach = std::max(reach, curve->PenWidth / 2 + 2);
    const int strip = std::min(w, n + 2 + reach);
    QCoreApplication::sendPostedEvents(PlotPanel, QEvent::UpdateRequest);
    const QRect area(Raster->x(), Raster->y(), w, h);
    // QWidget::scroll with a rectangle moves only the pixels inside it and leaves the child
    // widgets in place, which is why the captions need repairing below.
    PlotPanel->scroll(-n, 0, area);
    QRegion repaint(QRect(area.left() + w - strip, area.top(), strip, h));
    repaint += QRect(area.left(), area.top(), std::min(w, 1 + reach), h);
    for (const QLabel* caption : {UnitCaption, XCaption}) {
        // Stretching the rectangle left by n covers both the caption's place and the copy of it
        // that the scroll carried along; the part beyond the grid is cut off.
        if (caption->isVisible()) repaint += caption->geometry().adjusted(-n, 0, 0, 0).intersected(area);
    }
    PlotPanel->update(repaint);
    XScale->update();
}

// Call it after SetRange, once per step. Counts of zero or less are ignored.
void TGraf::NoteScroll(int n) {
    if (n <= 0) return;
    // Only the first note of a batch records the paint count, so a paint at any time between that
    // note and CarryOutScroll is noticed.
    if (pendingScroll_ == 0) paintsAtNote_ = Raster->PaintCount;
    // Adds with saturation: the old sum is first capped at the largest int minus n, so the
    // addition cannot overflow.
    pendingScroll_ = std::min(pendingScroll_, std::numeric_limits<int>::max() - n) + n;
}

void TGraf::CarryOutScroll() {
    if (pendingScroll_ <= 0) return;
    const int n = pendingScroll_;
    // Cleared before any painting work, so ScrollPending is already false and new notes start a
    // fresh batch.
    pendingScroll_ = 0;
    // A paint since the first note has drawn the new range already; moving those pixels again
    // would shift the curves twice.
    if (Raster->PaintCount != paintsAtNote_) {
        RepaintPlot();
        XScale->update();
        return;
    }
    ScrollBy(n);
}

// For the initial 200 x 100 chart with its 6 pixel frame the inner area is 188 x 88: the y scale
// takes 30 columns, the plot panel is 158 x 88, the x strip starts at y 63 and the grid gets 158 x
// 63. The std::max calls keep sizes from going negative in a very small chart.
void TGraf::LayoutParts() {
    const QRect inner = contentsRect();
    YScale->setGeometry(inner.left(), inner.top(), kYScaleWidth, inner.height());
    PlotPanel->setGeometry(inner.left() + kYScaleWidth, inner.top(), std::max(0, inner.width() - kYScaleWidth),
                           inner.height());
    const int pw = PlotPanel->width();
    const int ph = PlotPanel->height();
    XStrip->setGeometry(0, std::max(0, ph - kXStripHeight), pw, std::min(ph, kXStripHeight));
    XScale->setGeometry(0, 0, XStrip->width(), XStrip->height());
    Raster->setGeometry(0, 0, pw, std::max(0, ph - kXStripHeight));
    for (TKurve* curve : Curves) curve->setGeometry(Raster->geometry());
    // Every layout puts the cursor back at x 10, wherever it stood before.
    PlayCursor->setGeometry(10, 0, 1, Raster->height());
    // The steps depend on the pixel size.
    Raster->SetRange(Raster->XMin, Raster->XMax, Raster->YMin, Raster->YMax);
    // The parts get their present ranges directly and not through TGraf::SetRange, so a mere
    // resize does not fire OnZoomChanged.
    XScale->SetRange(XScale->XMin, XScale->XMax);
    YScale->SetRange(YScale->YMin, YScale->YMax);
    for (QLabel* caption : {UnitCaption, XCaption}) {
        QFont font = caption->font();
        // Captions grow with the chart, in whole pixels: a height of 100 gives 12, a height of 600
        // gives 29.
        font.setPixelSize(height() / 30 + 9);
        caption->setFont(font);
        caption->adjustSize();
    }
    PlaceCaptions();
}

// The x caption is placed by its right and bottom edges, so this must run again after each change
// of text, font or grid size.
void TGraf::PlaceCaptions() {
    UnitCaption->move(3, 3);
    XCaption->move(Raster->width() - XCaption->width() - 5, Raster->height() - XCaption->height() - 5);
}

void TGraf::SetUnitCaption(const std::string& text) {
    UnitCaption->setText(FromCp1252(text));
    UnitCaption->adjustSize();
    PlaceCaptions();
}

void TGraf::SetXCaption(const std::string& text) {
    XCaption->setText(FromCp1252(text));
    XCaption->adjustSize();
    PlaceCaptions();
}

void TGraf::resizeEvent(QResizeEvent*) { LayoutParts(); }

void TGraf::paintEvent(QPaintEvent*) {
    if (!framed_) return;
    QPainter painter(this);
    const QRect r = rect();
    // Raised outer bevel, lowered inner bevel.
    painter.setPen(QColor(255, 255, 255));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
    // Five pixels in from the edge, so the inner bevel is the last frame pixel just outside the
    // contents.
    const QRect in = r.adjusted(kFrameWidth - 1, kFrameWidth - 1, -kFrameWidth + 1, -kFrameWidth + 1);
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(in.topLeft(), in.topRight());
    painter.drawLine(in.topLeft(), in.bottomLeft());
    painter.setPen(QColor(255, 255, 255));
    painter.drawLine(in.bottomLeft(), in.bottomRight());
    painter.drawLine(in.topRight(), in.bottomRight());
}

// Positions are relative to the scale widget. The release is handled before the lock is checked,
// so a drag ends even if the chart was locked meanwhile.
void TGraf::XScaleMouse(QMouseEvent* event, int phase) {
    const QPoint p = event->position().toPoint();
    if (phase == 0) {
        if (event->button() != Qt::LeftButton || Locked) return;
        draggingX_ = true;
        last_ = p;
        return;
    }
    if (phase == 2) {
        draggingX_ = false;
        return;
    }
    if (!draggingX_ || Locked) return;
    const double span = Raster->XMax - Raster->XMin;
    // Turns the mouse step into axis units: 20 pixels on a grid 200 wide with a span of 100 is 10.
    // A plain drag subtracts it from both ends, so the curve follows the pointer.
    const double delta = (p.x() - last_.x()) * span / Raster->width();
    if ((event->modifiers() & Qt::ShiftModifier) == 0) {
        SetRange(Raster->XMin - delta, Raster->XMax - delta, Raster->YMin, Raster->YMax);
    } else {
        // With Shift both ends move inwards by delta, so dragging right narrows the range. The new
        // units per pixel are checked beforehand, and a step that leaves the bounds is dropped.
        const double perPixel = (span - 2 * delta) / Raster->width();
        if (perPixel > 1e-6 && perPixel < 1e6) {
            SetRange(Raster->XMin + delta, Raster->XMax - delta, Raster->YMin, Raster->YMax);
        }
    }
    RepaintPlot();
    XScale->update();
    // Each move is measured from the previous one, because the range it is applied to has changed
    // as well.
    last_ = p;
}

void TGraf::YScaleMouse(QMouseEvent* event, int phase) {
    const QPoint p = event->position().toPoint();
    // Unlike the x scale, the y scale stays usable in a locked chart as long as AutoZoom is off.
    const bool blocked = Locked && AutoZoom;
    YScale->setCursor(blocked ? Qt::ArrowCursor : Qt::SizeVerCursor);
    if (phase == 0) {
        if (event->button() != Qt::LeftButton || blocked) return;
        draggingY_ = true;
        last_ = p;
        return;
    }
    if (phase == 2) {
        draggingY_ = false;
        return;
    }
    if (!draggingY_ || blocked) return;
    // Pixels count downwards while values count upwards, so adding delta to both ends moves the
    // curve down with the pointer. With 10 pixels on a grid 100 high and a span of 50, delta is 5.
    const double delta = (p.y() - last_.y()) * (Raster->YMax - Raster->YMin) / Raster->height();
    if ((event->modifiers() & Qt::ShiftModifier) == 0) {
        SetRange(Raster->XMin, Raster->XMax, Raster->YMin + delta, Raster->YMax + delta);
    } else {
        // With Shift, dragging down widens the range at both ends and dragging up narrows it;
        // SetRange alone guards the span here.
        SetRange(Raster->XMin, Raster->XMax, Raster->YMin - delta, Raster->YMax + delta);
    }
    RepaintPlot();
    YScale->update();
    last_ = p;
}

// s is page pixels per chart pixel; q and pOff are the offset in chart pixels, applied before
// scaling. The clipboard keeps s = 1 and no offset. Drawing order matters: scales and grid first,
// then headline and comments, curves over the grid, captions last.
void TGraf::PaintToCanvas(QPainter& painter, TChartCanvasKind kind, QSize canvasSize, bool blackWhite,
                          bool background) {
    const int wc = width();
    const int hc = height();
    const int unitHeight = FontHeight(UnitCaption);
    // The chart's height plus one headline line and the comment lines at two thirds of its size.
    // Three lines at 12 pixels on a chart 400 high give 24 + 12 + 400 = 436.
    const int m = (static_cast<int>(CommentLines.size()) * unitHeight * 2) / 3 + unitHeight + hc;
    double s = 1.0;
    int q = 0;
    int pOff = 0;
    auto r = [](double v) { return PageRound(v); };
    if (kind == TChartCanvasKind::Printer) {
        const double a = double(canvasSize.width()) / wc;
        const double b = double(canvasSize.height()) / hc;
        // The tighter direction sets the scale, and only where height is tighter does the text
        // count. An 800 x 400 chart on a 4000 x 6000 page has a = 5 and b = 15, so PrintScale 0.5
        // gives s = 2.5.
        s = a < b ? a * PrintScale : double(canvasSize.height()) / m * PrintScale;
        q = PrintOffset.x();
        pOff = PrintOffset.y();
        if (PrintCentred && s > 0) {
            // In the middle of the page, as the preview puts it in the middle of its paper (also
            // for a page that was never previewed).
            q = r(canvasSize.width() / 2.0 / s - (PlotPanel->width() + YScale->width()) / 2.0);
            pOff = r(canvasSize.height() / 2.0 / s - PlotPanel->height() / 2.0);
        }
    } else if (kind == TChartCanvasKind::Preview) {
        const double wp = canvasSize.width();
        const double hp = canvasSize.height();
        s = hp / hc > wp / wc ? wp / wc * PrintScale : hp / m * PrintScale;
        // PreviewOffset is in paint box pixels; dividing by s turns it into chart pixels.
        q = r(PreviewOffset.x() / s);
        pOff = r(PreviewOffset.y() / s);
        painter.fillRect(QRect(QPoint(0, 0), canvasSize), Qt::white);
        if (PrintCentred) {
            q = r(wp / 2 / s - (PlotPanel->width() + YScale->width()) / 2.0);
            pOff = r(hp / 2 / s - PlotPanel->height() / 2.0);
            // Painting a centred preview also stores the position, so that switching centring off
            // continues from where the chart stands.
            PreviewOffset = QPoint(r(q * s), r(pOff * s));
        }
        // Kept in chart pixels, so the same offset fits the printer's much finer resolution.
        PrintOffset = QPoint(q, pOff);
    }
    if (kind == TChartCanvasKind::Clipboard) {
        // The picture has the chart's background: the panel colour around the parts.
        painter.fillRect(QRect(0, 0, wc, hc), palette().color(QPalette::Window));
    }
    painter.save();
    YScale->FillColour = static_cast<uint32_t>(PlotPanel->palette().color(QPalette::Window).blue()) << 16 |
                         static_cast<uint32_t>(PlotPanel->palette().color(QPalette::Window).green()) << 8 |
                         static_cast<uint32_t>(PlotPanel->palette().color(QPalette::Window).red());
    YScale->PaintToPage(painter, YScale->x() + q + 2, YScale->y() + pOff + 2, blackWhite, background, s);
    // The x scale sits at the origin of its strip, so the strip's own y has to be added to the
    // panel's.
    XScale->PaintToPage(painter, PlotPanel->x() + q + 2, PlotPanel->y() + XStrip->y() + pOff + 2, blackWhite,
                        background, s);
    const int gx = PlotPanel->x() + q + 2;
    const int gy = PlotPanel->y() + pOff + 2;
    Raster->PaintToPage(painter, gx, gy, blackWhite, background, s);
    // From here on (0, 0) is the plot panel's top-left corner on the page.
    painter.translate(r(gx * s), r(gy * s));
    const int plotWidth = PlotPanel->width();
    // Headline and comment lines are laid out in the chart's own pixels and drawn at their height
    // on the page to the fraction of a pixel, so that the page holds them at the size the preview
    // shows them, whatever the page's resolution.
    const QFont headlineFont = platform::MakeFont(QStringLiteral("Arial"), 100, true);
    const QFont commentFont = platform::MakeFont(QStringLiteral("Arial"), 100);
    // Measures at the 100 pixel font and scales the result linearly, so widths stay proportional
    // to the height; the shrinking below relies on that.
    const auto widthAt = [](const QFont& font, const QString& text, double height) {
        return QFontMetricsF(font).horizontalAdvance(text) * height / 100.0;
    };
    // The text with its top-left corner at `at`, `height` page pixels high.
    const auto drawAt = [&painter](const QFont& font, const QString& text, QPointF at, double height) {
        painter.save();
        painter.translate(at);
        painter.scale(height / 100.0, height / 100.0);
        painter.setFont(font);
        painter.setPen(QColor(0, 0, 0));
        painter.drawText(QPointF(0, QFontMetricsF(font).ascent()), text);
        painter.restore();
    };
    if (!Headline.empty()) {
        const QString text = FromCp1252(Headline);
        double height = unitHeight;
        const double w = widthAt(headlineFont, text, height);
        // A headline wider than the plot is shrunk to fit: 800 wide at height 24 on a plot of 600
        // becomes height 18.
        if (w > plotWidth) height = height * plotWidth / w;
        const double pageHeight = std::max(1.0, height * s);
        const double pw = widthAt(headlineFont, text, pageHeight);
        // Centred over the plot, with its top one and a half text heights above the panel, which
        // leaves half a height free beneath it.
        drawAt(headlineFont, text, QPointF((plotWidth * s - pw) / 2, -1.5 * pageHeight), pageHeight);
    }
    if (!CommentLines.empty()) {
        double height = unitHeight * 2.0 / 3;
        for (const std::string& line : CommentLines) {
            const double lw = widthAt(commentFont, FromCp1252(line), height);
            // All lines share one height. Each is measured at the height reached so far, so after
            // the loop the widest one fits as well.
            if (lw > plotWidth) height = height * plotWidth / lw;
        }
        const double pageHeight = std::max(1.0, height * s);
        for (std::size_t i = 0; i < CommentLines.size(); ++i) {
            drawAt(commentFont, FromCp1252(CommentLines[i]),
                   QPointF((YScale->x() - PlotPanel->x()) * s, pageHeight * double(i + 1) + PlotPanel->height() * s),
                   pageHeight);
        }
    }
    // The curves take page positions that include gx and gy, so the translation must be undone
    // before they draw; the captions set it up again afterwards.
    painter.restore();
    for (TKurve* curve : Curves) curve->PaintToPage(painter, gx + curve->x(), gy + curve->y(), blackWhite, s);
    painter.save();
    painter.translate(r(gx * s), r(gy * s));
    painter.setPen(Qt::NoPen);
    const QColor captionColour = blackWhite ? QColor(0, 0, 0) : XCaption->palette().color(QPalette::WindowText);
    const bool fill = background && !blackWhite;
    for (QLabel* caption : {UnitCaption, XCaption}) {
        QFont font = caption->font();
        font.setPixelSize(std::max(1, r(FontHeight(caption) * s)));
        painter.setFont(font);
        const QFontMetrics metrics(font);
        const QString text = caption->text();
        const QSize box(metrics.horizontalAdvance(text), metrics.height());
        QPoint at(r(3 * s), r(3 * s));
        if (caption == XCaption) {
            // Repeats the corners of PlaceCaptions on the page, but with the text measured in the
            // scaled font, so the right and bottom margins hold at any scale.
            at = QPoint(r(plotWidth * s) - box.width() - r(5 * s), r(Raster->height() * s) - box.height() - r(5 * s));
        }
        if (fill) painter.fillRect(QRect(at, box), PlotPanel->palette().color(QPalette::Window));
        painter.setPen(captionColour);
        painter.drawText(QPoint(at.x(), at.y() + metrics.ascent()), text);
        painter.setPen(Qt::NoPen);
    }
    painter.restore();
}

QImage TGraf::ClipboardPicture() {
    QImage image(size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintToCanvas(painter, TChartCanvasKind::Clipboard, size(), false, true);
    return image;
}

void TGraf::PreviewPaint(QPainter& painter, QSize paintBox, bool blackWhite, bool background) {
    PaintToCanvas(painter, TChartCanvasKind::Preview, paintBox, blackWhite, background);
}

void TGraf::PreviewTextChanged(const std::string& headline, const std::vector<std::string>& lines) {
    Headline = headline;
    CommentLines = lines;
}

// The bar is logarithmic: 100 positions change the scale tenfold, so 150 gives about 0.32.
// Out-of-range positions are clamped first.
void TGraf::PreviewZoomChanged(int position) {
    PreviewZoom = std::clamp(position, 0, 200);
    PrintScale = std::pow(10.0, (200 - PreviewZoom) / 100.0) / 10;
}

TPrintOutcome TGraf::PrintPage(QPrinter* printer) {
    // Keeps a printer made here alive until the job is finished; a printer passed in stays the
    // caller's.
    std::unique_ptr<QPrinter> own;
    if (printer == nullptr) {
        TPrintOutcome outcome;
        own = PrinterForJob(Target, PrinterIndex, PrintOrientation, false, this, outcome);
        if (!own) return outcome;
        printer = own.get();
    }
    printer->setDocName(QStringLiteral("Plot"));
    QPainter painter;
    const TPrintOutcome outcome = BeginPrintJob(painter, *printer);
    if (outcome != TPrintOutcome::Printed) return outcome;
    // The printable area in device pixels at the printer's resolution. Only its size is used, as
    // the basis for scale and centring.
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    PaintToCanvas(painter, TChartCanvasKind::Printer, page.size(), PrintBW, PrintBackground);
    painter.end();
    return outcome;
}

int TGraf::Print() {
    TPreviewSettings settings;
    settings.PrinterIndex = PrinterIndex;
    settings.Orientation = PrintOrientation;
    settings.Centred = PrintCentred;
    settings.BlackWhite = PrintBW;
    settings.Background = PrintBackground;
    settings.Zoom = PreviewZoom;
    settings.Headline = Headline;
    settings.CommentLines = CommentLines;
    settings.PreviewOffset = PreviewOffset;
    settings.Target = Target;
    // The handlers work on the chart's own fields; a cancelled preview gets the old ones back.
    const auto headline = Headline;
    // Copies of the fields that the preview handlers change while the dialog is open.
    // Black-and-white and background are not among them, because Paint passes those on as
    // arguments without storing them.
    const auto lines = CommentLines;
    const double scale = PrintScale;
    const int zoom = PreviewZoom;
    const bool centred = PrintCentred;
    const QPoint printOffset = PrintOffset, previewOffset = PreviewOffset;
    TPreviewHandlers handlers;
    handlers.Paint = [this](TPreviewDlg& dialog, QPainter& painter, QSize box) {
        // The offset travels both ways: the dialog's value goes in, and painting may replace it
        // when the chart is centred, so the result is handed back to the dialog.
        PreviewOffset = dialog.Offset;
        PrintCentred = dialog.CB_Mitte->isChecked();
        PreviewPaint(painter, box, dialog.CB_SW->isChecked(), dialog.cb_Hintergrund->isChecked());
        dialog.Offset = PreviewOffset;
    };
    handlers.TextChanged = [this](TPreviewDlg& dialog) {
        PreviewTextChanged(dialog.TextDlg->Headline(), dialog.TextDlg->Lines());
    };
    handlers.ZoomChanged = [this](TPreviewDlg& dialog) { PreviewZoomChanged(dialog.ZoomScroller->value()); };
    const int result = RunPrintPreview(this, settings, false, handlers);
    if (result == TPreviewDlg::kCancel) {
        Headline = headline;
        CommentLines = lines;
        PrintScale = scale;
        PreviewZoom = zoom;
        PrintCentred = centred;
        PrintOffset = printOffset;
        PreviewOffset = previewOffset;
        return result;
    }
    PrinterIndex = settings.PrinterIndex;
    PrintOrientation = settings.Orientation;
    PrintCentred = settings.Centred;
    PrintBW = settings.BlackWhite;
    PrintBackground = settings.Background;
    // Sets PrintScale too, which the dialog's settings do not carry.
    PreviewZoomChanged(settings.Zoom);
    Headline = settings.Headline;
    CommentLines = settings.CommentLines;
    // PrintOffset is not in the settings either; it keeps what the last preview painting worked
    // out.
    PreviewOffset = settings.PreviewOffset;
    Target = settings.Target;
    if (result != TPreviewDlg::kPrint) return result;
    // Into the PDF file the set-up chose, else on the stored printer; without a printer the print
    // dialog comes first (and what it chose is where the next print goes).
    TPrintOutcome outcome;
    // Runs after the settings have been taken over, because both the choice of printer and
    // PrintPage read the chart's fields.
    const std::unique_ptr<QPrinter> printer = PrinterForJob(Target, PrinterIndex, PrintOrientation, true, this, outcome);
    // Without a printer nothing is painted, and the outcome filled in by PrinterForJob is what
    // gets reported.
    ReportPrintFailure(this, printer ? PrintPage(printer.get()) : outcome);
    return result;
}

void TGraf::CopyToClipboard() {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setImage(ClipboardPicture());
}

}  // namespace nemrix
