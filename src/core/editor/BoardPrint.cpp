/*
 * Fits a board's printout into a page or preview box and hands the result to PaintForPrint. The
 * caller measures the board with PrintExtent, passes that size as the control to PagePlacement or
 * PreviewPlacement, and gives the placement to DrawBoardForPrint. The offsets stay in board units
 * until ViewportOrigin multiplies them by Factor.
 */
#include "core/editor/BoardPrint.h"

#include <algorithm>
#include <cmath>

#include "core/board/Schaltung.h"
#include "core/editor/BoardRender.h"

namespace nemrix {

namespace {

// Offsets and extents stay far inside the int range whatever a file or a tiny box gives.
constexpr double kLimit = 1.0e9;

// A value that is not finite becomes 0, because a clamped NaN is still NaN and its cast to int is
// undefined.
int RoundClamped(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::nearbyint(std::clamp(v, -kLimit, kLimit)));
}

// f for a target of that size: the smaller of its two ratios to the control, times the scale.
double FitFactor(QSize target, QSize control, double scale) {
    // Sides of at least 1 keep an empty control from dividing by zero.
    const double w = std::max(1, control.width());
    const double h = std::max(1, control.height());
    const double f = std::min(target.height() / h, target.width() / w) * scale;
    return std::isfinite(f) && f > 0.0 ? f : 0.0;
}

}  // namespace

QSize PrintExtent(const TPlatine& board, QSize view) {
    TRect extent;
    if (ObjectsBounds(board, false, extent)) {
        return QSize(RoundClamped(static_cast<double>(extent.Right) - extent.Left),
                     RoundClamped(static_cast<double>(extent.Bottom) - extent.Top));
    }
    // At PixelsPer254 = 127 a pixel spans 2 units, so a view 800 pixels wide gives 1600.
    const double unitsPerPixel = 254.0 / std::max(1, board.PixelsPer254());
    return QSize(RoundClamped(view.width() * unitsPerPixel), RoundClamped(view.height() * unitsPerPixel));
}

int TBoardPrintPlacement::ViewportExtent() const { return RoundClamped(Factor * 1000.0); }

QPoint TBoardPrintPlacement::ViewportOrigin() const { return QPoint(RoundClamped(X * Factor), RoundClamped(Y * Factor)); }

TBoardPrintPlacement PagePlacement(QSize page, QSize control, double scale, QPoint origin) {
    TBoardPrintPlacement placement;
    placement.Factor = FitFactor(page, control, scale);
    placement.X = origin.x();
    placement.Y = origin.y();
    return placement;
}

TBoardPrintPlacement PreviewPlacement(QSize box, QSize control, double scale, bool centre, const TPlatine& board,
                                      QPoint& previewOffset) {
    TBoardPrintPlacement placement;
    const double f = FitFactor(box, control, scale);
    placement.Factor = f;
    // Both offsets below divide by f; here previewOffset also stays as the caller gave it.
    if (f <= 0.0) return placement;
    placement.X = RoundClamped(previewOffset.x() / f);
    placement.Y = RoundClamped(previewOffset.y() / f);
    if (centre) {
        TRect extent;
        if (!ObjectsBounds(board, false, extent)) extent = TRect{};
        // With a box 400 wide, f = 0.5, Left = 100 and a width of 200, X = 400 - 100 - 100 = 200;
        // the extent's middle, 200, then lands on pixel (200 + 200) x 0.5 = 200.
        placement.X = RoundClamped(box.width() / 2.0 / f - extent.Left - extent.Width() / 2.0);
        placement.Y = RoundClamped(box.height() / 2.0 / f - extent.Top - extent.Height() / 2.0);
        previewOffset = QPoint(RoundClamped(f * placement.X), RoundClamped(f * placement.Y));
    }
    return placement;
}

void DrawBoardForPrint(QPainter& canvas, TPlatine& board, const TBoardPrintPlacement& placement, bool monochrome) {
    if (placement.Factor <= 0.0) return;
    PaintForPrint(canvas, board, placement.ViewportExtent() / 1000.0, placement.ViewportOrigin(), monochrome);
}

}  // namespace nemrix
