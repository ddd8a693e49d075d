// Macro files, macro windows and the macro palette of the main window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "core/board/BT_Makro.h"
#include "core/stream/Codepage.h"
#include "core/files/ProjectFile.h"
#include "core/board/Schaltung.h"
#include "core/editor/BoardEditor.h"
#include "core/ui/BoardView.h"
#include "core/ui/MainFormFixture.h"
#include "common/WheelAt.h"
#include "frontpanel/ui/FP_Designer.h"
#include "platform/FileName.h"
#include "uikit/ui/KitBrowseEdit.h"
#include "uikit/ui/KitSpeedButton.h"

namespace nemrix {
namespace {

using namespace test;

class MainMacros : public MainFormTest {
protected:
    // A macro file whose circuit holds the given macro pins: a macro placed for it, saved from its
    // window and removed again.
    void WriteMacroFile(const std::string& file, const std::vector<std::string>& pins) {
        TMakro* source = PlaceMacro(form->MainBoard(), "Quelle", pins);
        form->OpenMacroWindow(*source);
        const TFileResult saved = form->Projects().SaveProject(file);
        ASSERT_TRUE(saved.Ok) << saved.Error;
        form->ShowBoardTab(0);
        form->MainBoard().RemoveObject(source);
        ASSERT_EQ(form->OpenBoards().size(), 1u);
    }

    // The palette group menu dropped by the selector's arrow, where the user picks "Makros": the
    // macro palette and, below it, the macro folder field (nullptr without a selector).
    TKitBrowseEdit* ShowMacroPalette() {
        if (!ChooseInPaletteMenu(*form, "Makros1")) return nullptr;
        return form->findChild<TKitBrowseEdit*>(QStringLiteral("MakroPathEdit"));
    }

    std::vector<TMakro*> Macros(TPlatine& board) { return ObjectsOf<TMakro>(board); }
    QStringList Tabs() {
        QStringList tabs;
        for (int i = 0; i < form->TabSet()->count(); ++i) tabs << form->TabSet()->tabText(i);
        return tabs;
    }

    QTemporaryDir macros;
};

TEST_F(MainMacros, SavingAsMacroNeedsMacroPinsAndOneFrontPanel) {
    Start();
    QString seen;
    handler = [&](QWidget* modal) {
        seen = ModalText(modal);
        modal->close();
        return true;
    };
    // No macro pins on the main board.
    ChooseFromMenuBar(*form->menuBar(), form->Action(QStringLiteral("MakroSpeichern1")));
    EXPECT_TRUE(seen.startsWith(QStringLiteral("Als Makro speichern ( Hauptschaltung ) | Diese Schaltung hat keine Pins"))) << seen.toStdString();

    // Pins, but two front panels on the main level.
    PlaceComponent<TBTPin>(Board(), 400, 400);
    Panel()->NewPanel();
    seen.clear();
    ChooseFromMenuBar(*form->menuBar(), form->Action(QStringLiteral("MakroSpeichern1")));
    EXPECT_TRUE(seen.contains(QStringLiteral("mehr als eine Frontplatte"))) << seen.toStdString();

    // From inside a macro it is allowed: the file dialog opens in the macro folder.
    TMakro* macro = PlaceMacro(Board(), "Innen", {"x", "y"});
    form->OpenMacroWindow(*macro);
    QString title;
    handler = [&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr || !title.isEmpty()) return false;
        title = dialog->windowTitle();
        static_cast<QDialog*>(dialog)->done(QDialog::Rejected);
        return true;
    };
    ChooseFromMenuBar(*form->menuBar(), form->Action(QStringLiteral("MakroSpeichern1")));
    EXPECT_EQ(title, QStringLiteral("Makro speichern"));
    // The macro file holds the board shown.
    const std::string file = Folder(macros) + "Gespeichert.mak";
    ASSERT_TRUE(form->Projects().SaveProject(file).Ok);
    TMakro* back = form->ImportMacro(file, false, form->MainBoard());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->PinTotal, 2);
    EXPECT_EQ(back->InnerBoard()->MacroPinName(2), "y");
    // The file's folder is the macro folder now, and the palette shows its macros.
    EXPECT_EQ(form->MacroFolder(), Folder(macros));
    EXPECT_EQ(form->MacroPaletteFiles(), std::vector<std::string>{file});
    form->Projects().NewProject();
}

