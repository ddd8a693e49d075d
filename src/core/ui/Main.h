#pragma once
// TForm1: the NEMRIX main window. It owns the project (the main board "MAIN" through the project
// files), the palette with its 60 groups, the board view, the run control with its buttons and the
// main settings file, and runs the program's start-up (creation and first showing) and shut-down
// (closing and destruction).
//
// The layers above the core (components, front panel, hardware framework, drivers) are reached
// only through TMainServices, which the program fills (app/AppServices.h); every service may be
// empty, and then nothing is done in its place.
#include <QBuffer>
#include <QByteArray>
#include <QMainWindow>
#include <QKeySequence>
#include <QLocale>
#include <QPoint>
#include <QString>
#include <QUrl>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <QRect>
#include <vector>

#include "core/palette/LibraryGroups.h"
#include "core/files/Startup.h"
#include "core/ui/ScreenFit.h"

class QAction;
class QBoxLayout;
class QComboBox;
class QLabel;
class QMenu;
class QScrollArea;
class QSplitter;
class QTimer;
class QTabBar;
class QToolButton;
class QWheelEvent;
class QWidget;

namespace nemrix {

class TBauteil;
class TBauteilPin;
class TBibo;
class TBiboBox;
class TBoardConfigSource;
class TBoardView;
class TCloseTimer;
class TDesignLink;
struct TProject;
class THintBox;
class TIniFile;
class TInfoDlg;
class TMakro;
struct TFileDialogRequest;
class TObjektliste;
class TPlatine;
class TProjectFiles;
class TRunControl;
class TKitSpeedButton;
class TSearchIndex;
struct TUnreadLibrary;
class TSearchPanel;
class TSList;

// Qt's own texts (file dialogs, standard buttons) in the language (0 German, 1 English,
// 2 French), replacing those installed before (none when the translations are missing), and the
// default locale of that language (ProgramLocale of the system's).
void InstallQtLanguage(int language);
// The locale of the program's language: the system's when it speaks that language (a Swiss or
// Austrian German keeps its own), else the language's main country (Germany, the United States,
// France).
QLocale ProgramLocale(int language, const QLocale& system);
// The property of a menu action that holds the key its entry shows without it being a shortcut.
inline constexpr char kShownKeyProperty[] = "shownKey";
// Sets the menu entry's caption, followed by the key it shows (after a tab, where a menu shows
// the keys of its entries) in the words of the program's language.
void SetMenuCaption(QAction& action, const QString& caption);

// What the main window asks of the layers above the core, in the order of its start-up and
// shut-down.
struct TMainServices {
    // Start-up and shut-down: the 101 shared serial-port objects are freed and their slots cleared.
    std::function<void()> FreeSerialPorts;
    // Start-up, once the main settings file is open (device table of the serial ports).
    std::function<void(TIniFile& mainSettings)> SettingsOpened;
    // Start-up, after the core's base classes: every component, element and driver class.
    std::function<void()> RegisterClasses;
    // Start-up: the platform libraries of HID devices.
    std::function<void()> LoadPlatformLibraries;
    // Start-up: the shared TCP registries and the MIDI device administrator.
    std::function<void()> CreateRegistries;
    // Shut-down: the platform libraries of HID devices are unloaded.
    std::function<void()> UnloadPlatformLibraries;
    // Shut-down: the TCP registries and the MIDI administrator are freed.
    std::function<void()> FreeRegistries;
    // Destruction: every vendor library that may have been loaded, in the program's order (the
    // gradient painter's included).
    std::function<void()> UnloadVendorLibraries;
    // Start-up: the hardware-links file is open (for the manufacturer information); destruction:
    // nullptr before the file is freed.
    std::function<void(TIniFile* hardwareLinks)> HardwareLinksOpened;
    // The web publishing of the front panel, stopped and started again around deleting objects.
    std::function<void()> StopWebPublishing;
    std::function<void()> StartWebPublishing;
    // The run's stop: web publishing to the window's mode again.
    std::function<void()> SetWebMode;
    // A hardware component is about to take another component's record: its driver is freed.
    std::function<void(TBauteil& component)> ReleaseHardwareDriver;
    // The root front-panel page of a new project, hidden until the front-panel window shows it
    // (empty: a page without front panel).
    std::function<std::unique_ptr<TDesignLink>()> CreateRootPage;

