#pragma once
// TPMD1008: the PMD-1008 USB module through the Universal Library (DLL_cbw32, PMDCommon). 8
// single-ended or 4 differential analog inputs (12 bit), 2 analog outputs (10 bit, 0..5 V), 4
// digital lines with directions set by the lines DR0..DR3 (high = input), the 8-bit ports A, B and
// C (input or output each), and an event counter with its reset.
//
// Every hardware call of a step but the port reads is followed by a 2 ms wait, in which the rest
// of the circuit steps; one guard for all PMD-1008 modules keeps any of them from stepping again
// inside such a wait.
//
//   component inputs (hardware outputs): DA0, DA1, DO0..DO3, DR0..DR3, output ports, /RES
//   component outputs (hardware inputs): CH0.., DI0..DI3, input ports, CNT
//
// GUI thread only.
#include <cstdint>
#include <string>

#include "hardware/boards/PMDCommon.h"

namespace nemrix {

// CH0..CH7 (or CH0..CH3): 12-bit counts over the pin's range.
class TPMD1008_AInPort : public TULAInPort {
    NEMRIX_CLASS(TPMD1008_AInPort, TULAInPort)
public:
    void MachEsJetzt() override;
};

// DA0, DA1: 10-bit counts over 0..5 V, written in every step.
class TPMD1008_AOutPort : public TULPort {
    NEMRIX_CLASS(TPMD1008_AOutPort, TULPort)
public:
    TPMD1008_AOutPort();
    void MachEsJetzt() override;
};

// DI0..DI3: the lines read one by one, stamped with one time.
class TPMD1008_IO_IN0bis3 : public TULPort {
    NEMRIX_CLASS(TPMD1008_IO_IN0bis3, TULPort)
public:
    TPMD1008_IO_IN0bis3();
    void MachEsJetzt() override;
};

// DO0..DO3: written in every step.
class TPMD1008_IO_OUT0bis3 : public TULPort {
    NEMRIX_CLASS(TPMD1008_IO_OUT0bis3, TULPort)
public:
    TPMD1008_IO_OUT0bis3();
    void MachEsJetzt() override;
};

// DR0..DR3: a line whose DR pin is high is an input, low an output; only changes are sent. The
// last mask and directions carry over from one run to the next.
class TPMD1008_DIR0bis3 : public TULPort {
    NEMRIX_CLASS(TPMD1008_DIR0bis3, TULPort)
public:
    TPMD1008_DIR0bis3();
    void MachEsJetzt() override;
    uint32_t LastMask = 0xFFFFFFFFu;  // no mask equals it
    bool LastInput[4] = {true, true, true, true};
};

class TPMD1008_PortA : public TULBytePort {
    NEMRIX_CLASS(TPMD1008_PortA, TULBytePort)
public:
    TPMD1008_PortA();
};

class TPMD1008_PortB : public TULBytePort {
    NEMRIX_CLASS(TPMD1008_PortB, TULBytePort)
public:
    TPMD1008_PortB();
};

class TPMD1008_PortC : public TULPortC {
    NEMRIX_CLASS(TPMD1008_PortC, TULPortC)
};

class TPMD1008_Control : public TULControl {
    NEMRIX_CLASS(TPMD1008_Control, TULControl)
};

class TPMD1008_Counter : public TULCounter {
    NEMRIX_CLASS(TPMD1008_Counter, TULCounter)
};

class TPMD1008 : public TPMDDiffBoard {
    NEMRIX_CLASS(TPMD1008, TPMDDiffBoard)
public:
    TPMD1008();

    TPMD1008_AInPort& AInPort() const { return static_cast<TPMD1008_AInPort&>(*SubPorts[0]); }
    TPMD1008_AOutPort& AOutPort() const { return static_cast<TPMD1008_AOutPort&>(*SubPorts[1]); }
    TPMD1008_DIR0bis3& DirPort() const { return static_cast<TPMD1008_DIR0bis3&>(*SubPorts[4]); }
    TULBytePort& PortA() const { return static_cast<TULBytePort&>(*SubPorts[5]); }
    TULBytePort& PortB() const { return static_cast<TULBytePort&>(*SubPorts[6]); }
    TULPortC& PortC() const { return static_cast<TULPortC&>(*SubPorts[7]); }

    // The ports in the module's order, under the guard shared by every PMD-1008.
    void MachEsJetzt() override;
    std::string Praefix() const override;
    std::string BiboName() const override { return "Meilhaus\rPMD-1008"; }

    // Set while any PMD-1008 steps.
    static bool Stepping();

protected:
    void ApplyBoardConfig() override;
    TULAInPort& AnalogInputs() const override { return AInPort(); }
    std::vector<std::pair<TIOPort*, const char*>> DirectionPorts() const override;
};

// Registers the PMD-1008 driver for streaming and the palette.
void RegisterPMD1008Driver();

}  // namespace nemrix
