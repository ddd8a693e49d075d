// The main window's macros: saving the board shown as a macro file, importing macro files, the
// macro palette with its folder field and deleting macro files, and the macro windows (the tab
// bar of open macro boards below the board).
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>
#include <algorithm>
#include <exception>

#include "core/board/BT_Makro.h"
#include "core/palette/Bibo.h"
#include "core/editor/BoardEditor.h"
#include "core/board/BoardHooks.h"
#include "core/model/ClassRegistry.h"
#include "core/board/DesignBlock.h"
#include "core/run/Netze.h"
#include "core/stream/ObjectStream.h"
#include "core/files/FileErrors.h"
#include "core/files/ProjectFile.h"
#include "core/run/RunControl.h"
#include "core/board/Schaltung.h"
#include "core/text/TextUtils.h"
#include "core/ui/BiboBox.h"
#include "core/ui/BoardView.h"
#include "core/ui/Main.h"
#include "platform/LibraryApproval.h"
#include "core/ui/MainText.h"
#include "core/ui/ToolGlyphs.h"
#include "platform/FileName.h"
#include "uikit/KitStartup.h"
#include "uikit/ui/KitBrowseEdit.h"
#include "uikit/ui/KitMessageBox.h"

namespace nemrix {

using mainui::FormGerman;
using mainui::Q;

namespace {

constexpr char kMessageCaption[] = "Tessoran";

// Appends "/" unless the text is empty or already ends in either kind of slash: "C:/m" becomes
// "C:/m/", and "C:/m\" stays as it is. Empty stays empty, so that a missing folder does not turn
// into the root folder. File names are joined straight onto the result.
std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder;
}

// The file name without folder and extension, cut to a macro name's length.
std::string MacroNameOf(const std::string& fileName) {
    // The macro's name is an engine text: what the code page lacks shows as "?".
    const std::string name = PathToText(PathFromQ(QFileInfo(PathToQ(fileName)).completeBaseName()));
    // completeBaseName drops the last extension only, so "amp.v2.mak" gives "amp.v2". The cut
    // counts the units of the converted text.
    return name.substr(0, std::min<std::size_t>(name.size(), TMakro::kNameLength));
}

// The same name as a window shows it: the characters the code page lacks as they are.
QString ShownMacroNameOf(const std::string& fileName) {
    // Taken apart into UCS-4, so that the cut below counts whole characters; cutting a QString by
    // length could split a surrogate pair in two.
    const QList<uint> name = QFileInfo(PathToQ(fileName)).completeBaseName().toUcs4();
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(name.constData()),
                             std::min<qsizetype>(name.size(), TMakro::kNameLength));
}

// Climbs from board through its ParentBoard links and tells whether inner is met on the way; a
// board counts as inside itself. With macro B placed in macro A, B's board is inside A's, but A's
// is not inside B's.
bool Inside(const TPlatine* board, const TPlatine* inner) {
    for (const TPlatine* b = board; b != nullptr; b = b->ParentBoard) {
        if (b == inner) return true;
    }
    return false;
}

}  // namespace

// =============================================================================== saving and importing

