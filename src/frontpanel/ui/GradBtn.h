#pragma once
// A push button that paints itself: a gradient between two colours, a 3-D frame and a caption in
// layers. It acts as an ordinary button, or (BisteKnopf) its owner drives the pressed look through
// SetPressed. The unit also rotates BMP images by quarter and half turns.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "uikit/KitColors.h"

class QPainter;
class QShortcut;

namespace nemrix {

enum class TGradientStyle : uint8_t { gsHorizontal, gsVertical, gsElliptic, gsRectangle, gsVertCenter, gsHorizCenter };
enum class TTextStyle : uint8_t { tsNormal, tsRaised, tsInset };
enum class TShadeType : uint8_t { stLight, stHeavy };
enum class TPreset : uint8_t { None, GoldCoast, LimeBox, Aluminum, SunRise, BrassedOff };
enum class TJustification : uint8_t { jLeft, jCenter, jRight };

// a × b / c with a 64-bit product, the quotient truncated toward zero (0 for c = 0).
int GradMulDiv(int a, int b, int c);

// Fills a W × H area from (0, 0) with the gradient; the colours are taken as raw bytes
// (red low byte, then green, then blue; the top byte ignored).
void PaintGradient(QPainter& canvas, int width, int height, TGradientStyle style, TColor beginColor,
                   TColor endColor);

// The caption as shown: "&" before another character is dropped, "&&" leaves one "&", the last
// character is always kept.
QString CleanCaptionText(const QString& caption);

// Rotations of an image held as a BMP file (1, 2, 4, 8, 16, 24 or 32 bits per pixel, BI_RGB or
// BI_BITFIELDS, rows padded to 4 bytes; headers and colour table are kept). False, with the
// bytes unchanged, for anything else.
bool RotateBmpQuarterAnticlockwise(QByteArray& bmp);  // (x, y) → (y, w − 1 − x)
bool RotateBmpHalf(QByteArray& bmp);                  // (x, y) → (w − 1 − x, h − 1 − y)
bool RotateBmpQuarterClockwise(QByteArray& bmp);      // the quarter, then the half turn
// The same on images (through their BMP form).
void RotateQuarterAnticlockwise(QImage& image);
void RotateHalf(QImage& image);
void RotateQuarterClockwise(QImage& image);

class TGradBtn : public QWidget {
public:
    explicit TGradBtn(QWidget* parent = nullptr);

    TColor DisabledColor() const { return disabledColor_; }
    void SetDisabledColor(TColor c) { SetColorProp(disabledColor_, c); }
    TColor BtnHiliteClr() const { return btnHilite_; }
    void SetBtnHiliteClr(TColor c) { SetColorProp(btnHilite_, c); }
    TColor BtnShadowClr() const { return btnShadow_; }
    void SetBtnShadowClr(TColor c) { SetColorProp(btnShadow_, c); }
    int BtnFrameSize() const { return frameSize_; }
    void SetBtnFrameSize(int n);
    TColor TxtHiliteClr() const { return txtHilite_; }
    void SetTxtHiliteClr(TColor c) { SetColorProp(txtHilite_, c); }
    TColor TxtShadowClr() const { return txtShadow_; }
    void SetTxtShadowClr(TColor c) { SetColorProp(txtShadow_, c); }
    TColor BeginColor() const { return beginColor_; }
    void SetBeginColor(TColor c) { SetColorProp(beginColor_, c); }
    TColor EndColor() const { return endColor_; }
    void SetEndColor(TColor c) { SetColorProp(endColor_, c); }
    bool SwapColors() const { return swapColors_; }
    void SetSwapColors(bool v) { swapColors_ = v; }
    bool ShowFocus() const { return showFocus_; }
    void SetShowFocus(bool v) { showFocus_ = v; }
    TGradientStyle GradientStyle() const { return gradientStyle_; }
    void SetGradientStyle(TGradientStyle v);
    TTextStyle TextStyle() const { return textStyle_; }
    void SetTextStyle(TTextStyle v);
    TShadeType TextShadeType() const { return shadeType_; }
    void SetTextShadeType(TShadeType v);
    TJustification Justification() const { return justification_; }
    void SetJustification(TJustification v);
    TPreset Presets() const { return presets_; }
    // Presets only apply in a form designer; this program has none, so the call changes nothing.
    void SetPresets(TPreset) {}
    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor c) { SetColorProp(fontColor_, c); }
    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& caption);

    // True hands the pressed look to the owner: the mouse changes nothing and no click fires.
    bool BisteKnopf = false;
    // The owner's control of the look (see the class comment).
    void SetPressed(bool pressed);
    bool PressedState() const { return pressedState_; }
    // True while the button shows its released look (shadow colour on top and left).
    bool ShadowTop() const { return shadowTop_; }

    // A click as a release inside the control, Enter or the accelerator give it.
    void Click();
    // The accelerator: clicks when ch is the caption's accelerator and the button is enabled.
    bool DialogChar(QChar ch);

    // The whole face as it is painted (without the focus marker of the parent's focus).
    QImage RenderImage();

    std::function<void(TGradBtn*)> OnClick;
    std::function<void(TGradBtn*)> OnMouseEnter;
    std::function<void(TGradBtn*)> OnMouseLeave;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    void SetColorProp(TColor& field, TColor value);
    void ExchangeColors() { std::swap(beginColor_, endColor_); }
    void PressLook();
    void ReleaseLook();
    void UpdateShortcut();

    TColor disabledColor_ = clGrayText;
    TColor btnHilite_ = clBtnHighlight;
    TColor btnShadow_ = clBtnShadow;
    int frameSize_ = 1;
    TColor txtHilite_ = clBtnHighlight;
    TColor txtShadow_ = clBtnShadow;
    TColor beginColor_ = 0x800000;
    TColor endColor_ = 0xFFFF00;
    bool swapColors_ = true;
    bool showFocus_ = false;
    TGradientStyle gradientStyle_ = TGradientStyle::gsVertCenter;
    TTextStyle textStyle_ = TTextStyle::tsRaised;
    TShadeType shadeType_ = TShadeType::stLight;
    TJustification justification_ = TJustification::jCenter;
    TPreset presets_ = TPreset::None;
    TColor fontColor_ = clBlack;
    QString caption_;

    bool shadowTop_ = true;
    bool pressedState_ = false;
    bool clickDone_ = false;
    QShortcut* shortcut_ = nullptr;
};

}  // namespace nemrix
