/*
 * Decodes the text lines of the humidity/temperature sensor and puts their values on two fixed
 * pins. The inherited line port hands each line to HandleLine, which passes the result of
 * DecodeFeuchteLine straight to SetSensorLineValue; an empty result changes no pin. The driver
 * reuses THT_Temp16 but swaps in its own port.
 */
#include "hardware/modules/IO_HT_Feuchte.h"

#include "core/text/Translator.h"

namespace nemrix {

std::optional<TSensorLineValue> DecodeFeuchteLine(const std::string& line) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || line[start] != 'V') return std::nullopt;
    // Positions count from the V, after the blanks are gone: "V010929" has channel 1 and raw
    // 0x0929 = 2345, so pin 0 gets 23.45.
    const std::string text = line.substr(start);
    const int raw = SignedLineWord(text, 4, 7);
    switch (LineWord(text, 2, 3)) {
        case 1: return TSensorLineValue{0, raw / 100.0L};
        case 2: return TSensorLineValue{1, raw / 200.0L};
        default: return std::nullopt;
    }
}

void SetSensorLineValue(TIOPort& port, const std::optional<TSensorLineValue>& value) {
    if (value && port.IsPinIndex(value->Pin)) port.PinAt(value->Pin).SetValue(value->Value);
}

THT_FeuchteAInPort::THT_FeuchteAInPort() {
    Name = ByLanguage("Feuchte/Temperatursensor", "Humidity/temperature sensor", "Capteur Humidit\xE9/temp\xE9rature");
    AddPin(ByLanguage("Temperatur", "Temperature", "Temp\xE9rature"), "T", -55.0L, 125.0L, true);
    AddPin(ByLanguage("Feuchte", "Humidity", "Humidit\xE9"), ByLanguage("F", "H", "H"), 0.0L, 100.0L, true);
    SetIsInput(true);
}

void THT_FeuchteAInPort::HandleLine(const std::string& line) { SetSensorLineValue(*this, DecodeFeuchteLine(line)); }

THT_Feuchte::THT_Feuchte() {
    Name = "HYGROSENS";
    // Data() takes the port at index 0, where the THT_Temp16 constructor has already put its own,
    // so that one has to go before the push.
    FreePorts();
    SubPorts.push_back(std::make_unique<THT_FeuchteAInPort>());
    BuildPinTable();
    UpdatePorts();
}

std::string THT_Feuchte::Praefix() const { return "HTF"; }
std::string THT_Feuchte::BiboName() const {
    return ByLanguage("HYGROSENS Feuchte-\rTemperatursensor", "HYGROSENS humidity-\rtemperature sens.",
                      "Capteur humidit\xE9-\rtemp\xE9rature HYGROSENS");
}
std::string THT_Feuchte::Beschriftung() const { return "HTF"; }

void RegisterHTFeuchte() { RegisterClass<THT_Feuchte>(); }

}  // namespace nemrix