void TForm1::SaveAsMacroCommand() {
    TPlatine* board = ShownBoard();
    if (board == nullptr) return;
    const int tab = tabSet_->currentIndex();
    // The tab bar gives -1 when no tab is current, which is read as tab 0. A macro's tab text
    // carries a space on both sides, so the caption of such a board reads "Save as macro ( amp )".
    const std::string caption = std::string(ByLanguage("Als Makro speichern (", "Save as macro (", "Sauvegarder comme une macro (")) +
                                ToCp1252(tabSet_->tabText(std::max(tab, 0))) + ")";
    auto refuse = [&](const char* german, const char* english, const char* french) {
        KitMessageBox(this, QMessageBox::Information, Q(caption),
                      QString::fromLatin1(ByLanguage(german, english, french)));
    };
    // Looks at the board shown, which may be the inner board of an open macro as well as the main
    // one.
    if (board->CountMacroPins() == 0) {
        refuse("Diese Schaltung hat keine Pins f\xFCr Makros definiert.\rWechseln Sie evt. in das Innenleben eines Makros\rum dieses zu \xE4ndern und zu speichern.",
               "Missing macro pins!\rActivate a macro circuit or add macro pins\rbefore saving as macro.",
               "Aucune broche macro n\xB4" "est pr\xE9sente !\rActivez un circuit macro ou ajoutez des broches macro\ravant de sauvegarder comme une macro.");
        return;
    }
    // The page that goes with the board shown: the root page only on the main board's tab.
    const bool rootShown = CurrentPage() == projects_->Project().RootPage.get();
    // The panel counter is an optional service; without it the count is 1 and the check below lets
    // the board through. The check applies to the root page only, so a macro's own board is not
    // held up by the panels of the project around it.
    const int panels = services_.FrontPanel.PanelCount ? services_.FrontPanel.PanelCount() : 1;
    if (rootShown && panels >= 2) {
        refuse("Diese Schaltung verwendet mehr als eine Frontplatte.\rDies ist f\xFCr Makros nicht erlaubt. Setzen Sie alle Bedienungs-\relemente des Makros nur auf eine Frontplatte.",
               "This circuit contains more than one front panel.\rMove all macro controls to a single front panel\rbefore saving as macro.",
               "Ce circuit dispose de plusieurs panneaux de contr\xF4le.\rD\xE9placez toutes les commandes de macro sur un seul panneau de contr\xF4le\ravant de sauvegarder comme une macro.");
        return;
    }
    TFileDialogRequest request;
    request.Save = true;
    request.Title = ByLanguage("Makro speichern", "Save macro", "Sauvegarder macro");
    request.Filter = ByLanguage("Makro|*.mak", "Macro|*.mak", "Macro|*.mak");
    request.FilterIndex = 1;
    request.DefaultExt = "mak";
    request.FileName = "*.mak";
    request.InitialDir = settings_.Macros;
    request.OverwritePrompt = true;
    const std::optional<std::string> file = ChooseFileFor(request);
    // No file chosen ends the command without a message. A save reported as cancelled further down
    // is passed over in the same way, and only a real failure is shown.
    if (!file) return;
    const TFileResult result = projects_->SaveProject(*file);
    if (!result.Ok && !result.Cancelled)
        KitMessageBox(this, QMessageBox::Critical, QLatin1String(kMessageCaption), result.Message);
}

void TForm1::ImportMacroCommand() {
    TPlatine* board = ShownBoard();
    if (board == nullptr) return;
    TFileDialogRequest request;
    request.Filter = ByLanguage("Projekt|*.prj|Makro|*.mak", "Project|*.prj|Macro|*.mak", "Projet|*.prj|Macro|*.mak");
    // Counted from 1, this preselects the second filter, the macros. A project picked through the
    // first one takes the same way through ImportMacro.
    request.FilterIndex = 2;
    request.DefaultExt = "mak";
    request.FileName = "*.mak";
    request.InitialDir = settings_.Macros;
    const std::optional<std::string> file = ChooseFileFor(request);
    if (file) ImportMacro(*file, true, *board);
}

void TForm1::SayRefusedLibraries() {
    // A user library that is no regular file, or larger than any library, did not load: said by
    // its name, once for each.
    for (const platform::RefusedLibrary& refused : platform::LibraryApprovals().TakeRefusedLibraries()) {
        KitMessageBox(this, QMessageBox::Critical, QLatin1String(kMessageCaption),
                      FileOpenMessage(refused.file, OpenRefusalReason(refused.refusal)));
    }
}

