#pragma once
// TChromoFlex: frames of the USP3 serial protocol of ChromoFlex LED controllers (9600 8N1). On a
// falling CLK the driver sends one frame built from ADR, CMD and the text of $DTA:
//   CA, address (24 bits), data length n (16 bits), command, n data bytes, CRC-16 (reflected
//   polynomial A001, start FFFF, over all bytes before it; high byte first)
// with every number big-endian. After the start byte every CA goes out as CB 00 and every CB as
// CB 01. ADR is clamped to 0..FFFFFF and CMD to 0..FF before rounding (a value that is no number
// counts as 0). Data longer than 992 bytes is refused: that edge sends nothing. No reply is read.
//
// Record: the driver record, then the COM number (Integer).
#include <cstdint>
#include <string>
#include <vector>

#include "hardware/framework/IO_srial.h"

namespace nemrix {

inline constexpr uint8_t kUsp3Start = 0xCA;
inline constexpr uint8_t kUsp3Escape = 0xCB;
inline constexpr std::size_t kUsp3MaxData = 992;

// The frame before stuffing, CRC included.
std::vector<uint8_t> Usp3Frame(uint32_t address, uint8_t command, const std::string& data);
// The frame as it goes on the line: one entry per write (the start byte, then each byte stuffed).
std::vector<std::vector<uint8_t>> Usp3Writes(const std::vector<uint8_t>& frame);
// ADR and CMD as the frame takes them.
uint32_t Usp3Address(long double value);
uint8_t Usp3Command(long double value);

class TChromoFlexOutPort : public TSerialPort {
    NEMRIX_CLASS(TChromoFlexOutPort, TSerialPort)
public:
    enum : int { kAddress = 0, kCommand = 1, kData = 2, kClock = 3 };
    TChromoFlexOutPort();
    void MachEsJetzt() override;
};

class TChromoFlex : public TSerialInterface {
    NEMRIX_CLASS(TChromoFlex, TSerialInterface)
public:
    TChromoFlex();
    TChromoFlexOutPort& Frames() const { return static_cast<TChromoFlexOutPort&>(*SubPorts[0]); }
    void InitComPort(TCate& comm) override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    std::string Praefix() const override { return "USP3-"; }
    std::string BiboName() const override { return "ChromoFlex"; }
    std::string Beschriftung() const override { return "ChromoFlex"; }
};

void RegisterChromoFlex();

}  // namespace nemrix
