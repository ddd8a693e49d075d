/*
 * Decodes weather station lines and sets one pin for each of nine channels. HandleLine feeds
 * DecodeWetterLine's result to SetSensorLineValue, shared with the humidity sensor, so a rejected
 * line leaves the pins alone. The driver derives directly from TSerialInterface and applies the
 * shared line settings itself.
 */
#include "hardware/modules/IO_HT_Wetter.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "core/text/Translator.h"
#include "hardware/modules/ModuleSerial.h"

namespace nemrix {

std::optional<TSensorLineValue> DecodeWetterLine(const std::string& line) {
    // Leading blanks are not skipped here, unlike in DecodeFeuchteLine: the V must be the first
    // character.
    if (line.size() <= 6 || line[0] != 'V') return std::nullopt;
    const int channel = LineWord(line, 2, 3);
    const uint16_t word = LineWord(line, 4, 7);
    const auto signedWord = static_cast<int16_t>(word);
    long double value = 0.0L;
    switch (channel) {
        case 1:
        case 3: value = signedWord / 100.0L; break;
        case 2: value = signedWord / 200.0L; break;
        // Read unsigned, FFFF gives 655.35; the signed reading would give -0.01.
        case 4: value = word / 100.0L; break;
        case 5:
        case 6:
        case 7:
        case 8: value = word; break;
        case 9: {
            // "V0947C5E680" joins 47C5 and E680 to 0x47C5E680, the float 101325.0.
            const uint32_t bits = (uint32_t{word} << 16) | LineWord(line, 8, 11);
            const float number = std::bit_cast<float>(bits);
            if (!std::isfinite(number)) return std::nullopt;  // rounding it has no result
            value = std::nearbyint(static_cast<long double>(number));
            break;
        }
        default: return std::nullopt;
    }
    // The pin index is channel - 1, so the constructor below must add its pins in channel order.
    return TSensorLineValue{channel - 1, value};
}

THT_WetterAInPort::THT_WetterAInPort() {
    Name = Translate("Kan\xE4le");
    // The literal is split because a hex escape takes every hex digit that follows: "\xB0C" would
    // read the C as part of the escape.
    AddPin("Air temperature [\xB0" "C]", "TA", -300.0L, 300.0L, true);
    AddPin("Rel. humidity [%]", "RH", 0.0L, 100.0L, true);
    AddPin("Dew point [\xB0" "C]", "TD", -300.0L, 300.0L, true);
    AddPin("Abs. humidity [g/m3]", "AH", 0.0L, 100.0L, true);
    // These four become pins 4 to 7, for channels 5 to 8, so they must stay between humidity and
    // pressure.
    for (const char* k : {"1", "2", "3", "4"}) {
        AddPin(std::string("Light") + k + "/AUX" + k + " [Lx]", std::string("L") + k, 0.0L, 65535.0L, true);
    }
    AddPin("Air pressure [Pa]", "PA", 0.0L, 1000000.0L, true);
    SetIsInput(true);
}

void THT_WetterAInPort::HandleLine(const std::string& line) { SetSensorLineValue(*this, DecodeWetterLine(line)); }

THT_Wetter::THT_Wetter() {
    Name = "HYGROSENS " + Translate("Wetter");
    IsLegacy = true;
    InputCount = 0;
    SubPorts.push_back(std::make_unique<THT_WetterAInPort>());
    BuildPinTable();
    UpdatePorts();
}

std::string THT_Wetter::Praefix() const { return "HSW"; }
std::string THT_Wetter::BiboName() const { return "HYGROSENS\r" + Translate("Wetter"); }
std::string THT_Wetter::Beschriftung() const { return "HYGROSENS " + Translate("Wetter"); }

void THT_Wetter::InitComPort(TCate& comm) { InitSensorLineComPort(*this, comm); }

void THT_Wetter::writeToStream(QIODevice* stream, TWriter& writer) { WriteRecordWithComByte(*this, stream, writer); }

void THT_Wetter::readFromStream(QIODevice* stream, TReader& reader) { ReadRecordWithComByte(*this, stream, reader); }

void RegisterHTWetter() { RegisterClass<THT_Wetter>(); }

}  // namespace nemrix
