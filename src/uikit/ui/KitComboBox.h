#pragma once
// TKitComboBox: a drop-down list of texts without free text (drop-down-list style). Made with an
// owner that is also its parent; font (name, colour), colour, change and double-click events, the
// item list, the item index (an index outside the items leaves no selection) and the selected
// item's text.
#include <QComboBox>
#include <functional>

#include "uikit/KitColors.h"

namespace nemrix {

class TKitComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TKitComboBox(QWidget* owner = nullptr);

    // ---- items
    QStringList Items() const;
    // Replaces the items; no item is selected afterwards. The change event does not fire.
    void SetItems(const QStringList& items);
    int ItemIndex() const { return currentIndex(); }
    // Selects the item; -1 or an index outside the items: no selection. The change event fires
    // only when the selection changed.
    void SetItemIndex(int index);
    // The selected item's text (empty without a selection).
    QString Text() const { return currentText(); }

    // ---- look
    void SetFontName(const QString& name);
    QString FontName() const { return font().family(); }
    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor colour);
    TColor Color() const { return color_; }
    void SetColor(TColor colour);
    int DropDownCount() const { return maxVisibleItems(); }
    void SetDropDownCount(int count) { setMaxVisibleItems(count); }

    std::function<void(TKitComboBox* sender)> OnChange;
    std::function<void(TKitComboBox* sender)> OnDblClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void ApplyColours();

    TColor fontColor_ = 0x000000;
    TColor color_ = static_cast<TColor>(0xFFFFFF);
    bool changing_ = false;
};

}  // namespace nemrix
