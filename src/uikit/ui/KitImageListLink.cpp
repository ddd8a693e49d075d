/*
 * Holds a reference to an image list it does not own and calls changed_ when the list is replaced,
 * reports a change or gets another index.
 */
#include "uikit/ui/KitImageListLink.h"

namespace nemrix {

TKitImageListLink::~TKitImageListLink() { QObject::disconnect(destroyed_); }

void TKitImageListLink::SetList(TKitCustomImageList* list) {
    if (list == list_) return;
    // The old list's connection goes first, or its later destruction would clear the pointer to
    // the new list.
    QObject::disconnect(destroyed_);
    link_.reset();
    list_ = list;
    if (list != nullptr) {
        link_ = std::make_unique<TKitChangeLink>();
        link_->OnChange = [this](QObject* sender) { changed_(sender); };
        list->RegisterChanges(link_.get());
        destroyed_ = QObject::connect(list, &QObject::destroyed, [this] {
            link_.reset();
            list_ = nullptr;
        });
    }
    changed_(list);
}

void TKitImageListLink::SetIndex(int index, int value) {
    // Index 0 means the image index, anything else the list index.
    int& field = index == 0 ? imageIndex_ : listIndex_;
    if (value < 0 || value == field) return;
    field = value;
    if (list_ != nullptr) changed_(list_);
}

bool TKitImageListLink::ImageMissing() const {
    return list_ == nullptr || !list_->IsValidImage(listIndex_, imageIndex_);
}

}  // namespace nemrix
