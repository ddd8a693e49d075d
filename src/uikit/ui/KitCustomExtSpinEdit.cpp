/*
 * Lets an integer text field be stepped by button clicks, arrow and page keys and the wheel. All
 * of these meet in SpinUp and SpinDown, which take the number from ReadValue, add or subtract the
 * rounded amount, clamp the result and pass it to WriteStep. SetValueNumber alone moves the
 * committed value; FocusLeft and TakeTypedValue call it after the base class has done its part.
 * AdjustTextArea reserves the strip at the right that UpdateTextRects gives to the button.
 */
#include "uikit/ui/KitCustomExtSpinEdit.h"

#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace nemrix {

namespace {
// Cuts the fraction toward zero: 2.9 gives 2 and -2.9 gives -2. NaN is unequal to itself and
// becomes 0. The clamp comes before the cast because converting a double outside the int64_t range
// is undefined.
int64_t Truncated(double v) {
    if (!(v == v)) return 0;
    return int64_t(std::clamp(std::trunc(v), -9.0e18, 9.0e18));
}
}  // namespace

TKitCustomExtSpinEdit::TKitCustomExtSpinEdit(QWidget* parent)
    : TKitCustomMaskEdit(parent), spin_(new TKitSpinButton(this)) {
    spin_->SetParts(true, true);
    spin_->OnUp = [this] { DoSpinUpClick(); };
    spin_->OnDown = [this] { DoSpinDownClick(); };
    spin_->show();
    SetRadix(10);
    SetIntText(0);
    // Calls made by the base constructors cannot reach the override in this class, so the button
    // gets its first geometry here.
    UpdateTextRects();
}

TKitCustomExtSpinEdit::~TKitCustomExtSpinEdit() = default;

void TKitCustomExtSpinEdit::SetSpinBtnWidth(int value) {
    if (value == spinBtnWidth_) return;
    spinBtnWidth_ = value;
    UpdateTextRects();
    update();
}

void TKitCustomExtSpinEdit::AdjustTextArea(TRect& area) {
    TKitCustomMaskEdit::AdjustTextArea(area);
    // With the default width of -1, an area 20 high and ending at 100 now ends at 80, and
    // UpdateTextRects places a button 20 wide from 81.
    area.Right -= ButtonWidthFor(area.Height());
}

void TKitCustomExtSpinEdit::UpdateTextRects() {
    TKitCustomMaskEdit::UpdateTextRects();
    if (spin_ == nullptr) return;
    const TRect& area = TextArea();
    spin_->setGeometry(area.Right + 1, area.Top, ButtonWidthFor(area.Height()), area.Height());
}

// Neither the text nor the committed value changes here; ReadValue uses the new bounds at its next
// call. With bounds 0 to 100, a minimum of 150 makes both bounds 150.
void TKitCustomExtSpinEdit::UpdateBound(int kind, double value) {
    if (kind == 1) {
        if (value == minimum_) return;
        minimum_ = value;
        if (minimum_ > maximum_) maximum_ = minimum_;
    } else if (kind == 2) {
        if (value == maximum_) return;
        maximum_ = value;
        if (maximum_ < minimum_) minimum_ = maximum_;
    }
}

