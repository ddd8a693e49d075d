/*
 * Runs modal dialogs through one replaceable function shared by the whole program, and picks
 * dialog texts by the language of the default locale.
 */
#include "uikit/ui/KitDialogRunner.h"

#include <QDialog>
#include <QLocale>

namespace nemrix {

namespace {
TKitDialogRunner& Runner() {
    static TKitDialogRunner runner;
    return runner;
}
}  // namespace

void SetKitDialogRunner(TKitDialogRunner runner) { Runner() = std::move(runner); }

int KitRunDialog(QDialog& dialog) {
    // A copy: the runner may replace itself while it runs.
    const TKitDialogRunner runner = Runner();
    if (!runner) return dialog.exec();
    const int result = runner(dialog);
    // A runner may answer without closing the dialog, so its answer is stored for callers that
    // read result() afterwards.
    dialog.setResult(result);
    return result;
}

QString KitDialogText(const char* german, const char* english, const char* french) {
    switch (QLocale().language()) {
        case QLocale::German: return QString::fromUtf8(german);
        case QLocale::French: return QString::fromUtf8(french);
        default: return QString::fromUtf8(english);
    }
}

}  // namespace nemrix
