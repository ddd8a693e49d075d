/*
 * Holds one text and drives it on output 0. There is no Calculate here: the output is written at
 * the run start and when settings change during a run, so code that changes Text otherwise must
 * also see to the output.
 */
#include "components/digital/BT_Str_Konstante.h"

#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"

namespace nemrix {

namespace {
const TTextMember kBT_Str_FestMember = {"$CNST", {"$Const", "$Const", "$Const"}, "CNST", {}, {"$"}};
}  // namespace

TBT_Str_Fest::TBT_Str_Fest() : TTextBT(kBT_Str_FestMember) { HasDialog = true; }

void TBT_Str_Fest::SimStart() { SetOutputText(0, Text); }

void TBT_Str_Fest::SettingsChangedInRun() { SetOutputText(0, Text); }

int TBT_Str_Fest::EditProperties() {
    TPropDialog& dialog = ComponentDialog(*this);
    // The dialog edits a copy, which reaches Text only on result 1.
    std::string text = Text;
    dialog.Page().AddEditRow(Translate("String"), text, 0, 200);
    TOptionRows options(dialog.Page(), *this);
    const int result = dialog.ShowModal();
    if (result == 1) {
        Text = text;
        options.Apply();
    }
    return result;
}

void TBT_Str_Fest::WriteToStream(QIODevice* stream, TWriter& writer) {
    // The base record comes first and the text after it, the order in which ReadFromStream takes
    // them.
    TTextBT::WriteToStream(stream, writer);
    writer.WriteString(Text);
}

void TBT_Str_Fest::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TTextBT::ReadFromStream(stream, reader, version);
    Text = reader.ReadString();
}

std::string TBT_Str_Fest::GetHintText() { return TTextBT::GetHintText() + "\r= \"" + Text + "\""; }

}  // namespace nemrix
