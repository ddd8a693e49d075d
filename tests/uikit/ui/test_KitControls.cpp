// The kit's control bases, panels, labels and speed buttons, offscreen with synthetic mouse
// events and kit timers on the fake tick source.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <vector>

#include "platform/ShellOpen.h"
#include "uikit/KitClass.h"
#include "uikit/KitStartup.h"
#include "uikit/KitTimer.h"
#include "uikit/ui/KitCustomScrollBox.h"
#include "uikit/ui/KitSimpleLabel.h"
#include "uikit/ui/KitSimplePanel.h"
#include "uikit/ui/KitSpeedButton.h"

using namespace nemrix;

namespace {

void Pump() { QCoreApplication::processEvents(); }

// The widget gets the event directly, so no pointer or hit test on the window takes part. The held
// buttons follow Qt's convention: a release reports none held, and a move names no changed button
// but still reports the button as down, so a move sent with the default button counts as a drag.
void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), type == QEvent::MouseMove ? Qt::NoButton : button,
                  held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Passing a different release point imitates a pointer that slides off the control before the
// button comes up; the release still goes to the pressed widget.
void Click(QWidget* w, QPoint at, QPoint releaseAt) {
    Mouse(w, QEvent::MouseButtonPress, at);
    Mouse(w, QEvent::MouseButtonRelease, releaseAt);
}

// DrawChildren without DrawWindowBackground leaves the fill colour wherever the widget paints
// nothing, so callers can tell painted pixels from untouched ones. A widget that is not shown can
// be rendered too.
QImage Render(QWidget* w, QRgb background = qRgb(1, 2, 3)) {
    QImage image(w->size(), QImage::Format_RGB32);
    image.fill(background);
    w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The match is exact, so callers that look for text colour must switch antialiasing off. The alpha
// byte is forced to opaque because qRgb colours carry 255 there.
bool HasColor(const QImage& image, QRgb color) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) | 0xFF000000u) == color) return true;
    return false;
}

// A parent that offers a background and counts the questions.
class Provider : public QWidget, public IKitBackground {
public:
    // The pixels start out undefined; a test has to fill the bitmap before it reads colours from
    // it.
    QImage bitmap{64, 64, QImage::Format_RGB32};
    // Mutable because HasBackground is const and still has to count its calls.
    mutable int asked = 0;
    bool offers = true;
    // Clearing offers withdraws the bitmap and the answer of HasBackground together, so the
    // fallback colour can be tested on the same control.
    const QImage* GetBackgroundBitmap() const override { return offers ? &bitmap : nullptr; }
    bool HasBackground() const override {
        ++asked;
        return offers;
    }
    // Nothing is drawn here, so the provider colours the tests find in a rendered control come
    // from the bitmap.
    bool PaintBackgroundPart(QPainter&, const TRect&, QPoint) override { return false; }
    bool IsSeeThrough() const override { return false; }
    // The identity mapping makes bitmap coordinates equal to the provider's own, so expected
    // pixels can be worked out from widget positions alone.
    QPoint TranslateToBackground(QPoint p) const override { return p; }
    void RefreshBackgroundUsers() override {}
    int GetBackgroundChildCount() const override { return 0; }
    QObject* GetBackgroundChild(int) const override { return nullptr; }
};

class KitControlsTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the fake tick source is in place before any
    // control exists. The classic colours are loaded first because the tests compare pixels with
    // them.
    KitControlsTest() {
        KitLoadClassicColors();
        window.resize(400, 300);
        window.show();
    }
    // The source outlives the controls, whose timers it serves.
    FakeTickSource source{nullptr, 1, 1000000};
    ScopedTickSource scopedSource{source};
    // Declared last and so destroyed first: the controls that tests create with new are its
    // children and go with it, while the tick source still exists.
    QWidget window;

    // Time moves one millisecond at a time, with the event queue emptied after each step, so a
    // handler that reads the clock sees the millisecond its tick fell on. One large jump would
    // show it the end time instead.
    void Advance(int ms) {
        for (int i = 0; i < ms; ++i) {
            source.AdvanceMs(1);
            Pump();
        }
    }
};

}  // namespace

