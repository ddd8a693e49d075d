#pragma once
// What the instrument windows' tests share: a fixture with a window docked into its element,
// printing to PDF files; projects whose main board couples its components to elements on a root
// page, as the main window's do; and a component brought onto such a board as the palette brings
// it.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "common/TestSupport.h"

#include "core/board/BoardHooks.h"
#include "core/board/Schaltung.h"
#include "core/files/ProjectFile.h"
#include "core/stream/ObjectStream.h"
#include "core/ui/PrinterService.h"
#include "frontpanel/instruments/RegisterInstruments.h"
#include "frontpanel/instruments/ui/RegisterInstrumentElements.h"
#include "frontpanel/ui/DLG_Schreiber_Druckvorschau.h"
#include "frontpanel/ui/FP_Designer.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix::insttest {

// The instruments registered, German texts, printers "Laser" and "Ink" that write PDF files into a
// folder of the test's own, and the front panel's messages collected; Dock puts the window into
// its element.
template <class TElement, class TWindow>
class DockedWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterInstrumentElements();
        RegisterInstrumentComponents();
        saved_ = FrontPanelState();
        ASSERT_TRUE(dir.isValid());
        service = std::make_unique<TPdfPrinterService>(dir.path(), QStringList{"Laser", "Ink"});
        SetPrinterService(service.get());
        FrontPanelState().ShowMessage = [this](const std::string& caption, const std::string& text) {
            messages.push_back(caption + "|" + text);
        };
    }
    void TearDown() override {
        PreviewExecHook() = nullptr;
        SetPrinterService(nullptr);
        element.reset();
        FrontPanelState() = saved_;
    }
    // The element with its window docked, shown with a display of that size inside the 1-pixel
    // bevel and the tools beside it.
    void Dock(QSize display) {
        element = std::make_unique<TElement>();
        w = new TWindow(element.get());
        element->DockWindow(w);
        element->resize(display.width() + TWindow::kToolsWidth + 2, display.height() + 2);
        element->show();
    }

    // The hotkey `hotkey` on "P" with the print action: a page titled `title` on the release, none
    // on the press.
    void ExpectPrintOnKeyRelease(std::size_t hotkey, int action, const QString& title) {
        THotkey& key = *element->Hotkeys[hotkey];
        key.Key = 'P';
        key.Action = action;
        element->HotkeyDown('P', 0);
        EXPECT_TRUE(service->Files.isEmpty());
        element->HotkeyUp('P', 0);
        ASSERT_EQ(service->Titles, QStringList{title});
        EXPECT_EQ(test::PdfPages(service->Files[0]), 1);
    }
    // Not editable at run time, the element's web details are the plain block; they are returned.
    TWebPage ExpectPlainWebBlock() {
        element->RuntimeEditable = false;
        TWebPage plain;
        element->WriteWebDetails(plain);
        TWebPage block;
        element->WriteWebBlock(block);
        EXPECT_EQ(plain, block);
        return plain;
    }

    test::ScopedLanguage german{0};
    std::unique_ptr<TElement> element;
    TWindow* w = nullptr;
    QTemporaryDir dir;
    std::unique_ptr<TPdfPrinterService> service;
    std::vector<std::string> messages;

private:
    TFrontPanelState saved_;
};

// The action codes of an image map's areas, in the order of the map.
inline std::vector<int> ImageMapActions(const TWebPage& map) {
    std::vector<int> found;
    for (const std::string& line : map) {
        const std::size_t at = line.find("&Action=");
        if (at != std::string::npos) found.push_back(std::stoi(line.substr(at + 8)));
    }
    return found;
}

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

// The front panel and the instruments registered, and a project whose main board couples its
// components to elements on a root page; Add brings a component with those settings onto the
// board as the palette does.
struct TRegisteredInstruments {
    TRegisteredInstruments() {
        RegisterFrontPanelBase();
        RegisterInstrumentElements();
        RegisterInstrumentComponents();
    }
};

struct TPanelBoard : TRegisteredInstruments {
    template <class T, class TSettings>
    T* Add(int x, const TSettings& settings) {
        auto component = NewObject<T>();
        component->X = x;
        component->Settings = settings;
        return AddFromPalette(board, std::move(component));
    }

    TPanelProjectHooks hooks;
    TProjectFiles files{&hooks};
    TPlatine& board = files.MainBoard();
};

}  // namespace nemrix::insttest
