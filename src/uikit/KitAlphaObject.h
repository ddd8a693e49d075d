#pragma once
// The alpha-blend part of a control's background effects: a fill blended over the background
// bitmap with a strength (1 keeps the bitmap, 0 shows only the fill). The fill's list bitmap can
// come from an image list.
#include <QImage>
#include <QPointer>

#include <memory>
#include <string>

#include "uikit/KitFillObject.h"
#include "uikit/KitImageList.h"

namespace nemrix {

class TKitAlphaObject : public TKitObject {
    Q_OBJECT
public:
    explicit TKitAlphaObject(QObject* parent = nullptr);
    ~TKitAlphaObject() override;

    TKitCustomImageList* ImageList() const { return imageList_; }
    void SetImageList(TKitCustomImageList* list);
    int GetIndex(int index) const { return index == 0 ? imageIndex_ : listIndex_; }
    void SetIndex(int index, int value);  // 0 ImageIndex, 1 ListIndex
    int ImageIndex() const { return imageIndex_; }
    int ListIndex() const { return listIndex_; }
    float Strength() const { return strength_; }
    void SetStrength(float value);
    TKitFillObject* FillObject() const { return fill_; }
    void SetFillObject(const TKitFillObject& value) { fill_->Assign(&value); }

    // Copies the chosen image of the list into the fill's list bitmap (cleared when the list
    // lacks it), then reports the change with the fill as sender.
    void UpdateAlphaImage();
    bool IsAlphaActive() const;
    void Assign(const TKitObject* source) override;
    std::string GetDescription() const override;
    // Blends the fill over the bitmap (converted to 24 bits) with the strength.
    void BlendAlpha(QImage& bitmap) const;

    // The image list is stored as a component reference only when it is not one of the global
    // container's; those travel as a marker in the "Internal" property.
    bool StoresImageList() const;
    void WriteInternal(TKitStreamWriter& w) const;
    void ReadInternal(TKitStreamReader& r);

private:
    QPointer<TKitCustomImageList> imageList_;  // forgotten when the list goes away first
    std::unique_ptr<TKitChangeLink> link_;
    int imageIndex_ = 0;
    int listIndex_ = 0;
    float strength_ = 0.6f;
    TKitFillObject* fill_;  // child
};

}  // namespace nemrix
