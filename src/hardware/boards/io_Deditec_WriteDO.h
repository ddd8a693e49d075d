#pragma once
// The DELIB digital-output driver: 1, 8, 16 or 32 outputs written through "DapiDOSet1" .. "32"
// when their mask changed (family base: io_Deditec_ReadDI).
#include "hardware/boards/io_Deditec_ReadDI.h"

namespace nemrix {

class TDEDITEC_DOUTPort : public TDEDITECPort {
    NEMRIX_CLASS(TDEDITEC_DOUTPort, TDEDITECPort)
public:
    TDEDITEC_DOUTPort();
    void MachEsJetzt() override;
    // The last mask becomes its complement, which no outputs form: the first step writes.
    void SimStart() override;
    uint64_t LastMask = 0;

protected:
    void AddPortPin(int n) override;
};

class TDEDITEC_WriteDO : public TDEDITECInterface {
    NEMRIX_CLASS(TDEDITEC_WriteDO, TDEDITECInterface)
public:
    TDEDITEC_WriteDO();
    const std::vector<std::string>& Functions() const override;
    int FunctionPinCount(int index) const override;
    std::vector<std::string> OwnEntries() const override;
    void getKonfigData() override;
};

}  // namespace nemrix
