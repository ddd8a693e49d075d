#include "core/ui/Main.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>
#include <QKeyEvent>
#include <QProgressBar>
#include <QTabBar>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <limits>
#include <exception>
#include <functional>

#include "core/board/BT_Makro.h"
#include "core/board/BT_Textlabel.h"
#include "core/ui/DialogHelp.h"
#include "core/ui/OutsideActionsDialog.h"
#include "core/ui/SmallScreenLayouts.h"
#include "core/model/Bauteil.h"
#include "core/palette/Bibo.h"
#include "core/palette/SearchIndex.h"
#include "core/board/BoardHooks.h"
#include "core/board/BoardConfigTree.h"
#include "core/editor/BoardEditor.h"
#include "core/editor/BoardRender.h"
#include "core/board/Bt_pin.h"
#include "core/model/ClassRegistry.h"
#include "core/stream/Codepage.h"
#include "core/board/DesignBlock.h"
#include "core/model/Globals.h"
#include "core/model/GrundBT.h"
#include "core/stream/IniFile.h"
#include "core/model/Iobt.h"
#include "core/run/Netze.h"
#include "core/stream/ObjectStream.h"
#include "core/files/FileErrors.h"
#include "core/files/ProjectFile.h"
#include "core/model/Props.h"
#include "core/run/RetainedStates.h"
#include "core/run/RunControl.h"
#include "core/board/Schaltung.h"
#include "core/board/Segment.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "core/ui/BiboBox.h"
#include "core/ui/BoardView.h"
#include "core/ui/IUpdater.h"
#include "core/ui/CloseTimer.h"
#include "core/ui/Dlg_Tree.h"
#include "core/ui/Hintbox.h"
#include "core/ui/MainText.h"
#include "platform/FileName.h"
#include "platform/LibraryApproval.h"
#include "core/ui/ScreenFit.h"
#include "core/ui/SearchPanel.h"
#include "core/ui/ToolGlyphs.h"
#include "core/ui/info_dlg.h"
#include "core/ui/DLG_Stueckliste.h"
#include "uikit/ui/KitBrowseEdit.h"
#include "uikit/KitStartup.h"
#include "uikit/ui/KitSpeedButton.h"
#include "uikit/ui/KitTextKeys.h"
#include "uikit/ui/KitDialogRunner.h"
#include "uikit/ui/KitFileDialog.h"
#include "uikit/ui/KitMessageBox.h"

namespace nemrix {

namespace {

constexpr char kMessageCaption[] = "Tessoran";

using mainui::FormGerman;
using mainui::Q;

// The window's logical palette (red, green, blue): entry 1 is the boards' background, entry 2
// their grid.
constexpr int kLogicalPalette[4][3] = {{230, 240, 248}, {255, 255, 246}, {230, 230, 230}, {220, 220, 250}};
QColor PaletteEntry(int i) { return QColor(kLogicalPalette[i][0], kLogicalPalette[i][1], kLogicalPalette[i][2]); }

// "Projekt|*.prj|Makro|*.mak" as a Qt filter list.
QString QtFilter(const std::string& filter, int index, QString* selected) {
    QStringList parts = Q(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        filters << parts[i] + QStringLiteral(" (") + parts[i + 1].replace(QLatin1Char(';'), QLatin1Char(' ')) +
                       QStringLiteral(")");
    }
    if (selected != nullptr && index >= 1 && index <= filters.size()) *selected = filters[index - 1];
    return filters.join(QStringLiteral(";;"));
}

// A flat button of the palette bar or the left column; a toggle has a group of its own (one that no
// other button of its parent has) and can be released.
TKitSpeedButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int toggleGroup = 0) {
    auto* b = new TKitSpeedButton(parent);
    b->setObjectName(QLatin1String(name));
    b->SetCaption(caption);
    b->SetButtonStyle(TKitUserButtonStyle::ubsFlat);
    b->SetColor(clBtnFace);
    if (toggleGroup != 0) {
        b->SetGroupIndex(toggleGroup);
        b->SetAllowAllUp(true);
    }
    b->setFixedHeight(22);
    b->setMinimumWidth(23);
    return b;
}

// A flat run button of the left column, latching in its group.
TKitSpeedButton* MakeRunButton(QWidget* parent, const char* name, const QString& caption, int group) {
    auto* b = new TKitSpeedButton(parent);
    b->setObjectName(QLatin1String(name));
    b->SetCaption(caption);
    b->SetButtonStyle(TKitUserButtonStyle::ubsFlat);
    b->SetColor(clBtnFace);
    b->SetGroupIndex(group);
    b->setFixedSize(48, 25);
    return b;
}

// The buttons of a question box in the program's language.
void SetButtonTexts(QMessageBox& box) {
    const char* const texts[3] = {ByLanguage("&Ja", "&Yes", "&Oui"), ByLanguage("&Nein", "&No", "&Non"),
                                  ByLanguage("Abbrechen", "Cancel", "Annuler")};
    const QMessageBox::StandardButton buttons[3] = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    for (int i = 0; i < 3; ++i) {
        if (QAbstractButton* b = box.button(buttons[i])) b->setText(QString::fromLatin1(texts[i]));
    }
}

// Whether a key typed while `widget` of the main window has the focus stays with it rather than
// reaching the window: the keys a text field edits with, and the plain keys another input widget
// uses (the palette's, a list's, the speed box's moving keys, Del). With Shift or Ctrl such a key is
// the window's when the window has a command on it (Shift+PgUp brings the board's selection to the
// front, Ctrl+A selects its components); one the window has no command on goes on to the widget.
bool MainWidgetKeepsKey(const QWidget* widget, const QKeyEvent& key) {
    if (widget == nullptr) return false;
    if (KitFieldKeepsKey(KitTextFieldKind(widget), key.key(), key.modifiers())) return true;
    if ((key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) != 0) return false;
    return KitInputKeepsKey(KitInputWidgetKind(widget), key.key(), key.modifiers());
}

}  // namespace

// =============================================================================== hooks

namespace {

// Calls `then` once `window` is on the screen (exposed by the window system), from the event loop;
// where the window system does not expose it (a window put on another workspace), once the wait
// is over.
class TWhenOnScreen : public QObject {
public:
    static constexpr int kLongestWaitMs = 3000;

    TWhenOnScreen(QWidget& window, std::function<void()> then) : QObject(&window), then_(std::move(then)) {
        if (QWindow* native = window.windowHandle(); native != nullptr && native->isExposed()) {
            Fire();
            return;
        }
        window.installEventFilter(this);
        if (QWindow* native = window.windowHandle()) native->installEventFilter(this);
        QTimer::singleShot(kLongestWaitMs, this, [this] { Fire(); });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose) {
            auto* native = qobject_cast<QWindow*>(watched);
            if (native != nullptr && native->isExposed()) Fire();
        } else if (event->type() == QEvent::WinIdChange && watched == parent()) {
            // A new native window (a new frame): the wait goes on with it.
            if (QWindow* native = static_cast<QWidget*>(parent())->windowHandle()) native->installEventFilter(this);
        }
        return false;
    }

private:
    void Fire() {
        if (fired_) return;
        fired_ = true;
        // Not inside the window system's event: the run's start lets messages through.
        QTimer::singleShot(0, parent(), [then = std::move(then_)] { then(); });
        deleteLater();
    }

    std::function<void()> then_;
    bool fired_ = false;
};

void WhenOnScreen(QWidget& window, std::function<void()> then) { new TWhenOnScreen(window, std::move(then)); }

}  // namespace

// What a board asks of the main window.
class TForm1::TBoardHooksImpl : public TPanelBoardHooks {
public:
    explicit TBoardHooksImpl(TForm1& form) : form_(form) {}

    void RepaintObject(TPlatine& board, TBauteil& object) override {
        if (form_.boardView_ != nullptr && form_.boardView_->Board() == &board) form_.boardView_->RedrawObject(&object);
    }
    void InvalidateArea(TPlatine& board, const TRect& area) override {
        if (form_.boardView_ != nullptr && form_.boardView_->Board() == &board) form_.boardView_->InvalidateBoardArea(area);
    }
    void ShowHint(TPlatine& board, const std::string& text) override {
        if (form_.boardView_ != nullptr) form_.boardView_->ShowHintText(text);
    }
    bool AskYesNo(const std::string& caption, const std::string& text) override {
        return KitMessageBox(&form_, QMessageBox::Question, Q(caption), Q(text), QMessageBox::Yes | QMessageBox::No,
                             QMessageBox::NoButton, SetButtonTexts) == QMessageBox::Yes;
    }
    void CopySelectionPicture(TPlatine& board) override { CopySelectionPictureToClipboard(board); }
    void PopupRequest(TPlatine& board) override {
        if (form_.boardView_ != nullptr && form_.boardView_->Board() == &board) form_.PopupComponentMenu(QCursor::pos());
    }
    void ModeChanged(TPlatine& board) override {
        if (form_.boardView_ != nullptr && form_.boardView_->Board() == &board) form_.ApplyEditMode(board.EditMode);
    }
    void AktTools(TPlatine&) override { form_.UpdateEditTools(); }
    // A macro read from a stream: its page and inner board as the front panel has them; its
    // property dialog renames its tab and page.
    void MacroRead(TMakro& macro, QIODevice* stream, TReader& reader, TPlatine& board, uint8_t version) override {
        TPanelBoardHooks::MacroRead(macro, stream, reader, board, version);
        TForm1* form = &form_;
        macro.OnNameChanged = [form](TMakro* m) { form->RenameMacroWindow(*m); };
    }
    // A macro that goes closes its tabs and those of the macros inside it.
    void ComponentRemoved(TPlatine& board, TIOBauteil& component) override {
        // A hint shown for the component goes with it.
        form_.HideHints();
        if (auto* macro = dynamic_cast<TMakro*>(&component)) form_.CloseMacroBoards(*macro);
        TPanelBoardHooks::ComponentRemoved(board, component);
    }
    void ProgressCaption(const std::string& caption) override {
        if (form_.progress_ != nullptr) form_.progress_->setWindowTitle(Q(caption));
    }
    void ProgressPosition(int percent) override {
        if (form_.progress_ == nullptr) return;
        if (auto* bar = form_.progress_->findChild<QProgressBar*>()) bar->setValue(percent);
    }
    void ProgressShow() override {
        if (form_.progress_ == nullptr) return;
        // The packaged program's window on the screen is its front panel: the window stays over it.
        QWidget* panel = form_.runtimeMode_ && form_.services_.FrontPanel.Window ? form_.services_.FrontPanel.Window()
                                                                                  : nullptr;
        if (panel != nullptr && panel->windowHandle() != nullptr) {
            form_.progress_->winId();
            form_.progress_->windowHandle()->setTransientParent(panel->windowHandle());
        }
        form_.progressWanted_ = true;
        form_.progress_->show();
    }
    void ProgressClose() override {
        form_.progressWanted_ = false;
        QWidget* window = form_.progress_;
        if (window == nullptr || !window->isVisible()) return;
        // A window taken off the screen before the window manager has put it there is left
        // half-made by some (its frame stays, or it comes back later): it goes once it is on the
        // screen, unless it is wanted again by then.
        if (window->windowHandle() != nullptr && window->windowHandle()->isExposed()) {
            window->hide();
            return;
        }
        TForm1* form = &form_;
        WhenOnScreen(*window, [form] {
            if (!form->progressWanted_ && form->progress_ != nullptr) form->progress_->hide();
        });
    }
    void PlacingStarted(TPlatine& board) override {
        if (form_.boardView_ != nullptr && form_.boardView_->Board() == &board) form_.boardView_->Editor().PlacingStarted();
    }
    void Changed(TPlatine& board) override {
        if (form_.boardView_ != nullptr && form_.boardView_->Board() == &board) form_.boardView_->ScrollChanged();
    }
    void ReleaseHardwareDriver(TBauteil& component) override {
        if (form_.services_.ReleaseHardwareDriver) form_.services_.ReleaseHardwareDriver(component);
    }
    // Handled once the step that raised it has ended. The main window closes as it does for the
    // user (a run stops first, the program closes a second later). Addressed to the front-panel
    // window, the request stops the run and leaves the windows open (the front-panel window's
    // rule for a close request during a run in the editor).
    void CloseRequest(TPlatine&, TCloseTarget target) override {
        TForm1* form = &form_;
        QTimer::singleShot(0, form, [form, target] {
            if (target == TCloseTarget::MainWindow) {
                form->close();
            } else if (form->run_->Running()) {
                form->StopRequest();
            }
        });
    }

