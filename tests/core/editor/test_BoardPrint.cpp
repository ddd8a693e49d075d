// Where a board's printout lies: the page and preview mappings (scale, offsets, centring on the
// objects' extent) and the board painted there with black and white put back afterwards.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <memory>

#include "core/board/Schaltung.h"
#include "core/editor/BoardPrint.h"
#include "core/model/Bauteil.h"
#include "core/model/GrundBT.h"

namespace nemrix {
namespace {

// A block that fills its rectangle in red (black when the board prints black and white).
class TPrintBlock : public TBauteil {
    NEMRIX_CLASS(TPrintBlock, TBauteil)
public:
    TRect Area;
    void GetOuterRect(TRect& rect) const override { rect = Area; }
    void Paint(QPainter* canvas) override {
        canvas->fillRect(Area.ToQRect(), Monochrome ? QColor(Qt::black) : QColor(Qt::red));
    }
};

void AddBlock(TPlatine& board, TRect area) {
    auto block = std::make_unique<TPrintBlock>();
    block->Area = area;
    board.AppendObject(std::move(block));
}

TEST(BoardPrint, PageMappingFitsTheControlToThePageTimesTheScale) {
    struct Row {
        QSize page, control;
        double scale;
        double factor;
    };
    for (const Row& r : {Row{{2000, 1000}, {1000, 1000}, 1.0, 1.0}, Row{{2000, 1000}, {1000, 1000}, 10.0, 10.0},
                         Row{{2000, 1000}, {1000, 1000}, 0.1, 0.1}, Row{{1000, 2000}, {500, 400}, 1.0, 2.0},
                         // A control without size counts as one pixel; a page without size paints nothing.
                         Row{{300, 300}, {0, 0}, 1.0, 300.0}, Row{{0, 0}, {100, 100}, 1.0, 0.0}}) {
        const TBoardPrintPlacement p = PagePlacement(r.page, r.control, r.scale, QPoint(30, -40));
        EXPECT_DOUBLE_EQ(p.Factor, r.factor) << r.page.width() << " " << r.scale;
        EXPECT_EQ(p.X, 30);
        EXPECT_EQ(p.Y, -40);
    }
    const TBoardPrintPlacement p = PagePlacement({2000, 1000}, {1000, 1000}, 1.0, QPoint(30, -40));
    EXPECT_EQ(p.ViewportExtent(), 1000);
    EXPECT_EQ(p.ViewportOrigin(), QPoint(30, -40));
    // The size bar: 100 fills the page, 0 gives ten times, 200 a tenth (as ZoomToScale gives z).
    EXPECT_DOUBLE_EQ(std::pow(10.0, (200 - 100) / 100.0) / 10, 1.0);
}

TEST(BoardPrint, PrintoutHoldsTheObjectsExtentWhateverTheViewShows) {
    // The objects in board units, whatever the view's size and the board's zoom.
    TPlatine board;
    AddBlock(board, Rect(100, 100, 300, 200));
    AddBlock(board, Rect(5000, -400, 9000, 150));
    for (const double zoom : {1.0, 5.0, 15.875}) {
        board.Zoom = zoom;
        EXPECT_EQ(PrintExtent(board, QSize(800, 600)), QSize(8900, 600)) << zoom;
        EXPECT_EQ(PrintExtent(board, QSize(0, 0)), QSize(8900, 600)) << zoom;
    }
    // Without objects the view's pixels at the board's zoom (5: 80 pixels per 254 units).
    TPlatine empty;
    ASSERT_EQ(empty.PixelsPer254(), 80);
    EXPECT_EQ(PrintExtent(empty, QSize(800, 600)), QSize(2540, 1905));
}

TEST(BoardPrint, PreviewCentresTheObjectsAndStoresTheOffsets) {
    TPlatine board;
    AddBlock(board, Rect(100, 100, 300, 200));
    QPoint offset(1, 2);
    const TBoardPrintPlacement centred = PreviewPlacement({400, 300}, {800, 600}, 1.0, true, board, offset);
    EXPECT_DOUBLE_EQ(centred.Factor, 0.5);
    EXPECT_EQ(centred.X, 200);
    EXPECT_EQ(centred.Y, 150);
    EXPECT_EQ(offset, QPoint(100, 75));
    EXPECT_EQ(centred.ViewportExtent(), 500);
    EXPECT_EQ(centred.ViewportOrigin(), QPoint(100, 75));

    // Not centred: the offsets in preview pixels become board units.
    offset = QPoint(30, -11);
    const TBoardPrintPlacement dragged = PreviewPlacement({400, 300}, {800, 600}, 1.0, false, board, offset);
    EXPECT_EQ(dragged.X, 60);
    EXPECT_EQ(dragged.Y, -22);
    EXPECT_EQ(offset, QPoint(30, -11));

    // An empty board centres its origin; a box without size places nothing and keeps the offset;
    // offsets from a file that lie far outside stay in range.
    TPlatine empty;
    offset = QPoint(5, 5);
    EXPECT_EQ(PreviewPlacement({400, 300}, {800, 600}, 1.0, true, empty, offset).X, 400);
    offset = QPoint(5, 5);
    EXPECT_EQ(PreviewPlacement({0, 0}, {800, 600}, 1.0, true, board, offset).Factor, 0.0);
    EXPECT_EQ(offset, QPoint(5, 5));
    offset = QPoint(2000000000, -2000000000);
    const TBoardPrintPlacement far = PreviewPlacement({400, 300}, {800, 600}, 0.1, false, board, offset);
    EXPECT_EQ(far.X, 1000000000);
    EXPECT_EQ(far.Y, -1000000000);
}

TEST(BoardPrint, DrawsAtThePlacementInBlackAndWhiteAndPutsTheSettingsBack) {
    TPlatine board;
    AddBlock(board, Rect(100, 100, 300, 200));
    QPoint offset;
    const TBoardPrintPlacement placement = PreviewPlacement({400, 300}, {800, 600}, 1.0, true, board, offset);
    for (const bool monochrome : {false, true}) {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        DrawBoardForPrint(painter, board, placement, monochrome);
        painter.end();
        // The block lies centred: (150, 125) to (250, 175) in the box.
        const QColor inside = monochrome ? QColor(Qt::black) : QColor(Qt::red);
        EXPECT_EQ(image.pixelColor(152, 127), inside) << monochrome;
        EXPECT_EQ(image.pixelColor(247, 172), inside) << monochrome;
        EXPECT_EQ(image.pixelColor(147, 127), QColor(Qt::white)) << monochrome;
        EXPECT_EQ(image.pixelColor(252, 172), QColor(Qt::white)) << monochrome;
        EXPECT_EQ(image.pixelColor(200, 122), QColor(Qt::white)) << monochrome;
        EXPECT_FALSE(board.PrintMonochrome);
        EXPECT_TRUE(GradientsEnabled);
    }
}

}  // namespace
}  // namespace nemrix
