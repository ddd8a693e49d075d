// Parent panels and panel fills: the tiled image-list background, what see-through children see,
// when the bitmap is kept or rebuilt, the messages to the panel and its children, the update
// bracket, the bitmap effects and the rotated caption's font; offscreen, in pixels.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include "uikit/Kit3DCaption.h"
#include "uikit/KitBevel.h"
#include "uikit/KitBitmapEffectObject.h"
#include "uikit/KitFillObject.h"
#include "uikit/KitImageList.h"
#include "uikit/ui/KitCustomParentPanel.h"
#include "uikit/ui/KitLEDLabel.h"

using namespace nemrix;

namespace {

// A 4 x 4 tile: red on the left half, blue on the right.
void AddTile(TKitImageList& list) {
    // What Add returns is cast to the concrete item type, whose width, height and image are then
    // set. The declared size matches the 4 x 4 tile.
    auto* item = static_cast<TKitImageListItem*>(list.Add());
    item->SetWidth(4);
    item->SetHeight(4);
    QImage tile(4, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) tile.setPixel(x, y, x < 2 ? 0xFFFF0000 : 0xFF0000FF);
    item->AddImage(tile);
}

// The expected colour at panel column x, with tiling counted from column 0: 9 % 4 is 1, so red,
// and 10 % 4 is 2, so blue. The row does not matter, as the tile is the same in all its rows.
QRgb TileAt(int x) { return x % 4 < 2 ? 0xFFFF0000 : 0xFF0000FF; }

// render draws the children over the widget, so a shot shows what a see-through child lets
// through. In an RGB32 image pixel() reports alpha 0xFF, which is why the expected colours carry
// it.
QImage Shot(QWidget& w) {
    QImage image(w.size(), QImage::Format_RGB32);
    w.render(&image);
    return image;
}

// Counts the kit messages a widget receives.
class TMessageCount : public QObject {
public:
    // Qt drops a destroyed filter from its target by itself, so a counter may go before the widget
    // it watches.
    explicit TMessageCount(QObject* target) { target->installEventFilter(this); }
    int Bevel = 0, Colour = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == CM_BEVELCHANGED) ++Bevel;
        if (e->type() == CM_COLORCHANGED) ++Colour;
        // False passes the event on, so counting does not change what the widget does with it.
        return false;
    }
};

TEST(KitParentPanel, TilesTheImageAndShowsItThroughChildren) {
    TKitImageList list;
    AddTile(list);
    // Declared after the list, so the panel is destroyed first and never outlives the images it
    // points to.
    TKitCustomParentPanel panel;
    panel.resize(40, 30);
    EXPECT_TRUE(panel.BackgroundBitmap().isNull());
    EXPECT_FALSE(panel.HasBackground());
    panel.SetImageList(&list);
    ASSERT_FALSE(panel.BackgroundBitmap().isNull());
    EXPECT_EQ(panel.BackgroundBitmap().size(), QSize(40, 30));
    EXPECT_TRUE(panel.HasBackground());
    EXPECT_TRUE(panel.UsesParentBackground());
    EXPECT_EQ(panel.GetBackgroundBitmap(), &panel.BackgroundBitmap());
    // The panel draws on its own bitmap, so its points need no shift.
    EXPECT_EQ(panel.TranslateToBackground(QPoint(5, 6)), QPoint(5, 6));

    // A see-through LED label at (9, 5) shows the tiles at its own place.
    auto* label = new TKitLEDLabel(&panel);
    // The offset 9 is no multiple of 4. If the label started the tiling anew at its own edge,
    // panel column 10 would be red instead of blue.
    label->setGeometry(9, 5, 20, 20);
    label->SetTransparent(true);
    const QImage shot = Shot(panel);
    // Row 0 lies above the label and shows the panel alone. Row 8 runs through the label, which
    // covers columns 9 to 28.
    for (int x = 0; x < 40; ++x) ASSERT_EQ(shot.pixel(x, 0), TileAt(x)) << x;
    for (int x = 9; x < 29; ++x) ASSERT_EQ(shot.pixel(x, 8), TileAt(x)) << x;
    EXPECT_FALSE(panel.ShowDesignFrame());
}

