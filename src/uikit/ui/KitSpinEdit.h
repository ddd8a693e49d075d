#pragma once
// TKitSpinEdit: the integer entry field with up and down buttons used wherever a bounded whole
// number is entered. Its integer properties are reached by index (GetIntProp / SetIntProp):
// 0 LineSize, 1 PageSize, 2 MinValue, 3 MaxValue, 4 Value. Callers set MinValue, MaxValue and Value
// in that order and read Value back. OnChange fires on every change of the value.
#include <QSpinBox>
#include <functional>

namespace nemrix {

class TKitCustomSpinEdit : public QSpinBox {
    Q_OBJECT
public:
    enum TIntProp { ipLineSize = 0, ipPageSize = 1, ipMinValue = 2, ipMaxValue = 3, ipValue = 4 };

    // Bounds 0..100, value 0, line step 1, page step 10.
    explicit TKitCustomSpinEdit(QWidget* owner = nullptr);

    // Index 2 and 3: a new minimum above the maximum drags the maximum up to it, and a new
    // maximum below the minimum drags the minimum down; index 4 is clamped into the bounds.
    // Any other index is ignored.
    void SetIntProp(int index, int value);
    // Any other index gives 0.
    int GetIntProp(int index) const;

    int LineSize() const { return singleStep(); }
    int PageSize() const { return pageSize_; }
    int MinValue() const { return minimum(); }
    int MaxValue() const { return maximum(); }
    int Value() const { return value(); }

    // XP-themed look; Linux has no such themes, the setting is only kept.
    void SetCtlXP(bool on) { ctlXP_ = on; }
    bool CtlXP() const { return ctlXP_; }

    std::function<void(TKitCustomSpinEdit* sender)> OnChange;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int pageSize_ = 10;
    bool ctlXP_ = true;
};

class TKitSpinEdit : public TKitCustomSpinEdit {
    Q_OBJECT
public:
    using TKitCustomSpinEdit::TKitCustomSpinEdit;
};

}  // namespace nemrix
