/*
 * Holds one operand for a block, saves it behind the base record and lets the user edit it. The
 * dialog is a free function over a component and a value, so components outside this class can use
 * it too; the class passes itself, its caption and its Value.
 */
#include "components/analog/ValueBlockCommon.h"

#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/text/PinValueText.h"
#include "core/model/Props.h"

namespace nemrix {

TValueBlockCommon::TValueBlockCommon(const char* tag, int helpContext, long double value) : Value(value) {
    ElementClassName.clear();
    TypeTag = tag;
    HasDialog = true;
    HelpContext = helpContext;
}

std::string TValueBlockCommon::ValueText() const { return LocalizeDecimalSeparator(FormatGeneral(Value, 3, 3)); }

void TValueBlockCommon::WriteToStream(QIODevice* stream, TWriter& writer) {
    TGrundBT::WriteToStream(stream, writer);
    writer.WriteFloat(Value);
}

void TValueBlockCommon::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    // Has to follow the base record, as in writing.
    Value = reader.ReadFloat();
}

int EditValueWithOptions(TIOBauteil& component, const std::string& caption, long double& value) {
    TPropDialog& dialog = Default_Dlg(component.GetCaption(), component.HelpContext);
    TPropScrollbox& page = dialog.Page();
    // The row edits this local text; the caller's value is written only after OK.
    TValueText text(value, ValueToText(value));
    page.AddEditRow(caption, text.Text, 0, 64);
    std::string name = component.GetCaption();
    bool adjustable = component.RuntimeAdjustable;
    const bool options = AddOptionRows(page, name, adjustable);
    const int result = dialog.ShowModal();
    if (result == 1) {
        value = text.Value(TextToPinValue);
        if (options) {
            component.SetCaption(name);
            component.RuntimeAdjustable = adjustable;
        }
    }
    return result;
}

int TValueBlockCommon::EditProperties() { return EditValueWithOptions(*this, ValueCaption(), Value); }

// Uses the dialog's text form, not the 3-digit one of the body, so the hint can show more digits.
std::string TValueBlockCommon::GetHintText() { return TGrundBT::GetHintText() + "\r= " + ValueToText(Value); }

// A run starts with 0 at the output, whatever the operand is.
void TValueBlockCommon::SimStart() { SetOutputValue(0, 0.0L); }

}  // namespace nemrix