    // The current page: the board's own page, its macro's page, or the root page of the project.
    TDesignLink* CurrentPage(TPlatine& board) override { return form_.PageOfBoard(board); }
    void CheckPanelNumbers(TDesignLink& page) override {
        if (form_.services_.FrontPanel.CheckPanelNumbers) form_.services_.FrontPanel.CheckPanelNumbers(page);
    }
    void PanelCommand(TPlatine&, int32_t command) override {
        if (form_.services_.FrontPanel.PanelCommand) form_.services_.FrontPanel.PanelCommand(command);
    }
    std::string PanelCaption(TPlatine&) override {
        return form_.services_.FrontPanel.Caption ? form_.services_.FrontPanel.Caption() : std::string();
    }
    int32_t ActivePanel(TPlatine&) override {
        return form_.services_.FrontPanel.ActivePanel ? form_.services_.FrontPanel.ActivePanel() : 0;
    }
    bool WebServerRunning(TPlatine&) override {
        return form_.services_.FrontPanel.WebServerRunning && form_.services_.FrontPanel.WebServerRunning();
    }
    void PanelKeyDown(TPlatine&, uint16_t key, uint8_t shift) override {
        if (form_.services_.FrontPanel.KeyDown) form_.services_.FrontPanel.KeyDown(key, shift);
    }
    void PanelKeyUp(TPlatine&, uint16_t key, uint8_t shift) override {
        if (form_.services_.FrontPanel.KeyUp) form_.services_.FrontPanel.KeyUp(key, shift);
    }

private:
    TForm1& form_;
};

// What the project files ask of the main window and the user.
class TForm1::TProjectHooksImpl : public TProjectHooks {
public:
    explicit TProjectHooksImpl(TForm1& form) : form_(form) {}

    std::unique_ptr<TProject> CreateProject() override {
        std::unique_ptr<TProject> project = TProjectHooks::CreateProject();
        if (form_.services_.CreateRootPage) {
            if (std::unique_ptr<TDesignLink> page = form_.services_.CreateRootPage()) {
                project->RootPage = std::move(page);
                project->MainBoard->Page = project->RootPage.get();
            }
        }
        project->MainBoard->SetHooks(form_.boardHooks_.get());
        project->MainBoard->ClipboardStream = form_.clipboard_.get();
        return project;
    }
    // A macro file holds the board shown with its page.
    TPlatine* ShownBoard(TProject& project) override {
        TPlatine* shown = form_.ShownBoard();
        return shown != nullptr ? shown : project.MainBoard.get();
    }
    TDesignLink* PageOfBoard(TProject&, TPlatine& board) override { return form_.PageOfBoard(board); }
    void MacroSaved(const std::string& folder) override {
        form_.settings_.Macros = folder.empty() || folder.back() == '/' ? folder : folder + "/";
        form_.MakeMacroLibrary();
    }
    void SaveProjectSettings(TProject& project, const std::string& settingsFile) override {
        if (form_.services_.FrontPanel.SaveProjectSettings) {
            form_.services_.FrontPanel.SaveProjectSettings(project, settingsFile);
        }
        // Kept beside the project: only a regular file in its own place is written.
        TIniFile ini(settingsFile, false, platform::Links::Refuse);
        SaveStates(*project.MainBoard, ini);
        if (!ini.UpdateFile() && ini.Refusal() != platform::RegularFileError::None) {
            ShowErrorMessage(RefusedWriteMessage(settingsFile, ini.Refusal()));
        }
    }
    void BeforeOpen() override {
        if (form_.boardView_ != nullptr) form_.boardView_->hide();
    }
    void ProjectReplaced(TProject& project, bool opened) override {
        TPlatine* board = project.MainBoard.get();
        // Nothing of the previous project is described any more.
        form_.HideHints();
        form_.refitOpenedBoardToView_ = false;
        // The configuration window lets go of the previous main board before it goes.
        if (form_.objektliste_ != nullptr) form_.objektliste_->SetBoard(nullptr);
        form_.configSource_ = std::make_unique<TBoardConfigSource>(*board);
        // The grid is the main window's option: the new main board keeps it; so are the live
        // displays of the run, which the new board takes from their buttons.
        board->BoardGrid = form_.openBoards_.empty() ? form_.settings_.Raster : form_.openBoards_.front()->BoardGrid;
        if (form_.sbHilo_ != nullptr) board->ShowWireLevels = form_.sbHilo_->Pressed();
        if (form_.sbStatus_ != nullptr) board->ShowComponentStates = form_.ComponentStatesPressed();
        form_.openBoards_.assign(1, board);
        if (form_.tabSet_ != nullptr) {
            form_.switchingTabs_ = true;
            while (form_.tabSet_->count() > 1) form_.tabSet_->removeTab(form_.tabSet_->count() - 1);
            form_.tabSet_->setCurrentIndex(0);
            form_.switchingTabs_ = false;
        }
        if (form_.boardView_ != nullptr) {
            form_.boardView_->SetBoard(board);
            if (opened) form_.boardView_->Editor().ZoomToObjects(false);
            form_.boardView_->viewport()->update();
        }
        SetShownBoard(board);
        if (form_.run_) form_.run_->SetRootBoard(board);
        if (form_.services_.FrontPanel.ProjectReplaced) form_.services_.FrontPanel.ProjectReplaced(project, opened);
        if (form_.tabSet_ != nullptr) form_.UpdateSaveButtons();
        form_.UpdateEditTools();
    }
    void BeforeSave(TProject& project, bool macro) override {
        if (form_.services_.FrontPanel.BeforeSave) form_.services_.FrontPanel.BeforeSave(project, macro);
    }
    void AfterOpen(bool loaded) override {
        // The board first: the front-panel window is placed clear of its texts.
        if (form_.boardView_ != nullptr) form_.boardView_->show();
        if (form_.services_.FrontPanel.AfterOpen) form_.services_.FrontPanel.AfterOpen(loaded);
    }
    TAnswer AskYesNoCancel(const std::string& caption, const std::string& text) override {
        const int answer = KitMessageBox(&form_, QMessageBox::Question, Q(caption), Q(text),
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                         QMessageBox::NoButton, SetButtonTexts);
        if (answer == QMessageBox::Yes) return TAnswer::Yes;
        if (answer == QMessageBox::No) return TAnswer::No;
        return TAnswer::Cancel;
    }
    void ShowError(const std::string& message) override {
        KitMessageBox(&form_, QMessageBox::Critical, QLatin1String(kMessageCaption), Q(message));
    }
    void ShowErrorMessage(const QString& message) override {
        KitMessageBox(&form_, QMessageBox::Critical, QLatin1String(kMessageCaption), message);
    }
    std::optional<std::string> ChooseFile(const TFileDialogRequest& request) override {
        QString selected;
        const QString filter = QtFilter(request.Filter, request.FilterIndex, &selected);
        TKitFileDialog dialog(&form_, Q(request.Title), PathToQ(request.InitialDir), filter);
        if (request.Save) {
            dialog.PrepareSave(Q(request.DefaultExt));
        } else {
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
            if (!request.DefaultExt.empty()) dialog.setDefaultSuffix(Q(request.DefaultExt));
        }
        if (!selected.isEmpty()) dialog.selectNameFilter(selected);
        if (!request.OverwritePrompt) dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (KitRunDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return PathFromQ(dialog.selectedFiles().first());
    }
    void SetCaption(const std::string& caption) override { form_.setWindowTitle(Q(caption)); }
    void SetTitle(const QString& title) override { form_.setWindowTitle(title); }
    void SetWaitCursor(bool on) override {
        if (on) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            ++waitCursors_;
        } else if (waitCursors_ > 0) {
            QApplication::restoreOverrideCursor();
            --waitCursors_;
        }
    }
    void ShowHistoryNames(const std::array<QString, 4>& captions) override { form_.ShowHistoryEntries(captions); }
    bool AllowOutsideActions(const std::string& projectFile, const QStringList& actions) override {
        return TOutsideActionsDialog::Ask(projectFile, actions, &form_);
    }

private:
    TForm1& form_;
    int waitCursors_ = 0;
};