TEST_F(MainMacros, ImportedMacrosAreIndependentAndNamedByTheirFile) {
    Start();
    const std::string file = Folder(macros) + "MischpultLinks.mak";
    WriteMacroFile(file, {"ein", "aus"});
    TPlatine& board = form->MainBoard();
    TMakro* first = form->ImportMacro(file, false, board);
    TMakro* second = form->ImportMacro(file, false, board);
    ASSERT_TRUE(first != nullptr && second != nullptr);
    EXPECT_EQ(first->MacroName, "MischpultL");
    EXPECT_NE(first->InnerBoard(), second->InnerBoard());
    EXPECT_NE(first->MacroPage, second->MacroPage);
    EXPECT_EQ(first->PinTotal, 2);
    EXPECT_EQ(first->InnerBoard()->MacroPinName(1), "ein");
    EXPECT_EQ(first->InnerBoard()->ParentBoard, &board);
    EXPECT_EQ(first->Number, 1);
    EXPECT_EQ(second->Number, 2);
    // The new macro is the selection.
    EXPECT_FALSE(first->Selected);
    EXPECT_TRUE(second->Selected);
    // Independent: a change inside one leaves the other alone.
    PlaceComponent<TBoardTestGate>(*first->InnerBoard(), 900, 900);
    EXPECT_NE(first->InnerBoard()->Objects.size(), second->InnerBoard()->Objects.size());

    // Imported into the board shown, the macro follows the mouse until placed.
    const std::size_t before = board.Objects.size();
    TMakro* following = form->ImportMacro(file, true, board);
    ASSERT_NE(following, nullptr);
    EXPECT_EQ(board.EditMode, TPlatine::kModePlace);
    EXPECT_GT(board.Objects.size(), before);
    form->BoardView().Editor().FinishMove(TMouseButton::Left);
    form->Projects().NewProject();
}

TEST_F(MainMacros, ATruncatedMacroFileChangesNothing) {
    Start();
    const std::string file = Folder(macros) + "Ganz.mak";
    WriteMacroFile(file, {"a", "b"});
    QFile whole(FromCp1252(file));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const std::string cut = Folder(macros) + "Kaputt.mak";
    QFile broken(FromCp1252(cut));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(bytes.left(bytes.size() / 4));
    broken.close();

    TPlatine& board = form->MainBoard();
    PlaceComponent<TBoardTestGate>(board, 400, 400);
    const std::size_t objects = board.Objects.size();
    TDesign* root = Panel()->RootPage();
    const std::size_t elements = root->Elements.size();
    QString seen;
    handler = [&](QWidget* modal) {
        seen = ModalText(modal);
        modal->close();
        return true;
    };
    EXPECT_EQ(form->ImportMacro(cut, true, board), nullptr);
    EXPECT_FALSE(seen.isEmpty());
    EXPECT_EQ(board.Objects.size(), objects);
    EXPECT_EQ(root->Elements.size(), elements);
    EXPECT_TRUE(Macros(board).empty());
    form->Projects().NewProject();
}

