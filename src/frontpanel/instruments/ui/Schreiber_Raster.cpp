/*
 * Draws the chart's grid, holds the visible data range and turns mouse actions into zooms,
 * read-outs and notes. SetRange takes a new range, recomputes the grid steps and moves the notes,
 * so pixels and data keep agreeing. A left press stores an image of the grid and starts a rubber
 * band; until the release, paint events show that image, and the release turns the band's corners
 * into a range for SetRange. Notes are children of the grid's parent, so they sit at grid pixels
 * plus the grid's own position. Their callbacks lead back to the grid.
 */
#include "frontpanel/instruments/ui/Schreiber_Raster.h"

#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/stream/Codepage.h"
#include "core/model/GrundBT.h"
#include "core/editor/XorFigures.h"
#include "frontpanel/instruments/ui/KommentarDlg.h"
#include "platform/Fonts.h"

namespace nemrix {

namespace {
// A NaN span fails both comparisons; zero, a negative span and infinity each fail one. SetRange
// thus needs no separate tests for them.
bool SpanUsable(double span) { return span >= 1e-15 && span <= 1e15; }
}  // namespace

// ---- TKommentar

TKommentar::TKommentar(TRaster* grid, QWidget* parent) : QLabel(parent) {
    Q_UNUSED(grid);
    setFont(platform::MakeFont(QStringLiteral("Arial"), 12));
    // A label paints no background by itself; without this the grid lines would run through the
    // text.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void TKommentar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Kept in the note's own coordinates, as the spot that has to stay under the mouse during the
    // drag.
    press_ = event->position().toPoint();
    dragging_ = true;
    // A new press starts a drag of its own, whatever double click came before (the note sees no
    // move without a button that could have ended that one).
    doubleClicked_ = false;
}

void TKommentar::mouseMoveEvent(QMouseEvent* event) {
    // A move with the button of a double click still held drags nothing.
    if (doubleClicked_) {
        doubleClicked_ = false;
        dragging_ = false;
        return;
    }
    if (!dragging_) return;
    // The event position is relative to the note: a note at (100, 50), pressed at (5, 5) and now
    // seeing the mouse at (12, 8), goes to (107, 53), where the mouse is at (5, 5) again.
    move(pos() + event->position().toPoint() - press_);
}

// A plain click reports a position too, as the press alone sets dragging_. The release after a
// double click reports nothing.
void TKommentar::mouseReleaseEvent(QMouseEvent*) {
    if (!dragging_) return;
    dragging_ = false;
    if (OnPosChange) OnPosChange(this);
}

// Both flags are set before OnEdit, because the handler from AddComment returns only once its
// dialog has a result.
void TKommentar::mouseDoubleClickEvent(QMouseEvent*) {
    doubleClicked_ = true;
    dragging_ = false;
    if (OnEdit) OnEdit(this);
}

// ---- TRaster

TRaster::TRaster(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::CrossCursor);
    // Without tracking, Qt sends moves only while a button is held, and the read-out would not
    // follow the free mouse.
    setMouseTracking(true);
    deleteTimer_.setInterval(50);
    QObject::connect(&deleteTimer_, &QTimer::timeout, this, [this] { DeleteTimerTick(); });
}

// Defined here because the header only forward-declares TSelector and QImage, and unique_ptr needs
// the complete types to delete them.
TRaster::~TRaster() = default;

QColor TRaster::ParentColour() const {
    return parentWidget() != nullptr ? parentWidget()->palette().color(QPalette::Window) : QColor(Qt::white);
}

void TRaster::SetRange(double xMin, double xMax, double yMin, double yMax) {
    if (xMin > xMax) std::swap(xMin, xMax);
    if (yMin > yMax) std::swap(yMin, yMax);
    // Both axes are tested before anything is stored, so one unusable span leaves the whole old
    // range in place.
    if (!SpanUsable(xMax - xMin) || !SpanUsable(yMax - yMin)) return;
    // One widening rule with the chart, so that grid, scales and curves hold the same range.
    xMax = std::max(xMax, xMin + std::fabs(xMin / 10000));
    // With yMin 1000 and yMax 1000.01 the least span is 0.1, so yMax becomes 1000.1. With yMin 0
    // nothing is added.
    yMax = std::max(yMax, yMin + std::fabs(yMin / 10000));
    XMin = xMin;
    XMax = xMax;
    YMin = yMin;
    YMax = yMax;
    // The steps and the note places are worked out from the stored members, so both calls follow
    // the assignments.
    ComputeSteps();
    PlaceComments();
}

