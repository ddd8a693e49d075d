/*
 * Exercises a push button widget by handing it synthetic Qt events and direct calls, then reading
 * its state back through getters, callbacks and rendered pixels. The mouse helpers deliver events
 * synchronously, so a test can check the outcome on the very next line without running an event
 * loop. Clicks are counted through the button's OnClick callback, and repeat behaviour is driven
 * either by calling the timer ticks by hand or by spinning the loop with short intervals. Later
 * tests put the button inside dialogs and parent widgets to check modal results, Enter and Escape,
 * cursor, popup menu and help lookup.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include "common/TestSupport.h"
#include "core/ui/QMXButton.h"
#include "platform/Help.h"

using nemrix::TQMXButton;
using nemrix::TQMXCustomButton;

namespace {

// sendEvent goes straight to the given widget without hit testing, so a position outside its
// bounds still reaches it. As in real Qt events, a move carries no causing button, while `buttons`
// is the state after the event: the left button for a press, none for a release.
void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
    QMouseEvent ev(type, QPointF(pos), QPointF(w->mapToGlobal(pos)),
                   type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &ev);
}
void Press(QWidget* w, QPoint pos = {5, 5}) { SendMouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton); }
void Release(QWidget* w, QPoint pos = {5, 5}) { SendMouse(w, QEvent::MouseButtonRelease, pos, Qt::NoButton); }
void MoveHeld(QWidget* w, QPoint pos) { SendMouse(w, QEvent::MouseMove, pos, Qt::LeftButton); }

struct Counter {
    int clicks = 0;
    // The callback captures `this`, so the counter must stay at its address for as long as the
    // button can still fire.
    void Attach(TQMXCustomButton& b) {
        b.OnClick = [this](TQMXCustomButton*) { ++clicks; };
    }
};

}  // namespace

TEST(QMXButton, DefaultsOfANewButton) {
    TQMXButton b;
    EXPECT_EQ(b.size(), QSize(75, 25));
    EXPECT_EQ(b.ButtonStyle(), TQMXCustomButton::stFlat);
    EXPECT_EQ(b.ButtonKind(), TQMXCustomButton::skCustom);
    EXPECT_EQ(b.NumGlyphs(), 2);
    EXPECT_EQ(b.Spacing(), 4);
    EXPECT_EQ(b.SpacingLayout(), 3);
    EXPECT_EQ(b.RepeatStartInterval(), 50);
    EXPECT_EQ(b.RepeatInterval(), 50);
    EXPECT_FALSE(b.RepeatAction());
    EXPECT_EQ(b.HotTrackColor(), QColor(0, 0, 255));
    EXPECT_EQ(b.PopupMenuMarkGap(), 5);
}

TEST(QMXButton, ClickedOnceOnRelease) {
    for (bool repeat : {false, true}) {
        TQMXButton b;
        b.SetRepeatAction(repeat);
        Counter c;
        c.Attach(b);
        Press(&b);
        EXPECT_EQ(c.clicks, 0);
        // The timers start with the press, and only when repeat is on; the release must stop them
        // in both cases.
        EXPECT_EQ(b.RepeatTimersRunning(), repeat);
        Release(&b);
        EXPECT_EQ(c.clicks, 1) << "repeat " << repeat;
        EXPECT_FALSE(b.RepeatTimersRunning());
    }
}

TEST(QMXButton, HeldButtonRepeatsOnTimerTicks) {
    TQMXButton b;
    b.SetRepeatAction(true);
    Counter c;
    c.Attach(b);
    Press(&b);
    b.StartTimerTick();  // start delay over: repeat timer runs, no event yet
    EXPECT_EQ(c.clicks, 0);
    // The ticks are called directly, so the count does not depend on elapsed time: five ticks give
    // 5 clicks, and the release adds the sixth.
    for (int i = 0; i < 5; ++i) b.RepeatTimerTick();
    EXPECT_EQ(c.clicks, 5);
    Release(&b);
    EXPECT_EQ(c.clicks, 6);  // the normal click on release
}

TEST(QMXButton, HeldButtonRepeatsWithRealTimers) {
    TQMXButton b;
    b.SetRepeatAction(true);
    b.SetRepeatStartInterval(10);
    b.SetRepeatInterval(10);
    Counter c;
    c.Attach(b);
    Press(&b);
    // Waits for at least 3 rather than exactly 3, because several ticks may be handled before the
    // condition is looked at again.
    ASSERT_TRUE(nemrix::test::SpinUntil([&] { return c.clicks >= 3; }, 10000));
    // The number of repeats is open, so the count is taken just before the release. No event loop
    // runs between the two, hence exactly one more click.
    const int before = c.clicks;
    Release(&b);
    EXPECT_EQ(c.clicks, before + 1);
    EXPECT_FALSE(b.RepeatTimersRunning());
}

TEST(QMXButton, WithoutRepeatHoldingFiresNothingUntilRelease) {
    TQMXButton b;
    Counter c;
    c.Attach(b);
    Press(&b);
    // Both ticks are forced although repeat is off: the handlers themselves must fire nothing, not
    // merely stay unscheduled.
    b.StartTimerTick();
    b.RepeatTimerTick();
    EXPECT_EQ(c.clicks, 0);
    Release(&b);
    EXPECT_EQ(c.clicks, 1);
}

TEST(QMXButton, LeavingWhileHeldStopsRepeatAndClick) {
    TQMXButton b;
    b.SetRepeatAction(true);
    Counter c;
    c.Attach(b);
    int outs = 0;
    b.OnMouseOut = [&](TQMXCustomButton*) { ++outs; };
    Press(&b);
    b.StartTimerTick();
    b.RepeatTimerTick();
    EXPECT_EQ(c.clicks, 1);
    // x = 200 lies outside the default width of 75. The one click so far came from the repeat
    // tick; leaving ends the repeat, and the release out there adds nothing, so the count stays 1.
    MoveHeld(&b, {200, 5});
    EXPECT_EQ(outs, 1);
    EXPECT_TRUE(b.MouseOutside());
    EXPECT_FALSE(b.RepeatTimersRunning());
    Release(&b, {200, 5});
    EXPECT_EQ(c.clicks, 1);
}

TEST(QMXButton, DisabledButtonIgnoresThePress) {
    TQMXButton b;
    Counter c;
    c.Attach(b);
    b.setEnabled(false);
    Press(&b);
    Release(&b);
    EXPECT_EQ(c.clicks, 0);
    EXPECT_FALSE(b.Pressed());
}

TEST(QMXButton, GlyphCountFollowsThePicture) {
    struct Case {
        int width, height, previous, expected;
    };
    const Case cases[] = {
        {64, 16, 2, 4},   // four images side by side
        {80, 16, 2, 1},   // five would be more than four
        {40, 16, 3, 3},   // not a multiple: keeps the count
        {20, 16, 3, 1},   // not a multiple and less than two widths
        {16, 16, 2, 1},
        {32, 16, 1, 2},
    };
    for (const Case& c : cases) {
        TQMXButton b;
        b.SetNumGlyphs(c.previous);
        // A new button is already skCustom, so another kind is set first; otherwise the check that
        // a glyph of one's own turns the kind back to skCustom would prove nothing.
        b.SetButtonKind(TQMXCustomButton::skOK);
        QImage img(c.width, c.height, QImage::Format_RGB32);
        img.fill(Qt::white);
        // Set again because choosing a dialog kind brings its own glyph count of 1, which would
        // replace the previous count that the "keeps the count" case relies on.
        b.SetNumGlyphs(c.previous);
        b.SetGlyph(img);
        EXPECT_EQ(b.NumGlyphs(), c.expected) << c.width << "x" << c.height;
        EXPECT_EQ(b.ButtonKind(), TQMXCustomButton::skCustom);
    }
}

TEST(QMXButton, MarginColoursFollowStyleUntilChanged) {
    TQMXButton b;
    // The expected colours are read from the palette, so the test holds under whatever theme the
    // application runs with.
    const QColor hi = QApplication::palette().color(QPalette::Light);
    const QColor sh = QApplication::palette().color(QPalette::Dark);
    b.SetButtonStyle(TQMXCustomButton::stFrameLowered);
    EXPECT_EQ(b.ColorMarginLeftTop(), sh);
    EXPECT_EQ(b.ColorMarginRightBottom(), hi);
    b.SetButtonStyle(TQMXCustomButton::stDefault);
    EXPECT_EQ(b.ColorMarginRightBottom(), QColor(Qt::black));
    // Setting one margin colour switches the margin style to cmCustom, and later button styles
    // then leave the colour alone. Going back to cmDefault derives both colours again from the
    // current style, here stRaised: light at the left top, dark at the right bottom.
    b.SetColorMarginLeftTop(QColor(Qt::red));
    EXPECT_EQ(b.ColorMarginStyle(), TQMXCustomButton::cmCustom);
    b.SetButtonStyle(TQMXCustomButton::stRaised);
    EXPECT_EQ(b.ColorMarginLeftTop(), QColor(Qt::red));
    b.SetColorMarginStyle(TQMXCustomButton::cmDefault);
    EXPECT_EQ(b.ColorMarginLeftTop(), hi);
    EXPECT_EQ(b.ColorMarginRightBottom(), sh);
}

TEST(QMXButton, FaceStylesKeepTheButtonFaceColour) {
    const QColor face = QApplication::palette().color(QPalette::Button);
    TQMXButton b;
    b.SetButtonStyle(TQMXCustomButton::stFrameRaised);
    b.SetColor(QColor(Qt::green));
    EXPECT_EQ(b.Color(), face);
    b.SetButtonStyle(TQMXCustomButton::stRaised);
    b.SetColor(QColor(Qt::green));
    EXPECT_EQ(b.Color(), QColor(Qt::green));
}

TEST(QMXButton, RaisedFrameSwapsWhenPressed) {
    const QColor hi = QApplication::palette().color(QPalette::Light);
    const QColor sh = QApplication::palette().color(QPalette::Dark);
    TQMXButton b;
    b.resize(16, 16);
    b.SetButtonStyle(TQMXCustomButton::stRaised);
    b.SetColor(QColor(10, 20, 30));
    // grab() renders the widget without showing it. In a 16x16 button, (0,0) lies on the left top
    // margin, (15,15) on the right bottom one and (8,8) on the face.
    QImage rest = b.grab().toImage();
    EXPECT_EQ(rest.pixel(0, 0), hi.rgb());
    EXPECT_EQ(rest.pixel(15, 15), sh.rgb());
    EXPECT_EQ(rest.pixel(8, 8), QColor(10, 20, 30).rgb());
    Press(&b);
    QImage down = b.grab().toImage();
    EXPECT_EQ(down.pixel(0, 0), sh.rgb());
    EXPECT_EQ(down.pixel(15, 15), hi.rgb());
    Release(&b);

    TQMXButton flat;
    flat.resize(16, 16);
    flat.SetColor(QColor(10, 20, 30));
    EXPECT_EQ(flat.grab().toImage().pixel(0, 0), QColor(10, 20, 30).rgb());  // no frame at rest
}

TEST(QMXButton, GlyphPlacementWithoutCaption) {
    TQMXButton b;
    b.resize(40, 30);
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::white);
    b.SetGlyph(img);
    // Checked first because the expected rectangles assume one 16 pixel wide image.
    ASSERT_EQ(b.NumGlyphs(), 1);
    // Centred: (40 - 16) / 2 = 12 and (30 - 16) / 2 = 7. The menu mark then moves the glyph 5 to
    // the left, and a press shifts it by one pixel both ways.
    EXPECT_EQ(b.GlyphRect(), QRect(12, 7, 16, 16));
    b.SetPopupMenuMark(true);
    EXPECT_EQ(b.GlyphRect(), QRect(7, 7, 16, 16));
    Press(&b);
    EXPECT_EQ(b.GlyphRect(), QRect(8, 8, 16, 16));
    Release(&b);
}

TEST(QMXButton, DialogKindsSetTheModalResult) {
    struct Case {
        TQMXCustomButton::TKind kind;
        int result;
        const char* caption;
    };
    const Case cases[] = {
        {TQMXCustomButton::skOK, 1, "OK"},      {TQMXCustomButton::skCancel, 2, "Cancel"},
        {TQMXCustomButton::skAbort, 3, "Abort"}, {TQMXCustomButton::skRetry, 4, "&Retry"},
        {TQMXCustomButton::skIgnore, 5, "&Ignore"}, {TQMXCustomButton::skYes, 6, "&Yes"},
        {TQMXCustomButton::skNo, 7, "&No"},      {TQMXCustomButton::skAll, 8, "&All"},
    };
    for (const Case& c : cases) {
        QDialog dlg;
        // -1 is a result no kind in the table gives, so a match afterwards can only come from the
        // click.
        dlg.setResult(-1);
        auto* b = new TQMXButton(&dlg);
        b->SetButtonKind(c.kind);
        EXPECT_EQ(b->Caption(), QString::fromLatin1(c.caption));
        EXPECT_EQ(b->NumGlyphs(), 1);
        b->Click();
        EXPECT_EQ(dlg.result(), c.result) << c.caption;
    }
    // Both skCancel and skNo mark the button as the one for Escape; skOK marks it as the default
    // one for Enter.
    TQMXButton cancel, no, ok;
    cancel.SetButtonKind(TQMXCustomButton::skCancel);
    no.SetButtonKind(TQMXCustomButton::skNo);
    ok.SetButtonKind(TQMXCustomButton::skOK);
    EXPECT_TRUE(cancel.Cancel());
    EXPECT_TRUE(no.Cancel());
    EXPECT_TRUE(ok.Default());
}

TEST(QMXButton, EnterAndEscapeReachDefaultAndCancelButtons) {
    QDialog dlg;
    auto* edit = new QLineEdit(&dlg);
    auto* ok = new TQMXButton(&dlg);
    auto* cancel = new TQMXButton(&dlg);
    ok->SetButtonKind(TQMXCustomButton::skOK);
    cancel->SetButtonKind(TQMXCustomButton::skCancel);
    ok->move(0, 30);
    cancel->move(80, 30);
    dlg.show();
    ASSERT_TRUE(ok->ActiveDefault());

    dlg.setResult(-1);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(edit, &esc);
    EXPECT_EQ(dlg.result(), 2);

    dlg.show();
    // Reset because the 2 left by Escape would hide whether the next keys did anything.
    // Shift+Enter goes first, as it must leave the -1 that plain Enter then turns into 1.
    dlg.setResult(-1);
    QKeyEvent shiftEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier);
    QApplication::sendEvent(edit, &shiftEnter);
    EXPECT_EQ(dlg.result(), -1);  // a shift key held: not a dialog key
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    EXPECT_EQ(dlg.result(), 1);
}

TEST(QMXButton, HoverShowsTheHandOnlyOnTheButton) {
    QWidget parent;
    // The parent gets a distinct cursor, so a hand set on the wrong widget would show up here.
    parent.setCursor(Qt::CrossCursor);
    auto* b = new TQMXButton(&parent);
    int overs = 0;
    b->OnMouseOver = [&](TQMXCustomButton*) { ++overs; };
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(b, &enter);
    EXPECT_EQ(overs, 1);
    EXPECT_TRUE(b->Hovered());
    EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(parent.cursor().shape(), Qt::CrossCursor);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b, &leave);
    // With the attribute cleared the button has no cursor of its own and takes the parent's again;
    // setting an arrow instead would fail this.
    EXPECT_FALSE(b->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(parent.cursor().shape(), Qt::CrossCursor);
}

TEST(QMXButton, PopupMenuOpensBelowTheButton) {
    QWidget top;
    top.resize(200, 100);
    auto* b = new TQMXButton(&top);
    b->move(20, 30);
    QMenu menu;
    menu.addAction(QStringLiteral("one"));
    b->SetPopupMenu(&menu);
    top.show();
    QPoint shownAt;
    // Queued before the press, because the press returns only after the menu has closed: the timer
    // fires in the loop that runs while the menu is up, notes its position and closes it. Without
    // it the test would hang.
    QTimer::singleShot(0, &menu, [&] {
        shownAt = menu.pos();
        menu.close();
    });
    Press(b);
    // The menu's corner is one pixel left of the button and directly under its bottom edge.
    EXPECT_EQ(shownAt, b->mapToGlobal(QPoint(-1, b->height())));
    // No release was sent, so the button must drop its pressed state by itself once the menu
    // closes.
    EXPECT_FALSE(b->Pressed());
}

namespace {
// Notes the requested contexts instead of opening any help.
class RecordingHelp : public nemrix::platform::HelpService {
public:
    void ShowContext(const QString& file, int context) override { contexts.push_back(context); }
    std::vector<int> contexts;
};
}  // namespace

TEST(QMXButton, HelpKindShowsTheNearestHelpContext) {
    RecordingHelp help;
    // Declared after `help`, so it is destroyed first and never outlives the service it refers to.
    nemrix::platform::ScopedHelpService scope(help);
    QWidget outer;
    // The context sits on the grandparent and `inner` has none, so the button has to climb past
    // its direct parent to find 5200.
    outer.setProperty("HelpContext", 5200);
    auto* inner = new QWidget(&outer);
    auto* b = new TQMXButton(inner);
    b->SetButtonKind(TQMXCustomButton::skHelp);
    EXPECT_EQ(b->Caption(), QStringLiteral("&Help"));
    b->Click();
    ASSERT_EQ(help.contexts.size(), 1u);
    EXPECT_EQ(help.contexts[0], 5200);
}
