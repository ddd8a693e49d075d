#pragma once
// TAN80: the Voltcraft AN-80 anemometer on a COM port (9600 8N1). The meter sends 16-character
// frames on its own; nothing goes to it. The port gathers up to 101 bytes a step, decodes a text
// of exactly 16 characters and drops any text of 16 or more (two frames in one burst are lost).
//
// Frame (positions from 1): 4-5 code, 6 sign ("1" negative), 7 decimals ("1" .. "4"), 8-15 value as
// a decimal integer. Codes 01/02 carry the temperature in degrees C/F, 08 to 12 the speed with its
// unit (08 -> 0, 12 -> 1, 11 -> 2, 09 -> 3, 10 -> 4).
//
// Record: the driver record, then the COM number as one raw byte.
#include <string>

#include "hardware/framework/IO_srial.h"

namespace nemrix {

struct TAN80Reading {
    enum class TKind { None, Speed, Temperature };
    TKind Kind = TKind::None;
    long double Value = 0.0L;
    int Unit = 0;          // speed: the unit code 0..4
    bool Celsius = false;  // temperature: code 01
};

constexpr int kAN80FrameLength = 16;

// The reading of a 16-character frame; None for an unknown code, a value field that is no decimal
// integer, or a text of another length.
TAN80Reading DecodeAN80Frame(const std::string& frame);

class TAN80Port : public TSerialPort {
    NEMRIX_CLASS(TAN80Port, TSerialPort)

public:
    static constexpr int32_t kMaxReadPerStep = 101;
    enum : int { kSpeed, kTemperature, kUnit, kCelsius };

    TAN80Port();

    std::string Received;

    void MachEsJetzt() override;
    void SimStart() override;
};

class TAN80 : public TSerialInterface {
    NEMRIX_CLASS(TAN80, TSerialInterface)

public:
    TAN80();

    TAN80Port& Data() const { return static_cast<TAN80Port&>(*SubPorts[0]); }

    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
    void InitComPort(TCate& comm) override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
};

void RegisterAN80();

}  // namespace nemrix