// Reads the file into a new macro on target and returns it, or nullptr after a failure. The board
// owns the macro; the caller only borrows the pointer. With quiet set no message appears, which
// lets MakeMacroLibrary run through a whole folder. With follow set and target on show, the macro
// returned is the pasted copy, not the object that was read.
TMakro* TForm1::ImportMacro(const std::string& fileName, bool follow, TPlatine& target, bool quiet) {
    QFile file;
    QString reason;
    if (!OpenRegularForReading(file, fileName, reason)) {
        if (!quiet)
            KitMessageBox(this, QMessageBox::Critical, QLatin1String(kMessageCaption), FileOpenMessage(fileName, reason));
        return nullptr;
    }
    TMakro* macro = nullptr;
    // Empties the list of refused libraries first, so that what is reported after the read belongs
    // to this file and not to an earlier one.
    platform::LibraryApprovals().TakeRefusedLibraries();
    try {
        TReader reader(&file);
        // The header comes first in the stream, and the version it yields is needed to read
        // everything after it.
        const uint8_t version = ReadFileHeader(reader);
        std::unique_ptr<TMakro> created = NewObject<TMakro>();
        created->MacroName = MacroNameOf(fileName);
        // The page, the inner board with its circuit and the page's elements; a failure takes
        // the page and everything read so far away again.
        target.Hooks().MacroRead(*created, &file, reader, target, version);
        // Only a macro read to the end is handed to the board. Until then the unique_ptr owns it,
        // so an exception from the reader destroys it and leaves no half-read macro among the
        // board's objects.
        macro = static_cast<TMakro*>(target.AppendObject(std::move(created)));
    } catch (const std::exception& error) {
        // Named, and said what it is not: the reader's own words follow.
        if (!quiet) {
            KitMessageBox(this, QMessageBox::Critical, QLatin1String(kMessageCaption),
                          InvalidFileMessage(fileName, TReadKind::Macro, ShownErrorMessage(error)));
        }
        return nullptr;
    } catch (...) {
        if (!quiet) HandleApplicationException(std::current_exception());
        return nullptr;
    }
    // A user library the macro names that is no regular file, or larger than any library, did not
    // load: said by its name.
    if (quiet) {
        // Taken and dropped, so that the next import that does speak does not report the libraries
        // of this one.
        platform::LibraryApprovals().TakeRefusedLibraries();
    } else {
        SayRefusedLibraries();
    }
    target.RenumberClass(TMakro::ClassInfo());
    macro->OnNameChanged = [this](TMakro* m) { RenameMacroWindow(*m); };
    // The macro must be the only object selected: the cut below works on the selection and would
    // take along whatever else was still marked.
    target.SelectAll(false);
    target.SelectObject(macro, true);
    // The cut runs through the view's editor, which works on the board shown. Any other target,
    // such as the scratch board of MakeMacroLibrary, keeps the macro where it was read.
    if (follow && &target == ShownBoard()) {
        // Cut and pasted again: the macro follows the mouse until it is placed.
        target.CopySelection();
        boardView_->Editor().DeleteSelection();
        // DeleteSelection has removed the object this pointed to. The pointer is cleared before
        // the paste and set again from the board's objects, searched from the back.
        macro = nullptr;
        try {
            target.PasteFromStream(clipboard_.get(), TPlatine::kCurrentVersion);
        } catch (...) {
            HandleApplicationException(std::current_exception());
        }
        // Said once, when the macro was read.
        platform::LibraryApprovals().TakeRefusedLibraries();
        for (auto it = target.Objects.rbegin(); it != target.Objects.rend() && macro == nullptr; ++it) {
            macro = dynamic_cast<TMakro*>(it->get());
        }
        boardView_->InvalidateAll();
    }
    // There may be no root page yet, hence the test.
    if (TDesignLink* root = projects_->Project().RootPage.get()) root->UpdateTransparentElements();
    UpdateEditTools();
    return macro;
}

// =============================================================================== macro windows

void TForm1::EditMacroCommand() {
    TPlatine* board = ShownBoard();
    if (board == nullptr) return;
    // With several macros selected the first one in the board's object order is opened. A macro
    // without an inner board is passed over and the search goes on.
    for (const auto& object : board->Objects) {
        auto* macro = dynamic_cast<TMakro*>(object.get());
        if (macro != nullptr && macro->Selected && macro->InnerBoard() != nullptr) {
            OpenMacroWindow(*macro);
            return;
        }
    }
}

