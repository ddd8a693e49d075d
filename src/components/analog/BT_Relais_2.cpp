#include "components/analog/BT_Relais_2.h"

#include "components/analog/BT_Relais.h"
#include "core/text/Translator.h"

namespace nemrix {

TBTRelais_2::TBTRelais_2() {
    SetInputCount(2);
    SetOutputCount(2);
    ElementClassName.clear();
    TypeTag = "REL";
    HelpContext = kHelpContext;
}

void TBTRelais_2::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawRelaySymbol(canvas, *this);
}

void TBTRelais_2::Calculate() {
    const long double v = GetInputValue(0);
    if (GetInputBool(1)) {
        SetOutputValue(0, 0.0L);
        SetOutputValue(1, v);
    } else {
        SetOutputValue(0, v);
        SetOutputValue(1, 0.0L);
    }
}

void TBTRelais_2::NameInputPins() {
    static const char* const kLabels[] = {"E", "SEL"};
    for (std::size_t i = 0; i < Inputs.size() && i < 2; ++i) Inputs[i]->PinLabel = kLabels[i];
}

void TBTRelais_2::NameOutputPins() {
    static const char* const kLabels[] = {"A0", "A1"};
    for (std::size_t i = 0; i < Outputs.size() && i < 2; ++i) Outputs[i]->PinLabel = kLabels[i];
}

std::string TBTRelais_2::GetTypeName() const {
    return ByLanguage("Relais\r2 Ausg\xE4nge", "Relay\r2 Outputs", "Relais\r2 sorties");
}

}  // namespace nemrix