    // The front-panel window's part of projects and runs (each may be empty).
    struct TFrontPanelLink {
        // Another project is in use: the window takes its root page and applies its window block.
        std::function<void(TProject& project, bool opened)> ProjectReplaced;
        // Before a save: the root page is shown (unless a macro is saved), the window's state goes
        // into the project's window block.
        std::function<void(TProject& project, bool macro)> BeforeSave;
        // After an open and when the main window was first shown: the window is shown (not in
        // runtime mode) and its page refreshes its transparent elements.
        std::function<void(bool loaded)> AfterOpen;
        std::function<void()> MainWindowShown;
        // The run's steps of the window.
        std::function<void(bool running)> SetRunning;
        std::function<void()> RememberBounds;
        std::function<void()> UpdatePage;
        std::function<void()> Show;
        // The window itself (null while there is none): the packaged program waits for it to
        // be on the screen before its run starts, and its other windows stay over it.
        std::function<QWidget*()> Window;
        std::function<void()> BringToFront;
        // "Anzeigen": shown and in front, whatever took the window out of sight (minimised, moved
        // off the screen, unmapped by the window system while still counted as shown).
        std::function<void()> Reveal;
        // In front without taking the keys (the run ended from the window and the keys go back to
        // the main window).
        std::function<void()> Raise;
        std::function<void()> ResetElements;
        // The element values and window keys of the project's default settings file (run start
        // and stop with AutoSave), and the front panel's share of "Speichern unter".
        std::function<void(const std::string& projectFile)> LoadSettings;
        std::function<void(const std::string& projectFile)> SaveSettings;
        std::function<void(TProject& project, const std::string& settingsFile)> SaveProjectSettings;
        // Elements arrived on a page: the window adds tabs up to every element's panel when the
        // page belongs to the page it shows.
        std::function<void(TDesignLink& page)> CheckPanelNumbers;
        // The circuit's panel command (message 1147): show the tab, or print it with bit 12.
        std::function<void(int32_t command)> PanelCommand;
        // What the circuit reads of the window (its caption, the root page's active panel from 0,
        // whether the web-server companion runs) and the keys it presses on it.
        std::function<std::string()> Caption;
        std::function<int32_t()> ActivePanel;
        std::function<bool()> WebServerRunning;
        std::function<void(uint16_t key, uint8_t shift)> KeyDown;
        std::function<void(uint16_t key, uint8_t shift)> KeyUp;
        // The window shows the page (the run's stop: the page the main window edits).
        std::function<void(TDesignLink* page)> ShowDesign;
        // The window's share of the main settings file: applied on showing, taken at shut-down.
        std::function<void(const TMainSettings& settings)> ApplyMainSettings;
        std::function<void(TMainSettings& settings)> TakeMainSettings;
        // The "&Frontplatte" menu: a new panel (the root page's selected elements move onto it),
        // deleting the current panel, the setup dialog, printing and copying the panel.
        std::function<void()> AddPanel;
        std::function<void()> DeletePanel;
        std::function<void()> Setup;
        std::function<void()> Print;
        std::function<void()> Copy;
        // The number of panels (tabs), and whether the window shows the root page.
        std::function<int()> PanelCount;
        std::function<bool()> ShowsRootPage;
        // The window shows the page with its tool panel for new panels only on the root page; during
        // a run the root page is shown again in run mode.
        std::function<void(TDesignLink* page, bool running)> ShowBoardPage;
        // Every ten seconds: web publishing starts again when its link is down and it should be on.
        std::function<void(bool running)> WebReconnect;
    } FrontPanel;

