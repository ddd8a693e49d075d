#pragma once
// THT_Feuchte: the HYGROSENS humidity/temperature sensor on a COM port (4800 8N1), a temperature
// system with a fixed pair of pins: temperature (-55 ... 125) and humidity (0 ... 100). Its lines,
// leading blanks removed: "V" + channel (characters 2 ... 3, hex) + a signed 16-bit hex word
// (characters 4 ... 7); channel 1 gives the temperature (/ 100), channel 2 the humidity (/ 200),
// other channels nothing. The temperature system's page with the count row disabled, its record.
#include <optional>
#include <string>

#include "hardware/modules/IO_HT_Temp16.h"

namespace nemrix {

// A value for a pin of a line port.
struct TSensorLineValue {
    int Pin = 0;
    long double Value = 0.0L;
};

std::optional<TSensorLineValue> DecodeFeuchteLine(const std::string& line);

class THT_FeuchteAInPort : public THTLinePort {
    NEMRIX_CLASS(THT_FeuchteAInPort, THTLinePort)

public:
    THT_FeuchteAInPort();

protected:
    void HandleLine(const std::string& line) override;
};

class THT_Feuchte : public THT_Temp16 {
    NEMRIX_CLASS(THT_Feuchte, THT_Temp16)

public:
    THT_Feuchte();

    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;

protected:
    bool CountEditable() const override { return false; }
};

// Sets a decoded value on its pin when the port has it.
void SetSensorLineValue(TIOPort& port, const std::optional<TSensorLineValue>& value);

void RegisterHTFeuchte();

}  // namespace nemrix
