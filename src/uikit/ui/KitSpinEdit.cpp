#include "uikit/ui/KitSpinEdit.h"

namespace nemrix {

TKitCustomSpinEdit::TKitCustomSpinEdit(QWidget* owner) : TKitCustomExtSpinEdit(owner) {
    SetBoolProp(bpAutoSelect, true);
    SetAutoSize(true);
}

void TKitCustomSpinEdit::SetIntProp(int index, int value) {
    switch (index) {
        case ipLineSize: SetStep(value); break;
        case ipPageSize: SetPageStep(value); break;
        case ipMinValue: UpdateBound(1, value); break;
        case ipMaxValue: UpdateBound(2, value); break;
        case ipValue: SetValue(value); break;
        default: break;
    }
}

int TKitCustomSpinEdit::GetIntProp(int index) {
    switch (index) {
        case ipLineSize: return LineSize();
        case ipPageSize: return PageSize();
        case ipMinValue: return MinValue();
        case ipMaxValue: return MaxValue();
        case ipValue: return Value();
        default: return 0;
    }
}

}  // namespace nemrix
