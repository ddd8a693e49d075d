/*
 * Turns a button's glyph bitmap into images per state, lays them out with a caption and an arrow,
 * and paints button faces. TKitGlyph makes a state's image on first use and keeps it in a list
 * shared by size through the global cache. Its Draw then passes the list's strips to
 * KitDrawGlyphText, which measures the caption, has KitArrangeGlyphText place the parts and paints
 * them. A change of bitmap, image count or style gives the slots back, because a slot is valid
 * only for the settings it was made with. Face painting doesn't depend on glyphs and returns a
 * content rectangle.
 */
#include "uikit/KitGlyph.h"

#include <algorithm>

#include "uikit/KitClass.h"

namespace nemrix {

// ---- button styles

namespace {

// Indexed by the enum's value in both directions, so the order must match TKitUserButtonStyle
// exactly. A style inserted in one place only would shift the names of those after it.
const char* const kStyleNames[] = {
    "ubsWin31", "ubsWin40", "ubsClassic", "ubsClassicFlat", "ubsFlat", "ubsFlatUnColored", "ubsNavigator",
    "ubsExplorer", "ubsExplorerColored", "ubsIntegrated", "ubsCombo", "ubsOffice", "ubsOfficeTransp", "ubsWin40Ext",
};

}  // namespace

int KitButtonBorderWidth(TKitUserButtonStyle style) {
    using S = TKitUserButtonStyle;
    // ubsWin31 gets 3 for one outer line and two raised ones, as KitPaintButtonFace draws it
    // unpressed. A style without a case of its own gets 1.
    switch (style) {
        case S::ubsWin31: return 3;
        case S::ubsWin40:
        case S::ubsClassic:
        case S::ubsClassicFlat:
        case S::ubsNavigator:
        case S::ubsIntegrated:
        case S::ubsWin40Ext: return 2;
        default: return 1;
    }
}

bool KitIsFlatStyle(TKitUserButtonStyle style) {
    using S = TKitUserButtonStyle;
    // This is not the flatGroup of KitPaintButtonFace: ubsClassic and both Office styles count as
    // flat here but not there, so a change to one set doesn't carry over to the other.
    switch (style) {
        case S::ubsClassic:
        case S::ubsClassicFlat:
        case S::ubsFlat:
        case S::ubsNavigator:
        case S::ubsExplorer:
        case S::ubsExplorerColored:
        case S::ubsOffice:
        case S::ubsOfficeTransp: return true;
        default: return false;
    }
}

bool KitReadButtonStyle(const std::string& name, TKitUserButtonStyle& style, bool& themed) {
    using S = TKitUserButtonStyle;
    struct Old {
        const char* name;
        S style;
    };
    static const Old kOld[] = {{"ubsWinXP", S::ubsWin40}, {"ubsWinXPCombo", S::ubsCombo}, {"ubsWinXPTool", S::ubsExplorer}};
    // The old names are tried first, and only they write themed. For a current name themed keeps
    // the caller's value, so the caller has to initialise it. "ubsWinXPTool", for instance, gives
    // ubsExplorer with themed set.
    for (const Old& old : kOld) {
        if (name == old.name) {
            style = old.style;
            themed = true;
            return true;
        }
    }
    for (size_t i = 0; i < std::size(kStyleNames); ++i) {
        if (name == kStyleNames[i]) {
            style = S(i);
            return true;
        }
    }
    return false;
}

std::string KitButtonStyleName(TKitUserButtonStyle style) {
    const size_t i = size_t(style);
    // A negative value turns into a huge size_t, so this one test catches values off either end
    // and answers an empty name.
    return i < std::size(kStyleNames) ? kStyleNames[i] : std::string();
}

// ---- glyph lists and their cache

TKitGlyphList::TKitGlyphList(int width, int height) : TKitImageListItem(nullptr, width, height) {
    // Allocate hands over a mask with each image, so the list has to be a masked one.
    SetMasked(true);
    SetAllocBy(1);
}

int TKitGlyphList::Allocate(const QImage& image, TColor transparentColor) {
    QImage keyed, mask;
    KitMakeMask(image, transparentColor, keyed, mask);
    // With every slot taken, find returns the end, so slot equals used_.size() and the image is
    // normally appended. With used_ = {true, false, true} slot is 1 and that image is overwritten
    // in place, which keeps the numbers other glyphs hold valid.
    int slot = int(std::find(used_.begin(), used_.end(), false) - used_.begin());
    if (slot >= Count()) {
        slot = AddImage(keyed, &mask);
    } else {
        ReplaceImage(slot, keyed, &mask);
    }
    // AddImage decides the final slot number, so used_ is stretched to reach it before the slot is
    // marked.
    if (slot >= int(used_.size())) used_.resize(size_t(slot) + 1, false);
    used_[size_t(slot)] = true;
    ++useCount_;
    return slot;
}

void TKitGlyphList::Delete(int slot) {
    // Slots out of range or already free are ignored, which keeps useCount_ equal to the number of
    // true entries in used_. The image itself stays in the list until Allocate reuses the slot.
    if (slot < 0 || slot >= int(used_.size()) || !used_[size_t(slot)]) return;
    used_[size_t(slot)] = false;
    --useCount_;
}

namespace {
TKitGlyphCache* g_cache = nullptr;
}  // namespace

TKitGlyphList* TKitGlyphCache::Get(int width, int height) {
    for (const auto& list : lists_)
        if (list->Width() == width && list->Height() == height) return list.get();
    // The cache owns the list and callers get a plain pointer. It survives growth of lists_, since
    // only the unique_ptr moves, and ends when Return erases the list or the cache is freed.
    lists_.push_back(std::make_unique<TKitGlyphList>(width, height));
    return lists_.back().get();
}

void TKitGlyphCache::Return(TKitGlyphList* list) {
    // A list with slots still in use stays, so a glyph must Delete its own slots before it calls
    // this.
    if (list == nullptr || list->UseCount() > 0) return;
    lists_.erase(std::remove_if(lists_.begin(), lists_.end(), [list](const auto& l) { return l.get() == list; }),
                 lists_.end());
}

TKitGlyphCache* KitGlyphCache() { return g_cache; }

void KitFreeGlyphCache() {
    // This destroys the lists too, so pointers obtained from Get are dead afterwards. Clearing
    // g_cache lets the next glyph that needs a cache create a new one.
    delete g_cache;
    g_cache = nullptr;
}

// ---- arranging glyph and caption

TKitGlyphTextRects KitArrangeGlyphText(const TKitGlyphTextLayout* layout, QSize glyph, QSize text, const TRect& target,
                                       unsigned layoutFlags) {
    static const TKitGlyphTextLayout defaults;
    const TKitGlyphTextLayout& l = layout ? *layout : defaults;
    // The cast takes layout rather than l: a null layout gives null here, and so no arrow.
    const auto* button = dynamic_cast<const TKitButtonLayout*>(layout);
    const bool hasGlyph = glyph.width() > 0 && glyph.height() > 0;
    const bool hasText = text.width() > 0 && text.height() > 0;
    // Spacing counts only between two visible parts; a lone glyph or caption is aligned without a
    // gap.
    const int spacing = hasGlyph && hasText ? l.Spacing() : 0;
    int gw = hasGlyph ? glyph.width() : 0, gh = hasGlyph ? glyph.height() : 0;
    int tw = hasText ? text.width() : 0, th = hasText ? text.height() : 0;
    int arrow = 0;
    if (button != nullptr && button->Arrow()) {
        arrow = button->ArrowSpace();
        const auto pos = button->ArrowPosition();
        // The arrow's space is folded into the part it stands beside, so the code below places
        // only two boxes. KitDrawGlyphText later takes the same space off again.
        if (pos == TKitArrowPosition::apRightGlyph || pos == TKitArrowPosition::apLeftGlyph) gw += arrow;
        else tw += arrow;
    }

    using A = TKitTextArrange;
    const A arrange = l.AlignText2Glyph();
    int bw, bh, tx, ty, gx, gy;
    // Side by side: positions are relative to the block. With taRight, a 16 x 16 glyph, a 40 x 13
    // text and spacing 2, the block is 58 x 16, the glyph is at 0,0 and the text at 18,1.
    if (arrange == A::taLeft || arrange == A::taLeftTop || arrange == A::taRight || arrange == A::taRightTop) {
        bw = tw + spacing + gw;
        bh = std::max(th, gh);
        const bool textFirst = arrange == A::taLeft || arrange == A::taLeftTop;
        tx = textFirst ? 0 : gw + spacing;
        gx = textFirst ? tw + spacing : 0;
        ty = (bh - th) / 2;
        // The Top variants pin the glyph near the upper edge instead of centring it. The 1 for
        // taRightTop equals the extra pixel added to the text's top below, so both start level
        // when the text is the taller part.
        gy = arrange == A::taLeftTop ? 0 : arrange == A::taRightTop ? 1 : (bh - gh) / 2;
    } else {
        // Stacked: the heights add up and the wider part sets the width. taTopLeft and
        // taBottomLeft keep the glyph at the left edge, while the text is centred in either case.
        bw = std::max(tw, gw);
        bh = th + spacing + gh;
        const bool textFirst = arrange == A::taTop || arrange == A::taTopLeft;
        ty = textFirst ? 0 : gh + spacing;
        gy = textFirst ? th + spacing : 0;
        tx = (bw - tw) / 2;
        gx = arrange == A::taTopLeft || arrange == A::taBottomLeft ? 0 : (bw - gw) / 2;
    }
    // The block is aligned as one unit, so glyph and text keep their relative places whatever the
    // alignment. kgTopLeft skips the alignment altogether.
    const TRect block = (layoutFlags & kgTopLeft) ? Rect(target.Left, target.Top, target.Left + bw, target.Top + bh)
                                                  : KitAlignRect(l.Alignment(), Rect(0, 0, bw, bh), target);
    TKitGlyphTextRects out;
    out.text = Rect(block.Left + tx + 1, block.Top + ty + 1, block.Left + tx + 1 + tw, block.Top + ty + 1 + th);
    out.glyph = Rect(block.Left + gx, block.Top + gy, block.Left + gx + gw, block.Top + gy + gh);
    // The text width already includes the arrow, so the shift opens a gap on the left.
    // KitDrawGlyphText draws the arrow at text.Left - arrow and cuts the surplus off the right.
    if (button != nullptr && button->Arrow() && button->ArrowPosition() == TKitArrowPosition::apLeftText) {
        out.text.Left += arrow;
        out.text.Right += arrow;
    }
    // The offsets come after alignment, so they move both parts away from the aligned place by the
    // same amount.
    for (TRect* r : {&out.text, &out.glyph}) {
        r->Left += l.OffsetX();
        r->Right += l.OffsetX();
        r->Top += l.OffsetY();
        r->Bottom += l.OffsetY();
    }
    // This runs after the offsets, so an offset can't carry the text's right or bottom edge past
    // the target. The left and top edges and the glyph are not limited.
    if (layoutFlags & kgLimitText) {
        out.text.Right = std::min(out.text.Right, target.Right);
        out.text.Bottom = std::min(out.text.Bottom, target.Bottom);
    }
    // An empty rectangle is left out of the union, because its position alone would otherwise
    // stretch the total.
    auto unite = [](const TRect& a, const TRect& b) {
        if (a.IsEmpty()) return b;
        if (b.IsEmpty()) return a;
        return Rect(std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                    std::max(a.Bottom, b.Bottom));
    };
    out.total = unite(out.text, out.glyph);
    // The first matching flag wins: text, then glyph, then the whole block. kgMeasureOnly also
    // gives the block, so a measuring caller gets its extent; without a flag the focus follows the
    // target, one pixel inside.
    if (layoutFlags & kgFocusText) {
        out.focus = out.text;
        KitInflateRect(out.focus, 1, 1);
    } else if (layoutFlags & kgFocusGlyph) {
        out.focus = out.glyph;
    } else if (layoutFlags & (kgFocusAll | kgMeasureOnly)) {
        out.focus = out.total;
        KitInflateRect(out.focus, 1, 1);
    } else {
        out.focus = target;
        KitInflateRect(out.focus, -1, -1);
    }
    return out;
}

TKitGlyphTextRects KitDrawGlyphText(QPainter& p, const TKitGlyphText& g, const TRect& target) {
    // kgGlyphSpace reserves room for a glyph with no image; the drawing step at the end tests the
    // image again and then paints nothing there.
    const bool hasGlyph = (g.image != nullptr || (g.layoutFlags & kgGlyphSpace)) && !g.glyphRect.IsEmpty();
    const QSize glyph = hasGlyph ? QSize(g.glyphRect.Width(), g.glyphRect.Height()) : QSize();
    const auto* button = dynamic_cast<const TKitButtonLayout*>(g.layout);
    const int arrow = button != nullptr && button->Arrow() ? button->ArrowSpace() : 0;
    const bool arrowAtGlyph = button != nullptr && (button->ArrowPosition() == TKitArrowPosition::apRightGlyph ||
                                                    button->ArrowPosition() == TKitArrowPosition::apLeftGlyph);
    const int spacing = hasGlyph && !g.caption.isEmpty() ? (g.layout ? g.layout->Spacing() : 2) : 0;

    QSize text;
    if (!g.caption.isEmpty()) {
        // The caption may use the width left beside the other parts: a target 100 wide, a glyph of
        // 16, spacing 2 and an arrow space of 9 beside the text leave 73. The max keeps a narrow
        // target from giving a negative width.
        TRect measured = Rect(0, 0, std::max(0, target.Width() - spacing - glyph.width() - (arrowAtGlyph ? 0 : arrow)), 0);
        KitMeasureCaption(g.caption, const_cast<TKit3DCaption*>(g.caption3D), g.textFlags & ~DT_SINGLELINE,
                          !(g.textFlags & DT_NOPREFIX), g.multiLine, g.font, measured);
        text = QSize(measured.Width(), measured.Height());
    }
    TKitGlyphTextRects r = KitArrangeGlyphText(g.layout, glyph, text, target, g.layoutFlags);
    // Nothing has been painted up to here, so measuring and drawing share the same arithmetic and
    // can't disagree.
    if (g.layoutFlags & kgMeasureOnly) return r;

    // The caption's own part of the text rectangle (the arrow takes the rest).
    TRect captionRect = r.text;
    TRect glyphRect = r.glyph;
    if (arrow > 0 && !arrowAtGlyph) captionRect.Right -= arrow;
    if (arrow > 0 && arrowAtGlyph) {
        if (button->ArrowPosition() == TKitArrowPosition::apLeftGlyph) glyphRect.Left += arrow;
        else glyphRect.Right -= arrow;
    }

    unsigned flags = g.textFlags;
    if (g.multiLine) {
        flags |= DT_WORDBREAK | DT_EXPANDTABS;
        // The alignment's value modulo 3 is taken as its column: 0 left, 1 centre, 2 right. This
        // relies on the order of TKitAlignment.
        const int col = (g.layout ? int(g.layout->Alignment()) : 0) % 3;
        flags |= col == 1 ? DT_CENTER : col == 2 ? DT_RIGHT : DT_LEFT;
    } else {
        flags |= DT_EXPANDTABS;
    }
    if (!g.caption.isEmpty()) {
        p.save();
        p.setFont(g.font);
        KitDrawCaption(p, g.caption, g.caption3D, nullptr, g.enabled ? kcEnabled : 0u, flags, captionRect, g.fontColor);
        p.restore();
    }
    if (arrow > 0) {
        const int size = button->ArrowSize();
        const int ah = size - 1;
        int ax;
        int cy;
        // x comes from the rectangle already reduced by the arrow's space or from the outer left
        // edge, and y centres the arrow on the part it belongs to.
        switch (button->ArrowPosition()) {
            case TKitArrowPosition::apRightText: ax = captionRect.Right + button->ArrowIndent(); cy = r.text.Top + (r.text.Height() - ah) / 2; break;
            case TKitArrowPosition::apLeftText: ax = r.text.Left - arrow; cy = r.text.Top + (r.text.Height() - ah) / 2; break;
            case TKitArrowPosition::apRightGlyph: ax = glyphRect.Right + button->ArrowIndent(); cy = r.glyph.Top + (r.glyph.Height() - ah) / 2; break;
            default: ax = r.glyph.Left; cy = r.glyph.Top + (r.glyph.Height() - ah) / 2; break;
        }
        KitDrawArrow(p, ax, cy, g.enabled, true, button->ArrowColor(), size);
    }
    if (hasGlyph && g.image != nullptr && !g.image->isNull()) {
        const TRect dest = Rect(glyphRect.Left, glyphRect.Top, glyphRect.Left + g.glyphRect.Width(),
                                glyphRect.Top + g.glyphRect.Height());
        // A mask takes precedence over the colour key; with neither, the glyph is copied as an
        // opaque rectangle.
        if (g.mask != nullptr && !g.mask->isNull())
            KitPlaceBitmap(p, dest, *g.image, g.mask, g.transparentColor, kpMasked, g.glyphRect);
        else if (g.transparent)
            KitPlaceBitmap(p, dest, *g.image, nullptr, g.transparentColor, kpColorKey, g.glyphRect);
        else
            KitPlaceBitmap(p, dest, *g.image, nullptr, g.transparentColor, 0, g.glyphRect);
    }
    return r;
}

// ---- glyphs

TKitGlyph::TKitGlyph() {
    slots_.fill(-1);
    if (g_cache == nullptr) g_cache = new TKitGlyphCache();
}

TKitGlyph::~TKitGlyph() {
    Release();
    // The last list to go takes the cache with it. Glyphs that have made no images may still exist
    // then, which is why StateImage checks for the cache again.
    if (g_cache != nullptr && g_cache->IsEmpty()) KitFreeGlyphCache();
}

void TKitGlyph::Release() {
    if (list_ != nullptr) {
        // The slots go back before the list does: Return keeps a list whose use count is above
        // zero.
        for (int& slot : slots_) {
            if (slot >= 0) list_->Delete(slot);
            slot = -1;
        }
        if (g_cache != nullptr) g_cache->Return(list_);
        list_ = nullptr;
    }
    slots_.fill(-1);
}

void TKitGlyph::Changed() {
    // Images made from the old settings are dropped before OnChange runs, so a handler that draws
    // at once gets new ones.
    Release();
    if (OnChange) OnChange(nullptr);
}

void TKitGlyph::SetGlyph(const QImage& bitmap) {
    Release();
    // RGB32 has no alpha channel, so transparency comes from the key colour alone.
    bitmap_ = bitmap.isNull() ? QImage() : bitmap.convertToFormat(QImage::Format_RGB32);
    transparentColor_ = clNone;
    if (!bitmap_.isNull() && bitmap_.height() > 0) {
        transparentColor_ = KitRgbToColor(KitTransparentColor(bitmap_));
        if (bitmap_.width() % bitmap_.height() == 0) {
            // A 64 x 16 bitmap gives 4 images. A 96 x 16 one would give 6, more than the limit of
            // five, and is taken as one wide image.
            const int n = bitmap_.width() / bitmap_.height();
            numGlyphs_ = n < 6 ? n : 1;
        }
    }
    Changed();
}

void TKitGlyph::SetNumGlyphs(int value) {
    // Zero is ignored rather than clamped. Other values end up in 1 to 5, so 9 becomes 5 and -2
    // becomes 1, and the division in StateImage never meets a zero.
    if (value == 0 || value == numGlyphs_) return;
    Release();
    numGlyphs_ = std::clamp(value, 1, 5);
    Changed();
}

void TKitGlyph::SetStyle(int value) {
    if (value == style_) return;
    Release();
    style_ = value;
    Changed();
}

int TKitGlyph::StateImage(int state) {
    if (state < 0 || state > 8) state = 0;
    int slot;
    // Several states share a slot, and only slots 0 to 4 are ever filled. With one image and style
    // 0, state 3 uses slot 0 and state 7 the disabled slot 1. With style 1, state 6 uses slot 4
    // and state 3 slot 2, so both show the coloured image while state 0 is grey.
    if (state == 1 || state == 7) slot = 1;
    else if (state >= numGlyphs_) slot = style_ == 1 ? (state == 6 ? 4 : 2) : 0;
    else slot = state;
    if (slots_[size_t(slot)] >= 0) return slots_[size_t(slot)];
    if (bitmap_.isNull() || bitmap_.width() == 0 || bitmap_.height() == 0) return -1;

    // Leftover columns are dropped: 50 pixels for 4 images give 12 each. A bitmap with fewer
    // columns than images gives 0 and counts as having no image.
    const int w = bitmap_.width() / numGlyphs_, h = bitmap_.height();
    if (w <= 0) return -1;
    if (g_cache == nullptr) g_cache = new TKitGlyphCache();
    // The list is kept for later states. Its size stays right because each setter that alters the
    // bitmap or the count calls Release first.
    if (list_ == nullptr) list_ = g_cache->Get(w, h);
    const QImage first = bitmap_.copy(0, 0, w, h);
    QImage image;
    // The bitmap's own image is used if it has one for the slot. Slot 0 of style 1 is the
    // exception: it is always made grey from the first image.
    if (slot < numGlyphs_ && !(style_ == 1 && slot == 0)) {
        image = bitmap_.copy(slot * w, 0, w, h);
    } else if (slot == 0) {
        image = style_ == 1 ? KitGreyImage(first) : first;
    } else if (slot == 1) {
        KitDisabledImage(image, first, 0, 0);
    } else {
        image = first;
    }
    slots_[size_t(slot)] = list_->Allocate(image, transparentColor_);
    return slots_[size_t(slot)];
}

QImage TKitGlyph::StateBitmap(int state) {
    const int slot = StateImage(state);
    return slot < 0 ? QImage() : list_->Image(slot);
}

TKitGlyphTextRects TKitGlyph::Draw(QPainter& p, TKitGlyphText g, int state, const TRect& target) {
    const int slot = StateImage(state);
    if (slot >= 0) {
        // The strips are fetched after StateImage, which may just have added the image to them.
        // The list keeps ownership, so the pointers serve only for this call.
        g.image = &list_->Strip();
        g.mask = &list_->MaskStrip();
        g.glyphRect = list_->ImageRect(slot);
        g.transparentColor = transparentColor_;
    } else {
        g.image = nullptr;
        g.mask = nullptr;
        // An empty rectangle makes KitDrawGlyphText treat the glyph as missing, even with
        // kgGlyphSpace set.
        g.glyphRect = TRect{};
    }
    return KitDrawGlyphText(p, g, target);
}

// ---- button faces

bool KitIsPressedFaceState(int state) { return state == 3 || state == 4 || state == 6 || state == 7; }

namespace {

void FocusRect(QPainter& p, const TRect& r) {
    if (r.IsEmpty()) return;
    const QColor black(0, 0, 0);
    p.save();
    p.setPen(black);
    for (int x = r.Left; x < r.Right; ++x) {
        // Every second pixel is set, counted from the rectangle's own corner: a width of 10 gives
        // dots at 0, 2, 4, 6 and 8. Right and Bottom are exclusive, hence the - 1.
        if (((x - r.Left) & 1) == 0) {
            p.drawPoint(x, r.Top);
            p.drawPoint(x, r.Bottom - 1);
        }
    }
    for (int y = r.Top; y < r.Bottom; ++y) {
        if (((y - r.Top) & 1) == 0) {
            p.drawPoint(r.Left, y);
            p.drawPoint(r.Right - 1, y);
        }
    }
    p.restore();
}

QImage Pattern(TColor color) {
    // The application's pattern is preferred; without an application an 8 x 8 checkerboard of
    // white and the colour is built here.
    if (TKitApplication* app = KitApplication()) return app->PatternBitmap(color);
    QImage pattern(8, 8, QImage::Format_RGB32);
    pattern.fill(Qt::white);
    const QRgb rgb = KitColorToRgb(color);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x & 1) != (y & 1)) pattern.setPixel(x, y, rgb);
    return pattern;
}

