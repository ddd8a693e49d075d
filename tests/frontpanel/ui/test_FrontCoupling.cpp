// Components coupled to their front-panel elements: an element is made, named, placed and read when
// its component arrives on a board, follows its selection and numbering, is written with it and
// goes with it; the panel activation drives the front-panel window's panels.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QPointer>
#include <QTabBar>
#include <QTemporaryDir>
#include <algorithm>

#include "common/TestSupport.h"
#include "components/ComponentFixture.h"
#include "core/board/BT_Makro.h"
#include "core/board/BoardConfigTree.h"
#include "core/board/BoardHooks.h"
#include "core/board/BoardTestSupport.h"
#include "core/stream/Codepage.h"
#include "core/model/Globals.h"
#include "core/stream/ObjectStream.h"
#include "core/files/ProjectFile.h"
#include "core/board/Schaltung.h"
#include "core/text/Translator.h"
#include "frontpanel/BT_FrontplatteAktivieren.h"
#include "frontpanel/Bt_Front.h"
#include "frontpanel/ui/FrontCoupling.h"
#include "frontpanel/ui/Frontpl.h"
#include "frontpanel/ui/Sizer.h"
#include "frontpanel/ui/TestElements.h"
#include "platform/FileName.h"

namespace nemrix {
namespace {

using fptest::TTenKeys;

// A component with an element of the tests' element class (named in other letter case).
class TTestFront : public TBTFront {
    NEMRIX_CLASS(TTestFront, TBTFront)
public:
    TTestFront() {
        SetInputCount(1);
        SetOutputCount(0);
        // ElementOf finds a TTenKeys for this name, so the element class is looked up without
        // regard to letter case, unlike the component names in FindCompanion.
        ElementClassName = "ttenkeys";
        TypeTag = "TF";
    }
    std::string GetTypeName() const override { return "Test"; }
};

// The board hooks of the program, with the window's tab check when a window shows the page.
class TTestBoardHooks : public TPanelBoardHooks {
public:
    void CheckPanelNumbers(TDesignLink& page) override {
        ++Checks;
        auto* design = dynamic_cast<TDesign*>(&page);
        // The board's page may be the nested page of a macro, so its root is compared with the
        // window's page. Pages under another root are counted in Checks but leave the tabs alone.
        if (Window != nullptr && design != nullptr && design->RootDesign() == Window->RootPage()) {
            Window->CheckeFrontplattenNummern();
        }
    }
    // Each component removed, and whether it still had its element then.
    void ComponentRemoved(TPlatine& board, TIOBauteil& component) override {
        // Noted before the base class runs, so the flag tells what the component had when its
        // removal began. The pointer is kept for comparing only, as the component may be gone when
        // a test reads the list.
        Removed.push_back({&component, component.FrontElement != nullptr});
        TPanelBoardHooks::ComponentRemoved(board, component);
    }
    void PanelCommand(TPlatine&, int32_t command) override {
        Commands.push_back(command);
        if (Window != nullptr) Window->FPActivate(command);
    }
    // Not owned. Tests with a window set this back to null before the window, a local object, goes
    // away.
    TFrontplatte* Window = nullptr;
    std::vector<std::pair<const TIOBauteil*, bool>> Removed;
    int Checks = 0;
    std::vector<int32_t> Commands;
};

class TTestProjectHooks : public TProjectHooks {
public:
    std::unique_ptr<TProject> CreateProject() override {
        std::unique_ptr<TProject> project = TProjectHooks::CreateProject();
        // The project owns the page and the board only points to it. Page and hooks have to be set
        // before anything is put on the board, since the elements of its components are placed on
        // that page.
        project->RootPage = CreateRootPage();
        project->MainBoard->Page = project->RootPage.get();
        project->MainBoard->SetHooks(&Board);
        return project;
    }
    void ProjectReplaced(TProject& project, bool) override {
        if (Board.Window == nullptr) return;
        // The window gets the new root first, then the stored window block, and the panel numbers
        // are checked last, against the page now shown; this is where a panel beyond the last tab
        // gets its tabs.
        Board.Window->SetRootPage(dynamic_cast<TDesign*>(project.RootPage.get()));
        Board.Window->ApplyWindowBlock(project.Window);
        Board.Window->CheckeFrontplattenNummern();
    }
    // Errors are collected instead of shown, so a test can check how many there were and what they
    // said. Questions are answered with No, so that no test waits for a user.
    void ShowError(const std::string& message) override { Errors.push_back(message); }
    TAnswer AskYesNoCancel(const std::string&, const std::string&) override { return TAnswer::No; }

    TTestBoardHooks Board;
    std::vector<std::string> Errors;
};

class FrontCouplingTest : public ::testing::Test {
protected:
    void SetUp() override {
        fptest::RegisterTestElements();
        RegisterClass<TTestFront>();
        RegisterClass<TMakro>();
        saved_ = FrontPanelState();
    }
    void TearDown() override {
        FrontPanelState() = saved_;
        // The saved state may hold a pointer too, so this is cleared after the state is put back,
        // not before.
        FrontPanelState().HiddenPanel = nullptr;
    }