// Position i in openBoards_ and tab i always stand for the same board, with the main board at 0. A
// macro whose board is already in the list gets its existing tab, so no board is listed twice.
void TForm1::OpenMacroWindow(TMakro& macro) {
    TPlatine* inner = macro.InnerBoard();
    if (inner == nullptr) return;
    const auto it = std::find(openBoards_.begin(), openBoards_.end(), inner);
    if (it != openBoards_.end()) {
        tabSet_->setCurrentIndex(int(it - openBoards_.begin()));
        return;
    }
    inner->SelectAll(false);
    // While the main board is in place mode the inner board starts in edit mode; otherwise it
    // takes the main board's SavedMode. Its own SavedMode is set to the same value, so the two
    // agree from the start.
    inner->EditMode = MainBoard().EditMode == TPlatine::kModePlace ? TPlatine::kModeEdit : MainBoard().SavedMode;
    inner->SavedMode = inner->EditMode;
    // The board goes into the list before its tab exists, so that the new tab's index already
    // leads to a board when the tab is selected.
    openBoards_.push_back(inner);
    // The flag marks tab changes that are mere bookkeeping. It is down again for setCurrentIndex,
    // because that call is meant to bring the new board into view, and the zoom after it works on
    // the board in view.
    switchingTabs_ = true;
    tabSet_->addTab(Q(" " + macro.MacroName + " "));
    switchingTabs_ = false;
    tabSet_->setCurrentIndex(tabSet_->count() - 1);
    boardView_->Editor().ZoomToObjects(false);
    boardView_->InvalidateAll();
}

// Puts the board of a tab into the view and brings the tab bar, front panel, buttons and tools
// into line with it. An index outside the list changes nothing.
void TForm1::ShowBoardTab(int index) {
    if (index < 0 || index >= int(openBoards_.size())) return;
    HideHints();
    TPlatine* board = openBoards_[index];
    // When the call did not come from the tab bar, the bar is moved along with the flag up, so
    // that this move is not taken for another request to switch. It has to happen before
    // UpdateSaveButtons, which goes by the bar's current index.
    if (tabSet_->currentIndex() != index) {
        switchingTabs_ = true;
        tabSet_->setCurrentIndex(index);
        switchingTabs_ = false;
    }
    // Every board keeps its own scroll position; the view takes the board's.
    boardView_->SetBoard(board);
    SetShownBoard(board);
    boardView_->viewport()->update();
    if (services_.FrontPanel.ShowBoardPage) services_.FrontPanel.ShowBoardPage(PageOfBoard(*board), run_->Running());
    UpdateSaveButtons();
    UpdateEditTools();
}

// The ordinary save commands are enabled on the main board's tab only; a macro's board is saved
// through SaveAsMacroCommand. No current tab (-1) counts as the main board. The tool button also
// stays off while uiLocked_ is set.
void TForm1::UpdateSaveButtons() {
    const bool mainShown = tabSet_->currentIndex() <= 0;
    for (const char* name : {"Speichern1", "Speichernals1"}) {
        if (QAction* save = findChild<QAction*>(QLatin1String(name))) save->setEnabled(mainShown);
    }
    if (auto* save = findChild<QToolButton*>(QStringLiteral("ToolButton3"))) save->setEnabled(mainShown && !uiLocked_);
}

void TForm1::NextMacroWindowCommand() {
    if (openBoards_.size() < 2) return;
    // Wraps round to the main board: with three boards, index 2 leads to (2 + 1) % 3 = 0.
    ShowBoardTab((tabSet_->currentIndex() + 1) % int(openBoards_.size()));
}

