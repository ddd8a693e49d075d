#pragma once
// TCompulab_USB: the USB version of the CompuLAB interface, through its vendor's kernel driver
// (platform/CompulabUsbDevice.h): eight digital outputs, eight digital inputs and the analogue
// inputs A, B, C (10 bits, 0 .. 5 V). DI0 .. DI3 and DI4 .. DI7 can each be read as four analogue
// inputs instead.
//
// Device n (1 .. 9; 0 keeps the driver inert) is "\\.\CompuLABusb_" followed by n - 1, opened at
// run start; a device that does not open leaves the driver idle for that run. The maker's driver
// does not exist for Linux: there every run start with a device chosen says so
// (CompulabNoDriverText) and the driver stays idle. The driver's own
// step replaces the ports' steps: a 5 ms wait on the output port (the circuit keeps stepping, this
// driver skips those steps), one exchange that writes the outputs and answers the digital inputs
// and the readings of the selected group, then the group for the next exchange: with both halves
// digital the group stays at A, B, C; otherwise the groups rotate A-C, DI0-DI3 (when analogue),
// DI4-DI7 (when analogue). An exchange that fails leaves the pins as they were and the group
// where it was.
//
// Record: the driver record, then the low-half and the high-half analogue flags (Booleans).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hardware/modules/UsbDeviceCommon.h"
#include "platform/CompulabUsbDevice.h"

namespace nemrix {

// What an exchange answers: the digital inputs and the four readings (0 .. 1023).
struct TCompulabReading {
    uint8_t DigitalInputs = 0;
    std::array<uint16_t, 4> Readings{};
};
TCompulabReading DecodeCompulabAnswer(const platform::CompulabAnswer& answer);

// The run start's message of a device chosen where the maker's driver does not exist (Linux).
std::string CompulabNoDriverText();

class TCompulabUSBAnalogInPort : public TAInPort {
    NEMRIX_CLASS(TCompulabUSBAnalogInPort, TAInPort)

public:
    TCompulabUSBAnalogInPort();
};

class TCompulab_USB : public TUsbNumberedDriver {
    NEMRIX_CLASS(TCompulab_USB, TUsbNumberedDriver)

public:
    // The analogue group an exchange answers with.
    static constexpr uint8_t kGroupInputs = 0x80;  // A, B, C
    static constexpr uint8_t kGroupLow = 0x00;     // DI0 .. DI3
    static constexpr uint8_t kGroupHigh = 0x40;    // DI4 .. DI7
    static constexpr double kExchangeWaitMs = 5.0;

    TCompulab_USB();
    ~TCompulab_USB() override;

    std::vector<std::string> ModeList;          // "Digital", "Analog"
    std::array<int, 2> ModeChoices{};           // bound to the page: 0 digital, 1 analogue
    bool LowHalfAnalog = false;                 // DI0 .. DI3 read as analogue inputs
    bool HighHalfAnalog = false;                // DI4 .. DI7 read as analogue inputs
    uint8_t Selection = kGroupInputs;           // the group the next exchange answers with

    TDOutPort& Outputs() const { return static_cast<TDOutPort&>(*SubPorts[0]); }
    TDInPort& Inputs() const { return static_cast<TDInPort&>(*SubPorts[1]); }
    TCompulabUSBAnalogInPort& Analog() const { return static_cast<TCompulabUSBAnalogInPort&>(*SubPorts[2]); }
    bool DeviceOpen() const { return handle_ != platform::kNoCompulabHandle; }

    // "\\.\CompuLABusb_" followed by device number - 1.
    static std::string DeviceName(int deviceNumber);

    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void SimStart() override;
    void SimStop() override;
    void MachEsJetzt() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;

private:
    bool Select(uint8_t group);
    void CloseDevice();

    platform::CompulabHandle handle_ = platform::kNoCompulabHandle;
};

void RegisterCompulabUsb();

}  // namespace nemrix
