#pragma once
// TM232: the ELV M232 on a COM port (2400 8N1): eight digital lines I00..I07, each an input or an
// output, and six analogue inputs AN0..AN5 (0..5 V over the raw range 0..1024). Requests:
//   start-up (run start)   SOH 'M' '0' CR          no answer awaited
//   write outputs          SOH 'W' hh CR           ACK
//   read inputs            SOH 'w' CR              hh ACK
//   read channel c         SOH 'a' c CR            hhh ACK
// (hh, hhh upper-case hexadecimal digits). The driver serves one port per step in the rotation
// outputs, inputs, analogue, and moves on when the served port no longer waits for an answer; an
// answer is taken one byte per step and has no time-out, so a silent module keeps its port
// waiting until an answer comes or the next run starts.
//
// The lines' directions are chosen on the property page; a change moves the line's pin between the
// outputs and inputs port at once (the pin keeps its names).
//
// Record: the driver record, the COM number as one raw byte, then 8 Booleans: line n is an input.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hardware/framework/IO_srial.h"

namespace nemrix {

class TComboPropEditor;

inline constexpr uint8_t kM232Soh = 0x01;
inline constexpr uint8_t kM232Cr = 0x0D;
inline constexpr uint8_t kM232Ack = 0x06;
inline constexpr int kM232Lines = 8;
inline constexpr int kM232Channels = 6;

std::vector<uint8_t> M232StartFrame();
std::vector<uint8_t> M232WriteFrame(uint8_t outputs);
std::vector<uint8_t> M232ReadInputsFrame();
std::vector<uint8_t> M232ReadChannelFrame(int channel);
// The outputs byte: every bit 1 but those of output lines whose pin is low. pinHigh lists the pins
// of the output lines in line order.
uint8_t M232OutputByte(const std::array<bool, kM232Lines>& isInput, const std::vector<bool>& pinHigh);
// The raw count of an analogue answer: the first hex digit * 256 + the next two as a byte.
uint16_t M232AnalogueRaw(const std::string& reply);

// The state both digital ports share.
struct TM232Exchange {
    bool Pending = false;
    std::array<bool, kM232Lines> Direction{};  // copy of the driver's, taken at run start
    std::string Reply;                         // at most 10 characters
};

class TM232DOutPort : public TSerialDOutPort {
    NEMRIX_CLASS(TM232DOutPort, TSerialDOutPort)
public:
    TM232DOutPort();
    TM232Exchange Exchange;
    void MachEsJetzt() override;
};

class TM232DInPort : public TSerialDInPort {
    NEMRIX_CLASS(TM232DInPort, TSerialDInPort)
public:
    TM232DInPort();
    TM232Exchange Exchange;
    void MachEsJetzt() override;
};

class TM232AInPort : public TSerialPort {
    NEMRIX_CLASS(TM232AInPort, TSerialPort)
public:
    TM232AInPort();
    bool Pending = false;
    std::string Reply;
    int Channel = 0;
    void MachEsJetzt() override;
    void SimStart() override;
};

class TM232 : public TSerialInterface {
    NEMRIX_CLASS(TM232, TSerialInterface)
public:
    static constexpr int kRowWidth = 130;

    TM232();

    TM232DOutPort& Outputs() const { return static_cast<TM232DOutPort&>(*SubPorts[0]); }
    TM232DInPort& Inputs() const { return static_cast<TM232DInPort&>(*SubPorts[1]); }
    TM232AInPort& Analogue() const { return static_cast<TM232AInPort&>(*SubPorts[2]); }

    std::array<bool, kM232Lines> Direction{true, true, true, true, true, true, true, true};  // true: input
    std::array<int, kM232Lines> Choice{};      // the page's rows: 0 input, 1 output
    std::array<TComboPropEditor*, kM232Lines> Rows{};
    std::vector<std::string> DirectionList;    // "Eingang", "Ausgang", made once
    int Phase = 0;                             // 0 outputs, 1 inputs, 2 analogue

    // Puts each line's pin into the inputs or outputs port as Direction says (keeping the pins'
    // names), then rebuilds the pin table.
    void RebuildPins();

    void MachEsJetzt() override;
    void SimStart() override;
    // The rotation starts over: phase 0, no port waiting. Neither the port nor the pins are touched.
    void ClearPins() override;
    void InitComPort(TCate& comm) override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void RestoreConfig() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;

private:
    bool EditsDirections() const { return !EditedWhileRunning && !EditedInRuntimeMode; }
};

void RegisterM232();

}  // namespace nemrix
