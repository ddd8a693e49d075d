#pragma once
// TFrontplatte: the front-panel window. It shows the project's root page (or a macro's page) in
// its scroll box, one tab per front panel, a tool bar whose buttons the user chooses for the
// running look, and in the editing look a status bar with the grid, nudge and alignment tools. It
// applies the project's window block and takes its state back into it, dispatches keys to the
// hotkeys, selects panels on request of the circuit (message 1147) and shows element hints.
//
// Running (a run is on) and runtime mode (a packaged project runs) are independent; the editing
// look means neither.
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/files/FrontplWindowBlock.h"
#include "core/files/Startup.h"
#include "core/ui/PrinterService.h"
#include "frontpanel/Hotkeys.h"
#include "frontpanel/ui/FP_Designer.h"

class QScrollArea;
class QTabBar;
class QToolButton;
class QMenu;
class QAction;
class QHelpEvent;
class QKeyEvent;
class QImage;
class QLabel;
class QPainter;
class QTcpSocket;
class QTimer;

namespace nemrix {

class THintBox;
class TIniFile;
class TKitSimplePanel;
class TKitSpeedButton;
class TWrapRowLayout;
class TWebThread;
using TWebPage = std::vector<std::string>;

// Border styles of the window: 0 none, 1 single, 2 sizeable, 4 tool window, 5 sizeable tool
// window; and whether the minimise and maximise icons are offered.
struct TBorderStyle {
    int Style = 2;
    bool MinMax = true;
    bool operator==(const TBorderStyle&) const = default;
};

class TFrontplatte : public QWidget {
    Q_OBJECT
public:
    struct TOptions {
        bool OpenBtn = true, SaveBtn = true, DlgBtn = true, InternalBtn = false, HWBtn = false, HintBtn = false,
             PrintBtn = true, CopyBtn = true, HelpBtn = false, ToolTitel = false, Skalierbar = false,
             AutoSave = false, FullScreen = false, ShowHint = true;
        int ToolbarMode = 0;  // 0 open, 1 auto-hide, 2 closed
        std::string HelpFile;
        std::string IconFile;
    };

    explicit TFrontplatte(QWidget* parent = nullptr);
    ~TFrontplatte() override;

    // ---- state
    TOptions Options;
    std::string Title;
    bool RuntimeMode = false;
    bool Running() const { return running_; }
    bool EditingLook() const { return !running_ && !RuntimeMode; }
    TDesign* RootPage() const { return root_; }
    TDesign* ShownPage() const { return shown_; }
    TDesign* ActivePage() const { return shown_; }
    QRect SavedBounds;     // the editing geometry
    // A run's start: the window's bounds become the saved ones. Bounds the program did not give
    // the window (nor store in the default settings) were given by the user, and the run keeps
    // them: the default settings' older bounds do not take them back (LoadDefaultSettings).
    void RememberBounds();
    // The window is where the program put it last (placed, or from the project), not moved since.
    bool AtPlacedBounds() const { return geometry() == placedBounds_; }
    // Moves the window out of the way of another window and of the places (global coordinates)
    // it must leave free: beside the other window where the screen has room, otherwise over it
    // where it covers none of them (made smaller when it has to be); where nothing fits, smaller
    // still and never over `neverCover` (PlaceWindowClearOf). Unless `always`, a window that
    // covers none of them stays where it is. With `leastPreferClear`, a window that finds no room
    // of a useful size, or would cover most of `board` at such a size, takes its least size,
    // leaving free what it can of those, the first ones first. The new bounds become the saved ones.
    void PlaceClearOf(const QWidget& other, const std::vector<QRect>& keepClear, bool always,
                      const std::vector<QRect>& neverCover = {},
                      const std::optional<std::vector<QRect>>& leastPreferClear = std::nullopt,
                      const QRect& board = QRect());
    int WindowState = 0;   // 0 normal, 1 minimised, 2 maximised (of the window block)
    TFrontplWindowBlock Block;  // print and web values kept for their owners

    // Request events of the main window.
    std::function<void()> OnStopRequest, OnStartRequest, OnCloseRequest, OnHardwareRequest, OnConfigRequest;
    // Printing a panel at once (message 1147 with bit 12): captures the panel shown and prints it
    // with the stored settings (PrintRequest).
    std::function<void(int tab)> PrintPanel;
    // Where a print request of a running circuit reports that nothing could print (once per run);
    // the application's error report unless replaced.
    std::function<void(const QString& text)> OnRunError;
    // The pointer position the tool panel's timer reads (tests give their own).
    std::function<QPoint()> PointerPosition;
    // After the window has shown a page (the root page when a project comes, a macro's page):
    // the main window's commands that depend on the page shown are worked out again.
    std::function<void()> OnPageShown;