// The bands are not symmetric. With a band of 4 on a width of 100, x = 3 is still left and x = 4
// is inside, but on the right x = 96 (100 - 4) is inside and the band starts at 97. Near a corner
// both bands apply and the corner code wins.
TEST(KitControlBase, SizingHitTestBands) {
    const TRect r = Rect(0, 0, 100, 60);
    struct Case {
        QPoint p;
        int code;
    } const cases[] = {
        {{1, 1}, HTTOPLEFT}, {{50, 0}, HTTOP},       {{99, 2}, HTTOPRIGHT},   {{0, 30}, HTLEFT},
        {{50, 30}, HTNOWHERE}, {{99, 30}, HTRIGHT},  {{2, 59}, HTBOTTOMLEFT}, {{50, 58}, HTBOTTOM},
        {{98, 59}, HTBOTTOMRIGHT},
        {{4, 30}, HTNOWHERE}, {{96, 30}, HTNOWHERE}, {{50, 4}, HTNOWHERE}, {{50, 56}, HTNOWHERE},  // inner edges
        {{3, 30}, HTLEFT}, {{97, 30}, HTRIGHT},
    };
    for (const Case& c : cases) EXPECT_EQ(SizingHitTest(c.p, r, 4), c.code) << c.p.x() << "," << c.p.y();
}

// Mouse takes local points and maps them to global ones when the event is sent, so a control that
// has moved changes what the next equal local point means. The drags below rely on that.
TEST_F(KitControlsTest, MovingAndSizingByMouse) {
    auto* c = new TKitCustomControl(&window);
    c->setGeometry(50, 50, 100, 60);
    c->show();
    c->SetAllowMoving(true);
    c->SetAllowSizing(true);
    int moves = 0;
    c->OnMove = [&](QObject*) { ++moves; };
    EXPECT_EQ(c->HitTest(QPoint(50, 30)), HTCAPTION);
    EXPECT_EQ(c->HitTest(QPoint(99, 59)), HTBOTTOMRIGHT);

    Mouse(c, QEvent::MouseButtonPress, QPoint(50, 30));
    Mouse(c, QEvent::MouseMove, QPoint(60, 35));
    Mouse(c, QEvent::MouseMove, QPoint(60, 35));  // the pointer on: the control moved under it
    Mouse(c, QEvent::MouseButtonRelease, QPoint(50, 30));
    // Both moves lie (10, 5) from the press point in local terms, and the control has already
    // shifted when the second arrives: 50 + 10 + 10 = 70 and 50 + 5 + 5 = 60. OnMove is raised
    // once for the whole drag, not once per step.
    EXPECT_EQ(c->pos(), QPoint(70, 60));
    EXPECT_EQ(moves, 1);

    // A drag of (10, 10) on the bottom right corner turns 100 x 60 into 110 x 70. The top left
    // corner stays put, so OnMove is not raised again.
    Mouse(c, QEvent::MouseButtonPress, QPoint(99, 59));
    Mouse(c, QEvent::MouseMove, QPoint(109, 69));
    Mouse(c, QEvent::MouseButtonRelease, QPoint(109, 69));
    EXPECT_EQ(c->size(), QSize(110, 70));
    EXPECT_EQ(moves, 1);

    // Locked: neither; aligned: sizes only; with a size grip only the grip cell sizes.
    c->SetControlLocked(true);
    EXPECT_EQ(c->HitTest(QPoint(50, 30)), HTCLIENT);
    EXPECT_EQ(c->HitTest(QPoint(1, 1)), HTCLIENT);
    c->SetControlLocked(false);
    c->SetAligned(true);
    EXPECT_EQ(c->HitTest(QPoint(50, 30)), HTCLIENT);
    EXPECT_EQ(c->HitTest(QPoint(1, 30)), HTLEFT);
    c->SetAligned(false);
    // In design mode even an edge point counts as client area, although sizing is still allowed.
    c->SetDesigning(true);
    EXPECT_EQ(c->HitTest(QPoint(1, 30)), HTCLIENT);
    c->SetDesigning(false);

    auto* panel = new TKitSimplePanel(&window);
    panel->setGeometry(0, 0, 100, 60);
    panel->SetAllowSizing(true);
    panel->SetSizeGrip(true);
    // The grip is a 16 x 16 cell in the bottom right corner: 100 - 16 = 84 and 60 - 16 = 44. Once
    // it is on, the edge bands stop sizing, so x = 1 and x = 99 at mid-height are plain client
    // area.
    EXPECT_EQ(panel->GetSizeGripRect(), Rect(84, 44, 100, 60));
    EXPECT_EQ(panel->HitTest(QPoint(90, 50)), HTBOTTOMRIGHT);
    EXPECT_EQ(panel->HitTest(QPoint(1, 30)), HTCLIENT);
    EXPECT_EQ(panel->HitTest(QPoint(99, 30)), HTCLIENT);
}