// The focus rectangle (inset 3, or 4 when pressed) and the content rectangle: the face inset by
// 3, one pixel further right and down when pressed.
TRect FinishFace(QPainter& p, const TRect& face, bool focused, bool pressed) {
    if (focused) {
        TRect f = face;
        KitInflateRect(f, pressed ? -4 : -3, pressed ? -4 : -3);
        FocusRect(p, f);
    }
    TRect content = face;
    KitInflateRect(content, -3, -3);
    // The content moves as a whole and keeps its size: a 20 x 20 face gives 3,3 to 17,17, and 4,4
    // to 18,18 when pressed.
    if (pressed) content = Rect(content.Left + 1, content.Top + 1, content.Right + 1, content.Bottom + 1);
    return content;
}

}  // namespace

TRect KitPaintButtonFace(QPainter& p, bool hot, TColor faceColor, unsigned stateFlags, int state,
                         TKitUserButtonStyle style, const TRect& rect) {
    using S = TKitUserButtonStyle;
    const bool pressed = KitIsPressedFaceState(state);
    const bool isHot = hot || (stateFlags & kbMouseOver);
    const bool focused = stateFlags & kbFocused;
    TRect r = rect;

    if (style == S::ubsOffice || style == S::ubsOfficeTransp) {
        TColor fill = faceColor;
        // The order matters: a hot latched face also counts as pressed and would otherwise get the
        // plain pressed colour.
        if (isHot && state == 3) fill = 0xE0A88D;
        else if (pressed) fill = 0xF7DFD6;
        else if (isHot) fill = 0xEFD3C6;
        // Only a highlighted face gets a frame. At rest ubsOffice is a bare fill and
        // ubsOfficeTransp paints no background, so what lies beneath shows through.
        if (fill != faceColor) {
            KitFillRect(p, r, fill);
            KitFrameRect(p, r, 0xC66931);
        } else if (style == S::ubsOffice) {
            KitFillRect(p, r, faceColor);
        }
        return FinishFace(p, rect, focused, pressed);
    }

    const bool explorer = style == S::ubsExplorer || style == S::ubsExplorerColored;
    const bool flatGroup = style == S::ubsClassicFlat || style == S::ubsFlat || style == S::ubsFlatUnColored ||
                           style == S::ubsNavigator || explorer;
    // A latched face shows the pattern, except for a hot one of the flat group, which goes on to
    // the plain fill. The explorer styles skip that fill too and leave the background as it is.
    if (state == 3 && !(flatGroup && isHot)) {
        p.save();
        // The fixed origin ties the pattern to the painter's coordinates, so its phase doesn't
        // depend on where the button's rectangle starts.
        p.setBrushOrigin(0, 0);
        p.fillRect(r.ToQRect(), QBrush(Pattern(faceColor)));
        p.restore();
    } else if (!explorer) {
        KitFillRect(p, r, faceColor);
    }
    // The frame takes one pixel of r and the edges below are drawn inside it. FinishFace gets the
    // untouched rect, so the content doesn't move when the focus comes or goes.
    if (!pressed && (focused || (stateFlags & kbDefault))) {
        KitFrameRect(p, r, clWindowFrame);
        KitInflateRect(r, -1, -1);
    }

    switch (style) {
        case S::ubsWin31:
            if (pressed) {
                KitDrawEdge(p, r, BDR_SUNKENINNER, BF_LEFT | BF_TOP | BF_ADJUST);
            } else {
                TRect e = r;
                KitDrawEdge(p, e, BDR_SUNKENOUTER, BF_SOFT | BF_LEFT | BF_TOP);
                KitDrawEdge(p, e, BDR_RAISEDOUTER, BF_RIGHT | BF_BOTTOM);
                // This repaints the four corner pixels over the outer line, which makes the button
                // look rounded. It uses r, the outer bounds.
                if (stateFlags & kbCorners) {
                    KitFillRect(p, Rect(r.Left, r.Top, r.Left + 1, r.Top + 1), clBtnFace);
                    KitFillRect(p, Rect(r.Right - 1, r.Top, r.Right, r.Top + 1), clBtnFace);
                    KitFillRect(p, Rect(r.Left, r.Bottom - 1, r.Left + 1, r.Bottom), clBtnFace);
                    KitFillRect(p, Rect(r.Right - 1, r.Bottom - 1, r.Right, r.Bottom), clBtnFace);
                }
                KitInflateRect(e, -1, -1);
                // BF_ADJUST moves e inside the edge just drawn, so the second, identical call
                // draws a further line one pixel in.
                KitDrawEdge(p, e, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
                KitDrawEdge(p, e, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
            }
            break;
        case S::ubsWin40:
            if (stateFlags & kbWin40Look) {
                if (!pressed) KitDrawFrame(p, r, TKitBorderStyle(4));
                else if (stateFlags & kbSunken) KitDrawEdge(p, r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
                else KitDrawFrame(p, r, TKitBorderStyle(2));
            } else if (pressed) {
                KitFrameRect(p, r, clBlack);
                TRect inner = r;
                KitInflateRect(inner, -1, -1);
                KitFrameRect(p, inner, 0x808080);
            } else if (focused) {
                KitDrawEdge(p, r, BDR_RAISEDOUTER, BF_RECT | BF_ADJUST | BF_SOFT);
                KitDrawEdge(p, r, BDR_RAISEDINNER, BF_RIGHT | BF_BOTTOM | BF_ADJUST);
            } else {
                KitDrawFrame(p, r, TKitBorderStyle(4));
            }
            break;
        case S::ubsClassic: {
            KitFrameRect(p, r, clBlack);
            TRect inner = r;
            KitInflateRect(inner, -1, -1);
            if (pressed) {
                KitLine(p, inner.Left, inner.Top, inner.Right, inner.Top, 0x808080);
                KitLine(p, inner.Left, inner.Top, inner.Left, inner.Bottom, 0x808080);
            } else {
                KitDrawEdge(p, inner, BDR_RAISEDINNER, BF_RECT);
            }
            break;
        }
        case S::ubsIntegrated:
        case S::ubsCombo:
            if (pressed) {
                KitFrameRect(p, r, 0x808080);
            } else {
                KitFrameRect(p, r, clBlack);
                TRect inner = r;
                KitInflateRect(inner, -1, -1);
                KitLine(p, inner.Left, inner.Top, inner.Right, inner.Top, clBtnFace);
                KitLine(p, inner.Left, inner.Top, inner.Left, inner.Bottom, clBtnFace);
                KitInflateRect(inner, -1, -1);
                KitFrameRect(p, Rect(inner.Left, inner.Top, inner.Right, inner.Bottom), clWhite);
                KitLine(p, inner.Left, inner.Bottom - 1, inner.Right, inner.Bottom - 1, 0x808080);
                KitLine(p, inner.Right - 1, inner.Top, inner.Right - 1, inner.Bottom, 0x808080);
            }
            break;
        case S::ubsWin40Ext:
            if (pressed) KitDrawEdge(p, r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
            else if (isHot) KitDrawFrame(p, r, TKitBorderStyle(4));
            else KitDrawEdge(p, r, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
            break;
        default:  // the flat group
            // These two styles add a window frame, and the edge below then falls one pixel further
            // in: two lines in all, as their border width of 2 says. A face neither hot nor
            // pressed gets no edge.
            if ((pressed || isHot) && (style == S::ubsClassicFlat || style == S::ubsNavigator)) {
                KitFrameRect(p, r, clWindowFrame);
                KitInflateRect(r, -1, -1);
            }
            if (pressed) KitDrawEdge(p, r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
            else if (isHot) KitDrawEdge(p, r, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
            break;
    }
    return FinishFace(p, rect, focused, pressed);
}

// ---- built-in glyphs

namespace {

// The strip: 13 x 14 cells, drawn pixel by pixel in black on the key colour (white, the bottom
// left pixel).
QImage BuiltinStrip() {
    const int n = kKitBuiltinGlyphCount;
    QImage strip(13 * n, 14, QImage::Format_RGB32);
    strip.fill(qRgb(255, 255, 255));
    const QRgb ink = qRgb(0, 0, 0);
    // x and y count from the cell's own corner. setPixel needs valid coordinates, so x has to stay
    // in 0 to 12 and y in 0 to 13, or the dot lands in a neighbouring cell or outside the strip.
    auto dot = [&strip](int cell, int x, int y, QRgb c) { strip.setPixel(cell * 13 + x, y, c); };
    // 1: a drop-down arrow, 7 wide, centred.
    for (int row = 0; row < 4; ++row)
        for (int x = 3 + row; x <= 9 - row; ++x) dot(0, x, 5 + row, ink);
    // 2: an ellipsis, three 2 x 2 dots on the base line.
    for (int d = 0; d < 3; ++d)
        for (int y = 9; y <= 10; ++y)
            for (int x = 2 + 4 * d; x <= 3 + 4 * d; ++x) dot(1, x, y, ink);
    // 3: a folder: tab, body outline and a yellow face.
    const QRgb face = qRgb(255, 220, 96);
    for (int x = 1; x <= 5; ++x) dot(2, x, 2, ink);
    dot(2, 1, 3, ink);
    dot(2, 6, 3, ink);
    for (int x = 1; x <= 11; ++x) {
        dot(2, x, 4, ink);
        dot(2, x, 11, ink);
    }
    for (int y = 3; y <= 11; ++y) {
        dot(2, 0, y, ink);
        dot(2, 12, y, ink);
    }
    // The face fills only the inside, columns 1 to 11 and rows 5 to 10, so it doesn't touch the
    // outline. No glyph reaches rows 12 and 13, which leaves each cell's bottom left pixel in the
    // key colour.
    for (int y = 5; y <= 10; ++y)
        for (int x = 1; x <= 11; ++x) dot(2, x, y, face);
    for (int x = 2; x <= 4; ++x) dot(2, x, 3, face);
    return strip;
}

}  // namespace

QImage KitLoadBuiltinGlyph(int number) {
    if (number < 1 || number > kKitBuiltinGlyphCount) return QImage();
    // The strip is drawn once, on the first valid request, and each caller gets a copy of one
    // cell. Number 2 starts at x = 13. A larger glyph count also needs its drawing added to
    // BuiltinStrip, or the new cell stays blank.
    static const QImage strip = BuiltinStrip();
    return strip.copy((number - 1) * 13, 0, 13, 14);
}

}  // namespace nemrix