int64_t TKitCustomExtSpinEdit::RawNumber() const {
    int64_t value = 0;
    if (!ReadIntValue(value)) return 0;
    return std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

int TKitCustomExtSpinEdit::ReadValue() {
    // A number too long for 64 bits is still a number beyond one end: it reads as that end, like
    // any other number outside the bounds.
    int64_t n = 0;
    if (!ReadIntValue(n)) {
        const QString text = NumberText();
        int digitsFrom = text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')) ? 1 : 0;
        // A lone sign or an empty text leaves no digits to test and so counts as no number.
        bool allDigits = text.size() > digitsFrom;
        for (int i = digitsFrom; i < text.size() && allDigits; ++i) allDigits = text[i].isDigit() && text[i].unicode() < 0x80;
        if (!allDigits) {
            DoValidationError();
            n = 0;
        } else {
            n = text.startsWith(QLatin1Char('-')) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
        }
    }
    // The 0 of a failed read is clamped too, so bounds of 5 to 10 answer 5.
    return int(std::clamp<int64_t>(n, Truncated(minimum_), std::max(Truncated(minimum_), Truncated(maximum_))));
}

void TKitCustomExtSpinEdit::SetValueNumber(double value) {
    double v = value;
    if (v > maximum_) v = maximum_;
    if (v < minimum_) v = minimum_;
    committed_ = v;
    int64_t shown = 0;
    // RawNumber answers 0 for text that is no number, so without this check such text would stay
    // in place when the new value is 0.
    const bool readable = ReadIntValue(shown);
    if (readable && RawNumber() == Truncated(v)) return;
    SetIntText(Truncated(v));
}

void TKitCustomExtSpinEdit::WriteStep(int64_t number) {
    const int start = SelStart();
    SetIntText(number);
    // The old caret place returns only if the new text is long enough: going from 1000 to 10 with
    // the start at 4, 2 + 1 is below 4 and the caret is left alone.
    if (TextLength() + 1 >= start) PlaceCaret(start);
}

void TKitCustomExtSpinEdit::SpinUp(double amount) {
    if (ReadOnly()) return;
    const int64_t n = ReadValue();
    // Amounts are rounded to whole numbers, so 0.4 does not move the value. The limit of 9.0e18 in
    // Truncated leaves room to add any int without overflow.
    const int64_t a = Truncated(std::nearbyint(amount));
    const int64_t top = Truncated(maximum_);
    // A negative amount steps down, but never below the minimum.
    WriteStep(std::clamp<int64_t>(n + a, Truncated(minimum_), std::max(Truncated(minimum_), top)));
}

void TKitCustomExtSpinEdit::SpinDown(double amount) {
    if (ReadOnly()) return;
    const int64_t n = ReadValue();
    const int64_t a = Truncated(std::nearbyint(amount));
    const int64_t bottom = Truncated(minimum_);
    // A negative amount steps up, but never above the maximum.
    WriteStep(std::clamp<int64_t>(n - a, bottom, std::max(bottom, Truncated(maximum_))));
}

void TKitCustomExtSpinEdit::DoSpinUpClick() {
    if (isVisible() && !hasFocus()) setFocus(Qt::OtherFocusReason);
    SpinUp(step_);
    if (OnSpinBtnUpClick) OnSpinBtnUpClick(this);
}

void TKitCustomExtSpinEdit::DoSpinDownClick() {
    if (isVisible() && !hasFocus()) setFocus(Qt::OtherFocusReason);
    SpinDown(step_);
    if (OnSpinBtnDownClick) OnSpinBtnDownClick(this);
}

bool TKitCustomExtSpinEdit::CanInsert(const QString& text) const {
    // Switching the editor off stops insertion, while the steps test ReadOnly and not this flag.
    return editorEnabled_ && TKitCustomMaskEdit::CanInsert(text);
}

bool TKitCustomExtSpinEdit::KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    switch (key) {
        case Qt::Key_Up: SpinUp(step_); return true;
        case Qt::Key_Down: SpinDown(step_); return true;
        case Qt::Key_PageUp: SpinUp(pageStep_); return true;
        case Qt::Key_PageDown: SpinDown(pageStep_); return true;
        default: return TKitCustomMaskEdit::KeyDown(key, modifiers);
    }
}

void TKitCustomExtSpinEdit::FocusLeft() {
    TKitCustomMaskEdit::FocusLeft();
    SetValueNumber(ReadValue());
}

void TKitCustomExtSpinEdit::TakeTypedValue() {
    TKitCustomMaskEdit::TakeTypedValue();
    SetValueNumber(ReadValue());
}

void TKitCustomExtSpinEdit::wheelEvent(QWheelEvent* e) {
    const int delta = e->angleDelta().y();
    if (delta == 0) {
        e->ignore();
        return;
    }
    if (OnMouseWheel) OnMouseWheel(this, delta > 0);
    if (delta > 0) SpinUp(step_);
    else SpinDown(step_);
    e->accept();
}

void TKitCustomExtSpinEdit::changeEvent(QEvent* e) {
    TKitCustomMaskEdit::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) spin_->setEnabled(isEnabled());
}

void TKitCustomExtSpinEdit::MouseEntered() {
    TKitCustomMaskEdit::MouseEntered();
    spin_->HitTestParts(QPoint(-1, -1), false);
}

void TKitCustomExtSpinEdit::MouseLeft() {
    TKitCustomMaskEdit::MouseLeft();
    spin_->HitTestParts(QPoint(-1, -1), false);
}

void TKitCustomExtSpinEdit::ReadLegacyBorderStyle(const std::string& identifier) {
    if (identifier == "bsSingle") {
        Bevel()->SetMode(TKitBevelMode::bmWindows);
        return;
    }
    Bevel()->SetStandardStyle(TKitBorderStyle::lsNone);
    Bevel()->SetMode(TKitBevelMode::bmStandard);
}

}  // namespace nemrix
