// The nemrix executable: the editor, or the runtime of a packaged project when the executable
// bears another file name.
#include <QApplication>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>

#include "app/AppServices.h"
#include "app/Application.h"
#include "app/CalvirTool.h"
#include "app/DialogPlacement.h"
#include "app/TerminationClose.h"
#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "core/files/Startup.h"
#include "platform/FileName.h"
#include "platform/Fonts.h"
#include "platform/ui/QtMediaPlayer.h"
#include "platform/ui/QtSoundPlayer.h"
#include "platform/ui/QtWaveInput.h"
#include "platform/ui/webengine/EngineWebView.h"
#include "uikit/KitClass.h"
#include "uikit/KitStartup.h"
#include "uikit/ui/KitWheelFocus.h"
#include "uikit/ui/KitDialogKeys.h"
#include "uikit/ui/KitFocusRules.h"
#include "uikit/ui/KitWidgetServices.h"
#include "uikit/ui/KitWndProcComponent.h"

int main(int argc, char** argv) {
    // "--version" alone prints the version; any other parameters name the project to open.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("NEMRIX %s\n", NEMRIX_VERSION);
        return 0;
    }
    // The web view (Chromium) shares its graphics contexts with the application's, and refuses to
    // start as root unless its sandbox is off.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    nemrix::TApplication app(argc, argv);
    // Qt takes the user's locale for the C library on start-up; number texts in files, formulas and
    // device frames are always written and read with a point, so the C library keeps the C numbers.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("NEMRIX"));
    nemrix::platform::InstallFontSubstitutions();
    nemrix::platform::InstallDialogFont();
    nemrix::RegisterKitUnits();
    nemrix::RegisterKitWidgetUnits();
    nemrix::RegisterKitIniFiles();
    nemrix::KitScope kit;
    nemrix::InstallKitWidgetServices();
    nemrix::InstallKitWheelFocus();
    nemrix::InstallTerminationClose();
    nemrix::InstallDialogPlacement();
    nemrix::InstallKitDialogKeys();
    nemrix::InstallKitFocusRules();
    // Media and sounds play and sound is captured through Qt Multimedia, web pages show in Qt
    // WebEngine views.
    nemrix::platform::InstallQtMediaPlayer();
    nemrix::platform::InstallQtSoundPlayer();
    nemrix::platform::InstallQtWaveInput();
    nemrix::platform::InstallEngineWebView();

    // Started as "Calvir_Config" (a link or a copy): the Calvir configuration tool alone. The name
    // is the one started, not the file a link leads to.
    if (argc > 0 && nemrix::IsCalvirToolName(QString::fromLocal8Bit(argv[0]))) {
        return nemrix::RunCalvirTool(QApplication::applicationDirPath());
    }

    nemrix::TForm1::TOptions options;
    options.ExecutablePath = QApplication::applicationFilePath();
    const QStringList arguments = QApplication::arguments();
    for (int i = 1; i < arguments.size(); ++i) options.Parameters.push_back(nemrix::PathFromQ(arguments[i]));

    auto form = nemrix::CreateMainForms(std::move(options));
    nemrix::SetTerminationTarget(form.get());
    form->show();
    const int result = app.exec();
    // A packaged program whose project could not be loaded ends with a failing status.
    const int status = result != 0 ? result : form->ExitStatus();
    form.reset();
    return status;
}