    // Fetched anew on each call, because a new or opened project brings its own board and page.
    // References kept from before such a step are no longer valid.
    TPlatine& Board() { return files.MainBoard(); }
    TDesign& Root() { return *dynamic_cast<TDesign*>(files.Project().RootPage.get()); }

    // The block of the board's objects (all, or the selected ones) as the clipboard holds it.
    static QByteArray Block(TPlatine& board, bool selectedOnly = false) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        TWriter writer(&buffer);
        board.WriteObjects(&buffer, writer, selectedOnly);
        // The writer collects bytes of its own, so they have to be flushed into the buffer before
        // its data is taken.
        writer.FlushBuffer();
        return buffer.data();
    }
    static void Paste(TPlatine& board, QByteArray bytes) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        TReader reader(&buffer);
        board.ReadObjects(&buffer, reader, 45);
    }
    // The last object of the class on the board.
    template <class T>
    static T* Last(TPlatine& board) {
        // Searched from the end, because a pasted object is appended. Only the board itself is
        // searched, not the boards inside its macros; without a match the result is null.
        for (auto it = board.Objects.rbegin(); it != board.Objects.rend(); ++it) {
            if (auto* object = dynamic_cast<T*>(it->get())) return object;
        }
        return nullptr;
    }
    // A new component as the palette brings it: its one-object block, without element data.
    static TTestFront& AddComponent(TPlatine& board, int x = 100) {
        // This board has no hooks and no page, so the component gets no element here and its block
        // holds none. The element is made when the block is read onto the target board.
        TPlatine source;
        auto component = NewObject<TTestFront>();
        component->X = x;
        source.AppendObject(std::move(component));
        Paste(board, Block(source));
        return *Last<TTestFront>(board);
    }
    // Null when the component has no element or one of another class.
    static TTenKeys* ElementOf(TIOBauteil& component) { return dynamic_cast<TTenKeys*>(component.FrontElement); }

    // Has to stand before files, which keeps a pointer to it: members are destroyed in reverse
    // order, so the hooks are still there while the project is freed.
    TTestProjectHooks hooks;
    TProjectFiles files{&hooks};

private:
    TFrontPanelState saved_;
};

TEST_F(FrontCouplingTest, CompanionTableGivesTagsByLanguageAndHelp) {
    struct Case {
        int language;
        const char* component;
        const char* element;
        const char* tag;
        int help;
    };
    // The language is the index into the row's tags: the same component has "TA" for 0 and "PBA"
    // for 1, while element class and help number stay the same.
    for (const Case& c : {Case{0, "TBTAnalogTaster2", "TSchalter", "TA", 18170},
                          Case{1, "TBTAnalogTaster2", "TSchalter", "PBA", 18170},
                          Case{2, "TBTSchalter", "TSchalter", "IN", 18100},
                          Case{1, "TBTLed", "TPLed", "LED", 18005}}) {
        SCOPED_TRACE(c.component);
        const TCompanionRow* row = FindCompanion(c.component);
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->ElementClass, c.element);
        EXPECT_STREQ(row->Tag[c.language], c.tag);
        EXPECT_EQ(row->HelpContext, c.help);
    }
    EXPECT_EQ(FindCompanion("tbtled"), nullptr);  // component classes by their exact name
    // A component added to the table or taken out of it has to change this count as well.
    EXPECT_EQ(CompanionTable().size(), 45u);

    TTestFront component;
    // The test class sets no colours and no help number of its own, so these are the values
    // TBTFront gives it.
    EXPECT_EQ(component.BodyColor1(), 0xEAEAEAu);
    EXPECT_EQ(component.BodyColor2(), 0xCAA0A0u);
    EXPECT_EQ(component.HelpContext, 17900);
}

TEST_F(FrontCouplingTest, ElementArrivesWithItsComponentOnTheActivePanel) {
    Root().SetAktiveFrontplatte(2);
    // Read before the component is added, since placing an element may move the cascade on. Each
    // coordinate is at least 32: a cascade at (10, 50) would give (32, 50).
    const QPoint cascade(std::max(DefaultPositionCascade().x(), 32), std::max(DefaultPositionCascade().y(), 32));
    TTestFront& first = AddComponent(Board());

    // No element data in the block: the element keeps the cascade position and its defaults.
    TTenKeys* element = ElementOf(first);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->LinkedComponent, &first);
    EXPECT_EQ(element->OwnerDesign, &Root());
    EXPECT_EQ(element->HolderPage(), &Root());
    // The element's name is the component's tag and its number, so the copy below is called TF2
    // and not TF1 again.
    EXPECT_EQ(element->ElementName, "TF1");
    EXPECT_EQ(element->pos(), cascade);
    EXPECT_EQ(element->FrontplattenNR, 2);
    EXPECT_EQ(element->size(), QSize(40, 30));
    // One block read makes one check of the panel numbers.
    EXPECT_EQ(hooks.Board.Checks, 1);

    // A copy from the clipboard: the stored place and record, on the panel active now.
    element->move(200, 150);
    element->Hint = "stored";
    Board().SelectAll(false);
    // Only the first component is selected, so the block written with selectedOnly holds just this
    // one, with its element's data.
    Board().SelectObject(&first, true);
    const QByteArray copy = Block(Board(), true);
    // The block was written while panel 2 was active. Changing to 1 before pasting shows that
    // place and hint come from the block, but the panel from the page.
    Root().SetAktiveFrontplatte(1);
    Paste(Board(), copy);
    auto& second = *Last<TTestFront>(Board());
    ASSERT_NE(&second, &first);
    TTenKeys* copied = ElementOf(second);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->ElementName, "TF2");
    EXPECT_EQ(copied->pos(), QPoint(200, 150));
    EXPECT_EQ(copied->Hint, "stored");
    EXPECT_EQ(copied->FrontplattenNR, 1);
    EXPECT_EQ(element->FrontplattenNR, 2);
    EXPECT_EQ(Root().Elements.size(), 2u);
}