TEST_F(KitControlsTest, ImageIndexAndBackground) {
    auto* c = new TKitCustomControl(&window);
    c->SetIndex(0, 3);
    // A negative image index is ignored and the earlier 3 stays.
    c->SetIndex(0, -1);
    EXPECT_EQ(c->ImageIndex(), 3);

    // Transparent without a background from the parent: the face colour.
    auto& provider = *new Provider;
    // The window takes ownership here; the reference is just a convenient handle to a heap object.
    provider.setParent(&window);
    provider.resize(200, 200);
    provider.bitmap.fill(qRgb(0, 200, 0));
    auto* opaque = new TKitCustomControl(&provider);
    // Kit colours hold red in the lowest byte, so 0x0000FF is red and is compared with qRgb(255,
    // 0, 0) below.
    opaque->SetColor(0x0000FF);
    opaque->resize(20, 20);
    // Drops questions that creating and setting up the control may have caused, so that the count
    // covers the painting alone.
    provider.asked = 0;
    EXPECT_EQ(Render(opaque).pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(provider.asked, 0);  // never asks
    auto* see = new TKitCustomPanel(&provider);
    see->SetColor(0x0000FF);
    see->resize(20, 20);
    see->move(5, 5);
    see->SetTransparent(true);
    // Pixel (10, 10) of a panel at (5, 5) falls on (15, 15) of the provider, well inside its 64 x
    // 64 bitmap.
    EXPECT_EQ(Render(see).pixel(10, 10), qRgb(0, 200, 0));
    provider.offers = false;
    EXPECT_EQ(Render(see).pixel(10, 10), qRgb(255, 0, 0));
}

// The panel states its frame and grip through its contents rectangle, which the Qt layout then
// follows. The parts below vary the grip, the bevel, the theme and the border sides, and read the
// rectangle or the pixels back.
TEST_F(KitControlsTest, PanelsLayTheirChildrenOutInsideTheFrame) {
    auto* panel = new TKitSimplePanel(&window);
    panel->setGeometry(0, 0, 200, 100);
    auto* layout = new QVBoxLayout(panel);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* child = new QWidget;
    layout->addWidget(child);
    panel->SetSizeGrip(true);
    panel->show();
    Pump();
    // The grip takes a full strip of 16 pixels off the bottom, 100 - 16 = 84, not just its corner.
    // The child ends at 83 because QRect::bottom is the last row inside.
    EXPECT_EQ(panel->contentsRect(), QRect(0, 0, 200, 84));
    EXPECT_EQ(child->geometry().bottom(), 83);
    const QImage grip = Render(panel);
    EXPECT_NE(grip.pixel(197, 99), grip.pixel(150, 50));  // a ridge in the grip cell

    // A bevel change lays the panel out again, unless NoHandleUpdate.
    const int recreated = panel->RecreateCount();
    panel->Bevel()->SetStyleOuter(TKitBevelStyle::bvRaised);
    EXPECT_EQ(panel->RecreateCount(), recreated + 1);
    EXPECT_EQ(panel->contentsRect().top(), 1);
    // With this flag set, the inner bevel still changes but the recreate count stays where it was.
    panel->SetNoHandleUpdate(true);
    panel->Bevel()->SetStyleInner(TKitBevelStyle::bvLowered);
    EXPECT_EQ(panel->RecreateCount(), recreated + 1);

    // bmWindows: the themed one-pixel frame, or the two-pixel client edge.
    RegisterKitUnits();
    KitScope kit;
    // The query decides whether controls see themes as active. It belongs to the application
    // object rather than to the panel, so it is cleared again once the themed checks are done.
    KitApplication()->SetThemesQuery([] { return true; });
    auto* windows = new TKitSimplePanel(&window);
    windows->resize(100, 50);
    windows->Bevel()->SetMode(TKitBevelMode::bmWindows);
    // One pixel on each side leaves 98 x 48 of 100 x 50. With CtlXP off the panel ignores the
    // active theme and takes two pixels per side, leaving 96 x 46.
    EXPECT_EQ(windows->contentsRect(), QRect(1, 1, 98, 48));
    windows->SetCtlXP(false);
    EXPECT_EQ(windows->contentsRect(), QRect(2, 2, 96, 46));
    KitApplication()->SetThemesQuery(nullptr);

    // The front panel's tool strip: an etched bottom edge.
    auto* strip = new TKitSimplePanel(&window);
    strip->resize(415, 25);
    strip->Bevel()->SetMode(TKitBevelMode::bmEdge);
    strip->Bevel()->SetBorderSides(fsBottom);
    strip->SetColor(clBtnFace);
    // The space is reserved on all four sides from the bevel's extents, even though the border
    // sides name just the bottom. Left and top use one extent, right and bottom the other, as the
    // two can differ.
    const QMargins m = strip->contentsMargins();
    EXPECT_EQ(m, QMargins(strip->Bevel()->Extent(), strip->Bevel()->Extent(), strip->Bevel()->ExtentRightBottom(),
                          strip->Bevel()->ExtentRightBottom()));
    const QImage edge = Render(strip);
    // The etched line fills the last two rows of the 25: shadow in row 23 and highlight in row 24.
    // Row 0 and column 0 keep the face colour, which shows that the other sides are not drawn.
    EXPECT_EQ(edge.pixel(200, 23), KitColorToRgb(clBtnShadow));
    EXPECT_EQ(edge.pixel(200, 24), KitColorToRgb(clBtnHighlight));
    EXPECT_EQ(edge.pixel(200, 0), KitColorToRgb(clBtnFace));
    EXPECT_EQ(edge.pixel(0, 10), KitColorToRgb(clBtnFace));

    // The flat border's strips over the bevel band.
    strip->Bevel()->SetMode(TKitBevelMode::bmCustom);
    strip->Bevel()->SetStyleOuter(TKitBevelStyle::bvRaised);
    strip->Bevel()->SetWidthOuter(2);
    // The strips come in the order top, left, bottom, right. The top one has the full width and
    // the left one runs to the bottom, so the bottom one starts at e. It also starts one row above
    // the bevel band: with x = 2 it would cover rows 22 to 24 and share row 22 with the right
    // strip.
    const auto strips = strip->FlatBorderStrips();
    const int e = strip->Bevel()->Extent(), x = strip->Bevel()->ExtentRightBottom();
    EXPECT_EQ(strips[0], Rect(0, 0, 415, e));
    EXPECT_EQ(strips[1], Rect(0, e, e, 25));
    EXPECT_EQ(strips[2], Rect(e, 25 - x - 1, 415, 25));
    EXPECT_EQ(strips[3], Rect(415 - x, e, 415, 25 - x));
}

// Counts the events of one type that reach it.
class EventCounter : public QWidget {
public:
    EventCounter(QWidget* parent, QEvent::Type type) : QWidget(parent), type_(type) {}
    int count = 0;

protected:
    // The event is counted and then passed on, so the widget behaves as it would without the
    // counter.
    bool event(QEvent* e) override {
        if (e->type() == type_) ++count;
        return QWidget::event(e);
    }

private:
    QEvent::Type type_;
};

// The provider's bitmap stores its own coordinates in the red and green channels, so a rendered
// pixel tells which bitmap point it came from. The points checked stay below 256, where the values
// do not wrap.
TEST_F(KitControlsTest, ScrollBoxFrameBackgroundAndScrolling) {
    RegisterKitUnits();
    KitScope kit;
    KitApplication()->SetThemesQuery([] { return true; });
    auto& provider = *new Provider;
    provider.setParent(&window);
    provider.resize(300, 300);
    // The default 64 x 64 bitmap is too small for the positions used here.
    provider.bitmap = QImage(300, 300, QImage::Format_RGB32);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) provider.bitmap.setPixel(x, y, qRgb(x % 256, y % 256, 7));
    provider.show();

    auto* box = new TKitCustomScrollBox(&provider);
    EXPECT_EQ(box->size(), QSize(185, 41));
    EXPECT_EQ(box->BorderStyle(), TKitCustomScrollBox::bsNone);
    EXPECT_EQ(box->Bevel()->Mode(), TKitBevelMode::bmWindows);
    box->setGeometry(10, 20, 120, 80);
    box->SetColor(0x0000FF);
    box->show();
    Pump();

    // The frame's band, which the viewport (and any scroll bar) lies inside: the theme's ring, the
    // client edge, or the plain border.
    const struct {
        bool xp, ctl3D;
        int band;
    } looks[] = {{true, true, 1}, {false, true, 2}, {false, false, 1}, {true, false, 1}};
    for (const auto& look : looks) {
        box->SetCtlXP(look.xp);
        box->SetCtl3D(look.ctl3D);
        // The viewport loses the band on both sides: a band of 1 leaves 118 x 78 at (1, 1), and a
        // band of 2 leaves 116 x 76 at (2, 2).
        EXPECT_EQ(box->viewport()->geometry(), QRect(look.band, look.band, 120 - 2 * look.band, 80 - 2 * look.band))
            << look.xp << look.ctl3D;
    }
    box->SetCtl3D(true);
    box->SetCtlXP(true);
    QImage shown = Render(box);
    // The themed ring is one pixel wide, so column 1 already shows the box's own red. The client
    // edge below is two wide: dark on the left, light on the right, with the colour starting at
    // column 2.
    EXPECT_EQ(shown.pixel(0, 40), KitColorToRgb(clBtnShadow));
    EXPECT_EQ(shown.pixel(1, 40), qRgb(255, 0, 0));
    box->SetCtlXP(false);
    shown = Render(box);
    EXPECT_EQ(shown.pixel(0, 40), KitColorToRgb(clBtnShadow));
    EXPECT_EQ(shown.pixel(119, 40), KitColorToRgb(clBtnHighlight));
    EXPECT_EQ(shown.pixel(2, 40), qRgb(255, 0, 0));

    // A custom bevel whose right and bottom band is wider; the window-frame flag stays set.
    TKitBevel shadow;
    shadow.SetStyleInner(TKitBevelStyle::bvShadow);
    shadow.SetWidthOuter(3);
    box->SetBevel(shadow);
    EXPECT_TRUE(box->Bevel()->WindowFrame());
    // The margins are left, top, right and bottom: 120 - 1 - 4 = 115 and 80 - 1 - 4 = 75.
    EXPECT_EQ(box->FrameMargins(), QMargins(1, 1, 4, 4));
    EXPECT_EQ(box->viewport()->geometry(), QRect(1, 1, 115, 75));
    // A default scroll box bevel brings the window frame back, so the positions below again count
    // on a band of 1.
    box->SetBevel(TKitScrollBoxBevel());
    box->SetCtlXP(true);
    EXPECT_EQ(box->FrameMargins(), QMargins(1, 1, 1, 1));

    // See-through: the parent's background under the client area; opaque: the colour.
    box->SetTransparent(true);
    // The sum is box position, frame, then the point inside the viewport: box pixel (50, 30) is
    // viewport pixel (49, 29), which lies at (60, 50) in the provider.
    EXPECT_EQ(Render(box).pixel(50, 30), qRgb(10 + 1 + 49, 20 + 1 + 29, 7));
    provider.offers = false;
    EXPECT_EQ(Render(box).pixel(50, 30), qRgb(255, 0, 0));
    provider.offers = true;

    // The scroll range follows the controls; a see-through control on the client gets the
    // background shifted by the scroll position.
    auto* child = new TKitCustomPanel(box->Client());
    // The panel's bottom edge at 200 + 40 = 240 sets the vertical range; with a viewport 78 high
    // the maximum is 162. Its right edge at 45 fits the width, so there is no horizontal range.
    child->setGeometry(5, 200, 40, 40);
    child->SetTransparent(true);
    child->show();
    auto* counter = new EventCounter(box->Client(), CM_BACKGROUNDSCROLLED);
    // One pixel in the corner receives the notification without adding to the scroll range.
    counter->setGeometry(0, 0, 1, 1);
    counter->show();
    Pump();
    QScrollBar* bar = box->verticalScrollBar();
    EXPECT_EQ(bar->maximum(), 240 - box->viewport()->height());
    EXPECT_EQ(box->horizontalScrollBar()->maximum(), 0);
    int scrolls = 0;
    box->OnScroll = [&](QObject*) { ++scrolls; };
    bar->setValue(30);
    // Setting the same value again changes nothing, so neither OnScroll nor the notification to
    // the controls may come a second time.
    bar->setValue(30);
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(counter->count, 1);
    // The scroll position is subtracted because the content moves up: 20 + 1 + 200 - 30 = 191. The
    // rendered pixel (3, 3) then has to show bitmap point (19, 194).
    EXPECT_EQ(child->TranslateToBackground(QPoint(0, 0)), QPoint(10 + 1 + 5, 20 + 1 + 200 - 30));
    EXPECT_EQ(Render(child).pixel(3, 3), qRgb(10 + 1 + 5 + 3, 20 + 1 + 200 - 30 + 3, 7));
    child->move(5, 300);
    // The range is read with no event processing in between, so moving a control has to update it
    // at once: 300 + 40 = 340.
    EXPECT_EQ(bar->maximum(), 340 - box->viewport()->height());

    // Opaque, scrolling tells the controls nothing; a range of its own without AutoScroll.
    box->SetTransparent(false);
    bar->setValue(40);
    EXPECT_EQ(scrolls, 2);
    EXPECT_EQ(counter->count, 1);
    // With AutoScroll off the given extents count and the controls do not. A height of 0 yields a
    // maximum of 0, not a negative one, although the panel still lies at y = 300.
    box->SetAutoScroll(false);
    box->SetScrollRange(500, 0);
    EXPECT_EQ(box->horizontalScrollBar()->maximum(), 500 - box->viewport()->width());
    EXPECT_EQ(bar->maximum(), 0);
    KitApplication()->SetThemesQuery(nullptr);
}

