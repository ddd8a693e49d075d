#pragma once
// The program-wide services, hooks and settings the main window installs or changes, saved before a
// test and put back after it, so that the other tests of the executable see what they expect.
#include <QDir>
#include <QString>
#include <string>

#include "core/palette/Bibo.h"
#include "core/editor/BoardRender.h"
#include "core/model/ClassRegistry.h"
#include "core/run/Netze.h"
#include "core/model/Props.h"
#include "core/files/ProjectFile.h"
#include "core/files/Startup.h"
#include "core/text/Translator.h"
#include "core/text/HelpNotice.h"
#include "core/text/formats.h"
#include "core/ui/IUpdater.h"
#include "frontpanel/PanelLook.h"
#include "frontpanel/ui/FP_Element.h"
#include "frontpanel/ui/PickColor.h"
#include "hardware/framework/DRV_Port.h"
#include "hardware/framework/Io_ports.h"
#include "platform/VendorLibrary.h"
#include "uikit/KitStartup.h"

namespace nemrix::test {

class TMainWindowTestState {
public:
    void Save() {
        props_ = PropServices();
        presenter_ = PropDialogPresenter();
        panelDlg_ = PanelDlgService();
        classHooks_ = HardwareClassHooks();
        programFolder_ = ProgramFolder;
        projectFolder_ = ProjectFolder;
        projectsFolder_ = TProjectFiles::ProjectsFolder();
        location_ = SettingsLocation();
        fast_ = FastMode();
        boardColors_ = BoardColors();  // the window sets them from its palette
        cwd_ = QDir::currentPath();
        cascade_ = DefaultPositionCascade();  // every new element moves it on
    }

    // The saved values back, the hooks the window installs emptied.
    void Restore() {
        QDir::setCurrent(cwd_);  // opening a project moves into its folder, which the test removes
        PropServices() = props_;
        SetPropDialogPresenter(presenter_);
        PanelDlgService() = panelDlg_;
        SetHardwareClassHooks(classHooks_);
        SetApplicationExceptionHandler({});
        SetPortWarningHook({});
        SetDriverMessageHook({});
        HelpMissingNotice() = nullptr;
        platform::SetMissingLibraryHook({});
        SetPaletteHardwareHooks({});
        SetColorDialogRunner({});
        ProgramFolder = programFolder_;
        TProjectFiles::SetProjectsFolder(projectsFolder_);
        ProjectFolder = projectFolder_;
        SetSettingsLocation(location_);
        SetFastMode(fast_);
        BoardColors() = boardColors_;
        BuildTranslationTable();
        UpdateSettings() = TUpdateSettings{};  // the main settings file read them
        DefaultPositionCascade() = cascade_;
    }

private:
    TPropServices props_;
    TPropDialogPresenter* presenter_ = nullptr;
    TPanelDlgService panelDlg_;
    THardwareClassHooks classHooks_;
    std::string programFolder_;
    std::string projectFolder_;
    std::string projectsFolder_;
    TSettingsLocation location_;
    bool fast_ = true;
    TBoardColors boardColors_;
    QString cwd_;
    QPoint cascade_;
};

}  // namespace nemrix::test