TEST_F(FrontCouplingTest, ProjectKeepsEveryElementOnItsStoredPanel) {
    QTemporaryDir dir;
    for (int panel : {0, 1, 2}) {
        // Panel 2, for example, gets its component at x = 500 and its element at (20, 40), so a
        // mixed-up order would show in every value checked below.
        TTestFront& c = AddComponent(Board(), 100 + 200 * panel);
        ElementOf(c)->SetFrontplattenNR(panel);
        ElementOf(c)->move(10 * panel, 20 * panel);
    }
    // With panel 0 active, an element that took the active panel on opening, as a pasted one does,
    // would be found on the wrong panel.
    Root().SetAktiveFrontplatte(0);
    const std::string file = PathFromQ(dir.filePath(QStringLiteral("p.prj")));
    ASSERT_TRUE(files.SaveProject(file).Ok);
    const TFileResult opened = files.OpenProject(file);
    ASSERT_TRUE(opened.Ok) << opened.Error;

    std::vector<TTestFront*> components;
    // The components made above went with the old project. The new ones come in the order in which
    // they were saved, so the index is the panel number again.
    for (const auto& o : Board().Objects) {
        if (auto* c = dynamic_cast<TTestFront*>(o.get())) components.push_back(c);
    }
    ASSERT_EQ(components.size(), 3u);
    ASSERT_EQ(Root().Elements.size(), 3u);
    for (int panel : {0, 1, 2}) {
        SCOPED_TRACE(panel);
        TTenKeys* e = ElementOf(*components[std::size_t(panel)]);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->OwnerDesign, &Root());
        EXPECT_EQ(e->ElementName, "TF" + std::to_string(panel + 1));
        EXPECT_EQ(e->FrontplattenNR, panel);
        EXPECT_EQ(e->pos(), QPoint(10 * panel, 20 * panel));
    }
}

TEST_F(FrontCouplingTest, ElementFollowsNumberingAndGoesWithItsComponent) {
    TTestFront& a = AddComponent(Board(), 100);
    TTestFront& b = AddComponent(Board(), 300);
    TTestFront& c = AddComponent(Board(), 500);
    TTenKeys* eb = ElementOf(b);
    TTenKeys* ec = ElementOf(c);
    ASSERT_EQ(Root().Elements.size(), 3u);
    // Removing the first component takes its element from the page and renumbers the rest: TF2
    // becomes TF1 and TF3 becomes TF2, and the elements' names follow.
    Board().RemoveObject(&a);
    EXPECT_EQ(Root().Elements.size(), 2u);
    EXPECT_EQ(Root().IndexOfElement(eb), 0);
    EXPECT_EQ(eb->ElementName, "TF1");
    EXPECT_EQ(ec->ElementName, "TF2");

    // A library block carries no element data, and its components get no element.
    TPlatine library;
    // Has to be set before the block is written, as it decides that no element data goes into it.
    library.LibraryWriting = true;
    library.AppendObject(NewObject<TTestFront>());
    const QByteArray block = Block(library);
    {
        // The scope lasts just for the one paste, so nothing read later counts as a library block.
        TLibraryLoadingScope loading;
        Paste(Board(), block);
    }
    auto& fromLibrary = *Last<TTestFront>(Board());
    EXPECT_EQ(fromLibrary.FrontElement, nullptr);
    EXPECT_EQ(Root().Elements.size(), 2u);
}

