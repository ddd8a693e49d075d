#pragma once
// Seven-segment digits in the look of a segment LCD. Number mode shows Value as NumDigits decimal
// digits; segment mode (BisteSeg7) shows one digit made of the seven segment states. Painting
// only copies a prepared picture. Setters store; the digit images and the picture are built at
// the next paint (or when asked for) and only when what they show changed. In segment mode with
// one digit the picture is shared by every display of the same size, colours and segments.
#include <QImage>
#include <QPolygon>
#include <QWidget>

#include <array>
#include <cstdint>
#include <string>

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
    // f (upper left), g (middle). The setters store without repainting; the digit is built again
    // at its next use, and only after a change.
    bool Seg(int n) const { return n >= 1 && n <= 7 && seg_[n - 1] == 1; }
    void SetSeg(int n, bool v);
    // A state as stored (a byte); only exactly 1 is lit. The digit keeps what it shows until
    // RebuildLater or another setter.
    void StoreSegByte(int n, uint8_t v) {
        if (n >= 1 && n <= 7) seg_[n - 1] = v;
    }
    // The digit images are built again at their next use.
    void RebuildLater() { digitsStale_ = true; }

    // Segment mode (a plain field): true after creation.
    bool BisteSeg7 = false;

    // Builds the digit images now.
    void BuildDigitBitmaps() const;
    // The corner points of a segment in drawing order 1 … 7 (a, f, b, g, e, c, d).
    static QPolygon SegmentPolygon(int order, int w, int h, int t);
    // The digit image (built first when what it shows changed).
    const QImage& DigitImage(int index) const;
    // How often each digit image was built (after bringing them up to date).
    int BuildCount(int index) const;
    // The value's text: Value with leading zeros to NumDigits digits.
    QString ValueText() const;
    // The control's picture, the background included.
    QImage RenderImage() const;
    // What the control paints: the picture with the background's colour see-through.
    QImage ShownImage() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    // Everything the digit images depend on now, and everything the shown picture depends on
    // (the digits as built, or as the pending build will make them).
    std::string DigitsKey() const;
    std::string ShownKey() const;
    void EnsureDigits() const;
    QImage MakeShownImage() const;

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
    mutable std::array<QImage, 10> digits_;
    mutable std::array<std::array<TColor, 7>, 10> colours_{};
    mutable std::array<int, 10> buildCount_{};
    mutable std::string digitsKey_;  // what the digit images show
    mutable bool digitsStale_ = false;
    mutable QImage shown_;           // the picture of a display that shares none
    mutable std::string shownKey_;
};

}  // namespace nemrix
