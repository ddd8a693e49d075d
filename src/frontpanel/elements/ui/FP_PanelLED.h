#pragma once
// The LED elements: TPLED (one lamp), TDuoLED (two lamps in one housing, a third colour when both
// are on) and TRGBLED (a lamp mixed from three values). One implementation for all three; the
// lamp can report the mouse on it (pointer inside, left or right button held) for the sensor
// outputs of its component.
//
// Record tail: raw 4-byte Farbe1, raw 4-byte panel colour (a negative one is not applied), raw
// byte Stil, raw int16 legacy size (written 0); above version 2 raw 4-byte Farbe2 and Farbe3;
// from version 40 String LEDText, String font name, Integer font height, Booleans bold, italic,
// underline, strike-out, Integer font colour. Below version 40 the legacy size gives the element
// its size (style 0: s × s; 1: s/2 × s; 2: s × s/2 and then style 1).
#include <QFont>
#include <QRect>
#include <cstdint>
#include <string>

#include "frontpanel/elements/LedFace.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

// The shapes of the lamps (Stil).
enum TLEDShape : uint8_t { lsRund, lsEckig, lsDreieckOben, lsDreieckUnten, lsDreieckLinks, lsDreieckRechts,
                           lsLeuchttext };
constexpr int kLEDShapeCount = 7;
// The shape list as the dialog shows it (looked up).
std::vector<std::string> LEDShapeTexts();

// Draws the shape with the canvas's pen and brush; a text is written centred over it in the
// font's colour, or for the luminous text (style 6) in the brush colour with no shape.
void DrawLEDShape(QPainter& canvas, const QRect& rect, int style, const QFont& font, QColor fontColor,
                  const std::string& text);

class TPLED : public TFP_Element, public TLedFace {
    NEMRIX_CLASS(TPLED, TFP_Element)

public:
    static constexpr uint32_t kGrey = 0x808080;

    TPLED();

    bool GetEingeschaltet() const override { return eingeschaltet_.Value(); }
    void SetEingeschaltet(bool value) override;
    TStepValue<bool>* StepOn() final { return &eingeschaltet_; }
    void ApplyStepValue(TStepMark& value) override;
    uint8_t GetDuoLEDStatus() const override { return duoStatus_; }
    void SetDuoLEDStatus(int status) override;
    uint32_t RGBFarbe() const { return rgbFarbe_; }
    void SetRGBFarbe(uint32_t colour) override;
    uint32_t GetLEDColor() const override;
    bool SensorDrin() const override { return sensorDrin_; }
    bool SensorLinks() const override { return sensorLinks_; }
    bool SensorRechts() const override { return sensorRechts_; }

    bool DuoModus = false;
    bool RGBModus = false;
    uint32_t Farbe1 = 0x00FF00;
    uint32_t Farbe2 = 0x0000FF;
    uint32_t Farbe3 = 0x00FFFF;
    uint8_t Stil = lsRund;
    std::string LEDText;
    // The text font under its stored name (the toolkit draws a stand-in for it) and its colour.
    QFont LedFont;
    int32_t FontColor = 0;

    // Changes marked since creation (tests: a steady input marks nothing).
    int RepaintCount = 0;

    // The mouse on the lamp (the toolkit's events call them; tests call them directly).
    void MouseDownAt(Qt::MouseButton button);
    void MouseUpAt(Qt::MouseButton button);
    void MouseMoveAt(int x, int y);

    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;
    int EditProperties() override;
    long double AspectRatio() const override;
    void Paint(QPainter& canvas) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // With no button held the lamp sees no move outside it: the pointer leaving is this event.
    void leaveEvent(QEvent* event) override;

private:
    void Repaint();

    TStepValue<bool> eingeschaltet_{this, false};
    uint8_t duoStatus_ = 1;
    uint32_t rgbFarbe_ = 0;
    bool sensorLinks_ = false;
    bool sensorRechts_ = false;
    bool sensorDrin_ = false;
};

class TDuoLED : public TPLED {
    NEMRIX_CLASS(TDuoLED, TPLED)
public:
    TDuoLED();
};

class TRGBLED : public TPLED {
    NEMRIX_CLASS(TRGBLED, TPLED)
public:
    TRGBLED();
};

}  // namespace nemrix