TEST_F(FrontCouplingTest, MacroTakesItsPageAndEverythingOnIt) {
    // A macro with a coupled component inside, read onto the board.
    TPlatine source(&hooks.Board);
    // The macro is built on a board beside the project's but on the same root page, so its nested
    // page lies among the root's elements until the source macro is removed.
    source.Page = &Root();
    {
        auto macro = NewObject<TMakro>();
        macro->MacroName = "M";
        TMakro& m = static_cast<TMakro&>(*source.AppendObject(std::move(macro)));
        TDesignLink* page = Root().AddNestedPage();
        m.MacroPage = page;
        m.HoldingPage = &Root();
        auto inner = std::make_unique<TPlatine>(&hooks.Board);
        // Parent, owner and page are set before the component is added: its element goes to the
        // page of the board that holds it, which here has to be the macro's page.
        inner->ParentBoard = &source;
        inner->OwnerMacro = &m;
        inner->Page = page;
        m.SetInnerBoard(std::move(inner));
        AddComponent(*m.InnerBoard());
        m.SetPinTotal(0);
    }
    Paste(Board(), Block(source));
    // The paste made a second macro with a page of its own. Removing the first one takes its page
    // along, which is why the root is left with exactly one element.
    source.RemoveObject(source.Objects.front().get());
    ASSERT_EQ(Root().Elements.size(), 1u);
    auto* macro = Last<TMakro>(Board());
    ASSERT_NE(macro, nullptr);
    auto* page = dynamic_cast<TDesign*>(macro->MacroPage);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->Elements.size(), 1u);
    auto* inner = Last<TTestFront>(*macro->InnerBoard());
    ASSERT_NE(inner, nullptr);
    // The page was read with the macro and the element with the inner component; both have to lead
    // to the same object.
    EXPECT_EQ(inner->FrontElement, page->Elements[0]->Element);
    EXPECT_EQ(inner->FrontElement->OwnerDesign, page);
    EXPECT_TRUE(page->GetisVisible());

    // Selecting the macro frames its page; deselecting removes the frame.
    Board().SelectAll(false);
    Board().SelectObject(macro, true);
    EXPECT_TRUE(Root().IsSelected(Root().Elements[0].get()));
    Board().SelectObject(macro, false);
    EXPECT_TRUE(Root().Selection.empty());

    Board().RemoveObject(macro);
    EXPECT_TRUE(Root().Elements.empty());
}

// ---- components inside macros

// A macro outside holding a component and a macro inside, which holds a component of its own; a
// component on the board beside them.
struct TNestedMacros {
    TTestFront* Beside = nullptr;
    TMakro* Outer = nullptr;
    TMakro* Inner = nullptr;
    TTestFront* InOuter = nullptr;
    TTestFront* InInner = nullptr;
};

class MacroElementsTest : public FrontCouplingTest {
protected:
    // Built from outside in, because each macro supplies the board and the page for what goes
    // inside. The root then has two elements, Beside's and the page of OUT; that page has two,
    // InOuter's and the page of IN; the innermost has one.
    TNestedMacros Nest() {
        TNestedMacros n;
        n.Beside = &AddComponent(Board());
        n.Outer = &test::PlaceMacroOnPage(Board(), "OUT");
        n.InOuter = &AddComponent(*n.Outer->InnerBoard());
        n.Inner = &test::PlaceMacroOnPage(*n.Outer->InnerBoard(), "IN");
        n.InInner = &AddComponent(*n.Inner->InnerBoard());
        return n;
    }
    // Null when the macro has no page or one that is not a TDesign.
    static TDesign* PageOf(const TMakro& macro) { return dynamic_cast<TDesign*>(macro.MacroPage); }
};

