/*
 * Draws combo box items as an image with a caption, using DrawItem both for the rows of the popup
 * and for the closed box. The image number and the caption are worked out from the item text
 * whenever they are needed, so the items stay plain strings. Changes of the image list, the 3D
 * font or the layout arrive in LinkedObjectChanged and, like the setters here, end in ApplyImages,
 * which renews the icons, the popup layout and the painting. With images only, the items
 * themselves are generated from the list's image count.
 */
#include "uikit/ui/KitImageComboBox.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

#include "uikit/Kit3DCaption.h"
#include "uikit/KitGlyph.h"
#include "uikit/KitGlyphTextLayout.h"
#include "uikit/KitImageList.h"
#include "uikit/ui/KitImageListLink.h"

namespace nemrix {

TKitCustomImageComboBox::TKitCustomImageComboBox(QWidget* owner)
    : TKitCustomComboBox(owner),
      link_(std::make_unique<TKitImageListLink>([this](QObject* sender) { LinkedObjectChanged(sender); })),
      font3D_(std::make_unique<TKit3DCaption>()),
      layout_(std::make_unique<TKitGlyphTextLayout>()) {
    SetStyle(TComboBoxStyle::csOwnerDrawFixed);
    font3D_->OnChange = [this](QObject* sender) { LinkedObjectChanged(sender); };
    layout_->OnChange = [this](QObject* sender) { LinkedObjectChanged(sender); };
}

// The callbacks capture this, so they are cut before the members are destroyed and no late change
// can call into a half-destroyed control.
TKitCustomImageComboBox::~TKitCustomImageComboBox() {
    font3D_->OnChange = nullptr;
    layout_->OnChange = nullptr;
}

// The link subscribes to the list's changes; the list itself is only read.
void TKitCustomImageComboBox::SetImageList(const TKitCustomImageList* images) {
    link_->SetList(const_cast<TKitCustomImageList*>(images));
}

const TKitCustomImageList* TKitCustomImageComboBox::ImageList() const { return link_->List(); }

int TKitCustomImageComboBox::ListIndex() const { return link_->ListIndex(); }

// The 1 selects the link's list index; 0 would set its image index instead.
void TKitCustomImageComboBox::SetListIndex(int value) { link_->SetIndex(1, value); }

void TKitCustomImageComboBox::SetDelimiter(QChar value) {
    if (value == delimiter_) return;
    delimiter_ = value;
    ApplyImages();
}

void TKitCustomImageComboBox::SetDefaultItem(int value) {
    if (value == defaultItem_) return;
    defaultItem_ = value;
    ApplyImages();
}

void TKitCustomImageComboBox::SetOptions(TKitImageBoxOptions value) {
    if (value == options_) return;
    options_ = value;
    ApplyImages();
}

// The flag must be set before BuildImageItems, which returns at once while it is off. Switching
// off calls the base SetItems directly, so that ApplyImages runs once and not a second time
// through the override here.
void TKitCustomImageComboBox::SetImagesOnly(bool value) {
    if (value == imagesOnly_) return;
    imagesOnly_ = value;
    if (imagesOnly_) {
        BuildImageItems();
    } else {
        TKitCustomComboBox::SetItems({});
        ApplyImages();
    }
}

void TKitCustomImageComboBox::SetMultiLine(bool value) {
    if (value == multiLine_) return;
    multiLine_ = value;
    ApplyImages();
}

void TKitCustomImageComboBox::SetFont3D(const TKit3DCaption& value) { font3D_->Assign(&value); }

void TKitCustomImageComboBox::SetLayout(const TKitGlyphTextLayout& value) { layout_->Assign(&value); }

void TKitCustomImageComboBox::SetItems(const QStringList& items) {
    TKitCustomComboBox::SetItems(items);
    ApplyImages();
}

void TKitCustomImageComboBox::SetItemHeight(int height) {
    TKitCustomComboBox::SetItemHeight(height);
    ApplyImages();
}

// An index outside the items passes an empty text on, together with the index itself, and leaves
// the choice to KitItemImageIndex.
int TKitCustomImageComboBox::GetItemImageIndex(int i) const {
    return KitItemImageIndex(i >= 0 && i < count() ? itemText(i) : QString(), i, count(),
                             KitImageCountOf(ImageList(), ListIndex()), options_, delimiter_, defaultItem_);
}

QString TKitCustomImageComboBox::GetItemCaption(int i) const {
    if (imagesOnly_ || i < 0 || i >= count()) return QString();
    return KitItemCaption(itemText(i), options_, delimiter_);
}

// Calls the base SetItems to keep ApplyImages to a single run. A list with 3 images gives 3 items,
// each a single blank, and the selection is replaced along with the old items.
void TKitCustomImageComboBox::BuildImageItems() {
    if (!imagesOnly_) return;
    QStringList blanks;
    for (int i = 0, n = KitImageCountOf(ImageList(), ListIndex()); i < n; ++i) blanks.append(QStringLiteral(" "));
    TKitCustomComboBox::SetItems(blanks);
    ApplyImages();
}

void TKitCustomImageComboBox::LinkedObjectChanged(QObject* sender) {
    // Whatever is neither the font nor the layout counts as the list. That includes the null
    // sender the link passes when the list is taken away, so generated items are rebuilt then too.
    const bool fromList = sender != font3D_.get() && sender != layout_.get();
    if (fromList && imagesOnly_)
        BuildImageItems();
    else
        ApplyImages();
}

// Qt's own parts (the closed box's size, accessibility) see the images as item icons.
void TKitCustomImageComboBox::ApplyImages() {
    const TKitCustomImageList* images = ImageList();
    const int n = KitImageCountOf(images, ListIndex());
    // The icon size follows image 0 for all items; without images the previous size stays.
    if (n > 0) {
        const QImage first = KitImageOf(images, ListIndex(), 0);
        setIconSize(first.size());
    }
    // The earlier value is put back instead of plain false, so a call made while an outer change
    // holds the flag does not release it too soon.
    const bool wasChanging = changing_;
    changing_ = true;
    for (int i = 0; i < count(); ++i) {
        const QImage image = KitImageOf(images, ListIndex(), GetItemImageIndex(i));
        // An empty icon is set as well, to clear one left over from an earlier list or option.
        setItemIcon(i, image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
    }
    changing_ = wasChanging;
    // Row heights can depend on the image, the caption and the wrapping, so the popup has to lay
    // out its rows again and not just repaint.
    if (view() != nullptr) view()->doItemsLayout();
    update();
}

// An index outside the items, such as -1 for no selection, still fills the background and can show
// the focus frame, but gets neither highlight nor content.
void TKitCustomImageComboBox::DrawItem(QPainter& p, int index, const QRect& rect, bool selected, bool focused) {
    const bool valid = index >= 0 && index < count();
    p.save();
    p.setClipRect(rect, Qt::IntersectClip);  // a wide image ends at the item's edge
    TColor brush = Color();
    TColor text = FontColor();
    if (valid && selected) {
        brush = clHighlight;
        text = clHighlightText;
    }
    p.fillRect(rect, KitColor(brush));
    if (valid) {
        TRect r = TRect::FromQRect(rect);
        r.Left += 1;
        r.Bottom -= 1;
        TKitGlyphText g;
        g.caption = GetItemCaption(index);
        g.caption3D = font3D_.get();
        // Without DT_SINGLELINE the caption may wrap; DT_NOPREFIX keeps an ampersand in it as an
        // ordinary character.
        g.textFlags = DT_NOPREFIX | (multiLine_ ? 0u : DT_SINGLELINE);
        g.multiLine = multiLine_;
        g.enabled = isEnabled();
        g.layout = layout_.get();
        g.font = font();
        g.fontColor = text;
        g.transparent = (options_ & lboTransparentImages) != 0;
        // Declared outside the branch below because g keeps only a pointer to it, which must stay
        // valid until KitDrawGlyphText has run.
        const QImage image = KitImageOf(ImageList(), ListIndex(), GetItemImageIndex(index));
        if (!image.isNull()) {
            g.image = &image;
            g.glyphRect = Rect(0, 0, image.width(), image.height());
        }
        KitDrawGlyphText(p, g, r);
    }
    if (focused) {
        p.save();
        p.setPen(QPen(KitColor(text), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // A one pixel outline reaches one pixel beyond the rectangle's width and height, so a 100
        // by 20 item is framed with 99 by 19 to stay inside the clip.
        p.drawRect(rect.adjusted(0, 0, -1, -1));
        p.restore();
    }
    p.restore();
}

// The focus frame needs a selected row in a view that has the focus. The MRU mark comes last so
// that the item's background does not cover it.
void TKitCustomImageComboBox::PaintListItem(QPainter& p, const QStyleOptionViewItem& option, int index) {
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    DrawItem(p, index, option.rect, selected, selected && (option.state & QStyle::State_HasFocus) != 0);
    DrawMRUMark(p, option.rect, index);
}

// Starts from the base height and only ever raises it, and does so just with lboCalcHeight set. An
// image 32 pixels high asks for at least 34.
int TKitCustomImageComboBox::MeasureListItem(int index) const {
    int h = TKitCustomComboBox::MeasureListItem(index);
    if (!(options_ & lboCalcHeight)) return h;
    const QImage image = KitImageOf(ImageList(), ListIndex(), GetItemImageIndex(index));
    if (!image.isNull()) h = std::max(h, image.height() + 2);
    if (multiLine_) {
        const int imageWidth = image.isNull() ? 0 : image.width() + layout_->Spacing() + 2;
        // Width left for wrapped text: a control 200 wide with a 16 pixel image and a spacing of 4
        // leaves 200 - 22 - 14 = 164. The lower bound of 1 keeps the width positive in a very
        // narrow control.
        const int w = std::max(1, width() - imageWidth - 14);
        const QRect text = QFontMetrics(font()).boundingRect(QRect(0, 0, w, 100000), Qt::TextWordWrap,
                                                             GetItemCaption(index));
        h = std::max(h, text.height());
    }
    return h;
}

void TKitCustomImageComboBox::Change() {
    TKitCustomComboBox::Change();
    if (OnChange) OnChange(this);
}

void TKitCustomImageComboBox::paintEvent(QPaintEvent*) {
    {
        // The inner block ends this painter before the next one starts, since Qt allows only one
        // active painter on a widget.
        QStylePainter sp(this);
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        // Text and icon are emptied so that the style supplies only the frame and the button;
        // DrawItem fills the edit field.
        opt.currentText.clear();
        opt.currentIcon = QIcon();
        sp.drawComplexControl(QStyle::CC_ComboBox, opt);
        const QRect edit = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        // A subclass that returns an index of 0 or more from GetPaintCopyIndex overrides the
        // current selection here.
        const int shown = GetPaintCopyIndex() >= 0 ? GetPaintCopyIndex() : currentIndex();
        DrawItem(sp, shown, edit, hasFocus(), hasFocus());
    }
    QPainter p(this);
    DrawFlatBorder(p);
}

}  // namespace nemrix