// "&Speichern" and "Speichern &unter.." from the file menu: grey on a macro tab, where choosing
// them does nothing, and back as soon as the main circuit's tab is clicked.
TEST_F(MainMacros, TheSaveCommandsAreGreyOnAMacroTab) {
    Start();
    TMakro* macro = PlaceMacro(form->MainBoard(), "Alpha", {"p", "q"}, 400, 400);
    form->OpenMacroWindow(*macro);
    ASSERT_EQ(form->TabSet()->count(), 2);
    int saveDialogs = 0;
    handler = [&](QWidget* modal) {
        if (qobject_cast<QFileDialog*>(modal) == nullptr) return false;
        ++saveDialogs;
        modal->close();
        return true;
    };
    QMenuBar* bar = form->menuBar();
    auto* menu = form->findChild<QMenu*>(QStringLiteral("Datei1MenuPopup"));
    ASSERT_NE(menu, nullptr);
    // The file menu opened by a click on its title, the command chosen by its underlined letter.
    const auto chooseSaveAs = [&] {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(SpinUntil([&] { return menu->isVisible(); }));
        QTest::keyClick(menu, Qt::Key_U);
        QCoreApplication::processEvents();
        if (menu->isVisible()) QTest::keyClick(menu, Qt::Key_Escape);
        ASSERT_TRUE(SpinUntil([&] { return !menu->isVisible(); }));
    };
    QTabBar* tabs = form->TabSet();
    for (const int tab : {1, 0, 1}) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
        ASSERT_EQ(form->TabSet()->currentIndex(), tab);
        const bool main = tab == 0;
        EXPECT_EQ(form->Action(QStringLiteral("Speichern1"))->isEnabled(), main) << tab;
        EXPECT_EQ(form->Action(QStringLiteral("Speichernals1"))->isEnabled(), main) << tab;
        const int before = saveDialogs;
        chooseSaveAs();
        EXPECT_EQ(saveDialogs - before, main ? 1 : 0) << tab;
    }
    form->Projects().NewProject();
}

// The macro folder field below the macro palette: its browse button is flat (no raised frame at
// rest) and 18 pixels wide.
// The wheel over the board area around the board (each tab of the tab bar under it and the
// bar's empty part, the board's scroll bars) zooms the board shown as over the board, a notch down
// by 1.1 and one up back; the tab shown and the board's focus stay.
TEST_F(MainMacros, TheWheelOverTheTabsZoomsTheBoardShownAndKeepsItsTab) {
    Start();
    TPlatine& main = form->MainBoard();
    TMakro* a = PlaceMacro(main, "Alpha", {"p", "q"}, 400, 400);
    TMakro* b = PlaceMacro(main, "Beta", {"p", "q"}, 1400, 400);
    form->OpenMacroWindow(*a);
    form->OpenMacroWindow(*b);
    QTabBar* tabs = form->TabSet();
    ASSERT_EQ(tabs->count(), 3);
    auto* view = form->findChild<TBoardView*>(QStringLiteral("PlatineScrollbox"));
    ASSERT_NE(view, nullptr);
    const TPlatine* boards[] = {&main, a->InnerBoard(), b->InnerBoard()};
    const auto boardFocused = [&] {
        QWidget* focus = QApplication::focusWidget();
        return focus == view || focus == view->viewport();
    };
    int scrollBarsSeen = 0;
    for (const int tab : {1, 0, 2}) {
        SCOPED_TRACE(tab);
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(tab).center());
        ASSERT_EQ(form->ShownBoard(), boards[tab]);
        // The user clicks into the board: it has the focus.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
        ASSERT_TRUE(SpinUntil(boardFocused));
        std::vector<std::pair<QWidget*, QPoint>> places;
        for (int t = 0; t < tabs->count(); ++t) places.emplace_back(tabs, tabs->tabRect(t).center());
        const QRect last = tabs->tabRect(tabs->count() - 1);
        ASSERT_GT(tabs->width(), last.right() + 20);
        places.emplace_back(tabs, QPoint(last.right() + 10, last.center().y()));
        for (QScrollBar* bar : {view->verticalScrollBar(), view->horizontalScrollBar()}) {
            if (!bar->isVisible()) continue;
            places.emplace_back(bar, bar->rect().center());
            ++scrollBarsSeen;
        }
        for (const auto& [widget, at] : places) {
            for (const int delta : {-120, 120}) {
                SCOPED_TRACE(testing::Message() << widget->objectName().toStdString() << " " << at.x() << "," << at.y()
                                                << " " << delta);
                const double before = form->ShownBoard()->Zoom;
                ASSERT_TRUE(test::WheelAt(widget, at, delta));
                EXPECT_NEAR(form->ShownBoard()->Zoom, delta > 0 ? before * 1.1 : before / 1.1, 1e-9);
                EXPECT_EQ(tabs->currentIndex(), tab);
                EXPECT_EQ(form->ShownBoard(), boards[tab]);
                EXPECT_TRUE(boardFocused());
            }
        }
    }
    EXPECT_GT(scrollBarsSeen, 0);
    form->Projects().NewProject();
}

