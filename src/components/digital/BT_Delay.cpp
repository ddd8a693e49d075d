#include "components/digital/BT_Delay.h"

#include <algorithm>

#include "components/digital/GateCommon.h"
#include "core/run/RunServices.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"

namespace nemrix {

TBTVerzoegerung::TBTVerzoegerung() {
    ElementClassName.clear();
    TypeTag = "DLY";
    HasDialog = true;
    HelpContext = 18535;
    SetInputCount(1);
    SetOutputCount(1);
    Inputs[0]->PinLabel = "E";
    Outputs[0]->PinLabel = "A";
}

void TBTVerzoegerung::Calculate() {
    // The depth may change during a run; positions stay inside the ring whatever it is.
    const int depth = std::clamp(Depth, 1, kMaxDepth);
    const int write = std::clamp(WritePosition, 1, kMaxDepth);
    int read = write - depth;
    if (read < 1) read += depth;
    SetOutputDigital(0, Ring[static_cast<std::size_t>(read - 1)]);
    Ring[static_cast<std::size_t>(write - 1)] = GetInputDigital(0);
    WritePosition = write + 1 > depth ? 1 : write + 1;
}

void TBTVerzoegerung::SetDepth(int depth) {
    depth = std::clamp(depth, 1, kMaxDepth);
    const int old = std::clamp(Depth, 1, kMaxDepth);
    if (depth == old) return;
    // The line in the order its values came, the oldest first: the one read next is at the write
    // position.
    const int write = std::clamp(WritePosition, 1, old);
    std::array<long double, kMaxDepth> ordered{};
    for (int k = 0; k < old; ++k) ordered[static_cast<std::size_t>(k)] = Ring[static_cast<std::size_t>((write - 1 + k) % old)];
    // What lies beyond the new depth stays as the run left it.
    std::array<long double, kMaxDepth> ring = Ring;
    for (int k = 0; k < depth; ++k) {
        // k counts back from the newest of the new line.
        const int back = depth - 1 - k;
        const int from = std::max(old - 1 - back, 0);
        ring[static_cast<std::size_t>(k)] = ordered[static_cast<std::size_t>(from)];
    }
    Ring = ring;
    WritePosition = 1;
    Depth = depth;
}

void TBTVerzoegerung::SimStart() {
    WritePosition = 1;
    Ring.fill(0.0L);
}

void TBTVerzoegerung::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawSymbolText(canvas, *this, "...", 60, BodyCenterX(*this) - 22, BodyCenterY(*this) - 54);
}

std::string TBTVerzoegerung::GetTypeName() const { return ByLanguage("Verz\xF6gerung", "Delay", "D\xE9lais"); }

std::string TBTVerzoegerung::GetHintText() { return TGrundBT::GetHintText() + "\r= " + std::to_string(Depth); }

int TBTVerzoegerung::EditProperties() {
    TPropDialog& dialog = ComponentDialog(*this);
    int depth = Depth;
    dialog.Page().AddSpinRow(Translate("Systemtakte"), depth, 1, kMaxDepth, 64);
    TOptionRows options(dialog.Page(), *this);
    const int result = dialog.ShowModal();
    if (result == 1) {
        SetDepth(depth);
        options.Apply();
    }
    return result;
}

void TBTVerzoegerung::WriteToStream(QIODevice* stream, TWriter& writer) {
    TGrundBT::WriteToStream(stream, writer);
    writer.WriteInteger(static_cast<int32_t>(Depth));
}

void TBTVerzoegerung::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    Depth = std::clamp<int32_t>(reader.ReadInteger(), 1, kMaxDepth);
}

}  // namespace nemrix
