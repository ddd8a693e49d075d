/*
 * Mixes a fill into a background bitmap and keeps that fill supplied with a picture from an image
 * list. A change of list, of index or within a registered list leads to UpdateAlphaImage, which
 * refreshes the fill's bitmap and passes the change on to the owner. BlendAlpha does the painting
 * on request and changes only the bitmap it is given.
 */
#include "uikit/KitAlphaObject.h"

#include <QPainter>

#include <cstdio>

#include "uikit/KitBmp.h"
#include "uikit/KitCont.h"

namespace nemrix {

TKitAlphaObject::TKitAlphaObject(QObject* parent)
    : TKitObject(parent), link_(std::make_unique<TKitChangeLink>()), fill_(new TKitFillObject(this)) {
    fill_->OnChange = [this](QObject* sender) { ChangedBy(sender); };
    link_->OnChange = [this](QObject*) { UpdateAlphaImage(); };
}

TKitAlphaObject::~TKitAlphaObject() {
    // The link is freed with this object, so a list that is still alive has to drop it first. If
    // the list went away earlier, the QPointer reads null.
    if (imageList_ != nullptr) imageList_->UnRegisterChanges(link_.get());
}

void TKitAlphaObject::SetImageList(TKitCustomImageList* list) {
    // Leaves the old list before the pointer is replaced, as afterwards there is no way to reach
    // it.
    if (imageList_ != nullptr) imageList_->UnRegisterChanges(link_.get());
    imageList_ = list;
    if (imageList_ != nullptr) imageList_->RegisterChanges(link_.get());
    UpdateAlphaImage();
}

void TKitAlphaObject::SetIndex(int index, int value) {
    (index == 0 ? imageIndex_ : listIndex_) = value;
    UpdateAlphaImage();
}

void TKitAlphaObject::SetStrength(float value) {
    if (value == strength_) return;
    strength_ = value;
    NotifyChanged();
}

void TKitAlphaObject::UpdateAlphaImage() {
    if (imageList_ == nullptr || !imageList_->IsValidImage(listIndex_, imageIndex_)) {
        fill_->SetListBitmap(QImage());
    } else {
        fill_->SetListBitmap(imageList_->GetBitmap(listIndex_, imageIndex_));
    }
    ChangedBy(fill_);
}

// At strength 1 the blend would give back the bare bitmap, so callers can skip it. The comparison
// is exact: 0.999 still counts as active.
bool TKitAlphaObject::IsAlphaActive() const { return fill_->Style() != TKitFillStyle::sfNone && strength_ != 1.0f; }

void TKitAlphaObject::Assign(const TKitObject* source) {
    const auto* other = dynamic_cast<const TKitAlphaObject*>(source);
    if (other == nullptr) {
        TKitObject::Assign(source);
        return;
    }
    if (other == this) return;
    BeginUpdate();
    // Copies the settings into this object's own fill; the pointer itself is not taken over,
    // because the other fill is a child of the other object.
    fill_->Assign(other->fill_);
    strength_ = other->strength_;
    imageIndex_ = other->imageIndex_;
    listIndex_ = other->listIndex_;
    imageList_ = other->imageList_;  // a reference only: no change link, no notification
    EndUpdate(false);
}

std::string TKitAlphaObject::GetDescription() const {
    if (fill_->Style() == TKitFillStyle::sfNone) return "{Disabled}";
    std::string kind;
    switch (fill_->Style()) {
        case TKitFillStyle::sfBrush: kind = "brush"; break;
        case TKitFillStyle::sfBitmap:
        case TKitFillStyle::sfBitmapList: kind = "bmp"; break;
        case TKitFillStyle::sfGradient: kind = "grad"; break;
        default: break;
    }
    char strength[32];
    // The default strength reads "0.600"; snprintf cuts off a number too long for the buffer.
    std::snprintf(strength, sizeof strength, "%.3f", double(strength_));
    return "{Enabled (" + kind + "), strength: " + strength + "}";
}

void TKitAlphaObject::BlendAlpha(QImage& bitmap) const {
    if (fill_->Style() == TKitFillStyle::sfNone || bitmap.isNull()) return;
    QImage painted(bitmap.size(), QImage::Format_BGR888);
    // A new QImage has undefined contents, so white is what shows wherever the fill paints
    // nothing.
    painted.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read for blending.
        QPainter p(&painted);
        fill_->FillArea(p, Rect(0, 0, bitmap.width(), bitmap.height()), QPoint(), clWhite);
    }
    // Brings the bitmap to the same 24-bit layout as the painted fill; an alpha channel is lost
    // here. The result is then written back over the bitmap itself.
    bitmap = bitmap.convertToFormat(QImage::Format_BGR888);
    BlendBitmaps(bitmap, painted, Rect(0, 0, bitmap.width(), bitmap.height()), QPoint(0, 0), strength_, bitmap,
                 QPoint(0, 0));
}

bool TKitAlphaObject::StoresImageList() const { return imageList_ != nullptr && !IsGlobalList(imageList_); }

void TKitAlphaObject::WriteInternal(TKitStreamWriter& w) const { WriteGlobalListRef(w, imageList_); }

void TKitAlphaObject::ReadInternal(TKitStreamReader& r) {
    // Goes through SetImageList so that the change link is registered and the picture fetched.
    // Without a list from the stream the present one stays.
    if (TKitCustomImageList* list = ReadGlobalListRef(r)) SetImageList(list);
}

}  // namespace nemrix
