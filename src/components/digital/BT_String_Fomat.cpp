/*
 * Converts a number to text with a format that is edited in a dialog and stored with the
 * component.
 */
#include "components/digital/BT_String_Fomat.h"

#include "core/model/Props.h"
#include "core/text/Translator.h"

namespace nemrix {

namespace {
const TTextMember kBTStrFormatMember = {"$FMT", {"$Format", "$Format", "$Format"}, "FMT", {"V"}, {"$"}};
}  // namespace

TBTStrFormat::TBTStrFormat() : TTextBT(kBTStrFormatMember) { HasDialog = true; }

// The value is narrowed to double first, so digits beyond that precision do not reach the text.
void TBTStrFormat::Calculate() { SetOutputText(0, Format.FormatValue(static_cast<double>(GetInputValue(0)))); }

int TBTStrFormat::EditProperties() {
    TPropDialog& dialog = ComponentDialog(*this);
    dialog.Page().AddFormatRow(Translate("Format"), Format);
    TOptionRows options(dialog.Page(), *this);
    const int result = dialog.ShowModal();
    // The option rows are applied only when the dialog ends with 1.
    if (result == 1) options.Apply();
    return result;
}

// The format follows the base data in the stream; ReadFromStream must keep the same order.
void TBTStrFormat::WriteToStream(QIODevice* stream, TWriter& writer) {
    TTextBT::WriteToStream(stream, writer);
    Format.WriteToStream(writer);
}

void TBTStrFormat::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TTextBT::ReadFromStream(stream, reader, version);
    Format.ReadFromStream(reader, version);
}

}  // namespace nemrix