// What the run control asks of the main window. The front-panel window's part is not there yet.
class TForm1::TRunHooksImpl : public TRunHooks {
public:
    explicit TRunHooksImpl(TForm1& form) : form_(form) {}

    bool RuntimeMode() override { return form_.runtimeMode_; }
    std::string ProjectFileName() override {
        return form_.projects_ ? form_.projects_->ProjectFileName() : std::string();
    }
    bool AutoSave() override { return form_.projects_ && form_.projects_->Project().Window.AutoSave; }
    bool CloseTimerEnabled() override { return form_.closeTimer_ != nullptr && form_.closeTimer_->Enabled(); }
    void SaveBackup() override {
        if (!form_.projects_) return;
        // A backup that cannot be written is reported; the run starts all the same.
        const TFileResult result = form_.projects_->SaveBackup();
        if (!result.Ok && !result.Cancelled) form_.projectHooks_->ShowError(result.Error);
    }
    std::string OutsideActionsNotice() override {
        return form_.projects_ ? form_.projects_->CheckOutsideActionsBeforeRun() : std::string();
    }
    void LockUI(bool locked) override { form_.LockUI(locked); }
    void SetStatusText(const std::string& text) override { form_.SetStatusText(text); }
    void SetHourglass(bool on) override {
        if (on) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            hourglass_ = true;
        } else if (hourglass_) {
            QApplication::restoreOverrideCursor();
            hourglass_ = false;
        }
    }
    void SetBoardRunCursor(bool running) override {
        if (form_.boardView_ == nullptr) return;
        form_.boardView_->SetRunCursor(running);
        // The board takes no edits during a run: a placement or move begun before lets go of the
        // pointer, which it held for the board alone, so that the front panel's elements get it.
        if (running) form_.boardView_->ConfineMouse(false);
    }
    void RepaintShownBoard() override {
        if (form_.boardView_ != nullptr) form_.boardView_->InvalidateAll();
    }
    void SetEditModeButtons() override {
        if (TPlatine* board = form_.ShownBoard()) form_.ApplyEditMode(board->EditMode);
    }
    void RememberPanelBounds() override { Call(form_.services_.FrontPanel.RememberBounds); }
    void SetPanelRunning(bool running) override {
        if (form_.services_.FrontPanel.SetRunning) form_.services_.FrontPanel.SetRunning(running);
    }
    void ShowPanel() override { Call(form_.services_.FrontPanel.Show); }
    void ResetElements() override { Call(form_.services_.FrontPanel.ResetElements); }
    void LoadPanelSettings() override {
        if (form_.services_.FrontPanel.LoadSettings) form_.services_.FrontPanel.LoadSettings(ProjectFileName());
    }
    void SavePanelSettings() override {
        if (form_.services_.FrontPanel.SaveSettings) form_.services_.FrontPanel.SaveSettings(ProjectFileName());
    }
    void UpdatePanelPage() override { Call(form_.services_.FrontPanel.UpdatePage); }
    void StartWebPublishing() override { Call(form_.services_.StartWebPublishing); }
    void SetWebMode() override { Call(form_.services_.SetWebMode); }
    void BringPanelToFront() override {
        // At the end of a run the front-panel window comes to the front, but the keys stay with
        // this window.
        if (form_.keysBackAfterRun_) {
            form_.keysBackAfterRun_ = false;
            Call(form_.services_.FrontPanel.Raise);
            form_.TakeKeysBack();
            return;
        }
        Call(form_.services_.FrontPanel.BringToFront);
    }
    void RefreshEditTools() override {
        form_.UpdateEditTools();
        form_.UpdateSaveButtons();
    }
    void ShowEditedDesign() override {
        TPlatine* board = form_.ShownBoard();
        if (board != nullptr && form_.services_.FrontPanel.ShowDesign) {
            form_.services_.FrontPanel.ShowDesign(form_.PageOfBoard(*board));
        }
    }
    void SetShowLevelsAll(bool on) override {
        if (form_.projects_) SetShowLevels(form_.MainBoard(), on);
    }
    // The wire under the mouse in the board shown, read at every display tick (the mouse may rest
    // on it without moving).
    TBauteilPin* HoveredWireDriver() override { return form_.HoveredWireDriver(QCursor::pos()); }
    void ShowValueHint(const std::string& text) override { form_.ShowValueHint(text, QCursor::pos()); }
    void ReportRunError(std::exception_ptr error) override { HandleApplicationException(error); }

private:
    static void Call(const std::function<void()>& hook) {
        if (hook) hook();
    }

    TForm1& form_;
    bool hourglass_ = false;
};

// =============================================================================== creation

TForm1::TForm1(TMainServices services, TOptions options, QWidget* parent)
    : QMainWindow(parent), services_(std::move(services)), options_(std::move(options)) {
    setObjectName(QStringLiteral("Form1"));
    FormCreate();
}

TForm1::~TForm1() { FormDestroy(); }

TPlatine& TForm1::MainBoard() { return projects_->MainBoard(); }

TPlatine* TForm1::ShownBoard() const { return boardView_ != nullptr ? boardView_->Board() : nullptr; }

TBibo& TForm1::Bibo() { return biboBox_->Bibo(); }

TDesignLink* TForm1::PageOfBoard(TPlatine& board) {
    if (board.Page != nullptr) return board.Page;
    if (board.OwnerMacro != nullptr) return board.OwnerMacro->MacroPage;
    return projects_ ? projects_->Project().RootPage.get() : nullptr;
}

std::optional<std::string> TForm1::ChooseFileFor(const TFileDialogRequest& request) {
    return projectHooks_->ChooseFile(request);
}


TDesignLink* TForm1::CurrentPage() {
    TPlatine* board = ShownBoard();
    return board != nullptr ? PageOfBoard(*board) : nullptr;
}

std::string TForm1::LibraryFolderPath() const { return LibraryFolder(programFolder_); }

void TForm1::RegisterBaseClasses() {
    RegisterClass<TBauteil>();
    RegisterClass<TIOBauteil>();
    RegisterClass<TSegment>();
    RegisterClass<TGrundBT>();
    // The board's own objects: text labels, macros and macro pins.
    RegisterClass<TText>();
    RegisterClass<TMakro>();
    RegisterClass<TBTPin>();
}

void TForm1::FormCreate() {
    CreateProgramObjects();
    // 2.-3. The widgets with their German texts; the language index and the other languages' texts.
    programFolder_ = FolderOf(options_.ExecutablePath);
    LoadLanguageIndex(programFolder_);
    InstallQtLanguage(LanguageIndex());
    CreateWidgets();
    CreateMenus();
    ApplyLocalization();

    DetectRuntimeMode();
    // The program's commands answer their keys in every window of the program (the front-panel
    // window above all); the edit commands work on the board's selection and stay the main
    // window's, and a modal dialog still keeps the keys for itself. The packaged program's only
    // window is its front panel: no command of the editor answers there.
    if (!runtimeMode_) {
        for (QAction* action : menuBar()->findChildren<QAction*>()) {
            if (action->shortcut().isEmpty()) continue;
            const auto* menu = qobject_cast<const QMenu*>(action->parent());
            if (menu != nullptr && menu->menuAction()->objectName() == QLatin1String("Bearbeiten1")) continue;
            action->setShortcutContext(Qt::ApplicationShortcut);
        }
    }
    SetProgramFolder();
    ShowSplash();
    OpenSettingsFiles();
    CreateLogicalPalette();
    RegisterAllClasses();
    CreateMainBoard();
    CreatePalette();

    // 12. Caption without a project; no run; packaged-project mode off.
    projects_->SetProjectName(std::string());
    projects_->SetPackagedMode(false);

    // 13. The palette groups and their menu; the history; "Standard" and "Stop (ESC)" pressed.
    BuildLibraryGroups();
    projects_->LoadHistory();
    sbStop_->SetPressed(true);

    // 14. The projects folder is the program folder; library-load flag off.
    TProjectFiles::SetProjectsFolder(programFolder_);
    SetLibraryLoading(false);

    // 15. Platform libraries of HID devices.
    if (services_.LoadPlatformLibraries) services_.LoadPlatformLibraries();

    // 16. No port-I/O driver service is installed: the port-access layer finds its own way to
    // the ports when a driver uses them.

    CreateHintBoxAndRegistries();
    ApplySpeedSetting();

    closeTimer_ = new TCloseTimer([this] { close(); }, this);
    qApp->installEventFilter(this);

    // The parts-list and progress windows in the program's form order; the configuration
    // window, alive until the end.
    auto* sList = new TSList(this);
    sList->setWindowFlag(Qt::Window);
    sList->hide();
    sList_ = sList;
    CreateProgressWindow();
    objektliste_ = new TObjektliste(this, runtimeMode_);

    // Every ten seconds the front panel's web publishing is started again when it dropped.
    timer10Sec_ = new QTimer(this);
    timer10Sec_->setObjectName(QStringLiteral("Timer10Sec"));
    timer10Sec_->setInterval(10000);
    connect(timer10Sec_, &QTimer::timeout, this, [this] {
        if (services_.FrontPanel.WebReconnect) services_.FrontPanel.WebReconnect(run_->Running());
    });
    timer10Sec_->start();
    UpdateEditTools();
    UpdateSaveButtons();
}

TSList& TForm1::PartsListWindow() { return *static_cast<TSList*>(sList_); }

// 1. Translation table, program-wide objects; the serial-port slots are emptied.
void TForm1::CreateProgramObjects() {
    BuildTranslationTable();
    GradientsEnabled = true;
    if (services_.FreeSerialPorts) services_.FreeSerialPorts();
}

// 4. Runtime mode by the executable's name; a packaged program takes "ICON.ICO" of the current
// folder as its icon.
void TForm1::DetectRuntimeMode() {
    runtimeMode_ = IsRuntimeExecutable(options_.ExecutablePath);
    if (QApplication::windowIcon().isNull()) QApplication::setWindowIcon(ToolGlyphIcon("PROGRAM"));
    if (runtimeMode_ && QFileInfo::exists(QDir::current().filePath(QStringLiteral("ICON.ICO")))) {
        QApplication::setWindowIcon(QIcon(QDir::current().filePath(QStringLiteral("ICON.ICO"))));
    }
}

