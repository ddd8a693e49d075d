#pragma once
// The PMD-1208LS, PMD-1208FS and PMD-1408FS USB modules through the Universal Library (DLL_cbw32,
// PMDCommon): 8 single-ended or 4 differential analog inputs converted by the library, 2 analog
// outputs converted by the library (range code 101 on the 1208LS, 114 on the FS modules), the
// 8-bit ports A and B, and an event counter with its reset. A step does nothing while one of its
// ports waits.
//
// GUI thread only.
#include <cstdint>
#include <string>

#include "hardware/boards/PMDCommon.h"

namespace nemrix {

class TPMD1208LSPort : public TULPort {
    NEMRIX_CLASS(TPMD1208LSPort, TULPort)
};

// CH0..: "cbAIn", then "cbToEngUnits" with the same range code; the volts go into the pin.
class TPMD1208LS_AInPort : public TULAInPort {
    NEMRIX_CLASS(TPMD1208LS_AInPort, TULAInPort)
public:
    void MachEsJetzt() override;
};

// DA0, DA1 over 0..5 V: "cbFromEngUnits", then "cbAOut", in every step.
class TPMD1208LS_AOutPort : public TPMD1208LSPort {
    NEMRIX_CLASS(TPMD1208LS_AOutPort, TPMD1208LSPort)
public:
    TPMD1208LS_AOutPort();
    void MachEsJetzt() override;

protected:
    virtual int32_t RangeCode() const { return cbw_code::kUni5Volts; }
};

class TPMD1208FS_AOutPort : public TPMD1208LS_AOutPort {
    NEMRIX_CLASS(TPMD1208FS_AOutPort, TPMD1208LS_AOutPort)
protected:
    int32_t RangeCode() const override { return cbw_code::kFsOutRange; }
};

class TPMD1208LS_PortA : public TULBytePort {
    NEMRIX_CLASS(TPMD1208LS_PortA, TULBytePort)
public:
    TPMD1208LS_PortA() : TULBytePort(cbw_code::kPortA, "A") {}
};

class TPMD1208LS_PortB : public TULBytePort {
    NEMRIX_CLASS(TPMD1208LS_PortB, TULBytePort)
public:
    TPMD1208LS_PortB() : TULBytePort(cbw_code::kPortB, "B") {}
};

class TPMD1208LS_Control : public TULControl {
    NEMRIX_CLASS(TPMD1208LS_Control, TULControl)
};

class TPMD1208LS_Counter : public TULCounter {
    NEMRIX_CLASS(TPMD1208LS_Counter, TULCounter)
};

class TPMD1208LS : public TPMDDiffBoard {
    NEMRIX_CLASS(TPMD1208LS, TPMDDiffBoard)
public:
    TPMD1208LS() : TPMD1208LS("PMD-1208LS") {}

    TULAInPort& AInPort() const { return static_cast<TULAInPort&>(*SubPorts[0]); }
    TULBytePort& PortA() const { return static_cast<TULBytePort&>(*SubPorts[2]); }
    TULBytePort& PortB() const { return static_cast<TULBytePort&>(*SubPorts[3]); }

    // Counter reset, port A, port B, analog outputs, counter, analog inputs.
    void MachEsJetzt() override;
    std::string Praefix() const override;

protected:
    explicit TPMD1208LS(const std::string& name);
    void ApplyBoardConfig() override { ConfigureDiffBoard(); }
    TULAInPort& AnalogInputs() const override { return AInPort(); }
    std::vector<std::pair<TIOPort*, const char*>> DirectionPorts() const override;
    // The FS modules: their analog output port in place of the LS one.
    void UseFsOutputs();

private:
    std::string prefix_;
};

class TPMD1208FS : public TPMD1208LS {
    NEMRIX_CLASS(TPMD1208FS, TPMD1208LS)
public:
    TPMD1208FS() : TPMD1208FS("PMD-1208FS") {}

protected:
    explicit TPMD1208FS(const std::string& name);
};

class TPMD1408FS : public TPMD1208FS {
    NEMRIX_CLASS(TPMD1408FS, TPMD1208FS)
public:
    TPMD1408FS() : TPMD1208FS("PMD-1408FS") {}
};

// Registers the three drivers for streaming and the palette.
void RegisterPMD1208Drivers();

}  // namespace nemrix
