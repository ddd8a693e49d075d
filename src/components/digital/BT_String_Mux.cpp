/*
 * Passes one of several text inputs to the output. The pins are laid out as enable, select inputs,
 * then data inputs, and selects_ fixes where the data begins. SetType keeps selects_ and the pin
 * count in step, and ReadFromStream recovers the type from the loaded count.
 */
#include "components/digital/BT_String_Mux.h"

#include "components/digital/DigitalCommon.h"
#include "core/stream/Codepage.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"

namespace nemrix {

namespace {
const TTextMember kBTStrMuxMember = {
    "$MUX", {"$Multiplexer", "$Multiplexer", "$Multipl\xE9xeur"}, "MUX", {}, {"$"}};

// Inputs of a type: "EN", the select inputs, one data input per channel.
int InputsOfType(int type) { return 1 + (type + 1) + (1 << (type + 1)); }
}  // namespace

TBTStrMux::TBTStrMux() : TTextBT(kBTStrMuxMember) {
    HasDialog = true;
    SetType(kDefaultType);
}

void TBTStrMux::SetType(int type) {
    if (type < 0 || type > 3) type = kDefaultType;
    // Must be set before NameInputPins runs, which derives the pin groups from it.
    selects_ = type + 1;
    SetOutputCount(1);
    SetInputCount(InputsOfType(type));
    NameInputPins();
}

void TBTStrMux::Calculate() {
    if (!GetInputBool(0)) {
        SetOutputText(0, std::string());
        return;
    }
    // With three select inputs the data starts at input 4, so S0 and S2 high (5) choose input 9.
    SetOutputText(0, GetInputText(1 + selects_ + ReadBits(*this, 1, selects_)));
}

void TBTStrMux::SimStart() { SetOutputText(0, std::string()); }

void TBTStrMux::NameInputPins() {
    NamePins(Inputs, {"EN"});
    NameNumberedPins(Inputs, 1, selects_, "S", false);
    NameNumberedPins(Inputs, 1 + selects_, 1 << selects_, "$", false);
}

int TBTStrMux::EditProperties() {
    TPropDialog& dialog = Default_Dlg(TypeTag, kTextHelpContext);
    int type = Type();
    dialog.Page().AddComboRow(Translate("Kan\xE4le"), type, {"2", "4", "8", "16"}, 64);
    const int result = dialog.ShowModal();
    if (result == 1 && type >= 0 && type <= 3) SetType(type);
    return result;
}

void TBTStrMux::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TTextBT::ReadFromStream(stream, reader, version);
    int type = kDefaultType;
    // A count that fits no type leaves the default of 8 channels.
    for (int t = 0; t < 4; ++t) {
        if (InputsOfType(t) == InputCount) type = t;
    }
    SetType(type);
    LayoutPins();
}

}  // namespace nemrix