// 5. The program folder (and where the program's own settings files go).
void TForm1::SetProgramFolder() {
    nemrix::ProgramFolder = programFolder_;
    SetSettingsLocation(TSettingsLocation(programFolder_, UserConfigFolder(), FolderWritable(programFolder_)));
}

// 6. The splash in editor mode.
void TForm1::ShowSplash() {
    if (runtimeMode_ || !options_.ShowSplash) return;
    auto* splash = new TInfoDlg(this);
    if (splash->LoadTitel(PathToQ(programFolder_), QStringLiteral("TITEL.BMP"))) {
        splash->MakeSplash();
        splash->show();
        splash_ = splash;
    } else {
        delete splash;
    }
}

// 7. The hardware-links file and the main settings file, open for the whole run.
void TForm1::OpenSettingsFiles() {
    const TSettingsLocation& location = SettingsLocation();
    hardwareLinks_ = std::make_unique<TIniFile>(location.PrepareWritable(kHardwareLinksName));
    mainSettings_ = std::make_unique<TIniFile>(location.PrepareWritable(kMainSettingsName));
    if (services_.HardwareLinksOpened) services_.HardwareLinksOpened(hardwareLinks_.get());
    if (services_.SettingsOpened) services_.SettingsOpened(*mainSettings_);
}

// 8. The logical palette: background and grid of the boards.
void TForm1::CreateLogicalPalette() {
    BoardColors().Background = PaletteEntry(1);
    BoardColors().Grid = PaletteEntry(2);
}

// 9. Every class that can be stored, by name.
void TForm1::RegisterAllClasses() {
    RegisterBaseClasses();
    if (services_.RegisterClasses) services_.RegisterClasses();
}

// 10. The board clipboard and the main board "MAIN" (the project files create it with the
// window's hooks); it is the board shown and the only open board.
void TForm1::CreateMainBoard() {
    boardHooks_ = std::make_unique<TBoardHooksImpl>(*this);
    projectHooks_ = std::make_unique<TProjectHooksImpl>(*this);
    runHooks_ = std::make_unique<TRunHooksImpl>(*this);
    clipboard_ = std::make_unique<QBuffer>();
    clipboard_->open(QIODevice::ReadWrite);
    // The run's live display (wire levels, component states) is drawn by the view of the board.
    SetLiveDisplayHooks({BoardDrawWireStates, BoardDrawLiveStates});
    WebPublishingHooks() = {services_.StopWebPublishing, services_.StartWebPublishing};
    PropServices().RuntimeMode = [this] { return runtimeMode_; };
    SetRepaintObjectHook([this](TBauteil* object) {
        if (boardView_ != nullptr && object != nullptr && object->Board == boardView_->Board()) {
            boardView_->RedrawObject(object);
        }
    });
    projects_ = std::make_unique<TProjectFiles>(projectHooks_.get(), mainSettings_.get());
    projects_->SetRuntimeMode(runtimeMode_);
    run_ = std::make_unique<TRunControl>(runHooks_.get());
    projectHooks_->ProjectReplaced(projects_->Project(), false);
}

// 11. The palette: hooks and width; the library folder is the program folder + "VRX_BIBO/".
void TForm1::CreatePalette() {
    TBibo& bibo = Bibo();
    bibo.OnItemClick = [this](QIODevice* stream) {
        // While the button is still down the palette holds the mouse: the objects start following
        // it once the click is over (the palette's button release).
        if (QGuiApplication::mouseButtons() & Qt::LeftButton) {
            pendingPaste_ = stream->readAll();
            return;
        }
        PastePaletteItem(stream);
    };
    bibo.OnReadHeader = [&bibo](QIODevice*, TReader& reader) { bibo.LibraryVersion = ReadFileHeader(reader); };
    bibo.OnMacroClick = [this, &bibo](QIODevice*) {
        int entry = -1;
        for (std::size_t i = 0; i < bibo.Entries().size(); ++i) {
            if (bibo.Entries()[i].get() == bibo.LastMacro) entry = int(i);
        }
        if (entry < 0 || entry >= int(macroFiles_.size())) return;
        // As with any palette entry, the macro follows the mouse once the click is over.
        if (QGuiApplication::mouseButtons() & Qt::LeftButton) {
            pendingMacro_ = macroFiles_[entry];
            return;
        }
        ImportPaletteMacro(entry);
    };
    biboBox_->UpdateLayout();
}

// 17. The hint box; the TCP registries.
void TForm1::CreateHintBoxAndRegistries() {
    hintBox_ = new THintBox(this);
    hintBox_->hide();
    boardView_->SetHintBox(hintBox_);
    if (services_.CreateRegistries) services_.CreateRegistries();
}

// 18. The speed setting.
void TForm1::ApplySpeedSetting() {
    const bool fast = ReadSpeedSetting(SettingsLocation().ReadBase(kSpeedSettingsName));
    SetFastMode(fast);
    cbSpeed_->blockSignals(true);
    cbSpeed_->setCurrentIndex(fast ? 0 : 1);
    cbSpeed_->blockSignals(false);
}

void TForm1::CreateWidgets() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("CentralPanel"));
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(CreateToolBar(central));

    auto* body = new QWidget(central);
    auto* bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    // The run column scrolls when the window is lower than the column (a small screen at a large
    // scale factor).
    auto* runColumn = new TColumnScrollArea(CreateRunColumn(body), body);
    runColumn->setObjectName(QStringLiteral("RunColumnScroll"));
    bodyLayout->addWidget(runColumn);

    splitter_ = new QSplitter(Qt::Horizontal, body);
    splitter_->setObjectName(QStringLiteral("Splitter1"));
    CreatePalettePanel(splitter_);

    // The board area: the board view and the tab bar of the open boards.
    auto* panel4 = new QWidget(splitter_);
    panel4->setObjectName(QStringLiteral("Panel4"));
    boardArea_ = panel4;
    auto* panel4Layout = new QVBoxLayout(panel4);
    panel4Layout->setContentsMargins(0, 0, 0, 0);
    panel4Layout->setSpacing(0);
    boardView_ = new TBoardView(panel4);
    boardView_->setObjectName(QStringLiteral("PlatineScrollbox"));
    tabSet_ = new QTabBar(panel4);
    tabSet_->setObjectName(QStringLiteral("TabSet"));
    tabSet_->setShape(QTabBar::RoundedSouth);
    tabSet_->setExpanding(false);
    tabSet_->addTab(FormGerman("TabSet", UiTextKind::Tab));
    for (const TUiText& t : MainWindowLocalization()) {
        if (t.object == "TabSet" && t.kind == UiTextKind::Tab) tabSet_->setTabText(0, Q(t.text));
    }
    connect(tabSet_, &QTabBar::currentChanged, this, [this](int index) {
        if (!switchingTabs_) ShowBoardTab(index);
    });
    panel4Layout->addWidget(boardView_, 1);
    panel4Layout->addWidget(tabSet_);
    splitter_->addWidget(biboPanel_);
    splitter_->addWidget(panel4);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({190, 900});
    bodyLayout->addWidget(splitter_, 1);
    outer->addWidget(body, 1);
    setCentralWidget(central);
    resize(1024, 700);

    ConnectRunControls();
    ConnectPaletteControls();
}

// The toolbar with the step-rate label and the speed box at its right.
QWidget* TForm1::CreateToolBar(QWidget* parent) {
    toolBar_ = new QWidget(parent);
    toolBar_->setObjectName(QStringLiteral("ToolBar1"));
    // The buttons go on in a second row when the window is too narrow for one (a small screen at a
    // large scale factor); the step rate and the speed box stay at the right end.
    auto* toolLayout = new TWrapRowLayout(toolBar_);
    toolLayout->setContentsMargins(4, 2, 4, 2);
    toolLayout->AddStretch();
    CreateToolButtons(toolBar_);
    auto* panel5 = new QWidget(toolBar_);
    panel5->setObjectName(QStringLiteral("Panel5"));
    auto* panel5Layout = new QHBoxLayout(panel5);
    panel5Layout->setContentsMargins(0, 0, 0, 0);
    status_ = new QLabel(QStringLiteral("---"), panel5);
    status_->setObjectName(QStringLiteral("Status"));
    status_->setMinimumWidth(80);
    status_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cbSpeed_ = new QComboBox(panel5);
    cbSpeed_->setObjectName(QStringLiteral("cbSpeed"));
    cbSpeed_->addItem(FormGerman("cbSpeed", UiTextKind::Item, 0));
    cbSpeed_->addItem(FormGerman("cbSpeed", UiTextKind::Item, 1));
    panel5Layout->addWidget(status_);
    panel5Layout->addWidget(cbSpeed_);
    toolLayout->addWidget(panel5);
    return toolBar_;
}

// The left column: run buttons and the palette switch.
QWidget* TForm1::CreateRunColumn(QWidget* parent) {
    auto* panel7 = new QWidget(parent);
    panel7->setObjectName(QStringLiteral("Panel7"));
    auto* column = new QVBoxLayout(panel7);
    column->setContentsMargins(2, 2, 2, 2);
    // Start and Stop are one group (one of them is always pressed); the wire-level button latches
    // on its own.
    sbStart_ = MakeRunButton(panel7, "SB_Start", QStringLiteral("Start"), 1);
    sbStop_ = MakeRunButton(panel7, "SB_Stop", QStringLiteral("Stop"), 1);
    sbHilo_ = MakeRunButton(panel7, "SB_HILO", QStringLiteral("H/L"), 2);
    sbHilo_->SetAllowAllUp(true);
    for (TKitSpeedButton* b : {sbStart_, sbStop_, sbHilo_}) column->addWidget(b);
    column->addStretch(1);
    CreateModeButtons(panel7);
    closeBibo_ = MakeButton(panel7, "CloseBibo", QStringLiteral("<<<"));
    closeBibo_->setFixedWidth(48);
    column->addWidget(closeBibo_);
    return panel7;
}