TEST_F(MainMacros, TheMacroFolderFieldHasAFlatBrowseButton) {
    Start();
    TKitBrowseEdit* path = ShowMacroPalette();
    ASSERT_NE(path, nullptr);
    ASSERT_TRUE(path->isVisible());
    TKitSpeedButton* browse = path->BrowseButton();
    EXPECT_EQ(path->CustomButtonsStyle(), TKitUserButtonStyle::ubsFlat);
    EXPECT_EQ(browse->ButtonStyle(), TKitUserButtonStyle::ubsFlat);
    EXPECT_EQ(browse->width(), 18);
    const QImage rest = browse->grab().toImage();
    EXPECT_EQ(rest.pixel(0, 0), rest.pixel(rest.width() - 1, rest.height() - 1));
    EXPECT_EQ(rest.pixel(0, rest.height() / 2), rest.pixel(rest.width() - 1, rest.height() / 2));
}

TEST_F(MainMacros, MacroWindowsAreTabsBelowTheBoard) {
    Start();
    TPlatine& main = form->MainBoard();
    TMakro* a = PlaceMacro(main, "Alpha", {"p", "q"}, 400, 400);
    TMakro* b = PlaceMacro(main, "Beta", {"p", "q"}, 1400, 400);
    EXPECT_EQ(Tabs(), QStringList{QStringLiteral(" Hauptschaltung ")});

    // "Makro bearbeiten" opens the first selected macro; a second time only selects its tab.
    main.SelectObject(a, true);
    form->EditMacroCommand();
    EXPECT_EQ(Tabs(), (QStringList{" Hauptschaltung ", " Alpha "}));
    EXPECT_EQ(form->ShownBoard(), a->InnerBoard());
    form->ShowBoardTab(0);
    form->EditMacroCommand();
    EXPECT_EQ(form->TabSet()->count(), 2);
    EXPECT_EQ(form->ShownBoard(), a->InnerBoard());
    // The save commands only on the main board's tab.
    EXPECT_FALSE(form->Action(QStringLiteral("Speichern1"))->isEnabled());
    form->OpenMacroWindow(*b);
    EXPECT_EQ(form->TabSet()->currentIndex(), 2);

    // Ctrl+Tab after the last tab shows the first.
    Key(Qt::Key_Tab, Qt::ControlModifier);
    Release(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(form->ShownBoard(), &main);
    EXPECT_TRUE(form->Action(QStringLiteral("Speichern1"))->isEnabled());

    // Closing the last of three shows the second; closing the second of three shows the third.
    form->ShowBoardTab(2);
    ChooseFromMenuBar(*form->menuBar(), form->Action(QStringLiteral("Makrofensterschliessen1")));
    EXPECT_EQ(form->ShownBoard(), a->InnerBoard());
    EXPECT_EQ(form->TabSet()->count(), 2);
    form->OpenMacroWindow(*b);
    form->ShowBoardTab(1);
    Key(Qt::Key_F4, Qt::ControlModifier);
    Release(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(form->ShownBoard(), b->InnerBoard());
    EXPECT_EQ(Tabs(), (QStringList{" Hauptschaltung ", " Beta "}));
    // Nothing to close on the main board's tab.
    form->ShowBoardTab(0);
    ChooseFromMenuBar(*form->menuBar(), form->Action(QStringLiteral("Makrofensterschliessen1")));
    EXPECT_EQ(form->TabSet()->count(), 2);

    // Renaming a macro renames its tab and its page.
    b->MacroName = "Gamma";
    b->OnNameChanged = [&](TMakro* m) { form->RenameMacroWindow(*m); };
    b->OnNameChanged(b);
    EXPECT_EQ(Tabs(), (QStringList{" Hauptschaltung ", " Gamma "}));
    EXPECT_EQ(b->MacroPage->GetElementName(), "Makro: Gamma");

    // A macro that goes takes its tab with it.
    form->ShowBoardTab(1);
    main.RemoveObject(b);
    EXPECT_EQ(form->TabSet()->count(), 1);
    EXPECT_EQ(form->ShownBoard(), &main);
    form->Projects().NewProject();
}

TEST_F(MainMacros, ThePaletteListsTheMacroFolder) {
    Start();
    for (const auto& [name, pins] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"Beta.mak", {"a", "b", "c", "d"}}, {"Alpha.mak", {"e", "f"}}, {"Zeitschaltung12.mak", {"g", "h"}}}) {
        WriteMacroFile(Folder(macros) + name, pins);
    }
    // The palette reads nothing through the temporary folder.
    QTemporaryDir temp;
    const QByteArray savedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    auto* path = form->findChild<TKitBrowseEdit*>(QStringLiteral("MakroPathEdit"));
    form->MakeMacroLibrary();
    path->SetText(FromCp1252(Folder(macros)));
    qputenv("TMPDIR", savedTemp);
    EXPECT_TRUE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());

    EXPECT_TRUE(path->isVisible());
    EXPECT_EQ(form->ShownLibraryGroup(), -1);
    const auto& entries = form->Bibo().Entries();
    ASSERT_EQ(entries.size(), 3u);
    std::vector<std::string> names;
    std::vector<int> pins;
    for (const auto& entry : entries) {
        auto* macro = dynamic_cast<TMakro*>(entry.get());
        ASSERT_NE(macro, nullptr);
        names.push_back(macro->MacroName);
        pins.push_back(macro->PinTotal);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Beta", "Zeitschalt"}));
    EXPECT_EQ(pins, (std::vector<int>{2, 4, 2}));
    EXPECT_EQ(dynamic_cast<TMakro*>(entries[1].get())->Inputs[1]->PinLabel.str(), "b");

    // A left click imports the entry, following the mouse.
    form->ImportPaletteMacro(1);
    EXPECT_EQ(Board().EditMode, TPlatine::kModePlace);
    ASSERT_EQ(Macros(Board()).size(), 1u);
    EXPECT_EQ(Macros(Board())[0]->MacroName, "Beta");
    form->BoardView().Editor().FinishMove(TMouseButton::Left);

    // "Makro löschen" for the entry clicked last asks first.
    form->Bibo().LastMacro = entries[1].get();
    QAction* del = form->Action(QStringLiteral("Del1"));
    QString asked;
    bool confirm = false;
    handler = [&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr) return false;
        asked = box->windowTitle() + " | " + box->text();
        box->button(confirm ? QMessageBox::Ok : QMessageBox::Cancel)->click();
        return true;
    };
    // The palette's menu dropped, the command clicked there.
    ASSERT_TRUE(WhilePaletteMenuIsUp(*form, [&](QMenu& menu) {
        EXPECT_TRUE(del->isVisible());
        EXPECT_EQ(del->text(), QStringLiteral("Makro l\u00F6schen: Beta"));
        ClickMenuItem(menu, del);
    }));
    EXPECT_EQ(asked, QStringLiteral("Makro l\u00F6schen | M\u00F6chten Sie das Makro \"Beta\" wirklich l\u00F6schen?"));
    EXPECT_TRUE(QFile::exists(FromCp1252(Folder(macros) + "Beta.mak")));
    confirm = true;
    form->DeleteMacroFile(1);
    EXPECT_FALSE(QFile::exists(FromCp1252(Folder(macros) + "Beta.mak")));
    EXPECT_EQ(form->Bibo().Entries().size(), 2u);
    ASSERT_TRUE(WhilePaletteMenuIsUp(*form, [&](QMenu&) { EXPECT_FALSE(del->isVisible()); }));

    form->Projects().NewProject();
}

