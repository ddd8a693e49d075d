#pragma once
// The DELIB analog-output driver: one output "DA" written as a converter code ("DASet"), in volts
// ("DASetVolt") or milliamperes ("DASetmA", both held to the chosen range mode), or as a mode code
// ("DASetMode"), each when it changed (family base: io_Deditec_ReadDI). The range mode is set at
// run start.
#include "hardware/boards/io_Deditec_ReadDI.h"

namespace nemrix {

class TDEDITEC_DAPort : public TDEDITECPort {
    NEMRIX_CLASS(TDEDITEC_DAPort, TDEDITECPort)
public:
    TDEDITEC_DAPort();
    void MachEsJetzt() override;
    // Forgets what was written: the first step writes.
    void SimStart() override;
    int32_t LastCode = 0;
    bool CodeWritten = false;

protected:
    void AddPortPin(int n) override;
};

class TDEDITEC_WriteDA : public TDEDITECInterface {
    NEMRIX_CLASS(TDEDITEC_WriteDA, TDEDITECInterface)
public:
    TDEDITEC_WriteDA();
    const std::vector<std::string>& Functions() const override;
    std::vector<std::string> OwnEntries() const override;
    void getKonfigData() override;

protected:
    void StartModule() override;
};

}  // namespace nemrix