// The palette panel: group switch, text-only button, macro path and the palette itself.
void TForm1::CreatePalettePanel(QWidget* parent) {
    biboPanel_ = new QWidget(parent);
    biboPanel_->setObjectName(QStringLiteral("P_Bibo"));
    auto* biboLayout = new QVBoxLayout(biboPanel_);
    biboLayout->setContentsMargins(0, 0, 0, 0);
    biboLayout->setSpacing(1);
    auto* biboBar = new QWidget(biboPanel_);
    biboBar->setObjectName(QStringLiteral("BiboPanel"));
    auto* biboBarLayout = new QHBoxLayout(biboBar);
    biboBarLayout->setContentsMargins(1, 1, 1, 1);
    biboBarLayout->setSpacing(1);
    biboMinus_ = MakeButton(biboBar, "sb_BiboMinus", QStringLiteral("<"));
    biboMinus_->setFixedWidth(23);
    // The library selector: its caption and glyph at the left, the arrow of its group menu after
    // them; a press drops the menu down.
    biboButton_ = MakeButton(biboBar, "BiboButton", QString());
    TKitButtonLayout* layout = biboButton_->ButtonLayout();
    layout->SetArrow(true);
    layout->SetArrowSize(4);
    layout->SetArrowIndent(7);
    layout->SetAlignment(TKitAlignment::agCenterLeft);
    biboButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    biboPlus_ = MakeButton(biboBar, "sb_BiboPlus", QStringLiteral(">"));
    biboPlus_->setFixedWidth(23);
    biboBarLayout->addWidget(biboMinus_);
    biboBarLayout->addWidget(biboButton_, 1);
    biboBarLayout->addWidget(biboPlus_);
    biboLayout->addWidget(biboBar);
    nurText_ = MakeButton(biboPanel_, "cb_NurText", QStringLiteral("Text"), 1);
    nurText_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    biboLayout->addWidget(nurText_);
    CreateSearchControls(biboBar, biboBarLayout, biboLayout);
    auto* makroPath = new TKitBrowseEdit(biboPanel_);
    makroPath->setObjectName(QStringLiteral("MakroPathEdit"));
    makroPath->StartWithLast = true;
    makroPath->Options = doReturnFileSysDirs;
    makroPath->SetCustomButtonsStyle(TKitUserButtonStyle::ubsFlat);
    makroPath->SetCustomButtonWidth(18);
    makroPath->OnChange = [this](QObject*) { MacroPathChanged(); };
    makroPath->hide();
    makroPathEdit_ = makroPath;
    biboLayout->addWidget(makroPath);
    biboScroll_ = new QScrollArea(biboPanel_);
    biboScroll_->setObjectName(QStringLiteral("SB_Bibliothek"));
    biboScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    biboScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    biboScroll_->setWidgetResizable(false);
    // Clicked, the palette takes the focus and scrolls with the moving keys; those and Del stay
    // with it then, and do not act on the board.
    KitSetInputWidget(biboScroll_, TKitInputWidget::Range);
    biboBox_ = new TBiboBox;
    biboBox_->SetScrollBox(biboScroll_);
    biboBox_->setFixedWidth(160);
    biboScroll_->setWidget(biboBox_);
    biboScroll_->viewport()->installEventFilter(this);
    biboScroll_->installEventFilter(this);
    biboBox_->installEventFilter(this);
    biboLayout->addWidget(biboScroll_, 1);
    biboPanel_->setMinimumWidth(120);
}

// Run controls: the buttons, the speed box, F9, Esc and the configuration window's shortcut.
void TForm1::ConnectRunControls() {
    // A click on Start starts the run as soon as the click has been handled.
    sbStart_->OnClick = [this](QObject*) {
        if (!run_->Running()) run_->RequestStart();
    };
    sbStop_->OnClick = [this](QObject*) { StopRequest(); };
    sbHilo_->OnClick = [this](QObject*) { run_->SetShowWireLevels(sbHilo_->Pressed()); };
    connect(cbSpeed_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) { SetSpeedIndex(i); });
    auto* f9 = new QShortcut(QKeySequence(Qt::Key_F9), this);
    f9->setObjectName(QStringLiteral("F9"));
    connect(f9, &QShortcut::activated, this, [this] {
        if (!run_->Running()) StartRequest();
    });
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setObjectName(QStringLiteral("Esc"));
    connect(esc, &QShortcut::activated, this, [this] {
        if (run_->Running()) StopRequest();
    });

}

// Palette controls.
void TForm1::ConnectPaletteControls() {
    biboPlus_->OnClick = [this](QObject*) { NextLibraryGroup(); };
    biboMinus_->OnClick = [this](QObject*) { PreviousLibraryGroup(); };
    nurText_->OnClick = [this](QObject*) { SetTextOnly(nurText_->Pressed()); };
    closeBibo_->OnClick = [this](QObject*) { ToggleLibraryPanel(); };
}

void TForm1::CreateMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("HauptMenu"));
    dateiMenu_ = bar->addMenu(FormGerman("Datei1", UiTextKind::Caption));
    dateiMenu_->setObjectName(QStringLiteral("Datei1MenuPopup"));
    dateiMenu_->menuAction()->setObjectName(QStringLiteral("Datei1"));

    auto add = [this](const char* name, QKeySequence shortcut, std::function<void()> handler) {
        QAction* action = dateiMenu_->addAction(FormGerman(name, UiTextKind::Caption));
        action->setObjectName(QLatin1String(name));
        if (!shortcut.isEmpty()) action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
        return action;
    };
    add("DateiNeuBtn", QKeySequence(Qt::CTRL | Qt::Key_N), [this] { NewProjectCommand(); });
    add("ffnen2", QKeySequence(Qt::CTRL | Qt::Key_L), [this] { projects_->OpenCommand(); });
    add("Speichern1", QKeySequence(Qt::CTRL | Qt::Key_S), [this] { projects_->SaveCommand(); });
    add("Speichernals1", QKeySequence(), [this] { projects_->SaveAsCommand(); });
    add("Beispiele1", QKeySequence(Qt::CTRL | Qt::Key_B), [this] { projects_->ExamplesCommand(); });
    QAction* historySeparator = dateiMenu_->addSeparator();
    historySeparator->setObjectName(QStringLiteral("HistorySeparator"));
    for (int i = 0; i < 4; ++i) {
        QAction* action = dateiMenu_->addAction(QString());
        action->setObjectName(QStringLiteral("History%1").arg(i + 1));
        action->setVisible(false);
        connect(action, &QAction::triggered, this, [this, i] { projects_->HistoryCommand(i); });
        historyActions_.push_back(action);
    }
    dateiMenu_->addSeparator();
    add("Beenden1", QKeySequence(), [this] { close(); });

    // The palette's group menu.
    popupBibo_ = new QMenu(biboButton_);
    popupBibo_->setObjectName(QStringLiteral("PopupBibo"));
    biboButton_->SetDropDownMenu(popupBibo_);
    connect(popupBibo_, &QMenu::aboutToShow, this, [this] { PrepareLibraryMenu(); });
    CreateEditMenus();
}

void TForm1::ApplyLocalization() {
    // German texts of the form first, then what the current language sets.
    std::vector<TUiText> texts;
    for (const TMainWindowText& t : MainWindowTexts()) texts.push_back({t.object, t.kind, t.item, t.german});
    for (TUiText& t : MainWindowLocalization()) texts.push_back(std::move(t));
    for (const TUiText& t : texts) {
        const QString name = QString::fromLatin1(t.object.c_str());
        const QString text = Q(t.text);
        QObject* object = findChild<QObject*>(name);
        if (object == nullptr) continue;
        if (auto* action = qobject_cast<QAction*>(object)) {
            if (t.kind == UiTextKind::Caption) SetMenuCaption(*action, text);
            if (t.kind == UiTextKind::Hint) action->setToolTip(text);
        } else if (auto* combo = qobject_cast<QComboBox*>(object)) {
            if (t.kind == UiTextKind::Item && t.item < combo->count()) combo->setItemText(t.item, text);
            if (t.kind == UiTextKind::Hint) combo->setToolTip(text);
        } else if (auto* widget = qobject_cast<QWidget*>(object)) {
            if (t.kind == UiTextKind::Hint) widget->setToolTip(text);
            if (t.kind == UiTextKind::Caption) {
                if (auto* button = qobject_cast<QToolButton*>(widget)) button->setText(text);
                if (auto* button = qobject_cast<TKitSpeedButton*>(widget)) button->SetCaption(text);
            }
        }
    }
}

// =============================================================================== palette groups

void TForm1::BuildLibraryGroups() {
    groups_ = BuildLibraryGroupTable();
    menu_ = TLibraryMenu();
    popupBibo_->clear();
    headingMenus_.clear();
    const auto& headings = LibraryHeadingCaptions();
    static const char* const kHeadingObjects[kLibraryHeadingCount] = {"Frontplattenelemente2", "Frontplattenelemente1",
                                                                       "Analoges1", "Diverses1", "Hardware1"};
    for (int h = 0; h < kLibraryHeadingCount; ++h) {
        QString caption = Q(headings[h]);
        for (const TUiText& t : MainWindowLocalization()) {
            if (t.object == kHeadingObjects[h] && t.kind == UiTextKind::Caption) caption = Q(t.text);
        }
        QMenu* sub = popupBibo_->addMenu(caption);
        sub->setObjectName(QLatin1String(kHeadingObjects[h]));
        headingMenus_.push_back(sub);
    }
    const std::string libraries = LibraryFolderPath();
    for (int index : LibraryMenuOrder()) {
        // A group whose library holds nothing yet is left out until it has a component.
        if (index >= 0 && LibraryEntryCount(libraries + groups_[index].FileName) == 0) continue;
        menu_.AddItem(groups_, index);
        if (index < 0) {
            if (-index < kLibraryHeadingCount) headingMenus_[-index]->addSeparator();
            continue;
        }
        QAction* item = headingMenus_[groups_[index].Heading]->addAction(Q(groups_[index].Caption));
        item->setObjectName(QStringLiteral("BiboGroup%1").arg(index));
        item->setIcon(ToolGlyphIcon("BIBO"));
        item->setData(index);
        connect(item, &QAction::triggered, this, [this, index] { ShowLibraryGroup(index); });
    }
    CreateMacroMenuItems();
}

void TForm1::UpdateBiboButton() {
    if (shownGroup_ >= 0 && shownGroup_ < kLibraryGroupCount) {
        biboButton_->SetCaption(Q(groups_[shownGroup_].Caption));
    }
}

