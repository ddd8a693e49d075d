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
        Depth = std::clamp(depth, 1, kMaxDepth);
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