TEST(KitParentPanel, ASeeThroughPanelHandsOnItsParentsPicture) {
    TKitImageList list;
    AddTile(list);
    QWidget window;  // panels on a plain window
    window.resize(60, 40);
    // The window owns the panels and is declared after the list, so they are gone before the list
    // is.
    auto* outerPanel = new TKitCustomParentPanel(&window);
    TKitCustomParentPanel& outer = *outerPanel;
    outer.resize(60, 40);
    outer.SetImageList(&list);
    auto* inner = new TKitCustomParentPanel(&outer);
    inner->setGeometry(5, 7, 30, 20);
    inner->SetTransparent(true);
    // An image list of its own does not count while the panel is transparent: no bitmap is built
    // from it.
    inner->SetImageList(&list);
    EXPECT_TRUE(inner->BackgroundBitmap().isNull());
    EXPECT_TRUE(inner->HasBackground());  // through the outer panel
    // The address is compared, not the pixels: the inner panel hands on the outer one's bitmap
    // itself, not a copy.
    EXPECT_EQ(inner->GetBackgroundBitmap(), &outer.BackgroundBitmap());
    // Its own picture comes back when it turns opaque.
    inner->SetTransparent(false);
    inner->RefreshBackground();
    EXPECT_FALSE(inner->BackgroundBitmap().isNull());
    inner->SetTransparent(true);
    inner->RefreshBackground();
    EXPECT_TRUE(inner->BackgroundBitmap().isNull());
    // The inner panel is transparent again here, so columns 5 to 34 must continue the outer tiling
    // without a break at its edge.
    const QImage shot = Shot(outer);
    for (int x = 5; x < 35; ++x) ASSERT_EQ(shot.pixel(x, 10), TileAt(x)) << x;
}

TEST(KitParentPanel, KeptWhileLargerRebuiltWhenGrowing) {
    TKitImageList list;
    AddTile(list);
    QWidget window;
    window.resize(60, 40);
    auto* parentPanel = new TKitCustomParentPanel(&window);
    TKitCustomParentPanel& panel = *parentPanel;
    panel.resize(40, 30);
    panel.SetImageList(&list);
    window.show();  // a hidden widget hears of its size only when shown
    QCoreApplication::processEvents();
    // Taken after the window is shown and its events are handled, so builds caused by showing are
    // not counted below.
    const int builds = panel.BackgroundBuildCount();
    panel.resize(30, 20);
    EXPECT_EQ(panel.BackgroundBuildCount(), builds);
    EXPECT_EQ(panel.BackgroundBitmap().size(), QSize(40, 30));
    // Growth in one direction is enough: 50 exceeds 40 although 20 is less than 30. The new bitmap
    // takes the panel's present size, 50 x 20, and does not keep the old height.
    panel.resize(50, 20);
    EXPECT_EQ(panel.BackgroundBuildCount(), builds + 1);
    EXPECT_EQ(panel.BackgroundBitmap().size(), QSize(50, 20));
    // The image gone: no bitmap.
    panel.SetIndex(0, 5);
    EXPECT_TRUE(panel.BackgroundBitmap().isNull());
    EXPECT_TRUE(panel.BackgroundChanged());
}

