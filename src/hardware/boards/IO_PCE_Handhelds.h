#pragma once
// TPCEInterface: the PCE handheld meters on a COM port, on the string meter driver. One model,
// "PCE-910" (a pressure meter); whatever name a record or the settings bring, the PCE-910 decoder
// reads the frames. The channel port carries the decoder's channels, "Error" and "$Data".
//
// Record and settings: those of the meter driver (the stored name replaces "PCE" on reading).
#include <string>
#include <vector>

#include "hardware/meters/Io_dmm.h"

namespace nemrix {

class TPCEInterface : public TDMMStringInterface {
    NEMRIX_CLASS(TPCEInterface, TDMMStringInterface)

public:
    static constexpr int kPCE910Type = 34;

    TPCEInterface();

    // The channel port (the first sub-port).
    TDMMStringPort& Channel() const { return static_cast<TDMMStringPort&>(ChannelPort()); }

    uint8_t DeviceType(const std::string& name) override;
    void ListDevices(std::vector<std::string>& names) override;
    // Every name decodes alike; the driver's own name "PCE" names no device: the device row shows
    // the one model.
    bool NamesADeviceOutsideTheList() const override { return false; }
    void getKonfigData() override;
    std::string Praefix() const override { return "PCE"; }
    std::string BiboName() const override;
    std::string Beschriftung() const override { return "PCE"; }
};

void RegisterPCEDriver();

}  // namespace nemrix
