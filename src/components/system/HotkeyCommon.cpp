/*
 * Gives the hotkey components their drawing, dialog and stored record. The dialog works on a copy
 * of the hotkey and writes it back on OK; reading and writing put the base record first, and both
 * sides must keep that order.
 */
#include "components/system/HotkeyCommon.h"

#include <algorithm>

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"

namespace nemrix {

THotkeyBT::THotkeyBT(const char* tag, int helpContext) {
    ElementClassName.clear();
    TypeTag = tag;
    HelpContext = helpContext;
    HasDialog = true;
}

void THotkeyBT::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawSymbolText(canvas, *this, "Key", 40, BodyCenterX(*this) - 30, BodyCenterY(*this) - 34);
}

int THotkeyBT::EditProperties() {
    // A title bar shows no line break.
    std::string caption = GetTypeName();
    std::replace(caption.begin(), caption.end(), '\r', ' ');
    TPropDialog& dialog = Default_Dlg(caption, HelpContext);
    THotkey hotkey = Hotkey;
    dialog.Page().AddHotkeyRow(Translate("Hotkey"), hotkey, nullptr);
    TOptionRows options(dialog.Page(), *this);
    const int result = dialog.ShowModal();
    if (result == 1) {
        // Copied field by field, so the rest of Hotkey, such as its action, stays untouched by the
        // dialog.
        Hotkey.Key = hotkey.Key;
        Hotkey.ShiftState = hotkey.ShiftState;
        // The option rows too take effect on OK alone.
        options.Apply();
    }
    return result;
}

void THotkeyBT::WriteToStream(QIODevice* stream, TWriter& writer) {
    TGrundBT::WriteToStream(stream, writer);
    Hotkey.WriteToStream(writer);
}

void THotkeyBT::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    Hotkey.ReadFromStream(reader, version);
}

}  // namespace nemrix