// The macro a palette entry stands for is named in its menu command and in the question before
// its file goes as its file is named (the palette's own label is an engine text: "?" for what the
// code page lacks), cut to a macro name's length.
// A folder typed into the macro folder field with the keys, after "Makros" was chosen in the
// palette menu: the field keeps what is typed (the closing slash typed after a folder's name
// stays one slash), and the palette lists the folder typed.
TEST_F(MainMacros, TheMacroFolderFieldKeepsWhatIsTyped) {
    Start();
    ASSERT_TRUE(QDir(macros.path()).mkdir(QStringLiteral("MAKROS")));
    const std::string typedFolder = Folder(macros) + "MAKROS/";
    WriteMacroFile(typedFolder + "Gamma.mak", {"a", "b"});
    TKitBrowseEdit* field = ShowMacroPalette();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->isVisible());
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(8, field->height() / 2));
    QWidget* typing = QApplication::focusWidget();
    ASSERT_NE(typing, nullptr);
    ASSERT_TRUE(field->isAncestorOf(typing) || typing == field);
    QTest::keyClick(typing, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(typing, Qt::Key_Delete);
    ASSERT_TRUE(field->GetText().isEmpty());
    const QString typed = FromCp1252(typedFolder);
    for (const QChar c : typed) {
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        ASSERT_TRUE(typed.startsWith(field->GetText())) << field->GetText().toStdString();
    }
    EXPECT_EQ(field->GetText(), typed);
    ASSERT_EQ(form->Bibo().Entries().size(), 1u);
    EXPECT_EQ(dynamic_cast<TMakro*>(form->Bibo().Entries()[0].get())->MacroName, "Gamma");
    // Typing goes on where it was: a name after the slash.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
    EXPECT_EQ(field->GetText(), typed + QStringLiteral("x"));
}

