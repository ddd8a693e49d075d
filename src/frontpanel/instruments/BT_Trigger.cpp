/*
 * Compares one input with a stored threshold in every step and drives one output with the result,
 * without hysteresis or memory of earlier steps. The dialog edits the threshold as text, the hint
 * shows it, and the stream methods keep it behind the base class's data.
 */
#include "frontpanel/instruments/BT_Trigger.h"

#include <QPainter>

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/text/PinValueText.h"
#include "core/text/Translator.h"
#include "frontpanel/elements/RawFields.h"

namespace nemrix {

TBTTrigger::TBTTrigger() {
    SetInputCount(1);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = "TRG";
    HasDialog = true;
    HelpContext = kHelpContext;
}

std::string TBTTrigger::GetTypeName() const { return "Trigger"; }

void TBTTrigger::NameInputPins() {
    if (!Inputs.empty()) Inputs[0]->PinLabel = "E";
}

void TBTTrigger::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel = "A";
}

// The output starts low, whatever the input, until the first step compares.
void TBTTrigger::SimStart() { SetOutputBool(0, false); }

// With a threshold of 5, an input of 5 gives low and 5.1 gives high.
void TBTTrigger::Calculate() { SetOutputBool(0, GetInputValue(0) > Threshold); }

int TBTTrigger::EditProperties() {
    TPropDialog& dialog = ComponentDialog(*this);
    const std::string shown = ValueToText(Threshold);
    std::string text = shown;
    dialog.Page().AddEditRow(Translate("Schwelle"), text, 0, 64);
    TOptionRows options(dialog.Page(), *this);
    const int result = dialog.ShowModal();
    if (result == 1) {
        // The texts are compared, not the numbers: converting an untouched text back could lose
        // digits of the long double.
        if (text != shown) Threshold = TextToPinValue(text);
        options.Apply();
    }
    return result;
}

std::string TBTTrigger::GetHintText() { return TGrundBT::GetHintText() + "\r= " + ValueToText(Threshold); }

void TBTTrigger::WriteToStream(QIODevice* stream, TWriter& writer) {
    TGrundBT::WriteToStream(stream, writer);
    // ReadFromStream must take the fields in this same order, base data first, or all that follows
    // is misread.
    WriteRawExtended(writer, Threshold);
}

void TBTTrigger::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    Threshold = ReadRawExtended(reader);
}

void TBTTrigger::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(*this);
    const int cy = BodyCenterY(*this);
    const QColor colour = SymbolColor(*this);
    canvas->save();
    canvas->setPen(QPen(colour, 2));
    canvas->setBrush(colour);
    // A QRect from two corners includes both, hence the -1: the bar is 16 wide and 31 high. The
    // two lines add a foot at the lower left and a head at the upper right, giving a step.
    canvas->drawRect(QRect(QPoint(cx - 8, cy - 29), QPoint(cx + 8 - 1, cy + 2 - 1)));
    canvas->drawLine(cx - 8, cy + 1, cx - 18, cy + 1);
    canvas->drawLine(cx + 8, cy - 29, cx + 18, cy - 29);
    canvas->restore();
}

}  // namespace nemrix
