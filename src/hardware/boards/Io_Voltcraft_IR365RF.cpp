/*
 * Turns the byte stream of a serial thermometer into three pins: temperature, unit and mode. Each
 * step passes the waiting bytes one by one to Feed, which collects their low nibbles and calls
 * Decode on a complete frame. A partial frame stays in Nibbles between steps, so a frame may
 * arrive in pieces.
 */
#include "hardware/boards/Io_Voltcraft_IR365RF.h"

#include "hardware/boards/SerialByteDevices.h"
#include "hardware/modules/ModuleSerial.h"

namespace nemrix {

TIR365RFPort::TIR365RFPort() {
    Name = "Data";
    AddPin("Temp.", "T", -50.0L, 1050.0L, false);
    // The literals are split because C and F are hex digits and would otherwise be read as part of
    // the \xB0 escape.
    AddPin("\xB0" "C/\xB0" "F", "C/F", 0.0L, 5.0L, false);
    AddPin("Mode", "MOD", 0.0L, 15.0L, false);
    SetIsInput(true);
}

void TIR365RFPort::Feed(uint8_t byte) {
    if (Nibbles.size() < kMaxNibbles) {
        Nibbles += static_cast<char>(byte & 0x0F);
    } else {
        TooLong = true;
    }
    // A byte from 0xE0 up ends a frame only once enough nibbles are there; earlier it counts as
    // data. An overlong run is dropped at the next such byte.
    if (byte < 0xE0 || (Nibbles.size() < kFrameNibbles && !TooLong)) return;
    if (!TooLong && Nibbles.size() == kFrameNibbles) Decode();
    Nibbles.clear();
    TooLong = false;
}

void TIR365RFPort::Decode() {
    auto n = [this](int i) { return static_cast<int>(static_cast<unsigned char>(Nibbles[static_cast<std::size_t>(i)])); };
    // Nibbles 4 to 7 holding 0, 15, 0, 1 give 15 + 256 = 271, thus 27.1, or -27.1 with bit 0 of
    // nibble 9 set.
    const int magnitude = n(5) + 16 * n(4) + 256 * n(7) + 4096 * n(6);
    const long double temperature = static_cast<long double>(n(9) & 1 ? -magnitude : magnitude) / 10.0L;
    PinAt(0).SetValue(temperature);
    PinAt(1).SetDigital((n(9) & 4) != 0);
    PinAt(2).SetValue(n(1));
}

void TIR365RFPort::SimStart() {
    TSerialPort::SimStart();
    Nibbles.clear();
    TooLong = false;
    if (Comm) Comm->PurgeIn();
}

void TIR365RFPort::MachEsJetzt() {
    if (!PortIsOpen(Comm)) return;
    std::string bytes;
    AppendWaitingBytes(*Comm, bytes, kMaxBytesPerStep);
    for (char c : bytes) Feed(static_cast<uint8_t>(c));
}

TIR365RF::TIR365RF() {
    Name = "Voltcraft IR-365 RF";
    SubPorts.push_back(std::make_unique<TIR365RFPort>());
    BuildPinTable();
    UpdatePorts();
}

void TIR365RF::InitComPort(TCate& comm) {
    TSerialInterface::InitComPort(comm);
    SetByteLine(comm, TBaudRate::___2400);
}

void TIR365RF::writeToStream(QIODevice* stream, TWriter& writer) { WriteRecordWithComByte(*this, stream, writer); }

void TIR365RF::readFromStream(QIODevice* stream, TReader& reader) { ReadRecordWithComByte(*this, stream, reader); }

}  // namespace nemrix