void TForm1::ShowLibraryGroup(int record) {
    if (record < 0 || record >= kLibraryGroupCount) record = kDefaultLibraryGroup;
    makroPathEdit_->hide();
    macroFiles_.clear();
    biboButton_->SetGlyph(ToolGlyphImage(LibraryHeadingGlyphs()[groups_[record].Heading], 16));
    shownGroup_ = record;
    UpdateBiboButton();
    const std::string file = LibraryFolderPath() + groups_[record].FileName;
    const QFileInfo place(PathToQ(file));
    if (!place.exists() && !place.isSymLink()) {
        // Only library files that exist are loaded: a missing one shows an empty palette. Whatever
        // else stands there (a folder, FIFO, socket, a link to a device) is refused by its name.
        Bibo().Clear();
        Bibo().FileName = file;
        biboBox_->UpdateLayout();
    } else {
        try {
            biboBox_->LoadFile(file);
        } catch (const EFOpenError& error) {
            ShowPaletteError(error.Message());  // names the file and why it was not opened
        } catch (const std::exception& error) {
            // Named, and said what it is not: the reader's own words follow.
            ShowPaletteError(InvalidFileMessage(file, TReadKind::Library, ShownErrorMessage(error)));
        }
    }
    biboScroll_->verticalScrollBar()->setValue(0);
}

void TForm1::ShowPaletteError(const QString& message) {
    KitMessageBox(this, QMessageBox::Critical, QLatin1String(kMessageCaption), message);
}

void TForm1::NextLibraryGroup() { ShowLibraryGroup(menu_.NextGroup(shownGroup_)); }
void TForm1::PreviousLibraryGroup() { ShowLibraryGroup(menu_.PreviousGroup(shownGroup_)); }

void TForm1::SetTextOnly(bool on) {
    if (nurText_->Pressed() != on) nurText_->SetPressed(on);
    Bibo().TextOnly = on;
    settings_.TextOnly = on;
    biboBox_->UpdateLayout();
}

void TForm1::ToggleLibraryPanel() {
    const bool show = !biboPanel_->isVisible();
    biboPanel_->setVisible(show);
    closeBibo_->SetCaption(show ? QStringLiteral("<<<") : QStringLiteral(">>>"));
}

void TForm1::PastePaletteItem(QIODevice* stream) {
    TPlatine* board = ShownBoard();
    if (board == nullptr) return;
    board->PlacedFromPalette = true;
    platform::LibraryApprovals().TakeRefusedLibraries();
    try {
        board->PasteFromStream(stream, TPlatine::kCurrentVersion);
    } catch (...) {
        board->PlacedFromPalette = false;
        HandleApplicationException(std::current_exception());
    }
    SayRefusedLibraries();
    boardView_->InvalidateAll();
}

// =============================================================================== run controls

void TForm1::StartRequest() {
    if (run_->Running()) return;
    sbStart_->SetPressed(true);
    run_->RequestStart();
}

void TForm1::StopRequest() {
    // Asked for while the program has the keys (here or in the front panel, whose Esc comes
    // here): they are here when the run has ended.
    if (run_->Running() && !runtimeMode_ && QApplication::activeWindow() != nullptr) keysBackAfterRun_ = true;
    sbStop_->SetPressed(true);
    run_->Stop();
}

void TForm1::SetSpeedIndex(int index) {
    if (cbSpeed_->currentIndex() != index) {
        cbSpeed_->setCurrentIndex(index);  // comes back here through the box's signal
        return;
    }
    run_->SetSpeed(index == 0);
}

void TForm1::SetStatusText(const std::string& text) {
    status_->setText(Q(text));
    status_->repaint();
}

QString TForm1::StatusText() const { return status_->text(); }

void TForm1::LockUI(bool locked) {
    uiLocked_ = locked;
    const bool enabled = !locked;
    // Every control of the toolbar except the speed box (which stays usable).
    for (QWidget* w : toolBar_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->objectName() == QLatin1String("Panel5")) continue;
        w->setEnabled(enabled);
    }
    for (QAction* a : menuBar()->actions()) a->setEnabled(enabled);
    // The board takes no edits; its scroll bars, the wheel and the board area's mouse stay.
    boardView_->SetLocked(locked);
    biboBox_->setEnabled(enabled);
    biboBox_->update();
    for (QWidget* w : {static_cast<QWidget*>(biboScroll_), static_cast<QWidget*>(biboButton_),
                       static_cast<QWidget*>(nurText_), static_cast<QWidget*>(biboPlus_),
                       static_cast<QWidget*>(biboMinus_), makroPathEdit_}) {
        w->setEnabled(enabled);
    }
    if (QWidget* w = findChild<QWidget*>(QStringLiteral("BiboPanel"))) w->setEnabled(enabled);
    for (const char* name : {"SearchBtn", "SearchPanel", "FileListBox", "StandardBtn", "LineBtn", "ZoomBtn"}) {
        if (QWidget* w = findChild<QWidget*>(QLatin1String(name))) w->setEnabled(enabled);
    }
    if (!locked) {
        sbStop_->SetPressed(true);
        UpdateEditTools();
        if (tabSet_ != nullptr) UpdateSaveButtons();
        // The run ended while the program had the keys (in the front panel too, whose Esc stops
        // it): the editing goes on here, so the window's commands and their shortcuts answer at
        // once; the front panel comes to the front without taking the keys.
        const QWidget* active = QApplication::activeWindow();
        if (active != nullptr) keysBackAfterRun_ = true;
        if (keysBackAfterRun_ && active != this) TakeKeysBack();
    } else {
        keysBackAfterRun_ = false;
    }
}

void TForm1::TakeKeysBack() {
    if (QApplication::activeModalWidget() != nullptr || !isVisible() || isMinimized()) return;
    activateWindow();
}

std::vector<QRect> TForm1::ControlAreas() const {
    std::vector<QRect> areas;
    if (boardView_ == nullptr) return areas;
    // The title bar, menu and tool bar above the board, the run buttons and the palette (its
    // switch and quick search at the top) beside it.
    const QRect client(mapToGlobal(QPoint(0, 0)), size());
    const QRect board(boardView_->mapToGlobal(QPoint(0, 0)), boardView_->size());
    const int top = std::min(client.top(), frameGeometry().top());
    for (const QRect& around : {QRect(QPoint(client.left(), top), QPoint(client.right(), board.top() - 1)),
                                QRect(QPoint(client.left(), board.top()), QPoint(board.left() - 1, board.bottom())),
                                QRect(QPoint(board.right() + 1, board.top()), QPoint(client.right(), board.bottom()))}) {
        if (around.isValid()) areas.push_back(around);
    }
    return areas;
}

std::vector<QRect> TForm1::KeepClearAreas() const {
    std::vector<QRect> areas = ControlAreas();
    if (boardView_ == nullptr) return areas;
    // And the board tabs below the board.
    const QRect client(mapToGlobal(QPoint(0, 0)), size());
    const QRect board(boardView_->mapToGlobal(QPoint(0, 0)), boardView_->size());
    const QRect below(QPoint(client.left(), board.bottom() + 1), client.bottomRight());
    if (below.isValid()) areas.push_back(below);
    // The texts of the board shown.
    const TPlatine* shownBoard = ShownBoard();
    if (shownBoard == nullptr) return areas;
    const QWidget* viewport = boardView_->viewport();
    for (const auto& object : shownBoard->Objects) {
        const auto* text = dynamic_cast<const TText*>(object.get());
        if (text == nullptr) continue;
        TRect outer{};
        text->GetOuterRect(outer);
        const QRect shown = BoardToDeviceRect(*shownBoard, outer).intersected(viewport->rect());
        if (!shown.isEmpty()) areas.emplace_back(viewport->mapToGlobal(shown.topLeft()), shown.size());
    }
    return areas;
}

std::vector<QRect> TForm1::TextsAndTheirComponents() const {
    std::vector<QRect> areas;
    const TPlatine* shownBoard = ShownBoard();
    if (boardView_ == nullptr || shownBoard == nullptr) return areas;
    const QWidget* viewport = boardView_->viewport();
    const auto inView = [&](const TRect& outer) -> std::optional<QRect> {
        const QRect shown = BoardToDeviceRect(*shownBoard, outer).intersected(viewport->rect());
        if (shown.isEmpty()) return std::nullopt;
        return QRect(viewport->mapToGlobal(shown.topLeft()), shown.size());
    };
    std::vector<QRect> components;
    for (const auto& object : shownBoard->Objects) {
        TRect outer{};
        if (const auto* text = dynamic_cast<const TText*>(object.get())) {
            text->GetOuterRect(outer);
            if (const std::optional<QRect> r = inView(outer)) areas.push_back(*r);
        } else if (const auto* component = dynamic_cast<const TIOBauteil*>(object.get())) {
            component->GetOuterRect(outer);
            if (const std::optional<QRect> r = inView(outer)) components.push_back(*r);
        }
    }
    // The gap between two rectangles (0 where they meet), squared.
    const auto gap = [](const QRect& a, const QRect& b) {
        const qint64 dx = std::max({0, a.left() - b.right(), b.left() - a.right()});
        const qint64 dy = std::max({0, a.top() - b.bottom(), b.top() - a.bottom()});
        return dx * dx + dy * dy;
    };
    const auto nearestText = [&](const QRect& r) {
        qint64 nearest = std::numeric_limits<qint64>::max();
        for (std::size_t i = 0; i < areas.size(); ++i) nearest = std::min(nearest, gap(areas[i], r));
        return nearest;
    };
    std::stable_sort(components.begin(), components.end(),
                     [&](const QRect& a, const QRect& b) { return nearestText(a) < nearestText(b); });
    areas.insert(areas.end(), components.begin(), components.end());
    return areas;
}

// =============================================================================== configuration

void TForm1::ShowConfiguration() {
    objektliste_->ClearTree();
    objektliste_->SetBoard(configSource_.get());
    // The window comes up over the window whose command opened it (the front panel's tool as
    // well) and is the main window's again once it closed.
    QWidget* owner = ActiveDialogParent();
    const bool lent = owner != nullptr && owner != this && owner != objektliste_;
    if (lent) objektliste_->setParent(owner, objektliste_->windowFlags());
    objektliste_->exec();
    if (lent) objektliste_->setParent(this, objektliste_->windowFlags());
}

// =============================================================================== showing

