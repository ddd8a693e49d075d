/*
 * Delays an analog value by a set number of falling clock edges, using slots_ as a ring in which
 * index_ marks the oldest value. The constructor, loading and the dialog all set the length
 * through SetLength, which resizes, clears and rewinds the ring together.
 */
#include "components/analog/BT_Analog_Delay.h"

#include <algorithm>

#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"

namespace nemrix {

TBT_AnalogDelay::TBT_AnalogDelay() {
    SetInputCount(2);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = "ADL";
    HasDialog = true;
    HelpContext = kHelpContext;
    SetLength(kDefaultLength);
}

void TBT_AnalogDelay::SetLength(int n) {
    length_ = std::clamp(n, kMinLength, kMaxLength);
    slots_.assign(static_cast<std::size_t>(length_) + 1, 0.0L);
    index_ = 0;
}

void TBT_AnalogDelay::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawBodyText(canvas, "ADL", 0);
}

void TBT_AnalogDelay::WriteToStream(QIODevice* stream, TWriter& writer) {
    TGrundBT::WriteToStream(stream, writer);
    writer.WriteInteger(int32_t{length_});
}

void TBT_AnalogDelay::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    const int32_t n = reader.ReadInteger();
    // Checked before SetLength, which would otherwise clamp a bad length silently.
    if (n < kMinLength || n > kMaxLength) throw InvalidPropertyValue();
    SetLength(n);
}

int TBT_AnalogDelay::EditProperties() {
    TPropDialog& dialog = Default_Dlg(GetCaption(), HelpContext);
    TPropScrollbox& page = dialog.Page();
    int length = length_;
    page.AddSpinRow(Translate("Verz\xF6gerung") + " [x CLK]", length, kMinLength, kMaxLength, 64);
    std::string name = GetCaption();
    bool adjustable = RuntimeAdjustable;
    const bool options = AddOptionRows(page, name, adjustable);
    const int result = dialog.ShowModal();
    if (result == 1) {
        // Empties the line even when the length was left unchanged.
        SetLength(length);
        if (options) {
            SetCaption(name);
            RuntimeAdjustable = adjustable;
        }
    }
    return result;
}

void TBT_AnalogDelay::Calculate() {
    const bool clock = GetInputBool(1);
    if (!clock && PreviousClock) {
        auto& slot = slots_[static_cast<std::size_t>(index_)];
        // The old value must go out before the slot is overwritten, or the input would pass
        // straight through. With length 3, the inputs 5, 6, 7, 8 at four edges give 0, 0, 0, 5.
        SetOutputValue(0, slot);
        slot = GetInputValue(0);
        if (++index_ >= length_) index_ = 0;
    }
    // Updated in each step, edge or not, so that a clock staying low counts as one edge.
    PreviousClock = clock;
}

void TBT_AnalogDelay::SimStart() {
    std::fill(slots_.begin(), slots_.end(), 0.0L);
    index_ = 0;
}

void TBT_AnalogDelay::NameInputPins() {
    static const char* const kLabels[] = {"IN", "|CLK"};
    for (std::size_t i = 0; i < Inputs.size() && i < 2; ++i) Inputs[i]->PinLabel = kLabels[i];
}

void TBT_AnalogDelay::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel = "OUT";
}

std::string TBT_AnalogDelay::GetTypeName() const {
    return ByLanguage("Analogverz\xF6gerung", "Analogue delay", "D\xE9lai analogique");
}

}  // namespace nemrix
