// The front-panel window's scroll bars on a panel wider and taller than the window: the thumb is
// drawn where the view is (the raised block on the dithered track) and moves with it, for real
// clicks on the arrows and the track and a real drag of the thumb, in the editor and in a run;
// after each, the thumb, the bar's value and the element the view shows at its left or top edge
// agree.
#include <gtest/gtest.h>

#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <cmath>
#include <functional>
#include <string>

#include "common/ScrollBarParts.h"
#include "frontpanel/ui/PanelWindowFixture.h"

namespace nemrix {
namespace {

using test::SpinUntil;

constexpr int kSpacing = 100;  // elements in a grid, one every 100 pixels each way
constexpr int kColumns = 16;
constexpr int kRows = 12;

QRect PartOf(const QScrollBar& bar, QStyle::SubControl part) { return test::ScrollBarPart(bar, part); }

// Along the bar's middle line, between the arrow buttons: the span drawn as the thumb, the longest
// run of pixels in the button colour (the track is a checkerboard of that colour and white).
std::pair<int, int> DrawnThumb(QScrollBar& bar) {
    const QImage picture = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const bool horizontal = bar.orientation() == Qt::Horizontal;
    const QRect groove = PartOf(bar, QStyle::SC_ScrollBarGroove);
    const QRgb face = bar.palette().color(QPalette::Button).rgb();
    const int ratio = static_cast<int>(std::lround(picture.devicePixelRatio()));
    const int across = (horizontal ? bar.height() : bar.width()) / 2;
    const int from = horizontal ? groove.left() : groove.top();
    const int to = horizontal ? groove.right() : groove.bottom();
    int bestStart = -1;
    int bestLength = 0;
    int start = -1;
    for (int along = from; along <= to + 1; ++along) {
        const bool inFace = along <= to && (horizontal ? picture.pixel(along * ratio, across * ratio)
                                                       : picture.pixel(across * ratio, along * ratio)) == face;
        if (inFace && start < 0) start = along;
        if (!inFace && start >= 0) {
            if (along - start > bestLength) {
                bestLength = along - start;
                bestStart = start;
            }
            start = -1;
        }
    }
    return {bestStart, bestLength};
}

class PanelScrollBars : public test::PanelWindowTest {
protected:
    QScrollArea* Box() { return window->findChild<QScrollArea*>(QStringLiteral("ScrollBox")); }

    // The grid's column (or row) of the first element the view shows at its left (top) edge.
    int FirstShown(bool horizontal) {
        QWidget* viewport = Box()->viewport();
        int first = -1;
        for (const auto& cell : root.Elements) {
            const TFP_Element* e = cell->Element;
            const QRect shown(e->mapTo(viewport, QPoint(0, 0)), e->size());
            if (!shown.intersects(viewport->rect())) continue;
            const int index = (horizontal ? e->x() : e->y()) / kSpacing;
            if (first < 0 || index < first) first = index;
        }
        return first;
    }

    // The bar, the view and the drawn thumb agree: the page lies where the bar's value puts it,
    // the thumb is drawn at the style's place for that value, and the first element shown at the
    // edge is the one the value reaches.
    void ExpectAgreement(QScrollBar& bar) {
        const bool horizontal = bar.orientation() == Qt::Horizontal;
        const int value = bar.value();
        EXPECT_EQ(horizontal ? -root.x() : -root.y(), value);
        const QRect groove = PartOf(bar, QStyle::SC_ScrollBarGroove);
        const QRect slider = PartOf(bar, QStyle::SC_ScrollBarSlider);
        const auto [start, length] = DrawnThumb(bar);
        ASSERT_GE(start, 0) << "no thumb drawn";
        // The drawn thumb is the style's thumb (its raised edges aside).
        EXPECT_NEAR(start, horizontal ? slider.left() : slider.top(), 3);
        EXPECT_NEAR(length, horizontal ? slider.width() : slider.height(), 6);
        // Where it stands on the track tells the value.
        const int room = horizontal ? groove.width() - slider.width() : groove.height() - slider.height();
        ASSERT_GT(room, 0);
        const double told = double(start - (horizontal ? groove.left() : groove.top())) * bar.maximum() / room;
        EXPECT_NEAR(told, value, 4.0 * bar.maximum() / room + 4);
        // The element at the edge: the first whose far side lies beyond the value.
        const TFP_Element* any = root.Elements.front()->Element;
        const int size = horizontal ? any->width() : any->height();
        const int offset = horizontal ? any->x() % kSpacing : any->y() % kSpacing;
        const int expected = std::max(0, (value - offset - size) / kSpacing + ((value - offset - size) >= 0 ? 1 : 0));
        EXPECT_EQ(FirstShown(horizontal), expected);
    }

