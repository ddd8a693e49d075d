#pragma once
// TFT_Intelligent: the fischertechnik Intelligent Interface 30402 on a COM port (9600 8N1): four
// motors (a "left" and a "right" line each), eight digital inputs E1..E8 and the analog inputs EX
// and EY. At most once per 20 ms a step sends the command byte ($C9 and $C5 in turn, $C9 first)
// with the motor byte, but only while nothing is queued for sending, and takes a reply of three
// bytes when one waits: the inputs, then the analog value high and low (0..1024 = 0..100 %). The
// reply answers an earlier command; its analog value belongs to EX after $C9 and to EY after $C5,
// as the most recent command says. No reply is awaited: missing replies leave the inputs.
//
// Motor byte: bit 2k is motor k+1 left, bit 2k+1 motor k+1 right, set for a pin above 2.5.
//
// Record: the driver record, then the COM number as one raw byte.
#include <cstdint>
#include <string>

#include "hardware/framework/IO_srial.h"

namespace nemrix {

class TFT_IntelligentDOutPort : public TSerialDOutPort {
    NEMRIX_CLASS(TFT_IntelligentDOutPort, TSerialDOutPort)

public:
    TFT_IntelligentDOutPort();

    uint8_t Command = 0xC5;

    // The motor byte of the pins.
    uint8_t MotorByte() const { return static_cast<uint8_t>(GetPinsAsWord() & 0xFF); }
    // Toggles the command byte, then sends it with the motor byte.
    void MachEsJetzt() override;

protected:
    // Motors first..first+3, captioned and described in the current language.
    void NameMotors(int first, const std::string& caption, const std::string& frenchMotor);
};

class TFT_IntelligentDInPort : public TSerialDInPort {
    NEMRIX_CLASS(TFT_IntelligentDInPort, TSerialDInPort)

public:
    TFT_IntelligentDInPort();

    uint16_t RawAnalog = 0;  // of the last reply

protected:
    // Inputs E<first> .. E<first+7>.
    void NameInputs(int first, const std::string& caption);
};

class TFT_IntelligentAInPort : public TSerialPort {
    NEMRIX_CLASS(TFT_IntelligentAInPort, TSerialPort)

public:
    TFT_IntelligentAInPort();

    uint8_t Command = 0;  // of the last send
    uint16_t Raw = 0;     // of the last reply

    // The raw value on EY after $C5 and $CA, on EX after any other command.
    void MachEsJetzt() override;
};

class TFT_Intelligent : public TSerialInterface {
    NEMRIX_CLASS(TFT_Intelligent, TSerialInterface)

public:
    static constexpr uint32_t kExchangeMs = 20;

    TFT_Intelligent();

    TFT_IntelligentDOutPort& Motors() const { return *motors_; }
    TFT_IntelligentDInPort& Inputs() const { return *inputs_; }
    TFT_IntelligentAInPort& Analog() const { return *analog_; }

    // Tick count of the last exchange (kept across runs).
    uint32_t LastExchange = 0;
    bool Exchanged = false;

    std::string Praefix() const override { return "FTI"; }
    std::string BiboName() const override { return "fischertechnik\rInterface 30402"; }
    std::string Beschriftung() const override { return "fischertechnik 30402"; }
    void InitComPort(TCate& comm) override;
    void SimStart() override;
    void MachEsJetzt() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;

protected:
    // True when the exchange may go on: a COM port, and more than 20 ms since the last one.
    bool ExchangeDue();
    // The analog value of a reply to the analog port, with the command byte sent most recently.
    void TakeAnalog(uint16_t raw, uint8_t command);

    TFT_IntelligentDOutPort* motors_ = nullptr;
    TFT_IntelligentDInPort* inputs_ = nullptr;
    TFT_IntelligentAInPort* analog_ = nullptr;
};

}  // namespace nemrix
