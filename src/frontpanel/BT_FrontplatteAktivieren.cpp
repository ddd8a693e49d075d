/*
 * A component with one input and no outputs that turns a falling edge into a call of the board's
 * PanelCommand hook. A single integer carries both the panel number and the print bit: the dialog
 * splits and rejoins it, the hint masks it, and the stream stores it whole. Calculate finds the
 * edge by comparing the input with PreviousLevel, which SimStart has to reset before a run.
 */
#include "frontpanel/BT_FrontplatteAktivieren.h"

#include "core/board/BoardHooks.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/board/Schaltung.h"
#include "core/text/Translator.h"

namespace nemrix {

TBTFPActivate::TBTFPActivate() {
    SetInputCount(1);
    SetOutputCount(0);
    ElementClassName.clear();
    TypeTag = "FPA";
    HasDialog = true;
    HelpContext = kHelpContext;
}

void TBTFPActivate::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawSymbolText(canvas, *this, "FPA", 35, BodyCenterX(*this) - 30, BodyCenterY(*this) - 34);
}

// PreviousLevel is updated on every call, with or without a board, so the input levels 0, 1, 1, 0
// give one command, at the last step.
void TBTFPActivate::Calculate() {
    const bool level = GetInputBool(0);
    if (PreviousLevel && !level && Board != nullptr) Board->Hooks().PanelCommand(*Board, PanelCommand);
    PreviousLevel = level;
}

// Without this, a high level left from the last run and a low input now would count as an edge.
void TBTFPActivate::SimStart() { PreviousLevel = false; }

void TBTFPActivate::NameInputPins() {
    if (!Inputs.empty()) Inputs[0]->PinLabel = "|CLK";
}

std::string TBTFPActivate::GetTypeName() const {
    return ByLanguage(std::string("Frontplatte\raktivieren/drucken"), std::string("Front Panel\rActivate/Print"),
                      "Activation/" + Translate("Print") + "\rPanneau de contr.");
}

std::string TBTFPActivate::GetHintText() {
    return TGrundBT::GetHintText() + "\r# " + std::to_string(PanelCommand & kPanelMask);
}

int TBTFPActivate::EditProperties() {
    TPropDialog& dialog = Default_Dlg(GetCaption(), HelpContext);
    TPropScrollbox& page = dialog.Page();
    bool print = (PanelCommand & kPrintBit) != 0;
    // Only bit 12 is taken out: 4099 shows as panel 3 with print ticked, and OK joins them to 4099
    // again.
    int panel = PanelCommand & ~kPrintBit;
    page.AddSpinRow(Translate("Frontplatte") + " #", panel, 1, 50, 64);
    page.AddCheckRow(Translate("Drucken"), print);
    std::string name = GetCaption();
    bool adjustable = RuntimeAdjustable;
    const bool options = AddOptionRows(page, name, adjustable);
    const int result = dialog.ShowModal();
    // The rows edit local copies, so any result other than 1 leaves the component as it was.
    if (result == 1) {
        PanelCommand = print ? (panel | kPrintBit) : panel;
        if (options) {
            SetCaption(name);
            RuntimeAdjustable = adjustable;
        }
    }
    return result;
}

void TBTFPActivate::WriteToStream(QIODevice* stream, TWriter& writer) {
    TGrundBT::WriteToStream(stream, writer);
    writer.WriteInteger(PanelCommand);
}

void TBTFPActivate::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    PanelCommand = reader.ReadInteger();
}

}  // namespace nemrix