    // ---- pages
    // The project's root page becomes the window's (the window does not own it).
    void SetRootPage(TDesign* page);
    void ShowDesign(TDesign* page);
    void SetRunning(bool running);
    void SetEditMode(bool editing, TDesign* page);
    void ApplyWindowLook();
    static TBorderStyle ComputeBorderStyle(bool editingLook, bool running, bool runtimeMode, const TOptions& options);
    TBorderStyle BorderStyle() const { return border_; }

    // ---- window block
    // withBounds false: the window keeps its place and size (a new project's block).
    void ApplyWindowBlock(const TFrontplWindowBlock& block, bool withBounds = true);
    void TakeWindowBlock(TFrontplWindowBlock& block) const;
    // What a new project resets beyond its window block: the editing look (no run) and the
    // settings file chosen last.
    void ResetForNewProject();

    // ---- panels
    QTabBar* TabControl1 = nullptr;
    void TabControl1Change();
    void CheckeFrontplattenNummern();
    void DeleteAllElements();
    void NewPanel();
    // False (and the message) when the current panel still holds elements.
    bool DeletePanel();
    void MovePanel(int direction);  // -1 left, +1 right
    // The tab menu prepared as for opening.
    QMenu* TabMenu();

    // The settings dialog (title, colour, icon, options); its modal result.
    int SetupBtnClick();

    // ---- settings files ("*.EST" and the project's default settings file)
    // The project's file name (empty for an unsaved project); set by the main window.
    std::function<std::string()> ProjectFileName;
    // The settings-file dialog: the proposed name; nothing when cancelled. Unset: the toolkit's
    // dialog with the settings filter.
    std::function<std::optional<std::string>(bool save, const std::string& proposed)> ChooseSettingsFile;
    std::string LastSettingsFile;  // the settings file chosen last
    // "Einstellungen (*.EST)|*.EST" in the program's language.
    static std::string SettingsFilter();
    // Folder + title in upper case + "_Default.set"; "UNSAVED_Default.set" in the program folder
    // for an unsaved project.
    static std::string DefaultSettingsFileName(const std::string& projectFile);
    void WriteWindowSettings(TIniFile& ini);
    // fromSetList: position, size, state and FullScreen stay as they are.
    void ReadWindowSettings(TIniFile& ini, bool fromSetList);
    // F2: a settings file of the current values (dialog first); false when cancelled or hidden.
    bool SaveBtnClick();
    bool SaveSettingsFile(const std::string& fileName);
    // F3: the dialog, then LoadSettingsFile.
    bool OpenBtnClick();
    bool LoadSettingsFile(const std::string& fileName, bool fromSetList = false);
    void SaveDefaultSettings(const std::string& projectFile);
    // The window keys and the elements' sections into a settings file; its other sections stay.
    // False with the reason in error when it could not be written (a link or no regular file in
    // its place is refused).
    bool SaveSettingsInto(const std::string& fileName, QString* error = nullptr);
    void SaveWindowKeys(const std::string& projectFile);
    void LoadDefaultSettings(const std::string& projectFile);
    // The settings of the elements whose settings are no run values, as the default settings file
    // holds them (an in-memory file); nullptr during a run or without a root page.
    std::unique_ptr<TIniFile> PictureSettings();
    // Every key that changed since the picture (or went) is written into (removed from) the
    // project's default settings file, which the next run's start loads. Nothing without a
    // changed key, during a run, or while there is no such file (the start then loads nothing over
    // the elements) or it is refused (a link: read as empty). A file that cannot be written is
    // reported.
    void KeepChangedSettings(TIniFile& before);

    // ---- keys and messages
    void FormKeyDown(uint16_t key, uint8_t shift);
    void FormKeyUp(uint16_t key, uint8_t shift);
    void FPActivate(int lParam);  // message 1147
    // Message 1040: the hint at the pointer (window coordinates); empty hides it.
    void ShowElementHint(const std::string& text, QPoint pointer);
    THintBox* HintBox() const { return hintBox_; }

