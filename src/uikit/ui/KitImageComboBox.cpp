#include "uikit/ui/KitImageComboBox.h"

#include <QAbstractItemView>
#include <QPixmap>
#include <QStyledItemDelegate>

#include "uikit/KitBitmapList.h"

namespace nemrix {

namespace {
// Gives every list item the combo's item height.
class TItemHeightDelegate : public QStyledItemDelegate {
public:
    TItemHeightDelegate(TKitCustomImageComboBox* combo) : QStyledItemDelegate(combo), combo_(combo) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(std::max(s.height(), combo_->ItemHeight()));
        return s;
    }

private:
    TKitCustomImageComboBox* combo_;
};
}  // namespace

TKitCustomImageComboBox::TKitCustomImageComboBox(QWidget* owner) : QComboBox(owner) {
    setEditable(false);
    setItemDelegate(new TItemHeightDelegate(this));
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!changing_ && OnChange) OnChange(this);
    });
}

void TKitCustomImageComboBox::SetImageList(const TKitBitmapList* images) {
    images_ = images;
    ApplyImages();
}

void TKitCustomImageComboBox::SetItems(const QStringList& items) {
    changing_ = true;
    clear();
    addItems(items);
    setCurrentIndex(-1);
    changing_ = false;
    ApplyImages();
}

void TKitCustomImageComboBox::SetItemIndex(int index) {
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

void TKitCustomImageComboBox::SetItemHeight(int height) {
    itemHeight_ = std::max(1, height);
    ApplyImages();
}

void TKitCustomImageComboBox::ApplyImages() {
    const int n = images_ ? images_->Count() : 0;
    if (images_ && n > 0) setIconSize(images_->ImageSize());
    for (int i = 0; i < count(); ++i) {
        if (i < n)
            setItemIcon(i, QIcon(QPixmap::fromImage(images_->Bitmap(i))));
        else
            setItemIcon(i, QIcon());
    }
    if (view()) view()->doItemsLayout();
}

}  // namespace nemrix
