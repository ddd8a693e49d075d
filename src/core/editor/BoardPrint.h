#pragma once
// Where a board's printout lies on a printer page or in the print preview, and the painting of
// the board there. The board's objects are painted with an isotropic mapping of 1000 board units
// to round(f x 1000) device pixels, the board origin at (round(X x f), round(Y x f)).
//
//   page:    f = min(page width / W, page height / H) x z, (X, Y) the stored print origin
//   preview: f = min(box height / H, box width / W) x z, (X, Y) the preview offset / f; centred,
//            (X, Y) put the middle of the objects' extent in the middle of the box and the
//            preview offset follows (round(f x X), round(f x Y))
//
// W x H is the area in board units that the page holds at z = 1 (PrintExtent: the extent of the
// board's objects, so that the whole circuit fills the page whatever the view shows), z the print
// scale.
#include <QPoint>
#include <QSize>

class QPainter;

namespace nemrix {

class TPlatine;

struct TBoardPrintPlacement {
    double Factor = 0.0;  // f: device pixels per board unit; 0 paints nothing
    int X = 0;            // board offsets (board units)
    int Y = 0;
    // The viewport extent for a window extent of 1000, and the viewport origin.
    int ViewportExtent() const;
    QPoint ViewportOrigin() const;
};

// W x H of the board's printout in board units: the size of its objects' extent; a board without
// objects takes the size of the view (in pixels) at the board's zoom.
QSize PrintExtent(const TPlatine& board, QSize view);

// control: W x H in board units.
TBoardPrintPlacement PagePlacement(QSize page, QSize control, double scale, QPoint origin);
// previewOffset: the preview's offset in preview pixels, changed when centred.
TBoardPrintPlacement PreviewPlacement(QSize box, QSize control, double scale, bool centre, const TPlatine& board,
                                      QPoint& previewOffset);

// Paints the board's objects at the placement; PrintMonochrome is the black-and-white setting
// and GradientsEnabled off for black and white, both put back afterwards.
void DrawBoardForPrint(QPainter& canvas, TPlatine& board, const TBoardPrintPlacement& placement, bool monochrome);

}  // namespace nemrix
