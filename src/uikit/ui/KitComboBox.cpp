#include "uikit/ui/KitComboBox.h"

#include <QAbstractItemView>
#include <QMouseEvent>

namespace nemrix {

TKitComboBox::TKitComboBox(QWidget* owner) : QComboBox(owner) {
    setEditable(false);
    setCurrentIndex(-1);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!changing_ && OnChange) OnChange(this);
    });
    ApplyColours();
}

QStringList TKitComboBox::Items() const {
    QStringList items;
    items.reserve(count());
    for (int i = 0; i < count(); ++i) items.push_back(itemText(i));
    return items;
}

void TKitComboBox::SetItems(const QStringList& items) {
    changing_ = true;
    clear();
    addItems(items);
    setCurrentIndex(-1);
    changing_ = false;
}

void TKitComboBox::SetItemIndex(int index) { setCurrentIndex(index >= 0 && index < count() ? index : -1); }

void TKitComboBox::SetFontName(const QString& name) {
    QFont f = font();
    f.setFamily(name);
    setFont(f);
}

void TKitComboBox::SetFontColor(TColor colour) {
    fontColor_ = colour;
    ApplyColours();
}

void TKitComboBox::SetColor(TColor colour) {
    color_ = colour;
    ApplyColours();
}

void TKitComboBox::ApplyColours() {
    QPalette p = palette();
    const QColor background = KitColor(color_);
    const QColor text = KitColor(fontColor_);
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window}) p.setColor(role, background);
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText}) p.setColor(role, text);
    setPalette(p);
    if (view() != nullptr) view()->setPalette(p);
}

void TKitComboBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (OnDblClick) {
        OnDblClick(this);
        event->accept();
        return;
    }
    QComboBox::mouseDoubleClickEvent(event);
}

}  // namespace nemrix
