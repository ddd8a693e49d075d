#pragma once
// What every driver of a CH341-type USB bridge shares: the device index (0 = first device) in the
// base-address word, chosen with the spin "Gerät" and taken over on OK; the library check when the
// property page is built, when the dialog runs and at run start; the device opened at run start
// only when the check passes (otherwise the driver stays stopped) and closed at run stop.
//
// GUI thread only.
#include <cstdint>
#include <string>

#include "hardware/framework/Io_ports.h"

namespace nemrix {

class TCH341Device : public TIOInterface {
    NEMRIX_CLASS(TCH341Device, TIOInterface)

public:
    // The device index the calls take.
    uint32_t DeviceIndex() const { return BaseAddress; }
    bool DeviceOpen() const { return open_; }

    // The library loaded (and the entries the driver calls present); otherwise the
    // driver-required message with the driver's caption, and false.
    virtual bool CheckLibrary() = 0;

    // The base rows, the library check, the ports for the pin dialog and "Gerät".
    void getKonfigData() override;
    // Device index := the chosen device; the base, the pin table, the ports.
    void ApplyConfig() override;
    // The library check, then the base.
    int RunConfigDialog() override;
    // When the check passes: open, BeforeStart, the base, AfterStart.
    void SimStart() override;
    // The base, then the device is closed when it was opened.
    void SimStop() override;

protected:
    explicit TCH341Device(int maxDevice = 255) : maxDevice_(maxDevice) {}
    // After the ports are added: the pin table, device 0.
    void FinishPorts();

    virtual void OpenDevice() = 0;
    virtual void CloseDevice() = 0;
    // Called after the device is opened, before the base run start.
    virtual void BeforeStart() {}
    // Called after the base run start.
    virtual void AfterStart() {}

private:
    int maxDevice_;
    bool open_ = false;
};

// A driver on "CH341DLL.dll" (open and close from that library).
class TCH341LibraryDevice : public TCH341Device {
    NEMRIX_CLASS(TCH341LibraryDevice, TCH341Device)

public:
    // The vendor library the driver loads, which a packaged project carries.
    std::vector<std::string> PackageLibraries() const override;
    bool CheckLibrary() override;

protected:
    // The caption of the driver-required message.
    virtual std::string ReportCaption() const { return Name; }
    // The optional entries the driver calls all resolved (asked with the library loaded).
    virtual bool EntriesPresent() const { return true; }

    void OpenDevice() override;
    void CloseDevice() override;
};

}  // namespace nemrix