    // Commands whose dialogs and operations other parts of the program bring; while one is empty
    // its menu item and tool button stay disabled.
    struct TCommandLink {
        std::function<void(TPlatine& board)> PrintBoard;  // "&Drucken..." (the board shown)
        std::function<void(TPlatine& mainBoard)> PartsList;  // "&Stückliste erstellen..."
        // "Schnell finden...": the creation key of a palette entry for the search index, "Hardware"
        // + the driver's class name for a hardware entry, else the entry's class name.
        std::function<std::string(const TBauteil& entry)> QuickSearch;
        std::function<void()> Package;                    // "&Compilieren..."
        // "Internet &Update..." and, quiet, the start-up check: the dialog owned by owner for the
        // running program's file; updateInfo follows its automatic-notification box.
        std::function<void(QWidget* owner, const QString& programFile, bool& updateInfo, bool quiet)> InternetUpdate;
    } Commands;
};

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    struct TOptions {
        // The running executable: its folder is the program folder, its file name decides the mode.
        QString ExecutablePath;
        // The command-line parameters (file names: the system's bytes), without the program name.
        std::vector<std::string> Parameters;
        // Editor mode shows the title picture while the program starts.
        bool ShowSplash = true;
    };

    TForm1(TMainServices services, TOptions options, QWidget* parent = nullptr);
    ~TForm1() override;

    // ---- program state
    bool RuntimeMode() const { return runtimeMode_; }
    const std::string& ProgramFolder() const { return programFolder_; }
    TProjectFiles& Projects() { return *projects_; }
    TRunControl& Run() { return *run_; }
    // How many components the windows of a run have stopped and started again since the program
    // started (WithComponentsStopped): what a look at the run's windows can be checked by.
    int RestartsByRunWindows() const { return restartsByRunWindows_; }
    TPlatine& MainBoard();
    TPlatine* ShownBoard() const;
    TBoardView& BoardView() { return *boardView_; }
    TBiboBox& BiboBox() { return *biboBox_; }
    TBibo& Bibo();
    TIniFile* MainSettings() { return mainSettings_.get(); }
    TIniFile* HardwareLinks() { return hardwareLinks_.get(); }
    const TMainSettings& Settings() const { return settings_; }
    THintBox& HintBox() { return *hintBox_; }
    // The parts-list window, made at start-up and hidden until the parts-list command shows it.
    TSList& PartsListWindow();
    // The output driving the wire of the board shown under the mouse (screen point), or nullptr:
    // outside the board area or with another window over it.
    TBauteilPin* HoveredWireDriver(QPoint globalMouse);
    // The run's value hint beside the mouse (screen point); an empty text hides it.
    void ShowValueHint(const std::string& text, QPoint globalMouse);
    // The hint box goes (its board or object went).
    void HideHints();

    // ---- palette
    const TLibraryGroupTable& LibraryGroups() const { return groups_; }
    const TLibraryMenu& LibraryMenu() const { return menu_; }
    std::string LibraryFolderPath() const;
    // The record shown in the palette (the palette button's tag).
    int ShownLibraryGroup() const { return shownGroup_; }
    // Shows a record of the group table in the palette (16 without a menu item).
    void ShowLibraryGroup(int record = kDefaultLibraryGroup);
    void NextLibraryGroup();      // "sb_BiboPlus"
    void PreviousLibraryGroup();  // "sb_BiboMinus"
    void SetTextOnly(bool on);    // "cb_NurText"
    void ToggleLibraryPanel();    // "CloseBibo"
    // The palette's item click: the board shown pastes the one-object stream at the mouse.
    void PastePaletteItem(QIODevice* stream);
    // Says each user library refused since the last look (no regular file, too large) by its name.
    void SayRefusedLibraries();
    // Says which palette libraries the quick search's index or the parts list could not read, each
    // once a program.
    void SayUnreadLibraries(const std::vector<TUnreadLibrary>& unread, bool partsList);

    // ---- quick search (MainSearch.cpp)
    // The index of every component name of the libraries (built at the first showing in editor
    // mode), shown in the search list.
    void BuildSearchIndex();
    TSearchIndex& SearchIndex() { return *searchIndex_; }
    TSearchPanel* SearchPanel() const { return searchPanel_; }
    // "SearchBtn": shows or hides the search panel; shown, the edit has the focus.
    void SearchBtnClick();
    // A name of the search list onto the board shown, following the mouse like a palette entry; a
    // fault (a class that is not registered) is reported.
    void AddSearchResult(const std::string& name);
    // The same for a creation key; throws EClassNotFound for a class that is not registered.
    void AddComponentByKey(const std::string& key);

