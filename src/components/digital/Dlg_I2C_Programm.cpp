/*
 * Edits a list of I2C command codes through button tags, independent of any widget. The presenter
 * shows the dialog, and each button click ends in AddBtnClick, which inserts, moves or deletes
 * lines relative to Selected. Selected can lie outside the list, so it is checked against the
 * current size before it is used as an index.
 */
#include "components/digital/Dlg_I2C_Programm.h"

#include <algorithm>

#include "components/digital/BT_I2C_Master.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"

namespace nemrix {

namespace {
TI2CDlgPresenter* gPresenter = nullptr;
}  // namespace

void SetI2CDlgPresenter(TI2CDlgPresenter* presenter) { gPresenter = presenter; }

const std::vector<TI2C_Dlg::TButton>& TI2C_Dlg::Buttons() {
    // The last number of a row is the tag handed to AddBtnClick. It does not follow the row order:
    // STOP is the second row but carries 5.
    static const std::vector<TButton> buttons = {
        {"START", 229, 22, 155, 19, 0},
        {"STOP", 229, 40, 155, 19, 5},
        {"SEND WRITE ADRESS", 229, 64, 155, 19, 2},
        {"SEND READ ADRESS", 229, 82, 155, 19, 1},
        {"SEND DATA BYTE", 229, 100, 155, 19, 3},
        {"WAIT ACKNOWLEDGE", 229, 118, 155, 19, 7},
        {"RECEIVE DATA BYTE", 229, 144, 155, 19, 4},
        {"ACKNOWLEDGE", 229, 162, 155, 19, 6},
        {"NO ACKNOWLEDGE", 229, 180, 155, 19, 8},
        {"LOOP START", 229, 224, 76, 19, 9},
        {"LOOP END", 229, 242, 76, 19, 10},
        {"DELETE", 229, 286, 50, 22, kTagDelete},
        {"UP", 281, 286, 50, 22, kTagUp},
        {"DOWN", 333, 286, 50, 22, kTagDown},
    };
    return buttons;
}

std::string TI2C_Dlg::CancelText() { return ByLanguage("&Abbrechen", "&Cancel", "&Annuler"); }

std::string TI2C_Dlg::LineText(int line) const {
    if (line < 0 || line >= static_cast<int>(Commands.size())) return {};
    return TBT_I2C_Master::CommandText(Commands[static_cast<std::size_t>(line)]);
}

void TI2C_Dlg::FormCreate() {
    const auto& runtimeMode = PropServices().RuntimeMode;
    // An unset RuntimeMode service counts as not being in runtime mode, so the help button is
    // shown.
    HelpButtonShown = !(runtimeMode && runtimeMode());
}

void TI2C_Dlg::FormShow() { Selected = -1; }

int TI2C_Dlg::Find(int code) const {
    const auto it = std::find(Commands.begin(), Commands.end(), code);
    return it == Commands.end() ? -1 : static_cast<int>(it - Commands.begin());
}

void TI2C_Dlg::Insert(int code) {
    const int n = static_cast<int>(Commands.size());
    if (Selected >= 0 && Selected < n) {
        Commands.insert(Commands.begin() + Selected, code);
    } else {
        Commands.push_back(code);
    }
}

// Both arguments must be valid indices. The target counts in the list after the removal: moving 0
// to 2 in {a, b, c} first leaves {b, c}, then gives {b, c, a}.
void TI2C_Dlg::MoveTo(int from, int to) {
    const int code = Commands[static_cast<std::size_t>(from)];
    Commands.erase(Commands.begin() + from);
    Commands.insert(Commands.begin() + to, code);
    Selected = to;
}

void TI2C_Dlg::AddBtnClick(int tag) {
    const int n = static_cast<int>(Commands.size());
    const bool selected = Selected >= 0 && Selected < n;
    if (tag >= TBT_I2C_Master::cmdStart && tag <= TBT_I2C_Master::cmdNoAcknowledge) {
        Insert(tag);
    } else if (tag == TBT_I2C_Master::cmdLoopStart || tag == TBT_I2C_Master::cmdLoopEnd) {
        // This handler keeps each loop mark at most once. A second click moves the existing mark
        // to the selected line, or does nothing without a selection.
        const int existing = Find(tag);
        if (existing < 0) {
            Insert(tag);
        } else if (selected) {
            MoveTo(existing, Selected);
        }
    } else if (tag == kTagDelete) {
        if (selected) Commands.erase(Commands.begin() + Selected);
        // The index stays; past the new last line nothing is selected.
        if (Selected >= static_cast<int>(Commands.size())) Selected = -1;
    } else if (tag == kTagUp) {
        if (selected && Selected > 0) MoveTo(Selected, Selected - 1);
    } else if (tag == kTagDown) {
        if (selected && Selected < n - 1) MoveTo(Selected, Selected + 1);
    }
}

void TI2C_Dlg::HandleHelpCommand() const { ShowHelpContext(HelpContext); }

int TI2C_Dlg::Execute() { return gPresenter != nullptr ? gPresenter->Execute(*this) : 2; }

}  // namespace nemrix
