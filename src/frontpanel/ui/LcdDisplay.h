#pragma once
// Seven-segment digits in the look of a segment LCD. Number mode shows Value as NumDigits decimal
// digits; segment mode (BisteSeg7) shows one digit made of the seven segment states. Painting
// only copies prepared digit images; they are rebuilt when geometry, a colour or a segment
// state changes.
#include <QImage>
#include <QPolygon>
#include <QWidget>

#include <array>
#include <cstdint>

#include "uikit/KitColors.h"

namespace nemrix {

class TLcdDisplay : public QWidget {
public:
    explicit TLcdDisplay(QWidget* parent = nullptr);

    int NumDigits() const { return numDigits_; }
    void SetNumDigits(int v);
    int Value() const { return value_; }
    void SetValue(int v);
    int DigitHeight() const { return digitHeight_; }
    void SetDigitHeight(int v);
    int DigitWidth() const { return digitWidth_; }
    void SetDigitWidth(int v);
    int DigitLineWidth() const { return digitLineWidth_; }
    void SetDigitLineWidth(int v);
    TColor BackgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(TColor v);  // rebuilds without repainting
    TColor LightOnColor() const { return lightOnColor_; }
    void SetLightOnColor(TColor v);
    TColor LightOffColor() const { return lightOffColor_; }
    void SetLightOffColor(TColor v);
    // An owner that writes a colour without the setter: it shows at the next rebuild.
    void StoreLightOnColor(TColor v) { lightOnColor_ = v; }
    void StoreLightOffColor(TColor v) { lightOffColor_ = v; }

    // Segments 1 … 7: a (top), b (upper right), c (lower right), d (bottom), e (lower left),
    // f (upper left), g (middle). The setters rebuild without repainting, and only on a change.
    bool Seg(int n) const { return n >= 1 && n <= 7 && seg_[n - 1] == 1; }
    void SetSeg(int n, bool v);
    // A state as stored (a byte); only exactly 1 is lit. No rebuild.
    void StoreSegByte(int n, uint8_t v) {
        if (n >= 1 && n <= 7) seg_[n - 1] = v;
    }

    // Segment mode (a plain field): true after creation.
    bool BisteSeg7 = false;

    void BuildDigitBitmaps();
    // The corner points of a segment in drawing order 1 … 7 (a, f, b, g, e, c, d).
    static QPolygon SegmentPolygon(int order, int w, int h, int t);
    const QImage& DigitImage(int index) const { return digits_[size_t(index)]; }
    // How often each digit image was built (a rebuild of nothing leaves them as they are).
    int BuildCount(int index) const { return buildCount_[size_t(index)]; }
    // The value's text: Value with leading zeros to NumDigits digits.
    QString ValueText() const;
    // The control's picture, the background included.
    QImage RenderImage() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int numDigits_ = 6;
    int value_ = 0;
    int digitHeight_ = 30;
    int digitWidth_ = 20;
    int digitLineWidth_ = 5;
    TColor backgroundColor_ = 0x008080;
    TColor lightOnColor_ = 0x00FF00;
    TColor lightOffColor_ = 0x008000;
    std::array<uint8_t, 7> seg_{};
    std::array<QImage, 10> digits_;
    std::array<std::array<TColor, 7>, 10> colours_{};
    std::array<int, 10> buildCount_{};
};

}  // namespace nemrix
