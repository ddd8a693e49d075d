#include "app/AppServices.h"
#include "app/BoardPrint.h"
#include "app/Compiler.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QLayout>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "components/analog/RegisterAnalog.h"
#include "components/system/AudioInput.h"
#include "components/system/BT_DDE_Server.h"
#include "components/system/RegisterSystem.h"
#include "components/system/ui/UserLibraryDialog.h"
#include "components/analog/ui/AnalogDialogs.h"
#include "components/digital/RegisterDigital.h"
#include "components/digital/ui/DigitalDialogs.h"
#include "frontpanel/elements/RegisterElements.h"
#include "frontpanel/elements/ui/RegisterElementClasses.h"
#include "core/palette/Bibo.h"
#include "core/palette/SearchIndex.h"
#include "core/stream/Codepage.h"
#include "core/model/GrundBT.h"
#include "core/stream/ObjectStream.h"
#include "core/run/Netze.h"
#include "core/files/ProjectFile.h"
#include "core/files/SettingsPlace.h"
#include "core/text/HelpNotice.h"
#include "core/run/RunControl.h"
#include "core/editor/BoardEditor.h"
#include "core/ui/BoardPartsList.h"
#include "core/ui/BoardView.h"
#include "core/ui/DialogHelp.h"
#include "core/ui/Dlg_Default.h"
#include "core/ui/IUpdater.h"
#include "core/ui/ScreenFit.h"
#include "frontpanel/elements/RegisterDisplays.h"
#include "frontpanel/elements/ui/DisplayElements.h"
#include "frontpanel/instruments/RegisterInstruments.h"
#include "frontpanel/instruments/ui/RegisterInstrumentElements.h"
#include "frontpanel/ui/FP_Designer.h"
#include "frontpanel/ui/Frontpl.h"
#include "frontpanel/ui/Frontpl_Web.h"
#include "frontpanel/ui/LookDialogs.h"
#include "hardware/boards/BoardDrivers.h"
#include "hardware/modules/DLL_FTDI_D2XX.h"
#include "hardware/modules/DLL_HygroSens_USB.h"
#include "hardware/boards/DLL_Wasco.h"
#include "hardware/boards/DLL_ETDL.h"
#include "hardware/boards/DLL_cbw32.h"
#include "hardware/boards/DLL_IOWarrior.h"
#include "hardware/modules/ModuleDrivers.h"
#include "hardware/modules/ui/CalvirConfigForm.h"
#include "hardware/modules/ui/Dlg_LCD.h"
#include "hardware/framework/BT_Hardware.h"
#include "hardware/framework/DRV_Com.h"
#include "hardware/framework/DRV_Port.h"
#include "hardware/framework/IO_Com_D.h"
#include "hardware/framework/Io_joyst.h"
#include "hardware/framework/Io_lpt.h"
#include "hardware/framework/Io_ports.h"
#include "hardware/protocols/Io_com.h"
#include "hardware/protocols/Io_wport.h"
#include "hardware/protocols/IO_MIDI.h"
#include "hardware/protocols/IO_ModbusRTU.h"
#include "hardware/protocols/IO_ModbusTCP.h"
#include "hardware/protocols/IO_NetAVR.h"
#include "hardware/protocols/IO_OPC.h"
#include "hardware/protocols/IO_SNMP.h"
#include "hardware/protocols/IO_Teracom.h"
#include "hardware/protocols/IO_TCP_Pure.h"
#include "hardware/protocols/io_TCP.h"
#include "hardware/protocols/ui/DLG_Byte.h"
#include "hardware/protocols/ui/OPCclientDlg.h"
#include "hardware/framework/ui/DLG_Hardware.h"
#include "hardware/framework/ui/Dlg_Hersteller40.h"
#include "hardware/framework/ui/Dlg_Pin_Port.h"
#include "hardware/meters/Io_dmm.h"
#include "platform/HidDevice.h"
#include "platform/LibraryApproval.h"
#include "platform/ProjectTrust.h"
#include "core/files/FileErrors.h"
#include "core/files/Startup.h"
#include "core/text/Translator.h"
#include "uikit/KitStartup.h"
#include "platform/FileName.h"
#include "uikit/ui/KitMessageBox.h"