    // ---- run
    // F9 (and the start button): when no run is active the start button is pressed and the run
    // starts once the current event has been handled.
    void StartRequest();
    // Esc (when running) and the stop button: the stop button is pressed and the run stops.
    void StopRequest();
    // "cbSpeed": 0 "Fast", 1 "Slow".
    void SetSpeedIndex(int index);
    // Disables (true) or enables the editing user interface.
    void LockUI(bool locked);
    // The window becomes the active one again (not while a modal dialog is open or the window is
    // hidden or minimised), so that its shortcuts answer without a click first.
    void TakeKeysBack();
    // What a window placed over this one must leave free (global coordinates): everything around
    // the board (menu, tool bar, run buttons, the palette with its group switch and quick search,
    // the board tabs) and the texts of the board shown.
    std::vector<QRect> KeepClearAreas() const;
    // What a window placed over this one never covers (global coordinates): above the board (menu
    // and tool bar) and beside it (run buttons, palette).
    std::vector<QRect> ControlAreas() const;
    // What a small window over the board should leave free, what matters most first (global
    // coordinates): the texts of the board shown, its components in view, those nearest a text
    // first (what a text explains lies beside it).
    std::vector<QRect> TextsAndTheirComponents() const;
    bool UILocked() const { return uiLocked_; }
    void SetStatusText(const std::string& text);
    QString StatusText() const;

    // ---- configuration
    // The configuration tree of the main board, shown modally.
    void ShowConfiguration();
    // "&Anwendung..." (Ctrl+I, "tb_Config") and the front-panel window's configuration button: the
    // configuration tree, during a run around a window of the run (WithComponentsStopped): a
    // component whose settings it changed starts again with them when it closes.
    void ConfigurationCommand();
    TObjektliste& Objektliste() { return *objektliste_; }

    // ---- commands of the menus, tool buttons and the component menu
    void CutCommand();            // "A&usschneiden"
    void CopyCommand();           // "Kopieren"
    void PasteCommand();          // "&Einfügen"
    void DuplicateCommand();      // "&Duplizieren"
    void SelectAllCommand();      // "&Alles auswählen"
    void TidyUpCommand();         // "Aufräumen"
    void DeleteCommand();         // "&Löschen" (only while the main window is the active window)
    void BringToFrontCommand();   // "Nach &vorne setzen"
    void SendToBackCommand();     // "Nach &hinten setzen"
    void PropertiesCommand();     // "Eigenschaften"
    void MirrorCommand();         // "Drehen"
    void ComponentHelpCommand();  // the component menu's help item
    void ManufacturerInfoCommand();  // "Weitere Informationen..."
    void HelpCommand();           // "&Hilfethemen..." and F1
    void NewProjectCommand();     // "&Neu", "ToolButton1", Ctrl+N
    void AddFrontPanelCommand();  // "&Hinzufügen"
    void ShowFrontPanelCommand(); // "&Anzeigen", "SB_Front", F12
    void ToggleGridCommand();     // "&Raster", "SB_Raster"
    void ToggleHintsCommand();    // "&Hinweistexte"
    void NewTextCommand();        // "Neuer Text"
    void ZoomCommand(int kind);   // 0 plus, 1 minus, 2 whole board, 3 all objects, 4 selected objects
    // "&Hardware...": the drivers' settings of the whole circuit through the hardware overview
    // dialog (see HardwareOverview.h); during a run a driver whose settings it changed starts
    // again with them.
    void HardwareOverviewCommand();
    // Runs the action (a window that changes the components' settings). During a run the run goes
    // on behind it (TRunWindow): a component the window leaves as it was goes on untouched, and each
    // one whose settings changed stops and starts again on its own when the action ends, as a
    // restart inside the run: one that fails is reported (its error, in the program's error
    // report) and stays stopped, and the run goes on with the others. An error of the action itself
    // is reported the same way, afterwards.
    void WithComponentsStopped(const std::function<void()>& action);
    void SupportedHardwareCommand();  // "Unterstütze Har&dware..."
    void UpdateCommand();             // "Internet &Update..."
    void ForumCommand();              // "Internet &Forum..."
    void InfoCommand();               // "I&nfo..."
    // The forum's address from the main settings file (OPTIONS, FORUM): only http and https
    // addresses; invalid when there is none.
    QUrl ForumAddress() const;

