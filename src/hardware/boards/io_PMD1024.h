#pragma once
// The PMD-1024 USB module through the Universal Library (DLL_cbw32, PMDCommon): the 8-bit ports A,
// B and C (input or output each) and an event counter with its reset. A step does nothing while
// one of its ports waits.
//
// GUI thread only.
#include <string>

#include "hardware/boards/PMDCommon.h"

namespace nemrix {

class TPMD1024_PortA : public TULBytePort {
    NEMRIX_CLASS(TPMD1024_PortA, TULBytePort)
public:
    TPMD1024_PortA() : TULBytePort(cbw_code::kPortA, "A") {}
};

class TPMD1024_PortB : public TULBytePort {
    NEMRIX_CLASS(TPMD1024_PortB, TULBytePort)
public:
    TPMD1024_PortB() : TULBytePort(cbw_code::kPortB, "B") {}
};

class TPMD1024_PortC : public TULPortC {
    NEMRIX_CLASS(TPMD1024_PortC, TULPortC)
};

class TPMD1024_Control : public TULControl {
    NEMRIX_CLASS(TPMD1024_Control, TULControl)
};

class TPMD1024_Counter : public TULCounter {
    NEMRIX_CLASS(TPMD1024_Counter, TULCounter)
};

class TPMD1024 : public TPMDPortBoard {
    NEMRIX_CLASS(TPMD1024, TPMDPortBoard)
public:
    TPMD1024();

    TULBytePort& PortA() const { return static_cast<TULBytePort&>(*SubPorts[0]); }
    TULBytePort& PortB() const { return static_cast<TULBytePort&>(*SubPorts[1]); }
    TULPortC& PortC() const { return static_cast<TULPortC&>(*SubPorts[2]); }

    // Counter reset, ports A, B, C, counter.
    void MachEsJetzt() override { StepPorts({3, 0, 1, 2, 4}); }
    std::string Praefix() const override { return "1024-"; }

protected:
    void ApplyBoardConfig() override;
    std::vector<std::pair<TIOPort*, const char*>> DirectionPorts() const override;
};

void RegisterPMD1024Driver();

}  // namespace nemrix
