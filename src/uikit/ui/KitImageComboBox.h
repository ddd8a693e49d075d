#pragma once
// TKitCustomImageComboBox (published as TKitImageComboBox): a kit combo box that draws, beside or
// instead of each item's caption, an image of a kit image list. The image number of an item is
// its place in the list (lboImageListOrder), or the number after the delimiter in its text, or
// DefaultItem; the caption is the text before the delimiter (lboCheckImageNr). ImagesOnly makes one
// item per image without text. Image and caption are placed by Layout and drawn with Font3D by
// the kit's glyph-and-text routine. The image list is referenced, not copied: a list that goes away
// is forgotten. The items are copied.
#include <QStringList>
#include <functional>
#include <memory>

#include "uikit/KitImageItems.h"
#include "uikit/ui/KitComboBox.h"

namespace nemrix {

class TKit3DCaption;
class TKitCustomImageList;
class TKitGlyphTextLayout;
class TKitImageListLink;

class TKitCustomImageComboBox : public TKitCustomComboBox {
    Q_OBJECT
public:
    explicit TKitCustomImageComboBox(QWidget* owner = nullptr);
    ~TKitCustomImageComboBox() override;

    void SetImageList(const TKitCustomImageList* images);
    const TKitCustomImageList* ImageList() const;
    int ListIndex() const;
    // Negative values are ignored.
    void SetListIndex(int value);
    QChar Delimiter() const { return delimiter_; }
    void SetDelimiter(QChar value);
    int DefaultItem() const { return defaultItem_; }
    void SetDefaultItem(int value);
    TKitImageBoxOptions Options() const { return options_; }
    void SetOptions(TKitImageBoxOptions value);
    bool ImagesOnly() const { return imagesOnly_; }
    // On: one item " " per image; off: no items.
    void SetImagesOnly(bool value);
    bool MultiLine() const { return multiLine_; }
    void SetMultiLine(bool value);
    TKit3DCaption* Font3D() const { return font3D_.get(); }
    void SetFont3D(const TKit3DCaption& value);
    TKitGlyphTextLayout* Layout() const { return layout_.get(); }
    void SetLayout(const TKitGlyphTextLayout& value);

    // Replaces the items (no selection, no change event).
    void SetItems(const QStringList& items);
    void SetItemHeight(int height) override;

    // The image of item i (-1: none; a number the list lacks shows no image either).
    int GetItemImageIndex(int i) const;
    virtual QString GetItemCaption(int i) const;
    // The item painted when the control paints a copy of itself (-1).
    virtual int GetPaintCopyIndex() const { return -1; }
    // Rebuilds the generated items of ImagesOnly.
    void BuildImageItems();
    // A change of the image list, Font3D or Layout.
    virtual void LinkedObjectChanged(QObject* sender);

    // Draws item index into rect: highlight colours when selected, the image and caption through
    // the glyph-and-text routine, a focus rectangle when focused.
    void DrawItem(QPainter& p, int index, const QRect& rect, bool selected, bool focused);
    void PaintListItem(QPainter& p, const QStyleOptionViewItem& option, int index) override;
    int MeasureListItem(int index) const override;

    std::function<void(TKitCustomImageComboBox* sender)> OnChange;

protected:
    void Change() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ApplyImages();

    std::unique_ptr<TKitImageListLink> link_;
    QChar delimiter_ = QLatin1Char('|');
    int defaultItem_ = -1;
    TKitImageBoxOptions options_ = lboImageListOrder | lboCheckImageNr;
    bool imagesOnly_ = false;
    bool multiLine_ = false;
    std::unique_ptr<TKit3DCaption> font3D_;
    std::unique_ptr<TKitGlyphTextLayout> layout_;
};

class TKitImageComboBox : public TKitCustomImageComboBox {
    Q_OBJECT
public:
    using TKitCustomImageComboBox::TKitCustomImageComboBox;
};

}  // namespace nemrix
