// The main window's commands: the menus beyond "&Datei", the toolbar, the mode and display buttons
// of the left column, the component menu, their enabling, the window's keys and the window-level
// tools (hardware overview, help, supported hardware, update, forum, about box).
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScrollBar>
#include <QTimer>
#include <QMouseEvent>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <stdexcept>
#include <utility>

#include "core/board/BT_Makro.h"
#include "core/model/Bauteil.h"
#include "core/palette/Bibo.h"
#include "core/editor/BoardEditor.h"
#include "core/editor/BoardRender.h"
#include "core/model/Globals.h"
#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "core/run/Netze.h"
#include "core/model/Iobt.h"
#include "core/files/FileErrors.h"
#include "core/files/ProjectFile.h"
#include "core/run/RunControl.h"
#include "core/run/RunServices.h"
#include "core/run/RunWindow.h"
#include "core/board/BoardConfigTree.h"
#include "core/board/Schaltung.h"
#include "core/text/formats.h"
#include "core/ui/BoardView.h"
#include "core/ui/DLG_Stueckliste.h"
#include "core/ui/HardwareOverview.h"
#include "core/ui/IUpdater.h"
#include "core/ui/Main.h"
#include "platform/LibraryApproval.h"
#include "core/ui/MainText.h"
#include "platform/FileName.h"
#include "core/ui/OutsideActionsDialog.h"
#include "core/ui/SmallScreenLayouts.h"
#include "core/ui/ToolGlyphs.h"
#include "core/ui/info_dlg.h"
#include "platform/ShellOpen.h"
#include "uikit/KitStartup.h"
#include "uikit/ui/KitSpeedButton.h"
#include "uikit/ui/KitMessageBox.h"