void TForm1::setVisible(bool visible) {
    // The packaged program's only window is its front panel: its main window never shows. It loads
    // its project first (a project it cannot load is said in a box alone, and the program ends once
    // it is answered), then shows the front-panel window and runs the project.
    if (runtimeMode_ && visible) {
        if (!packagedLoadTried_) StartPackagedProgram();
        return;
    }
    QMainWindow::setVisible(visible);
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void TForm1::FormShow() {
    // 1. Editor mode: the search index, the default palette group; the splash goes.
    if (!runtimeMode_) {
        BuildSearchIndex();
        ShowLibraryGroup(kDefaultLibraryGroup);
        if (splash_ != nullptr) {
            splash_->close();
            splash_->deleteLater();
            splash_ = nullptr;
        }
    }

    // 3. The macro and projects folders.
    ReadFolders();

    // 6. The options of the main settings file.
    settings_.Main = TWindowBounds{x(), y(), width(), height()};
    ReadMainOptions(*mainSettings_, settings_);
    if (services_.FrontPanel.ApplyMainSettings) services_.FrontPanel.ApplyMainSettings(settings_);
    ApplyOptions();
    if (services_.FrontPanel.MainWindowShown) services_.FrontPanel.MainWindowShown();

    // 7. The command line.
    const TCommandLine line = ParseCommandLine(options_.Parameters);
    if (line.HasFile) {
        projects_->OpenProject(line.FileName);
        // The window reaches its final size only after this (a window manager maximises it, its
        // layouts follow): until the user acts, the board is zoomed to its objects again whenever
        // the board view takes a new size.
        refitOpenedBoardToView_ = true;
    }

    // 9. The quiet update check, when the user asked to be told of updates.
    if (settings_.UpdateInfo && services_.Commands.InternetUpdate && UpdateServerConfigured())
        services_.Commands.InternetUpdate(this, options_.ExecutablePath, settings_.UpdateInfo, true);

    // 10. Start after loading, as F9 does.
    if (line.StartAfterLoad) StartRequest();
}

void TForm1::ReadFolders() {
    settings_.Projects = TProjectFiles::ProjectsFolder();
    ReadMainDirectories(*mainSettings_, programFolder_, settings_);
    TProjectFiles::SetProjectsFolder(settings_.Projects);
    static_cast<TKitBrowseEdit*>(makroPathEdit_)->SetText(PathToQ(settings_.Macros));
}

void TForm1::StartPackagedProgram() {
    ReadFolders();
    if (!LoadPackagedProject()) {
        shown_ = true;
        return;
    }
    shown_ = true;
    QWidget* panel = services_.FrontPanel.Window ? services_.FrontPanel.Window() : nullptr;
    if (panel == nullptr) {
        StartPackagedRun();
        return;
    }
    // The window is on the screen before the run's start does its work (files read, boxes said,
    // devices waited for): whatever the components do then, the user has the window.
    if (services_.FrontPanel.Show) services_.FrontPanel.Show();
    WhenOnScreen(*panel, [this] { StartPackagedRun(); });
}

void TForm1::StartPackagedRun() {
    if (packagedRunStarted_ || closing_) return;
    packagedRunStarted_ = true;
    run_->StartSimulation();
}

bool TForm1::LoadPackagedProject() {
    packagedLoadTried_ = true;
    projects_->SetPackagedMode(true);
    const TFileResult loaded = projects_->LoadPackagedProject(programFolder_);
    projects_->SetPackagedMode(false);
    if (loaded.Ok) return true;
    // Nothing was loaded: the close writes nothing back into the package, and the program ends
    // with a failing status. What is wrong is said (a box and the standard error stream), naming
    // the file.
    packagedLoadFailed_ = true;
    const QString message = loaded.Message.isEmpty() ? FromCp1252(loaded.Error) : loaded.Message;
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    QTimer::singleShot(0, this, [this, message] {
        KitMessageBox(nullptr, QMessageBox::Critical, QLatin1String(kMessageCaption), message);
        close();
    });
    return false;
}

void TForm1::ApplyOptions() {
    MainBoard().BoardGrid = settings_.Raster;
    SetTextOnly(settings_.TextOnly);
    SetComponentHints(settings_.ComponentHint);
    hintsEnabled_ = settings_.Hint;
    // The normal (not maximised) rectangle lies inside the screen's available area with room for
    // the window's frame, whether it is the stored one or the window's default; a maximised
    // window comes back to it.
    const QRect normal =
        settings_.Max ? geometry() : QRect(settings_.Main.X, settings_.Main.Y, settings_.Main.W, settings_.Main.H);
    normalBounds_ = FitFramedIntoScreens(normal, FrameRoom(*this), AvailableScreenAreas());
    setGeometry(normalBounds_);
    if (settings_.Max) setWindowState(windowState() | Qt::WindowMaximized);
    fitFrameWhenKnown_ = true;
    QTimer::singleShot(0, this, [this] { FitFrameOnScreen(); });
}

namespace {

// Neither maximised nor minimised nor full screen.
bool InNormalState(const QWidget& window) {
    return (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) == 0;
}

}  // namespace

void TForm1::FitFrameOnScreen() {
    if (!fitFrameWhenKnown_ || !isVisible() || runtimeMode_) return;
    if (!InNormalState(*this)) return;
    const QRect client = geometry();
    if (frameGeometry() == client) return;  // not framed yet
    fitFrameWhenKnown_ = false;
    const std::vector<QRect> areas = AvailableScreenAreas();
    const QMargins room = FrameRoom(*this);
    const QRect fitted = FitFramedIntoScreens(client, room, areas);
    if (fitted != client) setGeometry(fitted);
}

void TForm1::RefitOpenedBoard() {
    if (!refitOpenedBoardToView_ || boardView_ == nullptr || projects_ == nullptr) return;
    if (boardView_->Board() != &MainBoard()) return;
    boardView_->Editor().ZoomToObjects(false);
    boardView_->viewport()->update();
}

QLocale ProgramLocale(int language, const QLocale& system) {
    const QLocale::Language spoken = ByLanguage(language, QLocale::German, QLocale::English, QLocale::French);
    if (system.language() == spoken) return system;
    return QLocale(spoken, ByLanguage(language, QLocale::Germany, QLocale::UnitedStates, QLocale::France));
}

void SetMenuCaption(QAction& action, const QString& caption) {
    const auto shown = action.property(kShownKeyProperty).value<QKeySequence>();
    action.setText(shown.isEmpty() ? caption
                                   : caption + QLatin1Char('\t') + shown.toString(QKeySequence::NativeText));
}

void InstallQtLanguage(int language) {
    static QTranslator* installed = nullptr;
    if (installed != nullptr) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    // Number texts never go through the default locale (they have formats of their own, and the
    // user's decimal symbol comes from the system's); it names files, sizes and dates in Qt's
    // dialogs and the days and months of Qt's date widgets.
    QLocale::setDefault(ProgramLocale(language, QLocale::system()));
    const char* name = ByLanguage(language, "qtbase_de", "qtbase_en", "qtbase_fr");
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLatin1String(name), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return;
    installed = translator.release();
    QCoreApplication::installTranslator(installed);
}

TBauteilPin* TForm1::HoveredWireDriver(QPoint globalMouse) {
    if (boardView_ == nullptr || boardView_->Board() == nullptr || !boardView_->isVisible()) return nullptr;
    QWidget* viewport = boardView_->viewport();
    const QPoint at = viewport->mapFromGlobal(globalMouse);
    if (!viewport->rect().contains(at)) return nullptr;
    // Another window over the board (the front panel) hides the wire.
    if (QWidget* top = QApplication::topLevelAt(globalMouse); top != nullptr && top != this) return nullptr;
    return boardView_->Editor().WireDriverAt(at);
}

void TForm1::ShowValueHint(const std::string& text, QPoint globalMouse) {
    if (hintBox_ == nullptr) return;
    if (text.empty()) {
        hintBox_->hide();
        return;
    }
    hintBox_->SetHintText(text);
    // Beside the mouse: 22 pixels right of it and 6 above, inside the window.
    QPoint at = mapFromGlobal(globalMouse) + QPoint(22, -6);
    at.setX(std::max(0, std::min(at.x(), width() - hintBox_->width() - 10)));
    at.setY(std::max(0, std::min(at.y(), height() - hintBox_->height())));
    hintBox_->move(at);
    hintBox_->show();
    hintBox_->raise();
}

void TForm1::HideHints() {
    if (hintBox_ != nullptr) hintBox_->hide();
}

void TForm1::ShowHistoryEntries(const std::array<QString, 4>& captions) {
    for (int i = 0; i < 4 && i < int(historyActions_.size()); ++i) {
        const bool shown = projects_ ? projects_->HistoryEntryShown(i) : captions[i].size() > 3;
        historyActions_[i]->setText(captions[i]);
        historyActions_[i]->setVisible(shown);
    }
}

// =============================================================================== closing

void TForm1::closeEvent(QCloseEvent* event) {
    if (FormCloseQuery()) {
        event->accept();
        // Closing the main window ends the program, whatever other windows are still shown. Its
        // own windows go with it (they would keep the program from ending while the main window
        // itself is hidden, as the packaged program's is).
        for (QWidget* owned : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (owned->isWindow() && owned->isVisible()) owned->hide();
        }
        QCoreApplication::quit();
    } else {
        event->ignore();
    }
}

bool TForm1::FormCloseQuery() {
    if (closing_) return true;
    // 1. Web publishing stops (the reconnect timer starts it again when the close is refused).
    if (services_.StopWebPublishing) services_.StopWebPublishing();
    // 2. A run stops first; the close is asked again one second later.
    const bool timerRunning = closeTimer_->Enabled();
    const bool running = run_->Running();
    if (!(timerRunning || running || projects_->AskSaveChanges())) return false;
    if (running) {
        StopRequest();
        closeTimer_->Start();
        return false;
    }
    // c. No run; the slow-mode step timer off.
    run_->ShutDown();
    projects_->SetPackagedMode(true);
    if (runtimeMode_ && !packagedLoadFailed_) {
        if (projects_->Project().Window.AutoSave) projects_->SavePackagedProjectBack(programFolder_);
        const std::string hardwareIni = HardwareIniName(programFolder_);
        // Replaced only as a regular file in the package's own "Settings" folder (no link there).
        const std::string settingsFolder = programFolder_ + "Settings";
        if (platform::PlainFolderPlace(settingsFolder) == platform::RegularFileError::None &&
            platform::PlainFilePlace(hardwareIni) == platform::RegularFileError::None) {
            QFile::remove(PathToQ(hardwareIni));
            QDir().mkpath(PathToQ(settingsFolder));
        }
        QString error;
        if (!WriteHardwareSettings(MainBoard(), hardwareIni, &error)) {
            // A refusal names what it refused (the file, or the "Settings" folder itself).
            const bool named = error.contains(PathToQ(settingsFolder));
            qWarning("%s", qPrintable(named ? error : PathToQ(hardwareIni) + QStringLiteral(": ") + error));
        }
    }
    projects_->SetPackagedMode(false);
    timer10Sec_->stop();
    if (services_.UnloadPlatformLibraries) services_.UnloadPlatformLibraries();

    // d. Editor mode: a new project, then the options, window and folder settings.
    if (!runtimeMode_) {
        projects_->NewProject();
        WriteSettings();
    }

    // e. The serial-port objects and the TCP registries are freed; the window's own objects go
    // with the window.
    if (services_.FreeSerialPorts) services_.FreeSerialPorts();
    if (services_.FreeRegistries) services_.FreeRegistries();
    closing_ = true;
    return true;
}

void TForm1::WriteSettings() {
    settings_.Raster = MainBoard().BoardGrid;
    settings_.TextOnly = Bibo().TextOnly;
    settings_.ComponentHint = boardView_->Editor().ComponentHints;
    settings_.Hint = hintsEnabled_;
    settings_.Max = isMaximized();
    const QRect g = normalGeometry().isValid() ? normalGeometry() : geometry();
    settings_.Main = TWindowBounds{g.x(), g.y(), g.width(), g.height()};
    settings_.Projects = TProjectFiles::ProjectsFolder();
    if (services_.FrontPanel.TakeMainSettings) services_.FrontPanel.TakeMainSettings(settings_);
    WriteMainSettings(*mainSettings_, settings_);
}

void TForm1::FormDestroy() {
    qApp->removeEventFilter(this);
    // A window freed without being closed (a run may still go on): the run stops first, as the
    // close stops it, so that its components let go of their links before the links go.
    if (!closing_ && run_) run_->Stop();
    // The window's objects: the board view and the configuration window let go of the board
    // before the project goes.
    if (boardView_ != nullptr) boardView_->SetBoard(nullptr);
    if (objektliste_ != nullptr) objektliste_->SetBoard(nullptr);
    configSource_.reset();
    SetShownBoard(nullptr);
    SetRepaintObjectHook({});
    SetLiveDisplayHooks({});
    WebPublishingHooks() = {};
    PropServices().RuntimeMode = nullptr;
    if (run_) run_->SetRootBoard(nullptr);
    openBoards_.clear();
    if (biboBox_ != nullptr) Bibo().Clear();
    mainSettings_.reset();
    projects_.reset();
    run_.reset();
    clipboard_.reset();
    // Then the serial ports and the TCP registries with their links, which the close frees.
    if (!closing_) {
        if (services_.FreeSerialPorts) services_.FreeSerialPorts();
        if (services_.FreeRegistries) services_.FreeRegistries();
    }

    // Every vendor library that may have been loaded, the hardware-links file, the translation
    // table.
    if (services_.UnloadVendorLibraries) services_.UnloadVendorLibraries();
    if (services_.HardwareLinksOpened) services_.HardwareLinksOpened(nullptr);
    hardwareLinks_.reset();
    FreeTranslationTable();
}

// =============================================================================== events

bool TForm1::OverPalettePanel(QObject* watched, const QWheelEvent* wheel) const {
    if (biboPanel_ == nullptr || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != this || (widget != biboPanel_ && !biboPanel_->isAncestorOf(widget))) return false;
    // The widget under the pointer decides (the event may have come up from a child).
    QWidget* under = biboPanel_->childAt(biboPanel_->mapFromGlobal(wheel->globalPosition().toPoint()));
    if (under == nullptr) under = widget;
    return searchPanel_ == nullptr || (under != searchPanel_ && !searchPanel_->isAncestorOf(under));
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // The window's frame, known once the window manager has framed it, comes inside the screen;
    // so does the window when it leaves the maximised state.
    if (watched == this) {
        const QEvent::Type type = event->type();
        if (type == QEvent::WindowStateChange) {
            const auto* change = static_cast<QWindowStateChangeEvent*>(event);
            if ((change->oldState() & Qt::WindowMaximized) != 0 && (windowState() & Qt::WindowMaximized) == 0) {
                fitFrameWhenKnown_ = true;
                leavingMaximised_ = true;
                QTimer::singleShot(0, this, [this] {
                    // Back to the normal size and place (a window manager may keep the maximised
                    // size when the window was maximised before it was first shown).
                    leavingMaximised_ = false;
                    if (normalBounds_.isValid() && InNormalState(*this) && geometry() != normalBounds_)
                        setGeometry(FitFramedIntoScreens(normalBounds_, FrameRoom(*this), AvailableScreenAreas()));
                    FitFrameOnScreen();
                    // Checked again at the next move or resize: the window manager may give the
                    // restored size only then.
                    fitFrameWhenKnown_ = true;
                });
            }
        }
        if ((type == QEvent::Move || type == QEvent::Resize) && shown_ && !leavingMaximised_ && InNormalState(*this))
            normalBounds_ = geometry();
        if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) && fitFrameWhenKnown_)
            QTimer::singleShot(0, this, [this] { FitFrameOnScreen(); });
    }
    // The board of the project opened at start follows the board view's size until the user acts.
    if (refitOpenedBoardToView_) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::KeyPress:
                refitOpenedBoardToView_ = false;
                break;
            case QEvent::Resize:
                if (boardView_ != nullptr && watched == boardView_->viewport())
                    QTimer::singleShot(0, this, [this] { RefitOpenedBoard(); });
                break;
            default: break;
        }
    }
    // A dialog of this window closed and left no window of the program active (a desktop without
    // a window manager activates nothing): this window takes the keys again, so that its
    // shortcuts answer without a click first.
    if (event->type() == QEvent::Hide) {
        auto* closed = qobject_cast<QWidget*>(watched);
        if (closed != nullptr && closed != this && closed->isWindow() && closed->windowType() == Qt::Dialog &&
            closed->parentWidget() != nullptr && closed->parentWidget()->window() == this) {
            QTimer::singleShot(0, this, [this] {
                const QWidget* active = QApplication::activeWindow();
                if (active == nullptr || !active->isVisible()) TakeKeysBack();
            });
        }
    }
    // The window's tool tips (and the parts list's) are shown only while "HINT" is on.
    if (event->type() == QEvent::ToolTip && !hintsEnabled_) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && (widget->window() == this || (sList_ != nullptr && widget->window() == sList_))) return true;
    }
    // A key typed into a text field of any window of the program (an edit, a spin edit, a memo,
    // an editable combo box) that the field edits with is the field's, and so is a key another
    // input widget uses (a drop-down list, a tab bar, a list, the palette; Del in them too): no
    // shortcut of the program takes it first. In this window an input widget keeps only the plain
    // ones: Shift+PgUp from the palette still brings the selection to the front.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const auto keeps = [this, key](const QWidget* at) {
            return at != nullptr && at->window() == this ? MainWidgetKeepsKey(at, *key) : KitFocusKeepsKey(at, *key);
        };
        if (keeps(QApplication::focusWidget()) || keeps(qobject_cast<QWidget*>(watched))) {
            event->accept();
            return true;
        }
    }
    // The window previews every key of its own widgets, except the keys a text field edits with
    // or another input widget uses without Shift and Ctrl while it has the focus (the key goes on
    // to each parent of the field when the field leaves it: the field that has the focus decides
    // at every level); a released key re-arms the Ctrl shortcuts (a held key's repeats do not).
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        if (widget != nullptr && widget->window() == this) {
            if (event->type() == QEvent::KeyRelease) {
                if (!key->isAutoRepeat()) FormKeyUp();
            } else {
                QWidget* focus = QApplication::focusWidget();
                const bool fieldsKey = MainWidgetKeepsKey(widget, *key) ||
                                       (focus != nullptr && focus->window() == this && MainWidgetKeepsKey(focus, *key));
                if (!fieldsKey && FormKeyDown(key->key(), key->modifiers())) return true;
            }
        }
    }
    // Mouse wheel over the board area outside the board itself (the tab bar, the board's scroll
    // bars): it zooms the board shown as over the board, about the pointer; no tab or scroll bar
    // takes it.
    if (event->type() == QEvent::Wheel && boardView_ != nullptr && boardArea_ != nullptr && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        QWidget* viewport = boardView_->viewport();
        if ((widget == boardArea_ || boardArea_->isAncestorOf(widget)) && widget != viewport &&
            !viewport->isAncestorOf(widget)) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            boardView_->WheelZoom(viewport->mapFromGlobal(wheel->globalPosition().toPoint()), wheel->angleDelta().y());
            return true;
        }
    }
    // Mouse wheel over the palette panel (the palette, its scroll bar, the group selector and the
    // buttons beside them): with the middle button held a step shows the previous or next group,
    // otherwise the palette scrolls by a tenth of its range. No widget of the panel takes it
    // first; the search panel's list of hits scrolls itself.
    if (event->type() == QEvent::Wheel && OverPalettePanel(watched, static_cast<QWheelEvent*>(event))) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const int delta = wheel->angleDelta().y();
        if (delta == 0) return true;
        if (wheel->buttons() & Qt::MiddleButton) {
            if (delta > 0) PreviousLibraryGroup();
            else NextLibraryGroup();
        } else {
            QScrollBar* bar = biboScroll_->verticalScrollBar();
            const int step = (bar->maximum() - bar->minimum()) / 10;
            bar->setValue(bar->value() + (delta > 0 ? -step : step));
        }
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && watched == biboBox_ && !pendingMacro_.empty()) {
        std::string file;
        file.swap(pendingMacro_);
        if (TPlatine* board = ShownBoard()) ImportMacro(file, true, *board);
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && watched == biboBox_ && !pendingPaste_.isEmpty()) {
        QByteArray bytes;
        bytes.swap(pendingPaste_);
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadOnly);
        PastePaletteItem(&stream);
        return true;
    }
    if (event->type() == QEvent::Resize && watched == biboScroll_->viewport()) {
        biboBox_->UpdateLayout();
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace nemrix
