// Front-panel pages inside projects and macro records: decorations on the root page and on a
// macro's page survive a save and an open byte for byte, and a read that fails leaves the pages
// as they were.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

#include "core/board/BT_Makro.h"
#include "core/board/BoardHooks.h"
#include "core/board/BoardTestSupport.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/files/ProjectFile.h"
#include "core/board/Schaltung.h"
#include "frontpanel/elements/ui/FP_Flaeche.h"
#include "frontpanel/elements/ui/FP_Logo.h"
#include "frontpanel/elements/ui/FP_Rahmen.h"
#include "frontpanel/elements/ui/FP_Skale.h"
#include "frontpanel/ui/TestElements.h"
#include "platform/FileName.h"

namespace nemrix {
namespace {


// The page side of what the main window does for boards.
using TPageBoardHooks = TPanelBoardHooks;

class TPageProjectHooks : public TProjectHooks {
public:
    std::unique_ptr<TProject> CreateProject() override {
        std::unique_ptr<TProject> project = TProjectHooks::CreateProject();
        project->RootPage = CreateRootPage();
        project->MainBoard->Page = project->RootPage.get();
        project->MainBoard->SetHooks(&boardHooks);
        return project;
    }
    TAnswer AskYesNoCancel(const std::string&, const std::string&) override { return TAnswer::No; }

    TPageBoardHooks boardHooks;
};

class PanelProjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        fptest::RegisterTestElements();
        RegisterClass<TMakro>();
    }

    static TDesign& Page(TDesignLink* link) { return *dynamic_cast<TDesign*>(link); }

    // The other four decorations, each with values of its own.
    static void AddDecorations(TDesign& page) {
        auto* scale = dynamic_cast<TSkale*>(page.AddElement("TSkale"));
        scale->SetSKTeile(7);
        scale->SetSKOrientierung(TSkale::soLinks);
        scale->SkaleFarbe = 0x102030;
        auto* frame = dynamic_cast<TRahmen*>(page.AddElement("TRahmen"));
        frame->SetShape(bsLeftLine);
        frame->SetStyle(bsRaised);
        frame->resize(12, 90);
        auto* shape = dynamic_cast<TFlaeche*>(page.AddElement("TFlaeche"));
        shape->SetShapeType(stRoundSquare);
        shape->PenWidth = 5;
        shape->BrushColor = 0x00FFFF;
        // A picture whose file is missing: its placeholder (loaded before the save, as opening does).
        auto* logo = dynamic_cast<TLogo*>(page.AddElement("TLogo"));
        logo->FileName = "nirgends.bmp";
        logo->SetBorderWidth(2);
        logo->LoadPicture();
    }

    static QByteArray FileBytes(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
};

TEST_F(PanelProjectTest, DecorationsOnRootAndMacroPagesRoundTrip) {
    QTemporaryDir dir;
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("KEEPDIR"));
    TPageProjectHooks hooks;
    TProjectFiles files(&hooks);
    TDesign& root = Page(files.Project().RootPage.get());
    root.AddElement("TBeschriftung")->move(100, 120);
    AddDecorations(root);
    TMakro& macro = test::PlaceMacroOnPage(files.MainBoard(), "M");
    TDesign& macroPage = Page(macro.MacroPage);
    macroPage.AddElement("TBeschriftung")->Hint = "inside";
    AddDecorations(macroPage);
    macroPage.SetBorderWidth(3);

    const std::string first = PathFromQ(dir.filePath(QStringLiteral("a.prj")));
    const std::string second = PathFromQ(dir.filePath(QStringLiteral("b.prj")));
    ASSERT_TRUE(files.SaveProject(first).Ok);
    const TFileResult opened = files.OpenProject(first);
    ASSERT_TRUE(opened.Ok) << opened.Error;

    TDesign& root2 = Page(files.Project().RootPage.get());
    ASSERT_NE(&root2, &root);
    ASSERT_EQ(root2.Elements.size(), 6u);  // the decorations and the macro's page
    TMakro* macro2 = nullptr;
    for (const auto& o : files.MainBoard().Objects) {
        if (auto* m = dynamic_cast<TMakro*>(o.get())) macro2 = m;
    }
    ASSERT_NE(macro2, nullptr);
    TDesign& page2 = Page(macro2->MacroPage);
    EXPECT_EQ(page2.HolderPage(), &root2);
    EXPECT_EQ(macro2->HoldingPage, &root2);
    ASSERT_EQ(page2.Elements.size(), 5u);
    EXPECT_EQ(page2.Elements[0]->Element->Hint, "inside");
    for (const char* cls : {"TBeschriftung", "TSkale", "TRahmen", "TFlaeche", "TLogo"}) {
        EXPECT_TRUE(std::any_of(page2.Elements.begin(), page2.Elements.end(),
                                [cls](const auto& cell) { return cell->Element->ClassName() == cls; }))
            << cls;
    }
    EXPECT_EQ(page2.BorderWidth(), 3);
    EXPECT_TRUE(page2.GetisVisible());  // it holds an element that is no page

    ASSERT_TRUE(files.SaveProject(second).Ok);
    EXPECT_EQ(FileBytes(FromCp1252(second)), FileBytes(FromCp1252(first)));
}

TEST_F(PanelProjectTest, MacroPagesGoWithTheirMacros) {
    TPageProjectHooks hooks;
    TProjectFiles files(&hooks);
    TPlatine& board = files.MainBoard();
    TDesign& root = Page(files.Project().RootPage.get());
    root.AddElement("TBeschriftung");
    TMakro& outer = test::PlaceMacroOnPage(board, "OUT");
    TMakro& inner = test::PlaceMacroOnPage(*outer.InnerBoard(), "IN");
    Page(inner.MacroPage).AddElement("TBeschriftung");
    ASSERT_EQ(root.Elements.size(), 2u);

    // A copy of the board read back onto it: two more pages, the inner one nested.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        TWriter writer(&buffer);
        board.WriteObjects(&buffer, writer, false);
    }
    const QByteArray bytes = buffer.data();
    {
        buffer.seek(0);
        TReader reader(&buffer);
        board.ReadObjects(&buffer, reader, 45);
    }
    ASSERT_EQ(root.Elements.size(), 3u);
    auto* copy = dynamic_cast<TMakro*>(board.Objects.back().get());
    ASSERT_NE(copy, nullptr);
    TDesign& copyPage = Page(copy->MacroPage);
    ASSERT_EQ(copyPage.Elements.size(), 1u);
    EXPECT_EQ(TDesign::ContainsOnlyDesigns(&copyPage), false);

    // A stream cut short anywhere in the macro records leaves board and pages as they were.
    for (int cut : {8, 40, int(bytes.size()) - 2}) {
        SCOPED_TRACE(cut);
        QBuffer shortBuffer;
        shortBuffer.setData(bytes.left(cut));
        shortBuffer.open(QIODevice::ReadOnly);
        const std::size_t objects = board.Objects.size();
        TReader reader(&shortBuffer);
        EXPECT_THROW(board.ReadObjects(&shortBuffer, reader, 45), EReadError);
        EXPECT_EQ(board.Objects.size(), objects);
        EXPECT_EQ(root.Elements.size(), 3u);
    }

    // Deleting the copied macro takes its page and the page nested in it.
    board.RemoveObject(copy);
    EXPECT_EQ(root.Elements.size(), 2u);
}

}  // namespace
}  // namespace nemrix