namespace nemrix {

using mainui::FormGerman;
using mainui::Q;

namespace {

constexpr char kMessageCaption[] = "Tessoran";
// The supported-hardware viewer: its library in the program's library folder and its one export.
constexpr char kViewerLibrary[] = "lib/libDLL_Vardexe.so";
constexpr char kViewerExport[] = "ShowVardexe";
// Where the discussion forum's address is kept in the main settings file.
constexpr char kForumSection[] = "OPTIONS";
constexpr char kForumKey[] = "FORUM";

// The cast is unchecked, so it may be given only widgets that really are TKitSpeedButton: here the
// entries of modeButtons_, sbStatus_ and hintBtn_, all made in CreateModeButtons. Those must exist
// before a caller uses the result.
TKitSpeedButton* Kit(QWidget* w) { return static_cast<TKitSpeedButton*>(w); }

// The component's type name with each carriage return as a blank.
std::string HelpTypeName(TIOBauteil& component) {
    // Works on a copy, so the component keeps its own type name. "A\rB" comes back as "A B" and
    // stays on one line in the help entry of the component menu.
    std::string name = component.GetTypeName();
    for (char& c : name) {
        if (c == '\r') c = ' ';
    }
    return name;
}

}  // namespace

// =============================================================================== building

QAction* TForm1::AddCommand(QMenu* menu, const char* name, QKeySequence shortcut, std::function<void()> handler,
                            const QKeySequence& shownKey) {
    // The action belongs to the menu it is created for and is destroyed with it. Its object name
    // is the key by which Action() finds it again for enabling, so it must be unique within the
    // window.
    QAction* action = new QAction(menu);
    action->setObjectName(QLatin1String(name));
    // A command has either a real shortcut, which Qt delivers by itself, or a shownKey, which is
    // only noted on the action. Giving both for one key would let Qt take the key before
    // FormKeyDown sees it.
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    // Nothing is registered with Qt here. The keys passed this way (Ctrl+X, C, V, D, A, Tab, F4,
    // and plain Del and F12) are answered by FormKeyDown, which can refuse them while the
    // interface is locked or the key latch is set.
    if (!shownKey.isEmpty()) action->setProperty(kShownKeyProperty, shownKey);
    SetMenuCaption(*action, FormGerman(name, UiTextKind::Caption));
    menu->addAction(action);
    // The lambda owns the handler and drops the checked flag that triggered() carries. With the
    // form as context object the connection ends when the form is destroyed, so no handler runs
    // with a dead this.
    connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    return action;
}

// dateiMenu_ must already exist, since this adds to it. If no "HistorySeparator" is found the
// pointer is null, and Qt then appends the new entries at the end of the menu instead of putting
// them before the history.
void TForm1::CreateEditMenus() {
    QMenuBar* bar = menuBar();
    // "&Datei": the macro commands, printing and packaging before the history.
    QAction* historySeparator = findChild<QAction*>(QStringLiteral("HistorySeparator"));
    // AddCommand appends to the menu it is given, but these entries belong in the middle of
    // "&Datei". The scratch menu is a temporary parent; any action still owned by it at the end of
    // this function would be deleted with it.
    QMenu scratch;
    // The order here is the order in the menu, and nullptr stands for a separator line.
    std::vector<QAction*> fileItems = {
        AddCommand(&scratch, "Makroimportieren1", QKeySequence(Qt::CTRL | Qt::Key_J), [this] { ImportMacroCommand(); }),
        AddCommand(&scratch, "MakroSpeichern1", QKeySequence(Qt::CTRL | Qt::Key_M), [this] { SaveAsMacroCommand(); }),
        nullptr,
        AddCommand(&scratch, "Drucken1", QKeySequence(Qt::CTRL | Qt::Key_P),
                   [this] {
                       // The services are optional callbacks: an empty one makes the command do
                       // nothing instead of throwing std::bad_function_call. The same pattern
                       // guards the packaging, parts list and front panel commands.
                       if (services_.Commands.PrintBoard && ShownBoard() != nullptr) {
                           services_.Commands.PrintBoard(*ShownBoard());
                       }
                   }),
        AddCommand(&scratch, "Compilieren", QKeySequence(),
                   [this] {
                       if (services_.Commands.Package) services_.Commands.Package();
                   }),
    };
    for (QAction* a : fileItems) {
        if (a == nullptr) {
            dateiMenu_->insertSeparator(historySeparator);
            continue;
        }
        // The change of parent has to happen before scratch goes out of scope. Inserting alone
        // does not move ownership, because a Qt menu does not own the actions inserted into it.
        a->setParent(dateiMenu_);
        dateiMenu_->insertAction(historySeparator, a);
    }
    dateiMenu_->insertSeparator(historySeparator);

    QMenu* edit = bar->addMenu(FormGerman("Bearbeiten1", UiTextKind::Caption));
    edit->menuAction()->setObjectName(QStringLiteral("Bearbeiten1"));
    AddCommand(edit, "Ausschneiden1", {}, [this] { CutCommand(); }, QKeySequence(Qt::CTRL | Qt::Key_X));
    AddCommand(edit, "Kopieren1", {}, [this] { CopyCommand(); }, QKeySequence(Qt::CTRL | Qt::Key_C));
    AddCommand(edit, "Einfgen1", {}, [this] { PasteCommand(); }, QKeySequence(Qt::CTRL | Qt::Key_V));
    AddCommand(edit, "Duplizieren1", {}, [this] { DuplicateCommand(); }, QKeySequence(Qt::CTRL | Qt::Key_D));
    edit->addSeparator();
    AddCommand(edit, "Allesauswhlen1", {}, [this] { SelectAllCommand(); }, QKeySequence(Qt::CTRL | Qt::Key_A));
    // Ctrl+Del is a real shortcut, as FormKeyDown has no case for it: with Ctrl held that method
    // never gets to its plain Del branch, so tidying up cannot turn into deleting.
    AddCommand(edit, "Aufrumen1", QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { TidyUpCommand(); });
    AddCommand(edit, "Lschen1", {}, [this] { DeleteCommand(); }, QKeySequence(Qt::Key_Delete));
    edit->addSeparator();
    AddCommand(edit, "Nachvornesetzen1", QKeySequence(Qt::SHIFT | Qt::Key_PageUp), [this] { BringToFrontCommand(); });
    AddCommand(edit, "Nachhintensetzen1", QKeySequence(Qt::SHIFT | Qt::Key_PageDown), [this] { SendToBackCommand(); });

    frontMenu_ = bar->addMenu(FormGerman("Frontplatte1", UiTextKind::Caption));
    frontMenu_->menuAction()->setObjectName(QStringLiteral("Frontplatte1"));
    AddCommand(frontMenu_, "Eigenschaften1", QKeySequence(Qt::CTRL | Qt::Key_F), [this] {
        if (services_.FrontPanel.Setup) services_.FrontPanel.Setup();
    });
    AddCommand(frontMenu_, "NeueFrontplatteerzeugen1", QKeySequence(Qt::CTRL | Qt::Key_O), [this] { AddFrontPanelCommand(); });
    AddCommand(frontMenu_, "Lschen3", {}, [this] {
        if (services_.FrontPanel.DeletePanel) services_.FrontPanel.DeletePanel();
    });
    frontMenu_->addSeparator();
    AddCommand(frontMenu_, "FPAnzeigen", {}, [this] { ShowFrontPanelCommand(); }, QKeySequence(Qt::Key_F12));
    frontMenu_->addSeparator();
    AddCommand(frontMenu_, "Drucken2", {}, [this] {
        if (services_.FrontPanel.Print) services_.FrontPanel.Print();
    });
    AddCommand(frontMenu_, "Zwischenablage1", {}, [this] {
        if (services_.FrontPanel.Copy) services_.FrontPanel.Copy();
    });

    QMenu* config = bar->addMenu(FormGerman("Konfiguration1", UiTextKind::Caption));
    config->menuAction()->setObjectName(QStringLiteral("Konfiguration1"));
    QAction* application = AddCommand(config, "Anwendung1", QKeySequence(Qt::CTRL | Qt::Key_I), [this] { ConfigurationCommand(); });
    // AddCommand has just set the caption from the form's texts; this replaces it and therefore
    // has to come afterwards. The hardware, update, forum and info entries do the same.
    application->setText(QStringLiteral("&Anwendung..."));
    QAction* hardware = AddCommand(config, "Hardware2", QKeySequence(Qt::CTRL | Qt::Key_H), [this] { HardwareOverviewCommand(); });
    hardware->setText(QStringLiteral("&Hardware..."));
    // Made without AddCommand because its text comes from ByLanguage and not from the form's
    // captions. The French literal is split after \xE9 since a hex escape swallows the hex digits
    // that follow it, and the "c" would be one.
    QAction* trust = config->addAction(QString::fromLatin1(
        ByLanguage("&Vertrauensentscheidungen...", "&Trust decisions...", "&D\xE9" "cisions de confiance...")));
    trust->setObjectName(QStringLiteral("Vertrauen1"));
    connect(trust, &QAction::triggered, this, [this] {
        TTrustDecisionsDialog dialog(this);
        dialog.exec();
    });

    QMenu* options = bar->addMenu(FormGerman("Option", UiTextKind::Caption));
    options->menuAction()->setObjectName(QStringLiteral("Option"));
    // Qt flips the check mark before the handler runs. That does not matter, because
    // ToggleGridCommand ends in UpdateEditTools, which sets the mark from the board's own flag;
    // the hints entry works the same way with hintsEnabled_.
    AddCommand(options, "Raster", QKeySequence(Qt::CTRL | Qt::Key_G), [this] { ToggleGridCommand(); })->setCheckable(true);
    AddCommand(options, "Stueckliste", {}, [this] {
        // The list is made for the main board even when a macro window is the one shown.
        if (services_.Commands.PartsList) services_.Commands.PartsList(MainBoard());
    });
    AddCommand(options, "Hinweistexte", {}, [this] { ToggleHintsCommand(); })->setCheckable(true);

    QMenu* window = bar->addMenu(FormGerman("Fenster1", UiTextKind::Caption));
    window->menuAction()->setObjectName(QStringLiteral("Fenster1"));
    AddCommand(window, "naechstes1", {}, [this] { NextMacroWindowCommand(); }, QKeySequence(Qt::CTRL | Qt::Key_Tab));
    AddCommand(window, "Makrofensterschliessen1", {}, [this] { CloseMacroWindowCommand(); }, QKeySequence(Qt::CTRL | Qt::Key_F4));

    QMenu* help = bar->addMenu(QString::fromLatin1(ByLanguage("&Hilfe", "&Help", "&Aide")));
    help->menuAction()->setObjectName(QStringLiteral("Hilfe1"));
    AddCommand(help, "Index", QKeySequence(Qt::CTRL | Qt::Key_F1), [this] { HelpCommand(); });
    AddCommand(help, "UntersttzeHardware1", {}, [this] { SupportedHardwareCommand(); });
    help->addSeparator();
    QAction* update = AddCommand(help, "InternetUpdate1", {}, [this] { UpdateCommand(); });
    update->setText(QStringLiteral("Internet &Update..."));
    QAction* forum = AddCommand(help, "InternetForum1", {}, [this] { ForumCommand(); });
    forum->setText(QStringLiteral("Internet &Forum..."));
    help->addSeparator();
    QAction* info = AddCommand(help, "Info", {}, [this] { InfoCommand(); });
    info->setText(QStringLiteral("I&nfo..."));

    // Runs after the last addMenu so that it reaches each menu that is a child of the bar.
    // Enabling is worked out as a menu opens, so a change of selection need not keep the menus
    // current.
    for (QMenu* menu : bar->findChildren<QMenu*>()) {
        connect(menu, &QMenu::aboutToShow, this, [this] { PrepareMenus(); });
    }
    CreateComponentMenu();
}

// This menu belongs to the form and not to the bar, so the aboutToShow connections do not reach
// it; PopupComponentMenu refreshes it instead. Its commands repeat those of the edit menu under
// other object names ("Ausschneiden2" beside "Ausschneiden1"), because Action() looks them up by
// name.
void TForm1::CreateComponentMenu() {
    bauteilMenu_ = new QMenu(this);
    bauteilMenu_->setObjectName(QStringLiteral("BauteilMenu"));
    AddCommand(bauteilMenu_, "Eigenschaften", {}, [this] { PropertiesCommand(); });
    AddCommand(bauteilMenu_, "Hilfe2", {}, [this] { ComponentHelpCommand(); });
    AddCommand(bauteilMenu_, "HerstellerDatenblattVertrieb1", {}, [this] { ManufacturerInfoCommand(); });
    bauteilMenu_->addSeparator();
    AddCommand(bauteilMenu_, "Ausschneiden2", {}, [this] { CutCommand(); });
    AddCommand(bauteilMenu_, "Kopieren", {}, [this] { CopyCommand(); });
    AddCommand(bauteilMenu_, "Einfgen", {}, [this] { PasteCommand(); });
    AddCommand(bauteilMenu_, "Duplizieren", {}, [this] { DuplicateCommand(); });
    AddCommand(bauteilMenu_, "Lschen2", {}, [this] { DeleteCommand(); });
    bauteilMenu_->addSeparator();
    AddCommand(bauteilMenu_, "NachVorn", {}, [this] { BringToFrontCommand(); });
    AddCommand(bauteilMenu_, "NachHinten", {}, [this] { SendToBackCommand(); });
    AddCommand(bauteilMenu_, "Tauschen", {}, [this] { MirrorCommand(); });
    bauteilMenu_->addSeparator();
    AddCommand(bauteilMenu_, "Bearbeiten2", {}, [this] { EditMacroCommand(); });
}

// The tool bar must carry a TWrapRowLayout, as the cast is unchecked. Inserting starts at 0, so
// the buttons land before whatever the layout already holds, and a separator uses up a position
// just as a button does.
void TForm1::CreateToolButtons(QWidget* toolBar) {
    auto* layout = static_cast<TWrapRowLayout*>(toolBar->layout());
    int position = 0;
    auto add = [&](const char* name, const char* glyph, std::function<void()> handler, bool checkable = false) {
        auto* b = new QToolButton(toolBar);
        b->setObjectName(QLatin1String(name));
        b->setIcon(ToolGlyphIcon(glyph));
        b->setIconSize(QSize(20, 20));
        b->setAutoRaise(true);
        b->setCheckable(checkable);
        // clicked() comes from a click and not from setChecked(), so UpdateEditTools can set the
        // grid button's state without running the toggle again.
        connect(b, &QToolButton::clicked, this, [handler = std::move(handler)] { handler(); });
        layout->InsertWidget(position++, b);
        return b;
    };
    auto separator = [&] { layout->InsertSpacing(position++, 8); };
    add("ToolButton1", "NEU", [this] { NewProjectCommand(); });
    add("ToolButton2", "OPEN", [this] { projects_->OpenCommand(); });
    add("ToolButton3", "SAVE", [this] { projects_->SaveCommand(); });
    // Triggers the menu's action so that button and menu share one handler with its checks. The
    // action is looked up at the click, not now, so the toolbar does not depend on the menus being
    // built first.
    add("ToolButton4", "PRINT", [this] { Action(QStringLiteral("Drucken1"))->trigger(); });
    separator();
    add("ToolButton6", "CUT", [this] { CutCommand(); });
    add("ToolButton7", "COPY", [this] { CopyCommand(); });
    add("ToolButton8", "PASTE", [this] { PasteCommand(); });
    add("ToolButton12", "DUPLIZ", [this] { DuplicateCommand(); });
    add("ToolButton9", "DELETE", [this] { DeleteCommand(); });
    separator();
    add("ToolButton15", "TEXT", [this] { NewTextCommand(); });
    // Checkable, and the click flips it before the handler runs; UpdateEditTools then sets it and
    // the menu entry "Raster" from the same board flag, so the two cannot drift apart.
    add("SB_Raster", "RASTER", [this] { ToggleGridCommand(); }, true);
    add("ToolButton17", "SLIST", [this] { Action(QStringLiteral("Stueckliste"))->trigger(); });
    separator();
    // The number is the kind that ZoomCommand switches on: 0 in, 1 out, 2 the board, 3 the
    // objects, 4 the selected objects.
    add("tb_ZoomPlus", "ZOOMPLUS", [this] { ZoomCommand(0); })
        ->setToolTip(QString::fromLatin1(ByLanguage("Vergr\xF6\xDF" "ern", "Zoom in", "Agrandir")));
    add("tb_ZoomMinus", "ZOOMMINUS", [this] { ZoomCommand(1); })
        ->setToolTip(QString::fromLatin1(ByLanguage("Verkleinern", "Zoom out", "R\xE9" "duire")));
    add("tb_ZoomAll", "ZOOMALL", [this] { ZoomCommand(2); });
    add("tb_ZoomObjects", "ZOOMOBJECTS", [this] { ZoomCommand(3); });
    add("tb_ZoomMarked", "ZOOMMARKED", [this] { ZoomCommand(4); });
    separator();
    add("tb_Compile", "COMPILE", [this] { Action(QStringLiteral("Compilieren"))->trigger(); });
    add("tb_Config", "CONFIGURE", [this] { ConfigurationCommand(); });
    add("tb_ConfigHW", "CONFIGUREHW", [this] { HardwareOverviewCommand(); });
    add("tb_Frontplatte", "FPL", [this] {
        if (services_.FrontPanel.Setup) services_.FrontPanel.Setup();
    });
    // Undo and redo have buttons that are never shown.
    add("UndoBtn", "NEU", [this] { boardView_->Editor().Undo(); })->hide();
    add("ToolButton14", "NEU", [this] { boardView_->Editor().Redo(); })->hide();
}

void TForm1::CreateModeButtons(QWidget* column) {
    auto* layout = static_cast<QVBoxLayout*>(column->layout());
    // The column's last item must be its stretch. With 5 items the stretch has index 4; the first
    // insertion takes index 4 and moves the stretch to 5, and as position grows with each
    // insertion the stretch stays last.
    int position = layout->count() - 1;  // before the stretch
    // The group index decides which buttons release each other, and allowAllUp whether a pressed
    // one can be released by clicking it. The modes share group 3 without it, so one mode stays
    // pressed; status and hint have a group each with it, so they work as on/off switches.
    auto add = [&](const char* name, const char* glyph, int group, bool allowAllUp) {
        auto* b = new TKitSpeedButton(column);
        b->setObjectName(QLatin1String(name));
        b->SetButtonStyle(TKitUserButtonStyle::ubsFlat);
        b->SetGlyph(ToolGlyphImage(glyph, 20));
        b->SetUseCaption(false);
        b->SetGroupIndex(group);
        b->SetAllowAllUp(allowAllUp);
        b->setFixedSize(48, 28);
        layout->insertWidget(position++, b);
        return b;
    };
    layout->insertSpacing(position++, 6);
    // Groups of their own beside the run buttons' (1 start/stop, 2 wire levels).
    TKitSpeedButton* standard = add("StandardBtn", "STANDARD", 3, false);
    TKitSpeedButton* line = add("LineBtn", "LINE", 3, false);
    TKitSpeedButton* zoom = add("ZoomBtn", "ZOOM", 3, false);
    // The order differs from the one on screen (standard, line, zoom). The index is tag - 1 and
    // has to agree with kModes and kCursors in SetModeButton and with the tags in ApplyEditMode;
    // reordering this list alone would give a button another one's mode.
    modeButtons_ = {standard, zoom, line};  // tags 1, 2, 3
    for (int tag = 1; tag <= 3; ++tag) {
        TKitSpeedButton* button = Kit(modeButtons_[tag - 1]);
        button->OnClick = [this, tag](QObject*) { SetModeButton(tag); };
        // A latched button raises no click of its own when it is clicked again; the click sets its
        // mode all the same (the boards may have left it, as "Neuer Text" does).
        button->OnMouseUp = [this, tag, button](QObject*, QMouseEvent* e) {
            // Takes effect only if the left button is released inside the button while it is
            // pressed down, so dragging off before letting go changes nothing. After a first click
            // OnClick may have set the mode already; setting it twice gives the same result.
            if (e->button() == Qt::LeftButton && button->isEnabled() && button->Pressed() &&
                button->rect().contains(e->position().toPoint()))
                SetModeButton(tag);
        };
    }
    layout->insertSpacing(position++, 6);
    auto* front = add("SB_Front", "FRONT", 0, false);
    // Group 0 and no latch: the button holds no state, each click just brings up the front panel.
    front->OnClick = [this](QObject*) { ShowFrontPanelCommand(); };
    sbFront_ = front;
    auto* status = add("SB_Status", "STATUS", 4, true);
    // The button has changed its state before OnClick runs, so Pressed() is the new value.
    // SetComponentStates then finds the button already right and does not press it again.
    status->OnClick = [this, status](QObject*) { SetComponentStates(status->Pressed()); };
    sbStatus_ = status;
    auto* hint = add("HintBtn", "HINT", 5, true);
    hint->OnClick = [this, hint](QObject*) { SetComponentHints(hint->Pressed()); };
    hintBtn_ = hint;
    standard->SetPressed(true);
}

// The progress window of long board operations.
void TForm1::CreateProgressWindow() {
    // Qt::Tool makes it a window of its own that floats over the main window, while the parent
    // still owns and deletes it.
    auto* window = new QWidget(this, Qt::Tool);
    window->setObjectName(QStringLiteral("ProgressWindow"));
    auto* layout = new QVBoxLayout(window);
    auto* bar = new QProgressBar(window);
    bar->setObjectName(QStringLiteral("ProgressBar"));
    // Progress is given in percent.
    bar->setRange(0, 100);
    layout->addWidget(bar);
    window->resize(320, 60);
    window->hide();
    progress_ = window;
}

// Searches the whole tree of children under the form, so it finds actions in the menu bar as well
// as in the component menu. The result is null for an unknown name, and with a name used twice
// only one of the two would be reached.
QAction* TForm1::Action(const QString& name) const { return findChild<QAction*>(name); }

// =============================================================================== enabling

void TForm1::PrepareMenus() { UpdateEditTools(); }

// The front panel entries depend on ShowsRootPage and PanelCount, so a change there needs a
// refresh. The check lets the call come before projects_ exists.
void TForm1::PanelPageShown() {
    if (projects_) UpdateEditTools();
}

// Sets the enabling, visibility and check marks afresh from the present state, so it may be called
// at any time and any number of times. Commands that change the selection, the clipboard or a flag
// call it last. Until the component menu and projects_ exist it returns at once.
void TForm1::UpdateEditTools() {
    if (bauteilMenu_ == nullptr || projects_ == nullptr) return;
    TPlatine* board = ShownBoard();
    const bool any = board != nullptr && board->AnySelected();
    const bool clip = board != nullptr && board->ClipboardFilled();
    const bool objects = board != nullptr && !board->Objects.empty();
    auto enable = [this](const char* name, bool on) {
        if (QAction* a = Action(QLatin1String(name))) a->setEnabled(on);
    };
    auto tool = [this](const char* name, bool on) {
        // uiLocked_ overrides the condition for buttons, so a locked interface greys them whatever
        // is selected. enable() above does not look at the lock.
        if (auto* w = findChild<QWidget*>(QLatin1String(name))) w->setEnabled(on && !uiLocked_);
    };
    // "&Bearbeiten".
    for (const char* name : {"Ausschneiden1", "Duplizieren1", "Kopieren1", "Lschen1", "Nachvornesetzen1", "Nachhintensetzen1"}) {
        enable(name, any);
    }
    enable("Einfgen1", clip);
    enable("Allesauswhlen1", objects);
    enable("Aufrumen1", objects);
    // The toolbar.
    for (const char* name : {"ToolButton6", "ToolButton7", "ToolButton9", "ToolButton12", "tb_ZoomMarked"}) tool(name, any);
    tool("ToolButton8", clip);
    tool("tb_ZoomObjects", objects);
    // Printing needs both something on the board and a print service; an empty board turns the
    // command off even when the service is there.
    const bool print = objects && static_cast<bool>(services_.Commands.PrintBoard);
    enable("Drucken1", print);
    tool("ToolButton4", print);
    enable("Compilieren", static_cast<bool>(services_.Commands.Package));
    tool("tb_Compile", static_cast<bool>(services_.Commands.Package));
    enable("Stueckliste", static_cast<bool>(services_.Commands.PartsList));
    tool("ToolButton17", static_cast<bool>(services_.Commands.PartsList));
    tool("SearchBtn", static_cast<bool>(services_.Commands.QuickSearch));
    enable("InternetUpdate1",
           static_cast<bool>(services_.Commands.InternetUpdate) && !runtimeMode_ && UpdateServerConfigured());
    if (QAction* update = Action(QStringLiteral("InternetUpdate1"))) {
        // Off for want of a server: the command says so after its own text.
        const char* const kReason = "updateReason";
        // The text may already carry the reason from the last refresh, so that is cut off first.
        // "Internet &Update... (no update server set)" goes back to "Internet &Update..." and then
        // gets the present reason, which is empty once a server is set. Without this each opening
        // of a menu would add the reason again.
        QString text = update->text();
        const QString shown = update->property(kReason).toString();
        // The ending is compared before cutting, so a caption that was replaced in the meantime
        // loses nothing.
        if (!shown.isEmpty() && text.endsWith(shown)) text.chop(shown.size());
        const QString reason = UpdateServerConfigured() ? QString()
                                                        : QStringLiteral(" ") + Q(ByLanguage("(kein Update-Server eingestellt)",
                                                                                             "(no update server set)",
                                                                                             "(aucun serveur de mise \xE0 jour)"));
        update->setProperty(kReason, reason);
        update->setText(text + reason);
    }
    // The dialog is a callable that may be empty; HardwareOverviewCommand makes the same test
    // before it runs it.
    const bool hardware = static_cast<bool>(HardwareOverviewDialog());
    enable("Hardware2", hardware);
    tool("tb_ConfigHW", hardware);
    enable("InternetForum1", ForumAddress().isValid());
    // The component menu.
    enable("Eigenschaften", board != nullptr && board->CanEditSelection());
    // Null unless exactly one item is selected. The dynamic_cast below turns null into null, so
    // the single test of component covers no board, no selection, several items and an item that
    // is not a TIOBauteil.
    TBauteil* single = board != nullptr && board->SelectedCount() == 1 ? board->SingleSelected() : nullptr;
    auto* component = dynamic_cast<TIOBauteil*>(single);
    if (QAction* help = Action(QStringLiteral("Hilfe2"))) {
        // Hidden instead of greyed, since its text names the component and would otherwise still
        // show the previous one.
        help->setVisible(component != nullptr);
        if (component != nullptr) {
            // The name stands between two acute accents (0xB4): the type name "A\rB" gives "Help
            // for \xB4A B\xB4" in English. The text is built anew each time, so nothing piles up.
            help->setText(QString::fromLatin1(ByLanguage("Hilfe zu \xB4", "Help for \xB4", "Aide pour \xB4")) +
                          Q(HelpTypeName(*component)) + QChar(0xB4));
        }
    }
    // The order of the tests matters: component is dereferenced only after the null test, and the
    // hook is called only if one is set. Without the hook no component counts as hardware and the
    // manufacturer entry stays hidden.
    const bool hardwareSelected = component != nullptr && PaletteHardwareHooks().IsHardware &&
                                  PaletteHardwareHooks().IsHardware(*component);
    if (QAction* info = Action(QStringLiteral("HerstellerDatenblattVertrieb1"))) info->setVisible(hardwareSelected);
    for (const char* name : {"Ausschneiden2", "Kopieren", "Duplizieren", "Lschen2", "NachVorn", "NachHinten"}) enable(name, any);
    enable("Einfgen", clip);
    enable("Tauschen", board != nullptr && board->OneComponentSelected());
    enable("Bearbeiten2", board != nullptr && board->OneMacroSelected());
    // "&Frontplatte".
    const bool rootShown = !services_.FrontPanel.ShowsRootPage || services_.FrontPanel.ShowsRootPage();
    enable("NeueFrontplatteerzeugen1", rootShown && static_cast<bool>(services_.FrontPanel.AddPanel));
    enable("Eigenschaften1", rootShown && static_cast<bool>(services_.FrontPanel.Setup));
    // The last panel cannot be deleted: with a count of 1 the command is off, from 2 on it is
    // available.
    enable("Lschen3", services_.FrontPanel.PanelCount && services_.FrontPanel.PanelCount() > 1);
    enable("Drucken2", static_cast<bool>(services_.FrontPanel.Print));
    enable("Zwischenablage1", static_cast<bool>(services_.FrontPanel.Copy));
    // "&Optionen".
    if (QAction* grid = Action(QStringLiteral("Raster"))) grid->setChecked(MainBoard().BoardGrid);
    // Button and menu entry both take the main board's flag, even while a macro board is shown,
    // because ToggleGridCommand changes the main board as well.
    if (auto* grid = findChild<QToolButton*>(QStringLiteral("SB_Raster"))) grid->setChecked(MainBoard().BoardGrid);
    if (QAction* hints = Action(QStringLiteral("Hinweistexte"))) hints->setChecked(hintsEnabled_);
    // "&Fenster".
    enable("naechstes1", openBoards_.size() > 1);
    // The first entry of openBoards_ is never offered for closing; a board has to be shown that is
    // a later one.
    enable("Makrofensterschliessen1", board != nullptr && !openBoards_.empty() && board != openBoards_.front());
}

// The refresh must come before the menu opens, as nothing else updates it at that moment. With
// show false only the enabling is brought up to date. popup() returns at once and does not wait
// for a choice.
void TForm1::PopupComponentMenu(QPoint screen, bool show) {
    UpdateEditTools();
    if (show) bauteilMenu_->popup(screen);
}

// =============================================================================== edit commands

void TForm1::CutCommand() {
    // The order is fixed: the selection is copied while it still exists, then the undo step is
    // saved with the objects still on the board, and only then are they deleted. DeleteCommand
    // follows the same order without the copy.
    TPlatine* board = ShownBoard();
    if (board == nullptr || !board->AnySelected()) return;
    board->CopySelection();
    boardView_->Editor().SaveUndoStep();
    HideHints();
    boardView_->Editor().DeleteSelection();
    UpdateEditTools();
}

void TForm1::CopyCommand() {
    if (TPlatine* board = ShownBoard(); board != nullptr && board->AnySelected()) board->CopySelection();
    // Copying fills the clipboard, which is what the paste commands are enabled by.
    UpdateEditTools();
}

void TForm1::PasteCommand() {
    TPlatine* board = ShownBoard();
    if (board == nullptr || !board->ClipboardFilled()) return;
    // The result is dropped on purpose: libraries refused earlier are taken off the list, so that
    // SayRefusedLibraries after the paste speaks only of those this paste met.
    platform::LibraryApprovals().TakeRefusedLibraries();
    try {
        board->PasteFromStream(clipboard_.get(), TPlatine::kCurrentVersion);
    } catch (...) {
        // The error is reported here and not passed on, so the steps below still run. Whatever was
        // pasted before the failure is raised, drawn and counted in the enabling.
        HandleApplicationException(std::current_exception());
    }
    SayRefusedLibraries();
    if (TDesignLink* page = CurrentPage()) page->BringSelectedToFront();
    boardView_->InvalidateAll();
    UpdateEditTools();
}

// Goes through the clipboard, so duplicating replaces what was copied before.
void TForm1::DuplicateCommand() {
    TPlatine* board = ShownBoard();
    if (board == nullptr || !board->AnySelected()) return;
    board->CopySelection();
    PasteCommand();
    // The new components are given the display of states that the status button shows at present,
    // so copies and originals look alike.
    SetShowStates(*board, Kit(sbStatus_)->Pressed());
}

void TForm1::SelectAllCommand() {
    if (TPlatine* board = ShownBoard()) {
        board->SelectAll(true);
        boardView_->InvalidateAll();
    }
    UpdateEditTools();
}

void TForm1::TidyUpCommand() {
    if (TPlatine* board = ShownBoard()) {
        board->TidyUp();
        boardView_->InvalidateAll();
    }
    UpdateEditTools();
}

void TForm1::DeleteCommand() {
    // Only the main window's own Del: another window of the program may be the active one.
    if (!isActiveWindow()) return;
    TPlatine* board = ShownBoard();
    if (board == nullptr || !board->AnySelected()) return;
    boardView_->Editor().SaveUndoStep();
    HideHints();
    boardView_->Editor().DeleteSelection();
    UpdateEditTools();
}

void TForm1::BringToFrontCommand() {
    if (ShownBoard() != nullptr) boardView_->Editor().BringSelectionToFront();
}

void TForm1::SendToBackCommand() {
    if (ShownBoard() != nullptr) boardView_->Editor().SendSelectionToBack();
}

void TForm1::PropertiesCommand() {
    if (TPlatine* board = ShownBoard(); board != nullptr && board->CanEditSelection()) {
        board->EditSelection();
        boardView_->InvalidateAll();
    }
}

void TForm1::MirrorCommand() {
    if (TPlatine* board = ShownBoard(); board != nullptr && board->OneComponentSelected()) {
        boardView_->Editor().MirrorSelected();
    }
}

void TForm1::ComponentHelpCommand() {
    TPlatine* board = ShownBoard();
    if (board == nullptr || board->SelectedCount() != 1) return;
    // An item that is not a TIOBauteil has no help context and is passed over. HelpCommand differs
    // here: it falls back to the contents.
    if (auto* component = dynamic_cast<TIOBauteil*>(board->SingleSelected())) ShowHelpContext(component->HelpContext);
}

void TForm1::ManufacturerInfoCommand() {
    TPlatine* board = ShownBoard();
    if (board == nullptr || board->SelectedCount() != 1 || board->SingleSelected() == nullptr) return;
    const TPaletteHardwareHooks& hooks = PaletteHardwareHooks();
    // Dereferencing is allowed because the line before has ruled out null. The hooks are tested
    // again, since a command can arrive without its menu entry having been refreshed.
    TBauteil& single = *board->SingleSelected();
    if (hooks.IsHardware && hooks.IsHardware(single) && hooks.ShowManufacturerInfo) hooks.ShowManufacturerInfo(single);
}

void TForm1::HelpCommand() {
    TPlatine* board = ShownBoard();
    if (board != nullptr && board->SelectedCount() == 1) {
        if (auto* component = dynamic_cast<TIOBauteil*>(board->SingleSelected())) {
            ShowHelpContext(component->HelpContext);
            return;
        }
    }
    ShowHelpContext(0);  // the contents
}

void TForm1::NewTextCommand() {
    TPlatine* board = ShownBoard();
    if (board == nullptr) return;
    // Only EditMode changes and only on the shown board; SavedMode and the mode buttons stay as
    // they are. The button that is still pressed can therefore be clicked to leave text mode,
    // which is what the OnMouseUp handler in CreateModeButtons is for.
    board->EditMode = TPlatine::kModeText;
    board->Cursor = kCursorText;
    boardView_->CursorChanged(kCursorText);
}

void TForm1::ZoomCommand(int kind) {
    TPlatine* board = ShownBoard();
    if (board == nullptr) return;
    TBoardEditor& editor = boardView_->Editor();
    const QSize view = boardView_->ViewportSize();
    // Zooming in and out keeps to the middle of the visible part: a view of 800 x 600 gives the
    // device point (400, 300), which is then turned into board coordinates.
    const QPoint centre = board->DeviceToBoard(QPoint(view.width() / 2, view.height() / 2));
    // Kind 4 lands in default and zooms to the selected objects; any unlisted number would do the
    // same.
    switch (kind) {
        case 0: editor.ZoomInAt(centre); break;
        case 1: editor.ZoomOutAt(centre); break;
        case 2: editor.ZoomToBoard(); break;
        case 3: editor.ZoomToObjects(false); break;
        default: editor.ZoomToObjects(true); break;
    }
    boardView_->InvalidateAll();
}

// =============================================================================== front panel, options

void TForm1::AddFrontPanelCommand() {
    // Repeats the test behind the menu's enabling, because the shortcut can arrive before the
    // enabling has been refreshed.
    if (services_.FrontPanel.ShowsRootPage && !services_.FrontPanel.ShowsRootPage()) return;
    if (services_.FrontPanel.AddPanel) services_.FrontPanel.AddPanel();
    ShowFrontPanelCommand();
    UpdateEditTools();
}

void TForm1::NewProjectCommand() {
    // Whichever window the command came from (the front panel's too), the new project is edited
    // here: this window takes the keys. Having them already, it is not activated again: the
    // window manager would raise it over the front panel, which is raised again only when this
    // window becomes active.
    if (projects_->NewCommand() && !isActiveWindow()) TakeKeysBack();
}

void TForm1::ShowFrontPanelCommand() {
    // Reveal does the whole job when it is there. Otherwise showing comes before raising, and each
    // is skipped if its callback is not set.
    if (services_.FrontPanel.Reveal) {
        services_.FrontPanel.Reveal();
        return;
    }
    if (services_.FrontPanel.Show) services_.FrontPanel.Show();
    if (services_.FrontPanel.BringToFront) services_.FrontPanel.BringToFront();
}

void TForm1::ToggleGridCommand() {
    // The flag lives on the main board, so the grid is switched there even from a macro window.
    MainBoard().BoardGrid = !MainBoard().BoardGrid;
    UpdateEditTools();
    boardView_->InvalidateAll();
}

void TForm1::ToggleHintsCommand() {
    hintsEnabled_ = !hintsEnabled_;
    UpdateEditTools();
}

// =============================================================================== mode and display buttons

void TForm1::SetModeButton(int tag) {
    // Tags outside 1 to 3 are refused before they are used as an index. Tag 2, for example, reads
    // index 1 of each table: the zoom button, kModeZoom and kCursorZoom.
    if (tag < 1 || tag > 3) return;
    Kit(modeButtons_[tag - 1])->SetPressed(true);
    static constexpr uint8_t kModes[3] = {TPlatine::kModeEdit, TPlatine::kModeZoom, TPlatine::kModeWire};
    // Wiring shows no cursor: the board draws its crosshair in its place.
    static constexpr int kCursors[3] = {kCursorDefault, kCursorZoom, kCursorNone};
    for (TPlatine* board : openBoards_) {
        board->EditMode = kModes[tag - 1];
        // Goes to all open boards, so switching to another macro window keeps the mode. SavedMode
        // is set along with EditMode; otherwise a board could go back to the mode it had before
        // the button was clicked.
        board->SavedMode = kModes[tag - 1];
        board->Cursor = kCursors[tag - 1];
    }
    if (boardView_ != nullptr) boardView_->CursorChanged(kCursors[tag - 1]);
}

void TForm1::ApplyEditMode(uint8_t mode) {
    // 0 zoom, 1 standard, 2 wiring; other modes press no button.
    switch (mode) {
        // Mode values and button tags are different numberings: zoom is mode 0 but tag 2, wiring
        // is mode 2 but tag 3.
        case TPlatine::kModeZoom: SetModeButton(2); break;
        case TPlatine::kModeEdit: SetModeButton(1); break;
        case TPlatine::kModeWire: SetModeButton(3); break;
        default: break;
    }
}

void TForm1::SetComponentStates(bool on) {
    // Presses the button only when the call did not come from the button itself. This way code can
    // switch the display and the button follows.
    if (Kit(sbStatus_)->Pressed() != on) Kit(sbStatus_)->SetPressed(on);
    MainBoard().ShowComponentStates = on;
    // The flag on the board and the state of its components are set separately and must agree;
    // both concern the main board only.
    SetShowStates(MainBoard(), on);
    if (boardView_ != nullptr) boardView_->InvalidateAll();
    if (services_.FrontPanel.BringToFront) services_.FrontPanel.BringToFront();
}

bool TForm1::ComponentStatesPressed() const { return Kit(sbStatus_)->Pressed(); }

void TForm1::SetComponentHints(bool on) {
    if (Kit(hintBtn_)->Pressed() != on) Kit(hintBtn_)->SetPressed(on);
    boardView_->Editor().ComponentHints = on;
}

// =============================================================================== keys

bool TForm1::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    // Returns true if the key was used up and false if it should go on to others. A set latch
    // refuses all keys until FormKeyUp clears it, so holding Ctrl+V pastes once and not with each
    // key repeat.
    if (!isActiveWindow() || ctrlLatch_) return false;
    // During a run the keys that change the circuit are locked with the boards (cut, paste,
    // duplicate, delete); the others act.
    const bool edits = !uiLocked_;
    if (modifiers & Qt::ControlModifier) {
        // Set before the command runs, so a key that comes in while the command is still working,
        // for instance during a message box, does not start a second one. A command that is found
        // returns with the latch still set.
        ctrlLatch_ = true;
        switch (key) {
            case Qt::Key_Tab: NextMacroWindowCommand(); return true;
            case Qt::Key_A: SelectAllCommand(); return true;
            case Qt::Key_C: CopyCommand(); return true;
            case Qt::Key_F4: CloseMacroWindowCommand(); return true;
            default: break;
        }
        if (edits) {
            switch (key) {
                case Qt::Key_D: DuplicateCommand(); return true;
                case Qt::Key_V: PasteCommand(); return true;
                case Qt::Key_X: CutCommand(); return true;
                default: break;
            }
        }
        // No command matched, or it is locked as Ctrl+V is during a run. The latch is let go
        // again, otherwise pressing Ctrl alone would block the letter that follows it.
        ctrlLatch_ = false;
        return false;
    }
    // Ctrl has been dealt with above, so from here on only keys without Ctrl, Shift or Alt count;
    // Shift+Del, for example, is not a delete.
    if (modifiers & (Qt::ShiftModifier | Qt::AltModifier)) return false;
    switch (key) {
        case Qt::Key_Delete:
            // Returning false leaves the key to others; it is not swallowed while the interface is
            // locked.
            if (!edits) return false;
            DeleteCommand();
            return true;
        case Qt::Key_F1: HelpCommand(); return true;
        case Qt::Key_F12: ShowFrontPanelCommand(); return true;
        default: return false;
    }
}

