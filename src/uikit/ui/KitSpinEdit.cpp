#include "uikit/ui/KitSpinEdit.h"

#include <QKeyEvent>
#include <algorithm>

namespace nemrix {

TKitCustomSpinEdit::TKitCustomSpinEdit(QWidget* owner) : QSpinBox(owner) {
    setRange(0, 100);
    setValue(0);
    setSingleStep(1);
    setAccelerated(false);
    connect(this, &QSpinBox::valueChanged, this, [this](int) {
        if (OnChange) OnChange(this);
    });
}

void TKitCustomSpinEdit::SetIntProp(int index, int value) {
    switch (index) {
        case ipLineSize: setSingleStep(value); break;
        case ipPageSize: pageSize_ = value; break;
        case ipMinValue: setMinimum(value); break;   // drags the maximum up when needed
        case ipMaxValue: setMaximum(value); break;   // drags the minimum down when needed
        case ipValue: setValue(value); break;         // clamped into the bounds
        default: break;
    }
}

int TKitCustomSpinEdit::GetIntProp(int index) const {
    switch (index) {
        case ipLineSize: return singleStep();
        case ipPageSize: return pageSize_;
        case ipMinValue: return minimum();
        case ipMaxValue: return maximum();
        case ipValue: return value();
        default: return 0;
    }
}

void TKitCustomSpinEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        if (isReadOnly()) return;
        const long long step = event->key() == Qt::Key_PageUp ? pageSize_ : -static_cast<long long>(pageSize_);
        const long long target = std::clamp<long long>(static_cast<long long>(value()) + step, minimum(), maximum());
        setValue(static_cast<int>(target));
        event->accept();
        return;
    }
    QSpinBox::keyPressEvent(event);
}

}  // namespace nemrix