    // ---- macro files and macro windows
    void SaveAsMacroCommand();        // "Als Makro s&peichern..."
    void ImportMacroCommand();        // "&Makro importieren..."
    void EditMacroCommand();          // "Makro bearbeiten"
    void NextMacroWindowCommand();    // "&Nächstes", Ctrl+Tab
    void CloseMacroWindowCommand();   // "Makro&fenster schliessen", Ctrl+F4
    // Reads a macro file onto the target board as a new macro (named by the file, at most 10
    // characters) and selects it; with follow it then follows the mouse until placed. A file that
    // cannot be read shows its error (unless quiet) and leaves the board and its pages as they
    // were. The new macro, or nullptr.
    TMakro* ImportMacro(const std::string& fileName, bool follow, TPlatine& target, bool quiet = false);
    // The macro's inner board in a tab below the board (selected when already open).
    void OpenMacroWindow(TMakro& macro);
    // The tab bar: the board of the tab is shown with its page.
    void ShowBoardTab(int index);
    // The macro's tab and page name follow its name.
    void RenameMacroWindow(TMakro& macro);
    QTabBar* TabSet() const { return tabSet_; }
    // The macro palette: every ".mak" file of the macro folder, named by its file.
    void MakeMacroLibrary();
    const std::string& MacroFolder() const { return settings_.Macros; }
    // The macro folder's source file of each macro palette entry.
    const std::vector<std::string>& MacroPaletteFiles() const { return macroFiles_; }
    // A macro palette entry taken with the left button: imported, following the mouse.
    void ImportPaletteMacro(int entry);
    // "Makro löschen" for a macro palette entry: asks, deletes the file, rebuilds the palette.
    void DeleteMacroFile(int entry);
    // "SpeedBtnClick": tag 1 standard, 2 zoom, 3 wiring, for every open board.
    void SetModeButton(int tag);
    // "SB_Status" and "HintBtn".
    void SetComponentStates(bool on);
    bool ComponentStatesPressed() const;
    void SetComponentHints(bool on);
    // The enabling of the edit menu, the tool buttons and the component menu ("OnAktTools").
    void UpdateEditTools();
    // The front-panel window showed a page: its commands are enabled by it (nothing while the
    // window's objects go).
    void PanelPageShown();
    // The component menu at a screen point (the board's popup request); prepared, not shown,
    // with show false.
    void PopupComponentMenu(QPoint screen, bool show = true);
    // Keys of the window (the form previews every key): true when the key was taken.
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void FormKeyUp();
    // A menu item, tool button or component menu item by its form name.
    QAction* Action(const QString& name) const;
    QMenu* ComponentMenu() const { return bauteilMenu_; }
    // The boards open on the tab bar (the main board first) and the front-panel page that goes
    // with a board.
    const std::vector<TPlatine*>& OpenBoards() const { return openBoards_; }
    TDesignLink* CurrentPage();

    // ---- start-up and shut-down steps (public for the program's own use)
    // True once FormShow has run (or a packaged project that could not be loaded ended it).
    bool Shown() const { return shown_; }
    // What the program ends with: 1 when the packaged project could not be loaded, else 0.
    int ExitStatus() const { return packagedLoadFailed_ ? 1 : 0; }
    TCloseTimer& CloseTimer() { return *closeTimer_; }

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A wheel event delivered to `watched` is the palette panel's: the pointer is over the panel,
    // outside its search panel.
    bool OverPalettePanel(QObject* watched, const QWheelEvent* wheel) const;
    class TBoardHooksImpl;
    class TProjectHooksImpl;
    class TRunHooksImpl;
    friend class TBoardHooksImpl;
    friend class TProjectHooksImpl;
    friend class TRunHooksImpl;

    void FormCreate();
    void FormShow();
    // FormShow's steps that a packaged program takes before its window shows: the folders, then
    // the packaged project's load (false, with the failure said, when it cannot be loaded).
    void ReadFolders();
    bool LoadPackagedProject();
    // The packaged program's start: its project loaded, its front-panel window shown, and the run
    // started once that window is on the screen (its main window never shows).
    void StartPackagedProgram();
    void StartPackagedRun();
    bool FormCloseQuery();
    void FormDestroy();