void TForm1::CloseMacroWindowCommand() {
    const int index = tabSet_->currentIndex();
    if (index <= 0) return;
    // The neighbour is shown before the tab goes, the right one if there is one, else the left.
    // With tabs 0, 1 and 2, closing 1 shows 2, which then moves down to 1; closing 2 shows 1. As
    // the board is no longer shown when RemoveOpenBoard runs, that method does not jump to the
    // main board.
    ShowBoardTab(index + 1 < int(openBoards_.size()) ? index + 1 : index - 1);
    RemoveOpenBoard(index);
}

// Takes a board out of the list and the tab bar together; index 0, the main board, is refused. The
// board itself is not deleted, since the list holds plain pointers to boards that belong to their
// macros.
void TForm1::RemoveOpenBoard(int index) {
    if (index <= 0 || index >= int(openBoards_.size())) return;
    HideHints();
    const bool shown = ShownBoard() == openBoards_[index];
    // The view must let go of the board before it leaves the list, so the main board takes its
    // place.
    if (shown) ShowBoardTab(0);
    openBoards_.erase(openBoards_.begin() + index);
    // Removing a tab can shift the bar's current index, which is no wish to switch boards.
    switchingTabs_ = true;
    tabSet_->removeTab(index);
    switchingTabs_ = false;
    UpdateSaveButtons();
    UpdateEditTools();
}

// Closes the tabs of the macro's board and of the macros nested in it. It has to run while those
// boards still exist, because Inside follows their ParentBoard links.
void TForm1::CloseMacroBoards(TMakro& macro) {
    TPlatine* inner = macro.InnerBoard();
    if (inner == nullptr) return;
    // Runs backwards, since each removal moves the later boards down by one and a forward loop
    // would skip the next. It stops before 0, the main board.
    for (int i = int(openBoards_.size()) - 1; i > 0; --i) {
        if (Inside(openBoards_[i], inner)) RemoveOpenBoard(i);
    }
}

void TForm1::RenameMacroWindow(TMakro& macro) {
    if (boardView_ != nullptr) boardView_->InvalidateAll();
    const auto it = std::find(openBoards_.begin(), openBoards_.end(), macro.InnerBoard());
    // A macro without an inner board has no tab to rename, though its page below may still take
    // the new name.
    if (it != openBoards_.end() && macro.InnerBoard() != nullptr) {
        tabSet_->setTabText(int(it - openBoards_.begin()), Q(" " + macro.MacroName + " "));
    }
    if (macro.MacroPage != nullptr) macro.MacroPage->SetElementName("Makro: " + macro.MacroName);
}

// =============================================================================== macro palette

void TForm1::CreateMacroMenuItems() {
    // The group headings' glyphs.
    const auto& headingGlyphs = LibraryHeadingGlyphs();
    for (std::size_t h = 0; h < headingMenus_.size() && h < headingGlyphs.size(); ++h) {
        headingMenus_[h]->menuAction()->setIcon(ToolGlyphIcon(headingGlyphs[h]));
    }
    popupBibo_->addSeparator()->setObjectName(QStringLiteral("MacrosSeparator"));
    QAction* macros = popupBibo_->addAction(FormGerman("Makros1", UiTextKind::Caption));
    macros->setObjectName(QStringLiteral("Makros1"));
    macros->setIcon(ToolGlyphIcon("MAKRO"));
    connect(macros, &QAction::triggered, this, [this] { MakeMacroLibrary(); });
    popupBibo_->addSeparator()->setObjectName(QStringLiteral("DeleteMacroSeparator"));
    QAction* del = popupBibo_->addAction(FormGerman("Del1", UiTextKind::Hint));
    del->setObjectName(QStringLiteral("Del1"));
    // Stays hidden until PrepareLibraryMenu finds a macro to delete.
    del->setVisible(false);
    // deleteMacroEntry_ is read when the item is chosen, not when it is connected, so it is the
    // entry of the latest PrepareLibraryMenu.
    connect(del, &QAction::triggered, this, [this] { DeleteMacroFile(deleteMacroEntry_); });
    // The item starts with the form's German caption; a text found in the localization table
    // replaces it.
    for (const TUiText& t : MainWindowLocalization()) {
        if (t.object == "Makros1" && t.kind == UiTextKind::Caption) macros->setText(Q(t.text));
    }
}

