#pragma once
// The hardware overview: the connection settings of every hardware driver of a circuit (the main
// board and, recursively, its macros), edited together in one dialog.
//
// The dialog itself is brought by the hardware framework and installed program-wide; it fills its
// grid from a hardware settings file, is shown modally, and on OK writes the edited values back
// into keys of that file that already exist. While no dialog is installed the command does nothing.
#include <functional>
#include <string>

namespace nemrix {

class TPlatine;

// The dialog: loads the file, shows itself modally (with its help button when helpButton is set)
// and on OK saves into the file; true for OK.
using THardwareOverviewDialog = std::function<bool(const std::string& iniFile, bool helpButton)>;
void SetHardwareOverviewDialog(THardwareOverviewDialog dialog);
const THardwareOverviewDialog& HardwareOverviewDialog();

// The whole command on a circuit: the drivers' settings go into a private temporary file (sections
// numbered from 1 as in the hardware settings file), the dialog edits it, on OK every driver reads
// its section again; the file is removed afterwards. Without a dialog, or when no temporary file
// can be made, nothing happens and false is returned; otherwise the dialog's answer.
bool RunHardwareOverview(TPlatine& root, const THardwareOverviewDialog& dialog, bool helpButton);

}  // namespace nemrix
