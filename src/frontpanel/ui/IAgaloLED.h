#pragma once
// A lamp drawn as lit or unlit plastic inside an optional gap and two bevelled borders, in one of
// six shapes, turned by any angle; its window takes the lamp's outline. A lit lamp can glow: the
// parent paints the glow over its own drawing (never the screen), so no other program's pixels
// mix in.
#include <QImage>
#include <QPointF>
#include <QPolygon>
#include <QWidget>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "uikit/KitColors.h"

namespace nemrix {

enum class TIALedClass : uint8_t { ialcRect, ialcRound, ialcRomb, ialcHalfCircle, ialcTriangle, ialcTrapezium };
enum class TIABorderLedStyle : uint8_t { iablsUp, iablsDown, iablsNone };
enum class TIAglSubstanceMode : uint8_t { iasmTile, iasmStretch };

class TIAgaloLED : public QWidget {
public:
    // The outlines in order: lamp, gap, inner border, outer border.
    enum { kLamp = 0, kGap = 1, kInner = 2, kOuter = 3 };

    explicit TIAgaloLED(QWidget* parent = nullptr);

    // Width and height follow only while the angle is a multiple of 90°.
    void SetWidth(int v);
    void SetHeight(int v);
    int GetWidth() const { return width(); }
    int GetHeight() const { return height(); }
    // The owner moves or sizes the window (e.g. aligning it); the lamp follows the resize rules.
    void SetBounds(int left, int top, int w, int h);

    TIALedClass LedClass() const { return ledClass_; }
    void SetLedClass(TIALedClass v);
    int LedWidth() const { return ledWidth_; }
    void SetLedWidth(int v);
    int LedHeight() const { return ledHeight_; }
    void SetLedHeight(int v);
    int Angle() const { return angle_; }  // tenths of a degree, −1799 … 1800
    void SetAngle(int v);
    int Gap() const { return gap_; }
    void SetGap(int v);
    TColor GapColor() const { return gapColor_; }
    void SetGapColor(TColor v);
    TIABorderLedStyle InnerBorderStyle() const { return innerStyle_; }
    void SetInnerBorderStyle(TIABorderLedStyle v);
    int InnerBorderDepth() const { return innerDepth_; }
    void SetInnerBorderDepth(int v);
    TIABorderLedStyle OuterBorderStyle() const { return outerStyle_; }
    void SetOuterBorderStyle(TIABorderLedStyle v);
    int OuterBorderDepth() const { return outerDepth_; }
    void SetOuterBorderDepth(int v);
    TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor v);
    const QImage& BorderSubstance() const { return borderSubstance_; }
    void SetBorderSubstance(const QImage& bitmap);
    TIAglSubstanceMode BorderSubsMode() const { return borderSubsMode_; }
    void SetBorderSubsMode(TIAglSubstanceMode v);
    TColor LedPlasticColor() const { return plasticColor_; }
    void SetLedPlasticColor(TColor v);
    int LedPlasticDepth() const { return plasticDepth_; }
    void SetLedPlasticDepth(int v);  // 1 … 10
    const QImage& LedPlasticSubstance() const { return plasticSubstance_; }
    void SetLedPlasticSubstance(const QImage& bitmap);
    TIAglSubstanceMode LedPlasticSubsMode() const { return plasticSubsMode_; }
    void SetLedPlasticSubsMode(TIAglSubstanceMode v);
    bool LedOn() const { return ledOn_; }
    void SetLedOn(bool v);
    // An owner that writes the lit state without the setter: the other image shows at the next paint.
    void StoreLedOn(bool v) { ledOn_ = v; }
    // An owner that writes the plastic colour without repainting (it repaints at its refresh); the
    // images are made again at their next use.
    void StoreLedPlasticColor(TColor v);
    // The lit and unlit images of every lamp of the same look are shared (a lamp whose colour
    // follows a value comes back to few colours). The plastic's noise is then the one of the lamp
    // that rendered first.
    void SetSharedPictures(bool on);
    bool GaloON() const { return galoOn_; }
    void SetGaloON(bool v);
    int GaloSize() const { return galoSize_; }
    void SetGaloSize(int v);  // 0 … 49
    int GaloIntensity() const { return galoIntensity_; }
    void SetGaloIntensity(int v);  // 1 … 10

