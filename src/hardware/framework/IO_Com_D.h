#pragma once
// TCOM_D: a COM port as a small digital I/O device. The three output lines DTR, RTS and TXD (held
// in the break state) follow the component's inputs, the four modem status lines CTS, DSR, RI and
// DCD are its outputs; no data is sent or received.
//
//   output pin  label  line                status bit  input pin  label  line
//   0           DTR    data terminal ready  0x10       0          CTS    clear to send
//   1           RTS    ready to send        0x20       1          DSR    data set ready
//   2           TXD    transmit (break)     0x40       2          RI     ring indicator
//                                           0x80       3          DCD    data carrier detect
//
// The COM number (0 none, 1..99) is kept in the base address. The driver opens the port's device
// itself for the run (through the COM device table, exclusively), not through the shared port
// objects of the serial drivers. Every step sets or clears the three output lines and reads the
// status once. A port that does not open, or that refuses the line calls (a pseudo-terminal has no
// modem lines), shows nothing: the run goes on and the outputs keep their values.
#include <memory>
#include <string>
#include <vector>

#include "hardware/framework/Io_ports.h"

namespace nemrix {

namespace platform {
class SerialDevice;
}

class TCOM_DOutPort : public TDOutPort {
    NEMRIX_CLASS(TCOM_DOutPort, TDOutPort)

public:
    static constexpr int kDtr = 0;
    static constexpr int kRts = 1;
    static constexpr int kTxd = 2;

    TCOM_DOutPort();
    void MachEsJetzt() override;

    platform::SerialDevice* Device = nullptr;  // the driver's open port during a run
};

class TCOM_DInPort : public TDInPort {
    NEMRIX_CLASS(TCOM_DInPort, TDInPort)

public:
    TCOM_DInPort();
    void MachEsJetzt() override;

    platform::SerialDevice* Device = nullptr;
};

class TCOM_D : public TIOInterface {
    NEMRIX_CLASS(TCOM_D, TIOInterface)

public:
    static constexpr int kHelpContext = 18755;
    static constexpr int kComRowWidth = 130;

    TCOM_D();
    ~TCOM_D() override;

    TCOM_DOutPort& OutPort() const { return static_cast<TCOM_DOutPort&>(*SubPorts[0]); }
    TCOM_DInPort& InPort() const { return static_cast<TCOM_DInPort&>(*SubPorts[1]); }
    // The open device during a run; nullptr when none.
    platform::SerialDevice* Device() const { return device_.get(); }

    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
    void getKonfigData() override;
    void ApplyConfig() override;
    // Opens the port once (stopping and restarting a running one) and sets every pin to 0.0.
    void ClearPins() override;
    // Records of earlier versions store a serial controller's address in place of the COM number,
    // and may lack the TXD pin.
    void readFromStream(QIODevice* stream, TReader& reader) override;
    void SimStart() override;
    void SimStop() override;
    void WriteSettings(TIniFile& ini, const std::string& section) override;
    void ReadSettings(TIniFile& ini, const std::string& section) override;

    std::vector<std::string> PortList;  // the dialog's COM choice, made at the first edit

private:
    void HandDevice();
    std::unique_ptr<platform::SerialDevice> device_;
};

// The COM number of a stored base address: the controller addresses 0x3F8, 0x2F8, 0x3E8 and 0x2E8
// of COM 1 ... COM 4 as those numbers, 0 ... 99 as they are, any other value as none.
uint16_t ComNumberOfStoredAddress(uint16_t stored);

void RegisterComDInterface();

}  // namespace nemrix
