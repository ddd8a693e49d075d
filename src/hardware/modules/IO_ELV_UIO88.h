#pragma once
// TUIO88: the ELV UIO88 USB digital interface (8 outputs DO0..DO7, 8 inputs DI0..DI7), an FTDI
// converter reached through the D2XX interface in "UIO88.DLL" (D2xxBinding). The module is chosen
// among the attached "ELV USB-I/O-Interface" devices and opened by its serial number.
//
// Frames (also those of the ELV IO88 on a COM port):
//   outputs  STX 'o' byte ETX              a byte 02, 03 or 05 travels as 05 12, 05 13, 05 15
//   inputs   STX 'I' ETX                   answered by STX 'I' byte ETX, escaped alike
// The driver serves the output port and the input port on alternate steps. The output port sends
// only when its byte differs from the last byte sent (which survives runs) and then waits 10 ms
// inside TIOPort::Delay, every step. The input port sends its request, waits 10 ms, and collects
// the answer one byte per visit until ETX; a module that never answers keeps it waiting.
//
// Without the library no module is found, nothing is opened and the driver stays idle, silently.
//
// Record: the driver record, then String PreferredSerial. Settings: "Name", "Device" (the device
// number as 4 hex digits), "Prefered_SerialNo".
#include <cstdint>
#include <string>
#include <vector>

#include "hardware/framework/Io_ports.h"

namespace nemrix {

inline constexpr uint8_t kUio88Stx = 0x02;
inline constexpr uint8_t kUio88Etx = 0x03;
inline constexpr uint8_t kUio88Escape = 0x05;

// STX 'o', the byte (escaped), ETX.
std::vector<uint8_t> Uio88OutputFrame(uint8_t value);
// STX 'I' ETX.
std::vector<uint8_t> Uio88InputRequest();
// The value of a whole reply (STX first, 'I' second, ETX last, a value byte between): true and the
// value; false for any other text. An escape before any byte but 12, 13, 15 stands for 0.
bool ParseUio88Reply(const std::string& reply, uint8_t& value);

// The reply text of the input ports: bytes are gathered up to ETX, which ends (and clears) every
// reply. At most kLimit bytes are kept; further bytes before the ETX are dropped.
class TUio88Reply {
public:
    static constexpr std::size_t kLimit = 255;
    // Takes one byte; true when it was the ETX of a reply that gave a value.
    bool Take(uint8_t byte, uint8_t& value);
    std::string Text;
};

class TUIO88DOutPort : public TDOutPort {
    NEMRIX_CLASS(TUIO88DOutPort, TDOutPort)
public:
    TUIO88DOutPort();
    void* Handle = nullptr;
    uint8_t LastSent = 0;  // survives runs: an unchanged byte is not sent again
    void MachEsJetzt() override;
};

class TUIO88DInPort : public TDInPort {
    NEMRIX_CLASS(TUIO88DInPort, TDInPort)
public:
    TUIO88DInPort();
    void* Handle = nullptr;
    bool Pending = false;
    TUio88Reply Reply;
    void MachEsJetzt() override;
    void SimStart() override;
};

class TUIO88 : public TIOInterface {
    NEMRIX_CLASS(TUIO88, TIOInterface)
public:
    static constexpr const char* kDescription = "ELV USB-I/O-Interface";
    static constexpr int kRowWidth = 130;
    static constexpr double kWaitMs = 10.0;

    TUIO88();

    TUIO88DOutPort& Outputs() const { return static_cast<TUIO88DOutPort&>(*SubPorts[0]); }
    TUIO88DInPort& Inputs() const { return static_cast<TUIO88DInPort&>(*SubPorts[1]); }

    // The device number (0 none, n the n-th module found) is the base address.
    int DeviceNumber() const { return BaseAddress; }
    std::string PreferredSerial;
    // The serial numbers of the modules found by the last search.
    std::vector<std::string> Serials;
    // The property page's device list ("Kein", "ELV - UIO88 #1", ...), made once.
    std::vector<std::string> DeviceList;
    void* Handle = nullptr;
    bool ServeInputs = false;  // which port the next step serves

    // Loads the library when needed, purges the open module's queues and lists the serial numbers
    // of the attached modules.
    void ListUIO88();

    void MachEsJetzt() override;
    void SimStart() override;
    void SimStop() override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    void WriteSettings(TIniFile& ini, const std::string& section) override;
    void ReadSettings(TIniFile& ini, const std::string& section) override;
    void UpdatePorts() override;
    std::string Praefix() const override;
    std::vector<std::string> PackageLibraries() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
};

void RegisterUIO88();

}  // namespace nemrix
