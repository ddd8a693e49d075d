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
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <QRect>
#include <vector>

#include "core/LibraryGroups.h"
#include "core/Startup.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QScrollArea;
class QSplitter;
class QToolButton;
class QWidget;

namespace nemrix {

class TBauteil;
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
class TObjektliste;
class TPlatine;
class TProjectFiles;
class TRunControl;
class TKitSpeedButton;

// Qt's own texts (file dialogs, standard buttons) in the language (0 German, 1 English,
// 2 French), replacing those installed before; nothing when the translations are missing.
void InstallQtTranslations(int language);

// A window rectangle fitted into the screens' available areas: on the screen it overlaps most
// (the first one when it is off every screen), no larger than that area, and moved inside it.
QRect FitIntoScreens(const QRect& wanted, const std::vector<QRect>& available);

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
        std::function<void()> BringToFront;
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
        // The window shows the page (the run's stop: the page the main window edits).
        std::function<void(TDesignLink* page)> ShowDesign;
        // The window's share of the main settings file: applied on showing, taken at shut-down.
        std::function<void(const TMainSettings& settings)> ApplyMainSettings;
        std::function<void(TMainSettings& settings)> TakeMainSettings;
    } FrontPanel;
};

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    struct TOptions {
        // The running executable: its folder is the program folder, its file name decides the mode.
        QString ExecutablePath;
        // The command-line parameters (Windows-1252), without the program name.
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
    TPlatine& MainBoard();
    TPlatine* ShownBoard() const;
    TBoardView& BoardView() { return *boardView_; }
    TBiboBox& BiboBox() { return *biboBox_; }
    TBibo& Bibo();
    TIniFile* MainSettings() { return mainSettings_.get(); }
    TIniFile* HardwareLinks() { return hardwareLinks_.get(); }
    const TMainSettings& Settings() const { return settings_; }
    THintBox& HintBox() { return *hintBox_; }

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
    bool UILocked() const { return uiLocked_; }
    void SetStatusText(const std::string& text);
    QString StatusText() const;

    // ---- configuration
    // "&Anwendung..." (Ctrl+I): the configuration tree of the main board, shown modally.
    void ShowConfiguration();
    TObjektliste& Objektliste() { return *objektliste_; }

    // ---- start-up and shut-down steps (public for the program's own use)
    // True once FormShow has run.
    bool Shown() const { return shown_; }
    TCloseTimer& CloseTimer() { return *closeTimer_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class TBoardHooksImpl;
    class TProjectHooksImpl;
    class TRunHooksImpl;
    friend class TBoardHooksImpl;
    friend class TProjectHooksImpl;
    friend class TRunHooksImpl;

    void FormCreate();
    void FormShow();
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
    void ConnectRunControls();
    void ConnectPaletteControls();
    void CreateMenus();
    void ApplyLocalization();
    void BuildLibraryGroups();
    void RegisterBaseClasses();
    void ApplyOptions();
    void WriteSettings();
    void ShowHistoryEntries(const std::array<std::string, 4>& captions);
    void ProjectInUse(bool opened);
    // The front-panel page that belongs to a board: its own page, the page of its macro, or the
    // root page of the project shown.
    TDesignLink* PageOfBoard(TPlatine& board);
    void UpdateBiboButton();
    void ShowPaletteError(const std::string& message);

    TMainServices services_;
    TOptions options_;

    // Program state.
    std::string programFolder_;
    bool runtimeMode_ = false;
    bool shown_ = false;
    bool uiLocked_ = false;
    bool closing_ = false;
    bool packagedLoadFailed_ = false;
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
    QToolButton* closeBibo_ = nullptr;   // "CloseBibo"
    QWidget* biboPanel_ = nullptr;       // "P_Bibo"
    QToolButton* biboButton_ = nullptr;  // "BiboButton"
    QToolButton* biboPlus_ = nullptr;    // "sb_BiboPlus"
    QToolButton* biboMinus_ = nullptr;   // "sb_BiboMinus"
    QToolButton* nurText_ = nullptr;     // "cb_NurText"
    QWidget* makroPathEdit_ = nullptr;   // "MakroPathEdit"
    QScrollArea* biboScroll_ = nullptr;  // "SB_Bibliothek"
    TBiboBox* biboBox_ = nullptr;
    QMenu* popupBibo_ = nullptr;         // "PopupBibo"
    std::vector<QMenu*> headingMenus_;
    QSplitter* splitter_ = nullptr;
    TBoardView* boardView_ = nullptr;    // the board area
    QMenu* dateiMenu_ = nullptr;         // "Datei1"
    std::vector<QAction*> historyActions_;
};

}  // namespace nemrix