    // Start-up steps, in the order FormCreate runs them.
    void CreateProgramObjects();
    void DetectRuntimeMode();
    void SetProgramFolder();
    void ShowSplash();
    void OpenSettingsFiles();
    void CreateLogicalPalette();
    void RegisterAllClasses();
    void CreateMainBoard();
    void CreatePalette();
    void CreateHintBoxAndRegistries();
    void ApplySpeedSetting();

    void CreateWidgets();
    QWidget* CreateToolBar(QWidget* parent);
    QWidget* CreateRunColumn(QWidget* parent);
    void CreatePalettePanel(QWidget* parent);
    void CreateSearchControls(QWidget* biboBar, QBoxLayout* barLayout, QBoxLayout* panelLayout);
    void ConnectRunControls();
    void ConnectPaletteControls();
    void CreateMenus();
    void ApplyLocalization();
    void BuildLibraryGroups();
    void RegisterBaseClasses();
    void ApplyOptions();
    // The window with its frame kept inside the screen's available area once the window manager's
    // frame is known (before that, the frame was estimated).
    void FitFrameOnScreen();
    // The board view's size changed: an opened project's board is zoomed to its objects again.
    void RefitOpenedBoard();
    void WriteSettings();
    void ShowHistoryEntries(const std::array<QString, 4>& captions);
    void ProjectInUse(bool opened);
    // The front-panel page that belongs to a board: its own page, the page of its macro, or the
    // root page of the project shown.
    TDesignLink* PageOfBoard(TPlatine& board);
    // Commands: menus, tool buttons, mode buttons, the component menu and their enabling.
    // A key the window's own key handling answers (`shownKey`) shows beside the entry without being
    // the action's shortcut, so that it never takes the key from a text field.
    QAction* AddCommand(QMenu* menu, const char* name, QKeySequence shortcut, std::function<void()> handler,
                        const QKeySequence& shownKey = QKeySequence());
    void CreateEditMenus();
    void CreateToolButtons(QWidget* toolBar);
    void CreateModeButtons(QWidget* column);
    void CreateComponentMenu();
    void PrepareMenus();
    void ApplyEditMode(uint8_t mode);
    void CreateProgressWindow();
    void CreateMacroMenuItems();
    // The project files' file dialog.
    std::optional<std::string> ChooseFileFor(const TFileDialogRequest& request);
    void PrepareLibraryMenu();
    void MacroPathChanged();
    // The tabs of the macro and of every macro inside it close (the macro goes).
    void CloseMacroBoards(TMakro& macro);
    void RemoveOpenBoard(int index);
    void UpdateSaveButtons();
    void UpdateBiboButton();
    void ShowPaletteError(const QString& message);

    TMainServices services_;
    TOptions options_;

    // Program state.
    std::string programFolder_;
    bool runtimeMode_ = false;
    int restartsByRunWindows_ = 0;
    bool shown_ = false;
    bool uiLocked_ = false;
    bool keysBackAfterRun_ = false;  // the run ended from another window: the keys come back here
    bool closing_ = false;
    bool packagedLoadFailed_ = false;
    bool packagedLoadTried_ = false;
    bool packagedRunStarted_ = false;
    bool progressWanted_ = false;  // the progress window is shown, or going to be
    bool fitFrameWhenKnown_ = false;       // the frame was estimated, or the window left maximised
    QRect normalBounds_;                   // where the window goes back to from maximised
    bool leavingMaximised_ = false;        // the window manager's size is not taken as the normal one
    bool refitOpenedBoardToView_ = false;  // the project opened at start keeps showing all objects
    bool hintsEnabled_ = true;  // "HINT": the window's tool tips
    TMainSettings settings_;

