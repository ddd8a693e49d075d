#pragma once
// TFPJoystick: a round knob dragged inside a square with a crosshair; it gives X and Y from -100
// to 100 (positive Y up). The knob rests on pixels of the -100 … 100 grid; with the detent an axis
// dragged within 4 pixels of the middle snaps to 0; with auto return releasing the knob or a
// direction hotkey puts the default point back. A web click deflects the knob for at least 250 ms.
// Every resize returns the knob to the default point.
//
// Knob pixels count X from the left and Y from the bottom edge of the element.
//
// Record tail: raw int16 height, raw int16 width, Integers default X and Y, Booleans detent and
// auto return, Integer knob colour.
#include <QPoint>
#include <QWidget>
#include <cstdint>

#include "frontpanel/elements/JoystickFace.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

class TFPJoystick : public TFP_Element, public TJoystickFace {
    NEMRIX_CLASS(TFPJoystick, TFP_Element)

public:
    // The knob: a filled circle in the knob colour with a white highlight.
    class TKnopf : public QWidget {
    public:
        explicit TKnopf(TFPJoystick& owner);
        uint32_t KnobColor = 0x0000FF;

    protected:
        void paintEvent(QPaintEvent* event) override;
        void mousePressEvent(QMouseEvent* event) override;
        void mouseMoveEvent(QMouseEvent* event) override;
        void mouseReleaseEvent(QMouseEvent* event) override;

    private:
        TFPJoystick& owner_;
    };

    // A crosshair line: a black rectangle one pixel wide or high.
    class TLine : public QWidget {
    public:
        explicit TLine(QWidget* parent) : QWidget(parent) {}

    protected:
        void paintEvent(QPaintEvent* event) override;
    };

    TFPJoystick();

    QPoint ReadValue() override;
    bool KnobHeld() const override { return knobHeld_; }
    void SetValue(QPoint value);

    // The travel rectangle of the knob centre from the element's size.
    void Relayout();
    int XLo() const { return xLo_; }
    int XHi() const { return xHi_; }
    int YLo() const { return yLo_; }
    int YHi() const { return yHi_; }
    QPoint ValueToPixel(QPoint value) const;
    QPoint PixelToValue(QPoint pixel) const;
    void PlaceKnob(QPoint pixel);
    // The knob centre as a knob pixel.
    QPoint KnobPixel() const;

    QPoint Vorgabe{0, 0};  // the default point
    bool AutoReturn = false;
    bool Detent = true;
    uint32_t KnobColor() const { return knob_->KnobColor; }
    void SetKnobColor(uint32_t colour);
    TKnopf& Knob() const { return *knob_; }
    const QWidget& HorizontalLine() const { return *horizontal_; }
    const QWidget& VerticalLine() const { return *vertical_; }

    // Operator input (the toolkit's events call them; tests call them directly). Points are
    // client points of the element.
    void KnobDown(Qt::MouseButton button);
    void KnobMoveTo(QPoint client);
    void KnobUp(Qt::MouseButton button);
    bool Dragging() const { return dragging_; }
    void WheelStep(bool up, bool shift);
    void KeyDownCode(int key, bool shift);
    using TFP_Element::HotkeyDown;
    using TFP_Element::HotkeyUp;
    void HotkeyDown(THotkey* sender);
    void HotkeyUp(THotkey* sender);
    // A web deflection is pending (its end not yet read).
    bool WebDeflected() const { return webStampSet_; }

    void Paint(QPainter& canvas) override;
    void PaintToBitmap(QImage& bitmap) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;
    int EditProperties() override;
    void ResetToDefault() override;
    bool SettingsAreRunValues() const override { return true; }
    void SaveSettings(TIniFile& ini, const std::string& prefix) override;
    bool LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) override;
    void WriteWebDetails(TWebPage& page) override;
    void WriteWebImage(TWebPage& page) override;
    void WriteWebImageMap(TWebPage& page) override;
    void WebAction(int code) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void TakeFocus();

    TLine* horizontal_;
    TLine* vertical_;
    TKnopf* knob_;
    bool dragging_ = false;
    int xLo_ = 0, yLo_ = 0, xHi_ = 0, yHi_ = 0;
    uint32_t webStamp_ = 0;
    bool webStampSet_ = false;
    bool knobHeld_ = false;
};

}  // namespace nemrix
