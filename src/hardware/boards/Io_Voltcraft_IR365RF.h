#pragma once
// TIR365RF: the Voltcraft IR-365 RF thermometer's receiver on a COM port (2400 8N1). The device
// sends frames of its own accord: one nibble per byte (the low four bits), a frame of 14 nibbles
// ended by a byte of $E0 or above (which brings the last nibble). "Mode" is nibble 1; the
// temperature is nibbles 5, 4, 7, 6 (lowest first) in tenths, negative when bit 0 of nibble 9 is
// set; "°C/°F" is bit 2 of nibble 9. A byte of $E0 or above with 13 nibbles or fewer before it is
// an ordinary nibble; a frame of another length is dropped at its end byte. The buffer keeps at
// most 15 nibbles and after that only remembers that the frame is too long, so a line without end
// bytes cannot grow it.
//
// Record: the driver record, the COM number as one raw byte.
#include <cstdint>
#include <string>

#include "hardware/framework/IO_srial.h"

namespace nemrix {

class TIR365RFPort : public TSerialPort {
    NEMRIX_CLASS(TIR365RFPort, TSerialPort)

public:
    static constexpr std::size_t kFrameNibbles = 14;
    static constexpr std::size_t kMaxNibbles = 15;
    static constexpr int kMaxBytesPerStep = 101;

    TIR365RFPort();

    std::string Nibbles;   // of the frame being received, one nibble (0..15) per character
    bool TooLong = false;  // more nibbles came than the buffer keeps

    // One received byte.
    void Feed(uint8_t byte);
    void SimStart() override;
    void MachEsJetzt() override;

private:
    void Decode();
};

class TIR365RF : public TSerialInterface {
    NEMRIX_CLASS(TIR365RF, TSerialInterface)

public:
    TIR365RF();

    TIR365RFPort& Data() const { return static_cast<TIR365RFPort&>(*SubPorts[0]); }

    std::string Praefix() const override { return "IR365-"; }
    std::string BiboName() const override { return "Voltcraft IR-365 RF\rThermometer"; }
    std::string Beschriftung() const override { return "IR-365 RF"; }
    void InitComPort(TCate& comm) override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
};

}  // namespace nemrix