// Decides whether the menu offers to delete a macro, and which one. LastMacro is looked up by
// address among the palette's entries, and its position there is also its position in macroFiles_.
void TForm1::PrepareLibraryMenu() {
    QAction* del = findChild<QAction*>(QStringLiteral("Del1"));
    if (del == nullptr) return;
    TBibo& bibo = Bibo();
    int entry = -1;
    // A group of -1 means that the macro palette is shown; MakeMacroLibrary sets it.
    if (shownGroup_ == -1 && bibo.LastMacro != nullptr) {
        for (std::size_t i = 0; i < bibo.Entries().size(); ++i) {
            if (bibo.Entries()[i].get() == bibo.LastMacro) entry = int(i);
        }
    }
    // Used up here, so that opening the menu again without a new LastMacro hides the item.
    bibo.LastMacro = nullptr;
    deleteMacroEntry_ = entry;
    del->setVisible(entry >= 0);
    if (entry >= 0) {
        QString hint = FormGerman("Del1", UiTextKind::Hint);
        for (const TUiText& t : MainWindowLocalization()) {
            if (t.object == "Del1" && t.kind == UiTextKind::Hint) hint = Q(t.text);
        }
        del->setText(hint + (entry < int(macroFiles_.size()) ? ShownMacroNameOf(macroFiles_[entry]) : QString()));
    }
}

// Fills the palette with the macros of the folder in settings_.Macros. Each file is read in full
// onto a scratch board, but only its name and pins are kept as a palette entry. Also serves as the
// refresh after the folder changes or a file is deleted.
void TForm1::MakeMacroLibrary() {
    std::string folder = settings_.Macros;
    // Without a usable folder the program folder's MAKROS subfolder is taken, in any spelling of
    // upper and lower case, or else the program folder itself. The subfolder's name is joined
    // directly, so programFolder_ must end in a slash. The choice is written back to the settings
    // below.
    if (folder.empty() || !QFileInfo(PathToQ(folder)).isDir()) {
        folder = programFolder_;
        QDir program(PathToQ(programFolder_));
        for (const QString& name : program.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (name.compare(QLatin1String("MAKROS"), Qt::CaseInsensitive) == 0) folder = programFolder_ + PathFromQ(name);
        }
    }
    folder = WithSlash(folder);
    settings_.Macros = folder;
    auto* path = static_cast<TKitBrowseEdit*>(makroPathEdit_);
    // A field that names the folder already (as the user types it, without the closing slash)
    // keeps its text: the text is not rewritten under the user's cursor.
    const QString typed = path->GetText();
    // A typed "C:/m" becomes "C:/m/" for the comparison and so counts as the same folder.
    if (typed.isEmpty() || WithSlash(PathFromQ(typed)) != folder) path->SetText(PathToQ(folder));
    path->setToolTip(PathToQ(folder));

    shownGroup_ = -1;
    biboButton_->SetCaption(QString::fromLatin1(ByLanguage("Makros", "Macros", "Macros")));
    biboButton_->SetGlyph(ToolGlyphImage("MAKRO", 16));

    // The folder's macro files by name; a folder that cannot be listed gives none.
    QDir dir(PathToQ(folder));
    dir.setNameFilters({QStringLiteral("*.mak")});
    dir.setFilter(QDir::Files | QDir::Readable);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    const QStringList files = dir.exists() ? dir.entryList() : QStringList();

    // The macros are read onto a board of their own, whose elements go onto a page of their own:
    // nothing of the open project is touched, and nothing is written to disk.
    TPanelBoardHooks scratchHooks;
    // Hooks and page are declared before the block with the scratch board, so the board is
    // destroyed first, while both still exist. Without the page service the board simply has no
    // page.
    std::unique_ptr<TDesignLink> scratchPage = services_.CreateRootPage ? services_.CreateRootPage() : nullptr;
    TBibo::TEntryList entries;
    macroFiles_.clear();
    {
        TPlatine scratch(&scratchHooks);
        scratch.RootBoard = &scratch;
        scratch.Page = scratchPage.get();
        for (const QString& name : files) {
            const std::string file = folder + PathFromQ(name);
            // Neither following the mouse nor speaking: one unreadable file is left out and the
            // rest of the folder still appears.
            TMakro* read = ImportMacro(file, false, scratch, true);
            if (read == nullptr || read->InnerBoard() == nullptr) continue;
            std::unique_ptr<TMakro> entry = NewObject<TMakro>();
            entry->MacroName = MacroNameOf(file);
            TPlatine& inner = *read->InnerBoard();
            entry->SetPinTotal(inner.CountMacroPins());
            // Macro pins are numbered from 1. The entry gets the pin count and labels, but no
            // circuit.
            for (int a = 1; a <= entry->PinTotal; ++a) entry->SetMacroPinLabel(a, inner.MacroPinName(a));
            entries.push_back(std::move(entry));
            // Both lists grow together, so one index serves for both. If the second of three files
            // is unreadable, the third becomes entry 1 in each.
            macroFiles_.push_back(file);
        }
    }
    Bibo().SetEntries(std::move(entries));
    Bibo().FileName.clear();
    biboBox_->UpdateLayout();
    biboScroll_->verticalScrollBar()->setValue(0);
    path->show();
    UpdateEditTools();
}

