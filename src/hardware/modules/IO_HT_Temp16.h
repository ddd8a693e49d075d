#pragma once
// The HYGROSENS sensor systems on a COM port (4800 8N1) send text lines ended by CR; the drivers
// only listen. This unit holds what the three line drivers share (the line assembly and the line
// port) and the temperature system THT_Temp16: a bus of up to 64 sensors, one pin each.
//
// Line assembly, in the step of every line port: up to 1000 waiting bytes are appended to the
// receive text; when it holds a CR, the text before the first CR, cut to 50 characters, is one
// line, handled and removed with its CR. At most one line is handled per step. While the text holds
// no CR it keeps its first 4096 characters and further bytes are dropped until a CR comes (a line
// is cut to 50 characters anyway; a line that never ends does not grow the text without bound).
//
// Temperature lines (handled when longer than 6 characters; positions from 1):
//   "I" + ... identification: the ID is characters 8 ... 19. The current pin becomes the first pin
//       whose description holds the ID (its "?" become "#"); otherwise the first pin whose
//       description holds no "#", which gets "#" and the ID appended; -1 when every pin is bound.
//   "V" + ... value: characters 4 ... 7 as a signed 16-bit hex word / 100 on the current pin.
// The current pin is -1 at run start.
//
// Record (every line driver): the driver record, then the COM number as one raw byte.
//
// Property page: the serial rows and "Kanäle" (1 ... 64): a change sets the pin count at once
// (pins added at the end or removed from the end).
#include <cstdint>
#include <string>
#include <vector>

#include "hardware/framework/IO_srial.h"

namespace nemrix {

class TSpinPropEditor;

constexpr int32_t kSensorLineReadPerStep = 1000;
constexpr std::size_t kSensorLineLength = 50;
constexpr std::size_t kSensorLinePendingLimit = 4096;

// Appends received bytes to the receive text, keeping its first 4096 characters while it holds
// no CR.
void AppendSensorBytes(std::string& received, const std::string& bytes);
// Takes the text before the first CR, cut to 50 characters, and removes it with its CR; false
// (nothing changed) when the text holds no CR.
bool TakeSensorLine(std::string& received, std::string& line);
// The 16-bit hex word of the characters from..to (1-based; characters past the end count as none),
// as an unsigned and as a signed number.
uint16_t LineWord(const std::string& line, std::size_t from, std::size_t to);
int16_t SignedLineWord(const std::string& line, std::size_t from, std::size_t to);

// A decoded temperature line.
struct TTemp16Line {
    enum class TKind { None, Ident, Value };
    TKind Kind = TKind::None;
    std::string Id;           // Ident
    long double Value = 0.0L;  // Value
};
TTemp16Line DecodeTemp16Line(const std::string& line);
// Binds a sensor ID to the pins with these descriptions as an "I" line does; the current pin (-1
// when every pin is bound to another ID).
int BindSensorId(std::vector<std::string>& descriptions, const std::string& id);

// The line port base: the receive text and the line assembly; each line is handed to HandleLine.
class THTLinePort : public TSerialPort {
    NEMRIX_CLASS(THTLinePort, TSerialPort)

public:
    std::string Received;

    void MachEsJetzt() override;
    void SimStart() override;

protected:
    virtual void HandleLine(const std::string& line);
};

class THT_Temp16AInPort : public THTLinePort {
    NEMRIX_CLASS(THT_Temp16AInPort, THTLinePort)

public:
    static constexpr int kDefaultSensors = 20;
    static constexpr int kMaxSensors = 64;

    THT_Temp16AInPort();

    int CurrentPin = -1;
    // Set when an "I" line bound a pin (the driver's pin table follows).
    bool BindingsChanged = false;

    // Clamps n to 1 ... 64; pins added at the end ("Sensor k", "Tk") or removed from the end.
    void SetSensorCount(int n);
    void SimStart() override;

protected:
    void HandleLine(const std::string& line) override;
};

class THT_Temp16 : public TSerialInterface {
    NEMRIX_CLASS(THT_Temp16, TSerialInterface)

public:
    static constexpr int kHelpContext = 18830;
    static constexpr int kCountRowWidth = 90;

    THT_Temp16();

    THTLinePort& Data() const { return static_cast<THTLinePort&>(*SubPorts.at(0)); }

    // The page's count and its row (the row while the property dialog is open).
    int SensorCountChoice = 0;
    TSpinPropEditor* CountRow = nullptr;

    // The pin count of a temperature port (nothing for another port).
    void SetSensorCount(int n);

    void MachEsJetzt() override;
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
    void InitComPort(TCate& comm) override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void RestoreConfig() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;

protected:
    // The count row may be changed (not for a fixed pin set).
    virtual bool CountEditable() const { return true; }
};

// The settings of every HYGROSENS line device: 4800 baud, 8 data bits, no parity, 1 stop bit.
void InitSensorLineComPort(TSerialInterface& driver, TCate& comm);

void RegisterHTTemp16();

}  // namespace nemrix
