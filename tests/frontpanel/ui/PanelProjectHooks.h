#pragma once
// Projects as the program opens them for front-panel tests: the main board's page is a root page,
// the board couples its components to elements on it, a failed open is recorded instead of shown
// and every question is answered "No".
#include <memory>
#include <string>
#include <vector>

#include "core/board/BoardHooks.h"
#include "core/board/Schaltung.h"
#include "core/files/ProjectFile.h"
#include "frontpanel/ui/FP_Designer.h"

namespace nemrix::fptest {

class TPanelProjectHooks : public TProjectHooks {
public:
    std::unique_ptr<TProject> CreateProject() override {
        std::unique_ptr<TProject> project = TProjectHooks::CreateProject();
        project->RootPage = CreateRootPage();
        project->MainBoard->Page = project->RootPage.get();
        project->MainBoard->SetHooks(&Board);
        return project;
    }
    void ShowError(const std::string& message) override { Errors.push_back(message); }
    TAnswer AskYesNoCancel(const std::string&, const std::string&) override { return TAnswer::No; }

    TPanelBoardHooks Board;
    std::vector<std::string> Errors;
};

}  // namespace nemrix::fptest
