/*
 * Drives one output through a single timed sequence per run. SimStart arms it, the first Calculate
 * takes the reference time, and later steps measure from there until Active drops and Calculate
 * returns at once.
 */
#include "components/digital/BT_Power_On_Reset.h"

#include "components/digital/GateCommon.h"
#include "core/run/RunServices.h"
#include "core/text/Translator.h"
#include "platform/Clock.h"

namespace nemrix {

TBTPowerOnReset::TBTPowerOnReset() {
    ElementClassName.clear();
    TypeTag = "PON";
    HelpContext = 18540;
    SetInputCount(0);
    SetOutputCount(1);
}

void TBTPowerOnReset::Calculate() {
    if (!Active) return;
    const uint32_t now = platform::GetClock().TickCount();
    if (!Started) {
        StartTick = now;
        Started = true;
    }
    // Unsigned subtraction survives the tick wrapping round: a start of 0xFFFFFFF0 and a now of
    // 0x10 give 32.
    const uint32_t elapsed = now - StartTick;
    // At 150 ms both tests hold, and the later write leaves the output high.
    if (elapsed > 10) SetOutputBool(0, false);
    if (elapsed > 100) {
        SetOutputBool(0, true);
        Active = false;
    }
}

void TBTPowerOnReset::SimStart() {
    Active = true;
    Started = false;
    SetOutputBool(0, true);
}

void TBTPowerOnReset::NameOutputPins() {
    for (auto& pin : Outputs) pin->PinLabel.clear();
}

void TBTPowerOnReset::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawSymbolText(canvas, *this, "R", 40, BodyCenterX(*this) - 14, BodyCenterY(*this) - 32);
}

std::string TBTPowerOnReset::GetTypeName() const {
    return ByLanguage("Power-On-Reset", "Power-On-Reset", "Reset \xE0 la mise\rsous tension");
}

}  // namespace nemrix
