#include "components/digital/BT_Taktgeber_einstellbar_slow.h"

#include <cmath>

#include "components/digital/ClockCommon.h"
#include "core/run/RunServices.h"
#include "core/text/Translator.h"

namespace nemrix {

TBTTaktgeber_ES::TBTTaktgeber_ES() {
    SetInputCount(1);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = "G";
    NeedsTick = true;
    HasDialog = false;
    HelpContext = kHelpContext;
}

void TBTTaktgeber_ES::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawClockSymbol(canvas, *this);
}

void TBTTaktgeber_ES::TimerTick() {
    ++Ticks;
    if (Ticks > Interval) {
        State = !State;
        Ticks = 0;
    }
}

void TBTTaktgeber_ES::Calculate() {
    SetOutputBool(0, State);
    // Limited before the conversion: a huge input or one that is not a number cannot overflow
    // the integer (not a number counts as the lower limit).
    long double units = GetInputValue(0) * 10.0L;
    if (!(units >= kMinInterval)) units = kMinInterval;
    if (units > kMaxInterval) units = kMaxInterval;
    Interval = static_cast<int>(std::nearbyint(units));
}

void TBTTaktgeber_ES::SimStart() {
    Ticks = 0;
}

void TBTTaktgeber_ES::NameInputPins() {
    if (!Inputs.empty()) Inputs[0]->PinLabel = "f";
}

void TBTTaktgeber_ES::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel = "CLK";
}

std::string TBTTaktgeber_ES::GetTypeName() const {
    return ByLanguage("Takt, einstellbar\r0,1s...1000s", "Pulse, adjustable\r0,1s...1000s",
                      "Impulsion ajustable\r0,1s...1000s");
}

}  // namespace nemrix
