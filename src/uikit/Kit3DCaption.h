#pragma once
// Captions with three-dimensional effects: sunken, raised, shadowed, outlined and extruded text
// (TKit3DCaption), and with a rotation angle and a text origin (TKitFxCaption); the routines that
// measure, place and draw such a caption on any QPainter.
#include <QFont>
#include <QPainter>
#include <QString>

#include <string>

#include "uikit/KitDraw.h"
#include "uikit/KitObject.h"

namespace nemrix {

enum class TKitDisabledStyle { dsAuto, dsStandard, ds3d, dsNone };
enum class TKitThreeDOrientation { toBottomLeft, toBottomRight, toTopLeft, toTopRight };
enum class TKitThreeDStyle {
    tdNone, tdSunken, tdRaised, tdSunkenShadow, tdRaisedShadow, tdPColorSunken, tdPColorRaised,
    tdShadow, tdOutline, tdExtrude, tdExtrudeEnh
};

class TKit3DCaption : public TKitObject {
    Q_OBJECT
public:
    explicit TKit3DCaption(QObject* parent = nullptr);

    TKitDisabledStyle DisabledStyle() const { return disabledStyle_; }
    void SetDisabledStyle(TKitDisabledStyle value);
    int GetDepth(int index) const { return index == 0 ? lightDepth_ : shadowDepth_; }
    void SetDepth(int index, int value);  // 0 LightDepth, 1 ShadowDepth (0 ... 255)
    int LightDepth() const { return lightDepth_; }
    int ShadowDepth() const { return shadowDepth_; }
    TColor GetColor(int index) const { return index == 0 ? lightColor_ : shadowColor_; }
    void SetColor(int index, TColor value);  // 0 LightColor, 1 ShadowColor
    TColor LightColor() const { return lightColor_; }
    TColor ShadowColor() const { return shadowColor_; }
    TKitThreeDOrientation Orientation() const { return orientation_; }
    void SetOrientation(TKitThreeDOrientation value);
    TKitThreeDStyle Style() const { return style_; }
    void SetStyle(TKitThreeDStyle value);
    int Tracing() const { return tracing_; }
    void SetTracing(int value);

    void Assign(const TKitObject* source) override;
    std::string GetDescription() const override;

private:
    TKitDisabledStyle disabledStyle_ = TKitDisabledStyle::dsAuto;
    int lightDepth_ = 1;
    int shadowDepth_ = 1;
    TColor lightColor_ = clBtnHighlight;
    TColor shadowColor_ = clBtnShadow;
    TKitThreeDOrientation orientation_ = TKitThreeDOrientation::toTopLeft;
    TKitThreeDStyle style_ = TKitThreeDStyle::tdNone;
    int tracing_ = 0;
};

class TKitFxCaption : public TKit3DCaption {
    Q_OBJECT
public:
    explicit TKitFxCaption(QObject* parent = nullptr);

    int Angle() const { return angle_; }
    // 0 ... 360 degrees; 360 is kept as 0.
    void SetAngle(int value);
    int GetPos(int index) const { return index == 0 ? posX_ : posY_; }
    void SetPos(int index, int value);
    int PosX() const { return posX_; }
    int PosY() const { return posY_; }
    // Both at once, without notifying.
    void SetPosition(int x, int y);

    void Assign(const TKitObject* source) override;
    std::string GetDescription() const override;

private:
    int angle_ = 0;
    int posX_ = 0;
    int posY_ = 0;
};

// The extra width and height a caption's effect needs.
int KitCaptionDepth(const TKit3DCaption* caption);

// Measures the caption in the font: r becomes the caption's box from r's top-left corner (a
// turned caption: the bounding box at the origin, its text origin set in the caption).
void KitMeasureCaption(const QString& text, TKit3DCaption* caption, unsigned textFlags, bool prefix,
                       bool multiLine, const QFont& font, TRect& r);
// Measured within the area's width minus 1 and aligned in the area.
TRect KitCaptionRect(TKitAlignment alignment, const QString& text, TKit3DCaption* caption, unsigned textFlags,
                     bool prefix, bool multiLine, const QFont& font, const TRect& area);

// State flags of KitDrawCaption.
enum : unsigned { kcEnabled = 0x2, kc3DDisabled = 0x4, kcClip = 0x8 };
// Draws the caption into r with the painter's font; fontColor is the text colour, brushColor
// the one the PColor styles use. clip (or r when none) clips with kcClip.
void KitDrawCaption(QPainter& p, const QString& text, const TKit3DCaption* caption, const TRect* clip,
                    unsigned state, unsigned textFlags, const TRect& r, TColor fontColor, TColor brushColor = clBtnFace);

}  // namespace nemrix