// The release of any key ends the latch, so with Ctrl held down C and then V work one after the
// other.
void TForm1::FormKeyUp() { ctrlLatch_ = false; }

// =============================================================================== window-level tools

namespace {

// A component that did not start again, named as the configuration window names it ("caption
// (label)"), with its error's text (whose own naming of the caption is not repeated).
std::runtime_error ComponentStartError(const TIOBauteil& component, std::exception_ptr error) {
    // An exception_ptr cannot be read directly, so the error is thrown again here and its text
    // taken in the handler. Whatever is not a std::exception has no text and becomes "?".
    std::string text;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        // Brought to code page 1252 before it is compared and joined with the caption below.
        text = ToCp1252(ShownErrorMessage(e));
    } catch (...) {
        text = "?";
    }
    const std::string caption = component.GetCaption();
    const std::string named = caption + " (" + component.TypeTag + std::to_string(component.Number) + ")";
    // With the caption "Lamp", tag "L" and number 3, the text "Lamp: no port" loses its first 4
    // characters and gives "Lamp (L3): no port". A plain "no port" gets the same result through
    // the last line. An empty caption skips the comparison.
    if (!caption.empty() && text.rfind(caption + ": ", 0) == 0) return std::runtime_error(named + text.substr(caption.size()));
    return std::runtime_error(named + ": " + text);
}

}  // namespace