// A widget without a real size yet keeps the step it has; the next resize computes it.
void TRaster::ComputeSteps() {
    if (width() > 1) XStep = GridXStep(TimeMode, XMin, XMax, width());
    if (height() > 1) YStep = GridYStep(YMin, YMax, height());
}

void TRaster::PlaceComments() {
    // Only the widgets move. LabelX and LabelY stay as they are, so repeated resizes add up no
    // rounding errors.
    for (TKommentar* note : Comments) note->move(XToPix(note->LabelX) + x(), YToPix(note->LabelY) + y());
}

// These four work with the present size and range; a pixel kept across a resize or SetRange stands
// for another data value afterwards.
int TRaster::XToPix(double v) const { return RasterXToPix(XMin, XMax, width(), v); }
int TRaster::YToPix(double v) const { return RasterYToPix(YMin, YMax, height(), v); }
double TRaster::XValue(int px) const { return RasterXValue(XMin, XMax, width(), px); }
double TRaster::YValue(int py) const { return RasterYValue(YMin, YMax, height(), py); }

// The returned note belongs to the grid's parent through Qt and is listed in Comments as well, so
// deleting it means taking it out of both.
TKommentar* TRaster::AddComment(int px, int py) {
    auto* note = new TKommentar(this, parentWidget());
    const double x = XValue(px);
    const double y = YValue(py);
    note->setText(FromCp1252(NoteText(TimeMode, XMin, XMax, x, y, StartZeit)));
    note->adjustSize();
    note->PointX = x;
    note->PointY = y;
    // The offset is stored in data units: at a span of 12.4 over 620 pixels, 10 pixels are about
    // 0.2. After a zoom the label therefore moves with the data.
    note->LabelX = XValue(px + 10);
    note->LabelY = YValue(py + 10);
    // Placed from the stored label values, as PlaceComments does, so the next range change or
    // resize starts from the same spot.
    note->move(XToPix(note->LabelX) + this->x(), YToPix(note->LabelY) + this->y());
    // The callbacks capture the grid, so they must not run once it is gone.
    note->OnPosChange = [this](TKommentar* n) { NotePositionChanged(n); };
    note->OnDelete = [this](TKommentar* n) { NoteDeleted(n); };
    note->OnEdit = [this](TKommentar* n) {
        TKommentarDlg dialog(this);
        dialog.KommentarEdit->setText(n->text());
        dialog.XValue = n->PointX;
        dialog.YValue = n->PointY;
        QFont font = n->font();
        // The dialog works on this local copy through a pointer, so the copy has to outlive
        // Execute.
        dialog.LabelFont = &font;
        const int result = dialog.Execute();
        // The font button changes the note's font at once, whatever the result.
        n->setFont(font);
        if (result == 1) {
            n->setText(dialog.KommentarEdit->text());
            n->adjustSize();
            n->PointX = dialog.XValue;
            n->PointY = dialog.YValue;
            // The commented point may have changed, and the connector is painted by the grid,
            // which repaints in this callback.
            if (n->OnPosChange) n->OnPosChange(n);
        } else if (result == TKommentarDlg::kDelete) {
            // Set before the callback, since the timer tick finds the note by this flag. The note
            // cannot be freed here: its own double-click handler is still running.
            n->Deleted = true;
            if (n->OnDelete) n->OnDelete(n);
        }
    };
    note->show();
    Comments.push_back(note);
    update();
    return note;
}

// The reverse of PlaceComments: the grid's position is taken off the note's before the conversion
// to data units.
void TRaster::NotePositionChanged(TKommentar* note) {
    note->LabelY = YValue(note->y() - y());
    note->LabelX = XValue(note->x() - x());
    update();
}

