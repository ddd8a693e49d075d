/*
 * Copies the data inputs to the outputs in reverse index order while the enable input is high, and
 * releases the outputs otherwise. The number of outputs is the one record of the size: Type,
 * Calculate and the output names all read it through Lines. SetType therefore sets the pin counts
 * before it names and lays out the pins.
 */
#include "components/digital/BT_Bustreiber.h"

#include "components/digital/DigitalCommon.h"
#include "core/stream/Codepage.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"

namespace nemrix {

// The position of an item is its type number, so the order has to follow SizeOfType.
const std::vector<std::string>& SizeItems() {
    static const std::vector<std::string> items = {"2", "4", "8", "16"};
    return items;
}

// Size 8 gives type 2 because 2 << 2 = 8; a size such as 5 matches no type and falls back to the
// default.
int TypeOfSize(int size) {
    for (int type = 0; type < 4; ++type) {
        if (SizeOfType(type) == size) return type;
    }
    return TBTBustreiber::kDefaultType;
}

TBTBustreiber::TBTBustreiber() {
    ElementClassName.clear();
    TypeTag = "DBus";
    HasDialog = true;
    HelpContext = kHelpContext;
    SetType(kDefaultType);
}

int TBTBustreiber::Type() const { return TypeOfSize(Lines()); }

void TBTBustreiber::SetType(int type) {
    if (type < 0 || type > 3) type = kDefaultType;
    const int n = SizeOfType(type);
    SetOutputCount(n);
    // The extra input, at index n behind the data inputs, is the enable.
    SetInputCount(n + 1);
    NameInputPins();
    NameOutputPins();
    LayoutPins();
}

void TBTBustreiber::Calculate() {
    const int n = Lines();
    if (!GetInputBool(n)) {
        Release();
        return;
    }
    // With n = 4, output 0 takes input 3 and output 3 takes input 0.
    for (int k = 0; k < n; ++k) SetOutputBool(k, GetInputBool(n - 1 - k));
}

void TBTBustreiber::Release() {
    // A Boolean write of the inverted level is 0.0 V on the wired-OR path of a shared net.
    for (int k = 0; k < static_cast<int>(Outputs.size()); ++k) SetOutputBool(k, Outputs[static_cast<std::size_t>(k)]->Inverted);
}

void TBTBustreiber::SimStart() { Release(); }

void TBTBustreiber::SettingsChangedInRun() { Calculate(); }

void TBTBustreiber::NameInputPins() {
    const int n = static_cast<int>(Inputs.size()) - 1;
    NameNumberedPins(Inputs, 0, n, "D", false);
    // With no inputs n is -1, and the test avoids indexing an empty list.
    if (n >= 0) Inputs[static_cast<std::size_t>(n)]->PinLabel = "EN";
}

void TBTBustreiber::NameOutputPins() { NameNumberedPins(Outputs, 0, Lines(), "D", false); }

void TBTBustreiber::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawBodyText(canvas, "DBus", 0);
}

std::string TBTBustreiber::GetTypeName() const {
    return ByLanguage("Bustreiber\rdigital", "Digital bus\rdriver", "Driver\rbus digital");
}

int TBTBustreiber::EditProperties() {
    TPropDialog& dialog = Default_Dlg(GetTypeName(), HelpContext);
    int type = Type();
    dialog.Page().AddComboRow(Translate("Kan\xE4le"), type, SizeItems(), 64);
    const int result = dialog.ShowModal();
    if (result == 1 && type >= 0 && type <= 3) SetType(type);
    return result;
}

void TBTBustreiber::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    // The input count includes the enable pin, so 9 inputs mean 8 lines.
    SetType(TypeOfSize(InputCount - 1));
}

}  // namespace nemrix
