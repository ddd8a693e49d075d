#pragma once
// The Kolter VModul-I/O (16 relays, 16 opto inputs on an RS232 port), its USB version (a virtual COM
// port) and the USB-PROTO board (16 TTL outputs, 16 TTL inputs on the USB protocol). The modules
// hold two 16-bit shift registers that the driver clocks through the COM port's modem lines: DTR
// carries the data bit, RTS frames an output transfer, the transmit line is the clock (the break
// state on RS232, a written 00 byte on USB) and CTS returns the input bits. No other data is
// exchanged.
//
//   port 0  outputs  R1 .. R16 (PROTO: O1 .. O16)  bit n-1 of the word sent, least significant first
//   port 1  inputs   I1 .. I16                     the first bit clocked out after the load is I1
//
// The COM number (0 none, 1 .. 99) is kept in the base address. The drivers open the port's device
// themselves for the run, through the COM device table and exclusively, not through the shared
// port objects of the serial drivers; the RS232 module gets no line settings, the USB modules get
// 256000 baud, 7 data bits, no parity, one stop bit and a flags word of 0, then a module reset.
// A port that does not open reports nothing: line calls do nothing and CTS reads off.
//
// Every wait of a transfer is TIOPort::Delay: the board keeps stepping and the driver's own step is
// skipped meanwhile. The USB reset at run start uses plain sleeps.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hardware/framework/Io_ports.h"

namespace nemrix {

namespace platform {
class SerialDevice;
}

// The modem lines of the open device (or of none): RTS, DTR and break through the escape functions,
// CTS from the modem status, the USB clock as one written 00 byte.
class TVModulLines {
public:
    platform::SerialDevice* Device = nullptr;

    void Rts(bool on) const;
    void Dtr(bool on) const;
    void Break(bool on) const;
    // Off when no device is open or the status cannot be read.
    bool Cts() const;
    void WriteZero() const;
};

class TVModulOutPort : public TDOutPort {
    NEMRIX_CLASS(TVModulOutPort, TDOutPort)

public:
    TVModulOutPort();
    void MachEsJetzt() override;
    // Shifts one 16-bit pattern out to the module.
    virtual void set_relais(uint16_t pattern);

    TVModulLines Lines;
    uint16_t LastPattern = 1;  // the last pattern sent; 1 at every run start
};

class TVModulInPort : public TDInPort {
    NEMRIX_CLASS(TVModulInPort, TDInPort)

public:
    TVModulInPort();
    void MachEsJetzt() override;

    TVModulLines Lines;
    uint32_t LastRead = 0;  // tick count of the last read

protected:
    // The load pulse: RTS off, DTR on, wait 1, DTR off.
    void Load();
};

class TVModulUSBOutPort : public TVModulOutPort {
    NEMRIX_CLASS(TVModulUSBOutPort, TVModulOutPort)

public:
    TVModulUSBOutPort();
    void set_relais(uint16_t pattern) override;
};

class TVModulUSBInPort : public TVModulInPort {
    NEMRIX_CLASS(TVModulUSBInPort, TVModulInPort)

public:
    TVModulUSBInPort();
    void MachEsJetzt() override;
};

class TxcomUSBOutPort : public TVModulUSBOutPort {
    NEMRIX_CLASS(TxcomUSBOutPort, TVModulUSBOutPort)

public:
    TxcomUSBOutPort();
};

class TVModul : public TIOInterface {
    NEMRIX_CLASS(TVModul, TIOInterface)

public:
    TVModul();
    ~TVModul() override;

    TVModulOutPort& OutPort() const { return static_cast<TVModulOutPort&>(*SubPorts[0]); }
    TVModulInPort& InPort() const { return static_cast<TVModulInPort&>(*SubPorts[1]); }
    // The open device during a run; nullptr when none.
    platform::SerialDevice* Device() const { return device_.get(); }

    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
    void getKonfigData() override;
    void ApplyConfig() override;
    // Reopens the port of a running driver, or opens it around the clear outside a run.
    void ClearPins() override;
    void SimStart() override;
    void SimStop() override;
    void WriteSettings(TIniFile& ini, const std::string& section) override;
    void ReadSettings(TIniFile& ini, const std::string& section) override;

    std::vector<std::string> ComList;  // the dialog's COM choice, made at the first edit

protected:
    // Replaces the ports (derived drivers build their own).
    void SetPorts(std::unique_ptr<TVModulOutPort> out, std::unique_ptr<TVModulInPort> in);
    void HandDevice();
    void CloseDevice();

    std::unique_ptr<platform::SerialDevice> device_;
};

class TVModulUSB : public TVModul {
    NEMRIX_CLASS(TVModulUSB, TVModul)

public:
    TVModulUSB();
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
    // Opens the port, sets 256000 7N1 with flags 0 and resets the module.
    void SimStart() override;
};

class TxcomUSB : public TVModulUSB {
    NEMRIX_CLASS(TxcomUSB, TVModulUSB)

public:
    TxcomUSB();
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
};

// What the Kolter modules on modem lines share.
inline constexpr int kVModulHighestCom = 99;
inline constexpr int kVModulComRowWidth = 130;
// The COM row's items are those of every COM row (ComPortChoices): "Kein", "COM 1" ... "COM 99".
// The COM number of a chosen or stored index; 0 outside 0 .. 99.
uint16_t VModulComNumber(int index);
// Opens the device of the COM number through the COM device table, exclusively; nullptr for 0 or
// when it does not open.
std::unique_ptr<platform::SerialDevice> OpenVModulPort(int number);
// The USB modules' line: when the state reads back, 256000 baud, 7 data bits, no parity, one stop
// bit and a flags word of 0.
void SetVModulUsbLine(platform::SerialDevice* device);
// "Name" and "COM" of the settings file.
void WriteVModulSettings(const TIOInterface& driver, TIniFile& ini, const std::string& section);
void ReadVModulSettings(TIOInterface& driver, TIniFile& ini, const std::string& section);

// The RS232 clock: break off, break on, wait (TIOPort::Delay of the port), break off.
void ClockVModulRs232(TIOPort& port, const TVModulLines& lines, double waitMs);

// The module reset of the VModul modules: break off, DTR off, RTS off, sleep 5 ms, then eight RTS
// pulses of 3 ms with DTR off; plain sleeps (the board does not step).
void ResetVModul(const TVModulLines& lines);

void RegisterVModul();

}  // namespace nemrix
