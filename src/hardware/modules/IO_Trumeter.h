#pragma once
// TTrumeter: the multimeter driver preset for the Trumeter DPM812 and DPM822 panel meters. Both
// speak the DPM 8xx text protocol (type 25); the channel port is named "Trumeter" and the page
// is captioned so. The chosen device is the driver's name, restored from the record.
#include <string>
#include <vector>

#include "hardware/meters/Io_dmm.h"

namespace nemrix {

class TTrumeter : public TDMMInterface {
    NEMRIX_CLASS(TTrumeter, TDMMInterface)
public:
    static constexpr uint8_t kDpmType = 25;

    TTrumeter();

    uint8_t DeviceType(const std::string& name) override;
    void ListDevices(std::vector<std::string>& names) override;
    void getKonfigData() override;
    std::string Praefix() const override { return "DPM"; }
    std::string BiboName() const override { return "Trumeter\rpanel meter"; }
    std::string Beschriftung() const override { return "DPM"; }
};

void RegisterTrumeter();

}  // namespace nemrix
