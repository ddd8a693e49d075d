/*
 * Bytes from the meter gather in Received until a step finds at least one frame's worth; the text
 * is then decoded as a whole and cleared, and the result goes to the pins of its kind.
 * DecodeAN80Frame builds its answer in locals and fills the reading last, so a rejected text
 * returns the default reading, whose kind None leaves the pins alone. Speed and temperature arrive
 * in separate frames, so each pair of pins keeps its last values while the other kind comes in.
 */
#include "hardware/modules/Io_Voltcraft_AN80.h"

#include <optional>

#include "hardware/modules/ModuleSerial.h"

namespace nemrix {

namespace {

// A decimal integer: leading blanks, an optional sign, then digits only (at least one). Read by
// hand, so the process locale has no say.
std::optional<long double> DecimalInteger(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // Catches empty, all-blank and sign-only text, which the digit loop would otherwise accept as
    // 0.
    if (i == text.size()) return std::nullopt;
    long double value = 0.0L;
    for (; i < text.size(); ++i) {
        // A blank after the digits fails here too, so the number must fill the field to its right
        // end.
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10.0L + static_cast<long double>(text[i] - '0');
    }
    return negative ? -value : value;
}

}  // namespace

TAN80Reading DecodeAN80Frame(const std::string& frame) {
    TAN80Reading reading;
    if (frame.size() != static_cast<std::size_t>(kAN80FrameLength)) return reading;
    // Offsets here count from 0, so offset 3 is position 4 of the frame layout.
    const std::string code = frame.substr(3, 2);
    TAN80Reading::TKind kind = TAN80Reading::TKind::Speed;
    int unit = 0;
    if (code == "01" || code == "02") {
        kind = TAN80Reading::TKind::Temperature;
    } else if (code == "08") {
        unit = 0;
    } else if (code == "12") {
        unit = 1;
    } else if (code == "11") {
        unit = 2;
    } else if (code == "09") {
        unit = 3;
    } else if (code == "10") {
        unit = 4;
    } else {
        return reading;
    }
    std::optional<long double> value = DecimalInteger(frame.substr(7, 8));
    if (!value) return reading;
    // Any other character leaves the integer unscaled. With '1' the field "     123" becomes 12.3,
    // with '3' it becomes 0.123.
    switch (frame[6]) {
        case '1': *value /= 10.0L; break;
        case '2': *value /= 100.0L; break;
        case '3': *value /= 1000.0L; break;
        case '4': *value /= 10000.0L; break;
        default: break;
    }
    if (frame[5] == '1') *value = -*value;
    reading.Kind = kind;
    reading.Value = *value;
    reading.Unit = unit;
    reading.Celsius = code == "01";
    return reading;
}

// ===================================================================================== port

TAN80Port::TAN80Port() {
    Name = "Data";
    AddPin("Speed", "V", 0.0L, 10000.0L, false);
    AddPin("Temp.", "T", 0.0L, 10000.0L, false);
    AddPin("Unit", "U", 0.0L, 10000.0L, false);
    AddPin("\xB0" "C/F", "\xB0" "C/F", 0.0L, 10000.0L, false);
    SetIsInput(true);
}

void TAN80Port::MachEsJetzt() {
    if (!Comm) return;
    AppendWaitingBytes(*Comm, Received, kMaxReadPerStep);
    // A shorter text stays for later steps: 10 bytes now and 6 in the next step make one frame.
    if (Received.size() < static_cast<std::size_t>(kAN80FrameLength)) return;
    const TAN80Reading reading = DecodeAN80Frame(Received);
    // Cleared whatever the decoder says, so a rejected text cannot spoil the next one.
    Received.clear();
    switch (reading.Kind) {
        case TAN80Reading::TKind::Speed:
            PinAt(kSpeed).SetValue(reading.Value);
            PinAt(kUnit).SetValue(reading.Unit);
            break;
        case TAN80Reading::TKind::Temperature:
            PinAt(kTemperature).SetValue(reading.Value);
            PinAt(kCelsius).SetDigital(reading.Celsius);
            break;
        case TAN80Reading::TKind::None:
            break;
    }
}

void TAN80Port::SimStart() {
    TSerialPort::SimStart();
    Received.clear();
    if (Comm) Comm->PurgeIn();
}

// ===================================================================================== driver

TAN80::TAN80() {
    Name = "Voltcraft AN-80";
    IsLegacy = true;
    // Data() casts SubPorts[0] to this type, so the port must stay first.
    SubPorts.push_back(std::make_unique<TAN80Port>());
    BuildPinTable();
    UpdatePorts();
}

std::string TAN80::Praefix() const { return "AN80-"; }
std::string TAN80::BiboName() const { return "Voltcraft AN-80\rAnemometer"; }
std::string TAN80::Beschriftung() const { return "Voltcraft AN-80"; }

void TAN80::InitComPort(TCate& comm) {
    // The base set-up runs first so that the meter's own line settings have the last word.
    TSerialInterface::InitComPort(comm);
    comm.SetBaudRate(TBaudRate::___9600);
    comm.SetDatabits(TDataBits::_8);
    comm.SetParity(TParity::None);
    comm.SetStopbits(TStopBits::_1);
    comm.SetMultimeter(false);
}

void TAN80::writeToStream(QIODevice* stream, TWriter& writer) { WriteRecordWithComByte(*this, stream, writer); }

void TAN80::readFromStream(QIODevice* stream, TReader& reader) { ReadRecordWithComByte(*this, stream, reader); }

void RegisterAN80() { RegisterClass<TAN80>(); }

}  // namespace nemrix
