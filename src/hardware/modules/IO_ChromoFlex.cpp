/*
 * Turns a falling clock edge into one checksummed serial frame. The port reads address, command
 * and data from its pins, Usp3Frame builds the plain frame with its CRC, and Usp3Writes then
 * escapes it into the pieces that go out one by one. That order matters: length and CRC describe
 * the data before escaping.
 */
#include "hardware/modules/IO_ChromoFlex.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "hardware/modules/ModuleSerial.h"

namespace nemrix {

namespace {

long double Clamped(long double value, long double maximum) {
    // Caught first because clamp would pass a NaN through, and converting it to an integer is
    // undefined. Otherwise 300 with a maximum of 255 gives 255 and -3 gives 0.
    if (std::isnan(value)) return 0.0L;
    return std::nearbyint(std::clamp(value, 0.0L, maximum));
}

}  // namespace

uint32_t Usp3Address(long double value) { return static_cast<uint32_t>(Clamped(value, 16777215.0L)); }

uint8_t Usp3Command(long double value) { return static_cast<uint8_t>(Clamped(value, 255.0L)); }

std::vector<uint8_t> Usp3Frame(uint32_t address, uint8_t command, const std::string& data) {
    // The length field has 16 bits, so longer data is cut here to keep the field and the bytes
    // sent in agreement.
    const auto n = static_cast<uint16_t>(std::min<std::size_t>(data.size(), 0xFFFF));
    std::vector<uint8_t> frame;
    frame.reserve(7 + n + 2);
    // Address 010203, command 05 and the data "A" give CA 01 02 03 00 01 05 41, followed by the
    // CRC.
    for (const uint8_t byte : {kUsp3Start, static_cast<uint8_t>(address >> 16), static_cast<uint8_t>(address >> 8),
                               static_cast<uint8_t>(address), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n),
                               command})
        frame.push_back(byte);
    for (std::size_t i = 0; i < n; ++i) frame.push_back(static_cast<uint8_t>(data[i]));
    // Computed over the finished head and data before its own two bytes are appended.
    uint16_t crc = 0xFFFF;
    for (uint8_t byte : frame) Crc16Update(byte, crc);
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    frame.push_back(static_cast<uint8_t>(crc));
    return frame;
}

std::vector<std::vector<uint8_t>> Usp3Writes(const std::vector<uint8_t>& frame) {
    std::vector<std::vector<uint8_t>> writes;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        const uint8_t b = frame[i];
        // Index 0 is the real start byte and stays bare; anywhere else, CRC included, the value
        // would look like a new frame. CA 00 CA CB goes out as CA, 00, CB 00, CB 01.
        if (i > 0 && b == kUsp3Start) {
            writes.push_back({kUsp3Escape, 0x00});
        } else if (i > 0 && b == kUsp3Escape) {
            writes.push_back({kUsp3Escape, 0x01});
        } else {
            writes.push_back({b});
        }
    }
    return writes;
}

TChromoFlexOutPort::TChromoFlexOutPort() {
    Name = "USP3 frame";
    AddPin("Address", "ADR", 0.0L, 5.0L, false);
    AddPin("Command", "CMD", 0.0L, 5.0L, false);
    AddPin("Data string", "$DTA", 0.0L, 5.0L, false);
    AddPin("Clock", "CLK", 0.0L, 5.0L, false);
    SetIsInput(false);
}

void TChromoFlexOutPort::MachEsJetzt() {
    if (!Comm || Comm->Port() == NoPort || !IsPinIndex(kClock)) return;
    TPin& clock = PinAt(kClock);
    const bool high = clock.IsHigh();
    if (high == (clock.ScratchState != 0)) return;
    // The edge is used up here, so data refused below is not sent later without another high and
    // low of the clock.
    clock.ScratchState = high ? 1 : 0;
    if (high) return;
    const std::string& data = PinAt(kData).TextValue;
    if (data.size() > kUsp3MaxData) return;  // no room in a frame: refused
    const std::vector<uint8_t> frame = Usp3Frame(Usp3Address(PinAt(kAddress).GetValue()),
                                                 Usp3Command(PinAt(kCommand).GetValue()), data);
    try {
        for (const auto& bytes : Usp3Writes(frame)) SendBytes(*Comm, bytes);
    } catch (const std::exception&) {
        // No reply is awaited and nothing is reported: the frame is lost.
    }
}

TChromoFlex::TChromoFlex() {
    Name = "ChromoFlex";
    SubPorts.push_back(std::make_unique<TChromoFlexOutPort>());
    BuildPinTable();
    UpdatePorts();
}

void TChromoFlex::InitComPort(TCate& comm) {
    TSerialInterface::InitComPort(comm);
    SetLine8N1(comm, TBaudRate::___9600);
}

void TChromoFlex::writeToStream(QIODevice* stream, TWriter& writer) { WriteRecordWithComInteger(*this, stream, writer); }

void TChromoFlex::readFromStream(QIODevice* stream, TReader& reader) { ReadRecordWithComInteger(*this, stream, reader); }

void RegisterChromoFlex() { RegisterClass<TChromoFlex>(); }

}  // namespace nemrix
