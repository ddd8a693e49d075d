#pragma once
// The generic QLIB drivers: each performs one function of the Quancom card library (QLIB) on any
// card the library knows, with the card type ("CardID", 0..255), device number ("DevNo"), channel
// and mode the user picks, passed to the library unchanged. TQuancomInterface and TQuancomPort are
// their shared base (dialog, stream, run start and stop); this unit also holds the first of them,
// TQuancom_ReadDI (ReadDI1 .. ReadDI64 onto 1 .. 64 input pins). The others: io_Quancom_WriteDO,
// io_Quancom_WriteDA, io_Quancom_ReadAD.
//
// The run start opens the card ("QAPIExtOpenCard"); a card that does not open (handle 0) leaves
// the port silent for the run, without a message. Every port step waits 10 ms inside
// TIOPort::Delay after its work, which keeps the circuit stepping. The run stop closes the card;
// outputs are left as they are.
//
// Stream: after the driver record five Integers: card type, device number, function index,
// channel, mode. Settings: "Name" and "Device" (the device number, 4 hex digits).
//
// GUI thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "hardware/framework/Io_ports.h"

namespace nemrix {

class TQuancomPort : public TIOPort {
    NEMRIX_CLASS(TQuancomPort, TIOPort)
public:
    uint32_t Handle = 0;
    uint8_t Function = 0;
    int32_t Channel = 0;
    int32_t Mode = 0;

    // Rebuilds the pins: count pins "<label>n" described "<description>n" (without the number
    // when not numbered), input or output.
    void BuildPins(int count, const char* label, const char* description, bool input, bool numbered = true);

protected:
    // The port may talk to the card: it runs, the card is open and the library is there.
    bool Serving() const;
    // The wait after every step.
    void Wait();
};

class TQuancomInterface : public TIOInterface {
    NEMRIX_CLASS(TQuancomInterface, TIOInterface)
public:
    // The vendor library the driver loads, which a packaged project carries.
    std::vector<std::string> PackageLibraries() const override;
    static constexpr int32_t kHelpContext = 36014;
    static constexpr double kWaitMs = 10.0;

    TQuancomPort& Port() const { return static_cast<TQuancomPort&>(*SubPorts[0]); }

    // Loads the library; missing, or without an entry the driver calls: the driver-required
    // warning captioned "QLIB" (with the file and the entries it lacks), false.
    bool LoadDriver();
    // The library's entries the driver calls: opening and closing the card and its function's
    // ("QAPIExt" + the function's name).
    virtual std::vector<std::string> CalledEntries() const;
    // The function index, its port pins and the pin table.
    void ApplyFunction(int index);
    int Function() const { return function_; }
    // The names of the functions ("ReadDI1", ...), index = function index.
    virtual const std::vector<std::string>& FunctionNames() const = 0;

    void SimStart() override;
    void SimStop() override;
    int RunConfigDialog() override;
    // Heading, function, card type, device, channel, mode, options heading.
    void getKonfigData() override;
    void ApplyConfig() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    // A function index outside the driver's list is a damaged record (EReadError).
    void readFromStream(QIODevice* stream, TReader& reader) override;
    void WriteSettings(TIniFile& ini, const std::string& section) override;
    void ReadSettings(TIniFile& ini, const std::string& section) override;
    std::string Praefix() const override;
    std::string Beschriftung() const override;

    // The QLIB card type (0..255) and device number passed to "QAPIExtOpenCard".
    int32_t CardType = 0;
    int32_t DevNo = 0;
    uint32_t Handle = 0;
    int FunctionChoice = 0;

    // The 256 card-type entries "n = name" and the 16 entries "Device #n".
    static const std::vector<std::string>& CardTypeList();
    static const std::vector<std::string>& DeviceList();

protected:
    // name: "QLIB - Read Digital Inputs"; the port is added and the default function applied.
    TQuancomInterface(const char* name, std::unique_ptr<TQuancomPort> port, int defaultFunction);
    // At the run start, once the library is there: output memories to values the first step writes.
    virtual void PrepareOutputMemory() {}
    // Rebuilds the port's pins for a function index (checked by the caller).
    virtual void BuildFunctionPins(int index) = 0;
    // The number of pins of a function.
    virtual int FunctionPinCount(int index) const = 0;

private:
    int function_ = 0;
};

// "DIN": IN1 .. IN1/8/16/32/64 (described "DIN"n); pin i takes bit i of the reading.
class TQuancom_DINPort : public TQuancomPort {
    NEMRIX_CLASS(TQuancom_DINPort, TQuancomPort)
public:
    TQuancom_DINPort();
    void MachEsJetzt() override;
};

class TQuancom_ReadDI : public TQuancomInterface {
    NEMRIX_CLASS(TQuancom_ReadDI, TQuancomInterface)
public:
    TQuancom_ReadDI();
    const std::vector<std::string>& FunctionNames() const override;
    std::string BiboName() const override;

protected:
    void BuildFunctionPins(int index) override;
    int FunctionPinCount(int index) const override;
};

// The pin counts of the functions ReadDI1 .. ReadDI64 and WriteDO1 .. WriteDO64.
int QuancomDigitalPinCount(int function);

}  // namespace nemrix
