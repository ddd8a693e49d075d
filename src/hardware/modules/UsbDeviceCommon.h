#pragma once
// What the USB modules that are chosen by a device number share: the number 1 .. 9 (0 = none,
// the driver stays inert) lives in the base address; the property page offers it as "Gerät" over
// "Kein" and "<model> #1" .. "<model> #9"; the settings keep "Name" and "Device" (the number as
// four hexadecimal digits).
#include <string>
#include <vector>

#include "hardware/framework/Io_ports.h"

namespace nemrix {

class TUsbNumberedDriver : public TIOInterface {
    NEMRIX_CLASS(TUsbNumberedDriver, TIOInterface)

public:
    static constexpr int kDeviceCount = 9;
    static constexpr int kRowWidth = 130;

    // "Kein", then "<model> #1" .. "#9", built by the first property edit.
    std::vector<std::string> DeviceList;

    int DeviceNumber() const { return BaseAddress; }

    // The inherited page, the ports in the pin dialog and the row "Gerät".
    void getKonfigData() override;
    // The chosen device number (a page that showed none keeps the number).
    void ApplyConfig() override;
    void WriteSettings(TIniFile& ini, const std::string& section) override;
    void ReadSettings(TIniFile& ini, const std::string& section) override;

protected:
    TUsbNumberedDriver() = default;
    explicit TUsbNumberedDriver(const char* deviceLabel) : deviceLabel_(deviceLabel) {}

private:
    const char* deviceLabel_ = "";
};

}  // namespace nemrix
