// The scroll box of the property pages and the front panel, offscreen: scroll reports, smooth
// tracking, the zoom mode of the bars and the special-key query.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <utility>
#include <vector>

#include "core/ui/SBEx.h"

using namespace nemrix;

namespace {

// The left mouse button is whatever the test says.
class TTestScrollBox : public TScrollBoxEx {
public:
    bool leftButton = false;

protected:
    bool LeftButtonHeld() const override { return leftButton; }
};

struct TScrollBoxFixture : ::testing::Test {
    TTestScrollBox box;
    std::vector<std::pair<int, bool>> scrolls;  // code, horizontal
    std::vector<std::pair<int, int>> seen;      // the bars' values when OnScroll ran
    std::vector<std::string> zooms;

    TScrollBoxFixture() {
        box.resize(200, 150);
        auto* content = new QWidget;
        content->resize(1000, 1000);
        box.setWidget(content);
        box.show();
        QApplication::processEvents();
        box.OnScroll = [this](TScrollBoxEx& sender, int code, bool horizontal) {
            EXPECT_EQ(&sender, &box);
            scrolls.emplace_back(code, horizontal);
            seen.emplace_back(H()->value(), V()->value());
        };
        box.OnZoomUp = [this](TScrollBoxEx&) { zooms.push_back("up"); };
        box.OnZoomDown = [this](TScrollBoxEx&) { zooms.push_back("down"); };
    }
    QScrollBar* H() { return box.horizontalScrollBar(); }
    QScrollBar* V() { return box.verticalScrollBar(); }

    // A click (press and release) in the vertical bar's groove below the thumb: one page down.
    void ClickBelowThumb() {
        QScrollBar* bar = V();
        const QPointF at(bar->width() / 2.0, bar->height() - 20.0);
        const QPointF global = bar->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &release);
    }
};

using Scroll = std::pair<int, bool>;

}  // namespace

TEST_F(TScrollBoxFixture, BarsScrollAndReportEveryStepAfterTheMove) {
    EXPECT_TRUE(box.SmoothScrolling());
    EXPECT_FALSE(box.WillsteZoom);
    EXPECT_TRUE(V()->hasTracking());
    ASSERT_GT(V()->maximum(), 100);
    const int line = V()->singleStep();
    const int page = V()->pageStep();

    V()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    H()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    V()->triggerAction(QAbstractSlider::SliderToMaximum);
    V()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(scrolls, (std::vector<Scroll>{{1, false}, {3, true}, {7, false}, {0, false}}));
    EXPECT_EQ(seen[0].second, line);  // OnScroll sees the bar already moved
    EXPECT_EQ(seen[1].first, H()->pageStep());
    EXPECT_EQ(seen[2].second, V()->maximum());
    EXPECT_EQ(V()->value(), V()->maximum() - line);

    // The mouse on the bar: the page step, then the end of the scroll.
    V()->setValue(0);
    scrolls.clear();
    ClickBelowThumb();
    EXPECT_EQ(scrolls, (std::vector<Scroll>{{3, false}, {8, false}}));
    EXPECT_EQ(V()->value(), page);
}

TEST_F(TScrollBoxFixture, ThumbTrackingMovesTheContentOnlyWhenSmooth) {
    box.ScrollMessage(false, TScrollBoxEx::kThumbTrack, 120);
    EXPECT_EQ(V()->value(), 120);
    box.SetSmoothScrolling(false);
    EXPECT_FALSE(V()->hasTracking());
    box.ScrollMessage(false, TScrollBoxEx::kThumbTrack, 300);
    EXPECT_EQ(V()->value(), 120);
    box.ScrollMessage(false, TScrollBoxEx::kThumbPosition, 300);
    EXPECT_EQ(V()->value(), 300);
    EXPECT_EQ(scrolls, (std::vector<Scroll>{{5, false}, {5, false}, {4, false}}));

    // Dragging the thumb of a bar that does not track: reported, but the content waits for the
    // thumb to be let go.
    scrolls.clear();
    H()->setSliderDown(true);
    H()->setSliderPosition(200);
    EXPECT_EQ(H()->value(), 0);
    H()->setSliderDown(false);
    EXPECT_EQ(H()->value(), 200);
    EXPECT_EQ(scrolls, (std::vector<Scroll>{{5, true}, {4, true}}));
}

