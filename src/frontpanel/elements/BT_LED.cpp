/*
 * Runs the LED component and draws the lamp symbol that other LED components use too. Calculate
 * takes a short path for a plain source without sensor outputs and leaves the other cases to
 * StepThroughFace. Both paths compare the level with the same LastState, so they can alternate
 * from step to step. SimStart and SetFrontElement set LastState to match what the element has been
 * told.
 */
#include "frontpanel/elements/BT_LED.h"

#include <QPainter>

#include "core/stream/Codepage.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"

namespace nemrix {

void DrawLedSymbol(QPainter* canvas, const TIOBauteil& c, uint32_t fill) {
    if (canvas == nullptr) return;
    const int cx = c.BodyRect.Left + (c.BodyRect.Right - c.BodyRect.Left) / 2;
    const int cy = c.BodyRect.Top + (c.BodyRect.Bottom - c.BodyRect.Top) / 2 - 12;
    canvas->save();
    canvas->setPen(QPen(SymbolColor(c), 2));
    // The fill holds red in its lowest byte, then green, then blue: 0x000080 is a dark red.
    canvas->setBrush(QColor(static_cast<int>(fill & 0xFF), static_cast<int>((fill >> 8) & 0xFF),
                            static_cast<int>((fill >> 16) & 0xFF)));
    canvas->drawEllipse(QRect(cx - 10, cy - 10, 21, 21));
    canvas->restore();
}

TBTLed::TBTLed() {
    static_assert(sizeof on_ == 128, "the link: a cache line the step does not read, and one it reads");
    SetInputCount(1);
    SetOutputCount(0);
    HasDialog = true;  // the sensor outputs are switched on in its dialog
}

void TBTLed::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    TLedFace* face = on_.Get(*this);
    DrawLedSymbol(canvas, *this, ShowStates && face != nullptr ? face->GetLEDColor() : kGrey);
}

void TBTLed::Calculate() {
    const auto state = on_.State(*this);
    if (state == on_.kNoElement) return;
    // Without sensor outputs, the level of a source that is not a text pin, read straight.
    if (state == on_.kFast && Outputs.empty()) [[likely]] {
        const TBauteilPin* source = on_.SourceNow();
        if (source == nullptr || !source->IsTextPin()) [[likely]] {
            // A missing source counts as high, and the comparison with Inverted flips the level: a
            // source at the threshold gives true normally and false when inverted.
            const bool on = (source == nullptr || source->Value >= kPinThreshold) != on_.Inverted();
            uint8_t& last = on_.Keep().LastState;
            if (on != last) {
                last = on;
                on_.Held().SetOwn(on);
            }
            return;
        }
    }
    StepThroughFace();
}

// Reads the input as a level of any kind and passes a change through the step value if the link
// has one, else through the face's setter. The sensor outputs are written in every step, whether
// or not the level changed.
void TBTLed::StepThroughFace() {
    if (!on_.Linked(*this)) return;
    const bool on = on_.Input0Bool(*this);
    uint8_t& last = on_.Keep().LastState;
    if (on != last) {
        if (TStepValue<bool>* value = on_.Value()) {
            value->SetOwn(on);
        } else {
            on_.Face()->SetEingeschaltet(on);
        }
        last = on;
    }
    if (!Outputs.empty()) {
        const TLedFace* face = on_.Face();
        SetOutputBool(0, face->SensorDrin());
        SetOutputBool(1, face->SensorRechts());
        SetOutputBool(2, face->SensorLinks());
    }
}

void TBTLed::SimStart() {
    if (TLedFace* face = on_.Get(*this)) face->SetEingeschaltet(false);
    // The element was just switched off, so 0 is the level it holds: a low input in the first step
    // passes nothing, a high one does.
    on_.Keep().LastState = 0;
}

void TBTLed::SetFrontElement(TFP_Element* element) {
    TBTFront::SetFrontElement(element);
    // The marker 2 equals neither level, so the next step passes its level on even when that is
    // low.
    on_.Keep().LastState = TKeep::kNothingPassed;
}

void TBTLed::NameInputPins() {
    if (!Inputs.empty()) Inputs[0]->PinLabel.clear();
}

void TBTLed::NameOutputPins() {
    static const char* const kNames[3] = {"S", "R", "L"};
    for (std::size_t i = 0; i < Outputs.size() && i < 3; ++i) Outputs[i]->PinLabel = kNames[i];
}

std::string TBTLed::GetTypeName() const { return ByLanguage("LED", "LED", "Led"); }

void TBTLed::DrawLiveState(QPainter* canvas) {
    if (TLedFace* face = on_.Get(*this)) {
        const bool on = face->GetEingeschaltet();
        if (on != ShownOn) {
            // Paint leaves ShownOn alone, so it is set here, before drawing, and the lamp is
            // redrawn once for each change.
            ShownOn = on;
            DrawLedSymbol(canvas, *this, ShowStates ? face->GetLEDColor() : kGrey);
        }
    }
    TGrundBT::DrawLiveState(canvas);
}

int TBTLed::EditProperties() {
    TPropDialog& dialog = Default_Dlg(GetTypeName(), 18005);
    bool sensors = !Outputs.empty();
    dialog.Page().AddCheckRow(Translate("Sensorausg\xE4nge"), sensors);
    const int result = dialog.ShowModal();
    const int count = sensors ? 3 : 0;
    // The outputs are touched only when the choice changes their number, and the pins then get
    // their labels at once.
    if (count != static_cast<int>(Outputs.size())) {
        SetOutputCount(count);
        NameOutputPins();
    }
    return result;
}

}  // namespace nemrix