namespace nemrix {

namespace {

constexpr char kMessageCaption[] = "Tessoran";

QWidget* MessageParent() {
    QWidget* parent = ActiveDialogParent();
    if (parent != nullptr && !parent->isVisible()) parent = nullptr;  // the main window of a packaged project, never shown
    return parent;
}

QString ExceptionText(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return ShownErrorMessage(e);
    } catch (...) {
    }
    return QStringLiteral("Unknown error");
}

const TBTHardware* AsHardware(const TBauteil& entry) { return dynamic_cast<const TBTHardware*>(&entry); }

// The front-panel window (a window of the main window's, created once it exists).
QPointer<TFrontplatte>& FrontPanelWindow() {
    static QPointer<TFrontplatte> window;
    return window;
}

// withBounds: the block's bounds place the window (a project read from a file); a new project
// leaves the window where it is.
void AttachProject(TFrontplatte& window, TProject& project, bool withBounds = true) {
    window.SetRootPage(dynamic_cast<TDesign*>(project.RootPage.get()));
    window.ApplyWindowBlock(project.Window, withBounds);
    // Elements stored on panels beyond the stored tabs get their tabs.
    window.CheckeFrontplattenNummern();
}

// The window's place as the project's: a place the program gave the window is no change to save.
void KeepBoundsInBlock(const TFrontplatte& window, TFrontplWindowBlock& block) {
    const QRect bounds = window.geometry();
    block.Left = bounds.x();
    block.Top = bounds.y();
    block.Width = bounds.width();
    block.Height = bounds.height();
}

// The main window, while it exists (the commands that need it reach it here).
QPointer<TForm1>& MainFormWindow() {
    static QPointer<TForm1> window;
    return window;
}

// Runs the action when the window exists.
template <class F>
void WithWindow(F&& action) {
    if (TFrontplatte* window = FrontPanelWindow().data()) action(*window);
}

}  // namespace

void RegisterAllClasses() {
    // The front panel's element base and pages.
    RegisterFrontPanelBase();
    RegisterDisplayElements();
    RegisterDisplayComponents();
    // Components.
    RegisterDigitalComponents();
    RegisterAnalogComponents();
    RegisterSystemComponents();
    // Operating and display elements with their components.
    RegisterElementClasses();
    RegisterElementComponents();
    // The front-panel instruments with their components.
    RegisterInstrumentElements();
    RegisterInstrumentComponents();
    // The hardware framework (driver root, legacy names of hardware components) and the drivers.
    RegisterHardwareFramework();
    RegisterLptInterface();
    RegisterComDInterface();
    RegisterJoystickInterface();
    RegisterTcpInterface();
    RegisterPureTcpInterface();
    RegisterModbusTcpInterfaces();
    RegisterModbusRtuInterfaces();
    RegisterNetAvrInterface();
    RegisterTeracomDrivers();
    RegisterOpcClients();
    RegisterMidiInterfaces();
    RegisterPortRegisterInterfaces();
    RegisterComInterfaces();
    RegisterModuleDrivers();
    RegisterBoardDrivers();
    RegisterMeterDrivers();
}