void TForm1::HardwareOverviewCommand() {
    const THardwareOverviewDialog& dialog = HardwareOverviewDialog();
    if (!dialog) return;
    // The last argument is false in runtime mode. The lambda may capture by reference because
    // WithComponentsStopped calls it before it returns.
    WithComponentsStopped([&] { RunHardwareOverview(MainBoard(), dialog, !runtimeMode_); });
}

void TForm1::ConfigurationCommand() {
    WithComponentsStopped([this] { ShowConfiguration(); });
}

// Runs a settings window. Without a run the action is simply called and its exceptions reach the
// caller; during a run they are collected, and the caller sees none of them.
void TForm1::WithComponentsStopped(const std::function<void()>& action) {
    if (!run_->Running()) {
        action();
        return;
    }
    // Errors are kept until the hook is back and the components have been started again, since
    // reporting one may open a message box while the circuit is still half stopped.
    std::vector<std::exception_ptr> errors;
    TPlatine& board = MainBoard();
    // The run goes on behind the window, and so does every component the window leaves as it was:
    // only one whose settings the window changed stops and starts again when the window closes, as
    // no run's end and start (it keeps the run's file and links again, and the drivers
    // do not say again what they said when the run started). A component that does not start again
    // is reported all the same.
    TRunWindow window(board);
    // The hook is shared by the whole program. While the action runs, each component's dialog goes
    // through window.Dialog, which lets the run window see which settings are being changed.
    TComponentDialogHook& hook = ConfigTreeComponentDialogHook();
    const TComponentDialogHook previous = std::exchange(
        hook, [&window](TIOBauteil& component, const std::function<void()>& dialog) { window.Dialog(component, dialog); });
    try {
        action();
    } catch (...) {
        // Nothing may escape here: the hook holds a reference to the local window, and leaving
        // early without restoring it would keep a reference to a destroyed object.
        errors.push_back(std::current_exception());
    }
    // The former hook is put back and not just cleared, so a call nested in another one leaves the
    // outer one's hook in force.
    hook = previous;
    // A run ended meanwhile has stopped its components itself.
    if (run_->Running() && &board == &MainBoard()) {
        // Done only if the run still goes on and the main board is still the one from the start;
        // the action may have ended the run or changed the board. Finish returns a count that is
        // added to the total, and a component that fails adds an error without ending the others'
        // restart here.
        restartsByRunWindows_ += window.Finish([&errors](TIOBauteil& component, std::exception_ptr error) {
            errors.push_back(std::make_exception_ptr(ComponentStartError(component, error)));
        });
    }
    for (const std::exception_ptr& error : errors) HandleApplicationException(error);
}