TEST_F(MacroElementsTest, ElementsInsideGoWithTheMacrosPage) {
    enum class Gone { Outer, OuterWithInsideSelected, Inner, NewProject, OpenedProject };
    QTemporaryDir dir;
    const std::string file = PathFromQ(dir.filePath(QStringLiteral("nested.prj")));
    for (Gone gone : {Gone::Outer, Gone::OuterWithInsideSelected, Gone::Inner, Gone::NewProject, Gone::OpenedProject}) {
        SCOPED_TRACE(static_cast<int>(gone));
        // Every round starts with an empty project, as the one before left its board and page
        // changed.
        files.NewProject();
        TNestedMacros n = Nest();
        if (gone == Gone::OpenedProject) {
            // The same macros as a project file reads them.
            ASSERT_TRUE(files.SaveProject(file).Ok);
            ASSERT_TRUE(files.OpenProject(file).Ok);
            // Opening freed the objects these pointers led to, so they are cleared and looked up
            // again in the project just read.
            n = {};
            for (const auto& o : Board().Objects) {
                if (auto* m = dynamic_cast<TMakro*>(o.get())) n.Outer = m;
                if (auto* c = dynamic_cast<TTestFront*>(o.get())) n.Beside = c;
            }
            ASSERT_NE(n.Outer, nullptr);
            n.InOuter = Last<TTestFront>(*n.Outer->InnerBoard());
            n.Inner = Last<TMakro>(*n.Outer->InnerBoard());
            ASSERT_NE(n.Inner, nullptr);
            n.InInner = Last<TTestFront>(*n.Inner->InnerBoard());
        }
        ASSERT_NE(n.InOuter, nullptr);
        ASSERT_NE(n.InInner, nullptr);
        TDesign* outerPage = PageOf(*n.Outer);
        TDesign* innerPage = PageOf(*n.Inner);
        ASSERT_NE(outerPage, nullptr);
        ASSERT_NE(innerPage, nullptr);
        // A macro's page counts as an element of the page that holds it: one entry for Beside's
        // element and one for the outer page.
        ASSERT_EQ(Root().Elements.size(), 2u);
        ASSERT_EQ(outerPage->Elements.size(), 2u);
        ASSERT_EQ(innerPage->Elements.size(), 1u);
        ASSERT_EQ(n.InOuter->FrontElement->OwnerDesign, outerPage);
        ASSERT_EQ(n.InInner->FrontElement->OwnerDesign, innerPage);
        // These turn null by themselves when the widget is deleted, so they can be asked after the
        // removal, when a plain pointer could not.
        const QPointer<TFP_Element> besideElement = n.Beside->FrontElement;
        const QPointer<TFP_Element> outerElement = n.InOuter->FrontElement;
        const QPointer<TFP_Element> innerElement = n.InInner->FrontElement;
        const QPointer<TDesign> outerPageAlive = outerPage;
        const QPointer<TDesign> innerPageAlive = innerPage;

        switch (gone) {
            case Gone::OuterWithInsideSelected:
                for (auto [board, component] : {std::pair{n.Outer->InnerBoard(), n.InOuter},
                                                 std::pair{n.Inner->InnerBoard(), n.InInner}}) {
                    board->SelectAll(false);
                    board->SelectObject(component, true);
                }
                ASSERT_EQ(outerPage->Selection.size(), 1u);
                ASSERT_EQ(innerPage->Selection.size(), 1u);
                [[fallthrough]];
            case Gone::Outer:
            case Gone::OpenedProject:
                Board().RemoveObject(n.Outer);
                break;
            case Gone::Inner:
                n.Outer->InnerBoard()->RemoveObject(n.Inner);
                break;
            case Gone::NewProject:
                files.NewProject();
                break;
        }

        // The inner macro is lost in all five cases, either itself or with what holds it, so its
        // element and page are gone every time.
        EXPECT_TRUE(innerElement.isNull());
        EXPECT_TRUE(innerPageAlive.isNull());
        if (gone == Gone::NewProject) {
            EXPECT_TRUE(besideElement.isNull());
            EXPECT_TRUE(outerElement.isNull());
            EXPECT_TRUE(Root().Elements.empty());
            // Nothing that n points to is left after a new project, so the checks on what stays
            // are passed over.
            continue;
        }
        // What stays keeps its element; the board is written as before.
        ASSERT_FALSE(besideElement.isNull());
        EXPECT_EQ(n.Beside->FrontElement, besideElement.data());
        if (gone == Gone::Inner) {
            ASSERT_FALSE(outerElement.isNull());
            EXPECT_EQ(n.InOuter->FrontElement, outerElement.data());
            EXPECT_EQ(outerPage->Elements.size(), 1u);
            EXPECT_EQ(Root().Elements.size(), 2u);
        } else {
            EXPECT_TRUE(outerElement.isNull());
            EXPECT_TRUE(outerPageAlive.isNull());
            EXPECT_EQ(Root().Elements.size(), 1u);
        }
        // Pasting the board's own block doubles what the root holds. After removing the inner
        // macro that is 2 + 2 = 4, otherwise 1 + 1 = 2. A leftover of the removed macro would show
        // in the count.
        const QByteArray block = Block(Board());
        Paste(Board(), block);
        EXPECT_EQ(Root().Elements.size(), gone == Gone::Inner ? 4u : 2u);
    }
}

TEST_F(MacroElementsTest, FreeingTheProjectRemovesEveryComponentWithItsElementAndPage) {
    // The same checks run on macros built in place and on macros read from a file, as the two are
    // put together in different ways.
    for (bool opened : {false, true}) {
        SCOPED_TRACE(opened);
        files.NewProject();
        TNestedMacros n = Nest();
        if (opened) {
            QTemporaryDir dir;
            const std::string file = PathFromQ(dir.filePath(QStringLiteral("nested.prj")));
            ASSERT_TRUE(files.SaveProject(file).Ok);
            ASSERT_TRUE(files.OpenProject(file).Ok);
            // Looks only at objects directly on the board, so it finds the component beside the
            // macros and not one inside them.
            n.Beside = Last<TTestFront>(Board());
            n.Outer = Last<TMakro>(Board());
            ASSERT_NE(n.Outer, nullptr);
            n.InOuter = Last<TTestFront>(*n.Outer->InnerBoard());
            n.Inner = Last<TMakro>(*n.Outer->InnerBoard());
            ASSERT_NE(n.Inner, nullptr);
            n.InInner = Last<TTestFront>(*n.Inner->InnerBoard());
        }
        // The macros' pages go into the same list as the elements, since a page is an element too.
        const std::vector<QPointer<TFP_Element>> shown = {n.Beside->FrontElement, n.InOuter->FrontElement,
                                                          n.InInner->FrontElement, PageOf(*n.Outer), PageOf(*n.Inner)};
        for (const auto& element : shown) ASSERT_FALSE(element.isNull());
        // Cleared here because the steps before, such as opening the file, free a project as well
        // and would leave their own removals in the list.
        hooks.Board.Removed.clear();

        files.NewProject();

        // Each component was removed once, those with an element while it still had it.
        const auto removals = [&](const TIOBauteil* component) {
            return std::count_if(hooks.Board.Removed.begin(), hooks.Board.Removed.end(),
                                 [component](const auto& r) { return r.first == component; });
        };
        for (const TIOBauteil* component : std::initializer_list<const TIOBauteil*>{n.Beside, n.Outer, n.InOuter, n.Inner, n.InInner}) {
            // 0 would mean a component freed without notice to the hooks, 2 one that was reported
            // both by itself and through its macro.
            EXPECT_EQ(removals(component), 1);
        }
        // The macros are left out here, since they hold their pages in MacroPage and this loop
        // asks for FrontElement.
        for (const TIOBauteil* component : std::initializer_list<const TIOBauteil*>{n.Beside, n.InOuter, n.InInner}) {
            const auto it = std::find_if(hooks.Board.Removed.begin(), hooks.Board.Removed.end(),
                                         [component](const auto& r) { return r.first == component; });
            ASSERT_NE(it, hooks.Board.Removed.end());
            EXPECT_TRUE(it->second);
        }
        // Every element and macro page is gone, and the new project's page holds nothing.
        for (const auto& element : shown) EXPECT_TRUE(element.isNull());
        EXPECT_TRUE(Root().Elements.empty());
        // Looks at the widget tree as well, because an element could be missing from the page's
        // list and still be a child of the page.
        EXPECT_TRUE(Root().findChildren<TFP_Element*>().isEmpty());
    }
}

