// The kit scroll bar offscreen on the fake tick source: its clamping and thumb arithmetic, the
// arrow buttons, the track's page steps and their 100 ms repeat, thumb dragging, keys, the
// dithered or filled track, the focus caret, enabling and the settings object.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "uikit/KitFillObject.h"
#include "uikit/KitStartup.h"
#include "uikit/KitTimer.h"
#include "uikit/ui/KitCaret.h"
#include "uikit/ui/KitScrollBar.h"
#include "uikit/ui/KitSpinButton.h"

using namespace nemrix;

namespace {

// Runs whatever is due in the event queue, such as posted events and timer work.
void Pump() { QCoreApplication::processEvents(); }

// Follows Qt's rule for the two button arguments: a move has no causing button but reports the
// left one as held, and a release no longer counts its own button as held. sendEvent returns after
// the handler has run, so results can be checked at once.
void Mouse(QWidget* w, QEvent::Type type, QPoint at) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Sends the press alone. The bar acts on it without waiting for a release.
void Key(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}

// The magenta ground gives pixels that nothing paints a known colour, so they cannot match an
// expected one by chance.
QImage Grab(QWidget* w) {
    QImage image(w->size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    w->render(&image);
    return image;
}

// The alpha byte is cut off, so the results compare with pixels masked the same way.
uint32_t Rgb(TColor color) { return KitColor(color).rgb() & 0xFFFFFF; }

class KitScrollBarTest : public ::testing::Test {
protected:
    KitScrollBarTest() {
        // Loaded before any bar exists, so that named colours such as clBtnFace have their values
        // when the tests compare pixels.
        KitLoadClassicColors();
        window.resize(400, 300);
        window.show();
        // Keyboard focus goes only to a widget in the active window, and the focus and caret
        // checks depend on it.
        QApplication::setActiveWindow(&window);
    }

    // A vertical bar whose track is 100 pixels long.
    TKitScrollBar* MakeVertical() {
        auto* bar = new TKitScrollBar(&window);
        bar->SetKind(TKitScrollBarKind::skVertical);
        bar->setGeometry(10, 10, 16, 200);
        // The bar is first given a provisional height to measure what it uses outside TrackRect.
        // That rectangle still contains both buttons, so the final height is 100 plus two buttons
        // plus this frame, whatever the button size.
        const int frame = bar->height() - bar->TrackRect().Height();
        bar->setGeometry(10, 10, 16, 100 + 2 * bar->ButtonWidth() + frame);
        bar->show();
        // Records the codes in order and leaves the position it is handed alone, so the bar's own
        // arithmetic decides the result.
        bar->OnScroll = [this](QObject*, TKitScrollCode code, int&) { codes.push_back(code); };
        return bar;
    }
    // A point on the track (bar coordinates) at the given distance after the backward button.
    static QPoint TrackPoint(const TKitScrollBar* bar, int along) {
        // TrackRect begins at the backward button, so the button's width is added before the
        // distance. The point lies midway across the bar.
        const TRect track = bar->TrackRect();
        return QPoint(track.Left + track.Width() / 2, track.Top + bar->ButtonWidth() + along);
    }
    // Time goes forward one millisecond at a time with the events handled after each, so a 100 ms
    // timer is seen to fire at 100 and not at 99. A single large step would hide that difference.
    void Advance(int ms) {
        for (int i = 0; i < ms; ++i) {
            source.AdvanceMs(1);
            Pump();
        }
    }
    // Reading also empties the record, so each check sees just the calls made since the one
    // before. Some tests call it only to discard codes.
    std::vector<int> Codes() {
        std::vector<int> result(codes.begin(), codes.end());
        codes.clear();
        return result;
    }

    // The order of the members matters: the source must exist before the object that installs it,
    // and the window comes after both, so its bars are destroyed while the fake source is still in
    // place.
    FakeTickSource source{nullptr, 1, 1000000};
    ScopedTickSource scopedSource{source};
    QWidget window;
    std::vector<int> codes;
};

using V = std::vector<int>;

}  // namespace

TEST_F(KitScrollBarTest, ClampsAndPlacesTheThumb) {
    TKitScrollBar* bar = MakeVertical();
    // The numbers below rest on this length. With a thumb of 16, its travel is 100 - 16 = 84
    // pixels for the range 0 to 100.
    ASSERT_EQ(bar->TrackLength(), 100);
    bar->SetPosition(50);
    EXPECT_EQ(bar->ThumbOffset(), 42);  // round(50 * 84 / 100)
    EXPECT_EQ(bar->Thumb()->y(), bar->TrackRect().Top + bar->ButtonWidth() + 42);
    EXPECT_EQ(bar->Thumb()->height(), 16);

    // Max below Min becomes Min, Min above Max becomes Max; Position follows, silently.
    bar->SetMin(20);
    // Max is raised from 10 to Min, which leaves 20 as the one possible value, so Position is
    // drawn from 50 to 20.
    bar->SetMax(10);
    EXPECT_EQ(bar->Max(), 20);
    EXPECT_EQ(bar->Position(), 20);
    bar->SetMax(100);
    bar->SetMin(150);
    EXPECT_EQ(bar->Min(), 100);
    bar->SetMin(0);
    // -5 is held at 0 and 250 at 100. The check after the loop sees the second.
    for (int wanted : {-5, 250}) bar->SetPosition(wanted);
    EXPECT_EQ(bar->Position(), 100);
    // Position, Min and Max set by the program never call OnScroll, even when the position had to
    // be moved into range.
    EXPECT_EQ(Codes(), V{});

    // Automatic thumb: track + Min - Max, at least 8.
    bar->SetThumbMode(TKitThumbMode::tmAuto);
    // 100 + 0 - 40 gives 60. With Max at 1000 the sum is -900, so the lower limit of 8 applies.
    bar->SetMax(40);
    EXPECT_EQ(bar->Thumb()->height(), 60);
    bar->SetMax(1000);
    EXPECT_EQ(bar->Thumb()->height(), 8);

    // A track no longer than the thumb keeps the thumb at the start; a drag steps by one.
    bar->SetThumbMode(TKitThumbMode::tmFixed);
    bar->SetMax(100);
    // The thumb now fills the track, so there is no travel to divide the range by. Position still
    // holds 50 although the thumb cannot show it.
    bar->SetIntProp(TKitScrollBar::ipThumbLength, 100);
    bar->SetPosition(50);
    EXPECT_EQ(bar->ThumbOffset(), 0);
    Mouse(bar->Thumb(), QEvent::MouseButtonPress, QPoint(5, 50));
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 80), QPointF(bar->Thumb()->mapToGlobal(QPoint(5, 80))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar->Thumb(), &move);
    // Thirty pixels of drag give one step, from 50 to 51, because without travel no distance can
    // be turned into a value.
    EXPECT_EQ(bar->Position(), 51);
    Mouse(bar->Thumb(), QEvent::MouseButtonRelease, QPoint(5, 80));