void TRaster::NoteDeleted(TKommentar*) { deleteTimer_.start(); }

void TRaster::DeleteTimerTick() {
    // The timer would repeat every 50 ms; stopping it first makes each start good for one tick.
    deleteTimer_.stop();
    const auto it = std::find_if(Comments.begin(), Comments.end(), [](TKommentar* n) { return n->Deleted; });
    if (it == Comments.end()) return;
    TKommentar* note = *it;
    // Taken off the list first, so that no later painting or PlaceComments meets a pointer to a
    // freed note.
    Comments.erase(it);
    note->hide();
    // Frees the note only when control is back in the event loop, after events in progress have
    // ended.
    note->deleteLater();
    update();
}

void TRaster::Readout(QPoint p) {
    const double x = XValue(p.x());
    const double y = YValue(p.y());
    // Both texts are stored before OnReadout fires, so its handler can read them from the grid.
    XText = ReadoutXText(TimeMode, XMin, XMax, x, StartZeit);
    YText = ReadoutYText(y);
    if (OnReadout) OnReadout();
}

void TRaster::PaintScreen(QPainter& painter) const {
    const int w = width();
    const int h = height();
    // The pixel size limits how many values StepValues may return, which bounds the painting work.
    const int across = MaxWalkValues(w, kGridLineSpacing);
    const int down = MaxWalkValues(h, kGridLineSpacing);
    painter.setPen(ColorFromBGR(GridColour));
    painter.setBrush(ParentColour());
    // The one-pixel outline lies on the given edges, hence the - 1: at width 200 the right border
    // is column 199, the last one. The brush fills the background in the same call.
    painter.drawRect(0, 0, w - 1, h - 1);
    for (const double v : StepValues(FirstMultiple(XMin, XStep), XMax, XStep, false, across)) {
        painter.drawLine(XToPix(v), 0, XToPix(v), h);
    }
    for (const double v : StepValues(FirstMultiple(YMin, YStep), YMax, YStep, false, down)) {
        painter.drawLine(XToPix(XMin), YToPix(v), XToPix(XMax), YToPix(v));
    }
    // Drawn after the grid lines, so that a zero line covers the grid line at the same place.
    // PaintScreenPart keeps this order.
    painter.setPen(ColorFromBGR(ZeroColour));
    painter.drawLine(XToPix(0), YToPix(YMax), XToPix(0), YToPix(YMin));
    painter.drawLine(XToPix(XMin), YToPix(0), XToPix(XMax), YToPix(0));
    for (const TKommentar* note : Comments) {
        // Aiming at the label's centre makes the line meet the label from whichever side the point
        // lies.
        painter.drawLine(XToPix(note->PointX), YToPix(note->PointY), XToPix(note->LabelX) + note->width() / 2,
                         YToPix(note->LabelY) + note->height() / 2);
    }
}

void TRaster::PaintScreenPart(QPainter& painter, const QRect& part) const {
    // The lines cut to the part and one pixel beyond it (the painter is clipped to the part): the
    // same pixels inside as whole lines, without walking the long lines outside.
    const int w = width();
    const int h = height();
    const int across = MaxWalkValues(w, kGridLineSpacing);
    const int down = MaxWalkValues(h, kGridLineSpacing);
    const int left = part.left() - 1, right = part.right() + 1, top = part.top() - 1, bottom = part.bottom() + 1;
    const auto level = [&](int x0, int x1, int y) {
        // A line outside the part, or one that ends before it, draws nothing. With a part from 100
        // to 149, a line from 0 to 599 is cut to 99 to 150.
        if (y >= top && y <= bottom && std::max(x0, left) <= std::min(x1, right)) {
            painter.drawLine(std::max(x0, left), y, std::min(x1, right), y);
        }
    };
    const auto upright = [&](int x, int y0, int y1) {
        if (x >= left && x <= right && std::max(y0, top) <= std::min(y1, bottom)) {
            painter.drawLine(x, std::max(y0, top), x, std::min(y1, bottom));
        }
    };
    painter.fillRect(part, ParentColour());
    painter.setPen(ColorFromBGR(GridColour));
    // These four cut lines stand for the outline that PaintScreen draws with drawRect, on the same
    // rows and columns.
    level(0, w - 1, 0);
    level(0, w - 1, h - 1);
    upright(0, 0, h - 1);
    upright(w - 1, 0, h - 1);
    for (const double v : StepValues(FirstMultiple(XMin, XStep), XMax, XStep, false, across)) upright(XToPix(v), 0, h);
    for (const double v : StepValues(FirstMultiple(YMin, YStep), YMax, YStep, false, down)) {
        level(XToPix(XMin), XToPix(XMax), YToPix(v));
    }
    painter.setPen(ColorFromBGR(ZeroColour));
    upright(XToPix(0), YToPix(YMax), YToPix(YMin));
    level(XToPix(XMin), XToPix(XMax), YToPix(0));
}

