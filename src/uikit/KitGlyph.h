#pragma once
// Glyphs of kit buttons and how glyph and caption are arranged and drawn, and the faces of the
// kit's fourteen button styles.
//
// A glyph bitmap holds up to five images side by side, one per button state; the states it
// lacks are made from the first image (embossed when disabled, grey for the grey-until-active
// style). The images made are kept, masked, in one shared glyph list per image size: buttons with
// glyphs of one size share a list, which goes when its last user releases it.
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "uikit/Kit3DCaption.h"
#include "uikit/KitButtonLayout.h"
#include "uikit/KitImageList.h"

namespace nemrix {

// ---- button styles

enum class TKitUserButtonStyle {
    ubsWin31, ubsWin40, ubsClassic, ubsClassicFlat, ubsFlat, ubsFlatUnColored, ubsNavigator, ubsExplorer,
    ubsExplorerColored, ubsIntegrated, ubsCombo, ubsOffice, ubsOfficeTransp, ubsWin40Ext
};
int KitButtonBorderWidth(TKitUserButtonStyle style);
bool KitIsFlatStyle(TKitUserButtonStyle style);
// The style of a stored identifier. The old themed names give their plain style and set themed;
// an unknown name answers false and leaves style as it was.
bool KitReadButtonStyle(const std::string& name, TKitUserButtonStyle& style, bool& themed);
std::string KitButtonStyleName(TKitUserButtonStyle style);

// ---- the shared glyph lists

class TKitGlyphList : public TKitImageListItem {
    Q_OBJECT
public:
    TKitGlyphList(int width, int height);
    // Stores the image with a mask of the colour in the first free slot (growing by one image
    // when none is free); answers the slot.
    int Allocate(const QImage& image, TColor transparentColor);
    // Frees the slot.
    void Delete(int slot);
    int UseCount() const { return useCount_; }

private:
    std::vector<bool> used_;
    int useCount_ = 0;
};

class TKitGlyphCache {
public:
    // The list of that image size; a new one when there is none.
    TKitGlyphList* Get(int width, int height);
    // Frees the list when nobody uses it any more.
    void Return(TKitGlyphList* list);
    bool IsEmpty() const { return lists_.empty(); }
    int Count() const { return int(lists_.size()); }

private:
    std::vector<std::unique_ptr<TKitGlyphList>> lists_;
};

// The global cache; none while no glyph needs one.
TKitGlyphCache* KitGlyphCache();
// Frees the global cache (the kit's shut-down).
void KitFreeGlyphCache();

// ---- arranging glyph and caption

// Layout flags of KitDrawGlyphText.
enum : unsigned {
    kgTopLeft = 0x20,       // the block at the top left (no alignment)
    kgFocusText = 0x40,     // focus rectangle around the caption
    kgFocusGlyph = 0x80,    // around the glyph
    kgFocusAll = 0x100,     // around both
    kgMeasureOnly = 0x200,  // nothing is drawn
    kgGlyphSpace = 0x400,   // the glyph rectangle counts even without an image
    kgLimitText = 0x800,    // the caption ends inside the target
};

struct TKitGlyphTextRects {
    TRect text;
    TRect glyph;
    TRect total;
    TRect focus;
};

// Places a glyph and a caption of the given sizes (empty when missing) in the target by the
// layout (a TKitButtonLayout adds its arrow's space). No layout: the defaults.
TKitGlyphTextRects KitArrangeGlyphText(const TKitGlyphTextLayout* layout, QSize glyph, QSize text,
                                       const TRect& target, unsigned layoutFlags);

struct TKitGlyphText {
    QString caption;
    const TKit3DCaption* caption3D = nullptr;
    unsigned textFlags = 0;
    unsigned layoutFlags = 0;
    bool transparent = true;
    bool multiLine = false;
    bool enabled = true;
    const TKitGlyphTextLayout* layout = nullptr;
    TColor transparentColor = clNone;
    const QImage* mask = nullptr;   // the mask strip, or none
    TRect glyphRect;                // the glyph's part of the image strip
    const QImage* image = nullptr;  // the image strip, or none
    QFont font;
    TColor fontColor = clBtnText;
};

// Measures and (unless kgMeasureOnly) draws glyph, caption and arrow into the target.
TKitGlyphTextRects KitDrawGlyphText(QPainter& p, const TKitGlyphText& g, const TRect& target);

// ---- glyphs

class TKitGlyph {
public:
    TKitGlyph();
    ~TKitGlyph();
    TKitGlyph(const TKitGlyph&) = delete;
    TKitGlyph& operator=(const TKitGlyph&) = delete;

    const QImage& Glyph() const { return bitmap_; }
    // Copies the bitmap; the image count follows from its shape (width a multiple of the height:
    // width / height images when below 6, else one).
    void SetGlyph(const QImage& bitmap);
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int value);
    // 0 plain, 1 grey until active.
    int Style() const { return style_; }
    void SetStyle(int value);
    TColor TransparentColor() const { return transparentColor_; }

    // The slot of the glyph list holding the image of the state (0 ... 8); -1 without a bitmap.
    int StateImage(int state);
    TKitGlyphList* List() const { return list_; }
    // The image of the state as drawn (empty without a bitmap).
    QImage StateBitmap(int state);
    // Frees every image made and hands the glyph list back.
    void Release();

    // Draws glyph and caption of the state into the target.
    TKitGlyphTextRects Draw(QPainter& p, TKitGlyphText g, int state, const TRect& target);

    TNotifyEvent OnChange;

private:
    void Changed();

    QImage bitmap_;
    int numGlyphs_ = 1;
    int style_ = 0;
    TColor transparentColor_ = clNone;
    std::array<int, 9> slots_;
    TKitGlyphList* list_ = nullptr;
};

// ---- button faces

// State flags of KitPaintButtonFace.
enum : unsigned {
    kbCorners = 0x1, kbFocused = 0x2, kbWin40Look = 0x4, kbSunken = 0x8, kbDefault = 0x20, kbMouseOver = 0x40,
    kbSplit = 0x80, kbDropDown = 0x100, kbThemed = 0x200,
};
// Face states 3 (latched), 4 (pushed), 6 (dropped) and 7 (disabled latched) are pressed.
bool KitIsPressedFaceState(int state);
// Paints the face of a button of the style in the state; answers the content rectangle. There
// is no desktop theme here, so themed faces take the kit's own look.
TRect KitPaintButtonFace(QPainter& p, bool hot, TColor faceColor, unsigned stateFlags, int state,
                         TKitUserButtonStyle style, const TRect& r);

// ---- the kit's built-in glyphs

// The glyph of the number (1, 2, 3 ...): a 13 x 14 image of the kit's strip (1 down arrow,
// 2 ellipsis, 3 folder); an empty image for a number outside the strip.
QImage KitLoadBuiltinGlyph(int number);
inline constexpr int kKitBuiltinGlyphCount = 3;

}  // namespace nemrix
