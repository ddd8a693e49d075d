/*
 * Runs the RGB LED component, which turns three input values into one packed colour and hands it
 * to the element in every step. The symbol keeps a fixed dark red fill and does not follow the
 * lamp.
 */
#include "frontpanel/elements/BT_LED_RGB.h"

#include <cmath>

#include "core/text/Translator.h"
#include "frontpanel/elements/BT_LED.h"

namespace nemrix {

int RgbChannel(long double volts) {
    long double c = volts / 5.0L * 255.0L;
    // The negated test also catches a NaN, for which every comparison is false.
    if (!(c >= 0.0L)) c = 0.0L;
    if (c > 255.0L) c = 255.0L;
    return static_cast<int>(std::nearbyint(c));
}

TBTRGB_LED::TBTRGB_LED() {
    SetInputCount(3);
    SetOutputCount(0);
}

void TBTRGB_LED::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawLedSymbol(canvas, *this, 0x000080);
}

void TBTRGB_LED::Calculate() {
    TLedFace* face = face_.Get(*this);
    if (face == nullptr) return;
    const auto r = static_cast<uint32_t>(RgbChannel(GetInputValue(0)));
    const auto g = static_cast<uint32_t>(RgbChannel(GetInputValue(1)));
    const auto b = static_cast<uint32_t>(RgbChannel(GetInputValue(2)));
    // Red takes the lowest byte: channels 255, 128 and 0 give 255 + 32768 = 33023.
    face->SetRGBFarbe(r + g * 256 + b * 65536);
}

void TBTRGB_LED::NameInputPins() {
    if (Inputs.size() >= 3) {
        Inputs[0]->PinLabel = "R";
        Inputs[1]->PinLabel = "G";
        Inputs[2]->PinLabel = "B";
    }
}

std::string TBTRGB_LED::GetTypeName() const { return ByLanguage("RGB-LED", "RGB-LED", "Led RGB"); }

}  // namespace nemrix