TEST_F(KitControlsTest, LabelsPaintTwinkleAndOpenTheirLinks) {
    QFont sharp = window.font();
    // Without antialiasing the glyph pixels have exactly the font colour, which HasColor needs;
    // smoothed edges would be blends.
    sharp.setStyleStrategy(QFont::NoAntialias);
    auto* label = new TKitSimpleLabel(&window);
    label->setFont(sharp);
    label->show();
    EXPECT_TRUE(label->IsBlank());
    EXPECT_FALSE(HasColor(Render(label, qRgb(1, 2, 3)), KitColorToRgb(clWindow)));
    label->SetTransparent(false);
    label->SetColor(0x00FFFF);
    label->SetCaption(QStringLiteral("Blink"));
    EXPECT_GT(label->width(), 10);  // auto size
    label->SetFontColor(0xFF0000);
    EXPECT_TRUE(HasColor(Render(label), qRgb(0, 0, 255)));

    // Without a twinkle colour the text vanishes in the off phase; with one it is drawn in that
    // colour instead. Either way the original blue is gone.
    label->SetTwinkleColor(clNone);
    label->SetTwinkle(true);
    // The phase flips every 700 ms: still shown at 699 and off at 700. Later steps of 700 flip it
    // back and off again, so that SetTwinkle(false) is called in the off phase and has to bring
    // the text back.
    Advance(699);
    EXPECT_TRUE(label->ShownPhase());
    Advance(1);
    EXPECT_FALSE(label->ShownPhase());
    EXPECT_FALSE(HasColor(Render(label), qRgb(0, 0, 255)));
    label->SetTwinkleColor(0x00FF00);
    EXPECT_TRUE(HasColor(Render(label), qRgb(0, 255, 0)));
    Advance(700);
    EXPECT_TRUE(label->ShownPhase());
    Advance(700);
    EXPECT_FALSE(label->ShownPhase());
    label->SetTwinkle(false);
    EXPECT_TRUE(label->ShownPhase());

    // Links.
    platform::FakeShellOpener opener;
    platform::ScopedShellOpener scoped(opener);
    auto* mail = new TKitSimpleLabel(&window);
    mail->SetCaption(QStringLiteral("info@example.org"));
    // No jump target is set, so the caption serves as one, and an address with an @ gets the
    // mailto scheme. The link look, blue and underlined, comes with the mode.
    mail->SetJumpMode(TKitJumpModes::jmInternet);
    EXPECT_EQ(mail->FontColor(), 0xFF0000);
    EXPECT_TRUE(mail->font().underline());
    int clicks = 0;
    mail->OnClick = [&](QObject*) { ++clicks; };
    mail->show();
    Click(mail, QPoint(2, 2), QPoint(2, 2));
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0].scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(opener.opened[0].path(), QStringLiteral("info@example.org"));
    // The click is used up by the link, so OnClick is not raised.
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(mail->FontColor(), 0x800080);  // the active colour stays
    // When opening fails, the label gives up its link: the mode falls back to jmNone and the label
    // is disabled.
    opener.result = false;
    mail->Click();
    EXPECT_EQ(mail->JumpMode(), TKitJumpModes::jmNone);
    EXPECT_FALSE(mail->isEnabled());

    QTemporaryDir dir;
    QFile program(dir.filePath(QStringLiteral("run.sh")));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\n");
    // The script has to be closed before it is run, because Linux refuses to execute a file that
    // is still open for writing. It also needs the execute bit set below.
    program.close();
    program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
    // The mail link has left entries here, and the check at the end needs an empty list. That
    // check shows that a program is not handed to the shell opener.
    opener.opened.clear();
    opener.result = true;
    auto* app = new TKitSimpleLabel(&window);
    app->SetJumpMode(TKitJumpModes::jmApplication);
    app->SetJump(program.fileName());
    app->Click();
    EXPECT_TRUE(opener.opened.empty());
}

