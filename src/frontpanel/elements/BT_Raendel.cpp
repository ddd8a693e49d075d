/*
 * Plays the notches queued by the element as clock pulses with a direction level. Calculate
 * alternates between raising the clock for the entry at the front and dropping it again, while
 * HoldCounter spaces the edges. SimStart resets queue and state together, as a pulse left half
 * done would remove a new entry that had no rising edge.
 */
#include "frontpanel/elements/BT_Raendel.h"

#include "core/text/Translator.h"
#include "frontpanel/elements/BT_Joystick.h"

namespace nemrix {

namespace {
constexpr int kHoldSteps = 5;  // a level stays for these steps after the one that set it
}

TBTRaendel::TBTRaendel() {
    SetInputCount(0);
    SetOutputCount(2);
}

void TBTRaendel::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawCrossedCircleSymbol(canvas, *this);
}

void TBTRaendel::SimStart() {
    PulseHigh = false;
    HoldCounter = 0;
    if (TRaendelFace* face = face_.Get(*this)) face->StepQueue().clear();
}

void TBTRaendel::Calculate() {
    // An edge in step 1 is held while steps 2 to 6 count 5 down to 0; step 7 may bring the next
    // edge.
    if (HoldCounter > 0) {
        --HoldCounter;
        return;
    }
    TRaendelFace* face = face_.Get(*this);
    if (face == nullptr) return;
    std::deque<TWheelEvent>& queue = face->StepQueue();
    if (PulseHigh) {
        // The entry stays queued until the falling edge. Popping an empty deque is undefined,
        // hence the test.
        if (!queue.empty()) queue.pop_front();
        SetOutputBool(0, false);
        PulseHigh = false;
    } else {
        // No hold is set here, so a new notch is looked for again in the very next step.
        if (queue.empty()) return;
        SetOutputBool(0, true);
        SetOutputBool(1, queue.front().Direction == 1);
        PulseHigh = true;
    }
    HoldCounter = kHoldSteps;
}

void TBTRaendel::NameOutputPins() {
    static const char* const kNames[2] = {"|CLK", "U/D"};
    for (std::size_t i = 0; i < Outputs.size() && i < 2; ++i) Outputs[i]->PinLabel = kNames[i];
}

std::string TBTRaendel::GetTypeName() const { return ByLanguage("Einstellrad", "Thumbwheel", "Molette"); }

}  // namespace nemrix
