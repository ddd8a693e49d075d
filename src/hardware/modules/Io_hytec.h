#pragma once
// THygrotecInterface: the HYGROSENS hand-held meters on a COM port, a multimeter driver over the
// sensor-meter decoders. Nine device names, each with its protocol type (hygrometer 10, anemometer
// 9, thermometer 16 and 18, manometer, sound-level and pH meters 17); a name not in the list reads
// as the hygrometer. A new driver is the "Hygrometer 8711" with the hygrometer's channels on the
// port "Kanäle"; a project's stored name chooses the device. The multimeter page with the caption
// "Hygrosens", the multimeter record.
#include "hardware/meters/Io_dmm.h"

namespace nemrix {

class THygrotecInterface : public TDMMInterface {
    NEMRIX_CLASS(THygrotecInterface, TDMMInterface)

public:
    static constexpr uint8_t kHygrometerType = 10;

    THygrotecInterface();

    uint8_t DeviceType(const std::string& name) override;
    void ListDevices(std::vector<std::string>& names) override;
    void getKonfigData() override;
    std::string Praefix() const override { return "HYG"; }
    std::string BiboName() const override;
    std::string Beschriftung() const override { return "HYG"; }
};

void RegisterHygrotec();

}  // namespace nemrix
