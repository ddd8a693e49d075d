#pragma once
// The DELIB timeout driver: sets a module's timeout at run start (left deactivated), activates it
// while the pin "EN" is high and deactivates it when "EN" falls; while "EN" stays high the
// activation is repeated whenever more than half the timeout has passed since the last command
// (family base: io_Deditec_ReadDI).
#include "hardware/boards/io_Deditec_ReadDI.h"

namespace nemrix {

class TDEDITEC_TimeoutPort : public TDEDITECPort {
    NEMRIX_CLASS(TDEDITEC_TimeoutPort, TDEDITECPort)
public:
    TDEDITEC_TimeoutPort();
    void MachEsJetzt() override;
    // The timeout was just sent deactivated.
    void SimStart() override;
    int32_t TimeoutSeconds = 1;
    uint32_t LastCommand = 0;  // tick count of the last command

protected:
    void AddPortPin(int n) override;
};

class TDEDITEC_Timeout : public TDEDITECInterface {
    NEMRIX_CLASS(TDEDITEC_Timeout, TDEDITECInterface)
public:
    TDEDITEC_Timeout();
    TDEDITEC_TimeoutPort& TimeoutPort() const { return static_cast<TDEDITEC_TimeoutPort&>(Port()); }
    std::vector<std::string> OwnEntries() const override;
    void getKonfigData() override;

protected:
    void StartModule() override;
};

}  // namespace nemrix
