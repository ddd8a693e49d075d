/*
 * Holds two images, a gradient and a tile mode side by side, while the style decides which of them
 * counts; switching the style discards none of the others. The setters here notify the owner, and
 * changes of the nested gradient take the same way through ChangedBy.
 */
#include "uikit/KitShapeFill.h"

namespace nemrix {

TKitShapeFill::TKitShapeFill(QObject* parent) : TKitObject(parent), gradient_(new TKitGradient(this)) {
    gradient_->OnChange = [this](QObject* sender) { ChangedBy(sender); };
}

// Images are not compared, so setting the same one again still notifies.
void TKitShapeFill::SetBitmap(const QImage& value) {
    bitmap_ = value;
    NotifyChanged();
}

void TKitShapeFill::SetStyle(TKitFillStyle value) {
    if (value == style_) return;
    style_ = value;
    NotifyChanged();
}

void TKitShapeFill::SetTileMode(TKitTileMode value) {
    if (value == tileMode_) return;
    tileMode_ = value;
    NotifyChanged();
}

bool TKitShapeFill::IsEmpty() const {
    switch (style_) {
        case TKitFillStyle::sfNone: return true;
        case TKitFillStyle::sfBitmap: return bitmap_.isNull();
        case TKitFillStyle::sfBitmapList: return listBitmap_.isNull();
        default: return false;
    }
}

TKitColorTable TKitShapeFill::GetFillPalette() const {
    // Bitmaps carry no logical palette on Linux; a gradient's is its colour table when realised.
    return style_ == TKitFillStyle::sfGradient ? gradient_->GetPalette() : TKitColorTable();
}

void TKitShapeFill::Assign(const TKitObject* source) {
    const auto* other = dynamic_cast<const TKitShapeFill*>(source);
    if (other == nullptr) {
        TKitObject::Assign(source);
        return;
    }
    if (other == this) return;
    // Whatever the gradient reports while it is copied stops at the bracket, so the owner hears of
    // one change.
    BeginUpdate();
    bitmap_ = other->bitmap_;
    listBitmap_ = other->listBitmap_;
    gradient_->Assign(other->gradient_);
    style_ = other->style_;
    tileMode_ = other->tileMode_;
    EndUpdate(true);
}

std::string TKitShapeFill::GetDescription() const {
    // Indexed by the style's number, so the order must follow TKitFillStyle: sfBitmap is 3 and
    // gives "{Bitmap}".
    static const char* const kWords[] = {"Disabled", "BitmapBrush", "Brush", "Bitmap", "BitmapList", "Gradient"};
    return "{" + std::string(kWords[int(style_)]) + "}";
}

}  // namespace nemrix