void TForm1::SupportedHardwareCommand() {
    // Only the program's own library, by its full path.
    const QString path = PathToQ(programFolder_) + QLatin1String(kViewerLibrary);
    // The path is joined without a separator, so programFolder_ has to end with one. A full path
    // keeps the loader from searching other folders for a library of the same name.
    QLibrary library(path);
    using TShow = int (*)(bool, bool, bool, int);
    // The cast cannot be checked: TShow has to match the library's export exactly in arguments and
    // result. A library that does not load and one without the export both give null and the same
    // message, which shows the path that was tried.
    auto show = library.load() ? reinterpret_cast<TShow>(library.resolve(kViewerExport)) : nullptr;
    if (show == nullptr) {
        KitMessageBox(this, QMessageBox::Information, QLatin1String(kMessageCaption),
                      QString::fromLatin1(ByLanguage("Die Liste der unterst\xFCtzten Hardware ist nicht installiert.",
                                                     "The list of supported hardware is not installed.",
                                                     "La liste du mat\xE9riel support\xE9 n'est pas install\xE9" "e.")) +
                          QStringLiteral("\n") + path);
        return;
    }
    show(true, false, false, 0);
    // Only after show has returned, as its code is gone once the library is unloaded.
    library.unload();
}

void TForm1::UpdateCommand() {
    // The same three conditions that enable the menu entry, tested again so that a call by another
    // way does nothing.
    if (runtimeMode_ || !services_.Commands.InternetUpdate || !UpdateServerConfigured()) return;
    services_.Commands.InternetUpdate(this, options_.ExecutablePath, settings_.UpdateInfo, false);
}

QUrl TForm1::ForumAddress() const {
    // UpdateEditTools asks for the address on each refresh, possibly before the settings are
    // loaded; the invalid address returned then just turns the forum entry off.
    if (!mainSettings_) return {};
    const QString text = Q(mainSettings_->ReadString(kForumSection, kForumKey, ""));
    const QUrl url = platform::WebAddressUrl(text);
    // Only web addresses pass. A file: address in the settings, for example, becomes an empty
    // QUrl, which greys the menu entry and makes ForumCommand do nothing, so the system is not
    // asked to open it.
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https") ? url : QUrl();
}

void TForm1::ForumCommand() {
    const QUrl url = ForumAddress();
    if (url.isValid()) platform::GetShellOpener().Open(url);
}

void TForm1::InfoCommand() { TInfoDlg::ShowInfo(this); }

}  // namespace nemrix