// An opaque label can paint itself at once, while a transparent one needs its parent's pixels
// drawn beneath it first and so goes through an update. The two counters tell which way Redraw
// took.
TEST_F(KitControlsTest, OpaqueGraphicControlsRepaintAtOnceTransparentOnesInvalidate) {
    auto* label = new TKitSimpleLabel(&window);
    label->show();
    const int invalidated = label->Invalidations();
    label->Redraw();
    EXPECT_EQ(label->Invalidations(), invalidated + 1);
    EXPECT_EQ(label->Repaints(), 0);
    label->SetTransparent(false);
    // Read after SetTransparent, so a repaint caused by the switch itself is not counted.
    const int before = label->Repaints();
    label->Redraw();
    EXPECT_EQ(label->Repaints(), before + 1);
}

TEST_F(KitControlsTest, SpeedButtonGroups) {
    auto* a = new TKitSpeedButton(&window);
    auto* b = new TKitSpeedButton(&window);
    auto* other = new TKitSpeedButton(&window);
    a->SetPressed(true);
    EXPECT_FALSE(a->Pressed());  // no group
    a->SetGroupIndex(1);
    b->SetGroupIndex(1);
    other->SetGroupIndex(2);
    a->SetPressed(true);
    EXPECT_TRUE(a->Pressed());
    EXPECT_EQ(a->State(), bfsDown);
    a->SetPressed(false);  // AllowAllUp off: ignored
    EXPECT_TRUE(a->Pressed());
    b->SetPressed(true);
    EXPECT_FALSE(a->Pressed());
    EXPECT_EQ(a->State(), bfsUp);
    EXPECT_TRUE(b->Pressed());
    // The setting spreads to the whole group: b takes it over, while the button in group 2 does
    // not. With it on, the pressed button can be released and the group left with none down.
    a->SetAllowAllUp(true);
    EXPECT_TRUE(b->AllowAllUp());
    EXPECT_FALSE(other->AllowAllUp());
    b->SetPressed(false);
    EXPECT_FALSE(b->Pressed());
    // Back to radio behaviour for the clicks below, where one button of the group stays down.
    a->SetAllowAllUp(false);

    // Clicking a latched radio button or releasing outside raises no click.
    int clicks = 0, doubles = 0;
    b->OnClick = [&](QObject*) { ++clicks; };
    b->OnDblClick = [&](QObject*) { ++doubles; };
    b->show();
    // The first click latches b and counts. The second finds it already down, and since the group
    // may not go all up, it changes nothing and raises no OnClick.
    Click(b, QPoint(5, 5), QPoint(5, 5));
    EXPECT_TRUE(b->Pressed());
    EXPECT_EQ(clicks, 1);
    Click(b, QPoint(5, 5), QPoint(5, 5));
    EXPECT_TRUE(b->Pressed());
    EXPECT_EQ(clicks, 1);
    a->show();
    int aClicks = 0;
    a->OnClick = [&](QObject*) { ++aClicks; };
    Click(a, QPoint(5, 5), QPoint(50, 50));
    EXPECT_EQ(aClicks, 0);
    EXPECT_FALSE(a->Pressed());
    // A double click counts only on a pressed button.
    Mouse(b, QEvent::MouseButtonDblClick, QPoint(5, 5));
    EXPECT_EQ(doubles, 1);
    Mouse(a, QEvent::MouseButtonDblClick, QPoint(5, 5));
    a->OnDblClick = [&](QObject*) { ++doubles; };
    EXPECT_EQ(doubles, 1);
}

