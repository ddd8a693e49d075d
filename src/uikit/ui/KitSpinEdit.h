#pragma once
// TKitSpinEdit: the integer entry field with up and down buttons used wherever a bounded whole
// number is entered. Its integer properties are reached by index (GetIntProp / SetIntProp):
// 0 LineSize, 1 PageSize, 2 MinValue, 3 MaxValue, 4 Value. Callers set MinValue, MaxValue and Value
// in that order and read Value back; Value is always within the bounds. OnChange fires on every
// change of the text.
#include "uikit/ui/KitCustomExtSpinEdit.h"

namespace nemrix {

class TKitCustomSpinEdit : public TKitCustomExtSpinEdit {
    Q_OBJECT
public:
    enum TIntProp { ipLineSize = 0, ipPageSize = 1, ipMinValue = 2, ipMaxValue = 3, ipValue = 4 };

    // Bounds 0 .. 100, value 0, line step 1, page step 10, AutoSize and AutoSelect on.
    explicit TKitCustomSpinEdit(QWidget* owner = nullptr);

    // Index 2 and 3 go through the bound rule, index 4 through SetValue; other indexes are ignored.
    void SetIntProp(int index, int value);
    // 0 to 3 truncated; 4 the number in the text within the bounds; other indexes give 0.
    int GetIntProp(int index);

    int LineSize() const { return int(Step()); }
    int PageSize() const { return int(PageStep()); }
    int MinValue() const { return int(MinimumValue()); }
    int MaxValue() const { return int(MaximumValue()); }
    int Value() { return ReadValue(); }
    void SetValue(int value) { SetValueNumber(value); }
    void SetMinValue(int value) { UpdateBound(1, value); }
    void SetMaxValue(int value) { UpdateBound(2, value); }
};

class TKitSpinEdit : public TKitCustomSpinEdit {
    Q_OBJECT
public:
    using TKitCustomSpinEdit::TKitCustomSpinEdit;
};

}  // namespace nemrix
