/*
 * Routes one analog input to one of two outputs according to a select input. The enumerators serve
 * as output indexes and, through the last one, as the output count, so the constructor, Calculate
 * and the labels share a single order. No state is kept between steps.
 */
#include "components/analog/BT_Relais_2.h"

#include <iterator>

#include "components/analog/BT_Relais.h"
#include "core/text/Translator.h"

namespace nemrix {

namespace {
// Output pins are laid out with the last one at the top, so the outputs read "A0", "A1" from the
// top.
enum { kRelay2A1, kRelay2A0, kRelay2Outputs };
}  // namespace

TBTRelais_2::TBTRelais_2() {
    SetInputCount(2);
    SetOutputCount(kRelay2Outputs);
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
    // Both branches write both outputs; otherwise the output just deselected would keep its old
    // value. With 3.5 on "E", a high "SEL" gives "A1" 3.5 and "A0" 0, and a low one swaps them.
    if (GetInputBool(1)) {
        SetOutputValue(kRelay2A0, 0.0L);
        SetOutputValue(kRelay2A1, v);
    } else {
        SetOutputValue(kRelay2A0, v);
        SetOutputValue(kRelay2A1, 0.0L);
    }
}

void TBTRelais_2::NameInputPins() {
    static const char* const kLabels[] = {"E", "SEL"};
    for (std::size_t i = 0; i < Inputs.size() && i < 2; ++i) Inputs[i]->PinLabel = kLabels[i];
}

void TBTRelais_2::NameOutputPins() {
    // Listed in enumerator order, so "A1" comes first although it is the lower pin.
    static const char* const kLabels[kRelay2Outputs] = {"A1", "A0"};
    for (std::size_t i = 0; i < Outputs.size() && i < std::size(kLabels); ++i) Outputs[i]->PinLabel = kLabels[i];
}

std::string TBTRelais_2::GetTypeName() const {
    return ByLanguage("Relais\r2 Ausg\xE4nge", "Relay\r2 Outputs", "Relais\r2 sorties");
}

}  // namespace nemrix
