#pragma once
// The kit's drawing routines: borders and frames, arrows, disabled and grey images, bitmap
// placement, rectangle geometry, font tests and window placement. They paint on any QPainter.
//
// Rectangles are TRect (left, top, right, bottom) as the kit measures them: right and bottom lie
// outside. A line leaves out its end point and a filled rectangle its right and bottom edge.
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "uikit/KitColors.h"
#include "uikit/KitRect.h"

namespace nemrix {

void KitInflateRect(TRect& r, int dx, int dy);

// ---- primitive painting in the kit's conventions

// Fills the rectangle without its right and bottom edge.
void KitFillRect(QPainter& p, const TRect& r, TColor color);
// A one-pixel line without its end point (horizontal, vertical or diagonal at 45 degrees).
void KitLine(QPainter& p, int x1, int y1, int x2, int y2, TColor color);
// A one-pixel frame just inside the rectangle.
void KitFrameRect(QPainter& p, const TRect& r, TColor color);

// ---- edges, as the platform's edge routine draws them

enum : unsigned {
    BDR_RAISEDOUTER = 0x1, BDR_SUNKENOUTER = 0x2, BDR_RAISEDINNER = 0x4, BDR_SUNKENINNER = 0x8,
    EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER, EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
    EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER, EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER,
};
enum : unsigned {
    BF_LEFT = 0x1, BF_TOP = 0x2, BF_RIGHT = 0x4, BF_BOTTOM = 0x8, BF_RECT = 0xF,
    BF_MIDDLE = 0x800, BF_SOFT = 0x1000, BF_ADJUST = 0x2000, BF_FLAT = 0x4000, BF_MONO = 0x8000,
};
// Draws the edge lines on the flagged sides in the four 3D colours: raised outer cl3DLight /
// cl3DDkShadow, raised inner clBtnHighlight / clBtnShadow, sunken outer clBtnShadow /
// clBtnHighlight, sunken inner cl3DDkShadow / cl3DLight (top-left / bottom-right). With
// BF_ADJUST the rectangle moves in on the drawn sides; BF_MIDDLE fills the rest in clBtnFace.
void KitDrawEdge(QPainter& p, TRect& r, unsigned edge, unsigned flags);

// ---- borders

enum class TKitBevelStyle { bvNone, bvLowered, bvRaised, bvFrameLowered, bvFrameRaised, bvNormal, bvShadow };
enum class TKitBorderStyle {
    lsNone, lsSingle, lsLowered, lsRaised, lsRaisedspb, lsLoweredspb, lsRaisedExt, lsLoweredExt,
    lsFrameInset, lsFrameOffset, lsWindowBorder, lsSingleRaised, lsSingleLowered, lsDoubleRaised, lsDoubleLowered
};

// Draws a bevel and moves r inside it; false when nothing was drawn.
bool KitDrawBevel(QPainter& p, TRect& r, TKitBevelStyle style, int width, TColor light, TColor shadow);
void KitDrawShadowFrame(QPainter& p, TRect& r, TColor frame, bool keepCorners, int frameCount, int depth,
                        TColor background, TColor shadow);
int KitStandardBorderWidth(TKitBorderStyle style);
void KitDrawFrame(QPainter& p, TRect& r, TKitBorderStyle style, unsigned extraFlags = 0);
int KitComboEdgeState(int style, int state, bool flag);

// ---- arrows

// Sizes 2 ... 15; a disabled arrow is drawn at +1, +1 in clHighlightText, then in clGrayText.
void KitDrawArrow(QPainter& p, int x, int y, bool enabled, bool down, TColor color, int size);
// The same triangle on its side, pointing left or right (x, y: the top-left of its box).
void KitDrawSideArrow(QPainter& p, int x, int y, bool enabled, bool right, TColor color, int size);

// ---- images

void KitFillBitmap(QImage& bitmap, const TRect& r, TColor color);
// The bitmap's transparent colour: its bottom-left pixel.
QRgb KitTransparentColor(const QImage& image);
// Grey copy by brightness thresholds around the mean of the non-background pixels.
QImage KitGreyImage(const QImage& source);
// The embossed look of a disabled glyph, drawn at (x, y) of a copy of target's size.
void KitDisabledImage(QImage& target, const QImage& source, int x, int y);
// The key colour's pixels become white in the mask (elsewhere black) and black in the image.
void KitMakeMask(const QImage& source, TColor key, QImage& image, QImage& mask);
TColor KitBlendColor(TColor from, TColor to, int step, int steps);

// ---- bitmap placement

enum : unsigned {
    kpClip = 0x001, kpCenter = 0x008, kpStretch = 0x010, kpTile = 0x020, kpColorKey = 0x040,
    kpBrushCopy = 0x080, kpMasked = 0x100, kpFitHeight = 0x200, kpFitWidth = 0x400, kpFit = 0x600,
    kpPalette = 0x1000,
};
// Places the source (or its part sourceRect when not empty) in r; answers the covered rectangle.
TRect KitPlaceBitmap(QPainter& p, const TRect& r, const QImage& source, const QImage* mask, TColor color,
                     unsigned flags, const TRect& sourceRect = TRect{}, QPoint regionOffset = QPoint());
// A null image is skipped.
TRect KitDrawBitmap(QPainter& p, const TRect& r, const QImage& bitmap, TColor color, unsigned flags);

// ---- geometry

enum class TKitAlignment { agTopLeft, agTopCenter, agTopRight, agCenterLeft, agCenter, agCenterRight,
                           agBottomLeft, agBottomCenter, agBottomRight };
TRect KitAlignRect(TKitAlignment alignment, const TRect& size, const TRect& area);
TRect KitFitRect(const TRect& source, const TRect& target);
bool KitRectContainsPoints(QPoint a, QPoint b, const TRect& r);
int KitMaxInt(const std::vector<int>& values);
int KitMinInt(const std::vector<int>& values);
long double KitMinExtended(const std::vector<long double>& values);
void KitOffsetPoints(std::vector<QPoint>& points, int dx, int dy);
// The platform's MulDiv: nearest, halves away from zero, -1 for a zero divisor.
int KitMulDiv(int number, int numerator, int denominator);

// ---- fonts

// Whether the font is scalable (not a bitmap font). The answer comes from the font database unless
// a query has been set (tests set one, so that no answer depends on the fonts installed; an empty
// query restores the database's).
bool KitIsTrueTypeFont(const QFont& font);
void KitSetTrueTypeFontQuery(std::function<bool(const QFont&)> query);
// The height of "Wq"; 0 when it cannot be measured.
int KitFontHeight(const QFont& font);

// ---- text

enum : unsigned {
    DT_TOP = 0, DT_LEFT = 0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_NOCLIP = 0x100,
    DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800, DT_END_ELLIPSIS = 0x8000, DT_PATH_ELLIPSIS = 0x4000,
    DT_HIDEPREFIX = 0x100000,
};
// The text flags of an alignment: 0, 1, 2, 4, 5, 6, 8, 9, 10 from agTopLeft to agBottomRight.
unsigned KitAlignmentTextFlags(TKitAlignment alignment);
// Draws (or with DT_CALCRECT only measures, widening or narrowing r) a text with the platform's
// text flags: "&" marks the accelerator ("&&" a plain "&") unless DT_NOPREFIX. Answers the text
// height.
int KitDrawText(QPainter& p, const QString& text, TRect& r, unsigned flags, TColor color);

// ---- windows

// 1 the work area, 2 the main window, 3 the active window, otherwise the whole screen.
TRect KitReferenceRect(int kind);
// The main and the active window's bounds, where a widget layer tells them (else none).
void KitSetWindowRectQuery(std::function<bool(int kind, TRect& r)> query);
// The window's new top-left corner: placed by position (2 top-centre ... 9 bottom-right, else
// top-left) at the rectangle, then kept inside the desktop, never at negative coordinates.
QPoint KitPlaceWindow(const TRect& window, const TRect& r, int position, const TRect& desktop);

}  // namespace nemrix
