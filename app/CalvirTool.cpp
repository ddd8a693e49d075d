/*
 * Recognises a start under the tool's name and runs the Calvir dialog alone, with the settings
 * location set to the program folder before the dialog is created.
 */
#include "app/CalvirTool.h"

#include <QFileInfo>

#include "core/files/Startup.h"
#include "core/stream/Codepage.h"
#include "hardware/modules/ui/CalvirConfigForm.h"
#include "platform/FileName.h"

namespace nemrix {

bool IsCalvirToolName(const QString& startName) {
    QString name = QFileInfo(startName).fileName();
    // Cuts the four characters of the ending, so Calvir_Config.EXE and calvir_config both match.
    if (name.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive)) name.chop(4);
    return name.compare(QStringLiteral("Calvir_Config"), Qt::CaseInsensitive) == 0;
}

int RunCalvirTool(const QString& programFolder) {
    std::string folder = PathFromQ(programFolder);
    // back() is undefined on an empty string, so emptiness is tested first.
    if (folder.empty() || folder.back() != '/') folder += '/';
    SetSettingsLocation(TSettingsLocation(folder, UserConfigFolder(), FolderWritable(folder)));
    TCalvirConfigForm tool(true);
    tool.exec();
    return 0;
}

}  // namespace nemrix
