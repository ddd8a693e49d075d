/*
 * Keeps the settings of captions with depth effects and draws them by painting the same text
 * several times at small offsets in different colours; only the outline style strokes the glyph
 * shapes instead. Measuring comes before drawing: it adds the room the effect needs and, for a
 * caption with an angle, stores the text origin in the caption object, which drawing then adds to
 * its rectangle. So a caption has to be measured again after its angle, text or font changes.
 */
#include "uikit/Kit3DCaption.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace nemrix {

namespace {

// Indexed by the numeric value of the style, so the words must stay in the order of the
// TKitThreeDStyle enumerators.
const char* const kStyleWords[] = {"Disabled", "sunken", "raised", "sunken shadow", "raised shadow", "PColor sunken",
                                   "", "shadow", "outline", "extrude", "extrude enh"};

bool IsShadowStyle(TKitThreeDStyle s) {
    return s == TKitThreeDStyle::tdSunkenShadow || s == TKitThreeDStyle::tdRaisedShadow ||
           s == TKitThreeDStyle::tdPColorSunken || s == TKitThreeDStyle::tdPColorRaised;
}

// Works on a copy, and with a tracing of 0 leaves whatever letter spacing the font already has.
// Measuring and drawing both go through here, so their widths agree.
QFont Traced(const QFont& font, int tracing) {
    QFont f = font;
    if (tracing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, tracing);
    return f;
}

// The effect margin that centres a turned caption.
int EffectMargin(const TKit3DCaption& c) {
    using S = TKitThreeDStyle;
    // Half the effect's depth less one pixel, in whole numbers: a raised caption with LightDepth 6
    // gives 6 / 2 - 1 = 2, while depth 1 gives -1, which is lifted to 0. Plain and outlined text
    // keep 0.
    int d = 0;
    if (c.Style() == S::tdSunken || c.Style() == S::tdRaised) d = c.LightDepth() / 2 - 1;
    else if (IsShadowStyle(c.Style())) d = (c.LightDepth() + c.ShadowDepth()) / 2 - 1;
    else if (c.Style() == S::tdShadow || c.Style() == S::tdExtrude || c.Style() == S::tdExtrudeEnh)
        d = c.ShadowDepth() / 2 - 1;
    return std::max(d, 0);
}

}  // namespace

TKit3DCaption::TKit3DCaption(QObject* parent) : TKitObject(parent) {}

void TKit3DCaption::SetDisabledStyle(TKitDisabledStyle value) {
    if (value == disabledStyle_) return;
    disabledStyle_ = value;
    NotifyChanged();
}

void TKit3DCaption::SetDepth(int index, int value) {
    // Clamped before the comparison, so setting 300 on a depth that is already 255 counts as no
    // change. An index other than 0 means the shadow depth.
    value = std::clamp(value, 0, 255);
    int& depth = index == 0 ? lightDepth_ : shadowDepth_;
    if (value == depth) return;
    depth = value;
    NotifyChanged();
}

void TKit3DCaption::SetColor(int index, TColor value) {
    TColor& color = index == 0 ? lightColor_ : shadowColor_;
    if (value == color) return;
    color = value;
    NotifyChanged();
}

void TKit3DCaption::SetOrientation(TKitThreeDOrientation value) {
    if (value == orientation_) return;
    orientation_ = value;
    NotifyChanged();
}

void TKit3DCaption::SetStyle(TKitThreeDStyle value) {
    if (value == style_) return;
    style_ = value;
    NotifyChanged();
}

void TKit3DCaption::SetTracing(int value) {
    if (value == tracing_) return;
    tracing_ = value;
    NotifyChanged();
}

void TKit3DCaption::Assign(const TKitObject* source) {
    const auto* other = dynamic_cast<const TKit3DCaption*>(source);
    if (other == nullptr) {
        TKitObject::Assign(source);
        return;
    }
    if (other == this) return;
    // The fields are written directly, not through the setters, so no setter notifies while the
    // caption is half copied.
    BeginUpdate();
    disabledStyle_ = other->disabledStyle_;
    lightDepth_ = other->lightDepth_;
    shadowDepth_ = other->shadowDepth_;
    lightColor_ = other->lightColor_;
    shadowColor_ = other->shadowColor_;
    style_ = other->style_;
    tracing_ = other->tracing_;
    EndUpdate(true);
}

