// The main window on a small screen at a large scale factor (1366 x 768 at scale 2 leaves 683 x 384,
// less the window's frame): the window becomes that small, the tool bar goes on in a second row and
// the run column scrolls, so that every control stays whole and can be reached.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <algorithm>
#include <cstdlib>
#include <QScrollBar>
#include <QToolButton>
#include <vector>

#include "core/ui/MainFormFixture.h"
#include "uikit/ui/KitSpeedButton.h"

namespace nemrix {
namespace {

class SmallScreen : public test::MainFormTest {
protected:
    // Resizes the window and lets its layouts follow.
    void ResizeTo(QSize size) {
        form->resize(size);
        test::SpinUntil([&] { return form->size() == size; }, 2000);
        QCoreApplication::processEvents();
    }
    QRect InWindow(const QWidget* w) const { return QRect(w->mapTo(form.get(), QPoint(0, 0)), w->size()); }

    // The tool bar's controls (buttons, the step rate with the speed box), each whole inside the
    // bar and the window, none over another; answers the number of rows they take.
    int CheckToolBar() {
        QWidget* bar = form->findChild<QWidget*>(QStringLiteral("ToolBar1"));
        EXPECT_NE(bar, nullptr);
        if (bar == nullptr) return 0;
        const QRect window(QPoint(0, 0), form->size());
        std::vector<QRect> seen;
        std::vector<int> tops;
        for (QWidget* w : bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!w->isVisibleTo(form.get())) continue;
            SCOPED_TRACE(w->objectName().toStdString());
            const QRect r = InWindow(w);
            EXPECT_TRUE(window.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
            EXPECT_TRUE(bar->rect().contains(w->geometry()));
            for (const QRect& other : seen) EXPECT_FALSE(r.intersects(other));
            seen.push_back(r);
            // Controls of one row share their middle.
            const int middle = w->geometry().center().y();
            if (std::none_of(tops.begin(), tops.end(), [&](int m) { return std::abs(m - middle) <= 2; }))
                tops.push_back(middle);
        }
        EXPECT_GE(seen.size(), 20u);
        // The buttons begin at the left, the step rate and the speed box end at the right.
        const auto* first = bar->findChild<QWidget*>(QStringLiteral("ToolButton1"));
        const auto* speed = bar->findChild<QWidget*>(QStringLiteral("Panel5"));
        EXPECT_TRUE(first != nullptr && first->geometry().left() <= 8);
        EXPECT_TRUE(speed != nullptr && speed->geometry().right() >= bar->width() - 8);
        return static_cast<int>(tops.size());
    }
};

TEST_F(SmallScreen, TheMainWindowFitsAndEveryControlStaysWholeAndReachable) {
    Start();
    // A large window: the tool bar's controls whole, the run column without a scroll bar.
    ResizeTo(QSize(1280, 800));
    CheckToolBar();
    auto* column = form->findChild<QScrollArea*>(QStringLiteral("RunColumnScroll"));
    ASSERT_NE(column, nullptr);
    EXPECT_FALSE(column->verticalScrollBar()->isVisible());

    // The small screen's room.
    const QSize small(670, 350);
    ResizeTo(small);
    ASSERT_EQ(form->size(), small);
    EXPECT_GE(CheckToolBar(), 2);
    // The run column: its buttons whole, each brought into view by the scroll bar.
    const QRect window(QPoint(0, 0), form->size());
    EXPECT_TRUE(window.contains(InWindow(column)));
    EXPECT_TRUE(column->verticalScrollBar()->isVisible());
    std::vector<QWidget*> buttons;
    for (QWidget* w : column->widget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->isVisibleTo(form.get())) buttons.push_back(w);
    }
    EXPECT_GE(buttons.size(), 10u);  // Start, Stop, H/L, three modes, three displays, <<<
    for (QWidget* b : buttons) {
        SCOPED_TRACE(b->objectName().toStdString());
        column->ensureWidgetVisible(b, 0, 0);
        QCoreApplication::processEvents();
        const QRect inView(b->mapTo(column->viewport(), QPoint(0, 0)), b->size());
        EXPECT_TRUE(column->viewport()->rect().contains(inView));
        EXPECT_LE(InWindow(b).right(), InWindow(column).right());
    }
}

}  // namespace
}  // namespace nemrix
