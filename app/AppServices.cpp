#include "app/AppServices.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <exception>
#include <stdexcept>

#include "components/analog/RegisterAnalog.h"
#include "components/digital/RegisterDigital.h"
#include "core/Bibo.h"
#include "core/Codepage.h"
#include "core/GrundBT.h"
#include "core/ObjectStream.h"
#include "core/ProjectFile.h"
#include "core/BoardEditor.h"
#include "core/ui/BoardView.h"
#include "core/ui/Dlg_Default.h"
#include "frontpanel/ui/FP_Designer.h"
#include "frontpanel/ui/LookDialogs.h"
#include "hardware/boards/BoardDrivers.h"
#include "hardware/framework/BT_Hardware.h"
#include "hardware/framework/DRV_Com.h"
#include "hardware/framework/DRV_Port.h"
#include "hardware/framework/Io_lpt.h"
#include "hardware/framework/Io_ports.h"
#include "hardware/framework/Io_com.h"
#include "hardware/framework/Io_wport.h"
#include "hardware/framework/io_TCP.h"
#include "hardware/framework/ui/DLG_Byte.h"
#include "hardware/framework/ui/Dlg_Hersteller40.h"
#include "hardware/framework/ui/Dlg_Pin_Port.h"
#include "hardware/meters/Io_dmm.h"
#include "platform/HidDevice.h"
#include "uikit/KitStartup.h"

namespace nemrix {

namespace {

constexpr char kMessageCaption[] = "Tessoran";

QWidget* MessageParent() {
    QWidget* parent = QApplication::activeWindow();
    if (parent != nullptr && parent->x() < -1000) parent = nullptr;  // the hidden main window of a packaged project
    return parent;
}

QString ExceptionText(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return FromCp1252(e.what());
    } catch (...) {
    }
    return QStringLiteral("Unknown error");
}

const TBTHardware* AsHardware(const TBauteil& entry) { return dynamic_cast<const TBTHardware*>(&entry); }

}  // namespace

void RegisterAllClasses() {
    // The front panel's element base and pages.
    RegisterFrontPanelBase();
    // Components.
    RegisterDigitalComponents();
    RegisterAnalogComponents();
    // The hardware framework (driver root, legacy names of hardware components) and the drivers.
    RegisterHardwareFramework();
    RegisterLptInterface();
    RegisterTcpInterface();
    RegisterPortRegisterInterfaces();
    RegisterComInterfaces();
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
    hooks.ShowManufacturerInfo = [](TBauteil& entry) {
        const TBTHardware* hardware = AsHardware(entry);
        if (hardware != nullptr && hardware->Driver != nullptr && !hardware->Driver->IsLegacy) {
            ShowManufacturerInfo(*hardware->Driver);
        }
    };
    SetPaletteHardwareHooks(std::move(hooks));
}

void InstallMessageHandlers() {
    SetApplicationExceptionHandler([](std::exception_ptr error) {
        QMessageBox::critical(MessageParent(), QLatin1String(kMessageCaption), ExceptionText(error));
    });
    SetPortWarningHook([](const std::string& caption, const std::string& text) {
        QMessageBox::warning(MessageParent(), FromCp1252(caption), FromCp1252(text));
    });
    SetDriverMessageHook([](const std::string& caption, const std::string& text) {
        QString message = FromCp1252(text);
        message.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QMessageBox::warning(MessageParent(), FromCp1252(caption), message);
    });
}

void InstallDialogs() {
    // The property dialog first: it installs the pin dialog that the hardware framework's replaces.
    InstallPropertyDialogs();
    InstallHardwareDialogs();
    // The byte-sequence dialog, made once for the program's life.
    InstallByteDialog();
    // The panel-look, number-format and colour dialogs, reachable from the property pages.
    RegisterLookDialogs([] { return static_cast<TColorValue>(PanelColor()); });
}

TMainServices MainServices() {
    TMainServices services;
    services.FreeSerialPorts = [] { SerialPortTable().FreeAll(); };
    services.SettingsOpened = [](TIniFile& mainSettings) {
        LoadComDevices(mainSettings);
        LoadTcpSettings(mainSettings);
    };
    // The TCP registries; the MIDI administrator joins them here.
    services.CreateRegistries = [] { CreateTcpRegistries(); };
    services.FreeRegistries = [] { FreeTcpRegistries(); };
    services.RegisterClasses = [] {
        RegisterAllClasses();
        InstallPaletteHardwareHooks();
    };
    services.HardwareLinksOpened = [](TIniFile* links) { SetHardwareLinksIni(links); };
    // hidapi: a machine without it starts and lists no HID devices.
    services.LoadPlatformLibraries = [] { platform::LoadHidLibrary(); };
    services.UnloadPlatformLibraries = [] { platform::UnloadHidLibrary(); };
    // The front-panel window's web publishing is not there yet: nothing to stop or start.
    services.StopWebPublishing = [] {};
    services.StartWebPublishing = [] {};
    services.ReleaseHardwareDriver = [](TBauteil& component) { nemrix::ReleaseHardwareDriver(component); };
    services.CreateRootPage = [] { return CreateRootPage(); };
    services.UnloadVendorLibraries = [] {
        // In the program's order; the loaders of the drivers that do not exist yet join it here.
        FreeGradientLibrary();
        FreeTVicPortLibrary();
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
    // Page edits: the board editor's undo step before them, and the project is changed.
    TForm1* window = form.get();
    FrontPanelState().SaveUndoStep = [window] { window->BoardView().Editor().SaveUndoStep(); };
    FrontPanelState().SetModified = [window] { window->Projects().SetFrontPanelModified(true); };
    QObject::connect(window, &QObject::destroyed, [] {
        FrontPanelState().SaveUndoStep = {};
        FrontPanelState().SetModified = {};
    });
    return form;
}

}  // namespace nemrix