TEST_F(MacroElementsTest, ACutMacroRecordLeavesNoElementBehind) {
    Nest();
    const QByteArray block = Block(Board());
    files.NewProject();
    TTestFront& kept = AddComponent(Board());
    const std::size_t objects = Board().Objects.size();
    // Everywhere in the records of the macros and the components inside them.
    for (int cut = 8; cut < block.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_THROW(Paste(Board(), block.left(cut)), EReadError);
        // With ASSERT the loop stops at the first cut that leaves something behind; the later
        // rounds would only repeat the failure.
        ASSERT_EQ(Board().Objects.size(), objects);
        ASSERT_EQ(Root().Elements.size(), 1u);
        EXPECT_EQ(Root().Elements[0]->Element, kept.FrontElement);
    }
    // After all the failed reads the whole block still goes in. The page then holds three entries:
    // the kept element, the one beside the macros and the outer macro's page.
    Paste(Board(), block);
    EXPECT_EQ(Root().Elements.size(), 3u);
}

TEST_F(FrontCouplingTest, ElementFollowsTheComponentsSelection) {
    TTestFront& c = AddComponent(Board());
    // A component just pasted may be selected, so the test first makes sure that nothing is.
    Board().SelectAll(false);
    ASSERT_TRUE(Root().Selection.empty());
    Board().SelectObject(&c, true);
    ASSERT_EQ(Root().Selection.size(), 1u);
    EXPECT_EQ(Root().Selection[0]->Element(), c.FrontElement);
    Board().SelectObject(&c, false);
    EXPECT_TRUE(Root().Selection.empty());
    // After deselecting, the element is a direct child of the page again, with no frame left
    // between the two.
    EXPECT_EQ(c.FrontElement->parentWidget(), &Root());
}

TEST_F(FrontCouplingTest, HintQuotesTheElementsHint) {
    TTestFront& c = AddComponent(Board());
    // The call names the base class to get the text without the element's part, so the test needs
    // no fixed wording.
    const std::string own = c.TGrundBT::GetHintText();
    struct Case {
        const char* hint;
        std::string expected;
    };
    // An empty hint adds nothing, not even the line break; otherwise a new line with the hint in
    // quotes follows.
    for (const Case& k : {Case{"", own}, Case{"Pump on", own + "\r\"Pump on\""}}) {
        c.FrontElement->Hint = k.hint;
        EXPECT_EQ(c.GetHintText(), k.expected);
    }
}

TEST_F(FrontCouplingTest, ConfigurationTreeListsElementsByPanelAndRunState) {
    TFrontplatte window;
    hooks.Board.Window = &window;
    window.SetRootPage(&Root());
    // Gives the window a tab with index 1, whose text is expected in the node below.
    window.NewPanel();
    TTestFront& c = AddComponent(Board());
    c.SetCaption("Pump");
    c.FrontElement->Hint = "on/off";
    c.FrontElement->SetFrontplattenNR(1);
    int edited = 0;
    // An empty completion is set so that none registered earlier for this class runs on the
    // element.
    RegisterElementCompletion("TTestFront", {});
    struct Case {
        bool running;
        bool editable;
        std::size_t nodes;
    };
    // A stopped board lists the element although it is not editable at run time; a running one
    // lists it only when RuntimeEditable is set.
    for (const Case& k : {Case{false, false, 1}, Case{true, false, 0}, Case{true, true, 1}}) {
        SCOPED_TRACE(k.running);
        Board().Running = k.running;
        c.FrontElement->RuntimeEditable = k.editable;
        TConfigNode root;
        BuildConfigTree(Board(), root, TIOBauteil::ClassInfo());
        std::vector<TConfigNode*> elements;
        for (const auto& node : root.Children) {
            // The arrow between panel and hint tells the nodes of elements from the others in the
            // tree.
            if (node->Text.find("->") != std::string::npos) elements.push_back(node.get());
        }
        ASSERT_EQ(elements.size(), k.nodes);
        if (k.nodes == 1) {
            EXPECT_EQ(elements[0]->Text, "Pump (TF1) (" + ToCp1252(window.TabControl1->tabText(1)) + "->on/off)");
            ++edited;
        }
    }
    // Two of the three cases list a node; the count confirms that the text was compared in both.
    EXPECT_EQ(edited, 2);
    Board().Running = false;
    // The window is destroyed at the end of the test, before the project and the hooks, so both
    // links are cut here: the hooks' pointer to it and its hold on the root page.
    hooks.Board.Window = nullptr;
    window.SetRootPage(nullptr);
}