    // After the properties were read from a stream.
    void Loaded();
    // The plastic texture's generator (any uniform source; seedable so renderings repeat).
    void SeedNoise(uint32_t seed) { noise_.seed(seed); }

    int TotalInset() const;
    int ComputedWidth() const { return computedWidth_; }
    int ComputedHeight() const { return computedHeight_; }
    void UpdateSize();
    void BuildGeometry();
    // Renders the unlit and the lit image now. Setters only mark them; they are rendered at their
    // next use (a paint or one of the accessors below), and only after a change.
    void RenderImages();
    // How often the images were made (rendered, or taken from the shared pictures), after
    // bringing the one shown up to date.
    int RenderCount() const;
    const std::array<std::vector<QPointF>, 4>& Outlines() const { return outlines_; }
    const std::array<QPolygon, 4>& IntOutlines() const { return intOutlines_; }
    const QImage& OnImage() const;
    const QImage& OffImage() const;

    // The glow of a lit lamp over what the parent drew: for each pixel of the rectangle enlarged
    // by GaloSize, o = round((255 − 255·√(u² + w²)) · GaloIntensity / 10) added per channel in
    // the share of LedPlasticColor. The parent calls it (through the hook the lamp installs) after
    // painting itself; the rectangle is in the parent's coordinates.
    void PaintHalo(QPainter& parentCanvas) const;
    QRect HaloRect() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void changeEvent(QEvent*) override;

private:
    bool MultipleOf90() const;
    void Resized(int w, int h);
    void Changed(bool size, bool images);
    void Repaint();
    void RepaintParentHalo();
    void InstallHaloHook();
    QImage Render(bool lit);
    // The image of that state, made first when it is out of date.
    const QImage& Image(bool lit) const;
    std::string PictureKey(bool lit) const;
    void FillRegion(QPainter& p, const QPainterPath& region, const QColor& colour, const QImage& substance,
                    TIAglSubstanceMode mode) const;
    void DrawBorder(QPainter& p, int from, int to, TIABorderLedStyle style, const QColor& light, const QColor& dark);

    TIALedClass ledClass_ = TIALedClass::ialcRect;
    int ledWidth_ = 22, ledHeight_ = 12;
    int angle_ = 0;
    int gap_ = 0;
    TColor gapColor_ = 0x808080;
    TIABorderLedStyle innerStyle_ = TIABorderLedStyle::iablsNone;
    int innerDepth_ = 0;
    TIABorderLedStyle outerStyle_ = TIABorderLedStyle::iablsDown;
    int outerDepth_ = 2;
    TColor borderColor_ = 0x808080;
    QImage borderSubstance_, borderLight_, borderDark_;
    TIAglSubstanceMode borderSubsMode_ = TIAglSubstanceMode::iasmTile;
    TColor plasticColor_ = 0x0000FF;
    int plasticDepth_ = 5;
    QImage plasticSubstance_;
    TIAglSubstanceMode plasticSubsMode_ = TIAglSubstanceMode::iasmTile;
    bool ledOn_ = false;
    bool galoOn_ = false;
    int galoSize_ = 10;
    int galoIntensity_ = 5;

    mutable QImage onImage_, offImage_;
    mutable bool stale_[2] = {false, false};  // unlit, lit
    bool shared_ = false;
    std::array<std::vector<QPointF>, 4> outlines_;
    std::array<QPolygon, 4> intOutlines_;
    int computedWidth_ = 24, computedHeight_ = 14;
    bool haloEraseNeeded_ = false;
    bool sizing_ = false;
    mutable int renderCount_ = 0;
    QRect lastHaloRect_;
    std::mt19937 noise_{1u};
};

}  // namespace nemrix