    // ---- printing and copying (the print settings live in Block)
    // The client area as the program's own widgets draw it: the tool panel at height 2, the parking
    // panel hidden; never read from the screen.
    QImage CapturePanel();
    // F4: the captured image on the clipboard, then the root page's transparent elements refreshed.
    void CopyBtnClick();
    // What a printout shows: the page shown with every one of its elements, whatever part of it
    // the window shows (the tool panel at height 2, as for the copy).
    QImage CapturePrintPage();
    // F5: the page through the print preview.
    void PrintBtnClick();
    // The preview protocol for the captured image; its result (6: printed). The preview's caption
    // names the panel.
    int ShowPrintPreview(const QImage& image);
    // The preview's caption without the printer: "Druckvorschau - " and the panel's name.
    QString PrintPreviewCaption() const;
    // The image printed at once with the stored settings, the job (the PDF's title) named after
    // the panel: where the preview's print goes (the PDF file chosen there or in the print
    // dialog, else the stored printer; without a printer and with `offerDialog` the print dialog
    // is offered first).
    TPrintOutcome PrintPanelImage(const QImage& image, bool offerDialog = false);
    // Where the panel's printout goes.
    TPrintTarget PrintTarget;
    // The circuit's print request: capture and print without a dialog; with no printer the text
    // goes to OnRunError, once per run.
    void PrintRequest();
    struct TPanelImagePlacement {
        double F = 1.0;      // scale of window pixels to canvas pixels
        QRect Image;         // where the image went on the canvas
        int HeadlineHeight = 0;
        int CommentHeight = 0;
    };
    // The image with headline and comment lines on a printer page or the preview's paint box
    // (centredBox: "Seitenmitte", the image in the middle of the box or page); the preview writes
    // the print offset (and, centred, the preview offset) back into Block.
    TPanelImagePlacement DrawPanelImage(QPainter& painter, QSize canvas, bool preview, const QImage& image,
                                        bool centredBox);

    // ---- tool panel and editing tools
    void ToolPanelTick();  // the one-second timer
    int ToolPanelHeight() const;
    int StatusbarHeight() const;
    // The status bar's height while open: a row of tools, or two where the window is too narrow
    // for one.
    int StatusbarOpenHeight() const;
    void SetGridStep(int step);
    void SetSnap(bool on);
    void SetGridVisible(bool on);
    void CursorClick(int tag);  // 1 left, 2 up, 3 down, 4 right
    void AlignClick(int kind);
    // The grid of the main settings file (on showing): shown, colour, and a size of 4, 8, 16 or
    // 32 presses its button; any other size releases the grid button (no snapping).
    void ApplyMainSettings(const TMainSettings& settings);
    // At shut-down: the grid (shown, colour, size; 1 without snapping), maximised and the bounds.
    void TakeMainSettings(TMainSettings& settings) const;

    // ---- help
    // The help button (only while shown): running, the help document HelpFile (a file of that
    // name in the program folder first), opened only as a document; stopped, the program's help.
    void HelpBtnClick();
    // The file a help or icon name of the panel stands for: a file of its file name in the program
    // folder first, then the name as it exists, then the data file it names (LocalFilePath,
    // ResolveDataFile); each in any letter case. Not found: the name as it exists (empty for none).
    static std::string PanelFilePath(const std::string& name);
    // The idle check: the hint box hides once the pointer (global) is outside the window.
    void HideHintOutside(QPoint globalPointer);

    // ---- web publishing (the link to the web-server companion; Frontpl_Web.cpp)
    // The link's socket; the web thread reads and writes it.
    QTcpSocket* WebClient = nullptr;
    int WebMode() const { return Block.WebMode; }
    // Stores the mode: 0 stops publishing; 1 starts it while a run is on, else stops it; 2 starts
    // it; other values are only stored.
    void SetWebMode(int mode);
    // Nothing in mode 0, nor in mode 1 while no run is on. Otherwise, unless the link is up or
    // being made: the old link is stopped, a new web thread serves the client, which connects
    // (asynchronously). When no companion answers and none we started still runs, the companion
    // of the local settings is started and the link tried once more a second later.
    void StartWebPublishing();
    // The link is closed and its web thread ended.
    void StopWebPublishing();
    bool WebConnected() const;
    // The web-server companion runs as the window knows it: the link is up, or the companion it
    // started last still runs.
    bool WebServerRunning() const;
    // Whether the link is connected or being made.
    bool WebLinkActive() const;
    TWebThread* WebThread() const;
    // The page of one panel for the companion: nothing in mode 0; else the element names
    // refreshed, the frame, and the root page's published elements of the panel (the details of
    // the element named by request when it is not empty).
    void BuildWebPage(int panel, const std::string& request, TWebPage& page);
    // Font, background, title, caption, the tab links and the help link; nothing in mode 0.
    void WriteWebPageFrame(int panel, TWebPage& page);
    // Starting the companion: the program file and its arguments; true when it started. Unset:
    // the program started detached.
    std::function<bool(const std::string& program, const std::vector<std::string>& arguments)> LaunchCompanion;
    // Whether the companion started last still runs. Unset: its process is looked up.
    std::function<bool()> CompanionRunning;
    // A link refused for safety is reported here (once until a link succeeds); the application's
    // error report unless replaced.
    std::function<void(const QString& text)> OnWebError;