TEST_F(FrontCouplingTest, CompletionOfTheComponentsClassRunsOnTheNewElement) {
    std::vector<std::string> completed;
    RegisterElementCompletion("TTestFront", [&](TIOBauteil& component, TFP_Element& element) {
        // The completion runs when the component has its label and the element its name, and the
        // two are already linked.
        completed.push_back(component.Label() + ":" + element.ElementName);
        EXPECT_EQ(component.FrontElement, &element);
    });
    AddComponent(Board());
    // An empty function takes the place of the first one. The second component therefore adds no
    // entry, and no function is left that refers to the local list after the test.
    RegisterElementCompletion("TTestFront", {});
    AddComponent(Board());
    EXPECT_EQ(completed, std::vector<std::string>{"TF1:TF1"});
}

TEST_F(FrontCouplingTest, PanelBeyondTheLastTabAddsTabsAndACutRecordChangesNothing) {
    QTemporaryDir dir;
    TFrontplatte window;
    hooks.Board.Window = &window;
    window.SetRootPage(&Root());
    TTestFront& c = AddComponent(Board());
    // Panel 4 needs the tabs 0 to 4, so the window has to have five after opening. The number is
    // stored with the element and not taken from the tabs present.
    c.FrontElement->SetFrontplattenNR(4);
    const std::string file = PathFromQ(dir.filePath(QStringLiteral("p.prj")));
    ASSERT_TRUE(files.SaveProject(file).Ok);
    ASSERT_TRUE(files.OpenProject(file).Ok);
    EXPECT_EQ(window.TabControl1->count(), 5);
    EXPECT_EQ(window.TabControl1->currentIndex(), 4);

    // The same project with its last element record cut short.
    QFile full(PathToQ(file));
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    QByteArray bytes = full.readAll();
    full.close();
    // Back to one tab, so that a failed open that added tabs would be seen at the end.
    files.NewProject();
    ASSERT_EQ(window.TabControl1->count(), 1);
    AddComponent(Board());
    // The page is remembered by address: after the failed open the project has to hold this very
    // object, not an equal one.
    TDesign* shown = &Root();
    const std::string cut = PathFromQ(dir.filePath(QStringLiteral("cut.prj")));
    {
        QFile out(PathToQ(cut));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // The element record ends with the hotkeys, web fields and HTML lists; cutting the last
        // ten bytes of the circuit part leaves it short.
        const int end = bytes.indexOf(QByteArray("TTestFront")) + 200;
        out.write(bytes.left(std::min<int>(end, bytes.size() - 1)));
    }
    const TFileResult result = files.OpenProject(cut);
    EXPECT_FALSE(result.Ok);
    // The failure is reported once through the hooks and also in the result. Project, window and
    // tabs stay as they were, because the new project replaces the old one only after it is read
    // in full.
    ASSERT_EQ(hooks.Errors.size(), 1u);
    EXPECT_NE(hooks.Errors[0].find("Stream-Lesefehler"), std::string::npos) << hooks.Errors[0];
    EXPECT_EQ(&Root(), shown);
    EXPECT_EQ(window.RootPage(), shown);
    EXPECT_EQ(Root().Elements.size(), 1u);
    EXPECT_EQ(window.TabControl1->count(), 1);
    hooks.Board.Window = nullptr;
    window.SetRootPage(nullptr);
}

// ---- the panel activation

TEST_F(FrontCouplingTest, PanelActivationShowsOrPrintsOnFallingEdges) {
    TFrontplatte window;
    hooks.Board.Window = &window;
    window.SetRootPage(&Root());
    // Together with the first tab the window now has the indexes 0, 1 and 2, enough for the
    // commands 2 and 3 below.
    window.NewPanel();
    window.NewPanel();
    std::vector<int> printed;
    // Takes the place of printing: the test notes the tab instead.
    window.PrintPanel = [&](int tab) { printed.push_back(tab); };

    auto fpa = NewObject<TBTFPActivate>();
    TBTFPActivate& c = static_cast<TBTFPActivate&>(*Board().AppendObject(std::move(fpa)));
    test::TPinSource source;
    test::Connect(c, 0, source.Pin(0));
    auto step = [&](long double level) {
        source.Set(0, level);
        c.Calculate();
    };
    // 4098 is 4096 + 2: the first part asks for printing, the rest is the panel counted from 1, so
    // tab index 1 is printed.
    c.PanelCommand = 4098;
    c.SimStart();
    // The level falls from 5 to 0 twice, at the fifth and the ninth step. The zeros at the start
    // and the repeated levels are no falling edge, so just two commands arrive.
    for (long double level : {0.0L, 0.0L, 5.0L, 5.0L, 0.0L, 0.0L, 0.0L, 5.0L, 0.0L}) step(level);
    EXPECT_EQ(hooks.Board.Commands, (std::vector<int32_t>{4098, 4098}));
    EXPECT_EQ(printed, (std::vector<int>{1, 1}));

    // Without the 4096 the panel is shown, not printed: panel 3 is tab index 2, and the list of
    // prints keeps its two entries. The new command counts from the next falling edge on.
    c.PanelCommand = 3;
    step(5.0L);
    step(0.0L);
    EXPECT_EQ(window.TabControl1->currentIndex(), 2);
    EXPECT_EQ(printed.size(), 2u);
    hooks.Board.Window = nullptr;
    window.SetRootPage(nullptr);
}