TEST_F(MainMacros, TheDeleteCommandNamesTheMacroAsItsFileIsNamed) {
    Start();
    const struct {
        const char* file;
        const char* shown;
    } cases[] = {
        {"\xC5\x82\xC3\xB3" "d\xC5\xBA.mak", "\xC5\x82\xC3\xB3" "d\xC5\xBA"},                  // łódź
        {"\xE6\x97\xA5\xE6\x9C\xAC.mak", "\xE6\x97\xA5\xE6\x9C\xAC"},                          // 日本
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x9E\xE3\x82\xAF\xE3\x83\xAD\xE3\x81\xAE\xE5\x90\x8D\xE5\x89\x8D\xE3\x81\xA7\xE3\x81\x99.mak",
         "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x9E\xE3\x82\xAF\xE3\x83\xAD\xE3\x81\xAE\xE5\x90\x8D\xE5\x89\x8D"},  // 日本語のマクロの名前です, cut to ten characters
        {"Zeitschaltung12.mak", "Zeitschalt"},
    };
    for (const auto& c : cases) WriteMacroFile(PathFromQ(macros.path()) + "/" + c.file, {"a", "b"});
    form->MakeMacroLibrary();
    auto* path = form->findChild<TKitBrowseEdit*>(QStringLiteral("MakroPathEdit"));
    path->SetText(macros.path());
    ASSERT_EQ(form->MacroPaletteFiles().size(), std::size(cases));
    QAction* del = form->Action(QStringLiteral("Del1"));
    QString asked;
    handler = [&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr) return false;
        asked = box->text();
        box->button(QMessageBox::Cancel)->click();
        return true;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<std::string>& files = form->MacroPaletteFiles();
        const auto found = std::find(files.begin(), files.end(), PathFromQ(macros.path()) + "/" + c.file);
        ASSERT_NE(found, files.end());
        form->Bibo().LastMacro = form->Bibo().Entries()[std::size_t(found - files.begin())].get();
        asked.clear();
        ASSERT_TRUE(WhilePaletteMenuIsUp(*form, [&](QMenu& menu) {
            EXPECT_EQ(del->text().toStdString(), "Makro l\xC3\xB6schen: " + std::string(c.shown));
            ClickMenuItem(menu, del);
        }));
        EXPECT_EQ(asked.toStdString(), "M\xC3\xB6" "chten Sie das Makro \"" + std::string(c.shown) + "\" wirklich l\xC3\xB6schen?");
    }
    handler = nullptr;
    EXPECT_EQ(form->MacroPaletteFiles().size(), std::size(cases));  // nothing deleted
    form->Projects().NewProject();
}

}  // namespace
}  // namespace nemrix
