#pragma once
// TKitLEDLabel: a label that shows its caption as seven-segment LED characters (TKitLED) inside a
// kit bevel, on its colour or transparent.
#include <QWidget>
#include <functional>
#include <string>

#include "uikit/KitColors.h"

namespace nemrix {

class TKitBevel;
class TKitLED;

class TKitLEDCustomLabel : public QWidget {
    Q_OBJECT
public:
    explicit TKitLEDCustomLabel(QWidget* owner = nullptr);
    ~TKitLEDCustomLabel() override;

    TKitBevel* Bevel() const { return bevel_; }
    // The bevel's inner border width and border colour (TKitBevel.SetBorderInnerWidth and
    // SetColorProp index 0), for users that do not see the bevel's class.
    void SetBevelBorderInnerWidth(int width);
    void SetBevelBorderColor(TColor colour);
    TKitLED* LED() const { return led_; }

    const std::string& Caption() const { return caption_; }
    // Windows-1252; repaints only on a change.
    void SetCaption(const std::string& caption);
    TColor Color() const { return color_; }
    void SetColor(TColor colour);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on);
    int Digits() const { return digits_; }

    std::function<void()> OnDblClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TKitBevel* bevel_;
    TKitLED* led_;
    std::string caption_;
    TColor color_ = clBlack;
    bool transparent_ = false;
    int digits_ = 2;
};

class TKitLEDLabel : public TKitLEDCustomLabel {
    Q_OBJECT
public:
    using TKitLEDCustomLabel::TKitLEDCustomLabel;
};

}  // namespace nemrix