TEST(KitPanelFill, BrushKeepsGradientRebuildsAndTellsTheChildren) {
    QWidget window;
    window.resize(60, 40);
    auto* fillPanel = new TKitCustomPanelFill(&window);
    TKitCustomPanelFill& panel = *fillPanel;
    panel.resize(40, 30);
    auto* child = new QWidget(&panel);
    window.show();
    QCoreApplication::processEvents();
    // Installed after showing, so the counts start at zero with the window already settled.
    TMessageCount toChild(child), toPanel(&panel);
    EXPECT_TRUE(panel.BackgroundBitmap().isNull());
    EXPECT_TRUE(panel.ShowDesignFrame());
    panel.Fill()->SetStyle(TKitFillStyle::sfBrush);
    // The colour has red in its low byte, so 0x0000FF is the pixel 0xFFFF0000.
    panel.Fill()->SetBrush({0x0000FF, Qt::SolidPattern});
    ASSERT_FALSE(panel.BackgroundBitmap().isNull());
    EXPECT_EQ(panel.BackgroundBitmap().pixel(3, 3), 0xFFFF0000);
    EXPECT_EQ(Shot(panel).pixel(20, 15), 0xFFFF0000);
    int builds = panel.BackgroundBuildCount();
    panel.resize(30, 20);
    EXPECT_EQ(panel.BackgroundBuildCount(), builds);
    EXPECT_EQ(toChild.Colour, 0);

    panel.Fill()->SetStyle(TKitFillStyle::sfGradient);
    // Read again because the change of style may itself have built a bitmap.
    builds = panel.BackgroundBuildCount();
    // A gradient spans the whole panel, so a larger bitmap cannot stand in for a smaller one as it
    // does with a brush. Both steps shrink, and each one rebuilds and tells the child once.
    panel.resize(25, 18);
    panel.resize(20, 15);
    EXPECT_EQ(panel.BackgroundBuildCount(), builds + 2);
    EXPECT_EQ(panel.BackgroundBitmap().size(), QSize(20, 15));
    EXPECT_EQ(toChild.Colour, 2);

    // A bevel change: CM_BEVELCHANGED to the panel, CM_COLORCHANGED to the children (with a
    // brush fill, so that the new margins' resize announcement tells nothing more).
    panel.Fill()->SetStyle(TKitFillStyle::sfBrush);
    panel.Bevel()->SetBorderWidth(2);
    EXPECT_EQ(toPanel.Bevel, 1);
    EXPECT_EQ(toChild.Colour, 3);
}

TEST(KitPanelFill, NothingHappensInsideAnUpdateBracket) {
    TKitCustomPanelFill panel;
    panel.resize(40, 30);
    panel.BeginUpdate();
    panel.Fill()->SetStyle(TKitFillStyle::sfBrush);
    EXPECT_TRUE(panel.BackgroundBitmap().isNull());
    // The style set inside the bracket takes effect here, when the bitmap is built.
    panel.EndUpdate(true);
    EXPECT_FALSE(panel.BackgroundBitmap().isNull());
}

TEST(KitPanelFill, BitmapEffectsBrightenTheBackground) {
    TKitCustomPanelFill panel;
    panel.resize(40, 30);
    panel.Fill()->SetStyle(TKitFillStyle::sfBrush);
    // 0x64 is 100 in all three channels, so the byte order of the colour plays no part. Brightness
    // 50 takes 100 to 150, in the bitmap and on the rendered panel alike.
    panel.Fill()->SetBrush({0x646464, Qt::SolidPattern});
    EXPECT_EQ(qRed(panel.BackgroundBitmap().pixel(5, 5)), 100);
    panel.BackFX()->SetBrightness(50);
    EXPECT_EQ(qRed(panel.BackgroundBitmap().pixel(5, 5)), 150);
    EXPECT_EQ(qRed(Shot(panel).pixel(20, 15)), 150);
}

TEST(KitPanelFill, RotatedCaptionOnABitmapFontTakesArial) {
    // The query is shared by the whole program, so it is cleared at the end of the test. The
    // checks in between are EXPECTs, which do not return early and skip that.
    KitSetTrueTypeFontQuery([](const QFont& f) { return f.family() != QStringLiteral("BitmapFixture"); });
    TKitCustomPanelFill panel;
    QFont bitmapFont;
    bitmapFont.setFamily("BitmapFixture");
    panel.setFont(bitmapFont);
    panel.SetCaption("Motor");
    EXPECT_FALSE(panel.ShowDesignFrame());
    // Font and caption are already set, so it is the angle that makes the panel change the font.
    panel.CaptionFX()->SetAngle(90);
    EXPECT_EQ(panel.font().family(), "Arial");
    KitSetTrueTypeFontQuery({});
}

}  // namespace