    // Objects of the main window.
    std::unique_ptr<TBoardHooksImpl> boardHooks_;
    std::unique_ptr<TProjectHooksImpl> projectHooks_;
    std::unique_ptr<TRunHooksImpl> runHooks_;
    std::unique_ptr<TIniFile> hardwareLinks_;
    std::unique_ptr<TIniFile> mainSettings_;
    std::unique_ptr<QBuffer> clipboard_;  // the board clipboard shared by all boards
    std::unique_ptr<TProjectFiles> projects_;
    std::unique_ptr<TRunControl> run_;
    std::unique_ptr<TBoardConfigSource> configSource_;  // the main board as the configuration tree's source
    std::vector<TPlatine*> openBoards_;
    TLibraryGroupTable groups_;
    TLibraryMenu menu_;
    int shownGroup_ = kDefaultLibraryGroup;
    QByteArray pendingPaste_;  // a palette entry taken while the mouse button is still down
    TInfoDlg* splash_ = nullptr;
    TCloseTimer* closeTimer_ = nullptr;
    THintBox* hintBox_ = nullptr;
    TObjektliste* objektliste_ = nullptr;  // "Objektliste", created at start-up

    // Widgets.
    QWidget* toolBar_ = nullptr;      // "ToolBar1"
    QLabel* status_ = nullptr;        // "Status"
    QComboBox* cbSpeed_ = nullptr;    // "cbSpeed"
    TKitSpeedButton* sbStart_ = nullptr;  // "SB_Start"
    TKitSpeedButton* sbStop_ = nullptr;   // "SB_Stop"
    TKitSpeedButton* sbHilo_ = nullptr;   // "SB_HILO"
    TKitSpeedButton* closeBibo_ = nullptr;   // "CloseBibo"
    QWidget* biboPanel_ = nullptr;       // "P_Bibo"
    TKitSpeedButton* biboButton_ = nullptr;  // "BiboButton"
    TKitSpeedButton* biboPlus_ = nullptr;    // "sb_BiboPlus"
    TKitSpeedButton* biboMinus_ = nullptr;   // "sb_BiboMinus"
    TKitSpeedButton* nurText_ = nullptr;     // "cb_NurText"
    QWidget* makroPathEdit_ = nullptr;   // "MakroPathEdit"
    QScrollArea* biboScroll_ = nullptr;  // "SB_Bibliothek"
    TBiboBox* biboBox_ = nullptr;
    TKitSpeedButton* searchBtn_ = nullptr;     // "SearchBtn"
    TSearchPanel* searchPanel_ = nullptr;  // "SearchPanel"
    std::unique_ptr<TSearchIndex> searchIndex_;
    std::set<std::string> unreadSaid_[2];  // the libraries said unread: by the search, by the parts list
    QMenu* popupBibo_ = nullptr;         // "PopupBibo"
    std::vector<QMenu*> headingMenus_;
    QSplitter* splitter_ = nullptr;
    TBoardView* boardView_ = nullptr;    // the board area
    QWidget* boardArea_ = nullptr;       // "Panel4": the board view and the tab bar
    QMenu* dateiMenu_ = nullptr;         // "Datei1"
    std::vector<QAction*> historyActions_;
    QMenu* bauteilMenu_ = nullptr;       // "BauteilMenu"
    QMenu* frontMenu_ = nullptr;         // "Frontplatte1"
    std::vector<QWidget*> modeButtons_;  // "StandardBtn", "ZoomBtn", "LineBtn" (tags 1, 2, 3)
    QWidget* sbFront_ = nullptr;         // "SB_Front"
    QWidget* sbStatus_ = nullptr;        // "SB_Status"
    QWidget* hintBtn_ = nullptr;         // "HintBtn"
    QTimer* timer10Sec_ = nullptr;       // "Timer10Sec"
    QWidget* progress_ = nullptr;        // "ProgressWindow"
    QWidget* sList_ = nullptr;           // the parts-list window
    bool ctrlLatch_ = false;             // a Ctrl shortcut acted; cleared by any key release
    QTabBar* tabSet_ = nullptr;          // "TabSet", parallel to openBoards_
    bool switchingTabs_ = false;
    std::vector<std::string> macroFiles_;  // source file of each macro palette entry
    std::string pendingMacro_;           // a macro entry taken while the mouse button is still down
    int deleteMacroEntry_ = -1;          // the entry "Makro löschen" acts on
};

}  // namespace nemrix
