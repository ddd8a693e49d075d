/*
 * Holds the settings of a control's frame, works out how many pixels the frame takes and paints
 * it. The setters ignore a value that is already set; nearly all others end in Change, which
 * recomputes extent_ and extentRB_ before it notifies, so a listener that lays out again reads the
 * new sizes. GetInnerRect and PaintBevel rely on those stored extents, so code that writes a field
 * directly must call Change or ComputeExtents afterwards. mode_ decides which of the settings
 * count; the others are kept but have no effect on the extent.
 */
#include "uikit/KitBevel.h"

#include <algorithm>

namespace nemrix {

namespace {

// Maps the style to the edge constant that KitDrawEdge takes; a value outside the enum is treated
// as etched.
unsigned EdgeKind(TKitEdgeStyle style) {
    switch (style) {
        case TKitEdgeStyle::etRaisedInner: return BDR_RAISEDINNER;
        case TKitEdgeStyle::etRaisedOuter: return BDR_RAISEDOUTER;
        case TKitEdgeStyle::etSunkenInner: return BDR_SUNKENINNER;
        case TKitEdgeStyle::etSunkenOuter: return BDR_SUNKENOUTER;
        case TKitEdgeStyle::etBump: return EDGE_BUMP;
        case TKitEdgeStyle::etEtched: return EDGE_ETCHED;
        case TKitEdgeStyle::etRaised: return EDGE_RAISED;
        case TKitEdgeStyle::etSunken: return EDGE_SUNKEN;
    }
    return EDGE_ETCHED;
}

// The two frame styles take one pixel more than their width, which ComputeExtents adds for each
// side that uses one.
bool IsFrame(TKitBevelStyle s) { return s == TKitBevelStyle::bvFrameLowered || s == TKitBevelStyle::bvFrameRaised; }

}  // namespace

TKitBevel::TKitBevel(QObject* parent) : TKitObject(parent) {}

void TKitBevel::Change() {
    ComputeExtents();
    NotifyChanged();
}

void TKitBevel::ComputeExtents() {
    using B = TKitBevelStyle;
    switch (mode_) {
        case TKitBevelMode::bmCustom:
            // The setters keep bvShadow on both sides or on neither, so testing the inner style is
            // enough to recognise a shadow frame.
            if (styleInner_ == B::bvShadow) {
                extent_ = widthInner_ + borderInnerWidth_;
            } else {
                // For example, a border of 3, an inner border of 2, an outer bvFrameRaised of
                // width 1 and no inner bevel give 3 + 2 + 1 + 1 = 7. A bevel set to bvNone adds
                // nothing, whatever its width.
                extent_ = borderWidth_ + borderInnerWidth_;
                if (!(styleInner_ == B::bvNone && styleOuter_ == B::bvNone)) {
                    if (styleOuter_ != B::bvNone) extent_ += widthOuter_;
                    if (IsFrame(styleOuter_)) extent_ += 1;
                    if (styleInner_ != B::bvNone) extent_ += widthInner_;
                    if (IsFrame(styleInner_)) extent_ += 1;
                }
            }
            break;
        case TKitBevelMode::bmStandard: extent_ = KitStandardBorderWidth(standardStyle_) + borderInnerWidth_; break;
        case TKitBevelMode::bmEdge: extent_ = (borderSides_ != 0 ? 2 : 0) + borderInnerWidth_; break;
        case TKitBevelMode::bmWindows: extent_ = windowFrame_ ? 0 : borderInnerWidth_ + 2; break;
    }
    extentRB_ = extent_;
    // A shadow frame is lopsided: the outer width counts on the right and bottom only. With widths
    // 1 and 4 and an inner border of 2, the left and top take 3 pixels, the right and bottom 7.
    if (mode_ == TKitBevelMode::bmCustom && styleOuter_ == B::bvShadow)
        extentRB_ = widthInner_ + widthOuter_ + borderInnerWidth_;
}

void TKitBevel::SetStyleInner(TKitBevelStyle value) {
    if (value == styleInner_) return;
    // The other side is written directly instead of through its setter, so the pair changes
    // together and is reported by one Change. Going from bvShadow to another style leaves the
    // outer side at bvNone.
    if (value == TKitBevelStyle::bvShadow) styleOuter_ = TKitBevelStyle::bvShadow;
    else if (styleInner_ == TKitBevelStyle::bvShadow) styleOuter_ = TKitBevelStyle::bvNone;
    styleInner_ = value;
    Change();
}

void TKitBevel::SetStyleOuter(TKitBevelStyle value) {
    if (value == styleOuter_) return;
    if (value == TKitBevelStyle::bvShadow) styleInner_ = TKitBevelStyle::bvShadow;
    else if (styleOuter_ == TKitBevelStyle::bvShadow) styleInner_ = TKitBevelStyle::bvNone;
    styleOuter_ = value;
    Change();
}

void TKitBevel::SetWidthInner(int value) {
    // Clamped before the comparison, so asking for 60 when the width is already 50 counts as no
    // change and notifies nobody.
    value = std::clamp(value, 0, 50);
    if (value == widthInner_) return;
    widthInner_ = value;
    Change();
}

void TKitBevel::SetWidthOuter(int value) {
    value = std::clamp(value, 0, 50);
    if (value == widthOuter_) return;
    widthOuter_ = value;
    Change();
}

// An index outside 0 to 2 reads as clNone, and SetColorProp ignores it.
TColor TKitBevel::GetColorProp(int index) const { return index >= 0 && index < 3 ? colors_[index] : clNone; }

void TKitBevel::SetColorProp(int index, TColor value) {
    if (index < 0 || index > 2 || colors_[index] == value) return;
    colors_[index] = value;
    Change();
}

void TKitBevel::SetBorderSides(TKitFrameSides value) {
    // Drops bits that stand for no side, so that the tests against 0 elsewhere mean no side at
    // all.
    value &= fsAll;
    if (value == borderSides_) return;
    borderSides_ = value;
    Change();
}

void TKitBevel::SetBorderWidth(int value) {
    value = std::clamp(value, 0, 255);
    if (value == borderWidth_) return;
    borderWidth_ = value;
    Change();
}

void TKitBevel::SetBorderInnerWidth(int value) {
    value = std::clamp(value, 0, 255);
    if (value == borderInnerWidth_) return;
    borderInnerWidth_ = value;
    Change();
}

void TKitBevel::SetEdgeStyle(TKitEdgeStyle value) {
    if (value == edgeStyle_) return;
    edgeStyle_ = value;
    Change();
}

void TKitBevel::SetMode(TKitBevelMode value) {
    if (value == mode_) return;
    mode_ = value;
    Change();
}

void TKitBevel::SetStandardStyle(TKitBorderStyle value) {
    if (value == standardStyle_) return;
    standardStyle_ = value;
    // The other modes don't read the standard style, so their extent stays the same and listeners
    // need no call.
    if (mode_ == TKitBevelMode::bmStandard) Change();
    else ComputeExtents();
}

void TKitBevel::SetWindowFrame(bool value) {
    if (value == windowFrame_) return;
    windowFrame_ = value;
    Change();
}

void TKitBevel::Assign(const TKitObject* source) {
    const auto* other = dynamic_cast<const TKitBevel*>(source);
    // A null source or one of another class ends up here and is left to the base class.
    if (other == nullptr) {
        TKitObject::Assign(source);
        return;
    }
    if (other == this) return;
    // The fields are copied without the setters: the source's values are already clamped and its
    // shadow styles already paired, and one Change at the end reports them together, even when
    // they all equal the old ones.
    styleInner_ = other->styleInner_;
    styleOuter_ = other->styleOuter_;
    widthInner_ = other->widthInner_;
    widthOuter_ = other->widthOuter_;
    std::copy(std::begin(other->colors_), std::end(other->colors_), std::begin(colors_));
    borderSides_ = other->borderSides_;
    borderWidth_ = other->borderWidth_;
    borderInnerWidth_ = other->borderInnerWidth_;
    edgeStyle_ = other->edgeStyle_;
    mode_ = other->mode_;
    standardStyle_ = other->standardStyle_;
    windowFrame_ = other->windowFrame_;
    Change();
}

std::string TKitBevel::GetDescription() const {
    switch (mode_) {
        case TKitBevelMode::bmCustom: return "{Custom style}";
        case TKitBevelMode::bmStandard: return "{Standard style}";
        case TKitBevelMode::bmEdge: return "{Edged style}";
        case TKitBevelMode::bmWindows: return "{Windows style}";
    }
    return {};
}

TRect TKitBevel::GetInnerRect(const TRect& r) const {
    TRect out = r;
    // The shadow frame can't use the even inset below, since its right and bottom sides are wider
    // by widthOuter_.
    if (mode_ == TKitBevelMode::bmCustom && styleInner_ == TKitBevelStyle::bvShadow) {
        out.Left += widthInner_ + borderInnerWidth_;
        out.Top += widthInner_ + borderInnerWidth_;
        out.Right -= widthInner_ + widthOuter_ + borderInnerWidth_;
        out.Bottom -= widthInner_ + widthOuter_ + borderInnerWidth_;
        return out;
    }
    KitInflateRect(out, -extent_, -extent_);
    return out;
}

// Moves r inward by width on each side, painted or not, so the caller continues from the same
// rectangle either way. Painting draws one frame per pixel of width, from the outside in.
void TKitBevel::BorderBand(QPainter& p, TRect& r, int width, bool transparent) const {
    if (width <= 0) return;
    if (transparent) {
        KitInflateRect(r, -width, -width);
        return;
    }
    for (int i = 0; i < width; ++i) {
        KitFrameRect(p, r, colors_[0]);
        KitInflateRect(r, -1, -1);
    }
}

TRect TKitBevel::PaintBevel(QPainter& p, const TRect& rect, bool transparent) const {
    TRect r = rect;
    // Also the way out for bmWindows with windowFrame_ set: the extent is then 0, and not even the
    // inner border is painted here.
    if (extent_ == 0) return r;
    switch (mode_) {
        case TKitBevelMode::bmCustom:
            if (styleInner_ == TKitBevelStyle::bvShadow) {
                KitDrawShadowFrame(p, r, colors_[1], transparent, widthInner_, widthOuter_, colors_[0], colors_[2]);
            } else {
                // The order runs from the outside in: BorderBand shrinks r, so the inner bevel is
                // drawn within the border.
                KitDrawBevel(p, r, styleOuter_, widthOuter_, colors_[1], colors_[2]);
                BorderBand(p, r, borderWidth_, transparent);
                KitDrawBevel(p, r, styleInner_, widthInner_, colors_[1], colors_[2]);
            }
            break;
        case TKitBevelMode::bmStandard: KitDrawFrame(p, r, standardStyle_); break;
        case TKitBevelMode::bmEdge:
            if (borderSides_ != 0) {
                // The fs and BF_ flags are separate sets of bits, so each side is translated by
                // itself rather than cast.
                unsigned sides = 0;
                if (borderSides_ & fsBottom) sides |= BF_BOTTOM;
                if (borderSides_ & fsTop) sides |= BF_TOP;
                if (borderSides_ & fsRight) sides |= BF_RIGHT;
                if (borderSides_ & fsLeft) sides |= BF_LEFT;
                // The edge is drawn on a copy, which leaves r at the full rectangle that the bands
                // and insets below are measured from.
                TRect edge = r;
                KitDrawEdge(p, edge, EdgeKind(edgeStyle_), sides);
                if (!transparent) {
                    // The bands take the colour of the painter's current brush, or the button face
                    // when it has none.
                    const QColor brush = p.brush().style() == Qt::NoBrush ? KitColor(clBtnFace) : p.brush().color();
                    auto band = [&](const TRect& b) {
                        if (!b.IsEmpty()) p.fillRect(b.ToQRect(), brush);
                    };
                    // Each side without an edge gets a filled strip two pixels wide, as thick as
                    // an edge. For a rectangle from 0 to 100 without a right edge, it covers 98 to
                    // 100.
                    if (!(sides & BF_LEFT)) band(Rect(r.Left, r.Top, r.Left + 2, r.Bottom));
                    if (!(sides & BF_RIGHT)) band(Rect(r.Right - 2, r.Top, r.Right, r.Bottom));
                    if (!(sides & BF_TOP)) band(Rect(r.Left, r.Top, r.Right, r.Top + 2));
                    if (!(sides & BF_BOTTOM)) band(Rect(r.Left, r.Bottom - 2, r.Right, r.Bottom));
                }
                if (sides & BF_LEFT) r.Left += 2;
                if (sides & BF_TOP) r.Top += 2;
                if (sides & BF_RIGHT) r.Right -= 2;
                if (sides & BF_BOTTOM) r.Bottom -= 2;
            }
            break;
        case TKitBevelMode::bmWindows:
            if (!windowFrame_) KitDrawFrame(p, r, TKitBorderStyle::lsLoweredExt);
            break;
    }
    // The inner border comes last, inside whatever the mode has drawn, and applies to each mode
    // that gets this far.
    BorderBand(p, r, borderInnerWidth_, transparent);
    return r;
}

TKitScrollBoxBevel::TKitScrollBoxBevel(QObject* parent) : TKitBevel(parent) {
    // Change recomputes the extent inside the bracket too: SetMode makes it 2, then SetWindowFrame
    // brings it to 0.
    BeginUpdate();
    SetMode(TKitBevelMode::bmWindows);
    SetWindowFrame(true);
    EndUpdate(false);
}

}  // namespace nemrix
