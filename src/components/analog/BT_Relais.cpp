/*
 * Switches one of two analog inputs through to a single output, and supplies the contact drawing
 * that the two-output relay uses as well. Calculate keeps no state, so a change of the select
 * input takes effect in the same step.
 */
#include "components/analog/BT_Relais.h"

#include <QPainter>
#include <QPen>

#include "components/digital/GateCommon.h"
#include "core/text/Translator.h"

namespace nemrix {

void DrawRelaySymbol(QPainter* canvas, const TIOBauteil& component) {
    // The null test sits here, so the Paint methods can pass their canvas on unchecked.
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(component);
    const int cy = BodyCenterY(component);
    const QColor colour = SymbolColor(component);
    canvas->save();
    canvas->setBrush(Qt::NoBrush);
    canvas->setPen(QPen(colour, 3));
    canvas->drawRect(QRect(QPoint(cx - 20, cy - 54), QPoint(cx + 20, cy + 26)));
    canvas->setPen(QPen(colour, 2));
    canvas->drawLine(cx - 20, cy + 6, cx + 18, cy - 32);
    canvas->drawLine(cx - 20, cy - 14, cx - 30, cy - 14);
    canvas->drawLine(cx + 20, cy - 14, cx + 30, cy - 14);
    canvas->restore();
}

TBTRelais::TBTRelais() {
    SetInputCount(3);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = "REL";
    HelpContext = kHelpContext;
}

void TBTRelais::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawRelaySymbol(canvas, *this);
}

// The select level becomes an input index, 1 for "E1" and 0 for "E0". With 2 on "E0", 7 on "E1"
// and a high "SEL" the output is 7.
void TBTRelais::Calculate() { SetOutputValue(0, GetInputValue(GetInputBool(2) ? 1 : 0)); }

void TBTRelais::NameInputPins() {
    static const char* const kLabels[] = {"E0", "E1", "SEL"};
    // The limit of 3 keeps the index inside kLabels, and the size test covers a component with
    // fewer pins.
    for (std::size_t i = 0; i < Inputs.size() && i < 3; ++i) Inputs[i]->PinLabel = kLabels[i];
}

void TBTRelais::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel = "A";
}

std::string TBTRelais::GetTypeName() const {
    return ByLanguage("Relais\r2 Eing\xE4nge", "Relay\r2 Inputs", "Relais\r2 entr\xE9" "es");
}

}  // namespace nemrix
