#pragma once
// What the instrument windows' tests share: projects whose main board couples its components to
// elements on a root page, as the main window's do, and a component brought onto such a board as
// the palette brings it.
#include <QBuffer>
#include <QByteArray>
#include <memory>
#include <string>
#include <vector>

#include "core/board/BoardHooks.h"
#include "core/board/Schaltung.h"
#include "core/files/ProjectFile.h"
#include "core/stream/ObjectStream.h"
#include "frontpanel/ui/FP_Designer.h"

namespace nemrix::insttest {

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

// The component onto the board as the palette brings it: a block without element data, so the
// coupling makes its element. The newest component of its class on the board.
template <class T>
T* AddFromPalette(TPlatine& board, std::unique_ptr<T> component) {
    TPlatine source;
    source.AppendObject(std::move(component));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        TWriter writer(&buffer);
        source.WriteObjects(&buffer, writer, false);
    }
    QByteArray bytes = buffer.data();
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    TReader reader(&in);
    board.ReadObjects(&in, reader, TPlatine::kCurrentVersion);
    T* last = nullptr;
    for (const auto& object : board.Objects) {
        if (auto* c = dynamic_cast<T*>(object.get())) last = c;
    }
    return last;
}

}  // namespace nemrix::insttest