std::string TKit3DCaption::GetDescription() const { return "{" + std::string(kStyleWords[int(style_)]) + "}"; }

TKitFxCaption::TKitFxCaption(QObject* parent) : TKit3DCaption(parent) {}

void TKitFxCaption::SetAngle(int value) {
    // Values outside the range are clamped, not wrapped: 400 becomes 360 and then 0, and -90
    // becomes 0, not 270.
    value = std::clamp(value, 0, 360) % 360;
    if (value == angle_) return;
    angle_ = value;
    NotifyChanged();
}

void TKitFxCaption::SetPos(int index, int value) {
    value = std::clamp(value, 0, 65535);
    int& pos = index == 0 ? posX_ : posY_;
    if (value == pos) return;
    pos = value;
    NotifyChanged();
}

void TKitFxCaption::SetPosition(int x, int y) {
    // The bracket holds back what the two SetPos calls would report. KitMeasureCaption stores its
    // result through here, so measuring a caption does not announce a change.
    BeginUpdate();
    SetPos(0, x);
    SetPos(1, y);
    EndUpdate(false);
}

void TKitFxCaption::Assign(const TKitObject* source) {
    const auto* other = dynamic_cast<const TKitFxCaption*>(source);
    // A source that is only a TKit3DCaption still hands over the settings both classes share; the
    // angle and the origin here stay as they are.
    if (other == nullptr) {
        TKit3DCaption::Assign(source);
        return;
    }
    if (other == this) return;
    BeginUpdate();
    TKit3DCaption::Assign(source);
    BeginUpdate();  // the inherited assignment ended the bracket
    posX_ = other->posX_;
    posY_ = other->posY_;
    angle_ = other->angle_;
    EndUpdate(true);
}

std::string TKitFxCaption::GetDescription() const {
    std::string text = TKit3DCaption::GetDescription();
    if (angle_ == 0) return text;
    // Reopens the closed description to append the angle: "{sunken}" at 45 degrees becomes
    // "{sunken, rot: 45", the degree sign as the single byte B0, and the brace. Without a style
    // the word is dropped and only the angle is shown.
    if (Style() == TKitThreeDStyle::tdNone) text = "{";
    else text.back() = ',';
    return text + " rot: " + std::to_string(angle_) + "\xB0}";
}

int KitCaptionDepth(const TKit3DCaption* c) {
    if (c == nullptr) return 0;
    using S = TKitThreeDStyle;
    switch (c->Style()) {
        case S::tdNone: return 0;
        case S::tdSunken:
        case S::tdRaised: return c->LightDepth();
        case S::tdShadow:
        case S::tdOutline:
        case S::tdExtrude:
        case S::tdExtrudeEnh: return c->ShadowDepth();
        // The styles with both a highlight and a shadow need room for the two offsets: with the
        // default depths, 1 + 1 = 2.
        default: return c->LightDepth() + c->ShadowDepth();
    }
}

void KitMeasureCaption(const QString& text, TKit3DCaption* caption, unsigned textFlags, bool prefix, bool multiLine,
                       const QFont& font, TRect& r) {
    const int depth = KitCaptionDepth(caption);
    const QFont f = Traced(font, caption ? caption->Tracing() : 0);
    auto* fx = dynamic_cast<TKitFxCaption*>(caption);
    // A turned caption is measured as a single line: the incoming r, the text flags, prefix and
    // multiLine play no part in this branch.
    if (fx != nullptr && fx->Angle() != 0) {
        const QFontMetrics fm(f);
        const int w = fm.horizontalAdvance(text), h = fm.height();
        const double a = fx->Angle() * M_PI / 180.0;
        const QRectF box(0, 0, w + depth, h + depth);
        // Turns the box about its own centre. QTransform counts angles clockwise on a y-down
        // surface, hence the minus sign for an angle that runs counter-clockwise.
        QTransform turn;
        turn.translate(box.center().x(), box.center().y());
        turn.rotate(-fx->Angle());
        turn.translate(-box.center().x(), -box.center().y());
        const QRectF turned = turn.mapRect(box);
        const int bw = int(std::lround(turned.width())), bh = int(std::lround(turned.height()));
        r = Rect(0, 0, bw, bh);
        const double cx = bw / 2.0, cy = bh / 2.0;
        const int d = EffectMargin(*fx);
        // Finds where the text's top-left corner lands when the text is turned about the centre of
        // the bounding box. Text of 100 by 20 without an effect at 90 degrees has a box of 20 by
        // 100 and a centre of (10, 50), so the origin is (10 - 10, 50 + 50) = (0, 100): the text
        // starts at the bottom left and runs upwards.
        const int posX = int(std::lround(cx - (w / 2) * std::cos(a) - (h / 2) * std::sin(a))) - d;
        const int posY = int(std::lround((w / 2) * std::sin(a) + cy - (h / 2) * std::cos(a))) - d;
        fx->SetPosition(std::max(posX, 0), std::max(posY, 0));
        return;
    }
    // Clears the origin left from an earlier turned measurement; KitDrawCaption adds it for
    // upright text too and would shift the caption.
    if (fx != nullptr) fx->SetPosition(0, 0);
    unsigned flags = textFlags | DT_CALCRECT | DT_EXPANDTABS;
    if (multiLine) flags |= DT_WORDBREAK;
    if (!prefix) flags |= DT_NOPREFIX;
    QString measured = text;
    // A blank stands in for text that would show nothing, so that an empty caption still gets the
    // height of a line.
    if (measured.isEmpty() || (prefix && measured == QLatin1String("&"))) measured = QStringLiteral(" ");
    // Nothing is meant to appear on this image; it only gives the painter a device, since
    // DT_CALCRECT computes the rectangle without drawing.
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter p(&scratch);
    p.setFont(f);
    KitDrawText(p, measured, r, flags, clBlack);
    r.Right += depth;
    r.Bottom += depth;
}

