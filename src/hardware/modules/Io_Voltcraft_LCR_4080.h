#pragma once
// TLCR4080: the Voltcraft LCR 4080 inductance, capacitance and resistance meter on a COM port
// (1200 baud, 7 data bits, even parity, 1 stop bit). The driver asks for one display frame with
// "N" CR LF, collects the 39-character answer across steps (at most 101 bytes a step, never
// waiting), decodes it into 27 outputs and pauses 100 ms with the board stepping on. A meter that
// falls silent is asked again 2000 ms after the last request or byte.
//
// Frame (characters from 0): 0 primary function L/C/R, 1 secondary function Q/D/R, 2 test
// frequency A (1 kHz) / B (120 Hz), 3 parallel/serial, 4 auto/menu, 5-9 main digits, 10 main range,
// 11-14 secondary digits, 15 secondary range, 17-20 D digits, 21 D range, 22-25 Q digits, 26 Q
// range, 27-36 status characters. A digit is the low four bits of its character; range code 9
// of the secondary, D and Q readings means overload.
//
// Record: the driver record, then the COM number as one raw byte.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "hardware/framework/IO_srial.h"

namespace nemrix {

// Output indexes of the port's pins.
enum TLCR4080Pin : int {
    kLcrMainValue, kLcrMainOverload, kLcrModeL, kLcrModeC, kLcrModeR, kLcrSubValue, kLcrSubOverload,
    kLcrSubModeQ, kLcrSubModeD, kLcrSubModeR, kLcrQValue, kLcrQOverload, kLcrDValue, kLcrDOverload,
    kLcrFrequencyA, kLcrParallel, kLcrAuto, kLcrSet, kLcrFuse, kLcrHold, kLcrValueType, kLcrRel,
    kLcrLimits, kLcrTol, kLcrBacklight, kLcrAdapter, kLcrLowBattery, kLcrPinCount
};

// The pin values of one frame, in pin order. A reading whose digits are no decimal number has no
// value (its pin keeps what it holds); every other entry is set.
using TLCR4080Values = std::array<std::optional<long double>, kLcrPinCount>;

constexpr int kLcrFrameLength = 39;

// Decodes the first 39 characters of the text (shorter texts give no values at all).
TLCR4080Values DecodeLCR4080Frame(const std::string& frame);

// True for the pins that carry 0.0/5.0 flags.
bool IsLCR4080FlagPin(int index);

class TLCR4080DataPort : public TSerialPort {
    NEMRIX_CLASS(TLCR4080DataPort, TSerialPort)

public:
    static constexpr int32_t kMaxReadPerStep = 101;
    static constexpr uint32_t kSilenceMs = 2000;
    static constexpr double kPauseAfterFrameMs = 100.0;

    TLCR4080DataPort();

    uint32_t TimeStamp = 0;  // tick of the last request or the last received bytes
    bool Waiting = false;
    std::string Received;

    void MachEsJetzt() override;
    void SimStart() override;

private:
    void Request();
    void Receive();
};

class TLCR4080 : public TSerialInterface {
    NEMRIX_CLASS(TLCR4080, TSerialInterface)

public:
    TLCR4080();

    TLCR4080DataPort& Data() const { return static_cast<TLCR4080DataPort&>(*SubPorts[0]); }

    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
    void InitComPort(TCate& comm) override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
};

void RegisterLCR4080();

}  // namespace nemrix