TEST_F(TScrollBoxFixture, ZoomModeTurnsArrowsIntoZoomStepsUnlessTheLeftButtonIsHeld) {
    box.WillsteZoom = true;
    V()->setValue(100);
    // Vertical: at once, and the bar stays.
    V()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    V()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    box.ScrollMessage(false, TScrollBoxEx::kPageUp);
    EXPECT_EQ(zooms, (std::vector<std::string>{"up", "down", "up"}));
    EXPECT_EQ(V()->value(), 100);
    // Horizontal: remembered (the last one counts) until the scroll ends, then once.
    zooms.clear();
    H()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    H()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_TRUE(zooms.empty());
    EXPECT_EQ(box.PendingZoom(), 1);
    box.ScrollMessage(true, TScrollBoxEx::kEndScroll);
    box.ScrollMessage(true, TScrollBoxEx::kEndScroll);
    box.ScrollMessage(true, TScrollBoxEx::kPageDown);
    box.ScrollMessage(true, TScrollBoxEx::kEndScroll);
    EXPECT_EQ(zooms, (std::vector<std::string>{"up", "down"}));
    EXPECT_EQ(H()->value(), 0);
    // Other codes do nothing in this mode.
    box.ScrollMessage(false, TScrollBoxEx::kThumbPosition, 300);
    box.ScrollMessage(false, TScrollBoxEx::kBottom);
    EXPECT_EQ(V()->value(), 100);

    // The left button held: the bars scroll as usual, without zoom or scroll reports.
    zooms.clear();
    box.leftButton = true;
    V()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    H()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    box.ScrollMessage(true, TScrollBoxEx::kEndScroll);
    EXPECT_EQ(V()->value(), 100 + V()->singleStep());
    EXPECT_EQ(H()->value(), H()->pageStep());
    EXPECT_TRUE(zooms.empty());
    EXPECT_TRUE(scrolls.empty());
}

TEST(TScrollBoxEx, SpecialKeysGoToTheBoxOnlyWhenClaimed) {
    EXPECT_EQ(TScrollBoxEx::SpecialKeyCode(Qt::Key_Down), 40);
    EXPECT_EQ(TScrollBoxEx::SpecialKeyCode(Qt::Key_Tab), 9);
    EXPECT_EQ(TScrollBoxEx::SpecialKeyCode(Qt::Key_Enter), 13);
    EXPECT_EQ(TScrollBoxEx::SpecialKeyCode(Qt::Key_A), 0);

    QDialog dialog;
    auto* box = new TScrollBoxEx(&dialog);
    (new QVBoxLayout(&dialog))->addWidget(box);
    std::vector<int> asked;
    std::vector<int> keysDown;
    box->OnKeyDown = [&](TScrollBoxEx&, int& key, Qt::KeyboardModifiers) { keysDown.push_back(key); };
    EXPECT_EQ(box->WantSpecialKey(27), 0);  // no handler: not wanted
    box->OnWantSpecialKey = [&](TScrollBoxEx&, int code, bool& want) {
        EXPECT_FALSE(want);
        asked.push_back(code);
        want = code == TScrollBoxEx::kKeyEscape;
    };
    EXPECT_EQ(box->WantSpecialKey(27), 1);
    EXPECT_EQ(box->WantSpecialKey(13), 0);

    // A claimed Escape reaches the box and does not close the dialog; an unclaimed one does.
    dialog.show();
    QApplication::processEvents();
    asked.clear();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(box, &escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(keysDown, std::vector<int>{Qt::Key_Escape});
    ASSERT_FALSE(asked.empty());  // (asked again for the shortcut check of a real key press)
    for (int code : asked) EXPECT_EQ(code, 27);
    box->OnWantSpecialKey = nullptr;
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(box, &again);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}
