/*
 * Drives a gradient push button through synthetic events and direct calls, then compares its
 * rendered pixels and state with fixed values; a second group turns bitmaps by quarter and half
 * turns. The button tests build a fresh widget per case, send input to it and read the result from
 * RenderImage, so no window has to be shown, but a QApplication must exist first. The rotation
 * tests write BMP bytes by hand, run the in-place turn on them and read single pixels back, which
 * checks the byte layout without relying on an image decoder. The last test repeats the turns on
 * QImage objects.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QKeyEvent>
#include <QMouseEvent>

#include <functional>

#include "common/TestSupport.h"
#include "frontpanel/ui/GradBtn.h"

using namespace nemrix;

namespace {

// sendEvent delivers at once, so the caller can assert on the button in the next statement. It
// takes no ownership, which is why the event may live on the stack.
void SendMouse(QWidget* w, QEvent::Type type, QPoint pos) {
    // The buttons argument is the state after the event: the left button is down for a press and
    // nothing is held after its release.
    QMouseEvent ev(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::LeftButton,
                   type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &ev);
}

// Takes red, green, blue in that order, while TColor literals hold red in the lowest byte: TColor
// 0x800000 is Rgb(0, 0, 128).
QRgb Rgb(int r, int g, int b) { return qRgb(r, g, b); }

// The handler keeps a pointer to this counter, so the counter must stay in place and alive for as
// long as the button can still fire.
struct ClickCount {
    int n = 0;
    void Attach(TGradBtn& b) {
        b.OnClick = [this](TGradBtn*) { ++n; };
    }
};

// Without antialiasing the glyph edges get no blended shades, so tests can look for exact text
// colours.
QFont PlainFont() {
    QFont f(QStringLiteral("DejaVu Sans"), 12);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

}  // namespace

TEST(GradBtn, GradientBandsSitAtTheirMulDivPlaces) {
    KitLoadClassicColors();
    // The expected values run from the default begin colour (0, 0, 128) to the end colour (0, 255,
    // 255), rounded down. Row 6 of the centre style is step 6 of 12: green 255 * 6 / 12 = 127,
    // blue 128 + 127 * 6 / 12 = 191.
    struct Case {
        TGradientStyle style;
        QPoint at;
        QRgb expected;
    } cases[] = {
        // Centre: the 13 steps from the edges inwards, row 12 in the end colour.
        {TGradientStyle::gsVertCenter, {37, 6}, Rgb(0, 127, 191)},
        {TGradientStyle::gsVertCenter, {37, 18}, Rgb(0, 127, 191)},
        {TGradientStyle::gsVertCenter, {37, 12}, Rgb(0, 255, 255)},
        // Horizontal: column 0 is the band of step 3 (steps 0 to 2 are empty), column 74 step 255.
        {TGradientStyle::gsHorizontal, {0, 12}, Rgb(0, 3, 129)},
        {TGradientStyle::gsHorizontal, {74, 12}, Rgb(0, 255, 255)},
        // Vertical: row 0 is the band of step 10, row 24 step 255.
        {TGradientStyle::gsVertical, {37, 0}, Rgb(0, 10, 132)},
        {TGradientStyle::gsVertical, {37, 24}, Rgb(0, 255, 255)},
        // Centre across the width: the edges in the begin colour.
        {TGradientStyle::gsHorizCenter, {0, 12}, Rgb(0, 0, 128)},
        {TGradientStyle::gsHorizCenter, {37, 12}, Rgb(0, 255, 255)},
        // Rectangle: the begin colour outside, the end colour in the middle.
        {TGradientStyle::gsRectangle, {37, 12}, Rgb(0, 255, 255)},
    };
    for (const Case& c : cases) {
        TGradBtn b;
        // With no frame the gradient reaches the outermost pixels, which the cases at column 0,
        // column 74, row 0 and row 24 sample.
        b.SetBtnFrameSize(0);
        b.SetGradientStyle(c.style);
        EXPECT_EQ(b.RenderImage().pixel(c.at), c.expected) << int(c.style) << " at " << c.at.x() << "," << c.at.y();
    }
}

TEST(GradBtn, ColourBytesAreTakenRawAndFlatButtonsShowTheBeginColour) {
    TGradBtn b;
    b.SetBtnFrameSize(0);
    b.SetBeginColor(TColor(0xFF102030));  // the top byte is not a system colour mark here
    // Equal ends make the whole face one colour, so the sampled pixel shows plain byte order:
    // 0x102030 gives red 0x30, green 0x20, blue 0x10.
    b.SetEndColor(TColor(0xFF102030));
    EXPECT_EQ(b.RenderImage().pixel(37, 12), Rgb(0x30, 0x20, 0x10));

    b.SetBeginColor(0x0000FF);
    b.SetEndColor(0x00FF00);
    // One row leaves no room for a run of colours; the pixel must then be the red begin colour and
    // not the green end colour.
    b.resize(75, 1);
    EXPECT_EQ(b.RenderImage().pixel(10, 0), Rgb(255, 0, 0));
}

TEST(GradBtn, FrameSizeIsLimitedByTheButtonsSize) {
    struct Case {
        // The smaller side sets the limit: 20x40 is judged by its width. A size above the limit
        // drops to 1, not to the largest size allowed, so at height 25 a request for 7 stays 7 but
        // 8 becomes 1.
        int w, h, n, expected;
    } cases[] = {{75, 25, 8, 1}, {75, 26, 8, 8}, {75, 25, 7, 7}, {20, 40, 6, 1}, {20, 40, 5, 5}};
    for (const Case& c : cases) {
        TGradBtn b;
        b.resize(c.w, c.h);
        b.SetBtnFrameSize(c.n);
        EXPECT_EQ(b.BtnFrameSize(), c.expected) << c.w << "x" << c.h << " n " << c.n;
    }
}

TEST(GradBtn, FrameColoursFollowTheShadowSide) {
    KitLoadClassicColors();
    TGradBtn b;
    b.SetBtnShadowClr(0x0000FF);
    b.SetBtnHiliteClr(0x00FF00);
    QImage img = b.RenderImage();
    EXPECT_EQ(img.pixel(0, 12), Rgb(255, 0, 0));   // left: shadow colour while released
    EXPECT_EQ(img.pixel(37, 0), Rgb(255, 0, 0));   // top
    EXPECT_EQ(img.pixel(74, 12), Rgb(0, 255, 0));  // right
    EXPECT_EQ(img.pixel(37, 24), Rgb(0, 255, 0));  // bottom
    // The two corners where the colours meet pin down which side is drawn over the other; the
    // middle of an edge could not show that.
    EXPECT_EQ(img.pixel(74, 0), Rgb(0, 255, 0));   // the top-right corner belongs to the second colour
    EXPECT_EQ(img.pixel(0, 24), Rgb(255, 0, 0));   // the bottom-left one to the first

    // The press is left without a release so that the next image shows the held state, with the
    // two frame colours exchanged.
    SendMouse(&b, QEvent::MouseButtonPress, {10, 10});
    img = b.RenderImage();
    EXPECT_EQ(img.pixel(0, 12), Rgb(0, 255, 0));
    EXPECT_EQ(img.pixel(74, 12), Rgb(255, 0, 0));
}

TEST(GradBtn, PressReleaseAndClickCycle) {
    struct Case {
        bool swap;
        QPoint releaseAt;
        int clicks;
    } cases[] = {{true, {10, 10}, 1}, {true, {200, 10}, 0}, {false, {10, 10}, 1}, {false, {200, 10}, 0}};
    for (const Case& c : cases) {
        TGradBtn b;
        ClickCount count;
        count.Attach(b);
        TColor beginAtClick = 0;
        // Replaces the handler set by Attach, so a click is counted once. The new one also records
        // the begin colour at the moment of the call, proving that the colours were exchanged back
        // before the handler ran.
        b.OnClick = [&](TGradBtn* btn) {
            ++count.n;
            beginAtClick = btn->BeginColor();
            EXPECT_TRUE(btn->ShadowTop());  // the released look shows before the handler runs
        };
        b.SetSwapColors(c.swap);
        SendMouse(&b, QEvent::MouseButtonPress, {10, 10});
        EXPECT_FALSE(b.ShadowTop());
        // Begin and end trade places while held if swapping is on, so the begin colour reads as
        // the default end colour 0xFFFF00; otherwise it stays 0x800000.
        EXPECT_EQ(b.BeginColor(), c.swap ? 0xFFFF00 : 0x800000) << c.swap;
        SendMouse(&b, QEvent::MouseButtonRelease, c.releaseAt);
        EXPECT_EQ(count.n, c.clicks);
        EXPECT_TRUE(b.ShadowTop());
        EXPECT_EQ(b.BeginColor(), 0x800000);
        EXPECT_EQ(b.EndColor(), 0xFFFF00);
        if (c.clicks) { EXPECT_EQ(beginAtClick, 0x800000); }
    }
}

TEST(GradBtn, HeldButtonWithoutSwapMovesOnlyFrameAndCaption) {
    KitLoadClassicColors();
    TGradBtn b;
    b.SetSwapColors(false);
    const QImage before = b.RenderImage();
    SendMouse(&b, QEvent::MouseButtonPress, {10, 10});
    const QImage held = b.RenderImage();
    // Two points of the face must match the released image, while the left edge must differ
    // because the frame still flips.
    EXPECT_EQ(held.pixel(37, 12), before.pixel(37, 12));
    EXPECT_EQ(held.pixel(37, 6), before.pixel(37, 6));
    EXPECT_NE(held.pixel(0, 12), before.pixel(0, 12));
}

// Fires the same four triggers with BisteKnopf off and on. Off, each must give one click, which
// shows that the trigger works; on, the count must stay 0. Either way the button ends in its
// released look and colours.
TEST(GradBtn, OwnerDrivenButtonNeverClicks) {
    struct Trigger {
        const char* name;
        std::function<void(TGradBtn&)> fire;
    } triggers[] = {
        {"mouse",
         [](TGradBtn& b) {
             SendMouse(&b, QEvent::MouseButtonPress, {10, 10});
             SendMouse(&b, QEvent::MouseButtonRelease, {10, 10});
         }},
        {"enter",
         [](TGradBtn& b) {
             QKeyEvent k(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
             QApplication::sendEvent(&b, &k);
         }},
        {"accelerator", [](TGradBtn& b) { b.DialogChar(QLatin1Char('e')); }},
        {"call", [](TGradBtn& b) { b.Click(); }},
    };
    for (bool owner : {false, true})
        for (const Trigger& t : triggers) {
            TGradBtn b;
            b.SetCaption(QStringLiteral("&Exit"));
            b.BisteKnopf = owner;
            ClickCount count;
            count.Attach(b);
            t.fire(b);
            EXPECT_EQ(count.n, owner ? 0 : 1) << t.name << " owner " << owner;
            EXPECT_TRUE(b.ShadowTop()) << t.name;
            EXPECT_EQ(b.BeginColor(), 0x800000) << t.name;
        }
}

TEST(GradBtn, AcceleratorNeedsTheRightLetterAndAnEnabledButton) {
    TGradBtn b;
    // A doubled ampersand is a literal character and marks nothing, so neither S nor the ampersand
    // itself may act as accelerator; the single one before Exit marks E.
    b.SetCaption(QStringLiteral("Save && &Exit"));
    ClickCount count;
    count.Attach(b);
    EXPECT_FALSE(b.DialogChar(QLatin1Char('S')));
    EXPECT_FALSE(b.DialogChar(QLatin1Char('&')));
    EXPECT_TRUE(b.DialogChar(QLatin1Char('E')));
    b.setEnabled(false);
    EXPECT_FALSE(b.DialogChar(QLatin1Char('E')));
    // One click from the accepted letter; the refused letters and the call on the disabled button
    // add nothing.
    EXPECT_EQ(count.n, 1);
}

// SetPressed exchanges the colours whatever SwapColors says, and a repeated call with the same
// value must not exchange them back. Here ShadowTop is true when pressed, the reverse of a button
// held with the mouse.
TEST(GradBtn, SetPressedExchangesTheColoursOncePerChange) {
    for (bool swap : {false, true}) {
        TGradBtn b;
        b.BisteKnopf = true;
        b.SetSwapColors(swap);
        b.SetPressed(true);
        const TColor afterFirst = b.BeginColor();
        b.SetPressed(true);
        EXPECT_NE(b.BeginColor(), 0x800000) << swap;  // exchanged once after the two calls
        EXPECT_EQ(b.BeginColor(), 0xFFFF00) << swap;
        EXPECT_TRUE(b.ShadowTop());
        EXPECT_TRUE(b.PressedState());
        (void)afterFirst;
    }
    TGradBtn b;
    b.BisteKnopf = true;
    b.SetSwapColors(false);
    b.SetPressed(true);
    // Going back restores the original begin colour, so a pair of changes leaves the gradient as
    // it started.
    b.SetPressed(false);
    EXPECT_EQ(b.BeginColor(), 0x800000);
    EXPECT_FALSE(b.ShadowTop());
    EXPECT_FALSE(b.PressedState());
}

TEST(GradBtn, CaptionMarksAreCleaned) {
    struct Case {
        const char* in;
        // Pairs are consumed from the left: in a&&&b the first two become one ampersand and the
        // third is a mark that vanishes, giving a&b. A lone ampersand at the end has no letter to
        // mark and stays.
        const char* out;
    } cases[] = {{"&File", "File"}, {"Save && &Exit", "Save & Exit"}, {"A&", "A&"}, {"&&", "&"},
                 {"a&&&b", "a&b"},  {"", ""},                           {"plain", "plain"}};
    for (const Case& c : cases)
        EXPECT_EQ(CleanCaptionText(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(GradBtn, AcceleratorMarkOnlyAddsTheUnderline) {
    KitLoadClassicColors();
    // A plain white face and the normal text style leave the caption as the one thing that can
    // differ between two renders with the same settings.
    auto render = [](const QString& caption) {
        TGradBtn b;
        b.resize(150, 40);
        b.setFont(PlainFont());
        b.SetTextStyle(TTextStyle::tsNormal);
        b.SetBeginColor(0xFFFFFF);
        b.SetEndColor(0xFFFFFF);
        b.SetCaption(caption);
        return b.RenderImage();
    };
    // Both captions read A&BE on screen with the same glyph positions, so any differing pixel
    // comes from the mark on the E.
    const QImage marked = render(QStringLiteral("A&&B&E"));
    const QImage plain = render(QStringLiteral("A&&BE"));
    const QFontMetrics fm(PlainFont());
    // Baseline of a single line centred in the 40 pixel height; an underline may not touch pixels
    // above it.
    const int baseline = (40 - fm.height()) / 2 + fm.ascent();
    int differing = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 150; ++x)
            if (marked.pixel(x, y) != plain.pixel(x, y)) {
                ++differing;
                EXPECT_GE(y, baseline) << x << "," << y;
            }
    EXPECT_GT(differing, 0);  // the underline
}

TEST(GradBtn, DisabledCaptionIsInsetInTheDisabledColour) {
    KitLoadClassicColors();
    // Collects the set of colours that occur anywhere in the render, so the checks need no glyph
    // positions. Font, disabled and highlight colours are all distinct from the white face, and
    // the frame is off so that its colours cannot enter the set.
    auto colours = [](TTextStyle style, bool enabled) {
        TGradBtn b;
        b.resize(100, 40);
        b.setFont(PlainFont());
        b.SetBeginColor(0xFFFFFF);
        b.SetEndColor(0xFFFFFF);
        b.SetBtnFrameSize(0);
        b.SetFontColor(0x000000);
        b.SetDisabledColor(0x0000FF);
        b.SetTxtHiliteClr(0x00FF00);
        b.SetTextStyle(style);
        b.SetCaption(QStringLiteral("WIM"));
        b.setEnabled(enabled);
        const QImage img = b.RenderImage();
        QSet<QRgb> seen;
        // The mask removes the alpha byte, letting the set be compared with plain 0xRRGGBB values.
        // The TColor 0x0000FF set above therefore turns up as 0xFF0000.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) seen.insert(img.pixel(x, y) & 0xFFFFFF);
        return seen;
    };
    for (TTextStyle style : {TTextStyle::tsNormal, TTextStyle::tsRaised, TTextStyle::tsInset}) {
        const QSet<QRgb> disabled = colours(style, false);
        EXPECT_TRUE(disabled.contains(0xFF0000)) << int(style);   // the disabled colour on top
        EXPECT_TRUE(disabled.contains(0x00FF00)) << int(style);   // the highlight one pixel below right
        EXPECT_FALSE(disabled.contains(0x000000)) << int(style);  // no font colour
    }
    const QSet<QRgb> normal = colours(TTextStyle::tsNormal, true);
    EXPECT_TRUE(normal.contains(0x000000));
    // Enabled text in the normal style has no highlight copy, so green in the disabled renders
    // must come from the inset drawing.
    EXPECT_FALSE(normal.contains(0x00FF00));
}

TEST(GradBtn, PresetsAtRunTimeChangeNothing) {
    TGradBtn b;
    // The call is ignored as a whole: even the Presets property keeps None, and the colours, swap
    // flag and styles keep their defaults.
    b.SetPresets(TPreset::BrassedOff);
    EXPECT_EQ(b.Presets(), TPreset::None);
    EXPECT_EQ(b.BeginColor(), 0x800000);
    EXPECT_EQ(b.EndColor(), 0xFFFF00);
    EXPECT_TRUE(b.SwapColors());
    EXPECT_EQ(b.GradientStyle(), TGradientStyle::gsVertCenter);
    EXPECT_EQ(b.TextStyle(), TTextStyle::tsRaised);
    EXPECT_EQ(b.DisabledColor(), clGrayText);
}

// ============================================================================== rotations

namespace {

// A bottom-up BMP of w × h at the depth, each pixel's value from f, with a colour table of
// 2^bits entries below 16 bits.
QByteArray MakeBmp(int w, int h, int bits, const std::function<uint32_t(int, int)>& f) {
    // BMP rows are padded to a multiple of four bytes: 7 pixels at 24 bits use 21 bytes and take
    // 24.
    const int stride = (w * bits + 31) / 32 * 4;
    const int colours = bits <= 8 ? (1 << bits) : 0;
    // 54 is the 14 byte file header plus the 40 byte info header; the colour table follows, so at
    // 8 bits the pixels start at 54 + 1024 = 1078.
    const int off = 54 + colours * 4;
    QByteArray a(off + stride * h, '\0');
    // memcpy is used because several header fields lie at offsets that are not multiples of four.
    // It writes host byte order, which matches the format on a little-endian machine.
    auto w32 = [&](int at, uint32_t v) { memcpy(a.data() + at, &v, 4); };
    a[0] = 'B';
    a[1] = 'M';
    w32(2, uint32_t(a.size()));
    w32(10, uint32_t(off));
    w32(14, 40);
    w32(18, uint32_t(w));
    w32(22, uint32_t(h));
    a[26] = 1;
    a[28] = char(bits);
    w32(34, uint32_t(stride * h));
    // Gives the entries different values, so a table that was shifted or reordered by a turn would
    // fail the comparison.
    for (int i = 0; i < colours; ++i) w32(54 + 4 * i, uint32_t(i * 0x010203));
    for (int y = 0; y < h; ++y) {
        // A positive height means the bottom row is stored first, hence the flipped row index.
        uint8_t* row = reinterpret_cast<uint8_t*>(a.data()) + off + (h - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            const uint32_t v = f(x, y);
            if (bits >= 8) {
                memcpy(row + x * bits / 8, &v, size_t(bits / 8));
            } else {
                const int bit = x * bits;
                // The leftmost pixel sits in the highest bits of its byte: at 4 bits, x = 0 shifts
                // by 4 and x = 1 by 0. The OR needs zeroed rows and a value that fits in the given
                // bits.
                row[bit / 8] |= uint8_t(v << (8 - bits - bit % 8));
            }
        }
    }
    return a;
}

// Reads size, depth and pixel offset from the header instead of taking them as arguments, so a
// turn that leaves a stale header gives wrong pixels. Expects a positive height and coordinates
// within the image.
uint32_t ReadBmpPixel(const QByteArray& a, int x, int y) {
    int32_t w, h;
    uint16_t bits;
    uint32_t off;
    memcpy(&off, a.constData() + 10, 4);
    memcpy(&w, a.constData() + 18, 4);
    memcpy(&h, a.constData() + 22, 4);
    memcpy(&bits, a.constData() + 28, 2);
    const int stride = (w * bits + 31) / 32 * 4;
    const uint8_t* row = reinterpret_cast<const uint8_t*>(a.constData()) + off + (h - 1 - y) * stride;
    if (bits >= 8) {
        // Must start at zero, since at 8 and 24 bits memcpy fills just the low bytes.
        uint32_t v = 0;
        memcpy(&v, row + x * bits / 8, size_t(bits / 8));
        return v;
    }
    const int bit = x * bits;
    return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

}  // namespace

TEST(GradBtnRotation, PixelsLandWhereTheTurnPutsThem) {
    const int w = 7, h = 3;  // odd widths leave padding in every row
    for (int bits : {1, 4, 8, 24, 32}) {
        // Shifting a 32 bit value by 32 is undefined, so the full mask is written out.
        const uint32_t mask = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
        // From 8 bits up all 21 pixels get different values, so a misplaced one is noticed. Pixel
        // (0, 0) is 3 * 0x01030507 = 0x03090F15, cut to 0x15 at 8 bits and to 5 at 4 bits.
        auto f = [&](int x, int y) { return uint32_t(x * 5 + y * 11 + 3) * 0x01030507u & mask; };
        const QByteArray src = MakeBmp(w, h, bits, f);
        struct Turn {
            const char* name;
            bool (*op)(QByteArray&);
            int rw, rh;
            // Maps a source pixel to its place after the turn, with y counted downwards.
            // Anticlockwise takes the top-right pixel (6, 0) to (0, 0); clockwise takes (0, 0) to
            // (2, 0).
            std::function<QPoint(int, int)> to;
        } turns[] = {
            {"anticlockwise", &RotateBmpQuarterAnticlockwise, h, w, [&](int x, int y) { return QPoint(y, w - 1 - x); }},
            {"half", &RotateBmpHalf, w, h, [&](int x, int y) { return QPoint(w - 1 - x, h - 1 - y); }},
            {"clockwise", &RotateBmpQuarterClockwise, h, w, [&](int x, int y) { return QPoint(h - 1 - y, x); }},
        };
        for (const Turn& t : turns) {
            QByteArray bmp = src;
            ASSERT_TRUE(t.op(bmp)) << bits << " " << t.name;
            int32_t rw, rh;
            memcpy(&rw, bmp.constData() + 18, 4);
            memcpy(&rh, bmp.constData() + 22, 4);
            EXPECT_EQ(rw, t.rw);
            EXPECT_EQ(rh, t.rh);
            EXPECT_EQ(bmp.mid(54, 10 * 0 + (bits <= 8 ? 4 << bits : 0)), src.mid(54, bits <= 8 ? 4 << bits : 0))
                << "colour table";
            // Quarter turns change the row padding and with it the length: at 24 bits, 7x3 needs 3
            // rows of 24 bytes, while 3x7 needs 7 rows of 12, so the array grows from 126 to 138
            // bytes.
            EXPECT_EQ(bmp.size(), 54 + (bits <= 8 ? 4 << bits : 0) + (t.rw * bits + 31) / 32 * 4 * t.rh);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const QPoint p = t.to(x, y);
                    EXPECT_EQ(ReadBmpPixel(bmp, p.x(), p.y()), f(x, y)) << bits << " " << t.name << " " << x << "," << y;
                }
        }
    }
}

TEST(GradBtnRotation, DamagedBmpIsLeftAlone) {
    QByteArray bmp = MakeBmp(5, 5, 8, [](int x, int y) { return uint32_t(x + y); });
    // The cuts end inside the file header, one byte short of the full headers, and 3 bytes into
    // the 40 bytes of pixel data. Each must be refused before anything is written.
    for (int cut : {10, 53, 54 + 1024 + 3}) {
        QByteArray part = bmp.left(cut);
        const QByteArray before = part;
        EXPECT_FALSE(RotateBmpQuarterAnticlockwise(part)) << cut;
        EXPECT_FALSE(RotateBmpHalf(part)) << cut;
        EXPECT_EQ(part, before);
    }
}

TEST(GradBtnRotation, ImagesTurnThroughTheirBmpForm) {
    QImage img(5, 3, QImage::Format_RGB32);
    // Red encodes the column and green the row, so each pixel names its own source position.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) img.setPixel(x, y, qRgb(x * 40, y * 80, 7));
    QImage turned = img;
    RotateQuarterAnticlockwise(turned);
    ASSERT_EQ(turned.size(), QSize(3, 5));
    // Same mapping as the anticlockwise byte test with w = 5: (x, y) lands on (y, 4 - x). Alpha is
    // masked out because just the colour has to survive the trip through BMP.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(turned.pixel(y, 4 - x) & 0xFFFFFF, img.pixel(x, y) & 0xFFFFFF);
    QImage back = turned;
    // The opposite turn must restore size and colours, which shows that the two quarter turns undo
    // each other.
    RotateQuarterClockwise(back);
    ASSERT_EQ(back.size(), QSize(5, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(back.pixel(x, y) & 0xFFFFFF, img.pixel(x, y) & 0xFFFFFF);
}
