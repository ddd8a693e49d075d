/*
 * Fills the callback slots of PropServices and PanelDlgService with the dialogs, so callers reach
 * them without depending on the dialog code.
 */
#include "frontpanel/ui/LookDialogs.h"

#include "core/model/Props.h"
#include "frontpanel/PanelLook.h"
#include "frontpanel/ui/DLG_Format.h"
#include "frontpanel/ui/Dlg_Panel.h"

namespace nemrix {

void RegisterLookDialogs(std::function<TColorValue()> panelColor) {
    PropServices().PickColor = [](int colour) { return int(PickColor(TColorValue(colour))); };
    PropServices().EditFormat = [](const QString& caption, TFormatDlgValues& values) {
        return ExecuteFormatDlg(caption, values);
    };
    // The closure keeps its own copy of panelColor and hands on the function, not a colour fetched
    // at registration.
    PanelDlgService() = [panelColor](const QString& caption, TPanelLook& look) {
        return ExecutePanelDlg(caption, look, panelColor);
    };
}

}  // namespace nemrix
