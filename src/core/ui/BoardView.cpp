/*
 * Shows a board in a scrollable viewport and passes mouse and wheel input to a TBoardEditor, which
 * works back through the view's methods. Changes are collected as areas in dirty_; paintEvent
 * brings the kept picture backing_ up to date for those areas, copies it to the screen and draws
 * the editor's overlays on top. The board holds the scroll offsets, and the scroll bars and the
 * picture are made to follow them. The functions at the end draw the selection as a vector picture
 * and a bitmap for the clipboard.
 */
#include "core/ui/BoardView.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSvgGenerator>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "core/model/BoardCanvas.h"
#include "core/model/GrundBT.h"
#include "core/board/Schaltung.h"
#include "core/stream/Codepage.h"
#include "core/ui/Hintbox.h"

namespace nemrix {

namespace {

int ShiftOf(Qt::KeyboardModifiers m) {
    int shift = 0;
    if (m & Qt::ShiftModifier) shift |= kShift;
    if (m & Qt::ControlModifier) shift |= kCtrl;
    if (m & Qt::AltModifier) shift |= kAlt;
    return shift;
}

// Returns false for other buttons, such as the side buttons of a mouse, and leaves `out` unset;
// the callers then drop the event.
bool ButtonOf(Qt::MouseButton b, TMouseButton& out) {
    switch (b) {
        case Qt::LeftButton:
            out = TMouseButton::Left;
            return true;
        case Qt::RightButton:
            out = TMouseButton::Right;
            return true;
        case Qt::MiddleButton:
            out = TMouseButton::Middle;
            return true;
        default:
            return false;
    }
}

}  // namespace

TBoardView::TBoardView(QWidget* parent) : QAbstractScrollArea(parent), editor_(std::make_unique<TBoardEditor>(nullptr, this)) {
    // Without tracking, Qt reports moves just while a button is held, and the editor would not see
    // the pointer pass over the board.
    viewport()->setMouseTracking(true);
    // paintEvent covers the viewport from the kept picture, so clearing it beforehand would be
    // wasted and could flicker.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    setFrameShape(QFrame::NoFrame);
    // One tick each 20 ms, about 50 a second, while auto scroll is switched on.
    autoScroll_.setInterval(20);
    connect(&autoScroll_, &QTimer::timeout, this, [this] { editor_->AutoScrollTick(); });
    cursorProvider_ = &TBoardView::DefaultCursor;
    // Installed on the application because the events of interest go to other widgets: a dialog
    // that opens, or a click outside the view. Qt drops the filter by itself when the view is
    // destroyed.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

bool TBoardView::eventFilter(QObject* watched, QEvent* event) {
    // A dialog or a menu that opens covers the board: the board's hint goes.
    if (event->type() == QEvent::Show && hintBox_ != nullptr && hintBox_->isVisible()) {
        auto* shown = qobject_cast<QWidget*>(watched);
        if (shown != nullptr && shown->isWindow() &&
            (shown->windowType() == Qt::Dialog || shown->windowType() == Qt::Popup)) {
            hintBox_->hide();
        }
    }
    if (event->type() == QEvent::MouseButtonPress && board_ != nullptr && editor_->DrawingWire()) {
        // A click on any other widget (a tool, the menu, the palette, another window) ends the
        // wire without another segment; the view's own scroll bars leave it running.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && widget != this && !isAncestorOf(widget)) editor_->EndWire();
    }
    // The event is passed on and not swallowed, so the click that ended a wire still does its work
    // on the widget it hit.
    return QAbstractScrollArea::eventFilter(watched, event);
}

TBoardView::~TBoardView() {
    if (board_ != nullptr) UnregisterBoardDisplay(board_, this);
    // The editor is a member and outlives this body; without a view it cannot call back into one
    // that is half destroyed.
    editor_->SetView(nullptr);
}

void TBoardView::SetBoard(TPlatine* board) {
    if (board_ == board) return;
    if (board_ != nullptr) UnregisterBoardDisplay(board_, this);
    board_ = board;
    // The kept picture still shows the former board, so it must not be shifted and used again.
    // Setting null is allowed; the view then shows just the window colour.
    renderedValid_ = false;
    editor_->SetBoard(board);
    if (board_ != nullptr) RegisterBoardDisplay(board_, this);
    SyncScrollBars();
    ApplyCursor();
    InvalidateAll();
}

void TBoardView::SetEditor(std::unique_ptr<TBoardEditor> editor) {
    // A null editor is ignored, so editor_ is never null and the other methods use it without a
    // test. The old editor loses its view before it is destroyed; the new one gets the view first
    // and then the board.
    if (!editor) return;
    editor_->SetView(nullptr);
    editor_ = std::move(editor);
    editor_->SetView(this);
    editor_->SetBoard(board_);
}

void TBoardView::SetCursorProvider(std::function<QCursor(int)> provider) {
    // An empty provider is replaced by the default, since ApplyCursor calls it without a test and
    // calling an empty std::function throws.
    cursorProvider_ = provider ? std::move(provider) : std::function<QCursor(int)>(&TBoardView::DefaultCursor);
    ApplyCursor();
}

QCursor TBoardView::DefaultCursor(int number) {
    switch (number) {
        case kCursorZoom:
            return QCursor(Qt::CrossCursor);
        case kCursorHand:
            return QCursor(Qt::ClosedHandCursor);
        case kCursorPinEnd:
            return QCursor(Qt::PointingHandCursor);
        case kCursorInvert:
            return QCursor(Qt::WhatsThisCursor);
        case kCursorText:
            return QCursor(Qt::IBeamCursor);
        case kCursorNone:
            return QCursor(Qt::BlankCursor);
        default:
            return QCursor(Qt::ArrowCursor);
    }
}

void TBoardView::ApplyCursor() {
    // The run cursor goes before the board's own cursor, and without a board the default applies.
    // The number is turned into a shape by the provider, so this must run again after a change of
    // any of them.
    const int cursor = runCursor_ ? kCursorZoom : board_ ? board_->Cursor : kCursorDefault;
    viewport()->setCursor(cursorProvider_(cursor));
}

void TBoardView::SetLocked(bool locked) {
    if (locked_ == locked) return;
    // From here on the mouse handlers send their events to the editor's Area methods instead of
    // the normal editing ones.
    locked_ = locked;
    if (locked && board_ != nullptr) {
        // Whatever the mouse had begun on the board ends here.
        editor_->HideGuides();
        if (hintBox_ != nullptr) hintBox_->hide();
    }
}

void TBoardView::SetRunCursor(bool on) {
    runCursor_ = on;
    ApplyCursor();
}

// =============================================================================== editor's view

QSize TBoardView::ViewportSize() const { return viewport()->size(); }

void TBoardView::InvalidateBoard(const TRect& area) {
    if (board_ == nullptr) return;
    // Two pixels more on every side for pens that round up at small zooms.
    const QRect r = BoardToDeviceRect(*board_, area).adjusted(-2, -2, 2, 2) & viewport()->rect();
    if (r.isEmpty()) return;
    if (dirty_.rectCount() == 1 && dirty_.boundingRect().contains(r)) return;  // already waiting
    dirty_ += r;
    // Many small areas (every object of a board redrawn) become one.
    if (dirty_.rectCount() > 32) {
        dirty_ = QRegion(dirty_.boundingRect());
        viewport()->update(dirty_.boundingRect());
    } else {
        viewport()->update(r);
    }
}

void TBoardView::InvalidateBoardArea(const TRect& area) { InvalidateBoard(area); }

void TBoardView::RedrawObject(TBauteil* object) {
    if (object == nullptr || board_ == nullptr) return;
    TRect r;
    // Covers the object where it is at this moment. When an object moves or shrinks, the area it
    // had before needs an InvalidateBoard of its own.
    object->GetOuterRect(r);
    InvalidateBoard(r);
}

void TBoardView::InvalidateAll() {
    // Marks the whole viewport for rendering; calling update() alone would just copy the old
    // picture to the screen again.
    dirty_ = QRegion(viewport()->rect());
    viewport()->update();
}

// Overlays are drawn over the picture in paintEvent and are not part of it, so dirty_ stays as it
// is and the board is not rendered again.
void TBoardView::OverlayChanged() { viewport()->update(); }

void TBoardView::UpdateWindow() { viewport()->update(); }

void TBoardView::SyncScrollBars() {
    // Changing range or value makes Qt call scrollContentsBy. The flag marks those calls as our
    // own; without it they would go to the editor as if the user had scrolled.
    syncing_ = true;
    if (board_ == nullptr) {
        horizontalScrollBar()->setRange(0, 0);
        verticalScrollBar()->setRange(0, 0);
    } else {
        const int size = BoardDeviceSize(*board_);
        const QSize vp = viewport()->size();
        // The board is square, so one size serves both directions. A board of 1500 pixels in a
        // view 500 wide can scroll by 1000; a board smaller than the view gives 0 and stays at the
        // corner.
        const int maxX = std::max(0, size - vp.width());
        const int maxY = std::max(0, size - vp.height());
        horizontalScrollBar()->setRange(0, maxX);
        verticalScrollBar()->setRange(0, maxY);
        horizontalScrollBar()->setPageStep(std::max(1, vp.width()));
        verticalScrollBar()->setPageStep(std::max(1, vp.height()));
        horizontalScrollBar()->setSingleStep(20);
        verticalScrollBar()->setSingleStep(20);
        // The board's corner lies at the offsets: scroll positions are their negatives.
        board_->ScrollX = -std::clamp(-board_->ScrollX, 0, maxX);
        board_->ScrollY = -std::clamp(-board_->ScrollY, 0, maxY);
        horizontalScrollBar()->setValue(-board_->ScrollX);
        verticalScrollBar()->setValue(-board_->ScrollY);
    }
    syncing_ = false;
}

void TBoardView::ScrollChanged() {
    // A hint belongs to the place it was shown at: it goes when the board moves under it.
    if (hintBox_ != nullptr) hintBox_->hide();
    // Comes before FollowMapping, because it may still correct the offsets by which the picture is
    // shifted.
    SyncScrollBars();
    FollowMapping();
    viewport()->update();
}

void TBoardView::FollowMapping() {
    // Makes the kept picture match the board's present offsets and zoom. After a plain scroll it
    // is shifted and just the uncovered strip is rendered; in the other cases the whole viewport
    // is marked.
    if (board_ == nullptr || backing_.isNull()) {
        renderedValid_ = false;
        return;
    }
    const QPoint scroll(board_->ScrollX, board_->ScrollY);
    const int pixels = board_->PixelsPer254();
    const QRect port = viewport()->rect();
    const QPoint d = scroll - renderedScroll_;
    const qreal dpr = backing_.devicePixelRatioF();
    // Shifting is no use when there is no valid picture, the zoom differs or nothing of the old
    // view remains visible. With a fractional device pixel ratio a shift by whole view pixels may
    // not fall on whole picture pixels, so the picture is rendered anew.
    if (!renderedValid_ || pixels != renderedPixels_ || std::abs(d.x()) >= port.width() ||
        std::abs(d.y()) >= port.height() || dpr != std::floor(dpr)) {
        // Reached when the ratio is fractional but nothing has moved. Without this exit each paint
        // would render the whole board again.
        if (renderedValid_ && d.isNull() && pixels == renderedPixels_) return;
        dirty_ = QRegion(port);
    } else if (!d.isNull()) {
        // Pending areas were given at the old offsets.
        const QImage before = backing_.copy();
        {
            QPainter p(&backing_);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(d, before);
        }
        // The waiting areas move along with the picture, then the uncovered strip is added. In a
        // view 500 pixels wide, a d of -20 leaves the columns 480 to 499 to be rendered.
        dirty_.translate(d);
        dirty_ += QRegion(port) - QRegion(port.translated(d));
    }
    // These three values describe what backing_ now shows or will show once dirty_ is rendered;
    // the next call compares with them.
    renderedValid_ = true;
    renderedPixels_ = pixels;
    renderedScroll_ = scroll;
}

void TBoardView::scrollContentsBy(int, int) {
    // The deltas Qt passes are not used: the new offsets are read from the bars, which hold the
    // position as positive numbers while the board wants negative ones.
    if (syncing_ || board_ == nullptr) return;
    // The user moved a scroll bar: the board keeps the position.
    if (hintBox_ != nullptr) hintBox_->hide();
    editor_->HideGuides();
    editor_->ScrollTo(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

void TBoardView::ConfineMouse(bool on) {
    // Platforms without a pointer (offscreen, minimal) cannot hold it.
    static const bool noPointer = QGuiApplication::platformName() == QLatin1String("offscreen") ||
                                  QGuiApplication::platformName() == QLatin1String("minimal");
    // grabbed_ keeps grabs and releases in pairs, so repeated calls with the same value do
    // nothing. It is also kept on platforms without a pointer, where no real grab takes place.
    if (on && !grabbed_ && viewport()->isVisible()) {
        if (!noPointer) viewport()->grabMouse();
        grabbed_ = true;
    } else if (!on && grabbed_) {
        if (!noPointer) viewport()->releaseMouse();
        grabbed_ = false;
    }
}

void TBoardView::MoveMouse(QPoint device) {
    // Set even when the pointer itself cannot be moved, because ShowHintText places its hint by
    // this point.
    lastMouse_ = device;
    if (viewport()->isVisible()) QCursor::setPos(viewport()->mapToGlobal(device));
}

void TBoardView::CursorChanged(int) { ApplyCursor(); }

void TBoardView::AutoScrollSwitched(bool on) {
    if (on) {
        // Starting a running QTimer restarts its interval; repeated calls during a drag could then
        // hold off the next tick for good.
        if (!autoScroll_.isActive()) autoScroll_.start();
    } else {
        autoScroll_.stop();
    }
}

// =============================================================================== painting

void TBoardView::EnsureBacking() {
    const qreal dpr = viewport()->devicePixelRatioF();
    // The picture is kept in device pixels: a view of 400 by 300 at a ratio of 2 needs 800 by 600.
    // A change of size or ratio, for instance on another screen, starts a new picture that has to
    // be rendered in full.
    const QSize size = viewport()->size() * dpr;
    if (backing_.size() != size || backing_.devicePixelRatioF() != dpr) {
        // At least one pixel, since a QImage without any is null and cannot be painted on.
        backing_ = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        backing_.setDevicePixelRatio(dpr);
        dirty_ = QRegion(viewport()->rect());
        renderedValid_ = false;
    }
}

void TBoardView::RenderDirty() {
    // Must come first: it may shift the waiting areas or add to them. Taking dirty_ afterwards and
    // clearing it before the painting keeps areas reported meanwhile for the next round.
    FollowMapping();
    const QRegion area = dirty_ & QRegion(viewport()->rect());
    dirty_ = QRegion();
    if (area.isEmpty()) return;
    const QColor outside = palette().color(QPalette::Window);
    for (const QRect& r : area) {
        TBoardCanvas canvas(&backing_);
        // The clip keeps the painting inside this one area, so neighbouring parts of the picture
        // that are still valid stay untouched.
        canvas.SetDeviceClip(r);
        QPainter p(&canvas);
        // The board may not reach across the whole area, and what lies beside it would otherwise
        // keep old pixels.
        p.fillRect(r, outside);
        if (board_ != nullptr) PaintBoard(p, *board_, r);
    }
}

QImage TBoardView::RenderedImage() {
    // Brings the picture up to date without waiting for a paint event. The overlays are not in it,
    // as paintEvent draws them on the screen alone.
    EnsureBacking();
    RenderDirty();
    return backing_;
}

void TBoardView::paintEvent(QPaintEvent* event) {
    EnsureBacking();
    RenderDirty();
    QPainter painter(viewport());
    // The target is in view pixels and the source in device pixels, hence the factor: at a ratio
    // of 2 a 10 by 10 area is copied from 20 by 20 pixels of the picture.
    for (const QRect& r : event->region()) painter.drawImage(r, backing_, QRectF(r.topLeft() * backing_.devicePixelRatioF(), r.size() * backing_.devicePixelRatioF()));
    PaintOverlays(painter);
}

void TBoardView::PaintOverlays(QPainter& painter) {
    if (board_ == nullptr) return;
    const TBoardEditor& ed = *editor_;
    if (ed.RubberBandsShown()) {
        // Red lines 3 board units wide, at least one pixel.
        const double width = std::max(1.0, std::round(3.0 * board_->PixelsPer254() / 254.0));
        painter.setPen(QPen(QColor(255, 0, 0), width));
        for (const TGummibandPoint& r : ed.RubberBands()) {
            painter.drawLine(board_->BoardToDevice(r.Start), board_->BoardToDevice(r.End));
        }
    }
    // The selection rectangle, the rubber line and the crosshair are exclusive-or drawings: they
    // invert what lies beneath them, so they show on every colour of the board.
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setBrush(Qt::NoBrush);
    if (ed.SelectorActive()) {
        // The rectangle grown by 1 on the left and top and by 2 on the right and bottom, dotted,
        // in palette entry 1.
        const QRect r = ed.SelectorRect().adjusted(-1, -1, 2, 2);
        // Under exclusive-or the pen's colour is combined with the pixels beneath it, so what
        // appears on the screen is not the palette colour itself.
        painter.setPen(QPen(BoardColors().Background, 1, Qt::DotLine));
        painter.drawRect(r);
    }
    if (ed.RubberLineShown()) {
        // Width 5 in palette entry 2.
        painter.setPen(QPen(BoardColors().Grid, 5));
        painter.drawLine(board_->BoardToDevice(ed.RubberLineStart()), board_->BoardToDevice(ed.RubberLineEnd()));
    }
    if (ed.CrosshairShown()) {
        // One-pixel lines across the whole view in palette entry 1.
        const QPoint c = board_->BoardToDevice(ed.CrosshairPoint());
        // A pen of width 0 is cosmetic in Qt: one pixel wide at any scale.
        painter.setPen(QPen(BoardColors().Background, 0));
        painter.drawLine(0, c.y(), viewport()->width(), c.y());
        painter.drawLine(c.x(), 0, c.x(), viewport()->height());
    }
    painter.restore();
}

void TBoardView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The largest scroll position depends on the viewport's size, so a larger view can force the
    // offsets back before the repaint.
    SyncScrollBars();
    InvalidateAll();
}

// =============================================================================== live display

void TBoardView::DrawWireStates() { DrawLive(nemrix::DrawWireStates); }

// The qualified name picks the free function; inside the class the bare name would mean this
// method itself.
void TBoardView::DrawLiveStates() { DrawLive(nemrix::DrawLiveStates); }

// Draws changing states straight into the kept picture, without marking areas and rendering the
// board again. The function passed in returns the board area it touched, and just that part of the
// screen is refreshed.
void TBoardView::DrawLive(TRect (*draw)(TPlatine& board, QPainter* canvas)) {
    if (board_ == nullptr) return;
    EnsureBacking();
    // Waiting areas and a pending scroll are dealt with first, so the states land on a picture
    // that matches the mapping set below.
    RenderDirty();
    TBoardCanvas canvas(&backing_);
    QPainter p(&canvas);
    SetMapping(p, *board_);
    const TRect drawn = draw(*board_, &p);
    if (drawn.Width() > 0 && drawn.Height() > 0) viewport()->update(BoardToDeviceRect(*board_, drawn).adjusted(-2, -2, 2, 2));
}

// =============================================================================== mouse

void TBoardView::mousePressEvent(QMouseEvent* event) {
    TMouseButton button;
    if (board_ == nullptr || !ButtonOf(event->button(), button)) return;
    const QPoint p = event->position().toPoint();
    lastMouse_ = p;
    if (locked_) {
        editor_->AreaMouseDown(button, p);
        return;
    }
    const int size = BoardDeviceSize(*board_);
    // The board's square in view pixels. Its corner lies at the scroll offsets, which are zero or
    // negative after SyncScrollBars, so the space beside it is to the right and below.
    const QRect boardArea(board_->ScrollX, board_->ScrollY, size, size);
    if (button == TMouseButton::Left && !boardArea.contains(p) && editor_->DrawingWire()) {
        // Beside the board: the wire ends there, without a segment to the board's edge.
        editor_->EndWire();
        ApplyCursor();
        return;
    }
    if (button == TMouseButton::Right && !boardArea.contains(p) && board_->EditMode != TPlatine::kModePlace &&
        !board_->Dragging) {
        // Beside the board: zoom out about the clicked point.
        editor_->ZoomOutAt(board_->DeviceToBoard(p));
        return;
    }
    editor_->MouseDown(button, ShiftOf(event->modifiers()), p);
    // The click may have changed the mode or the run of an action, so the cursor is looked up
    // again.
    ApplyCursor();
}

void TBoardView::mouseMoveEvent(QMouseEvent* event) {
    if (board_ == nullptr) return;
    // Noted even while locked, since the hint is placed by the last mouse position.
    lastMouse_ = event->position().toPoint();
    if (locked_) {
        editor_->AreaMouseMove(ShiftOf(event->modifiers()), lastMouse_);
        return;
    }
    editor_->MouseMove(ShiftOf(event->modifiers()), lastMouse_);
}

void TBoardView::mouseReleaseEvent(QMouseEvent* event) {
    TMouseButton button;
    if (board_ == nullptr || !ButtonOf(event->button(), button)) return;
    lastMouse_ = event->position().toPoint();
    if (locked_) {
        editor_->AreaMouseUp(button, lastMouse_);
        return;
    }
    editor_->MouseUp(button, ShiftOf(event->modifiers()), lastMouse_);
    ApplyCursor();
}

void TBoardView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (board_ == nullptr) return;
    // Qt sends the second press of a double click as this event in place of a press, so the press
    // handler is called by hand afterwards. While the view is locked just that press is passed on.
    if (event->button() == Qt::LeftButton && !locked_) editor_->DoubleClick();
    // The second press of the double click (ignored after a double click that edited).
    mousePressEvent(event);
}

void TBoardView::wheelEvent(QWheelEvent* event) {
    // Accepted in any case, so the wheel does not go on to a parent widget and scroll something
    // there.
    event->accept();
    WheelZoom(event->position().toPoint(), event->angleDelta().y());
}

void TBoardView::WheelZoom(QPoint at, int delta) {
    if (board_ == nullptr || board_->EditMode == TPlatine::kModeWire || board_->EditMode == TPlatine::kModeText) return;
    if (delta == 0) return;
    // Just the direction counts: a delta of 120 and one of 240 both make a single zoom call. While
    // a wire or a text is being edited the wheel does nothing.
    editor_->WheelZoom(delta > 0, at);
}

bool TBoardView::viewportEvent(QEvent* event) {
    // Once the pointer has left the view no more moves arrive to update the guides, which would
    // stay at their last place.
    if (event->type() == QEvent::Leave && board_ != nullptr) editor_->HideGuides();
    return QAbstractScrollArea::viewportEvent(event);
}

// =============================================================================== hints

void TBoardView::ShowHintText(const std::string& text) {
    if (hintBox_ == nullptr) return;
    QWidget* parent = hintBox_->parentWidget();
    // The last mouse position is in viewport pixels, while a child widget is placed in its
    // parent's coordinates, so it goes by way of the screen. A box without a parent takes the
    // screen position directly.
    const QPoint global = viewport()->mapToGlobal(lastMouse_);
    // The editor's hover hint shows a file name as the system has it.
    const QString screen = editor_->HoverHintText() == text ? editor_->HoverHintOnScreen() : FromCp1252(text);
    hintBox_->ShowScreenTextAt(screen, parent != nullptr ? parent->mapFromGlobal(global) : global);
}

// =============================================================================== clipboard picture

QByteArray SelectionSvg(TPlatine& board) {
    TRect bounds;
    // An empty result means there is nothing to draw; CopySelectionPictureToClipboard relies on
    // that.
    if (!ObjectsBounds(board, true, bounds)) return {};
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    // 127 units per inch: one board unit is 0.2 mm.
    generator.setResolution(127);
    generator.setSize(QSize(bounds.Width(), bounds.Height()));
    generator.setViewBox(QRect(0, 0, bounds.Width(), bounds.Height()));
    {
        // The block ends the painter before the buffer is read: QSvgGenerator completes its output
        // when painting ends, so reading earlier would give an incomplete picture.
        QPainter painter(&generator);
        PaintSelectionPicture(painter, board, bounds);
    }
    return buffer.data();
}

QImage SelectionBitmap(TPlatine& board) {
    TRect bounds;
    if (!ObjectsBounds(board, true, bounds)) return {};
    // Uses the board's present zoom: at 127 pixels per 254 units the factor is 0.5, and a
    // selection 301 units wide needs 150.5 pixels, rounded up to 151. The lower limits of 1
    // prevent a factor of 0 and an image without pixels.
    const double s = std::max(1, board.PixelsPer254()) / 254.0;
    const int w = std::max(1, static_cast<int>(std::ceil(bounds.Width() * s)));
    const int h = std::max(1, static_cast<int>(std::ceil(bounds.Height() * s)));
    QImage image(w, h, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the ground is filled before anything is drawn.
    image.fill(Qt::white);
    TBoardCanvas canvas(&image);
    QPainter painter(&canvas);
    painter.scale(s, s);
    PaintSelectionPicture(painter, board, bounds);
    return image;
}

void CopySelectionPictureToClipboard(TPlatine& board) {
    const QByteArray svg = SelectionSvg(board);
    // With nothing to draw, the clipboard keeps what it holds.
    if (svg.isEmpty()) return;
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("image/svg+xml"), svg);
    // Both forms go into one clipboard entry, so a program that cannot read SVG can take the
    // bitmap.
    mime->setImageData(SelectionBitmap(board));
    // The clipboard takes ownership of the QMimeData, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
}

}  // namespace nemrix
