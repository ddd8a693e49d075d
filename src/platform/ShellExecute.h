#pragma once
// What the desktop does with a file, a folder or a program it is asked to execute with an action:
// a program runs (detached, with its parameters as an argument list), a document opens in the
// program the user chose for it or goes to the print system, a folder opens in the file manager.
// Nothing goes through a shell: a parameter text cannot add commands, redirections or variables.
#include <QString>
#include <QStringList>

namespace nemrix::platform {

// The show commands a caller can ask for (what a Windows program would do with its window).
inline constexpr int kShowMaximized = 3;
inline constexpr int kShowNormal = 5;
inline constexpr int kShowMinimized = 6;

// A parameter text as an argument list: split at blanks and tabs outside double quotes; the quotes
// themselves are dropped ("" gives an empty argument).
QStringList SplitParameters(const QString& parameters);

// Executes the file with the action (case does not matter):
// - a runnable file with "" or "OPEN" starts through the program starter with the parameters
//   split into arguments, in the working folder (its own folder when none is given);
// - a document with "" or "OPEN" opens through the desktop opener (OpenDocument), with "PRINT" it
//   goes to the print system ("lp" with the file as its one argument);
// - a folder with "", "OPEN" or "EXPLORE" opens through the desktop opener.
// A relative file name counts from the working folder when one is given; a bare name that is no
// file there is looked up on the search path (a relative name never counts from this program's
// current folder). Any other combination, a missing file or a working
// folder that does not exist does nothing. True when something was started or opened.
bool ExecuteFile(const QString& action, const QString& file, const QString& parameters, const QString& workingFolder,
                 int showCommand);

}  // namespace nemrix::platform
