#pragma once
// THTronic_USB_Modul: the eight 10-bit analogue inputs of the H-TRONIC USB module, which the
// system offers as a COM port (115200 8N1). The port sends "s9" and gathers the 17-byte answer
// across steps; byte pairs 2n, 2n + 1 carry channel n as (high and 3) * 256 + low, byte 16 is not
// used. There is no time-out: a module that does not answer is asked once per run; bytes beyond
// 17 in one burst are lost.
//
// Record: the driver record, then the COM number as one raw byte.
#include <array>
#include <cstdint>
#include <string>

#include "hardware/framework/IO_srial.h"

namespace nemrix {

constexpr int kHTronicChannels = 8;
constexpr int kHTronicAnswerLength = 17;

// The raw counts (0..1023) of the eight channels in a 17-byte answer.
std::array<uint16_t, kHTronicChannels> DecodeHTronicAnswer(const std::string& answer);

class THTronic_USB_ModulAInPort : public TSerialPort {
    NEMRIX_CLASS(THTronic_USB_ModulAInPort, TSerialPort)

public:
    THTronic_USB_ModulAInPort();

    std::string Answer;  // at most 17 characters
    bool Waiting = false;

    void MachEsJetzt() override;
    void SimStart() override;
};

class THTronic_USB_Modul : public TSerialInterface {
    NEMRIX_CLASS(THTronic_USB_Modul, TSerialInterface)

public:
    THTronic_USB_Modul();

    THTronic_USB_ModulAInPort& Inputs() const { return static_cast<THTronic_USB_ModulAInPort&>(*SubPorts[0]); }

    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
    void InitComPort(TCate& comm) override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
};

void RegisterHTronicUsb();

}  // namespace nemrix