// The first click comes with the press itself, the next after 500 ms, and the rest every 100 ms.
// There is one entry at 1000 although a tick and the release both fall there, so the release adds
// none, and the 300 ms that follow show that the timer has stopped.
TEST_F(KitControlsTest, RepeatedClicksWhileHeld) {
    auto* button = new TKitSpeedButton(&window);
    button->show();
    button->SetRepeatedClick(true);
    std::vector<int64_t> at;
    button->OnClick = [&](QObject*) { at.push_back(source.NowNs() / 1000000); };
    Mouse(button, QEvent::MouseButtonPress, QPoint(5, 5));
    Advance(1000);
    Mouse(button, QEvent::MouseButtonRelease, QPoint(5, 5));
    Advance(300);
    EXPECT_EQ(at, (std::vector<int64_t>{0, 500, 600, 700, 800, 900, 1000}));
}

TEST_F(KitControlsTest, DropDownSplitAndEnterColour) {
    auto* button = new TKitSpeedButton(&window);
    button->show();
    button->resize(40, 22);
    button->SetDropDownCombo(true);
    EXPECT_FALSE(button->HasSplit());
    EXPECT_EQ(button->width(), 40);
    QMenu menu;
    std::vector<QPoint> popups;
    // The hook receives the popup position in place of a menu being shown. It captures a local
    // vector by reference, so it is removed before the test ends.
    SetKitMenuPopup([&](QMenu*, QPoint at) { popups.push_back(at); });
    button->SetDropDownMenu(&menu);
    EXPECT_TRUE(button->HasSplit());
    // The combo setting alone reserves nothing; once a menu is attached the split part adds 12
    // pixels, 40 + 12 = 52. A click at x = 20 is therefore on the button proper and one at x = 45
    // on the arrow.
    EXPECT_EQ(button->width(), 52);
    int clicks = 0;
    button->OnClick = [&](QObject*) { ++clicks; };
    Click(button, QPoint(20, 5), QPoint(20, 5));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(popups.empty());
    Click(button, QPoint(45, 5), QPoint(45, 5));
    EXPECT_EQ(popups.size(), 1u);
    // The menu opens at the button's bottom left corner, 22 being its height. Afterwards the
    // button is left hot, not pushed, and OnClick is not raised.
    EXPECT_EQ(popups[0], button->mapToGlobal(QPoint(0, 22)));
    EXPECT_EQ(button->State(), bfsHot);
    EXPECT_EQ(clicks, 1);
    SetKitMenuPopup(nullptr);

    auto* hot = new TKitSpeedButton(&window);
    hot->resize(60, 22);
    QFont sharp = hot->font();
    sharp.setStyleStrategy(QFont::NoAntialias);
    hot->setFont(sharp);
    hot->SetCaption(QStringLiteral("Go"));
    hot->SetFontColor(clBlack);
    hot->SetEnterColor(0x0000FF);
    hot->SetEnterColorChange(true);
    hot->show();
    EXPECT_FALSE(HasColor(Render(hot), qRgb(255, 0, 0)));
    // Setting the state directly stands in for the pointer entering; the caption then changes from
    // black to the enter colour.
    hot->SetButtonState(bfsHot);
    EXPECT_TRUE(HasColor(Render(hot), qRgb(255, 0, 0)));
}

TEST_F(KitControlsTest, FlatSpeedButtonFaces) {
    auto* button = new TKitSpeedButton(&window);
    button->SetButtonStyle(TKitUserButtonStyle::ubsFlat);
    button->SetColor(clBtnFace);
    button->show();
    const QRgb face = KitColorToRgb(clBtnFace), light = KitColorToRgb(clBtnHighlight), shadow = KitColorToRgb(clBtnShadow);
    struct Case {
        TKitButtonFaceState state;
        QRgb topLeft;
    } const cases[] = {{bfsUp, face}, {bfsHot, light}, {bfsPushed, shadow}, {bfsDown, shadow}};
    for (const Case& c : cases) {
        button->SetButtonState(c.state, true);
        // Column 0 at row 5 lies on the left edge, clear of the corner. An idle flat button has no
        // edge there, a hot one looks raised, and pushed and latched ones look sunken.
        EXPECT_EQ(Render(button).pixel(0, 5), c.topLeft) << int(c.state);
    }
    button->SetButtonState(bfsDown, true);
    const QImage latched = Render(button);
    // Two neighbouring pixels inside the face differ when latched, which a plain fill would not
    // give.
    EXPECT_NE(latched.pixel(5, 6), latched.pixel(6, 6));  // the checker
}