    // ---- icon and buttons
    // The window's icon from the file the name stands for (PanelFilePath); none that loads: the
    // application's icon, and IconFile is cleared.
    void SetIconFile(const std::string& name);
    // The tool bar's buttons, and the status bar's speed buttons.
    QToolButton* Button(const std::string& name) const;
    TKitSpeedButton* SpeedButton(const std::string& name) const;
    bool ButtonVisible(const std::string& name) const;
    // Whether the window's size is held for a border the user cannot size.
    bool SizeHeld() const { return freeSize_.has_value(); }
    TKitSimplePanel* ToolPanel() const { return toolPanel_; }
    QWidget* HiddenPanel() const { return hiddenPanel_; }
    QWidget* Statusbar() const { return statusbar_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateWidgets();
    void TranslateCaptions();
    void ShowTabBar();
    // The shown page's size: the root page with the full screen on takes the screen's size (less
    // two pixels of height) outside the editing look; every other page fills the window.
    void SizeShownPage();
    void SetButtonClick(const std::string& name, std::function<void()> click);
    // The grid colour on the face of its button.
    void ShowGridColor();
    // The web address beside the tabs follows the publishing mode.
    void ShowWebAddress();

    friend class TWebThread;
    void WebConnectFailed();
    void WebConnectedCheck();
    // The companion started last still runs (CompanionRunning when set).
    bool CompanionStillRuns() const;
    void ReportWebError(const QString& text);
    // The shared root-page name set again and the full names of all elements refreshed.
    void RefreshWebNames();
    bool RunsNow() const { return running_; }

    // A border that is not sizeable (the running look without "Grösse einstellbar") holds the
    // window at its size: its least and greatest size are that size, which the window manager
    // reads as not resizable. The program's own placing frees it first and holds it again after.
    void HoldSizeForBorder();
    void FreeHeldSize();
    struct TSizeLimits {
        QSize Min, Max;
    };
    std::optional<TSizeLimits> freeSize_;  // the limits before the size was held

    bool running_ = false;
    bool printErrorReported_ = false;
    QPointer<TWebThread> webThread_;
    int64_t companionPid_ = 0;
    bool webErrorReported_ = false;
    bool webRetryPending_ = false;  // the companion was started; the link is tried again soon
    bool webRetrying_ = false;      // that second try is under way
    QPointer<TDesign> root_;   // the project's root page (the project owns it)
    QPointer<TDesign> shown_;
    TBorderStyle border_;
    QRect placedBounds_;               // the bounds the program gave the window or stored last
    std::optional<QRect> userBounds_;  // the user's bounds at a run's start (RememberBounds)
    int gridStep_ = 16;  // the chosen step while snapping
    bool snap_ = true;
    QLabel* webAddress_ = nullptr;  // the published panels' address while publishing is on
    TKitSimplePanel* toolPanel_ = nullptr;  // "NewToolPanel"
    QWidget* toolBar_ = nullptr;
    QWidget* statusbar_ = nullptr;
    TWrapRowLayout* statusRows_ = nullptr;  // the status bar's groups of tools
    QScrollArea* scrollBox_ = nullptr;
    QWidget* hiddenPanel_ = nullptr;
    THintBox* hintBox_ = nullptr;
    // Raises the window once more after the window manager has restacked the main window.
    QTimer* raiseAgain_ = nullptr;
    QMenu* tabMenu_ = nullptr;
    QAction *menuLeft_ = nullptr, *menuRight_ = nullptr;
    std::map<std::string, QWidget*> buttons_;  // by name: tool buttons and speed buttons
    // A key that a widget leaves goes on to its parents, each of which the application's filter
    // sees: the key event acted on last and where it was, so that it acts once.
    struct TKeySeen {
        const QEvent* Event = nullptr;
        int Type = 0;
        int Key = 0;
        QPointer<QWidget> At;
    } keySeen_;
    bool FirstSightOfKey(QWidget* at, const QKeyEvent* key);
    // Whether the widget lies in the open list of a drop-down box of this window (the list is a
    // window of its own while it is open).
    bool InOwnDropDownList(const QWidget* w) const;
    // During a run: the hint of the element under the pointer as a tool tip, while hints are on.
    bool ElementToolTip(QWidget* at, QHelpEvent* help);
};

}  // namespace nemrix
