/*
 * Drives one output with a stored constant and has no inputs. Value is set by the stream or the
 * dialog and reaches the output through SimStart and SettingsChangedInRun, while the body text and
 * the hint are built from it on request.
 */
#include "components/analog/BT_Festwert.h"

#include "components/analog/ValueBlockCommon.h"
#include "components/digital/GateCommon.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/text/PinValueText.h"
#include "core/model/Props.h"
#include "frontpanel/elements/RawFields.h"
#include "core/text/Translator.h"

namespace nemrix {

namespace {
const char* LanguageTag() { return ByLanguage("FW", "FV", "VF"); }
}  // namespace

TBTFest::TBTFest() {
    SetInputCount(0);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = LanguageTag();
    HasDialog = true;
    HelpContext = kHelpContext;
}

std::string TBTFest::BodyText() const { return LocalizeDecimalSeparator(FormatGeneral(Value, 3, 3)); }

void TBTFest::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    const std::string text = BodyText();
    // Half the measured text width is taken off to centre numbers of any length.
    DrawSymbolText(canvas, *this, text.c_str(), 30, BodyCenterX(*this) - SymbolTextWidth(text, 30) / 2,
                   BodyCenterY(*this) - 32);
}

void TBTFest::WriteToStream(QIODevice* stream, TWriter& writer) {
    TGrundBT::WriteToStream(stream, writer);
    // Follows the base record, and ReadFromStream has to read in the same order.
    WriteRawExtended(writer, Value);
}

void TBTFest::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    Value = ReadRawExtended(reader);
    // Set again after the base record, so the tag follows the current language whatever loading
    // left in it.
    TypeTag = LanguageTag();
}

int TBTFest::EditProperties() { return EditValueWithOptions(*this, Translate("Wert"), Value); }

std::string TBTFest::GetHintText() { return TGrundBT::GetHintText() + "\r= " + ValueToText(Value); }

void TBTFest::SimStart() { SetOutputValue(0, Value); }

// Without this a value changed during a run would not reach the output until the next start.
void TBTFest::SettingsChangedInRun() { SetOutputValue(0, Value); }

void TBTFest::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel.clear();
}

std::string TBTFest::GetTypeName() const { return ByLanguage("Festwert", "Fixed value", "Valeur fixe"); }

}  // namespace nemrix
