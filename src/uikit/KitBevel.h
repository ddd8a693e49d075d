#pragma once
// The frame of a kit control: an outer and an inner bevel with a border between them (custom
// mode), one of the fifteen standard border styles, an edge on chosen sides, or the window's own
// client edge; with the extent it takes, which the controls lay their children out by.
#include <cstdint>
#include <string>

#include "uikit/KitDraw.h"
#include "uikit/KitObject.h"

namespace nemrix {

enum class TKitBevelMode { bmCustom, bmStandard, bmEdge, bmWindows };
enum class TKitEdgeStyle { etRaisedInner, etRaisedOuter, etSunkenInner, etSunkenOuter, etBump, etEtched, etRaised, etSunken };

// A set of frame sides.
enum : uint8_t { fsBottom = 1, fsLeft = 2, fsRight = 4, fsTop = 8, fsAll = 15 };
using TKitFrameSides = uint8_t;

class TKitBevel : public TKitObject {
    Q_OBJECT
public:
    explicit TKitBevel(QObject* parent = nullptr);

    TKitBevelStyle StyleInner() const { return styleInner_; }
    TKitBevelStyle StyleOuter() const { return styleOuter_; }
    // bvShadow couples both sides; leaving bvShadow on one side sets the other to bvNone.
    void SetStyleInner(TKitBevelStyle value);
    void SetStyleOuter(TKitBevelStyle value);
    int WidthInner() const { return widthInner_; }
    int WidthOuter() const { return widthOuter_; }
    void SetWidthInner(int value);  // 0 ... 50
    void SetWidthOuter(int value);
    TColor GetColorProp(int index) const;  // 0 BorderColor, 1 LightColor, 2 ShadowColor
    void SetColorProp(int index, TColor value);
    TColor BorderColor() const { return GetColorProp(0); }
    TColor LightColor() const { return GetColorProp(1); }
    TColor ShadowColor() const { return GetColorProp(2); }
    TKitFrameSides BorderSides() const { return borderSides_; }
    void SetBorderSides(TKitFrameSides value);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int value);  // 0 ... 255
    int BorderInnerWidth() const { return borderInnerWidth_; }
    void SetBorderInnerWidth(int value);
    TKitEdgeStyle EdgeStyle() const { return edgeStyle_; }
    void SetEdgeStyle(TKitEdgeStyle value);
    TKitBevelMode Mode() const { return mode_; }
    void SetMode(TKitBevelMode value);
    TKitBorderStyle StandardStyle() const { return standardStyle_; }
    // Notifies only in bmStandard.
    void SetStandardStyle(TKitBorderStyle value);
    // The owner's window draws the frame itself (panels and scroll boxes in bmWindows).
    bool WindowFrame() const { return windowFrame_; }
    void SetWindowFrame(bool value);

    // Pixels taken on the left and top, and on the right and bottom.
    int Extent() const { return extent_; }
    int ExtentRightBottom() const { return extentRB_; }

    void Assign(const TKitObject* source) override;
    std::string GetDescription() const override;

    TRect GetInnerRect(const TRect& r) const;
    // Paints the frame into r and answers the rectangle inside it. Transparent skips the border
    // bands (and the undrawn edge bands), so the background shows through.
    TRect PaintBevel(QPainter& p, const TRect& r, bool transparent) const;

protected:
    void Change();

private:
    void ComputeExtents();
    void BorderBand(QPainter& p, TRect& r, int width, bool transparent) const;

    TKitBevelStyle styleInner_ = TKitBevelStyle::bvNone;
    TKitBevelStyle styleOuter_ = TKitBevelStyle::bvNone;
    int widthInner_ = 1;
    int widthOuter_ = 1;
    TColor colors_[3] = {clBtnFace, clBtnHighlight, clBtnShadow};
    TKitFrameSides borderSides_ = fsAll;
    int borderWidth_ = 0;
    int borderInnerWidth_ = 0;
    TKitEdgeStyle edgeStyle_ = TKitEdgeStyle::etEtched;
    TKitBevelMode mode_ = TKitBevelMode::bmCustom;
    TKitBorderStyle standardStyle_ = TKitBorderStyle::lsSingleLowered;
    bool windowFrame_ = false;
    int extent_ = 0;
    int extentRB_ = 0;
};

// The scroll box's bevel: bmWindows with the window's own frame.
class TKitScrollBoxBevel : public TKitBevel {
    Q_OBJECT
public:
    explicit TKitScrollBoxBevel(QObject* parent = nullptr);
};

}  // namespace nemrix
