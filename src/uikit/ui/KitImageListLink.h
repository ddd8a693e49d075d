#pragma once
// A control's link to an image list: the list, the chosen image (ImageIndex) and list
// (ListIndex), and the change subscription that tells the control when the list changes. A list
// that goes away is forgotten.
#include <QObject>

#include <functional>
#include <memory>

#include "uikit/KitImageList.h"

namespace nemrix {

class TKitImageListLink {
public:
    // changed: called with the list (or none) whenever the list or the indexes change.
    explicit TKitImageListLink(std::function<void(QObject*)> changed) : changed_(std::move(changed)) {}
    ~TKitImageListLink();
    TKitImageListLink(const TKitImageListLink&) = delete;
    TKitImageListLink& operator=(const TKitImageListLink&) = delete;

    TKitCustomImageList* List() const { return list_; }
    void SetList(TKitCustomImageList* list);
    int GetIndex(int index) const { return index == 0 ? imageIndex_ : listIndex_; }
    // 0 ImageIndex, 1 ListIndex; negative or unchanged values are ignored.
    void SetIndex(int index, int value);
    int ImageIndex() const { return imageIndex_; }
    int ListIndex() const { return listIndex_; }
    // No list, or the list lacks the chosen image.
    bool ImageMissing() const;

private:
    std::function<void(QObject*)> changed_;
    TKitCustomImageList* list_ = nullptr;
    std::unique_ptr<TKitChangeLink> link_;
    QMetaObject::Connection destroyed_;
    int imageIndex_ = 0;
    int listIndex_ = 0;
};

}  // namespace nemrix