void TRaster::PaintToPage(QPainter& painter, int x, int y, bool blackWhite, bool background, double s) const {
    painter.save();
    const int w = width();
    const int h = height();
    const int across = MaxWalkValues(w, kGridLineSpacing);
    const int down = MaxWalkValues(h, kGridLineSpacing);
    // Set before the translation, so in page coordinates. A QRect from two points includes both
    // corners: x 40, width 100 and scale 2 give columns 80 to 279, which are 200.
    painter.setClipRect(QRect(QPoint(PageRound(x * s), PageRound(y * s)),
                              QPoint(PageRound((x + w) * s) - 1, PageRound((y + h) * s) - 1)));
    painter.translate(PageRound(x * s), PageRound(y * s));
    auto xP = [&](double v) { return PageRound((v - XMin) * (w * s / (XMax - XMin))); };
    // Data grows upward, the page downward: at height 100, scale 2 and a range from 0 to 10, the
    // value 2.5 lands at 200 - 50 = 150.
    auto yP = [&](double v) { return PageRound(h * s - (v - YMin) * (h * s / (YMax - YMin))); };
    if (background && !blackWhite) {
        painter.fillRect(QRect(QPoint(xP(XMin), yP(YMax)), QPoint(xP(XMax) - 1, yP(YMin) - 1)), ParentColour());
    }
    const QColor black(0, 0, 0);
    // Width 0 is a cosmetic pen, one device pixel wide at any scale.
    painter.setPen(QPen(blackWhite ? black : ColorFromBGR(GridColour), 0));
    for (const double v : StepValues(FirstMultiple(XMin, XStep), XMax, XStep, false, across)) {
        // A line at the left edge is left out; the frame drawn at the end covers that column.
        if (xP(v) > 0) painter.drawLine(xP(v), yP(YMax), xP(v), yP(YMin));
    }
    for (const double v : StepValues(FirstMultiple(YMin, YStep), YMax, YStep, false, down)) {
        painter.drawLine(xP(XMin), yP(v), xP(XMax), yP(v));
    }
    painter.setPen(QPen(blackWhite ? black : ColorFromBGR(ZeroColour), 0));
    if (XMin <= 0 && 0 <= XMax) painter.drawLine(xP(0), yP(YMax), xP(0), yP(YMin));
    if (YMin <= 0 && 0 <= YMax) painter.drawLine(xP(XMin), yP(0), xP(XMax), yP(0));
    for (const TKommentar* note : Comments) {
        // The commented point decides, not the label: a point on or beyond the range's edge drops
        // connector and text together.
        if (!(XMin < note->PointX && note->PointX < XMax && YMin < note->PointY && note->PointY < YMax)) continue;
        painter.setPen(QPen(black, 0));
        painter.drawLine(xP(note->PointX), yP(note->PointY), xP(note->LabelX) + PageRound(note->width() * s / 2),
                         yP(note->LabelY) + PageRound(note->height() * s / 2));
        QFont font = note->font();
        // QFontInfo gives a pixel size even for a font set in points, where QFont itself returns
        // -1. The lower bound is there because setPixelSize refuses 0.
        font.setPixelSize(std::max(1, PageRound(QFontInfo(note->font()).pixelSize() * s)));
        painter.setFont(font);
        const QFontMetrics metrics(font);
        const QString text = note->text();
        const QPoint topLeft(xP(note->LabelX), yP(note->LabelY));
        // Measured with the scaled font, so the white box fits the page text and not the widget on
        // the screen.
        const QRect box(topLeft, QSize(metrics.horizontalAdvance(text), metrics.height()));
        painter.fillRect(box, Qt::white);
        // drawText takes the baseline, so the ascent is added to the box's top.
        painter.drawText(QPoint(box.left(), box.top() + metrics.ascent()), text);
    }
    // The frame's right and bottom lines lie one pixel beyond the clip, which would cut them off.
    painter.setClipping(false);
    painter.setPen(QPen(blackWhite ? black : ColorFromBGR(GridColour), 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(QPoint(xP(XMin), yP(YMax)), QPoint(xP(XMax), yP(YMin))));
    painter.restore();
}

void TRaster::paintEvent(QPaintEvent* event) {
    LastPaintRegion = event->region();
    ++PaintCount;
    QPainter painter(this);
    // While a rubber band exists the stored image replaces the grid, so a move costs no new walk
    // over the lines.
    if (selector_ != nullptr && canvas_ != nullptr) {
        painter.drawImage(0, 0, *canvas_);
        return;
    }
    // PaintScreenPart draws no connectors, so a grid with notes is painted whole. For a single
    // rectangle Qt's own clip is enough.
    if (!Comments.empty() || event->region().rectCount() < 2) {
        PaintScreen(painter);
        return;
    }
    // Several rectangles (a move of the chart): each painted under its own rectangular clip, which
    // leaves out the lines beside it at once. The grid's lines are level or upright: the same
    // pixels.
    for (const QRect& r : event->region()) {
        painter.save();
        painter.setClipRect(r, Qt::IntersectClip);
        PaintScreenPart(painter, r);
        painter.restore();
    }
}

void TRaster::resizeEvent(QResizeEvent*) {
    ComputeSteps();
    PlaceComments();
}

void TRaster::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || Locked || NoZoom) return;
    canvas_ = std::make_unique<QImage>(size(), QImage::Format_RGB32);
    canvas_->fill(ParentColour());
    {
        // The block ends this painter before the selector gets the image.
        QPainter painter(canvas_.get());
        PaintScreen(painter);
    }
    selector_ = std::make_unique<TSelector>();
    selector_->Control = parentWidget();
    selector_->Canvas = canvas_.get();
    selector_->StartAt(event->position().toPoint());
}

