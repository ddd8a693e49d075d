/*
 * Keeps the channel size of an analog multiplexer or demultiplexer in its input count alone:
 * Kind() finds the size by matching that count against InputCountOf, and SetKind changes it by
 * resizing and relabelling the pins. Loading and the dialog both go through SetKind, which keeps
 * counts and labels in step. SelectValue and NameSelectInputs serve the derived classes.
 */
#include "components/analog/AnalogMuxCommon.h"

#include <string>
#include <vector>

#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"

namespace nemrix {

// Leaves the pins alone, because the counts come from pure virtual functions that a base
// constructor cannot reach; the derived constructor has to call SetKind.
TAnalogMuxCommon::TAnalogMuxCommon(const char* tag, int helpContext) {
    ElementClassName.clear();
    TypeTag = tag;
    HasDialog = true;
    HelpContext = helpContext;
}

int TAnalogMuxCommon::Kind() const {
    for (int kind = 0; kind < kKinds; ++kind) {
        if (InputCountOf(kind) == static_cast<int>(Inputs.size())) return kind;
    }
    return -1;
}

void TAnalogMuxCommon::SetKind(int kind) {
    if (kind < 0 || kind >= kKinds) return;
    SetInputCount(InputCountOf(kind));
    SetOutputCount(OutputCountOf(kind));
    NameInputPins();
    NameOutputPins();
}

void TAnalogMuxCommon::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawBodyText(canvas, TypeTag, 0);
}

void TAnalogMuxCommon::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    const int kind = Kind();
    if (kind < 0) throw InvalidPropertyValue();
    SetKind(kind);
}

int TAnalogMuxCommon::EditProperties() {
    TPropDialog& dialog = Default_Dlg(TypeTag, HelpContext);
    int kind = Kind();
    dialog.Page().AddComboRow(Translate("Kan\xE4le"), kind, {"2", "4", "8", "16"}, 64);
    const int result = dialog.ShowModal();
    // A kind of -1 is ignored by SetKind.
    if (result == 1) SetKind(kind);
    return result;
}

int TAnalogMuxCommon::SelectValue(int first, int kind) const {
    int s = 0;
    for (int i = 0; i < SelectCount(kind); ++i) {
        // With S0 and S2 high the sum is 1 + 4 = 5.
        if (GetInputBool(first + i)) s += 1 << i;
    }
    return s;
}

void TAnalogMuxCommon::NameSelectInputs(int first, int kind) {
    for (int i = 0; i < SelectCount(kind); ++i) {
        const auto index = static_cast<std::size_t>(first + i);
        if (index < Inputs.size()) Inputs[index]->PinLabel = "S" + std::to_string(i);
    }
}

}  // namespace nemrix
