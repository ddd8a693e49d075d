#pragma once
// TKitImageComboBox: a drop-down list that draws the picture of an image list beside each item
// (item i shows picture i). The image list is referenced, not copied: it must outlive the combo's
// use of it. The items are copied.
#include <QComboBox>
#include <functional>
#include <string>
#include <vector>

namespace nemrix {

class TKitBitmapList;

class TKitCustomImageComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TKitCustomImageComboBox(QWidget* owner = nullptr);

    void SetImageList(const TKitBitmapList* images);
    const TKitBitmapList* ImageList() const { return images_; }

    void SetItems(const QStringList& items);
    // -1 or an index outside the items: no selection.
    void SetItemIndex(int index);
    int ItemIndex() const { return currentIndex(); }

    void SetDropDownCount(int count) { setMaxVisibleItems(count); }
    int DropDownCount() const { return maxVisibleItems(); }
    // Height of one item in the list (at least the picture height).
    void SetItemHeight(int height);
    int ItemHeight() const { return itemHeight_; }

    std::function<void(TKitCustomImageComboBox* sender)> OnChange;

private:
    void ApplyImages();

    const TKitBitmapList* images_ = nullptr;
    int itemHeight_ = 16;
    bool changing_ = false;
};

class TKitImageComboBox : public TKitCustomImageComboBox {
    Q_OBJECT
public:
    using TKitCustomImageComboBox::TKitCustomImageComboBox;
};

}  // namespace nemrix
