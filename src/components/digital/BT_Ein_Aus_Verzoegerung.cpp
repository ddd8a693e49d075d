/*
 * Turns input edges into delayed switching by counting ticks. Calculate notes the direction of an
 * edge in PendingOn and restarts the count; TimerTick advances the count and drives the output
 * once the delay for that direction is reached. Only a zero delay lets Calculate switch the output
 * itself.
 */
#include "components/digital/BT_Ein_Aus_Verzoegerung.h"

#include "components/digital/GateCommon.h"
#include "components/digital/MonoflopCommon.h"
#include "core/run/RunServices.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"

namespace nemrix {

TBTOnOffDelay::TBTOnOffDelay() {
    ElementClassName.clear();
    TypeTag = "DLY";
    HasDialog = true;
    // Non-zero delays run out only in TimerTick, so the component depends on being ticked.
    NeedsTick = true;
    HelpContext = 18295;
    SetInputCount(1);
    SetOutputCount(1);
    Inputs[0]->PinLabel = "In";
    Outputs[0]->PinLabel = "Out";
}

void TBTOnOffDelay::Calculate() {
    const bool in = GetInputBool(0);
    if (in != Previous) {
        // Overwriting the direction and the count is what cancels a pending switch: with OnDelay =
        // 20, a pulse 5 ticks long never brings the output high.
        PendingOn = in;
        Ticks = 0;
        // Switching here makes a zero delay act in this step instead of at the next tick.
        if ((in ? OnDelay : OffDelay) == 0) SetOutputBool(0, in);
    }
    Previous = in;
}

void TBTOnOffDelay::TimerTick() {
    ++Ticks;
    // With OnDelay = 3 the first two ticks after a rising edge only count, and the third drives
    // the output high and restarts the count.
    const int d = PendingOn ? OnDelay : OffDelay;
    // Reached or passed: a delay lowered during a run below the ticks counted switches at once.
    if (d == 0 || Ticks >= d) {
        Ticks = 0;
        SetOutputBool(0, PendingOn);
    }
}

void TBTOnOffDelay::SimStart() {
    Ticks = 0;
    SetOutputBool(0, GetInputBool(0));
}

void TBTOnOffDelay::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    const int cx = BodyCenterX(*this);
    const int base = BodyRect.Top + 40;
    const int plateau = BodyRect.Top + 20;
    DrawSymbolLine(canvas, *this, cx, 0,
                   {{-25, base}, {-20, base}, {-20, plateau}, {20, plateau}, {20, base}, {25, base}});
    DrawSymbolLine(canvas, *this, cx, 0, {{-10, base}, {-10, plateau}});
    DrawSymbolLine(canvas, *this, cx, 0, {{10, base}, {10, plateau}});
}

std::string TBTOnOffDelay::GetTypeName() const {
    return ByLanguage("Schaltverz\xF6gerung", "Switch delay", "Interrupteur\rtemporis\xE9");
}

int TBTOnOffDelay::EditProperties() {
    TPropDialog& dialog = ComponentDialog(*this);
    int on = OnDelay;
    int off = OffDelay;
    dialog.Page().AddSpinRow(Translate("Einschaltverz\xF6gerung") + " [x 50ms]", on, 0, kMaxDelay, 64);
    dialog.Page().AddSpinRow(Translate("Ausschaltverz\xF6gerung") + " [x 50ms]", off, 0, kMaxDelay, 64);
    TOptionRows options(dialog.Page(), *this);
    const int result = dialog.ShowModal();
    // The rows edit local copies, so any other result leaves both delays as they were.
    if (result == 1) {
        OnDelay = on;
        OffDelay = off;
        options.Apply();
    }
    return result;
}

void TBTOnOffDelay::WriteToStream(QIODevice* stream, TWriter& writer) {
    TGrundBT::WriteToStream(stream, writer);
    writer.WriteInteger(static_cast<int32_t>(OnDelay));
    writer.WriteInteger(static_cast<int32_t>(OffDelay));
}

void TBTOnOffDelay::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    // The values carry no names in the stream; on before off must match WriteToStream.
    OnDelay = reader.ReadInteger();
    OffDelay = reader.ReadInteger();
}

}  // namespace nemrix
