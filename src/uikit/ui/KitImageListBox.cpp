/*
 * Lists items with an image beside, above or below the caption, and measures them by the same
 * layout that draws them. ItemImage is the common source: it turns an item into an image number
 * and then into an image, for the size methods as well as for DrawItem. Each image may hold
 * several glyphs in a row, of which one column is shown. Changes of the list, the layout or the
 * glyph settings pass through LinkedObjectChanged, which recomputes the widest item and, with
 * images only, rebuilds the items when the list is the sender.
 */
#include "uikit/ui/KitImageListBox.h"

#include <QFontMetrics>

#include <algorithm>

#include "uikit/Kit3DCaption.h"
#include "uikit/KitGlyph.h"
#include "uikit/KitGlyphTextLayout.h"
#include "uikit/ui/KitImageListLink.h"

namespace nemrix {

TKitCustomImageListBox::TKitCustomImageListBox(QWidget* parent)
    : TKitCustomListBox(parent),
      link_(std::make_unique<TKitImageListLink>([this](QObject* sender) { LinkedObjectChanged(sender); })),
      layout_(std::make_unique<TKitGlyphTextLayout>()) {
    layout_->OnChange = [this](QObject* sender) { LinkedObjectChanged(sender); };
}

// The layout's callback captures this, so it is cut before the members go.
TKitCustomImageListBox::~TKitCustomImageListBox() { layout_->OnChange = nullptr; }

// The link subscribes to the list's changes; the list itself is only read.
void TKitCustomImageListBox::SetImageList(const TKitCustomImageList* images) {
    link_->SetList(const_cast<TKitCustomImageList*>(images));
}

const TKitCustomImageList* TKitCustomImageListBox::ImageList() const { return link_->List(); }
int TKitCustomImageListBox::ListIndex() const { return link_->ListIndex(); }
void TKitCustomImageListBox::SetListIndex(int value) { link_->SetIndex(1, value); }

void TKitCustomImageListBox::SetDelimiter(QChar value) {
    if (value == delimiter_) return;
    delimiter_ = value;
    viewport()->update();
}

void TKitCustomImageListBox::SetDefaultItem(int value) {
    if (value == defaultItem_) return;
    defaultItem_ = value;
    viewport()->update();
}

void TKitCustomImageListBox::SetOptions(TKitImageBoxOptions value) {
    if (value == options_) return;
    options_ = value;
    // Row heights follow the lboCalcHeight bit, so a value without it also turns automatic height
    // off, even if it was switched on separately.
    SetItemAutoHeight((value & lboCalcHeight) != 0);
    RecomputeWidest();
}

void TKitCustomImageListBox::SetImagesOnly(bool value) {
    if (value == imagesOnly_) return;
    imagesOnly_ = value;
    if (imagesOnly_) {
        // An open editor is closed before the item it belongs to is replaced; CanEdit refuses new
        // ones from here on.
        if (Editor() != nullptr) EndEdit();
        BuildImageItems();
    } else {
        Clear();
    }
}

void TKitCustomImageListBox::SetLayout(const TKitGlyphTextLayout& value) { layout_->Assign(&value); }

// Accepts 1 to 255. The column is pulled back into range first: with column 3 of 4 shown, a new
// number of 2 makes it column 1, the last one.
void TKitCustomImageListBox::SetGlyphNumber(int value) {
    if (value <= 0 || value > 255 || value == glyphNumber_) return;
    glyphNumber_ = value;
    if (glyphColumn_ + 1 > glyphNumber_) glyphColumn_ = glyphNumber_ - 1;
    // The sender is the box and not the image list, so generated items stay and only the widths
    // are recomputed.
    LinkedObjectChanged(this);
}

// Valid columns run from 0 to GlyphNumber - 1, so when both settings grow, the glyph number has to
// be set first.
void TKitCustomImageListBox::SetGlyphColumn(int value) {
    if (value < 0 || value >= glyphNumber_ || value == glyphColumn_) return;
    glyphColumn_ = value;
    LinkedObjectChanged(this);
}

void TKitCustomImageListBox::BuildImageItems() {
    if (!imagesOnly_) return;
    SetItems(QStringList(KitImageCountOf(ImageList(), ListIndex()), QString()));
}

void TKitCustomImageListBox::LinkedObjectChanged(QObject* sender) {
    // Only the current list can trigger a rebuild. A new list index counts too, because the link
    // reports it with the list as sender.
    if (sender != nullptr && sender == ImageList() && imagesOnly_) BuildImageItems();
    RecomputeWidest();
}

int TKitCustomImageListBox::GetItemImageIndex(int index) const {
    return KitItemImageIndex(Item(index), index, Count(), KitImageCountOf(ImageList(), ListIndex()), options_,
                             delimiter_, defaultItem_);
}

QImage TKitCustomImageListBox::ItemImage(int index) const {
    return KitImageOf(ImageList(), ListIndex(), GetItemImageIndex(index));
}

int TKitCustomImageListBox::GetImageHeight(int index) const { return ItemImage(index).height(); }

int TKitCustomImageListBox::GetImageWidth(int index) const {
    const QImage image = ItemImage(index);
    if (image.isNull()) return 0;
    // Whole division drops leftover pixels: an image 66 wide with 4 glyphs gives columns of 16.
    return glyphNumber_ > 1 ? image.width() / glyphNumber_ : image.width();
}

// Decides whether image and text share a row or are stacked; GetItemWidth and MeasureItem must
// agree on this.
bool TKitCustomImageListBox::TextAboveOrBelow() const {
    const TKitTextArrange a = layout_->AlignText2Glyph();
    return a == TKitTextArrange::taTop || a == TKitTextArrange::taTopLeft || a == TKitTextArrange::taBottom ||
           a == TKitTextArrange::taBottomLeft;
}

// Cuts at the first delimiter whatever the options say, so "Folder|3" gives "Folder"; a text
// without a delimiter comes back whole.
QString TKitCustomImageListBox::GetItemText(int index) const {
    const QString text = TKitCustomListBox::GetItemText(index);
    const qsizetype at = text.indexOf(delimiter_);
    return at < 0 ? text : text.left(at);
}

// With a text 60 wide, no offset, a 16 pixel column and a spacing of 4, an item with the image
// beside the text needs 60 + 2 + 16 + 4 = 82.
int TKitCustomImageListBox::GetItemWidth(int index) const {
    int w = QFontMetrics(font()).horizontalAdvance(GetItemText(index)) + 2 + layout_->OffsetX();
    const int image = GetImageWidth(index);
    if (image > 0 && !TextAboveOrBelow()) w += image + layout_->Spacing();
    return w;
}

// Fixed heights and indexes outside the items are left to the base class. Otherwise, with an image
// 32 high, text 16 high, a spacing of 4 and no offset, a stacked item needs 4 + 32 + 2 + 16 = 54,
// while one with the text beside the image needs 32, the larger of the two.
int TKitCustomImageListBox::MeasureItem(int index) const {
    if (!ItemAutoHeight() || index < 0 || index >= Count()) return TKitCustomListBox::MeasureItem(index);
    const int imageHeight = GetImageHeight(index);
    int h = imageHeight;
    int stacked = layout_->Spacing() + imageHeight + layout_->OffsetY() + 2;
    const QString caption = KitItemCaption(Item(index), options_, delimiter_);
    int text = KitFontHeight(font());
    if (MultiLine()) {
        // Wrapping uses the width beside the image, never less than 1, so a narrow viewport still
        // gives a usable rectangle.
        const int w = std::max(1, viewport()->width() - GetImageWidth(index) - 4);
        text = QFontMetrics(font()).boundingRect(QRect(0, 0, w, 1000000), Qt::TextWordWrap, caption).height();
    }
    if (TextAboveOrBelow())
        h = stacked + text;
    else
        h = std::max(h, text);
    // ItemHeight acts as the lower limit, so small images and short texts do not shrink a row
    // below it.
    return std::max(h, ItemHeight());
}

void TKitCustomImageListBox::DrawItem(QPainter& p, int index, const QRect& rect, TColor fontColor) {
    TRect r = TRect::FromQRect(rect);
    r.Left += Margin();
    r.Right -= Margin();
    r.Bottom -= 1;
    TKitGlyphText g;
    g.caption = KitItemCaption(Item(index), options_, delimiter_);
    g.caption3D = Font3D();
    g.textFlags = DT_NOPREFIX | (MultiLine() ? 0u : DT_SINGLELINE);
    if (LargeTextOptions() == TKitListBoxLargeTextOptions::lbltEndEllipsis) g.textFlags |= DT_END_ELLIPSIS;
    if (LargeTextOptions() == TKitListBoxLargeTextOptions::lbltPathEllipsis) g.textFlags |= DT_PATH_ELLIPSIS;
    g.multiLine = MultiLine();
    g.enabled = isEnabled();
    g.layout = layout_.get();
    g.font = p.font();
    g.fontColor = fontColor;
    g.transparent = (options_ & lboTransparentImages) != 0;
    // g stores only the address of this image, so it has to live until the drawing call at the
    // end.
    const QImage image = ItemImage(index);
    if (!image.isNull()) {
        g.image = &image;
        g.glyphRect = Rect(0, 0, image.width(), image.height());
        if (glyphNumber_ > 1) {
            const int w = image.width() / glyphNumber_;
            // Column 2 of 4 in an image 64 wide covers 32 to 48. An image with fewer pixels across
            // than glyphs gives a column width of 0 and keeps the full rectangle set above.
            if (w > 0 && glyphColumn_ < glyphNumber_)
                g.glyphRect = Rect(glyphColumn_ * w, 0, (glyphColumn_ + 1) * w, image.height());
        }
    }
    KitDrawGlyphText(p, g, r);
}

// The names are compared exactly, including case.
bool TKitCustomDerivedImageListBox::IsObsoleteProperty(const std::string& name) {
    return name == "DefaultItem" || name == "Delimiter" || name == "Options";
}

}  // namespace nemrix