void InstallPaletteHardwareHooks() {
    TPaletteHardwareHooks hooks;
    hooks.IsHardware = [](const TBauteil& entry) { return AsHardware(entry) != nullptr; };
    hooks.IsOlderDevice = [](const TBauteil& entry) {
        const TBTHardware* hardware = AsHardware(entry);
        return hardware != nullptr && hardware->Driver != nullptr && hardware->Driver->IsLegacy;
    };
    // For every hardware component, whatever its driver's age: the palette leaves the older
    // drivers out itself (IsOlderDevice), the component menu's command does not.
    hooks.ShowManufacturerInfo = [](TBauteil& entry) {
        const TBTHardware* hardware = AsHardware(entry);
        if (hardware != nullptr && hardware->Driver != nullptr) ShowManufacturerInfo(*hardware->Driver);
    };
    hooks.DriverClass = [](const TBauteil& entry) {
        const TBTHardware* hardware = AsHardware(entry);
        return hardware != nullptr && hardware->Driver != nullptr ? hardware->Driver->ClassName() : std::string();
    };
    SetPaletteHardwareHooks(std::move(hooks));
}

namespace {

// A long read of a user library (its check, its copy for the load) shows how far it is in a modal
// window with a cancel button; the window stays responsive, and a signal that ends the program
// ends this window as any other modal one, which stops the read.
bool ShowLibraryReadProgress(const std::string& file, int64_t done, int64_t total) {
    static QPointer<QProgressDialog> dialog;
    const auto finish = [] {
        if (dialog) {
            dialog->hide();
            dialog->deleteLater();
        }
        dialog = nullptr;
    };
    if (done >= total) {
        finish();
        return true;
    }
    if (done == 0 || !dialog) {
        finish();
        dialog = new QProgressDialog(MessageParent());
        dialog->setObjectName(QStringLiteral("LibraryReadProgress"));
        dialog->setWindowTitle(QLatin1String(kMessageCaption));
        dialog->setLabelText(FromCp1252(ByLanguage("Bibliothek wird gepr\xFC" "ft:", "Checking the library:",
                                                   "V\xE9rification de la biblioth\xE8que :")) +
                             QLatin1Char('\n') + PathToQ(file));
        dialog->setCancelButtonText(FromCp1252(ByLanguage("Abbrechen", "Cancel", "Annuler")));
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        dialog->setMinimumDuration(0);
        dialog->setRange(0, 100);
        dialog->show();
    }
    dialog->setValue(static_cast<int>(done * 100 / total));
    QCoreApplication::processEvents();
    // Cancelled by its button, or ended as a modal window (rejected, closed): the read stops.
    if (!dialog || dialog->wasCanceled() || !dialog->isVisible()) {
        finish();
        return false;
    }
    return true;
}

}  // namespace

