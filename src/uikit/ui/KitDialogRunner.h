#pragma once
// How the kit's edits and dialog components show their modal dialogs (file dialogs, the folder
// browse dialog): through one runner, which tests replace with their own to look at the prepared
// dialog, operate it and answer for the user. Without a runner the dialog runs modally (exec).
#include <QString>

#include <functional>

class QDialog;

namespace nemrix {

// Answers the dialog's result (QDialog::Accepted or Rejected); the runner may also have set the
// dialog's selection before it answers.
using TKitDialogRunner = std::function<int(QDialog& dialog)>;

// An empty runner restores the modal run.
void SetKitDialogRunner(TKitDialogRunner runner);
// Runs the dialog through the runner; the dialog's result stays in QDialog::result() as well.
int KitRunDialog(QDialog& dialog);

// A text of the kit's dialogs in the program's language, which the default locale follows:
// German, French, else English (UTF-8 texts).
QString KitDialogText(const char* german, const char* english, const char* french);

}  // namespace nemrix