// Acts only once the visible field names an existing folder, so a path still being typed leaves
// the palette alone.
void TForm1::MacroPathChanged() {
    auto* path = static_cast<TKitBrowseEdit*>(makroPathEdit_);
    const QString text = path->GetText();
    if (!path->isVisible() || text.isEmpty() || !QFileInfo(text).isDir()) return;
    const std::string folder = WithSlash(PathFromQ(text));
    // Ends the round trip as well: MakeMacroLibrary stores the folder before it writes the field,
    // so a change coming from there finds the same folder and does not rebuild again.
    if (folder == settings_.Macros) return;
    // Stored first, because MakeMacroLibrary takes the folder from the settings.
    settings_.Macros = folder;
    MakeMacroLibrary();
}

void TForm1::ImportPaletteMacro(int entry) {
    TPlatine* board = ShownBoard();
    if (board == nullptr || entry < 0 || entry >= int(macroFiles_.size())) return;
    // The file is read anew, since the palette's entry holds no circuit. Messages are on here, so
    // a file that has vanished meanwhile is reported.
    ImportMacro(macroFiles_[entry], true, *board);
}

void TForm1::DeleteMacroFile(int entry) {
    if (entry < 0 || entry >= int(macroFiles_.size()) || entry >= int(Bibo().Entries().size())) return;
    const QString question = Q(ByLanguage("M\xF6" "chten Sie das Makro ", "OK to delete macro ", "OK pour effacer la macro ")) +
                             QLatin1Char('"') + ShownMacroNameOf(macroFiles_[entry]) + QLatin1Char('"') +
                             Q(ByLanguage(" wirklich l\xF6schen?", " ?", " ?"));
    const auto cancelText = [](QMessageBox& box) {
        if (QAbstractButton* cancel = box.button(QMessageBox::Cancel))
            cancel->setText(QString::fromLatin1(ByLanguage("Abbrechen", "Cancel", "Annuler")));
    };
    // The deletion needs an explicit OK; closing the box counts as Cancel.
    if (KitMessageBox(this, QMessageBox::Question,
                      QString::fromLatin1(ByLanguage("Makro l\xF6schen", "Delete macro", "Effacer macro")), question,
                      QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton, cancelText) != QMessageBox::Ok)
        return;
    QFile::remove(PathToQ(macroFiles_[entry]));
    // The palette is rebuilt from the folder instead of dropping one entry, so it shows the files
    // really there, and the indexes of both lists are renewed together.
    MakeMacroLibrary();
}

}  // namespace nemrix
