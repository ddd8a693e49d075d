/*
 * Passes on the text of a jump that is found by its caption. SimStart searches the board's freshly
 * collected jump list once and keeps a pointer, through which Calculate reads in each step without
 * searching again. The dialog offers the captions of the board's jumps as a list, so a name is
 * picked and not typed.
 */
#include "components/analog/BT_Jump_Target.h"

#include <QPainter>

#include "components/analog/BT_Jump.h"
#include "core/stream/Codepage.h"
#include "core/model/Props.h"
#include "core/board/Schaltung.h"
#include "core/text/Translator.h"

namespace nemrix {

TBTJumpTarget::TBTJumpTarget() {
    SetInputCount(0);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = "JMPT";
    HasDialog = true;
    HelpContext = kHelpContext;
    Caption = "?";
}

void TBTJumpTarget::Paint(QPainter* canvas) {
    if (canvas == nullptr) return;
    // The output stub without its "$" label.
    for (auto& pin : Outputs) {
        const TPinLabel label = pin->PinLabel;
        pin->PinLabel.clear();
        DrawPin(canvas, *pin, false);
        pin->PinLabel = label;
    }
    DrawJumpArrow(canvas, *this);
}

void TBTJumpTarget::GetOuterRect(TRect& rect) const { JumpOuterRect(*this, rect); }

std::vector<std::string> TBTJumpTarget::JumpNames() const {
    std::vector<std::string> names;
    if (Board == nullptr) return names;
    // The list is collected anew before it is read, so it takes in jumps added or removed since
    // the last time.
    Board->CollectJumps();
    for (TIOBauteil* jump : *Board->Jumps) names.push_back(jump->GetCaption());
    return names;
}

int TBTJumpTarget::EditProperties() {
    TPropDialog& dialog = Default_Dlg(GetTypeName(), kHelpContext);
    const std::vector<std::string> names = JumpNames();
    // The index stays at -1 when no jump bears the present caption. With equal captions the first
    // is preselected, which makes no difference because only the caption is stored.
    int index = -1;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == GetCaption()) {
            index = static_cast<int>(i);
            break;
        }
    }
    dialog.Page().AddComboRow(Translate("Sprung"), index, names, 100);
    const int result = dialog.ShowModal();
    if (result == 1) {
        // OK without a valid choice sets "?", so a target whose jump is gone loses its old name
        // here.
        SetCaption(index >= 0 && index < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(index)] : "?");
    }
    return result;
}

void TBTJumpTarget::Calculate() {
    // Without a link the output is left alone. If the target is calculated before its jump, it
    // passes on the text of the step before.
    if (LinkedJump != nullptr) SetOutputText(0, LinkedJump->CurrentText);
}

void TBTJumpTarget::SimStart() {
    // The old link is dropped first, because the jump it points to may have been deleted since the
    // last run and the search may find no other.
    LinkedJump = nullptr;
    if (Board == nullptr) return;
    Board->CollectJumps();
    for (TIOBauteil* component : *Board->Jumps) {
        auto* jump = dynamic_cast<TBTJump*>(component);
        // The search goes on after a match: with two jumps named A in the list, the second one is
        // linked.
        if (jump != nullptr && jump->GetCaption() == GetCaption()) LinkedJump = jump;
    }
}

void TBTJumpTarget::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel = "$";
}

std::string TBTJumpTarget::GetTypeName() const { return Translate("Sprung") + " (" + Translate("Ziel") + ")"; }

}  // namespace nemrix
