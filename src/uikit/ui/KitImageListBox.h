#pragma once
// TKitCustomImageListBox (published as TKitImageListBox): a kit list box that shows an image of a
// kit image list with each item, chosen as the image combo chooses it (the item's place, the
// number after the delimiter, DefaultItem), one column of it when the images hold GlyphNumber
// glyphs side by side, placed beside or above the caption by Layout. TKitCustomDerivedImageListBox
// is the base of list boxes that draw images of their own (the font list box).
#include <memory>
#include <string>

#include "uikit/KitImageItems.h"
#include "uikit/ui/KitCustomListBox.h"

namespace nemrix {

class TKitCustomImageList;
class TKitGlyphTextLayout;
class TKitImageListLink;

class TKitCustomImageListBox : public TKitCustomListBox {
    Q_OBJECT
public:
    explicit TKitCustomImageListBox(QWidget* parent = nullptr);
    ~TKitCustomImageListBox() override;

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
    // lboCalcHeight switches ItemAutoHeight with it.
    void SetOptions(TKitImageBoxOptions value);
    bool ImagesOnly() const { return imagesOnly_; }
    // On: one empty item per image; off: no items.
    void SetImagesOnly(bool value);
    TKitGlyphTextLayout* Layout() const { return layout_.get(); }
    void SetLayout(const TKitGlyphTextLayout& value);
    int GlyphNumber() const { return glyphNumber_; }
    // 0 is ignored; below GlyphColumn + 1 the column becomes the last one.
    void SetGlyphNumber(int value);
    int GlyphColumn() const { return glyphColumn_; }
    // Columns outside GlyphNumber are ignored.
    void SetGlyphColumn(int value);

    // The image number of item index (-1: none).
    int GetItemImageIndex(int index) const;
    // Of the item's image (one column of it); 0 without an image.
    virtual int GetImageHeight(int index) const;
    virtual int GetImageWidth(int index) const;
    virtual void LinkedObjectChanged(QObject* sender);
    void BuildImageItems();

    bool CanEdit() const override { return TKitCustomListBox::CanEdit() && !imagesOnly_; }
    // The text before the first delimiter.
    QString GetItemText(int index) const override;
    int GetItemWidth(int index) const override;
    int MeasureItem(int index) const override;
    void DrawItem(QPainter& p, int index, const QRect& rect, TColor fontColor) override;

private:
    QImage ItemImage(int index) const;
    // The text lies above or below the glyph.
    bool TextAboveOrBelow() const;

    std::unique_ptr<TKitImageListLink> link_;
    std::unique_ptr<TKitGlyphTextLayout> layout_;
    QChar delimiter_ = QLatin1Char('|');
    int defaultItem_ = -1;
    TKitImageBoxOptions options_ = lboImageListOrder | lboCheckImageNr;
    bool imagesOnly_ = false;
    int glyphNumber_ = 1;
    int glyphColumn_ = 0;
};

class TKitImageListBox : public TKitCustomImageListBox {
    Q_OBJECT
public:
    using TKitCustomImageListBox::TKitCustomImageListBox;
};

class TKitCustomDerivedImageListBox : public TKitCustomListBox {
    Q_OBJECT
public:
    using TKitCustomListBox::TKitCustomListBox;
    // Properties that older stored forms carry and that are read and dropped: "DefaultItem",
    // "Delimiter" and "Options".
    static bool IsObsoleteProperty(const std::string& name);
};

}  // namespace nemrix
