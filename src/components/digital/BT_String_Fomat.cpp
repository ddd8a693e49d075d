#include "components/digital/BT_String_Fomat.h"

#include "core/Codepage.h"
#include "core/Props.h"
#include "core/Translator.h"

namespace nemrix {

namespace {
const TTextMember kMember = {"$FMT", {"$Format", "$Format", "$Format"}, "FMT", {"V"}, {"$"}};
}  // namespace

TBTStrFormat::TBTStrFormat() : TTextBT(kMember) { HasDialog = true; }

void TBTStrFormat::Calculate() { SetOutputText(0, Format.FormatValue(static_cast<double>(GetInputValue(0)))); }

int TBTStrFormat::EditProperties() {
    TPropDialog& dialog = Default_Dlg();
    dialog.Caption = FromCp1252(GetCaption());
    dialog.HelpContext = HelpContext;
    TPropScrollbox& page = dialog.Page();
    page.AddFormatRow(Translate("Format"), Format);
    std::string name = GetCaption();
    bool adjustable = RuntimeAdjustable;
    const bool options = AddOptionRows(page, name, adjustable);
    const int result = dialog.ShowModal();
    if (result == 1 && options) {
        SetCaption(name);
        RuntimeAdjustable = adjustable;
    }
    return result;
}

void TBTStrFormat::WriteToStream(QIODevice* stream, TWriter& writer) {
    TTextBT::WriteToStream(stream, writer);
    Format.WriteToStream(writer);
}

void TBTStrFormat::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TTextBT::ReadFromStream(stream, reader, version);
    Format.ReadFromStream(reader, version);
}

}  // namespace nemrix
