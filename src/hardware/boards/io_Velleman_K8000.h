#pragma once
// The Velleman K8000 interface board on a PC printer port, driven through its vendor library
// (DLL_Velleman_K8D). Up to four cards share one port; each has 16 digital I/O channels, 4 analog
// inputs, 8 six-bit analog outputs and one eight-bit analog output.
//
// The library does the bus transfers; the driver selects the printer port, grants the library the
// port's four I/O addresses through the port-access layer (TTVicInterface) and calls the channel
// entries. The board is served at most once every 500 ms of the millisecond tick, however fast the
// circuit steps; between exchanges the input pins keep their values. Outputs are written per byte
// or per channel only when they changed.
//
// TK8000 picks LPT1..LPT3 and the card through its base address: bits 0-3 the port index (0 LPT1
// at $378, 1 LPT2 at $278, 2 LPT3 at $3BC), bits 4-7 the card 0..3. TK8000N (io_Velleman_K8000_new)
// takes a free port address and keeps the card elsewhere; both share the ports and the run below.
//
// Without the library (or with one that lacks an entry the board calls) the board does not start:
// no library call, no port grant and no message; the run goes on and the input pins keep their
// values.
//
//   component inputs (hardware outputs): IO1 .. IO16, DAC1 .. DAC8, DA1
//   component outputs (hardware inputs): IO1 .. IO16, AD1 .. AD4
//
// GUI thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "hardware/boards/VellemanCommon.h"
#include "hardware/framework/IO_TVicPort.h"

namespace nemrix {

// What the four K8000 ports share: the card number (0..3) their channels are counted from.
class TK8000Port : public TVellemanPort {
    NEMRIX_CLASS(TK8000Port, TVellemanPort)
public:
    // The card, handed over by the driver's UpdatePorts.
    int32_t Card = 0;

protected:
    TK8000Port(TVellemanChannel kind, const char* label, int count, long double max, bool editable, bool input,
               uint16_t rawMax = 0);
};

// IO1 .. IO16 as outputs: I/O chip 2c takes IO1 .. IO8, chip 2c + 1 IO9 .. IO16, each written
// when its byte changed.
class TK8000_DOutPort : public TK8000Port {
    NEMRIX_CLASS(TK8000_DOutPort, TK8000Port)
public:
    TK8000_DOutPort();
    void MachEsJetzt() override;
    void SimStart() override;
    // The last mask written ($FFFF from every run start on).
    uint16_t LastWritten = 0xFFFF;
};

// IO1 .. IO16 read back from the I/O chips 2c and 2c + 1.
class TK8000_DInPort : public TK8000Port {
    NEMRIX_CLASS(TK8000_DInPort, TK8000Port)
public:
    TK8000_DInPort();
    void MachEsJetzt() override;
};

// AD1 .. AD4 from the analog channels 4c + 1 .. 4c + 4 (raw 0..255 onto 0..5 V, range editable).
class TK8000_AInPort : public TK8000Port {
    NEMRIX_CLASS(TK8000_AInPort, TK8000Port)
public:
    TK8000_AInPort();
    void MachEsJetzt() override;
};

// DAC1 .. DAC8 (raw 0..63 over 0..10 V) on the six-bit channels 8c + 1 .. 8c + 8, and DA1 (raw
// 0..255 over 0..2.55 V) on the eight-bit channel c + 1; each written when its code changed.
class TK8000_AOutPort : public TK8000Port {
    NEMRIX_CLASS(TK8000_AOutPort, TK8000Port)
public:
    TK8000_AOutPort();
    void MachEsJetzt() override;
    // The last codes written, DAC1 .. DAC8 and DA1: 0 when the port is made, carried from run to
    // run, so a code still equal to the last one written is not written again at the next start.
    uint16_t LastWritten[9] = {};
};

// The board, its ports and its run, whatever chooses port and card.
class TK8000Board : public TTVicInterface {
    NEMRIX_CLASS(TK8000Board, TTVicInterface)
public:
    static constexpr uint32_t kStepIntervalMs = 500;

    TK8000_DOutPort& DOutPort() const { return static_cast<TK8000_DOutPort&>(*SubPorts[0]); }
    TK8000_DInPort& DInPort() const { return static_cast<TK8000_DInPort&>(*SubPorts[1]); }
    TK8000_AInPort& AInPort() const { return static_cast<TK8000_AInPort&>(*SubPorts[2]); }
    TK8000_AOutPort& AOutPort() const { return static_cast<TK8000_AOutPort&>(*SubPorts[3]); }

    // Loads the library (missing: the board does not start), selects the port, configures the
    // cards, then grants the port and starts the ports.
    void SimStart() override;
    // Stops the ports, then "Stop_K8000" when the board had started. Stopped and started again
    // inside the run while other K8000 boards run, the board leaves the library to them: no
    // "Stop_K8000", and no "Start_K8000" or "ConfigAllIOasOutput" at its start.
    void SimStop() override;
    // The four ports at most every 500 ms.
    void MachEsJetzt() override;
    std::string Praefix() const override;
    std::vector<std::string> PackageLibraries() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;

    // The millisecond tick of the last exchange (or of the run start).
    uint32_t LastStepTime = 0;

    ~TK8000Board() override;

protected:
    TK8000Board();
    // The card number the ports count their channels from.
    virtual int32_t CardNumber() const = 0;
    // "SelectI2CprinterPort" or "SetI2CprinterPortAddress".
    virtual void SelectPrinterPort() = 0;
    // The card list "Karte #0" .. "Karte #3".
    static std::vector<std::string> CardList();
};

class TK8000 : public TK8000Board {
    NEMRIX_CLASS(TK8000, TK8000Board)
public:
    TK8000();

    // Port index (bits 0-3 of the base address) and card (bits 4-7).
    int PortIndex() const { return BaseAddress & 0x0F; }
    // The printer port's first I/O address (0 for an index beyond LPT3).
    uint16_t PrinterPortAddress() const;

    // The base address word into every port; the card from its bits 4-7.
    void UpdatePorts() override;
    // Grants the printer port's four addresses.
    uint32_t RequestPortAccess() override;
    // "Port [LPT]" and "Karte" drop-downs.
    void getKonfigData() override;
    void ApplyConfig() override;
    // "Name" and "Device" (the base address as 2 hex digits, the card in the high digit).
    void WriteSettings(TIniFile& ini, const std::string& section) override;
    void ReadSettings(TIniFile& ini, const std::string& section) override;

    // The dialog's choices.
    int PortChoice = 0;
    int CardChoice = 0;

protected:
    int32_t CardNumber() const override { return (BaseAddress >> 4) & 0x0F; }
    void SelectPrinterPort() override;
};

// Registers the K8000 drivers (TK8000 and TK8000N) for streaming and the palette.
void RegisterK8000Drivers();

}  // namespace nemrix
