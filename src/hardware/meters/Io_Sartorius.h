#pragma once
// TSartoriusInterface: the Sartorius balance, a multimeter driver fixed to the balance decoder
// (TSartoriusWaage, type 12). One device name, "Sartorius-Waage", and every name (also the English
// and French driver names a file may store) maps to type 12. Pins Z, RDY, ERR; the multimeter
// page with the caption "Sartorius"; the multimeter record, the stored name kept.
#include "hardware/meters/Io_dmm.h"

namespace nemrix {

class TSartoriusInterface : public TDMMInterface {
    NEMRIX_CLASS(TSartoriusInterface, TDMMInterface)

public:
    static constexpr int kHelpContext = 18765;
    static constexpr uint8_t kBalanceType = 12;

    TSartoriusInterface();

    uint8_t DeviceType(const std::string& name) override;
    void ListDevices(std::vector<std::string>& names) override;
    // Every name decodes alike; the driver's own name (in English and French) names no device: the
    // device row shows the one model.
    bool NamesADeviceOutsideTheList() const override { return false; }
    void getKonfigData() override;
    std::string Praefix() const override { return "SAR"; }
    std::string BiboName() const override;
    std::string Beschriftung() const override { return "SAR"; }
};

}  // namespace nemrix
