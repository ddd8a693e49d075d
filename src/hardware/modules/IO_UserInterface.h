#pragma once
// TUserInterface: a device of the user's own that sends lines of "\"-separated values on a COM
// port with the line settings the user chooses (baud rate, data bits, parity, stop bits over the
// shared lists; 9600 8N1 at first), one value per channel pin (1..100 channels).
//
// A CR or an LF ends a line (CR LF ends one line: empty lines are skipped); each non-empty line
// sets the pins (TextToValue of each trimmed field, 0 for a pin without one). Every step takes
// the bytes that have come and then sets every pin's value again, so that its time stamp says
// the device is alive. A line that grows past 64 KiB without its end is dropped.
//
// Record: the driver record, then Integers COM number, baud index, data-bits index, stop-bits
// index, parity index (indexes into the shared lists).
#include <string>

#include "hardware/framework/IO_srial.h"
#include "hardware/modules/ModuleSerial.h"

namespace nemrix {

class TSpinPropEditor;

class TUserInterfacePort : public TSerialPort {
    NEMRIX_CLASS(TUserInterfacePort, TSerialPort)
public:
    static constexpr int32_t kReadChunk = 10000;
    TUserInterfacePort();
    TTextLine Line;
    void SimStart() override;
    void MachEsJetzt() override;
};

class TUserInterface : public TSerialInterface {
    NEMRIX_CLASS(TUserInterface, TSerialInterface)
public:
    static constexpr int kMaxChannels = 100;
    static constexpr int kRowWidth = 90;

    TUserInterface();
    TUserInterfacePort& Channels() const { return static_cast<TUserInterfacePort&>(*SubPorts[0]); }
    // Clamps n to 1..100; pins are appended or removed at the end.
    void SetChannelCount(int n);

    int BaudIndex = static_cast<int>(TBaudRate::___9600);
    int DataIndex = static_cast<int>(TDataBits::_8);
    int StopIndex = static_cast<int>(TStopBits::_1);
    int ParityIndex = static_cast<int>(TParity::None);

    int ChannelsChoice = 1;
    TSpinPropEditor* ChannelsRow = nullptr;  // while the property dialog is open

    void InitComPort(TCate& comm) override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void RestoreConfig() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    std::string Praefix() const override { return "UI-"; }
    std::string BiboName() const override { return "User Interface"; }
    std::string Beschriftung() const override { return "COM"; }
};

void RegisterUserInterface();

}  // namespace nemrix