    // BarWidth sets the thickness; 0 takes the style's extent.
    bar->SetIntProp(TKitScrollBar::ipBarWidth, 20);
    EXPECT_EQ(bar->width(), 20);
    bar->SetIntProp(TKitScrollBar::ipBarWidth, 0);
    // Read from the current style, as the extent differs from one style to another.
    EXPECT_EQ(bar->width(), QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

TEST_F(KitScrollBarTest, ArrowButtonsStepAndNotify) {
    TKitScrollBar* bar = MakeVertical();
    const QPoint inside(3, 3);
    Mouse(bar->BackwardButton(), QEvent::MouseButtonPress, inside);
    Mouse(bar->BackwardButton(), QEvent::MouseButtonRelease, inside);
    EXPECT_EQ(bar->Position(), 0);
    // A step that cannot move the bar is silent: not even scEndScroll is sent.
    EXPECT_EQ(Codes(), V{});
    Mouse(bar->ForwardButton(), QEvent::MouseButtonPress, inside);
    Mouse(bar->ForwardButton(), QEvent::MouseButtonRelease, inside);
    EXPECT_EQ(bar->Position(), 1);
    // scEndScroll comes before the code of the step. The codes ending in Up go with a growing
    // position, so the forward button gives scLineUp.
    EXPECT_EQ(Codes(), (V{scEndScroll, scLineUp}));
    EXPECT_TRUE(bar->hasFocus());  // a tab stop takes the focus on a click
    Mouse(bar->BackwardButton(), QEvent::MouseButtonPress, inside);
    Mouse(bar->BackwardButton(), QEvent::MouseButtonRelease, inside);
    EXPECT_EQ(bar->Position(), 0);
    EXPECT_EQ(Codes(), (V{scEndScroll, scLineDown}));

    // Keys: Page Down calls OnScroll once; arrows step as the buttons, with the ends told.
    bar->SetPosition(50);
    Key(bar, Qt::Key_PageDown);
    EXPECT_EQ(bar->Position(), 60);
    // Here scEndScroll is absent, unlike with a press on the track, though both move by the same
    // page of 10.
    EXPECT_EQ(Codes(), V{scPageUp});
    Key(bar, Qt::Key_PageUp);
    EXPECT_EQ(Codes(), V{scPageDown});
    bar->SetPosition(99);
    Key(bar, Qt::Key_Down);
    EXPECT_EQ(bar->Position(), 100);
    // The step from 99 to 100 sends its own pair first, then a second pair that reports the end.
    EXPECT_EQ(Codes(), (V{scEndScroll, scLineUp, scEndScroll, scBottom}));
    // Left steps back on a vertical bar too, so the arrow keys do not depend on the bar's
    // direction.
    Key(bar, Qt::Key_Left);
    EXPECT_EQ(bar->Position(), 99);
}

TEST_F(KitScrollBarTest, TrackPressRepeatsUntilTheThumbIsUnderThePointer) {
    TKitScrollBar* bar = MakeVertical();
    bar->SetPosition(50);
    // At position 50 the thumb covers 42 to 57, so a pointer at 30 lies before it and the press
    // pages backward.
    const QPoint pointer = TrackPoint(bar, 30);
    Mouse(bar, QEvent::MouseButtonPress, pointer);
    // At 40 the thumb starts at round(33.6) = 34, still past the pointer, so the repeat goes on.
    EXPECT_EQ(bar->Position(), 40);
    EXPECT_EQ(Codes(), (V{scEndScroll, scPageDown}));
    EXPECT_TRUE(bar->Repeating());
    Advance(99);
    EXPECT_EQ(bar->Position(), 40);
    Advance(1);
    // At 30 the thumb starts at round(25.2) = 25 and reaches 40, which takes in the pointer at 30.
    EXPECT_EQ(bar->Position(), 30);  // the thumb now covers the pointer
    EXPECT_EQ(Codes(), (V{scEndScroll, scPageDown}));
    // The next tick finds the pointer over the thumb. It ends the repeat without moving, though
    // the button is still held.
    Advance(100);
    EXPECT_EQ(bar->Position(), 30);
    EXPECT_FALSE(bar->Repeating());
    Mouse(bar, QEvent::MouseButtonRelease, pointer);

    // A release before the next tick ends the repeat; reaching an end is told.
    bar->SetPosition(95);
    Mouse(bar, QEvent::MouseButtonPress, TrackPoint(bar, 5));
    EXPECT_EQ(bar->Position(), 85);
    // Drops the codes of the press above, so that the later check starts from an empty record.
    Codes();
    bar->SetPosition(95);
    Mouse(bar, QEvent::MouseButtonRelease, TrackPoint(bar, 5));
    EXPECT_FALSE(bar->Repeating());
    // At 95 the thumb covers 80 to 95 and the pointer at 99 is past it. The page would lead to 105
    // and is cut to 100, which adds the pair for the end.
    Mouse(bar, QEvent::MouseButtonPress, TrackPoint(bar, 99));
    Mouse(bar, QEvent::MouseButtonRelease, TrackPoint(bar, 99));
    EXPECT_EQ(bar->Position(), 100);
    EXPECT_EQ(Codes(), (V{scEndScroll, scPageUp, scEndScroll, scBottom}));
    bar->SetPosition(5);
    // The thumb starts at round(4.2) = 4, so distance 0 is still track. 5 - 10 is cut to 0 and the
    // start is reported.
    Mouse(bar, QEvent::MouseButtonPress, TrackPoint(bar, 0));
    Mouse(bar, QEvent::MouseButtonRelease, TrackPoint(bar, 0));
    EXPECT_EQ(bar->Position(), 0);
    EXPECT_EQ(Codes(), (V{scEndScroll, scPageDown, scEndScroll, scTop}));
}

TEST_F(KitScrollBarTest, DraggingTracksAndReleasingTellsThePosition) {
    TKitScrollBar* bar = MakeVertical();
    bar->SetPosition(50);
    TKitScrollBarThumb* thumb = bar->Thumb();
    // Takes the point in the thumb's own coordinates, which shift along with the thumb during a
    // drag.
    auto move = [&](QPoint at) {
        QMouseEvent e(QEvent::MouseMove, QPointF(at), QPointF(thumb->mapToGlobal(at)), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(thumb, &e);
    };
    Mouse(thumb, QEvent::MouseButtonPress, QPoint(5, 5));
    EXPECT_TRUE(bar->Dragging());
    EXPECT_TRUE(thumb->Pressed());
    // Kept in bar coordinates, so that later points can be given relative to where the thumb stood
    // at the press.
    const QPoint start = thumb->pos();
    move(QPoint(5, 15));  // ten pixels: round(100 / 84 * 10)
    // 100 / 84 * 10 is 11.9, rounded to 12, and 50 + 12 is 62.
    EXPECT_EQ(bar->Position(), 62);
    EXPECT_EQ(Codes(), V{scTrack});
    // The thumb has moved ten pixels, so this bar point now has another local coordinate, hence
    // mapFrom. The drag is measured from the press and not from the last move, so Position stays
    // 62. scTrack is sent all the same.
    move(thumb->mapFrom(bar, start + QPoint(5, 15)));  // the same point along the bar
    EXPECT_EQ(bar->Position(), 62);
    EXPECT_EQ(Codes(), V{scTrack});
    move(thumb->mapFrom(bar, start + QPoint(5, 200)));
    EXPECT_EQ(bar->Position(), 100);
    // The drag goes far past the end and is cut to 100. The tracking code comes first, then the
    // pair for the end.
    EXPECT_EQ(Codes(), (V{scTrack, scEndScroll, scBottom}));
    Mouse(thumb, QEvent::MouseButtonRelease, QPoint(5, 5));
    EXPECT_FALSE(bar->Dragging());
    EXPECT_EQ(Codes(), (V{scEndScroll, scPosition}));

    // Without AllowMousePos the thumb stays where it is.
    bar->SetAllowMousePos(false);
    Mouse(thumb, QEvent::MouseButtonPress, QPoint(5, 5));
    move(QPoint(5, -30));
    // The pointer goes 35 pixels back, yet neither the move nor the release changes the position
    // or sends a code.
    EXPECT_EQ(bar->Position(), 100);
    Mouse(thumb, QEvent::MouseButtonRelease, QPoint(5, 5));
    EXPECT_EQ(Codes(), V{});
}

TEST_F(KitScrollBarTest, LooksAsPixels) {
    auto* bar = new TKitScrollBar(&window);
    bar->setGeometry(10, 10, 200, 16);
    // Keeps the thumb away from the first track pixels after the backward button, which are
    // sampled below.
    bar->SetPosition(100);  // the thumb at the far end
    bar->show();
    const TRect track = bar->TrackRect();
    const int x0 = track.Left + bar->ButtonWidth() + 4, y0 = track.Top + 4;
    QImage image = Grab(bar);
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
            const int x = x0 + dx, y = y0 + dy;
            // Four neighbouring pixels cover both cases of the pattern: white where x + y is even,
            // the button face where it is odd.
            EXPECT_EQ(image.pixel(x, y) & 0xFFFFFF, (x + y) % 2 == 0 ? 0xFFFFFFu : Rgb(clBtnFace)) << x << "," << y;
        }
    // The user's fill.
    TKitFillObject fill;
    fill.SetStyle(TKitFillStyle::sfBrush);
    fill.SetBrush(TKitBrush{0x0000FF, Qt::SolidPattern});
    bar->SetBack(fill);
    bar->SetBackStyle(TKitBackStyle::bsUser);
    image = Grab(bar);
    EXPECT_EQ(image.pixel(x0, y0) & 0xFFFFFF, 0xFF0000u);
    // The neighbour is checked too. With the dither still in force, one of the two would differ.
    EXPECT_EQ(image.pixel(x0 + 1, y0) & 0xFFFFFF, 0xFF0000u);

    // The buttons of a vertical bar.
    bar->SetKind(TKitScrollBarKind::skVertical);
    bar->setGeometry(10, 10, 16, 150);
    const TRect v = bar->TrackRect();
    // A button takes 15 of the 16 pixels set aside for it and starts one pixel in, at either end
    // of the bar.
    EXPECT_EQ(bar->BackwardButton()->geometry(), QRect(v.Left, v.Top + 1, v.Width(), 15));
    EXPECT_EQ(bar->ForwardButton()->geometry(), QRect(v.Left, v.Bottom - 16 + 1, v.Width(), 15));
    EXPECT_EQ(bar->BackwardButton()->Arrow(), TKitSpinButton::arUp);

    // The focus caret over the thumb, three pixels smaller; HideFocus hides it.
    bar->SetPosition(50);
    // Taken before the bar gets the focus, at the same position, so that the caret is what sets
    // the two pictures apart.
    const QImage unfocused = Grab(bar->Thumb());
    bar->setFocus(Qt::OtherFocusReason);
    Pump();
    ASSERT_TRUE(bar->hasFocus());
    TKitCaret* caret = bar->Thumb()->Caret();
    EXPECT_TRUE(bar->CaretShown());
    EXPECT_EQ(caret->Pos(), QPoint(1, 1));
    EXPECT_EQ(caret->ShapeSize(), QSize(bar->Thumb()->width() - 3, bar->Thumb()->height() - 3));
    const QImage focused = Grab(bar->Thumb());
    // The corner lies outside the caret, which starts at (1, 1), and must not change. Inside, a
    // difference in either of two neighbouring pixels is enough.
    EXPECT_EQ(focused.pixel(0, 0), unfocused.pixel(0, 0));
    EXPECT_TRUE(focused.pixel(2, 2) != unfocused.pixel(2, 2) || focused.pixel(3, 2) != unfocused.pixel(3, 2));
    bar->SetHideFocus(true);
    EXPECT_FALSE(bar->CaretShown());
    // The caret returns without a new setFocus, so HideFocus affects only what is shown.
    bar->SetHideFocus(false);
    EXPECT_TRUE(bar->CaretShown());
    bar->clearFocus();
    Pump();
    EXPECT_FALSE(bar->CaretShown());

    // Disabled: no thumb, both buttons disabled.
    bar->setEnabled(false);
    EXPECT_TRUE(bar->Thumb()->isHidden());
    EXPECT_FALSE(bar->BackwardButton()->isEnabled());
    EXPECT_FALSE(bar->ForwardButton()->isEnabled());
    bar->setEnabled(true);
    EXPECT_FALSE(bar->Thumb()->isHidden());

    // Not a tab stop: a click leaves the focus where it is.
    bar->SetScrollTabStop(false);
    // The focus was cleared above, so a bar that took it on this click would be noticed.
    Mouse(bar, QEvent::MouseButtonPress, TrackPoint(bar, 1));
    Mouse(bar, QEvent::MouseButtonRelease, TrackPoint(bar, 1));
    EXPECT_FALSE(bar->hasFocus());
}

TEST_F(KitScrollBarTest, SettingsObjectAssignsAndApplies) {
    TKitScrollBarObject settings;
    int changes = 0;
    settings.OnChange = [&](QObject*) { ++changes; };
    settings.SetColorProp(0, 0x00FF00);
    settings.SetColorProp(1, 0x0000FF);
    settings.SetIntProp(0, 12);
    settings.SetIntProp(1, 3);
    settings.SetIntProp(2, 7);
    settings.SetBoolProp(0, true);
    settings.SetBoolProp(3, false);
    settings.SetBackStyle(TKitBackStyle::bsUser);
    settings.SetBarWidth(20);
    settings.SetCursor(5);
    // The ten calls above each change a value and notify once. This one repeats the 3 already set
    // and leaves the count at 10.
    settings.SetIntProp(1, 3);  // unchanged: no notification
    EXPECT_EQ(changes, 10);

    TKitScrollBarObject copy;
    copy.Assign(&settings);
    // Compares by index, so the entries that were never set above must agree as well.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(copy.GetIntProp(i), settings.GetIntProp(i));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(copy.GetBoolProp(i), settings.GetBoolProp(i));
    EXPECT_EQ(copy.Cursor(), 5);
    EXPECT_EQ(copy.BarWidth(), 20);
    EXPECT_EQ(copy.Back()->Brush().Color, 0xFF0000u);  // blue

    auto* bar = new TKitScrollBar(&window);
    copy.ApplyTo(bar);
    EXPECT_EQ(bar->Color(), 0x00FF00u);
    EXPECT_EQ(bar->ThumbColor(), 0x0000FFu);
    // The colour must reach the thumb, which is a widget of its own, and not just the bar's
    // property.
    EXPECT_EQ(bar->Thumb()->Color(), 0x0000FFu);
    EXPECT_EQ(bar->ButtonWidth(), 12);
    EXPECT_EQ(bar->SmallChange(), 3);
    EXPECT_EQ(bar->LargeChange(), 7);
    EXPECT_TRUE(bar->Transparent());
    EXPECT_FALSE(bar->AllowMousePos());
    EXPECT_EQ(bar->BackStyle(), TKitBackStyle::bsUser);
    // The bar is horizontal here, so BarWidth becomes its height. On a vertical bar the same
    // setting is the width.
    EXPECT_EQ(bar->height(), 20);
    EXPECT_EQ(bar->Back()->Style(), TKitFillStyle::sfBrush);
    EXPECT_EQ(bar->Cursor(), 0);  // the cursor is not among the settings applied
}

// Whatever road calls OnScroll, the position its handler leaves stays: one it writes into the
// position it is handed, and one it sets on the bar itself (a view that scrolls by its own rules
// and puts the bar where it now stands) while leaving the handed position alone.
TEST_F(KitScrollBarTest, ThePositionTheHandlerLeavesStaysOnEveryRoad) {
    // One way of reaching OnScroll: where the bar starts, the code awaited and the input that
    // brings it about.
    struct Road {
        const char* name;
        int start;
        TKitScrollCode code;
        // It is 2 for the held track, where the first scPageUp comes from the press itself and the
        // second from the repeat.
        int onCall;  // the handler acts on this call with the code
        std::function<void(TKitScrollBar*)> act;
    };
    auto click = [](QWidget* w, QPoint at) {
        Mouse(w, QEvent::MouseButtonPress, at);
        Mouse(w, QEvent::MouseButtonRelease, at);
    };
    // by is a distance in pixels along the bar. From 50, ten pixels would lead to 62 if the
    // handler did not step in.
    auto drag = [](TKitScrollBar* bar, int by, bool release) {
        TKitScrollBarThumb* thumb = bar->Thumb();
        Mouse(thumb, QEvent::MouseButtonPress, QPoint(5, 5));
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5 + by), QPointF(thumb->mapToGlobal(QPoint(5, 5 + by))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(thumb, &move);
        if (release) Mouse(thumb, QEvent::MouseButtonRelease, QPoint(5, 5 + by));
    };
    // The starts suit the codes: 95 and 5 are less than a page from the ends, so one click gets
    // there. From 10, the press leads to 20 and the first repeat to 30, with the pointer at 99
    // still past the thumb.
    const Road roads[] = {
        {"forward arrow", 50, scLineUp, 1, [&](TKitScrollBar* b) { click(b->ForwardButton(), QPoint(3, 3)); }},
        {"backward arrow", 50, scLineDown, 1, [&](TKitScrollBar* b) { click(b->BackwardButton(), QPoint(3, 3)); }},
        {"track after the thumb", 50, scPageUp, 1, [&](TKitScrollBar* b) { click(b, TrackPoint(b, 99)); }},
        {"track before the thumb", 50, scPageDown, 1, [&](TKitScrollBar* b) { click(b, TrackPoint(b, 0)); }},
        {"track held, the repeat", 10, scPageUp, 2,
         [&](TKitScrollBar* b) {
             Mouse(b, QEvent::MouseButtonPress, TrackPoint(b, 99));
             // Long enough for exactly one repeat, which is the second call that the handler waits
             // for.
             Advance(100);
             Mouse(b, QEvent::MouseButtonRelease, TrackPoint(b, 99));
         }},
        {"Page Down", 50, scPageUp, 1, [](TKitScrollBar* b) { Key(b, Qt::Key_PageDown); }},
        {"Page Up", 50, scPageDown, 1, [](TKitScrollBar* b) { Key(b, Qt::Key_PageUp); }},
        {"Down", 50, scLineUp, 1, [](TKitScrollBar* b) { Key(b, Qt::Key_Down); }},
        {"Up", 50, scLineDown, 1, [](TKitScrollBar* b) { Key(b, Qt::Key_Up); }},
        {"thumb dragged", 50, scTrack, 1, [&](TKitScrollBar* b) { drag(b, 10, true); }},
        {"thumb released", 50, scPosition, 1, [&](TKitScrollBar* b) { drag(b, 10, true); }},
        {"end reached", 95, scBottom, 1, [&](TKitScrollBar* b) { click(b, TrackPoint(b, 99)); }},
        {"start reached", 5, scTop, 1, [&](TKitScrollBar* b) { click(b, TrackPoint(b, 0)); }},
    };
    // Each road is taken twice, first with the handler calling SetPosition, then with it writing
    // to the position it was handed.
    for (const bool handed : {false, true}) {
        for (const Road& road : roads) {
            SCOPED_TRACE(std::string(road.name) + (handed ? ", handed position written" : ", bar set by the handler"));
            // A new bar for each road, deleted at the end of the pass, so that no position, focus
            // or running repeat carries over.
            TKitScrollBar* bar = MakeVertical();
            bar->SetPosition(road.start);
            int calls = 0;
            // Replaces the recording handler that MakeVertical installed. bar is captured by
            // value, and the bar is deleted while calls and road still exist.
            bar->OnScroll = [&, bar](QObject*, TKitScrollCode code, int& position) {
                // The code is tested first, so calls counts only the awaited code. Other codes on
                // the same road, such as scEndScroll, pass without effect.
                if (code != road.code || ++calls != road.onCall) return;
                if (handed) position = 37;
                else bar->SetPosition(37);
            };
            road.act(bar);
            // Shows that the awaited code came, and no more often than expected. Otherwise the
            // position check could pass or fail for another reason.
            EXPECT_EQ(calls, road.onCall);
            // For the dragged thumb this covers the release as well: it must not bring back the 62
            // that the pointer stands for.
            EXPECT_EQ(bar->Position(), 37);
            // 37 * 84 / 100 is 31.08, so the thumb must stand at 31: it follows the handler's
            // position and not the one the input asked for.
            EXPECT_EQ(bar->ThumbOffset(), int(std::nearbyint(37 * 84 / 100.0)));
            delete bar;
        }
    }
}
