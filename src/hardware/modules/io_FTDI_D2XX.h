#pragma once
// TFTDIDevice: the driver base of FTDI USB devices chosen by their USB description and their
// position among the attached devices of that description (DLL_FTDI_D2XX). The device number (the
// base address; 0 = none, n = the n-th device whose description matches the filter) is looked up
// afresh at every run start, so another plug order may select another physical device of the same
// description; the device is opened by its location and reset and closed at run stop.
//
// Without "FTD2XX.dll" the device list and every start show the driver-required message with the
// device name, and the device does not run. TFTDIPort is the base of the drivers' ports.
//
// Record: the driver record only. Settings: "Name", "Basisadresse" (the device number).
// GUI thread only.
#include <string>
#include <vector>

#include "hardware/framework/Io_ports.h"

namespace nemrix {

class TFTDIPort : public TIOPort {
    NEMRIX_CLASS(TFTDIPort, TIOPort)
public:
    TFTDIPort() = default;
};

class TFTDIDevice : public TIOInterface {
    NEMRIX_CLASS(TFTDIDevice, TIOInterface)
public:
    // The vendor library the driver loads, which a packaged project carries.
    std::vector<std::string> PackageLibraries() const override;
    static constexpr int kRowWidth = 220;

    TFTDIDevice();

    // Accepts every description while empty.
    std::string DescriptionFilter;
    // The D2XX handle of the open device (null: closed).
    void* Handle = nullptr;
    // The device list of the last property page: "Kein", then "description #i+1".
    std::vector<std::string> DeviceList;

    int DeviceNumber() const { return BaseAddress; }
    // Loads the library; without it (or without an entry of NeededEntries) the driver-required
    // message with the device name, false.
    bool LoadDriver();
    // The optional D2XX entries this device calls beyond those every FTDI driver calls.
    std::vector<std::string> NeededEntries;
    // True when the filter is empty or equals the last description read.
    bool MatchesFilter() const;
    // The index of the device-number-th matching device; -1 without the library or such a device.
    int FindDeviceIndex();

    void getKonfigData() override;
    void ApplyConfig() override;
    void SimStart() override;
    void SimStop() override;
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
};

}  // namespace nemrix