TEST_F(FrontCouplingTest, PanelActivationRecordTextsAndDialog) {
    auto c = NewObject<TBTFPActivate>();
    EXPECT_EQ(c->TypeTag, "FPA");
    EXPECT_EQ(c->HelpContext, 18580);
    EXPECT_TRUE(c->ElementClassName.empty());
    ASSERT_EQ(c->Inputs.size(), 1u);
    EXPECT_EQ(c->Inputs[0]->PinLabel, "|CLK");
    EXPECT_TRUE(c->Outputs.empty());
    c->PanelCommand = 4098;
    const std::string hint = c->GetHintText();
    // The hint ends with the panel alone; the 4096 for printing is taken off 4098 first.
    EXPECT_EQ(hint.substr(hint.size() - 4), "\r# 2");

    BuildTranslationTable();
    {
        test::ScopedLanguage german(0);
        EXPECT_EQ(c->GetTypeName(), "Frontplatte\raktivieren/drucken");
    }
    {
        test::ScopedLanguage english(1);
        EXPECT_EQ(c->GetTypeName(), "Front Panel\rActivate/Print");
    }
    {
        test::ScopedLanguage french(2);
        EXPECT_EQ(c->GetTypeName(), "Activation/" + Translate("Print") + "\rPanneau de contr.");
    }

    // The record: the component record and the command.
    c->PanelCommand = 4107;
    const QByteArray record = test::RecordOf(*c);
    auto back = NewObject<TBTFPActivate>();
    test::ReadRecord(*back, record, 45);
    EXPECT_EQ(back->PanelCommand, 4107);
    // Writing the component read back has to give the same bytes, which also covers the fields not
    // compared one by one.
    EXPECT_EQ(test::RecordOf(*back), record);

    // The dialog edits the panel without the print bit and puts it back as 4096.
    test::TScriptedPresenter presenter;
    // The rows are looked up by their translated captions, so the language has to stay the same
    // while the dialog is used.
    test::ScopedLanguage german(0);
    int shownPanel = 0;
    bool shownPrint = false;
    presenter.Edit = [&](TPropDialog& dialog) {
        auto* spin = test::TScriptedPresenter::Row<TSpinProp>(dialog, Translate("Frontplatte") + " #");
        auto* print = test::TScriptedPresenter::Row<TCheckProp>(dialog, Translate("Drucken"));
        // An ASSERT in here leaves only this function, not the test; the checks after
        // EditProperties still run.
        ASSERT_NE(spin, nullptr);
        ASSERT_NE(print, nullptr);
        shownPanel = spin->SpinEditor().Value();
        shownPrint = print->CheckEditor().Checked();
        EXPECT_EQ(spin->SpinEditor().MinValue(), 1);
        EXPECT_EQ(spin->SpinEditor().MaxValue(), 50);
        spin->SpinEditor().SetValue(7);
    };
    EXPECT_EQ(c->EditProperties(), 1);
    EXPECT_EQ(shownPanel, 11);
    EXPECT_TRUE(shownPrint);
    // Only the panel was changed, from 11 to 7; the print mark was left as it was and is added
    // again.
    EXPECT_EQ(c->PanelCommand, 4096 + 7);
    // Taking the check mark away removes the 4096, so 4103 becomes 7.
    presenter.Edit = [&](TPropDialog& dialog) {
        test::TScriptedPresenter::Row<TCheckProp>(dialog, Translate("Drucken"))->CheckEditor().SetChecked(false);
    };
    EXPECT_EQ(c->EditProperties(), 1);
    EXPECT_EQ(c->PanelCommand, 7);
    // With 2 as the dialog's result the edits are dropped: the print mark is set in the row, but
    // the command stays 7.
    presenter.Result = 2;
    presenter.Edit = [&](TPropDialog& dialog) {
        test::TScriptedPresenter::Row<TCheckProp>(dialog, Translate("Drucken"))->CheckEditor().SetChecked(true);
    };
    EXPECT_EQ(c->EditProperties(), 2);
    EXPECT_EQ(c->PanelCommand, 7);
    EXPECT_EQ(presenter.HelpContext, 18580);
}

}  // namespace
}  // namespace nemrix