void TRaster::mouseMoveEvent(QMouseEvent* event) {
    // Locked stops the read-out as well as the zoom, while NoZoom stops only the zoom.
    if (Locked) return;
    Readout(event->position().toPoint());
    if (selector_ != nullptr) {
        selector_->MoveTo(event->position().toPoint());
        update();
    }
}

void TRaster::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || selector_ == nullptr) return;
    selector_->Finish();
    // Copied, because the reset below destroys the selector. That reset comes before the image's,
    // since the selector holds a bare pointer to it.
    const TRect r = selector_->CurRect;
    selector_.reset();
    canvas_.reset();
    const TChartRange before{XMin, XMax, YMin, YMax};
    // The band may be drawn in any direction, and its top edge is the larger y value; SetRange
    // orders both pairs.
    SetRange(XValue(r.Left), XValue(r.Right), YValue(r.Top), YValue(r.Bottom));
    update();
    // A click without movement gives a span the range ignores: nothing changed, nothing to tell.
    if (before.XMin == XMin && before.XMax == XMax && before.YMin == YMin && before.YMax == YMax) return;
    if (OnChange) OnChange();
}

void TRaster::mouseDoubleClickEvent(QMouseEvent* event) {
    // A left double click places a note; then the second press acts as every press does.
    if (event->button() == Qt::LeftButton && !Locked) {
        selector_.reset();
        canvas_.reset();
        AddComment(event->position().toPoint().x(), event->position().toPoint().y());
    }
    // Runs after AddComment, so the image taken for the new band already shows the new note's
    // connector. With NoZoom set the note is still placed, but no band starts.
    mousePressEvent(event);
}

}  // namespace nemrix