    void WalkBar(QScrollBar& bar) {
        const bool horizontal = bar.orientation() == Qt::Horizontal;
        SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
        ASSERT_TRUE(bar.isVisible());
        ASSERT_GT(bar.maximum(), 0);
        bar.setValue(0);
        QApplication::processEvents();
        ASSERT_NO_FATAL_FAILURE(ExpectAgreement(bar));
        const auto act = [&](const char* what, const std::function<void()>& action, int direction) {
            SCOPED_TRACE(what);
            const int before = bar.value();
            action();
            QApplication::processEvents();
            if (direction > 0) {
                EXPECT_GT(bar.value(), before);
            } else {
                EXPECT_LT(bar.value(), before);
            }
            ExpectAgreement(bar);
        };
        const auto click = [&](QStyle::SubControl part, QPoint at) {
            ASSERT_TRUE(PartOf(bar, part).contains(at));
            QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, at);
        };
        const auto centreOf = [&](QStyle::SubControl part) { return PartOf(bar, part).center(); };
        for (int i = 0; i < 3; ++i) {
            act("forward arrow", [&] { click(QStyle::SC_ScrollBarAddLine, centreOf(QStyle::SC_ScrollBarAddLine)); }, 1);
        }
        act("backward arrow", [&] { click(QStyle::SC_ScrollBarSubLine, centreOf(QStyle::SC_ScrollBarSubLine)); }, -1);
        // The track after the thumb, near the far arrow: a page on.
        act("track after the thumb",
            [&] {
                const QRect after = PartOf(bar, QStyle::SC_ScrollBarAddPage);
                click(QStyle::SC_ScrollBarAddPage, horizontal ? QPoint(after.right() - 2, after.center().y())
                                                              : QPoint(after.center().x(), after.bottom() - 2));
            },
            1);
        act("track before the thumb",
            [&] {
                const QRect before = PartOf(bar, QStyle::SC_ScrollBarSubPage);
                click(QStyle::SC_ScrollBarSubPage, horizontal ? QPoint(before.left() + 2, before.center().y())
                                                              : QPoint(before.center().x(), before.top() + 2));
            },
            -1);
        // The thumb dragged on by a third of the track's room, then back to its start.
        const auto drag = [&](int distance) {
            const QPoint from = centreOf(QStyle::SC_ScrollBarSlider);
            const QPoint step = horizontal ? QPoint(distance / 4, 0) : QPoint(0, distance / 4);
            QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, from);
            for (int i = 1; i <= 4; ++i) QTest::mouseMove(&bar, from + step * i);
            QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, from + step * 4);
        };
        const QRect groove = PartOf(bar, QStyle::SC_ScrollBarGroove);
        const QRect slider = PartOf(bar, QStyle::SC_ScrollBarSlider);
        const int room = horizontal ? groove.width() - slider.width() : groove.height() - slider.height();
        act("thumb dragged on", [&] { drag(room / 3); }, 1);
        act("thumb dragged back", [&] { drag(-room / 3); }, -1);
        act("thumb dragged to the end", [&] { drag(room); }, 1);
        EXPECT_EQ(bar.value(), bar.maximum());
    }
};

TEST_F(PanelScrollBars, TheThumbStandsWhereTheViewIsAndMovesWithIt) {
    for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < kColumns; ++x) {
            TFP_Element* e = root.AddElement("TPLED");
            ASSERT_NE(e, nullptr);
            e->move(x * kSpacing + 10, y * kSpacing + 10);
        }
    }
    root.Deselect(-1);
    window->resize(420, 340);
    QScrollArea* box = Box();
    ASSERT_NE(box, nullptr);
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "in a run" : "in the editor");
        window->SetRunning(running);
        window->resize(420, 340);
        ASSERT_TRUE(SpinUntil([&] {
            return box->horizontalScrollBar()->maximum() > 0 && box->verticalScrollBar()->maximum() > 0 &&
                   box->horizontalScrollBar()->isVisible() && box->verticalScrollBar()->isVisible();
        }, 30000));
        WalkBar(*box->horizontalScrollBar());
        WalkBar(*box->verticalScrollBar());
    }
    window->SetRunning(false);
}

}  // namespace
}  // namespace nemrix