void InstallMessageHandlers() {
    SetApplicationExceptionHandler([](std::exception_ptr error) {
        const QString text = ExceptionText(error);
        // Said on the standard error stream too, for a program whose box nobody sees.
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
        KitMessageBox(MessageParent(), QMessageBox::Critical, QLatin1String(kMessageCaption), text);
    });
    SetPortWarningHook([](const std::string& caption, const std::string& text) {
        KitMessageBox(MessageParent(), QMessageBox::Warning, FromCp1252(caption), FromCp1252(text));
    });
    SetDriverMessageHook([](const std::string& caption, const std::string& text) {
        KitMessageBox(MessageParent(), QMessageBox::Warning, FromCp1252(caption), FromCp1252(text));
    });
    SetAudioMessageHook([](const std::string& caption, const std::string& text) {
        KitMessageBox(MessageParent(), QMessageBox::Warning, FromCp1252(caption), FromCp1252(text));
    });
    SetExchangeFolderNotice(
        [](const QString& text) {
            KitMessageBox(MessageParent(), QMessageBox::Warning, QLatin1String(kMessageCaption), text);
        });
    HelpMissingNotice() = [](const std::string& text) {
        KitMessageBox(MessageParent(), QMessageBox::Information, QLatin1String(kMessageCaption), FromCp1252(text));
    };
    // A project from elsewhere reaches outside the program only once the user allowed it.
    platform::SetProjectTrusts(
        platform::ProjectTrust(UserConfigFolder() + "ProjectTrust.txt"));
    platform::SetLibraryReadProgress(ShowLibraryReadProgress);
    // A user library runs only once the user allowed that very file.
    platform::SetLibraryApprovals(platform::LibraryApproval(
        UserConfigFolder() + "UserLibraries.txt",
        [](const std::string& path, const std::string& sha256) {
            const QString text =
                FromCp1252(ByLanguage("Diese Bibliothek laden und ausf\xFChren?", "Load and run this library?",
                                      "Charger et ex\xE9" "cuter cette biblioth\xE8que ?")) +
                QStringLiteral("\n\n") + PathToQ(path) +
                QStringLiteral("\nSHA-256: ") + QString::fromStdString(sha256);
            return KitMessageBox(MessageParent(), QMessageBox::Question, QLatin1String(kMessageCaption), text,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
        }));
}

void InstallDialogs() {
    // The property dialog first: it installs the pin dialog that the hardware framework's replaces.
    InstallPropertyDialogs();
    InstallHardwareDialogs();
    // The byte-sequence dialog, made once for the program's life.
    InstallByteDialog();
    // The OPC client dialog, made for each edit.
    InstallOPCclientDialog();
    // The LCD screen editor, made on first use and kept for the program's life.
    InstallLcdDialogs();
    // The Calvir configuration dialog, made on first use and kept for the program's life.
    InstallCalvirDialog();
    // The hardware overview of the main window's "Hardware..." command.
    InstallHardwareOverview();
    // The correction-table editor.
    InstallAnalogDialogs();
    InstallDigitalDialogs();
    InstallUserLibraryDialog();
    // The panel-look, number-format and colour dialogs, reachable from the property pages.
    RegisterLookDialogs([] { return static_cast<TColorValue>(PanelColor()); });
}

TMainServices MainServices() {
    TMainServices services;
    services.FreeSerialPorts = [] { SerialPortTable().FreeAll(); };
    services.SettingsOpened = [](TIniFile& mainSettings) {
        LoadComDevices(mainSettings);
        LoadPortIoSettings(mainSettings);
        LoadTcpSettings(mainSettings);
        LoadSnmpSettings(mainSettings);
        ReadWebLinkSettings(mainSettings);
        ReadUpdateSettings(mainSettings);
    };
    // The TCP registries and the MIDI administrator.
    services.CreateRegistries = [] {
        CreateTcpRegistries();
        CreatePureTcpRegistries();
        CreateMidiAdministrator();
    };
    // The plain TCP records go first: freeing the value channel's ends the network thread.
    services.FreeRegistries = [] {
        FreePureTcpRegistries();
        FreeTcpRegistries();
        FreeMidiAdministrator();
    };
    services.RegisterClasses = [] {
        RegisterAllClasses();
        InstallPaletteHardwareHooks();
    };
    services.Commands.InternetUpdate = [](QWidget* owner, const QString& programFile, bool& updateInfo, bool quiet) {
        RunInternetUpdate(owner, programFile, updateInfo, quiet);
    };
    // The quick search keys a hardware entry by its driver's class.
    services.Commands.QuickSearch = [](const TBauteil& entry) -> std::string {
        const std::string driver = HardwareDriverClass(entry);
        return driver.empty() ? entry.ClassName() : TSearchIndex::kHardwarePrefix + driver;
    };
    services.Commands.Package = [] {
        if (TForm1* form = MainFormWindow().data()) CompilierenClick(*form, FrontPanelWindow().data());
    };
    services.Commands.PartsList = [](TPlatine&) {
        if (TForm1* form = MainFormWindow().data()) RunPartsList(*form);
    };
    services.Commands.PrintBoard = [](TPlatine& board) {
        if (TForm1* form = MainFormWindow().data()) {
            PrintBoardCommand(form, board, form->BoardView().viewport()->size(),
                              BoardPreviewCaption(form->Projects().ProjectFileName()));
        }
    };
    services.HardwareLinksOpened = [](TIniFile* links) { SetHardwareLinksIni(links); };
    // hidapi: a machine without it starts and lists no HID devices.
    services.LoadPlatformLibraries = [] { platform::LoadHidLibrary(); };
    services.UnloadPlatformLibraries = [] {
        platform::UnloadHidLibrary();
        FreeUSB8IOLibrary();
        FreeUSB32IOLibrary();
    };
    // The front-panel window's web publishing: stopped and started around deleting objects and
    // by the run; the run's stop sets the window's mode again.
    services.StopWebPublishing = [] { WithWindow([](TFrontplatte& w) { w.StopWebPublishing(); }); };
    services.StartWebPublishing = [] { WithWindow([](TFrontplatte& w) { w.StartWebPublishing(); }); };
    services.SetWebMode = [] { WithWindow([](TFrontplatte& w) { w.SetWebMode(w.WebMode()); }); };
    // The ten-second timer: a dropped link is made again while the mode publishes.
    services.FrontPanel.WebReconnect = [](bool running) {
        WithWindow([running](TFrontplatte& w) {
            const int mode = w.WebMode();
            if (!w.WebConnected() && mode != 0 && (mode != 1 || running)) w.StartWebPublishing();
        });
    };
    services.ReleaseHardwareDriver = [](TBauteil& component) { nemrix::ReleaseHardwareDriver(component); };
    services.CreateRootPage = [] { return CreateRootPage(); };
    TMainServices::TFrontPanelLink& panel = services.FrontPanel;
    panel.ProjectReplaced = [](TProject& project, bool opened) {
        WithWindow([&](TFrontplatte& w) {
            if (!opened) {
                // The previous project's page leaves the window before the window is reset for the
                // new one (nothing is done again for a page that goes).
                w.SetRootPage(nullptr);
                w.ResetForNewProject();
            }
            AttachProject(w, project, opened);
            if (!opened) KeepBoundsInBlock(w, project.Window);
        });
    };
    panel.BeforeSave = [](TProject& project, bool macro) {
        WithWindow([&](TFrontplatte& w) {
            if (!macro && w.RootPage() != nullptr) w.ShowDesign(w.RootPage());
            w.TakeWindowBlock(project.Window);
        });
    };
    const auto showWindow = [] {
        WithWindow([](TFrontplatte& w) {
            if (w.RuntimeMode) return;
            w.show();
            if (w.ActivePage() != nullptr) w.ActivePage()->UpdateTransparentElements();
        });
    };
    // The window goes out of the main window's way (beside it, or over the board clear of its
    // texts) where it has no place of its own: at the start, and with one of the program's
    // examples (their stored place is nobody's choice). A project of the user's keeps its place.
    // An example on a screen too small for the window beside what its texts explain gets the
    // window at its least size, clear of the texts and of the components nearest them where it can.
    const auto placeClear = [](bool example) {
        WithWindow([example](TFrontplatte& w) {
            TForm1* main = MainFormWindow().data();
            if (w.RuntimeMode || main == nullptr || !main->isVisible()) return;
            std::optional<std::vector<QRect>> leastPreferClear;
            if (example) leastPreferClear = main->TextsAndTheirComponents();
            const QWidget* view = main->BoardView().viewport();
            w.PlaceClearOf(*main, main->KeepClearAreas(), true, main->ControlAreas(), leastPreferClear,
                           QRect(view->mapToGlobal(QPoint(0, 0)), view->size()));
            KeepBoundsInBlock(w, main->Projects().Project().Window);
        });
    };
    panel.AfterOpen = [showWindow, placeClear](bool loaded) {
        TForm1* main = MainFormWindow().data();
        const bool example = loaded && main != nullptr && IsProgramExample(main->Projects().ProjectFileName());
        if (example) placeClear(true);
        showWindow();
        // Shown, its tools have their rows: its least size is known now.
        if (example) placeClear(true);
        // What the window made of the stored block on this screen (its place moved onto the
        // screen, the tabs its elements need) is the project as opened: the next save (the run's
        // backup) writes no change of the user's.
        if (loaded && main != nullptr) {
            WithWindow([main](TFrontplatte& w) { w.TakeWindowBlock(main->Projects().Project().Window); });
        }
    };
    panel.MainWindowShown = [showWindow, placeClear] {
        placeClear(false);
        showWindow();
        // The window manager gives the main window its place and size after it is shown
        // (maximised, moved onto the screen), which moves its palette and board: until the user's
        // first click or key, the panel follows, as long as it is where this start put it and the
        // project is the start's new one (a project opened or saved meanwhile has its own place).
        class TFollowTheMainWindowsStart : public QObject {
        public:
            TFollowTheMainWindowsStart(QObject* parent, std::function<void()> place)
                : QObject(parent), place_(std::move(place)) {
                WithWindow([this](TFrontplatte& w) { placed_ = w.geometry(); });
            }
            bool eventFilter(QObject* watched, QEvent* event) override {
                const QEvent::Type type = event->type();
                if (type == QEvent::MouseButtonPress || type == QEvent::KeyPress) {
                    Stop();
                } else if ((type == QEvent::Resize || type == QEvent::Move) && watched == parent() && !pending_) {
                    // Once the main window has laid itself out anew.
                    pending_ = true;
                    QTimer::singleShot(0, this, [this] { Follow(); });
                }
                return false;
            }

        private:
            void Follow() {
                pending_ = false;
                if (stopped_) return;
                QRect now;
                WithWindow([&now](TFrontplatte& w) { now = w.AtPlacedBounds() ? w.geometry() : QRect(); });
                TForm1* main = MainFormWindow().data();
                if (now.isNull() || now != placed_ || main == nullptr || !main->Projects().ProjectFileName().empty()) {
                    Stop();
                    return;
                }
                if (main->layout() != nullptr) main->layout()->activate();
                place_();
                WithWindow([this](TFrontplatte& w) { placed_ = w.geometry(); });
            }
            void Stop() {
                stopped_ = true;
                qApp->removeEventFilter(this);
                deleteLater();
            }
            std::function<void()> place_;
            QRect placed_;
            bool pending_ = false;
            bool stopped_ = false;
        };
        if (TForm1* main = MainFormWindow().data()) qApp->installEventFilter(new TFollowTheMainWindowsStart(main, [placeClear] { placeClear(false); }));
    };
    panel.SetRunning = [](bool running) { WithWindow([running](TFrontplatte& w) { w.SetRunning(running); }); };
    panel.RememberBounds = [] { WithWindow([](TFrontplatte& w) { w.RememberBounds(); }); };
    panel.UpdatePage = [] {
        WithWindow([](TFrontplatte& w) {
            if (w.ActivePage() != nullptr) w.ActivePage()->UpdateTransparentElements();
        });
    };
    // Showing the window brings it to the front, as at a run's start, where the new look may have
    // given it a new frame that the window manager put under the active main window.
    const auto bringToFront = [] {
        WithWindow([](TFrontplatte& w) {
            w.raise();
            w.activateWindow();
        });
    };
    panel.Show = [bringToFront] {
        WithWindow([](TFrontplatte& w) { w.show(); });
        bringToFront();
    };
    panel.Window = []() -> QWidget* { return FrontPanelWindow().data(); };
    panel.BringToFront = bringToFront;
    panel.Reveal = [bringToFront] {
        WithWindow([](TFrontplatte& w) {
            if (w.isMinimized()) {
                Qt::WindowStates state = w.windowState();
                state.setFlag(Qt::WindowMinimized, false);
                w.setWindowState(state);
            }
            // Still counted as shown but not on the screen (the window system took it away): it
            // is shown anew.
            if (w.isVisible() && w.windowHandle() != nullptr && !w.windowHandle()->isExposed()) w.hide();
            w.show();
            KeepWindowOnScreen(w);
        });
        bringToFront();
    };
    panel.Raise = [] { WithWindow([](TFrontplatte& w) { w.raise(); }); };
    panel.LoadSettings = [](const std::string& projectFile) {
        WithWindow([&](TFrontplatte& w) { w.LoadDefaultSettings(projectFile); });
    };
    panel.SaveSettings = [](const std::string& projectFile) {
        WithWindow([&](TFrontplatte& w) { w.SaveDefaultSettings(projectFile); });
    };
    panel.SaveProjectSettings = [](TProject& project, const std::string& settingsFile) {
        WithWindow([&](TFrontplatte& w) {
            if (project.Window.AutoSave || w.Options.AutoSave) w.SaveSettingsInto(settingsFile);
        });
    };
    panel.CheckPanelNumbers = [](TDesignLink& page) {
        WithWindow([&page](TFrontplatte& w) {
            auto* design = dynamic_cast<TDesign*>(&page);
            if (design != nullptr && w.RootPage() != nullptr && design->RootDesign() == w.RootPage()) {
                w.CheckeFrontplattenNummern();
            }
        });
    };
    panel.PanelCommand = [](int32_t command) { WithWindow([command](TFrontplatte& w) { w.FPActivate(command); }); };
    panel.Caption = [] {
        std::string caption;
        WithWindow([&caption](TFrontplatte& w) { caption = ToCp1252(w.windowTitle()); });
        return caption;
    };
    panel.ActivePanel = [] {
        int32_t active = 0;
        WithWindow([&active](TFrontplatte& w) {
            if (w.RootPage() != nullptr) active = w.RootPage()->AktiveFrontplatte();
        });
        return active;
    };
    panel.WebServerRunning = [] {
        bool running = false;
        WithWindow([&running](TFrontplatte& w) { running = w.WebServerRunning(); });
        return running;
    };
    panel.KeyDown = [](uint16_t key, uint8_t shift) { WithWindow([=](TFrontplatte& w) { w.FormKeyDown(key, shift); }); };
    panel.KeyUp = [](uint16_t key, uint8_t shift) { WithWindow([=](TFrontplatte& w) { w.FormKeyUp(key, shift); }); };
    panel.ShowDesign = [](TDesignLink* page) {
        WithWindow([page](TFrontplatte& w) {
            if (auto* design = dynamic_cast<TDesign*>(page)) w.ShowDesign(design);
        });
    };
    panel.ApplyMainSettings = [](const TMainSettings& s) { WithWindow([&s](TFrontplatte& w) { w.ApplyMainSettings(s); }); };
    panel.TakeMainSettings = [](TMainSettings& s) { WithWindow([&s](TFrontplatte& w) { w.TakeMainSettings(s); }); };
    panel.ResetElements = [] {
        WithWindow([](TFrontplatte& w) {
            if (w.RootPage() != nullptr) w.RootPage()->ResetToDefault();
        });
    };
    panel.AddPanel = [] {
        WithWindow([](TFrontplatte& w) {
            if (w.RootPage() != nullptr && w.ActivePage() == w.RootPage()) w.NewPanel();
        });
    };
    panel.DeletePanel = [] { WithWindow([](TFrontplatte& w) { w.DeletePanel(); }); };
    panel.Setup = [] { WithWindow([](TFrontplatte& w) { w.SetupBtnClick(); }); };
    panel.Print = [] { WithWindow([](TFrontplatte& w) { w.PrintBtnClick(); }); };
    panel.Copy = [] { WithWindow([](TFrontplatte& w) { w.CopyBtnClick(); }); };
    panel.PanelCount = [] {
        int count = 0;
        WithWindow([&count](TFrontplatte& w) { count = w.TabControl1->count(); });
        return count;
    };
    panel.ShowsRootPage = [] {
        bool root = false;
        WithWindow([&root](TFrontplatte& w) { root = w.RootPage() != nullptr && w.ActivePage() == w.RootPage(); });
        return root;
    };
    panel.ShowBoardPage = [](TDesignLink* page, bool running) {
        WithWindow([page, running](TFrontplatte& w) {
            // During a run the window keeps showing the root page in run mode.
            auto* design = running ? w.RootPage() : dynamic_cast<TDesign*>(page);
            if (design != nullptr) w.ShowDesign(design);
        });
    };
    services.UnloadVendorLibraries = [] {
        // In the program's order; the loaders of the drivers that do not exist yet join it here.
        FreeGradientLibrary();
        FreeTVicPortLibrary();
        FreeMeilhausLibraries();
        FreeCbw32Library();
        FreeWascoLibrary();
        FreeETDLLibrary();
        FreeIowKitLibrary();
        FreeFTD2XXLibrary();
    };
    return services;
}

std::unique_ptr<TForm1> CreateMainForms(TForm1::TOptions options) {
    // The dialogs are made before the message boxes: the hardware dialogs bring a driver-message
    // box of their own, which the program's (never over the hidden window of a packaged project)
    // replaces.
    InstallDialogs();
    InstallMessageHandlers();
    auto form = std::make_unique<TForm1>(MainServices(), std::move(options));
    // The front-panel window beside the main window, showing the project's root page.
    TForm1* window = form.get();
    MainFormWindow() = window;
    auto* panel = new TFrontplatte(window);
    // The program ends with its main window, whatever the front-panel window shows.
    panel->setAttribute(Qt::WA_QuitOnClose, false);
    FrontPanelWindow() = panel;
    panel->RuntimeMode = window->RuntimeMode();
    panel->OnStopRequest = [window] { window->StopRequest(); };
    panel->OnStartRequest = [window] { window->StartRequest(); };
    panel->OnCloseRequest = [window] { window->close(); };
    panel->ProjectFileName = [window] { return window->Projects().ProjectFileName(); };
    // The front-panel commands (Ctrl+O, Ctrl+F) answer as soon as the window shows the root page.
    panel->OnPageShown = [window] { window->PanelPageShown(); };
    // The window's hardware and configuration buttons: the main window's commands, with the
    // components stopped around them during a run.
    panel->OnHardwareRequest = [window] { window->HardwareOverviewCommand(); };
    panel->OnConfigRequest = [window] { window->ConfigurationCommand(); };
    FrontPanelState().ShowElementHint = [](const std::string& text) {
        WithWindow([&text](TFrontplatte& w) { w.ShowElementHint(text, w.mapFromGlobal(QCursor::pos())); });
    };
    AttachProject(*panel, window->Projects().Project());
    // The front-panel window goes out of sight with the main window (which ends the program). A
    // minimised main window only leaves the screen for a while: the panel stays usable then.
    class THideWithMainWindow : public QObject {
    public:
        using QObject::QObject;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Hide && !event->spontaneous() && watched == parent()) {
                WithWindow([](TFrontplatte& w) { w.hide(); });
            }
            return false;
        }
    };
    window->installEventFilter(new THideWithMainWindow(window));
    // The idle check: the panel's hint box goes once the pointer has left the panel window.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, panel,
                         [] { WithWindow([](TFrontplatte& w) { w.HideHintOutside(QCursor::pos()); }); });
    }
    // Page edits: the board editor's undo step before them, and the project is changed.
    FrontPanelState().SaveUndoStep = [window] { window->BoardView().Editor().SaveUndoStep(); };
    FrontPanelState().SetModified = [window] { window->Projects().SetFrontPanelModified(true); };
    QObject::connect(window, &QObject::destroyed, [] {
        FrontPanelState().SaveUndoStep = {};
        FrontPanelState().SetModified = {};
        FrontPanelState().ShowElementHint = {};
    });
    return form;
}

}  // namespace nemrix
