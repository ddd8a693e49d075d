#pragma once
// TK8055: the Velleman K8055 USB experiment board, reached through its vendor library
// (DLL_Velleman_K8055d). 2 analog inputs, 5 digital inputs, 2 analog outputs, 8 digital outputs
// and 2 counters with reset inputs. The card address (0..3) is the driver's base address; it is
// passed once, to "OpenDevice" at run start.
//
// Every port step calls the library once and then waits 10 ms inside TIOPort::Delay, which keeps
// the rest of the circuit stepping; output ports call the library (and wait) only when their
// value changed since the last write. Without the library the board stays inert and silent: the
// run goes on, input pins keep their values and nothing is written.
//
//   component inputs (hardware outputs): AO1, AO2, DO1 .. DO8, /RC1, /RC2
//   component outputs (hardware inputs): AI1, AI2, DI1 .. DI5, C1, C2
//
// GUI thread only.
#include <cstdint>
#include <string>

#include "hardware/boards/VellemanCommon.h"

namespace nemrix {

// AI1, AI2: raw 0..255 from "ReadAllAnalog" onto 0..5 V (range editable).
class TK8055_AInPort : public TVellemanPort {
    NEMRIX_CLASS(TK8055_AInPort, TVellemanPort)
public:
    TK8055_AInPort();
    void MachEsJetzt() override;
};

// DI1 .. DI5 from the bits 0..4 of "ReadAllDigital".
class TK8055_DInPort : public TVellemanPort {
    NEMRIX_CLASS(TK8055_DInPort, TVellemanPort)
public:
    TK8055_DInPort();
    void MachEsJetzt() override;
};

// AO1, AO2 as raw 0..255 through "OutputAllAnalog" when either changed.
class TK8055_AOutPort : public TVellemanPort {
    NEMRIX_CLASS(TK8055_AOutPort, TVellemanPort)
public:
    TK8055_AOutPort();
    void MachEsJetzt() override;
    void SimStart() override;
    // The last pair written ($FFFF each from the run start on, a value no output takes).
    uint16_t LastWritten[2] = {0xFFFF, 0xFFFF};
};

// DO1 .. DO8 as a mask (DO1 = bit 0) through "WriteAllDigital" when it changed.
class TK8055_DOutPort : public TVellemanDOutPort {
    NEMRIX_CLASS(TK8055_DOutPort, TVellemanDOutPort)
public:
    TK8055_DOutPort();

protected:
    void WriteMask(uint16_t mask) override;
};

// C1, C2: the counts of "ReadCounter" 1 and 2, unscaled.
class TK8055_CInPort : public TVellemanPort {
    NEMRIX_CLASS(TK8055_CInPort, TVellemanPort)
public:
    TK8055_CInPort();
    void MachEsJetzt() override;
};

// /RC1, /RC2: a counter is reset once each time its input goes low (below 2.5).
class TK8055_CCPort : public TVellemanPort {
    NEMRIX_CLASS(TK8055_CCPort, TVellemanPort)
public:
    TK8055_CCPort();
    void MachEsJetzt() override;
    void SimStart() override;
    // Whether /RC1 and /RC2 were low at the last step (false from the run start on).
    bool WasLow[2] = {false, false};
};

class TK8055 : public TVellemanBoard {
    NEMRIX_CLASS(TK8055, TVellemanBoard)
public:
    static constexpr double kWaitMs = 10.0;

    TK8055();
    ~TK8055() override;

    TK8055_AInPort& AInPort() const { return static_cast<TK8055_AInPort&>(*SubPorts[0]); }
    TK8055_DInPort& DInPort() const { return static_cast<TK8055_DInPort&>(*SubPorts[1]); }
    TK8055_AOutPort& AOutPort() const { return static_cast<TK8055_AOutPort&>(*SubPorts[2]); }
    TK8055_DOutPort& DOutPort() const { return static_cast<TK8055_DOutPort&>(*SubPorts[3]); }
    TK8055_CInPort& CInPort() const { return static_cast<TK8055_CInPort&>(*SubPorts[4]); }
    TK8055_CCPort& CCPort() const { return static_cast<TK8055_CCPort&>(*SubPorts[5]); }

    // Loads the library (silently; missing: the board does not start), opens the card, starts the
    // ports.
    void SimStart() override;
    // Stops the ports, then closes the card when the library is loaded. Stopped and started again
    // inside the run while other K8055 boards run, the board closes nothing and opens its card
    // again only when its address changed.
    void SimStop() override;
    std::string Praefix() const override;
    std::vector<std::string> PackageLibraries() const override;

    // The card address the board opened in this run (-1: none).
    int64_t OpenedAddress = -1;
};

// Registers the K8055 driver for streaming and the palette.
void RegisterK8055Driver();

}  // namespace nemrix
