#pragma once
// TK8061: the Velleman K8061 USB board, reached through its vendor library (DLL_Velleman_K8061).
// 8 analog inputs (10 bits), 8 digital inputs, 8 analog outputs (8 bits), 8 digital outputs and
// one PWM output (10 bits). The card address (0..7) is the driver's base address; every library
// call passes it.
//
// The library is loaded at every run start and unloaded at every run stop. Every port step calls
// the library once and waits 2 ms inside TIOPort::Delay, which keeps the rest of the circuit
// stepping; the digital and PWM outputs call (and wait) only when their value changed, the analog
// outputs write all 8 channels when any changed and wait in every step. Without the library the
// board stays inert and silent.
//
// The last code written to each analog output is kept in the pin's scratch value. Only the first
// pin's is cleared at run start (so the first step of a run writes all 8 channels); the others
// carry over from run to run.
//
//   component inputs (hardware outputs): AO1 .. AO8, DO1 .. DO8, PWM
//   component outputs (hardware inputs): AI1 .. AI8, DI1 .. DI8
//
// GUI thread only.
#include <cstdint>
#include <string>

#include "hardware/boards/VellemanCommon.h"

namespace nemrix {

// AI1 .. AI8: raw 0..1023 from "ReadAllAnalog" onto 0..10 V (range editable).
class TK8061_AInPort : public TVellemanPort {
    NEMRIX_CLASS(TK8061_AInPort, TVellemanPort)
public:
    TK8061_AInPort();
    void MachEsJetzt() override;
};

// DI1 .. DI8 from "ReadAllDigital" (DI1 = bit 0).
class TK8061_DInPort : public TVellemanPort {
    NEMRIX_CLASS(TK8061_DInPort, TVellemanPort)
public:
    TK8061_DInPort();
    void MachEsJetzt() override;
};

// AO1 .. AO8: 0..10 V as raw 0..255, all 8 through "OutputAllAnalog" when any changed.
class TK8061_AOutPort : public TVellemanPort {
    NEMRIX_CLASS(TK8061_AOutPort, TVellemanPort)
public:
    TK8061_AOutPort();
    void MachEsJetzt() override;
    // Clears the first pin's last code (-1) only.
    void SimStart() override;
};

// DO1 .. DO8 as a mask through "OutputAllDigital" when it changed.
class TK8061_DOutPort : public TVellemanDOutPort {
    NEMRIX_CLASS(TK8061_DOutPort, TVellemanDOutPort)
public:
    TK8061_DOutPort();

protected:
    void WriteMask(uint16_t mask) override;
};

// PWM: 0..100 % as raw 0..1023 through "OutputPWM" when it changed.
class TK8061_PWMPort : public TVellemanPort {
    NEMRIX_CLASS(TK8061_PWMPort, TVellemanPort)
public:
    TK8061_PWMPort();
    void MachEsJetzt() override;
    void SimStart() override;
};

class TK8061 : public TVellemanBoard {
    NEMRIX_CLASS(TK8061, TVellemanBoard)
public:
    static constexpr double kWaitMs = 2.0;
    static constexpr int kOpenCalls = 8;

    TK8061();
    ~TK8061() override;

    TK8061_AInPort& AInPort() const { return static_cast<TK8061_AInPort&>(*SubPorts[0]); }
    TK8061_DInPort& DInPort() const { return static_cast<TK8061_DInPort&>(*SubPorts[1]); }
    TK8061_AOutPort& AOutPort() const { return static_cast<TK8061_AOutPort&>(*SubPorts[2]); }
    TK8061_DOutPort& DOutPort() const { return static_cast<TK8061_DOutPort&>(*SubPorts[3]); }
    TK8061_PWMPort& PWMPort() const { return static_cast<TK8061_PWMPort&>(*SubPorts[4]); }

    // Loads the library (silently; missing: the board does not start), calls "OpenDevice" eight
    // times, starts the ports.
    void SimStart() override;
    // Stops the ports; when the library is loaded, "CloseDevices" and the library is unloaded.
    // Stopped and started again inside the run while other K8061 boards run, the board leaves the
    // library and its open devices to them and opens nothing again.
    void SimStop() override;
    std::string Praefix() const override;
    std::vector<std::string> PackageLibraries() const override;
};

// Registers the K8061 driver for streaming and the palette.
void RegisterK8061Driver();

}  // namespace nemrix
