#pragma once
// The Calvir configuration tool: the program started under the name "Calvir_Config" (a link to
// or a copy of the executable) shows only the Calvir configuration dialog.
#include <QString>

namespace nemrix {

// Whether the file name the program was started under is the tool's ("Calvir_Config", case and a
// ".exe" ending ignored; the folder does not count).
bool IsCalvirToolName(const QString& startName);
// Shows the dialog with the program folder as the place of its recent file; the exit code.
int RunCalvirTool(const QString& programFolder);

}  // namespace nemrix
