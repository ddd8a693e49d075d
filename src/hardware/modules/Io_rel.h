#pragma once
// TRelaiskarte: an eight-relay card on a printer port, reached through the printer device
// "LPT1" ... "LPT3" (platform/PrinterDevice), not through I/O ports. The port number 1..3 is kept
// in the base address (0 = none). The relays RL1 ... RL8 are inputs of the component; in a step
// whose relay byte differs from the byte last written, the card's port opens the device, writes
// the byte and closes it. A device that cannot be opened, or does not take the byte at once,
// leaves the step silently; the next change tries again.
//
// Record: the driver record unchanged. Settings key "LPT".
#include <string>
#include <vector>

#include "hardware/framework/Io_ports.h"

namespace nemrix {

class TRelaiskarteOutPort : public TDOutPort {
    NEMRIX_CLASS(TRelaiskarteOutPort, TDOutPort)

public:
    TRelaiskarteOutPort();

    int32_t LastWritten = -1;  // -1: nothing written yet (or the pins were cleared)

    void MachEsJetzt() override;
    void ClearPins() override;
};

class TRelaiskarte : public TIOInterface {
    NEMRIX_CLASS(TRelaiskarte, TIOInterface)

public:
    static constexpr int kHelpContext = 37000;
    static constexpr int kLptRowWidth = 130;

    TRelaiskarte();

    TRelaiskarteOutPort& Port() const { return static_cast<TRelaiskarteOutPort&>(*SubPorts[0]); }
    // The printer-port number 0 .. 3.
    int PrinterPort() const { return BaseAddress; }

    std::vector<std::string> LptList;  // the dialog's choice, made at the first edit

    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void BuildInfoLines() override;
    void WriteSettings(TIniFile& ini, const std::string& section) override;
    void ReadSettings(TIniFile& ini, const std::string& section) override;
    // A running card is restarted, a stopped one started for the clearing and stopped again.
    void ClearPins() override;
};

void RegisterRelaiskarte();

}  // namespace nemrix
