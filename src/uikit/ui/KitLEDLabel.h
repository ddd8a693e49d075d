#pragma once
// TKitLEDLabel: a windowless label that shows its caption, or an integer value, as LED cells
// (TKitLED) inside its bevel, on its colour or see-through (the colour then lets the parent show).
#include <functional>
#include <string>

#include "uikit/KitColors.h"
#include "uikit/ui/KitGraphicControl.h"

namespace nemrix {

class TKitLED;

enum class TKitLEDStyle { lsString, lsInteger };

class TKitLEDCustomLabel : public TKitGraphicControl {
    Q_OBJECT
public:
    explicit TKitLEDCustomLabel(QWidget* owner = nullptr);
    ~TKitLEDCustomLabel() override;

    // The bevel's inner border width and border colour, for users that do not see the bevel's
    // class.
    void SetBevelBorderInnerWidth(int width);
    void SetBevelBorderColor(TColor colour);
    TKitLED* LED() const { return led_; }
    // Copies the settings of another LED painter.
    void SetLED(const TKitLED& value);

    const std::string& Caption() const { return caption_; }
    // Windows-1252; a new caption sizes (AutoSize) and redraws the label.
    void SetCaption(const std::string& caption);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    // The width of an integer; 0 is refused.
    int Digits() const { return digits_; }
    void SetDigits(int value);
    TKitLEDStyle Style() const { return style_; }
    void SetStyle(TKitLEDStyle value);
    int Value() const { return value_; }
    void SetValue(int value);

    // What the cells show: the caption, or the value zero-padded to Digits ("-" x Digits when
    // longer).
    std::string LEDText() const;
    // Sets the size to the text's extent with the bevel as border.
    void AdjustToText();

    void FaceChanged(QObject* sender) override;
    void Loaded() override;
    // Paints the label as its paint event does, onto a painter whose origin is the label's
    // top-left corner (for an owner that shows a hidden label in its own paint; counts as a paint).
    void PaintOnto(QPainter& p);
    // Paint events handled so far.
    int PaintCount() const { return paintCount_; }

    std::function<void()> OnDblClick;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void Paint(QPainter& p) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TKitLED* led_;
    std::string caption_;
    bool autoSize_ = false;
    int digits_ = 2;
    int value_ = 0;
    TKitLEDStyle style_ = TKitLEDStyle::lsString;
    int paintCount_ = 0;
};

class TKitLEDLabel : public TKitLEDCustomLabel {
    Q_OBJECT
public:
    using TKitLEDCustomLabel::TKitLEDCustomLabel;
};

}  // namespace nemrix
