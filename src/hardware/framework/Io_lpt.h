#pragma once
// TLPTInterface: the parallel port. The 8 data lines and the three control lines AUTOFEED, INIT
// and SELECT IN are outputs of the hardware (component inputs 0-10), the five status lines are
// inputs (component outputs, BSY first). Registers: data at the base address, status at base + 1,
// control at base + 2; a base address of 254 or less leaves the driver inert.
//
//   output pin   label  line                  register
//   0-7          D0-D7  "Pin 2  - DATA 0" ...  data bits 0-7
//   8            AF     "Pin 14 - AUTOFEED"   control bit 1, inverted
//   9            IT     "Pin 16 - INIT"       control bit 2
//   10           SLI    "Pin 17 - SELECT IN"  control bit 3, inverted
//   (control bit 0, strobe, is always written 0; bits 4-7 keep the register's value)
//
//   input pin    label  line                  status bit
//   0            ERR    "Pin 15 - ERROR"      3
//   1            SLT    "Pin 13 - SELECT"     4
//   2            PE     "Pin 12 - PE"         5
//   3            ACK    "Pin 10 - ACK"        6
//   4            BSY    "Pin 11 - BUSY"       7, inverted
#include "hardware/framework/IO_TVicPort.h"

namespace nemrix {

// Data and control lines.
class TLPTInterfaceDOutPort : public TDOutPort {
    NEMRIX_CLASS(TLPTInterfaceDOutPort, TDOutPort)

public:
    static constexpr int kPinCount = 11;
    static constexpr int kAutoFeed = 8;
    static constexpr int kInit = 9;
    static constexpr int kSelectIn = 10;

    TLPTInterfaceDOutPort();
    void MachEsJetzt() override;
    // Records of earlier versions carried a strobe pin "STR": it is dropped.
    void readFromStream(QIODevice* stream, TReader& reader) override;
};

// Status lines.
class TLPTInterfaceDInPort : public TDInPort {
    NEMRIX_CLASS(TLPTInterfaceDInPort, TDInPort)

public:
    static constexpr int kPinCount = 5;

    TLPTInterfaceDInPort();
    void MachEsJetzt() override;
};

class TLPTInterface : public TTVicInterface {
    NEMRIX_CLASS(TLPTInterface, TTVicInterface)

public:
    static constexpr int kHelpContext = 18750;

    TLPTInterface();

    TLPTInterfaceDOutPort& OutPort() const { return static_cast<TLPTInterfaceDOutPort&>(*SubPorts[0]); }
    TLPTInterfaceDInPort& InPort() const { return static_cast<TLPTInterfaceDInPort&>(*SubPorts[1]); }

    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
    void getKonfigData() override;
    void ApplyConfig() override;
    // Grants base .. base + 3.
    uint32_t RequestPortAccess() override;
    // "<name>: LPT 1" for 0x378, "<name>: LPT 2" for 0x278, no line for other addresses above 254,
    // "<name>: keine" for 254 or less.
    void BuildInfoLines() override;
};

// The address rows of a parallel-port device: the caption "LPT1=0378 LPT2=0278 LPT3=03BC" and the
// edit row "Adresse [LPT]" (4 characters, width 50) bound to the base address text.
void AddLptAddressRows(TIOInterface& driver);

// Drops every pin labelled "STR" (the strobe line that records of earlier versions carried among
// the outputs of a parallel-port device).
void RemoveStrobePins(TIOPort& port);

// The name of the driver in the current language: "LPT-Port", "LPT port", "Port LPT".
std::string LptInterfaceName();

// Registers the parallel-port driver for streaming and the palette.
void RegisterLptInterface();

}  // namespace nemrix
