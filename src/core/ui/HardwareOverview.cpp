#include "core/ui/HardwareOverview.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "core/run/RetainedStates.h"
#include "platform/FileName.h"

namespace nemrix {

namespace {

THardwareOverviewDialog& Installed() {
    static THardwareOverviewDialog dialog;
    return dialog;
}

}  // namespace

void SetHardwareOverviewDialog(THardwareOverviewDialog dialog) { Installed() = std::move(dialog); }

const THardwareOverviewDialog& HardwareOverviewDialog() { return Installed(); }

bool RunHardwareOverview(TPlatine& root, const THardwareOverviewDialog& dialog, bool helpButton) {
    if (!dialog) return false;
    // A file of this process alone (a fixed name in the shared temporary folder could be raced,
    // linked elsewhere or shared with a second instance).
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/nemrix-hardware-XXXXXX.ini"));
    if (!file.open()) return false;
    file.close();
    const std::string name = PathFromQ(file.fileName());
    {
        TIniFile ini(name, false);
        int counter = 1;
        WriteHardwareIni(root, ini, counter);
        ini.UpdateFile();
    }
    const bool ok = dialog(name, helpButton);
    if (ok) {
        TIniFile ini(name, false);
        int counter = 1;
        ReadHardwareIni(root, ini, counter);
    }
    return ok;  // the temporary file goes with `file`
}

}  // namespace nemrix