TRect KitCaptionRect(TKitAlignment alignment, const QString& text, TKit3DCaption* caption, unsigned textFlags,
                     bool prefix, bool multiLine, const QFont& font, const TRect& area) {
    // The width given here is the limit for word wrap (an area 100 wide wraps at 99); the height
    // of 0 is filled in by the measurement.
    TRect r = Rect(0, 0, area.Width() - 1, 0);
    KitMeasureCaption(text, caption, textFlags, prefix, multiLine, font, r);
    return KitAlignRect(alignment, Rect(0, 0, r.Width(), r.Height()), area);
}

void KitDrawCaption(QPainter& p, const QString& text, const TKit3DCaption* caption, const TRect* clip, unsigned state,
                    unsigned textFlags, const TRect& rect, TColor fontColor, TColor brushColor) {
    if (text.isEmpty() || rect.IsEmpty()) return;
    if (caption == nullptr) {
        TRect r = rect;
        KitDrawText(p, text, r, textFlags, fontColor);
        return;
    }
    using S = TKitThreeDStyle;
    p.save();
    // Intersects with the clip the painter already has, so a caption cannot draw outside its
    // caller's region. The restore at the end undoes this along with the font and brush.
    if (state & kcClip) p.setClipRect((clip ? *clip : rect).ToQRect(), Qt::IntersectClip);
    p.setFont(Traced(p.font(), caption->Tracing()));
    p.setBrush(Qt::NoBrush);

    S style = caption->Style();
    TColor textColor = fontColor;
    // With dsNone a disabled caption looks just like an enabled one. Otherwise it turns grey and
    // also takes the sunken look for ds3d, or for dsAuto when the caller passes kc3DDisabled; in
    // the remaining cases it keeps its own style.
    const bool enabled = (state & kcEnabled) || caption->DisabledStyle() == TKitDisabledStyle::dsNone;
    if (enabled) {
        if (style == S::tdPColorSunken || style == S::tdPColorRaised) textColor = brushColor;
    } else {
        textColor = clGrayText;
        if (caption->DisabledStyle() == TKitDisabledStyle::ds3d ||
            (caption->DisabledStyle() == TKitDisabledStyle::dsAuto && (state & kc3DDisabled)))
            style = S::tdSunken;
    }

    const int L = caption->LightDepth(), Sd = caption->ShadowDepth();
    const TColor light = caption->LightColor(), shadow = caption->ShadowColor();
    const auto* fx = dynamic_cast<const TKitFxCaption*>(caption);
    const int angle = fx ? fx->Angle() : 0;
    TRect base = rect;
    if (fx != nullptr) {
        base.Left += fx->PosX();
        base.Top += fx->PosY();
    }
    int reduce = 0;
    switch (style) {
        case S::tdSunken:
        case S::tdRaised: reduce = L; break;
        case S::tdSunkenShadow:
        case S::tdPColorSunken:
        case S::tdRaisedShadow:
        case S::tdPColorRaised: reduce = L + Sd; break;
        case S::tdShadow: reduce = Sd; break;
        default: break;
    }
    // Narrows the layout width so that wrapped or right-aligned text leaves room for the copies
    // drawn further right. Outline and extrude styles keep the full width.
    base.Right -= reduce;

    QPoint at(0, 0);
    const QFontMetrics fm(p.font());
    // Offsets add up from one pass to the next, because each call moves the shared position before
    // drawing. The order of the calls is also the stacking order, so the text colour comes last.
    auto pass = [&](int dx, int dy, TColor color) {
        at += QPoint(dx, dy);
        if (angle != 0) {
            p.save();
            p.translate(base.Left + at.x(), base.Top + at.y());
            p.rotate(-angle);
            p.setPen(KitColor(color));
            // The origin is the text's top-left corner but drawText takes a baseline, hence the
            // ascent. Text flags have no effect on turned text.
            p.drawText(QPoint(0, fm.ascent()), text);
            p.restore();
            return;
        }
        // DT_NOCLIP keeps a shifted copy from being cut at its own rectangle; the painter's clip
        // still applies.
        TRect r = Rect(base.Left + at.x(), base.Top + at.y(), base.Right + at.x(), base.Bottom + at.y());
        KitDrawText(p, text, r, textFlags | DT_NOCLIP, color);
    };
    switch (style) {
        case S::tdNone: pass(0, 0, textColor); break;
        case S::tdSunken:
            pass(L, L, light);
            pass(-L, -L, textColor);
            break;
        case S::tdRaised:
            pass(0, 0, light);
            pass(L, L, textColor);
            break;
        case S::tdSunkenShadow:
        case S::tdPColorSunken:
            pass(0, 0, shadow);
            // With L = 1 and Sd = 2 the shadow lies at 0, the highlight at 3 and the text at 3 - 1
            // = 2, one step up and left of its highlight.
            pass(L + Sd, L + Sd, light);
            pass(-L, -L, textColor);
            break;
        case S::tdRaisedShadow:
        case S::tdPColorRaised:
            // With L = 1 and Sd = 2 the shadow lies at 3, the highlight back at 0 and the text at
            // 1, one step down and right of its highlight.
            pass(L + Sd, L + Sd, shadow);
            pass(-(L + Sd), -(L + Sd), light);
            pass(L, L, textColor);
            break;
        case S::tdShadow:
            pass(Sd, Sd, shadow);
            pass(-Sd, -Sd, textColor);
            break;
        case S::tdOutline: {
            QPainterPath path;
            // The pen straddles the glyph edges, so moving the path in by half its width keeps the
            // stroke within the left and top sides. addText also takes a baseline.
            path.addText(QPointF(base.Left + Sd / 2, base.Top + Sd / 2 + fm.ascent()), p.font(), text);
            p.setRenderHint(QPainter::Antialiasing, false);
            p.strokePath(path, QPen(KitColor(textColor), std::max(Sd, 1)));
            break;
        }
        case S::tdExtrude:
        case S::tdExtrudeEnh: {
            QPoint start, step;
            switch (caption->Orientation()) {
                case TKitThreeDOrientation::toBottomLeft: start = {0, Sd + 1}; step = {1, -1}; break;
                case TKitThreeDOrientation::toBottomRight: start = {Sd + 1, Sd + 1}; step = {-1, -1}; break;
                case TKitThreeDOrientation::toTopLeft: start = {0, 0}; step = {1, 1}; break;
                case TKitThreeDOrientation::toTopRight: start = {Sd + 1, 0}; step = {-1, 1}; break;
            }
            // Starts one step before the first copy, since pass moves before it draws. With Sd =
            // 3, toTopLeft draws at 1, 2 and 3, and toBottomRight starts at 4 and draws at 3, 2
            // and 1. The text then covers the last copy.
            at = start;
            for (int i = 0; i < Sd; ++i) {
                // The enhanced style changes colour with each copy: for Sd = 3 the blend weight
                // runs 2, 1, 0 out of 3. A depth of 0 skips the loop, so there is no division by
                // it here.
                const TColor c = style == S::tdExtrudeEnh ? KitBlendColor(shadow, light, Sd - i - 1, Sd) : shadow;
                pass(step.x(), step.y(), c);
            }
            pass(0, 0, textColor);
            break;
        }
    }
    p.restore();
}

}  // namespace nemrix
