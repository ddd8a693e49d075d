#pragma once
// The DELIB analog-input driver: one input "AD" read as a converter count ("ADGet"), in volts
// ("ADGetVolt") or in milliamperes ("ADGetmA"), unscaled (family base: io_Deditec_ReadDI). The
// range mode is set at run start.
#include "hardware/boards/io_Deditec_ReadDI.h"

namespace nemrix {

class TDEDITEC_ADPort : public TDEDITECPort {
    NEMRIX_CLASS(TDEDITEC_ADPort, TDEDITECPort)
public:
    TDEDITEC_ADPort();
    void MachEsJetzt() override;

protected:
    void AddPortPin(int n) override;
};

class TDEDITEC_ReadAD : public TDEDITECInterface {
    NEMRIX_CLASS(TDEDITEC_ReadAD, TDEDITECInterface)
public:
    TDEDITEC_ReadAD();
    const std::vector<std::string>& Functions() const override;
    std::vector<std::string> OwnEntries() const override;
    void getKonfigData() override;

protected:
    void StartModule() override;
};

}  // namespace nemrix
