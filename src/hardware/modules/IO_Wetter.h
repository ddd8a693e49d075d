#pragma once
// TWettersensor: one radio sensor of an ELV weather-station receiver on a COM port (19200 8O2).
// The receiver forwards every telegram it hears as an 8-byte frame: STX (02), sensor code, d1 ... d5,
// ETX (03). One driver stands for one sensor: a type of the sensor list and, except for the remote
// control, an address 0 ... 7; its code is the type's base plus the address (remote control 127).
// Several drivers may sit on one COM port: they share the port object and that port's frame
// assembler, and each decodes only the frames that carry its own code.
//
// Frame assembly, one assembler per COM number for the whole program (reset when a sensor port is
// created, kept across runs): STX restarts at position 1; every byte is stored with bit 7 cleared;
// an ETX as received at position 8 completes the frame; the position wraps after 8. A complete
// frame stays decodable until the next STX, so it is decoded on every step until then; the bytes
// that arrive after it without an STX do not change it.
//
// The step of a sensor port reads one waiting byte into the assembler, then decodes the complete
// frame when its code is the port's.
//
// Record: Integer sensor code (a stored 255 reads as the remote control, 127), the driver record,
// then the COM number as one raw byte.
//
// Property page: the serial rows, then, unless edited during a run or in runtime mode, the rows
// "Sensor" (the sensor list; a choice applies the type at once) and "Adresse" (0 ... 7, disabled
// for the remote control).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hardware/framework/IO_srial.h"

namespace nemrix {

class TComboPropEditor;
class TSpinPropEditor;

constexpr int kWeatherFrameLength = 8;
constexpr uint8_t kWeatherStx = 0x02;
constexpr uint8_t kWeatherEtx = 0x03;
constexpr int kRemoteControlCode = 127;

using TWeatherFrame = std::array<uint8_t, kWeatherFrameLength>;

class TWeatherFrameAssembler {
public:
    void Reset();
    void Feed(uint8_t byte);
    bool Complete() const { return complete_; }
    // The frame last completed (meaningful while Complete()).
    const TWeatherFrame& Frame() const { return frame_; }

private:
    TWeatherFrame buffer_{};
    TWeatherFrame frame_{};
    int position_ = 0;  // 0-based
    bool complete_ = false;
};

// The assembler of a COM number (0 ... 100; any other number gives that of 0).
TWeatherFrameAssembler& WeatherFrameAssembler(int comNumber);
void ResetWeatherFrameAssemblers();

// One pin value of a decoded frame.
struct TWeatherPinValue {
    int Pin = 0;
    long double Value = 0.0L;
    bool operator==(const TWeatherPinValue&) const = default;
};

// The pin values a complete frame gives for the code it carries (frame[1]); none for a code in
// no sensor range.
std::vector<TWeatherPinValue> DecodeWeatherFrame(const TWeatherFrame& frame);

// The sensor list in the current language (13 entries), the base code of each entry, and the
// entry of a code (-1 for a code in no entry's range).
std::vector<std::string> WeatherSensorList();
int WeatherTypeBase(int type);
int WeatherSensorType(int code);

class TWettersensorInPort : public TSerialPort {
    NEMRIX_CLASS(TWettersensorInPort, TSerialPort)

public:
    TWettersensorInPort();

    uint8_t SensorCode = 0;
    int ComNumber = 0;  // the driver's, set by its UpdatePorts

    // Nothing for the current code; otherwise clears the pins and gives the port the name and pins
    // of the code's range (no pins for a code in no range).
    void SetSensor(int code);
    void MachEsJetzt() override;

private:
    void BuildPins();
};

class TWettersensor : public TSerialInterface {
    NEMRIX_CLASS(TWettersensor, TSerialInterface)

public:
    static constexpr int kSensorRowWidth = 180;
    static constexpr int kAddressRowWidth = 50;

    TWettersensor();

    TWettersensorInPort& Sensor() const { return static_cast<TWettersensorInPort&>(*SubPorts.at(0)); }

    // The page's values and rows (the rows while the property dialog is open).
    int SensorType = 0;
    int SensorAddress = 0;
    std::vector<std::string> SensorList;
    TComboPropEditor* SensorRow = nullptr;
    TSpinPropEditor* AddressRow = nullptr;

    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
    void InitComPort(TCate& comm) override;
    void UpdatePorts() override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void RestoreConfig() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;

private:
    // The code of a list entry with an address (the remote control takes none).
    static int CodeOf(int type, int address);
    void ChooseType(int type);
};

void RegisterWettersensor();

}  // namespace nemrix
