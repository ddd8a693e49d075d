#pragma once
// TKitCustomExtSpinEdit: the mask edit in its integer kind with a spin button at the right end of
// the text area, bounds, a committed value and steps. A step writes only the text; the committed
// value follows when the field is left or Value is assigned. Value always answers a number
// within the bounds: the typed number clamped (the text stays as typed until the field is left).
#include <cstdint>

#include "uikit/ui/KitCustomMaskEdit.h"
#include "uikit/ui/KitSpinButton.h"

namespace nemrix {

class TKitCustomExtSpinEdit : public TKitCustomMaskEdit {
    Q_OBJECT
public:
    explicit TKitCustomExtSpinEdit(QWidget* parent = nullptr);
    ~TKitCustomExtSpinEdit() override;

    TKitSpinButton* SpinButton() const { return spin_; }
    int SpinBtnWidth() const { return spinBtnWidth_; }
    // -1: as wide as the text area is high.
    void SetSpinBtnWidth(int value);
    TColor SpinBtnColor() const { return spin_->Color(); }
    void SetSpinBtnColor(TColor value) { spin_->SetColor(value); }
    TColor SpinBtnHotColor() const { return spin_->HotColor(); }
    void SetSpinBtnHotColor(TColor value) { spin_->SetHotColor(value); }
    bool SpinBtnDiag() const { return spin_->Diagonal(); }
    void SetSpinBtnDiag(bool value) { spin_->SetDiagonal(value); }
    int Interval() const { return spin_->Interval(); }
    void SetInterval(int value) { spin_->SetInterval(value); }
    double MinimumValue() const { return minimum_; }
    double MaximumValue() const { return maximum_; }
    double CommittedValue() const { return committed_; }
    double Step() const { return step_; }
    void SetStep(double value) { step_ = value; }
    double PageStep() const { return pageStep_; }
    void SetPageStep(double value) { pageStep_ = value; }
    bool EditorEnabled() const { return editorEnabled_; }
    void SetEditorEnabled(bool value) { editorEnabled_ = value; }

    // Kind 1 minimum, 2 maximum: a new minimum above the maximum drags the maximum up, a new
    // maximum below the minimum drags the minimum down.
    void UpdateBound(int kind, double value);
    // The committed value becomes value within the bounds; the text is rewritten unless it
    // already reads as that number.
    void SetValueNumber(double value);
    // The number in the text within the bounds.
    int ReadValue();

    void SpinUp(double amount);
    void SpinDown(double amount);
    virtual void DoSpinUpClick();
    virtual void DoSpinDownClick();

    TNotifyEvent OnSpinBtnUpClick, OnSpinBtnDownClick;
    // After the wheel events of the control: up true for wheel up.
    std::function<void(QObject* sender, bool up)> OnMouseWheel;

    // The legacy "BorderStyle" identifier of stored forms.
    void ReadLegacyBorderStyle(const std::string& identifier);

    void UpdateTextRects() override;

protected:
    bool CanInsert(const QString& text) const override;
    bool KeyDown(int key, Qt::KeyboardModifiers modifiers) override;
    void FocusLeft() override;
    void TakeTypedValue() override;
    void AdjustTextArea(TRect& area) override;
    void wheelEvent(QWheelEvent* e) override;
    void changeEvent(QEvent* e) override;
    void MouseEntered() override;
    void MouseLeft() override;

private:
    // The button's width for a text area of the given height.
    int ButtonWidthFor(int areaHeight) const { return spinBtnWidth_ < 0 ? areaHeight : spinBtnWidth_; }
    // The text as a number without the validation event (0 when it is none), before clamping.
    int64_t RawNumber() const;
    void WriteStep(int64_t number);

    TKitSpinButton* spin_;
    int spinBtnWidth_ = -1;
    double minimum_ = 0;
    double maximum_ = 100;
    double committed_ = 0;
    double step_ = 1;
    double pageStep_ = 10;
    bool editorEnabled_ = true;
};

}  // namespace nemrix
